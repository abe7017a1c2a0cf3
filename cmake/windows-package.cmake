# The zip a Windows user unpacks and runs: the programs, the sample table and a read-me, side by
# side in one folder. `cpack` in the windows-x86 build makes tonquil-1.0.0-win32.zip.
install(FILES ${PROJECT_SOURCE_DIR}/examples/grayscale.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/app/README-windows.txt DESTINATION . RENAME README.txt)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "tonquil-${PROJECT_VERSION}-win32")
include(CPack)
