# 32-bit x86 (Debian i386), run under qemu-i386. Doubles and singles go through SSE2: on the x87
# they would be rounded twice, first to its extended format, and the sine's double evaluation
# would no longer be the same number as on every other machine.
set(PELVORIN_CROSS_TRIPLET i686-linux-gnu)
set(PELVORIN_CROSS_PROCESSOR i686)
set(PELVORIN_CROSS_QEMU qemu-i386)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
