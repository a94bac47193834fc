# Cross-compiling for IBM Z Linux (64-bit, big-endian), tests under
# qemu-s390x: proves that nothing depends on the byte order.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(keldo_triplet s390x-linux-gnu)
set(keldo_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
