#!/usr/bin/env bash
# Configures and builds one tree: build.sh DIR [cmake options...]
set -euo pipefail
dir=$1; shift
source "$(dirname "$0")/compiler-cache.sh"
cmake -S "$(dirname "$0")/.." -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cache_launcher[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
