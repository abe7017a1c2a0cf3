# 32-bit Windows, the programs we ship; tested under a 32-bit wine (wine32:i386).
set(TONQUIL_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# 4 GiB of address space on 64-bit Windows instead of 2: a large picture fits.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--large-address-aware")
# SSE2 arithmetic as on x86-64: the x87 unit's wider registers would round floating point
# otherwise, so the same sums could compare differently from the other builds.
string(APPEND CMAKE_C_FLAGS_INIT " -msse2 -mfpmath=sse")
string(APPEND CMAKE_CXX_FLAGS_INIT " -msse2 -mfpmath=sse")
