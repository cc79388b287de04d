# shell_bundle_web_process(<program> [INSTALL]): puts the shell's part for the engine's web
# processes where <program> finds it at run time, <program's folder>/../lib/<program's
# name>/web-process: after every build of <program>, and with INSTALL, in the installed tree
# too (bin/<program> and lib/<program>/web-process under one prefix).
function(shell_bundle_web_process program)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INSTALL" "" "")
  get_target_property(imported shell_web_process IMPORTED)
  if(NOT imported)
    add_dependencies(${program} shell_web_process)
  endif()
  # A new build of the part alone relinks the program, so the copy below is made again.
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:shell_web_process>")
  set(folder "$<TARGET_FILE_DIR:${program}>/../lib/$<TARGET_FILE_NAME:${program}>/web-process")
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:shell_web_process>" "${folder}/"
    VERBATIM)
  if(arg_INSTALL)
    get_target_property(name ${program} OUTPUT_NAME)
    if(NOT name)
      set(name ${program})
    endif()
    # As a target, so that a stripped install strips it too.
    if(imported)
      install(IMPORTED_RUNTIME_ARTIFACTS shell_web_process
              LIBRARY DESTINATION "lib/${name}/web-process")
    else()
      install(TARGETS shell_web_process LIBRARY DESTINATION "lib/${name}/web-process")
    endif()
  endif()
endfunction()
