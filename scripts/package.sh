#!/usr/bin/env bash
# Builds every package the program ships as on Linux into build-pkg/packages/ (or
# $PACKAGE_BUILD_DIR/packages): the .deb and the .rpm through CPack, and the AppImage
# directory image. Installs the build and packaging tools first when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${PACKAGE_BUILD_DIR:-build-pkg}
out_dir=$build_dir/packages

scripts/install-deps.sh

# The packaging tools, and the run-time files the AppImage image copies from this machine.
scripts/install-missing.sh \
  dpkg-dev rpm patchelf file binutils perl desktop-file-utils appstream \
  libglib2.0-bin glib-networking dconf-gsettings-backend librsvg2-common shared-mime-info \
  libgtk-3-common libgdk-pixbuf-2.0-0

# Debian's hardening flags, as its own packages are built with. CMake does not read
# CPPFLAGS, so the preprocessor's part goes in with the compiler's; the linker's go to the
# program and to the module the engine's web processes load.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxx_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ld_flags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DASSISTANT_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="$ld_flags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$ld_flags" \
  >/dev/null
cmake --build "$build_dir"

desktop-file-validate packaging/linux/com.zelnorix.assistant.desktop
appstreamcli validate --no-net --pedantic packaging/linux/com.zelnorix.assistant.metainfo.xml >/dev/null

rm -rf -- "$out_dir" "$build_dir/cpack"
mkdir -p -- "$out_dir"
cpack --config "$build_dir/CPackConfig.cmake" -B "$build_dir/cpack"
cp -- "$build_dir"/cpack/*.deb "$build_dir"/cpack/*.rpm "$out_dir/"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
packaging/appimage/make-appdir.sh "$build_dir" "$out_dir/assistant-$version-x86_64.AppDir"

echo "package.sh: packages in $out_dir:"
ls -1 "$out_dir"
