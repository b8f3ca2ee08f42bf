#!/usr/bin/env bash
# Takes docs/free-edition.png: starts the real OrvandelFree on a virtual X
# server, converts a copy of samples/sample.pdf (in /tmp/free-edition, so the
# fields show no path of this machine) through the window's own file dialogs
# with keys typed from outside, and captures the window once it is done.
# Usage: scripts/free-edition-screenshot.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Outside the virtual server: build, then run this script again inside it.
if [ "${1:-}" != --on-display ]; then
  build=${1:-$root/build}
  cmake --build "$build" --target OrvandelFree -j3
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --on-display "$(cd "$build" && pwd)"
fi
build=$2
program=$build/apps/free_edition/OrvandelFree
picture=$root/docs/free-edition.png

work=$(mktemp -d "${TMPDIR:-/tmp}/orvandel-screenshot.XXXXXX")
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

# The file fields show whole paths: the input and the output in a folder
# named for the picture.
shown=$(make_picture_folder free-edition)
cp "$root/samples/sample.pdf" "$shown/"

# A registry of its own and a private runtime folder (lock and pdfi.bin), so
# neither /etc nor a copy the user has open is touched.
ORVANDEL_REGISTRY=$work/registry.reg bash "$root/scripts/install-registry.sh"
mkdir -m 700 "$work/runtime" "$work/bin"
# "Open After Conversion" runs xdg-open once the window is unlocked again: this
# one only notes the file, which tells the conversion has ended.
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
EOF
chmod 755 "$work/bin/xdg-open"

output=$shown/sample.doc
offline_maker_hosts
ORVANDEL_REGISTRY=$work/registry.reg XDG_RUNTIME_DIR=$work/runtime PATH=$work/bin:$PATH \
  QT_QPA_PLATFORM=xcb "$program" &
pid=$!
window=$(find_window '^Free Orvandel$')
# The pointer starts in the middle of the screen, over the window: a tooltip
# would cover the picture.
xdotool mousemove 0 0

# The file-name edits are read-only and open these same dialogs on a click.
choose_in_dialog ctrl+i '^Open' "$shown/sample.pdf"
choose_in_dialog ctrl+o '^Save' "$output"
xdotool windowfocus --sync "$window" key ctrl+s
wait_for "[ -s '$output' ] && grep -qxF '$output' '$work/opened' 2>/dev/null"
sleep 1

import -window "$window" -strip "$picture"
xdotool windowfocus --sync "$window" key ctrl+w
wait "$pid" || fail "the program ended with status $?"
pid=
echo "wrote $picture"
