#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs the tests twice:
# every test in a normal build (each unit program also once whole, shuffled),
# then, in a build under AddressSanitizer and
# UndefinedBehaviorSanitizer, all but the "peer" tests (LibreOffice or a
# peer reading our output: their time goes to programs that are not
# instrumented). Then each fuzz target runs a fixed, seeded number of inputs.
# Each step's time is printed at its end.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
step_started=$SECONDS
step_done() {
  echo "== $1: $((SECONDS - step_started)) s (total $((SECONDS - started)) s)"
  step_started=$SECONDS
}

bash scripts/install-deps.sh
step_done "packages"

export QT_QPA_PLATFORM=offscreen
# install-deps.sh has installed every peer, font and fixture maker the tests
# use: a test that finds one missing fails instead of skipping.
export ORV_REQUIRE_PEERS=1
jobs=$(nproc)
# Every tree is configured with the tests and the windows, whatever an
# earlier command (run-main.sh) left in its cache; a run that finds no tests fails.
tests_on=(-DORV_BUILD_TESTS=ON -DORV_BUILD_GUI=ON)
source scripts/normal-build-options.sh

# Runs each unit program of a tree in SHARDS processes (gtest's sharding),
# side by side: run_unit_programs TREE SECONDS SHARDS [GTEST_FLAG]
run_unit_programs() {
  export RUN_SECONDS=$2 RUN_SHARDS=$3 RUN_FLAG=${4:-}
  local program shard
  for program in "$1"/tests/test_*_unit; do
    for ((shard = 0; shard < $3; shard++)); do printf '%s\0%s\0' "$program" "$shard"; done
  done | xargs -0 -n 2 -P "$jobs" sh -c 'log="$0.shard$1.log"
    GTEST_TOTAL_SHARDS=$RUN_SHARDS GTEST_SHARD_INDEX=$1 timeout "$RUN_SECONDS" "$0" $RUN_FLAG --gtest_brief=1 >"$log" 2>&1 ||
      { cat "$log"; echo "$0 failed (shard $1 of $RUN_SHARDS)"; exit 1; }'
}

# run-main.sh's settings: what it built is reused.
bash scripts/build.sh build "${normal_build_options[@]}" "${tests_on[@]}"
step_done "normal build"
# ctest gives every test a process of its own; each unit program also runs
# once whole, in shuffled order, so a test that passes only alone (a setting
# read once per process, state an earlier test left) fails here. Before
# ctest, whose set-up and clean-up remove the scratch folders these runs leave.
run_unit_programs build 600 1 --gtest_shuffle
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs" --timeout 600
step_done "normal tests"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
bash scripts/build.sh build-asan "${tests_on[@]}" -DORV_SANITIZE=ON
step_done "sanitizer build"
# Under the sanitizers a process costs far more to start, and the normal
# tree has already run every unit test alone: here the unit tests run in a
# few processes a program, and the other tests one a process.
run_unit_programs build-asan 1800 "$jobs"
ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs" --timeout 900 -LE 'peer|unit'
step_done "sanitizer tests"

bash scripts/fuzz.sh --runs 20000
step_done "fuzz"
