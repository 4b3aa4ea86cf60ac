#!/bin/sh
# A tab control on a root of the Win32 driver, driven by X input on the Xvfb of ./test:
#   tabsX11.sh EMULATOR WINTOOL
# The first page is shown with the control; a click on the second tab shows the second page on
# the press; Right moves to the third, Right again wraps round to the first and Left wraps back
# to the last. Each page shown prints "page NAME". Exits 77 (skipped) without the X tools.
set -u
emulator="$1"; tool="$2"
. "$(dirname "$0")/x11Tool.sh"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# pages_since N: the page lines printed after "pong N".
pages_since() {
  lines | awk -v mark="pong $1" 'found && /^page / {print} $0 == mark {found = 1}'
}

# expect NAME LINES...: runs `act` after a ping, waits (bounded) for as many page lines as given;
# they must be exactly those.
expect() {
  name=$1
  shift
  sync_tool || { fail "$name: the tool does not answer"; return; }
  mark=$pings
  act
  want=$(printf '%s\n' "$@")
  count=$#
  i=0
  while [ "$(pages_since "$mark" | grep -c '')" -lt "$count" ] && [ "$i" -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  sync_tool
  got=$(pages_since "$mark" | awk -v n="$pings" '$0 == "pong " n {exit} {print}')
  [ "$got" = "$want" ] || { fail "$name"; printf 'got:\n%s\nwant:\n%s\n' "$got" "$want"; }
}

title="sheetrelay-tabs-$$"
start_tool "$title" 100 100 300 200 e5eaf5
id=$(find_window "$title") || fail "no window titled $title"
if [ -n "${id:-}" ]; then
  send "tabs"
  wait_line "^tabs 3" 30 >/dev/null || fail "no tabs"
  wait_line "^page One" 30 >/dev/null || fail "the first page is not shown"
  # Frameless at 100,100, the control at client 10,10, its row 5 down: the second tab (70 x 22,
  # 3 down in the row) spans x 82..151, y 18..39 of the window.
  act() { xdotool mousemove --sync 200 130 mousedown 1; }
  expect "a press on the second tab shows its page" "page Two"
  act() { xdotool mouseup 1; }
  expect "the release shows nothing more"
  # The keyboard follows the pointer (no window manager): it rests inside the window.
  act() { xdotool key Right; }
  expect "Right shows the third page" "page Three"
  act() { xdotool key Right; }
  expect "Right on the last tab wraps round to the first" "page One"
  act() { xdotool key Left; }
  expect "Left on the first tab wraps round to the last" "page Three"
fi
stop_tool
[ "$tool_status" = 0 ] || fail "exit code $tool_status after quit"
exit $failed
