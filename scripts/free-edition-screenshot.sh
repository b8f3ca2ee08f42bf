#!/usr/bin/env bash
# Renders the free edition's window after a conversion into docs/free-edition.png,
# on a virtual X server so the real platform plugin draws it.
# Usage: scripts/free-edition-screenshot.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target test_free_edition_e2e -j3
ORV_SCREENSHOT="$root/docs/free-edition.png" QT_QPA_PLATFORM=xcb \
  xvfb-run -a "$build/tests/test_free_edition_e2e" --gtest_filter='MainWindowE2E.WindowPictureAfterAConversion'
