#!/bin/sh
# A tab control on a root of the Win32 driver, driven by X input on the Xvfb of ./test:
#   tabsX11.sh EMULATOR WINTOOL
# The first page is shown with the control; a click on the second tab shows the second page on
# the press; Right moves to the third, Right again wraps round to the first and Left wraps back
# to the last. The page left is asked to close ("leave NAME") before the next is shown ("page
# NAME"). Exits 77 (skipped) without the X tools.
set -u
emulator="$1"; tool="$2"
. "$(dirname "$0")/x11Tool.sh"

# expect NAME LINES...: the page lines `act` brings, exactly.
expect() { expect_lines '/^(page|leave) /' "$@"; }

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
  expect "a press on the second tab closes the first page, then shows its own" "leave One" "page Two"
  act() { xdotool mouseup 1; }
  expect "the release shows nothing more"
  # The keyboard follows the pointer (no window manager): it rests inside the window.
  act() { xdotool key Right; }
  expect "Right shows the third page" "leave Two" "page Three"
  act() { xdotool key Right; }
  expect "Right on the last tab wraps round to the first" "leave Three" "page One"
  act() { xdotool key Left; }
  expect "Left on the first tab wraps round to the last" "leave One" "page Three"
fi
stop_tool
exit $failed
