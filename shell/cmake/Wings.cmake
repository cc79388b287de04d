# The shell's parts stand on floors, each above the ones before it:
#   shared       parts several modules or windows use (menus, window control, the bridge's texts)
#   window       the window and what every window is made of (recovery, loading, page controls)
#   features     the modules and the window features (command bridge, pop-ups, downloads, ...)
#   application  the builder and the running application
# Each wing is a library of one floor: its include path holds the public headers, its own
# floor's folder and those of the floors below it, so an include of a floor above fails to
# compile, and it may use only wings of its own floor or below.
#   shell_wing(<name> FLOOR <floor> SOURCES <file>... [USES <wing>...] [LIBRARIES <target>...])
set(SHELL_FLOORS shared window features application)

function(shell_wing name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FLOOR" "SOURCES;USES;LIBRARIES")
  list(FIND SHELL_FLOORS "${arg_FLOOR}" level)
  if(level LESS 0)
    message(FATAL_ERROR "shell_wing(${name}): FLOOR must be one of ${SHELL_FLOORS}")
  endif()
  foreach(used IN LISTS arg_USES)
    if(NOT TARGET ${used})
      message(FATAL_ERROR "shell_wing(${name}): ${used} is not a wing declared before it; "
                          "the floors below are declared first")
    endif()
    get_target_property(used_level ${used} SHELL_FLOOR)
    if(used_level STREQUAL "used_level-NOTFOUND")
      message(FATAL_ERROR "shell_wing(${name}): ${used} is not a wing")
    endif()
    if(used_level GREATER level)
      message(FATAL_ERROR "shell_wing(${name}): a wing of floor ${arg_FLOOR} may not use ${used}, "
                          "which stands on a floor above it")
    endif()
  endforeach()
  add_library(${name} STATIC ${arg_SOURCES})
  set_target_properties(${name} PROPERTIES SHELL_FLOOR ${level})
  target_include_directories(${name} PUBLIC ${shell_SOURCE_DIR}/include
                                            ${shell_SOURCE_DIR}/src/${arg_FLOOR})
  target_link_libraries(${name} PUBLIC shell_result ${arg_USES} ${arg_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY SHELL_WINGS ${name})
endfunction()
