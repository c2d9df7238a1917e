# 64-bit ARM (Debian arm64), run under qemu-aarch64.
set(PELVORIN_CROSS_TRIPLET aarch64-linux-gnu)
set(PELVORIN_CROSS_PROCESSOR aarch64)
set(PELVORIN_CROSS_QEMU qemu-aarch64)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
