#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs every test twice:
# a normal build, then one under AddressSanitizer and UndefinedBehaviorSanitizer.
# Then each fuzz target runs a fixed, seeded number of inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

bash scripts/build.sh build -DORV_WERROR=ON
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
bash scripts/build.sh build-asan -DORV_SANITIZE=ON
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900

bash scripts/fuzz.sh --runs 20000
