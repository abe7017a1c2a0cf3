# 64-bit Windows, the build the tests run under wine64.
set(TONQUIL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
find_program(TONQUIL_WINE NAMES wine wine64)
if(TONQUIL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TONQUIL_WINE})
endif()
