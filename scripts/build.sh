#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/cmake-build.sh . "${BUILD_DIR:-build}"
