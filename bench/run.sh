#!/usr/bin/env bash
# The bench: installs what it needs (the build's packages, Debian's chromium), builds, and
# prints one table of medians and ratios. Everything it starts runs in a network namespace
# of its own with only loopback, so nothing leaves the machine. Run as root (or with sudo).
#   bench/run.sh [--rounds N] [--greet-rounds N] [--only startup|network|greet|payloads]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/install-missing.sh chromium strace linux-perf libnss3-tools openssl
scripts/build.sh -DASSISTANT_BUILD_BENCH=ON >/dev/null
build_dir=$(realpath "${BUILD_DIR:-build}")
as_root=()
[ "$(id -u)" = 0 ] || as_root=(sudo)
# A mount namespace of its own too, so that the TLS rows' test authority is trusted for this
# run alone (bench/distant.py).
exec "${as_root[@]}" unshare --net --mount -- env BENCH_OWN_MOUNTS=1 \
  sh -c 'ip link set lo up && exec /usr/bin/python3 "$@"' \
  sh bench/bench.py --build "$build_dir" "$@"
