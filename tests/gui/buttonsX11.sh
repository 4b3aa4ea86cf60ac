#!/bin/sh
# Buttons, a check box and radio buttons on a root of the Win32 driver, driven by X input on the
# Xvfb of ./test:
#   buttonsX11.sh EMULATOR WINTOOL
# A click on each kind, Space on the focused radio button, an arrow moving the focus to the next
# one, Escape cancelling a Space press (a release at 0,0 and no click), Alt+S, the push
# button's hot key, Tab moving the focus from the check box to the next button and Enter
# clicking the default button ("Send") print the notifications the button's tables say. Exits 77 (skipped) without
# the X tools.
set -u
emulator="$1"; tool="$2"
. "$(dirname "$0")/x11Tool.sh"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# notices_since N: the notification lines printed after "pong N".
notices_since() {
  lines | awk -v mark="pong $1" 'found && /^Notify/ {print} $0 == mark {found = 1}'
}

# expect NAME LINES...: runs `act` after a ping, waits (bounded) for as many notifications as
# given; they must be exactly those.
expect() {
  name=$1
  shift
  sync_tool || { fail "$name: the tool does not answer"; return; }
  mark=$pings
  act
  want=$(printf '%s\n' "$@")
  count=$#
  i=0
  while [ "$(notices_since "$mark" | grep -c '')" -lt "$count" ] && [ "$i" -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  sync_tool
  got=$(notices_since "$mark" | awk -v n="$pings" '$0 == "pong " n {exit} {print}')
  [ "$got" = "$want" ] || { fail "$name"; printf 'got:\n%s\nwant:\n%s\n' "$got" "$want"; }
}

title="sheetrelay-buttons-$$"
start_tool "$title" 100 100 300 200 e5eaf5
id=$(find_window "$title") || fail "no window titled $title"
if [ -n "${id:-}" ]; then
  send "buttons"
  wait_line "^buttons 5" 30 >/dev/null || fail "no buttons"
  # The window is frameless at 100,100: a button at client (10, y) is at (110, 100 + y) on the screen.
  act() { xdotool mousemove --sync 150 122 click 1; }
  expect "a click on the push button" \
    "NotifyPushed 40 12 [Send]" "NotifyReleased 40 12 [Send]" "NotifyClicked 40 12 [Send]"
  act() { xdotool mousemove --sync 150 152 click 1; }
  expect "a click on the check box" \
    "NotifyPushed 40 12 [Copy]" "NotifyReleased 40 12 [Copy]" "NotifyClicked 40 12 [Copy]"
  act() { xdotool mousemove --sync 150 182 click 1; }
  expect "a click on radio A" "NotifyPushed 40 12 [A]" "NotifyReleased 40 12 [A]" "NotifyClicked 40 12 [A]"
  # The keyboard follows the pointer (no window manager): it rests inside the window.
  act() { xdotool key space; }
  expect "Space on the focused radio" "NotifyPushed 0 0 [A]" "NotifyReleased 0 0 [A]" "NotifyClicked 0 0 [A]"
  act() { xdotool key Down key space; }
  expect "Down moves to B, Space clicks it" "NotifyPushed 0 0 [B]" "NotifyReleased 0 0 [B]" "NotifyClicked 0 0 [B]"
  act() { xdotool keydown space key Escape keyup space; }
  expect "Escape cancels a Space press" "NotifyPushed 0 0 [B]" "NotifyReleased 0 0 [B]"
  act() { xdotool key alt+s; }
  expect "Alt+S, the push button's hot key" \
    "NotifyPushed 0 0 [Send]" "NotifyReleased 0 0 [Send]" "NotifyClicked 0 0 [Send]"
  act() { xdotool mousemove --sync 150 152 click 1; }
  expect "a click focuses the check box again" \
    "NotifyPushed 40 12 [Copy]" "NotifyReleased 40 12 [Copy]" "NotifyClicked 40 12 [Copy]"
  act() { xdotool key Tab key space; }
  expect "Tab moves to radio A, Space clicks it" "NotifyPushed 0 0 [A]" "NotifyReleased 0 0 [A]" "NotifyClicked 0 0 [A]"
  act() { xdotool key Return; }
  expect "Enter clicks the default button" \
    "NotifyPushed 0 0 [Send]" "NotifyReleased 0 0 [Send]" "NotifyClicked 0 0 [Send]"
fi
stop_tool
exit $failed
