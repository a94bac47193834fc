# Cross-compiling for 64-bit Windows with Debian's mingw-w64 GCC (the
# "posix" thread model, which std::thread and friends need). Test programs
# run through wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(keldo_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${keldo_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${keldo_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${keldo_triplet}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${keldo_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The GCC runtime DLLs are linked in, so each .exe runs on its own under
# wine and on Windows without the mingw DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(KELDO_WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KELDO_WINE})
