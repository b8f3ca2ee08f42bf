#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each from its seeds and
# regressions; new crashes are written under build-fuzz/crashes/.
#   fuzz.sh SECONDS   explore for that long per target, one target at a time,
#                     with a fresh random seed; an input that takes over 10
#                     seconds fails, so that slow inputs are found
#   fuzz.sh --runs N  N inputs per target with a fixed seed, from an emptied
#                     corpus (what the tests run)
# A seeded run gives the same verdict on any machine. Every target runs all N
# inputs however long that takes: a time cutoff would stop a slow machine
# earlier in the sequence, so that it met fewer inputs. It fails for a crash,
# a leak, a sanitizer report, memory past the limit or a hang, never for
# speed: an input may take FUZZ_INPUT_SECONDS (300), some thirty times the
# slowest seeded input measured (a TrueType font's 1024 glyph draws, 5 to 9.5
# s instrumented on a loaded, shared 8-core machine; 0.4 s uninstrumented).
# The targets run side by side (FUZZ_JOBS, one per core), as none is timed
# against another.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--runs" ]; then
  budget=(-runs="${2:?--runs needs a count}" -seed=1 -timeout="${FUZZ_INPUT_SECONDS:-300}")
  label="${2} runs"
  seeded=1
  jobs=${FUZZ_JOBS:-$(nproc)}
else
  budget=(-max_total_time="${1:-60}" -timeout=10)
  label="${1:-60}s"
  seeded=0
  jobs=1
fi
source scripts/compiler-cache.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON "${cache_launcher[@]}" \
  -DORV_BUILD_TESTS=OFF -DORV_BUILD_GUI=OFF >/dev/null
# Only the fuzz targets: the other programs carry the coverage instrumentation
# without the fuzzer's runtime.
# The targets that took longest in a seeded run start first, so that none of
# them is left running alone at the end (seconds of 20000 runs on 8 cores,
# side by side); the rest follow in name order.
slowest_first=(PdxTrueTypeParser_fuzz PdxCFF_fuzz PdxJpeg2000Bitmap_fuzz PdxRenderer_fuzz PdxJBIG2_fuzz
  GpPngCodec_fuzz PdxFunctions_fuzz PdxJPEG_fuzz)
targets=()
for name in "${slowest_first[@]}"; do
  [ -e "fuzz/$name.cpp" ] && targets+=("$name")
done
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  [[ " ${slowest_first[*]} " == *" $name "* ]] || targets+=("$name")
done
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"
mkdir -p build-fuzz/crashes

# One target. Only a target whose fuzzer passed writes build-fuzz/NAME.passed;
# any other end (a fuzzer that failed, or a step before it that did, which
# ends the job through set -e) leaves no mark and fails the run.
fuzz_one() {
  local name=$1
  local corpus=build-fuzz/corpus/$name
  # What an earlier run added would change the inputs a seeded run meets.
  if [ "$seeded" = 1 ]; then rm -rf "$corpus"; fi
  mkdir -p "$corpus"
  local args=("$corpus")
  [ -d "fuzz/seeds/${name%_fuzz}" ] && args+=("fuzz/seeds/${name%_fuzz}")
  [ -d "fuzz/regressions/${name%_fuzz}" ] && args+=("fuzz/regressions/${name%_fuzz}")
  echo "fuzzing $name for $label"
  local began=$SECONDS
  "build-fuzz/fuzz/$name" "${budget[@]}" -max_len=65536 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/crashes/ -print_final_stats=0 "${args[@]}" 2>"build-fuzz/$name.log" \
    || { tail -n 40 "build-fuzz/$name.log"; return 1; }
  touch "build-fuzz/$name.passed"
  echo "$name passed in $((SECONDS - began)) s"
}

# The bare wait reports no job's status, so a target passes only by its
# mark; a failed status seen on the way fails the run too.
failed=0
for name in "${targets[@]}"; do
  rm -f "build-fuzz/$name.passed"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || failed=1; done
  fuzz_one "$name" &
done
wait
for name in "${targets[@]}"; do
  if [ ! -e "build-fuzz/$name.passed" ]; then echo "$name failed"; failed=1; fi
done
exit "$failed"
