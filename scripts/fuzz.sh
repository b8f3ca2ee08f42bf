#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each from its seeds and
# regressions; new crashes are written under build-fuzz/crashes/.
#   fuzz.sh SECONDS   explore for that long per target, with a fresh random seed
#   fuzz.sh --runs N  N inputs per target with a fixed seed, so a given commit
#                     always meets the same inputs (what the tests run); a slow
#                     target stops after 45 seconds, partway through that
#                     sequence (FUZZ_RUN_SECONDS sets the bound)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--runs" ]; then
  budget=(-runs="${2:?--runs needs a count}" -seed=1 -max_total_time="${FUZZ_RUN_SECONDS:-45}")
  label="${2} runs"
else
  budget=(-max_total_time="${1:-60}")
  label="${1:-60}s"
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON \
  -DORV_BUILD_TESTS=OFF -DORV_BUILD_GUI=OFF >/dev/null
# Only the fuzz targets: the other programs carry the coverage instrumentation
# without the fuzzer's runtime.
targets=()
for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"
mkdir -p build-fuzz/crashes
for name in "${targets[@]}"; do
  target=build-fuzz/fuzz/$name
  seeds=fuzz/seeds/${name%_fuzz}
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  [ -d "fuzz/regressions/${name%_fuzz}" ] && args+=("fuzz/regressions/${name%_fuzz}")
  echo "fuzzing $name for $label"
  "$target" "${budget[@]}" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/crashes/ -print_final_stats=0 "${args[@]}" 2>build-fuzz/$name.log \
    || { tail -n 40 build-fuzz/$name.log; exit 1; }
done
