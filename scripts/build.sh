#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR), the shell with it, or against the build
# of the shell alone that SHELL_PREBUILT names. Passed every time, so that a build folder
# never keeps a shell build from an earlier run. Further arguments (-DNAME=VALUE) go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/cmake-build.sh . "${BUILD_DIR:-build}" -DSHELL_PREBUILT="${SHELL_PREBUILT:-}" "$@"
