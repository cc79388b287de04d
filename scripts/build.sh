#!/usr/bin/env bash
# Builds the shell alone into shell/build/ (or $SHELL_BUILD_DIR), then the program into build/
# (or $BUILD_DIR) against that build of the shell, so the shell is compiled once and its own
# tests can run without the program. SHELL_PREBUILT names another build of the shell alone to
# build against instead. The run and test commands both build this way, so either one reuses
# what the other built. Further arguments (-DNAME=VALUE) go to the program's CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${SHELL_PREBUILT:-}" ]; then
  shell_build_dir=${SHELL_BUILD_DIR:-shell/build}
  scripts/cmake-build.sh shell "$shell_build_dir"
  SHELL_PREBUILT=$(cd "$shell_build_dir" && pwd)
fi
exec scripts/cmake-build.sh . "${BUILD_DIR:-build}" -DSHELL_PREBUILT="$SHELL_PREBUILT" "$@"
