#!/usr/bin/env bash
# One start of a program, taken apart: a timeline of its processes' key system calls (strace,
# filtered in the kernel so it barely slows the start), the dynamic loader's own statistics,
# and a CPU profile of the whole tree (perf). Run after bench/run.sh has built and installed
# (the same BUILD_DIR, build/ by default).
# `greet` instead profiles command round trips against the raw script-message echo, and
# `payloads` the same with a 15 MiB name.
#   bench/profile.sh [assistant|two-step|chromium|greet|payloads] [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
subject=${1:-assistant}
build=$(realpath -m "${BUILD_DIR:-build}")
out=$(realpath -m "${2:-$build/profile}")
mkdir -p "$out"
case $subject in
  assistant) command=("$build/native/assistant") ;;
  two-step) command=("$build/bench/bare_webview" two-step) ;;
  # As bench.py starts it; root needs --no-sandbox, which it refuses otherwise.
  chromium) command=(chromium "--app={url}" "--user-data-dir={home}/chromium" --no-first-run
                     --disable-background-networking --disable-component-update --disable-sync
                     --window-size=600,700)
            [ "$(id -u)" = 0 ] && command+=(--no-sandbox) ;;
  greet | payloads) command=() ;;
  *) echo "usage: bench/profile.sh [assistant|two-step|chromium|greet|payloads] [OUT_DIR]" >&2; exit 2 ;;
esac
as_root=()
[ "$(id -u)" = 0 ] || as_root=(sudo)
in_namespace=("${as_root[@]}" unshare --net -- sh -c 'ip link set lo up && exec /usr/bin/python3 "$@"' sh)
if [ "$subject" = greet ]; then
  exec "${in_namespace[@]}" bench/profile_greet.py "$out" "$build"
fi
if [ "$subject" = payloads ]; then
  exec "${in_namespace[@]}" bench/profile_greet.py "$out" "$build" payloads
fi
exec "${in_namespace[@]}" bench/profile_one.py "$out" "${command[@]}"
