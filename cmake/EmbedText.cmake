# Turns text files (page scripts) into C++ string constants at configure time, so the sources
# stay plain .js files and nothing is read from disk at run time. Editing a file re-runs
# the configure step.
#   embed_text(OUTPUT <header> NAMESPACE <ns> FILES <name>=<path> ...)
function(embed_text)
  cmake_parse_arguments(ARG "" "OUTPUT;NAMESPACE" "FILES" ${ARGN})
  set(body "#pragma once\n// Generated from page scripts; edit those instead.\n#include <string_view>\n\nnamespace ${ARG_NAMESPACE} {\n")
  foreach(entry IN LISTS ARG_FILES)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 path)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    file(READ "${path}" text)
    string(FIND "${text}" ")__text__" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${path} contains the raw-string delimiter")
    endif()
    string(APPEND body "inline constexpr std::string_view ${name} = R\"__text__(${text})__text__\";\n")
  endforeach()
  string(APPEND body "} // namespace ${ARG_NAMESPACE}\n")
  # Copying only when changed keeps dependents from rebuilding on every configure.
  file(WRITE "${ARG_OUTPUT}.tmp" "${body}")
  configure_file("${ARG_OUTPUT}.tmp" "${ARG_OUTPUT}" COPYONLY)
endfunction()
