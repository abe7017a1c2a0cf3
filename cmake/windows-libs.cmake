# libjpeg-turbo, libpng, FreeType and zlib for the Windows build: scripts/build-windows-libs
# builds the first three from Debian's source packages (once; later runs find them built), zlib
# is Debian's libz-mingw-w64-dev. All static, so the programs import only Windows' own DLLs.
set(TONQUIL_WINDOWS_LIBS ${PROJECT_SOURCE_DIR}/build/windows-libs/${TONQUIL_MINGW_TRIPLE}
    CACHE PATH "Where scripts/build-windows-libs installs the Windows libraries")
string(REGEX REPLACE "-.*" "" arch ${TONQUIL_MINGW_TRIPLE})
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-windows-libs ${arch}
                        ${TONQUIL_WINDOWS_LIBS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "scripts/build-windows-libs ${arch} failed")
endif()

list(APPEND CMAKE_FIND_ROOT_PATH ${TONQUIL_WINDOWS_LIBS})
list(APPEND CMAKE_PREFIX_PATH ${TONQUIL_WINDOWS_LIBS})
# The mingw package also has libz.dll.a, which would make the programs need zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
# A static FreeType needs what it was built with; CMake's module does not say so itself.
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES PNG::PNG ZLIB::ZLIB)
