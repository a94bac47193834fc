# Cross-compiling for 64-bit ARM Linux (little-endian), tests under
# qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(keldo_triplet aarch64-linux-gnu)
set(keldo_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
