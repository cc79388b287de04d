# Turns a text file (a page script) into a C++ header holding it as a string constant, at
# build time, so the sources stay plain .js files and nothing is read from disk at run time.
#   embed_text(<header> INPUT <file> NAMESPACE <ns> SYMBOL <name>)
# List <header> among the sources of the target that includes it.
function(embed_text header)
  cmake_parse_arguments(ARG "" "INPUT;NAMESPACE;SYMBOL" "" ${ARGN})
  foreach(required IN ITEMS INPUT NAMESPACE SYMBOL)
    if(NOT ARG_${required})
      message(FATAL_ERROR "embed_text: ${required} is required")
    endif()
  endforeach()
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_text_file.cmake)
  get_filename_component(name ${ARG_INPUT} NAME)
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${ARG_INPUT} -DOUTPUT=${header}
            -DNAMESPACE=${ARG_NAMESPACE} -DSYMBOL=${ARG_SYMBOL} -P ${script}
    DEPENDS ${ARG_INPUT} ${script}
    COMMENT "Embedding ${name}"
    VERBATIM)
endfunction()
