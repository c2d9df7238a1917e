# A Debian cross compiler for another Linux machine, with the libraries of that machine's
# architecture installed beside the build machine's own (multiarch: libpng-dev:arm64 ...).
# Included by the toolchain file of each machine, which sets PELVORIN_CROSS_TRIPLET,
# PELVORIN_CROSS_PROCESSOR and PELVORIN_CROSS_QEMU first.
#
# Every program is linked statically (PELVORIN_STATIC), so that `qemu-aarch64 build-arm64/pelvorin-replay ...` runs
# as it is, with no library folder to point the emulator to; the tests run it the same way.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR "${PELVORIN_CROSS_PROCESSOR}")
set(CMAKE_C_COMPILER "${PELVORIN_CROSS_TRIPLET}-gcc")
set(CMAKE_CXX_COMPILER "${PELVORIN_CROSS_TRIPLET}-g++")
set(CMAKE_LIBRARY_ARCHITECTURE "${PELVORIN_CROSS_TRIPLET}")
set(CMAKE_CROSSCOMPILING_EMULATOR "${PELVORIN_CROSS_QEMU}")# Libraries and packages are found in the other machine's multiarch folders
# (/usr/lib/${PELVORIN_CROSS_TRIPLET}); PELVORIN_STATIC takes their static archives.
set(PELVORIN_STATIC ON CACHE BOOL "Link every program statically")
