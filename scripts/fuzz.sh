#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer)
# and runs each for a bounded time over its seed corpus. New inputs go to a scratch folder, so
# the checked-in seeds stay as they are. FUZZ_SECONDS sets the time per target (default 30);
# FUZZ_TARGETS names some of them (default: every folder of fuzz/ that has a corpus).
#
# A target that fails (a crash, a sanitizer's finding, a hang, a leak) fails the script after
# every target has run; for each, it prints the sanitizer's whole report, keeps the input that
# made it fail in build-fuzz/crashes/<target>/ and prints the command that runs it again.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  targets=()
  for dir in fuzz/*/corpus; do
    target=${dir#fuzz/}
    targets+=("${target%/corpus}")
  done
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLAUNCHER_BUILD_FUZZ=ON -DLAUNCHER_BUILD_GUI=OFF -DLAUNCHER_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}" -j "$(nproc)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
crashes=$PWD/build-fuzz/crashes
failed=()
for target in "${targets[@]}"; do
  rm -rf "${crashes:?}/$target"
  mkdir -p "$scratch/$target" "$crashes/$target"
  binary="build-fuzz/fuzz/$target/fuzz_$target"
  log="$scratch/$target.log"
  echo "fuzzing $target for ${seconds}s"
  # An input that takes longer than the time-out is a hang, and fails the run like a crash.
  if "$binary" -max_total_time="$seconds" -timeout=25 -print_final_stats=0 \
    -artifact_prefix="$crashes/$target/" "$scratch/$target" "fuzz/$target/corpus" >"$log" 2>&1; then
    tail -n 3 "$log"
    continue
  fi
  failed+=("$target")
  echo "fuzz target $target FAILED; its report (libFuzzer's progress lines left out):"
  grep -v -E '^#[0-9]+' "$log" || true
  echo "inputs that made it fail, kept in $crashes/$target/:"
  found=0
  for input in "$crashes/$target"/*; do
    [ -f "$input" ] || continue
    found=1
    echo "  $input"
    echo "  run it again: $binary $input"
  done
  if [ "$found" = 0 ]; then echo "  (none written: see the report above)"; fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz targets failed: ${failed[*]} (inputs in $crashes/)"
  exit 1
fi
echo "fuzz targets ran clean"
