# Each workaround for the engine or the toolkit carries a note that starts with the version it
# was seen on ("Engine: WebKitGTK 2.50 (seen with 2.50.6) …", "Toolkit: GTK 3.24 …"). When the
# installed library is newer than that, configuring says so for each note, so that a
# workaround the library no longer needs is noticed and can go.
function(shell_check_engine_notes)
  set(installed_WebKitGTK "${WEBKIT_VERSION}")
  set(installed_GTK "${GTK_VERSION}")
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE sources "${folder}/*.cpp" "${folder}/*.hpp" "${folder}/*.js")
    foreach(source IN LISTS sources)
      file(STRINGS "${source}" notes REGEX "(Engine|Toolkit): (WebKitGTK|GTK) [0-9]+\\.[0-9]+")
      foreach(note IN LISTS notes)
        string(REGEX MATCH "(WebKitGTK|GTK) ([0-9]+\\.[0-9]+)" seen "${note}")
        set(library "${CMAKE_MATCH_1}")
        set(seen_on "${CMAKE_MATCH_2}")
        string(REGEX MATCH "^[0-9]+\\.[0-9]+" installed "${installed_${library}}")
        if(installed VERSION_GREATER seen_on)
          file(RELATIVE_PATH where "${CMAKE_CURRENT_SOURCE_DIR}" "${source}")
          message(WARNING "${where}: a workaround seen on ${library} ${seen_on}, and "
                          "${library} ${installed_${library}} is installed: see whether it can go")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
