# shell_fuzz_target(<name> SOURCES <file>... LIBRARIES <target>... [INTERNALS <folder>...])
#
# A libFuzzer target, one per reader of outside input, built by the target `fuzz_targets`.
# Only for a fuzzing build, where everything is compiled with -fsanitize=fuzzer-no-link and
# the sanitizers (the preset "fuzz"); INTERNALS lets it include a part's private headers.
function(shell_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;INTERNALS")
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${arg_INTERNALS})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets ${name})
endfunction()
