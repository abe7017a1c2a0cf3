# Shared part of the mingw-w64 toolchains; the including file sets TONQUIL_MINGW_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)
# The -posix compilers, whose C++ run time has std::thread and std::mutex.
set(CMAKE_C_COMPILER ${TONQUIL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TONQUIL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TONQUIL_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TONQUIL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Everything static: the programs need no DLL beyond Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
