# Sourced by the screenshot scripts: waiting for windows of a program on a
# virtual X server and typing into its file dialogs with xdotool. The caller
# sets $window to the program's main window before choose_in_dialog.

fail() {
  echo "$(basename "$0" .sh): $*" >&2
  exit 1
}

# Waits up to 60 s for a shell condition.
wait_for() {
  for _ in $(seq 600); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for: $1"
}

# A window whose title matches, once it is shown.
find_window() {
  timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1 || fail "no window titled $1"
}

# Types a path into the file dialog that a shortcut of the main window opens.
choose_in_dialog() {
  local shortcut=$1 title=$2 path=$3 dialog
  xdotool windowfocus --sync "$window" key "$shortcut"
  dialog=$(find_window "$title")
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 20 "$path"
  xdotool key Return
  wait_for "! xdotool search --onlyvisible --name '$title' >/dev/null"
}

# Makes /tmp/NAME for the files a picture shows, so that the paths in it say
# nothing about this machine or checkout; prints it. Refused when it exists.
make_picture_folder() {
  local folder=/tmp/$1
  mkdir -m 700 "$folder" 2>/dev/null || fail "$folder exists: is another picture being taken? Remove it otherwise"
  echo "$folder"
}

# The start-up check asks a local port where nothing listens: no network. The
# window names its web site by the main host only when the registry's
# "Website" holds it, else by the second host; that one is set to the main
# host's default, so the picture shows the link an installed window shows.
offline_maker_hosts() {
  export ORVANDEL_MAIN_HOST=127.0.0.1:9 ORVANDEL_SECOND_HOST=www.orvandel.example
}
