# 32-bit ARM with hardware floating point (Debian armhf), run under qemu-arm.
set(PELVORIN_CROSS_TRIPLET arm-linux-gnueabihf)
set(PELVORIN_CROSS_PROCESSOR armv7l)
set(PELVORIN_CROSS_QEMU qemu-arm)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
