# The libraries the shell builds on, found for the whole build (global), so that a program on
# the shell links them too, whether it builds the shell inside its own build or against a
# build of the shell alone.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET GLOBAL gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET GLOBAL webkit2gtk-4.1)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET GLOBAL libbrotlidec)
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET GLOBAL libbrotlienc)
pkg_check_modules(GDK_PIXBUF REQUIRED IMPORTED_TARGET GLOBAL gdk-pixbuf-2.0)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET GLOBAL gio-2.0 gio-unix-2.0)
pkg_check_modules(GNUTLS REQUIRED IMPORTED_TARGET GLOBAL gnutls)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
find_package(nlohmann_json 3 REQUIRED GLOBAL)

# The toolkit's module loader asks, through pkg-config, that programs export every symbol, so
# that interface descriptions can name signal handlers in the program; nothing here does.
foreach(dependency PkgConfig::GTK PkgConfig::WEBKIT PkgConfig::GDK_PIXBUF PkgConfig::GIO)
  get_target_property(options ${dependency} INTERFACE_LINK_OPTIONS)
  if(options)
    list(REMOVE_ITEM options "-Wl,--export-dynamic")
    set_property(TARGET ${dependency} PROPERTY INTERFACE_LINK_OPTIONS "${options}")
  endif()
endforeach()
# Nor does a program need to export anything else: its own copies of the standard library's
# templates, which the linker exports wherever a shared library defines the same ones, would
# stand in for those the engine's libraries were built with. Clang links its sanitizers'
# run-time into the program, whose functions the libraries must find, so such a build keeps
# the linker's choice. Every program on the shell links the engine, whose target carries it;
# unit tests that run the script engine alone get it from shell_unit_test().
set(SHELL_EXPORT_NOTHING "")
if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize"))
  set(SHELL_EXPORT_NOTHING "LINKER:--version-script=${shell_SOURCE_DIR}/cmake/exports_nothing.map")
  set_property(TARGET PkgConfig::WEBKIT APPEND PROPERTY INTERFACE_LINK_OPTIONS
    "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${SHELL_EXPORT_NOTHING}>")
endif()
