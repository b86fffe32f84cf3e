#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer)
# and runs each for a bounded time over its seed corpus. New inputs go to a scratch folder, so
# the checked-in seeds stay as they are. FUZZ_SECONDS sets the time per target (default 30);
# FUZZ_TARGETS names some of them (default: every folder of fuzz/ that has a corpus).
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
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  echo "fuzzing $target for ${seconds}s"
  # An input that takes longer than the time-out is a hang, and fails the run like a crash.
  "build-fuzz/fuzz/$target/fuzz_$target" -max_total_time="$seconds" -timeout=25 \
    -print_final_stats=0 -artifact_prefix="$scratch/" "$scratch/$target" \
    "fuzz/$target/corpus" 2>&1 | tail -n 3
done
echo "fuzz targets ran clean"
