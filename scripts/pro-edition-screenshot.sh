#!/usr/bin/env bash
# Takes docs/pro-edition.png: starts the real OrvandelPro on a virtual X
# server, checks that a second copy is refused, adds copies of the sample and
# a corpus file (in /tmp/pro-edition, so the rows show no path of this
# machine) through the window's own file dialog with keys typed from outside,
# selects the first row, waits until the preview shows its page, and captures
# the window.
# Usage: scripts/pro-edition-screenshot.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Outside the virtual server: build, then run this script again inside it.
if [ "${1:-}" != --on-display ]; then
  build=${1:-$root/build}
  cmake --build "$build" --target OrvandelPro -j3
  exec xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" --on-display "$(cd "$build" && pwd)"
fi
build=$2
program=$build/apps/pro_edition/OrvandelPro
picture=$root/docs/pro-edition.png

work=$(mktemp -d "${TMPDIR:-/tmp}/orvandel-pro-screenshot.XXXXXX")
pid=
shown=
finish() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid" || true; fi
  rm -rf "$work"
  if [ -n "$shown" ]; then rm -rf "$shown"; fi
}
trap finish EXIT

# shellcheck source=xvfb-window.sh
source "$root/scripts/xvfb-window.sh"

# The list shows whole paths: copies in a folder named for the picture.
shown=$(make_picture_folder pro-edition)
cp "$root/samples/sample.pdf" "$root/tests/corpus/pdflatex-4-pages.pdf" "$shown/"

# A registry of its own and a private runtime folder for the lock, so
# neither /etc nor a copy the user has open is touched.
ORVANDEL_REGISTRY=$work/registry.reg bash "$root/scripts/install-registry.sh"
mkdir -m 700 "$work/runtime"
export ORVANDEL_REGISTRY=$work/registry.reg XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
offline_maker_hosts

"$program" &
pid=$!
window=$(find_window '^Quenzor Orvandel Pro$')
xdotool mousemove 0 0

# A second copy shows its warning and, once the box is closed, ends with a
# non-zero status.
"$program" 2>"$work/second.err" &
second=$!
warning=$(find_window '^Warning$')
xdotool windowfocus --sync "$warning" key Return
status=0
wait "$second" || status=$?
[ "$status" -ne 0 ] || fail "the second copy ended with status 0"
grep -qF "An instance of Quenzor Orvandel Pro is already running!" "$work/second.err" ||
  fail "the second copy did not warn"
echo "second copy refused with status $status"

choose_in_dialog ctrl+a '^Open' "$shown/sample.pdf"
wait_for "xdotool search --onlyvisible --name '^Quenzor Orvandel Pro$' >/dev/null"
sleep 1
choose_in_dialog ctrl+a '^Open' "$shown/pdflatex-4-pages.pdf"
sleep 1
# A click on the first row selects it, and the preview renders its first page.
xdotool mousemove --window "$window" 150 131 click 1
xdotool mousemove 0 0
# The page is opened on a worker and drawn after it: capture only once the
# middle of the preview holds the white page and dark print on it (before,
# it shows the grey panel, or a page not yet drawn).
preview_drawn() {
  import -window "$window" "$work/shot.png"
  [ "$(convert "$work/shot.png" -crop 180x250+680+135 +repage -colorspace gray \
        -format '%[fx:maxima > 0.99 && minima < 0.5]' info:)" = 1 ]
}
wait_for preview_drawn

import -window "$window" -strip "$picture"
xdotool windowfocus --sync "$window" key ctrl+w
wait "$pid" || fail "the program ended with status $?"
pid=
echo "wrote $picture"
