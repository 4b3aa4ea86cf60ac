#!/bin/sh
# A root with the system's frame and a real menu bar driven by X keys through the Win32 driver,
# on the Xvfb of ./test:
#   menuX11.sh EMULATOR WINTOOL
# Ctrl+S and F1 choose Save and About from the window through the bar's accelerators, each choice
# printed by its item's handler. Exits 77 (skipped) without the X tools.
set -u
emulator="$1"; tool="$2"
. "$(dirname "$0")/x11Tool.sh"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# chosen N LABEL: the tool printed its Nth "chose" line, and it names LABEL.
chosen() {
  wait_count '^chose ' "$1" 10 >/dev/null || { fail "choice $1 ($2) never came"; return; }
  got=$(lines | grep '^chose ' | sed -n "$1p" | cut -d' ' -f2)
  [ "$got" = "$2" ] || fail "choice $1: got $got, want $2"
}

run_frame() {
  top=$1
  title="sheetrelay-menu-$$-$top"
  start_tool --decorated --menu-bar "$title" 120 "$top" 300 160 2288aa
  frame=$(find_window "$title") || { fail "no window titled $title"; return; }
  set -- $(geometry "$frame")
  fx=$1 fy=$2
  xdotool mousemove --sync $((fx + 150)) $((fy + 120))
  sync_tool
}

# ---- Keys (the keyboard follows the pointer, which rests inside the frame) ----
run_frame 100
if [ -n "${frame:-}" ]; then
  xdotool key ctrl+s
  chosen 1 Save
  xdotool key F1
  chosen 2 About
fi
stop_tool >/dev/null

exit "$failed"
