# The zip a Windows user unpacks and runs: the programs, the sample table and a read-me, side by
# side in one folder. `cpack` makes tonquil-1.0.0-win32.zip in the windows-x86 build,
# tonquil-1.0.0-win64.zip in the windows-x64 one.
install(FILES ${PROJECT_SOURCE_DIR}/examples/grayscale.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/app/README-windows.txt DESTINATION . RENAME README.txt)
# The licences of the libraries linked into the programs.
install(DIRECTORY ${TONQUIL_WINDOWS_LIBS}/licences/ DESTINATION licences)
set(CPACK_GENERATOR ZIP)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_PACKAGE_FILE_NAME "tonquil-${PROJECT_VERSION}-win64")
else()
  set(CPACK_PACKAGE_FILE_NAME "tonquil-${PROJECT_VERSION}-win32")
endif()
include(CPack)
