# Turns a text file into a header holding it as a raw string literal, so the page scripts stay
# ordinary .js files in the source tree.
# Usage: cmake -DINPUT=file.js -DOUTPUT=header.hpp -DNAMESPACE=ns -DSYMBOL=name -P embed_text_file.cmake
foreach(var INPUT OUTPUT NAMESPACE SYMBOL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_text_file.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" text)
set(delimiter "embed")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw-string delimiter )${delimiter}\"")
endif()

file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; edit that file instead.\n"
  "#pragma once\n\n#include <string_view>\n\n"
  "namespace ${NAMESPACE} {\n"
  "inline constexpr std::string_view ${SYMBOL} = R\"${delimiter}(${text})${delimiter}\";\n"
  "}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
