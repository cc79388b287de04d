#!/usr/bin/env bash
# Builds the fuzz targets (CMake preset "fuzz": clang, libFuzzer and the sanitizers) into
# build-fuzz/ and runs each for FUZZ_SECONDS (default 30) from its seed corpus: the shell's
# targets in shell/tests/fuzz/corpus/, the program's in tests/fuzz/corpus/. New inputs it
# finds stay in the build folder; a crash or hang leaves its input in
# build-fuzz/fuzz-artifacts/ and fails the run. Prints each target's executions. The targets
# run side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-fuzz
seconds=${FUZZ_SECONDS:-30}
cmake --preset fuzz >/dev/null
cmake --build "$build_dir" --target fuzz_targets -- -l "$(nproc)"

targets=(${FUZZ_TARGETS:-envfile_fuzz builtin_address_fuzz bridge_call_fuzz opener_scope_fuzz
         menu_fuzz reference_expansion_fuzz window_state_fuzz sign_in_fuzz})
# Each target runs on one core for the same wall-clock time: side by side, the whole run takes
# as long as one of them.
run_target() {
  local target=$1 home=tests/fuzz
  # A target lives with its seeds, in the shell's tests or the program's.
  if [ -d "shell/tests/fuzz/corpus/$target" ]; then
    home=shell/tests/fuzz
  fi
  local found="$build_dir/fuzz-corpus/$target"
  mkdir -p "$found" "$build_dir/fuzz-artifacts"
  # The seeds are only read: what the run finds goes into the first folder.
  "$build_dir/$home/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build_dir/fuzz-artifacts/$target-" \
    "$found" "$home/corpus/$target" >"$build_dir/fuzz-artifacts/$target.log" 2>&1
}

declare -A running
for target in "${targets[@]}"; do
  mkdir -p "$build_dir/fuzz-artifacts"
  run_target "$target" &
  running[$target]=$!
done
failed=0
for target in "${targets[@]}"; do
  log="$build_dir/fuzz-artifacts/$target.log"
  if wait "${running[$target]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $target: $runs executions in $seconds s, nothing found"
  else
    echo "fuzz: $target FAILED; its input and report are in $build_dir/fuzz-artifacts/:"
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5
    failed=1
  fi
done
exit "$failed"
