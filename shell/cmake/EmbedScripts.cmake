# Compiles page scripts into a target as string constants at build time, so the sources stay
# plain .js files and nothing is read from disk at run time.
#   target_embed_scripts(<target> NAMESPACE <ns> SCRIPTS <file.js>...)
# Each NAME.js becomes the header "NAME_script.hpp" for the target's sources, holding the
# constant <ns>::NAME.
function(target_embed_scripts target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAMESPACE" "SCRIPTS")
  foreach(required IN ITEMS NAMESPACE SCRIPTS)
    if(NOT arg_${required})
      message(FATAL_ERROR "target_embed_scripts: ${required} is required")
    endif()
  endforeach()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_scripts)
  set(converter ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_text_file.cmake)
  foreach(script IN LISTS arg_SCRIPTS)
    get_filename_component(input ${script} ABSOLUTE)
    get_filename_component(name ${script} NAME_WE)
    set(header ${folder}/${name}_script.hpp)
    add_custom_command(
      OUTPUT ${header}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${header}
              -DNAMESPACE=${arg_NAMESPACE} -DSYMBOL=${name} -P ${converter}
      DEPENDS ${input} ${converter}
      COMMENT "Embedding ${name}.js"
      VERBATIM)
    target_sources(${target} PRIVATE ${header})
  endforeach()
  target_include_directories(${target} PRIVATE ${folder})
endfunction()
