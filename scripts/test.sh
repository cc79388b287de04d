#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests; the end-to-end
# tests, which start the real program in their own X server (Xvfb) with a private D-Bus
# session bus and serve its pages on 127.0.0.1; the fuzz targets, briefly; the unit and
# end-to-end tests again against a sanitizer build; then the package checks, which build the
# .deb, .rpm and AppImage directory image and install and run them (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
# The code follows .clang-format; a change that does not is caught here, before the build.
git ls-files '*.cpp' '*.hpp' '*.c' | xargs clang-format --dry-run --Werror
# The shell builds and passes its own unit and end-to-end tests without the program; the
# program then builds against that build of the shell instead of compiling it again.
# scripts/build.sh does both, as the run command does, so neither rebuilds what the other built.
shell_build_dir=${SHELL_BUILD_DIR:-shell/build}
SHELL_BUILD_DIR=$shell_build_dir scripts/build.sh
build_dir=${BUILD_DIR:-build}
# The sanitizer build needs nothing of what follows, so it is made while the tests below run
# (its compilers start only while the machine has room: ninja -l), in a process group of its
# own that ends with this script; its tests come after the others.
sanitize_log=$(mktemp)
setsid scripts/sanitize-test.sh build >"$sanitize_log" 2>&1 &
sanitize_build=$!
trap 'kill -- -"$sanitize_build" 2>/dev/null || true; rm -f "$sanitize_log"' EXIT
ctest --test-dir "$shell_build_dir" --output-on-failure -j "$(nproc)" -E '^shell_e2e$'
# In full (-V), as CTest shows a passing test's output nowhere else: its list of retries.
ctest --test-dir "$shell_build_dir" --output-on-failure -R '^shell_e2e$' -V

ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
# Which failures are tried again, and the list of retries at the end: shell/tests/e2e/fixtures.py.
ASSISTANT_BUILD_DIR="$(pwd)/$build_dir" /usr/bin/python3 -m pytest -q -n "${E2E_JOBS:-auto}" tests/e2e

# Every reader of outside input fuzzed for a while (FUZZ_SECONDS each), then the unit and
# end-to-end tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
scripts/fuzz.sh
if ! wait "$sanitize_build"; then
  cat "$sanitize_log"
  echo "the sanitizer build failed" >&2
  exit 1
fi
scripts/sanitize-test.sh test
if [ "${SKIP_PACKAGE_TESTS:-}" != 1 ]; then
  tests/packaging/run.sh
fi
