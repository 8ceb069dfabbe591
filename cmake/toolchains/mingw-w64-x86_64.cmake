# Cross-building for Windows x64 with Debian's mingw-w64 (the posix thread model, which gives
# std::thread and std::mutex). With the switch that turns the Windows shell on:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#         -DPRAVELA_BUILD_WINDOWS=ON
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PRAVELA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PRAVELA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PRAVELA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PRAVELA_MINGW_TRIPLET}-windres)

# Only the target's own headers and libraries: /usr/include would bring glibc's in.
set(CMAKE_FIND_ROOT_PATH /usr/${PRAVELA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The GCC runtime and the thread library go inside the executables, so that a program and its
# tests need no DLL of the toolchain beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
