# shell_unit_test(<name> SOURCES <file>... LIBRARIES <target>... [INTERNALS <folder>])
#
# A GoogleTest binary whose tests CTest runs one by one. INTERNALS lets the tests include a
# part's private headers, not only its public ones.
function(shell_unit_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "INTERNALS" "SOURCES;LIBRARIES")
  add_executable(${name} ${arg_SOURCES})
  if(arg_INTERNALS)
    target_include_directories(${name} PRIVATE ${arg_INTERNALS})
  endif()
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
  target_link_options(${name} PRIVATE ${SHELL_EXPORT_NOTHING})
  gtest_discover_tests(${name})
endfunction()
