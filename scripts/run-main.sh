#!/usr/bin/env bash
# Sets up the machine, builds, and runs the main job on the sample PDF.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DORV_BUILD_GUI=OFF -DORV_BUILD_TESTS=OFF
echo "built; the converter is not in place yet"
