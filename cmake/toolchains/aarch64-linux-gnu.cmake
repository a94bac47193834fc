# Cross-compiling for 64-bit ARM Linux with Debian's aarch64-linux-gnu GCC.
# Test programs run through qemu-aarch64 user-mode emulation, which finds
# the target's dynamic loader and libraries under /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(keldo_triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${keldo_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${keldo_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${keldo_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(KELDO_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KELDO_QEMU_AARCH64} -L /usr/${keldo_triplet})
