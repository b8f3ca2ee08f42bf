#!/usr/bin/env bash
# Sets up the machine, builds the tools and both editions' windows, and
# converts the sample PDF kept in samples/ into a Word document.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/normal-build-options.sh
bash scripts/build.sh build "${normal_build_options[@]}" -DORV_BUILD_TESTS=OFF
output="$PWD/build/sample.doc"
if ! message=$(build/tools/QuenzorEngine.bin startergui "-i $PWD/samples/sample.pdf" "-o $output" \
  "-p ----------" "-f Formatted" "-m yes") || [ -n "$message" ]; then
  echo "conversion failed: $message" >&2
  exit 1
fi
echo "wrote $output"
echo "windows: build/apps/free_edition/OrvandelFree and build/apps/pro_edition/OrvandelPro (registry file: see README)"
