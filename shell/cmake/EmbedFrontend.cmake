# shell_embed_frontend(TARGET <name> FRONTEND <dir>... ICON <png> [HASHED_SCRIPTS <key>...])
#
# Makes a static library <name> whose header "shell/embedded_frontend.hpp" declares
# shell::embedded::builtin_assets() (every file below the FRONTEND folders, Brotli-compressed;
# no two folders may hold the same path) and shell::embedded::default_window_icon() (ICON as
# raw RGBA). HASHED_SCRIPTS (by default main.js, when a folder has one) get CSP hash sources
# for every page. Adding, changing or removing a front-end file reruns it.
function(shell_embed_frontend)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;ICON" "FRONTEND;HASHED_SCRIPTS")
  foreach(required IN ITEMS TARGET FRONTEND ICON)
    if(NOT arg_${required})
      message(FATAL_ERROR "shell_embed_frontend: ${required} is required")
    endif()
  endforeach()

  set(files)
  set(frontend_args)
  foreach(folder IN LISTS arg_FRONTEND)
    # Reconfiguring follows the glob below, so a main.js added later is picked up.
    if(NOT arg_HASHED_SCRIPTS AND EXISTS "${folder}/main.js")
      set(arg_HASHED_SCRIPTS main.js)
    endif()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS LIST_DIRECTORIES false "${folder}/*")
    list(APPEND files ${found})
    list(APPEND frontend_args --frontend "${folder}")
  endforeach()
  # A removed file touches nothing the command depends on, so the list itself is an input;
  # file(CONFIGURE) rewrites it only when it changes.
  set(file_list "${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}_files.txt")
  list(JOIN files "\n" file_lines)
  file(CONFIGURE OUTPUT "${file_list}" CONTENT "${file_lines}\n" @ONLY)

  set(hash_args)
  foreach(script IN LISTS arg_HASHED_SCRIPTS)
    list(APPEND hash_args --hash-script "${script}")
  endforeach()

  set(source "${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}.cpp")
  add_custom_command(
    OUTPUT "${source}"
    COMMAND embed_assets ${frontend_args} --icon "${arg_ICON}" --output "${source}"
            ${hash_args}
    DEPENDS embed_assets ${files} "${file_list}" "${arg_ICON}"
    COMMENT "Embedding the front-end in ${arg_TARGET}"
    VERBATIM)

  add_library(${arg_TARGET} STATIC "${source}")
  target_include_directories(${arg_TARGET}
    PUBLIC "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/embed_assets/include")
  target_link_libraries(${arg_TARGET} PUBLIC shell_assets nlohmann_json::nlohmann_json)
endfunction()
