#!/bin/sh
# A yes/no message box run modally on the Win32 driver, on the Xvfb of ./test:
#   messageBoxX11.sh EMULATOR WINTOOL
# wintool's msgbox command shows "Send Image(s)?" over its first root; the box's client area is
# the least one for two buttons and one line, 168 x 73 (144 + 24 wide, 33 + 40 high), and the key
# n, typed into the box through X, presses No: Modal answers 2. Exits 77 (skipped) without the X
# tools.
set -u
emulator="$1"; tool="$2"
. "$(dirname "$0")/x11Tool.sh"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

title="sheetrelay-msgbox-$$"
start_tool "$title-master" 20 20 300 200 808080
find_window "$title-master" >/dev/null || fail "no master window"
send "msgbox $title"
wait_line '^box (client|failed)' 30 >/dev/null || fail "the box did not become active"
lines | grep -q '^box client 168 73$' || fail "client area: $(lines | grep '^box client')"
id=$(find_window "$title") || fail "no window titled $title"
if [ -n "${id:-}" ]; then
  # No window manager: the keyboard follows the pointer, which rests inside the box.
  set -- $(geometry "$id")
  xdotool mousemove --sync $(($1 + 10)) $(($2 + 10))
  xdotool key n
  wait_line '^box answered' 30 >/dev/null || fail "the box did not end after n"
  lines | grep -q '^box answered 2$' || fail "answer: $(lines | grep '^box answered')"
fi
stop_tool
exit $failed
