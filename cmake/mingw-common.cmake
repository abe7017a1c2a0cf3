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
# The tests run under wine, through a wrapper that fails a run which printed nothing: wine64
# alone exits 0 on a 32-bit program without running it. /usr/bin/wine starts both kinds once
# wine32:i386 is installed beside wine64.
find_program(TONQUIL_WINE NAMES wine)
if(TONQUIL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/run_under_wine.sh)
endif()
