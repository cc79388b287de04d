#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Without STARTUP_URL (in the
# environment or a .env file) the program opens http://localhost:3000; then this script
# serves a small demo page there for as long as the program runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

demo_pid=
if [ -z "${STARTUP_URL+set}" ] && ! grep -qs '^[[:space:]]*\(export[[:space:]]\+\)\?STARTUP_URL[[:space:]]*=' .env; then
  /usr/bin/python3 -m http.server 3000 --bind 127.0.0.1 --directory demo >/dev/null 2>&1 &
  demo_pid=$!
  trap 'kill "$demo_pid" 2>/dev/null || true' EXIT
fi
status=0
"${BUILD_DIR:-build}/native/assistant" || status=$?
exit "$status"
