#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs the tests twice:
# every test in a normal build (each unit program also once whole, shuffled),
# then, in a build under AddressSanitizer and
# UndefinedBehaviorSanitizer, all but the "peer" tests (LibreOffice or a
# peer reading our output: their time goes to programs that are not
# instrumented). Then each fuzz target runs a fixed, seeded number of inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
# install-deps.sh has installed every peer, font and fixture maker the tests
# use: a test that finds one missing fails instead of skipping.
export ORV_REQUIRE_PEERS=1
jobs=$(nproc)
# Every tree is configured with the tests and the windows, whatever an
# earlier command (run-main.sh) left in its cache; a run that finds no tests fails.
tests_on=(-DORV_BUILD_TESTS=ON -DORV_BUILD_GUI=ON)

bash scripts/build.sh build "${tests_on[@]}" -DORV_SANITIZE=OFF -DORV_WERROR=ON
# ctest gives every test a process of its own; each unit program also runs
# once whole, in shuffled order, so a test that passes only alone (a setting
# read once per process, state an earlier test left) fails here. Unit
# programs only, side by side: about a minute. Before ctest, whose set-up and
# clean-up remove the scratch folders these runs leave.
find build/tests -maxdepth 1 -type f -name 'test_*_unit' -print0 |
  xargs -0 -n 1 -P "$jobs" sh -c 'timeout 600 "$0" --gtest_shuffle --gtest_brief=1 >"$0.whole.log" 2>&1 ||
    { cat "$0.whole.log"; echo "$0 failed when run whole"; exit 1; }'
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs" --timeout 600

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
bash scripts/build.sh build-asan "${tests_on[@]}" -DORV_SANITIZE=ON
ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs" --timeout 900 -LE peer

bash scripts/fuzz.sh --runs 20000
