# shell_loading_look(TARGET <name> STYLESHEET <file.css> PAGE <page>)
#
# Makes a static library <name> whose header "shell/embedded_loading_look.hpp" declares
# shell::embedded::loading_look(): the look of the built-in page PAGE as STYLESHEET draws it
# (its body's background, its .loader ring), so the ring the shell draws natively has the
# page's own stylesheet as its one source. A stylesheet it cannot read fails the build.
function(shell_loading_look)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;STYLESHEET;PAGE" "")
  foreach(required IN ITEMS TARGET STYLESHEET PAGE)
    if(NOT arg_${required})
      message(FATAL_ERROR "shell_loading_look: ${required} is required")
    endif()
  endforeach()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}.cpp")
  add_custom_command(
    OUTPUT "${source}"
    COMMAND loading_look --stylesheet "${arg_STYLESHEET}" --page "${arg_PAGE}" --output "${source}"
    DEPENDS loading_look "${arg_STYLESHEET}"
    COMMENT "Reading the loading look from ${arg_STYLESHEET}"
    VERBATIM)
  add_library(${arg_TARGET} STATIC "${source}")
  target_include_directories(${arg_TARGET}
    PUBLIC "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/loading_look/include")
  target_link_libraries(${arg_TARGET} PUBLIC shell_result)
  target_include_directories(${arg_TARGET} PUBLIC "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../include")
endfunction()
