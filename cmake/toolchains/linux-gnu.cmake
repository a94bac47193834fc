# Cross-compiling for Linux on another processor with Debian's cross GCC,
# the tests running through qemu user-mode emulation, which finds the
# target's dynamic loader and libraries under /usr/<triplet>. Included by
# a toolchain file that sets CMAKE_SYSTEM_PROCESSOR, keldo_triplet (e.g.
# aarch64-linux-gnu) and keldo_qemu (e.g. qemu-aarch64).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${keldo_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${keldo_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${keldo_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(KELDO_QEMU ${keldo_qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KELDO_QEMU} -L /usr/${keldo_triplet})
