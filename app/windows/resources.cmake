# The resources of tonquil.exe: the icon group MAINICON, the manifest and the version.
# include() this where the program's target is made, then call
# tonquil_add_windows_resources(<target>).
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TONQUIL_WINDOWS_RC ${CMAKE_CURRENT_LIST_DIR}/tonquil.rc)
set(TONQUIL_WINDOWS_RESOURCE_FILES ${CMAKE_CURRENT_LIST_DIR}/tonquil.manifest
                                   ${CMAKE_CURRENT_LIST_DIR}/../icon/mainicon.ico)

function(tonquil_add_windows_resources target)
  target_sources(${target} PRIVATE ${TONQUIL_WINDOWS_RC})
  # windres looks for the files that the .rc names in its include folders.
  set_property(SOURCE ${TONQUIL_WINDOWS_RC} TARGET_DIRECTORY ${target} APPEND PROPERTY
               INCLUDE_DIRECTORIES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}
               ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../icon)
  # windres reports no dependencies of its own.
  set_property(SOURCE ${TONQUIL_WINDOWS_RC} TARGET_DIRECTORY ${target} APPEND PROPERTY
               OBJECT_DEPENDS ${TONQUIL_WINDOWS_RESOURCE_FILES})
  # Every build checks what it made, the 32-bit one we ship included, which no test here runs.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_resources.py
            $<TARGET_FILE:${target}> ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../icon/mainicon.ico
    VERBATIM)
endfunction()
