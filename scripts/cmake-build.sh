#!/usr/bin/env bash
# Configures SOURCE into BUILD_DIR with Ninja (passing on any further -D settings) and builds it.
set -euo pipefail
source_dir=$1
build_dir=$2
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
  "${@:3}" >/dev/null
# A compiler here takes up to ~0.5 GiB: run no more at once than the free memory holds, and
# start none while the machine is already busy, so that builds side by side cannot exhaust it.
available_kib=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
jobs=$(( available_kib / (768 * 1024) ))
jobs=$(( jobs < 1 ? 1 : jobs > $(nproc) ? $(nproc) : jobs ))
cmake --build "$build_dir" -j "${BUILD_JOBS:-$jobs}" -- -l "$(nproc)"
