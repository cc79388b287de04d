#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
# A compiler here takes up to ~0.5 GiB: run no more at once than the free memory holds, and
# start none while the machine is already busy, so that builds side by side cannot exhaust it.
available_kib=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
jobs=$(( available_kib / (768 * 1024) ))
jobs=$(( jobs < 1 ? 1 : jobs > $(nproc) ? $(nproc) : jobs ))
cmake --build "$build_dir" -j "${BUILD_JOBS:-$jobs}" -- -l "$(nproc)"
