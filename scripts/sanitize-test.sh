#!/usr/bin/env bash
# Builds the shell alone and then the program against it with AddressSanitizer and
# UndefinedBehaviorSanitizer on their own code (CMake preset "sanitize" of each, into
# shell/build-sanitize/ and build-sanitize/) and runs the unit and end-to-end tests of both
# against those builds. Any report fails the test that caused it; the engine's and the
# toolkit's own reports are suppressed in tests/sanitizer/ (each with its reason).
#   scripts/sanitize-test.sh [build|test]   (both when neither is named)
set -euo pipefail
cd "$(dirname "$0")/.."
step=${1:-all}

build() {
  local available_kib jobs
  available_kib=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
  jobs=$(( available_kib / (1024 * 1024) ))
  jobs=$(( jobs < 1 ? 1 : jobs > $(nproc) ? $(nproc) : jobs ))
  (cd shell && cmake --preset sanitize >/dev/null)
  cmake --build shell/build-sanitize -j "${BUILD_JOBS:-$jobs}" -- -l "$(nproc)"
  cmake --preset sanitize -DSHELL_PREBUILT="$(pwd)/shell/build-sanitize" >/dev/null
  cmake --build build-sanitize -j "${BUILD_JOBS:-$jobs}" -- -l "$(nproc)"
}

if [ "$step" != test ]; then
  build
fi
if [ "$step" = build ]; then
  exit 0
fi

export ASAN_OPTIONS="abort_on_error=0:exitcode=86:detect_leaks=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/sanitizer/leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87:suppressions=$(pwd)/tests/sanitizer/ubsan.supp"
ctest --test-dir shell/build-sanitize --output-on-failure -j "$(nproc)" -E '^shell_e2e$'
# In full (-V), as CTest shows a passing test's output nowhere else: its list of retries.
ctest --test-dir shell/build-sanitize --output-on-failure -R '^shell_e2e$' -V
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
ASSISTANT_BUILD_DIR="$(pwd)/build-sanitize" /usr/bin/python3 -m pytest -q -n "${E2E_JOBS:-auto}" tests/e2e
