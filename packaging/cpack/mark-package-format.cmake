# Runs inside CPack once per generator, after the files are staged and before they are
# packed: the staged copy of the program gets the marker of the format being made.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(code DEB)
elseif(CPACK_GENERATOR STREQUAL "RPM")
  set(code RPM)
else()
  message(FATAL_ERROR "no package-format marker for the ${CPACK_GENERATOR} generator")
endif()

set(program "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/assistant")
execute_process(COMMAND "${CPACK_ASSISTANT_SET_PACKAGE_FORMAT}" "${program}" ${code}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not mark ${program} as ${code}")
endif()
