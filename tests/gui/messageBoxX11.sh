#!/bin/sh
# A yes/no message box run modally on the Win32 driver, on the Xvfb of ./test:
#   messageBoxX11.sh EMULATOR WINTOOL
# wintool's msgbox command shows "Send Image(s)?" over its first root; the box's client area is
# the least one for two buttons and one line, 168 x 73 (144 + 24 wide, 33 + 40 high), and the key
# n, typed into the box through X, presses No: Modal answers 2. On the screen its buttons are 64
# pixels wide, their bottoms 7 pixels above the client area's, centred 40 pixels left (Yes) and
# right (No) of its middle line. Exits 77 (skipped) without the X tools.
set -u
emulator="$1"; tool="$2"
. "$(dirname "$0")/x11Tool.sh"
command -v import >/dev/null 2>&1 || { echo "import is not installed"; exit 77; }
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# row_colours OX OY W Y: the colours (RRGGBB) of the screen row Y of a client area at OX,OY that
# is W wide, one a line, left to right.
row_colours() {
  import -silent -window root -crop "${3}x1+$(($1))+$(($2 + $4))" +repage txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F
}

# at X: the colour of column X of $row.
at() { printf '%s\n' "$row" | sed -n "$(($1 + 1))p"; }

# buttons_placed OX OY CW CH CENTRE...: on the row 4 pixels above the buttons' bottom, each button
# (centred CENTRE pixels from the middle line, 64 wide) shows its first and last columns in other
# colours than the box's (the row's first pixel, left of every button), and the columns just
# outside them in the box's own. Polls (bounded) while the box is drawn; prints the row it saw
# last when it never matched.
buttons_placed() {
  ox=$1 oy=$2 cw=$3 ch=$4
  shift 4
  i=0
  while [ "$i" -lt 50 ]; do
    row=$(row_colours "$ox" "$oy" "$cw" $((ch - 7 - 4)))
    background=$(at 0)
    ok=1
    for centre in "$@"; do
      first=$((cw / 2 + centre - 32))
      last=$((first + 63))
      [ "$(at "$first")" != "$background" ] && [ "$(at "$last")" != "$background" ] || ok=0
      [ "$first" -le 0 ] || [ "$(at $((first - 1)))" = "$background" ] || ok=0
      [ "$last" -ge $((cw - 1)) ] || [ "$(at $((last + 1)))" = "$background" ] || ok=0
    done
    [ "$ok" = 1 ] && return 0
    sleep 0.1
    i=$((i + 1))
  done
  echo "the row 11 pixels above the bottom:"
  printf '%s\n' "$row" | awk '{printf "%d:%s ", NR - 1, $0} END {print ""}'
  return 1
}

title="sheetrelay-msgbox-$$"
start_tool "$title-master" 20 20 300 200 808080
find_window "$title-master" >/dev/null || fail "no master window"
send "msgbox $title"
wait_line '^box (client|failed)' 30 >/dev/null || fail "the box did not become active"
lines | grep -q '^box client 168 73$' || fail "client area: $(lines | grep '^box client')"
wait_line '^box origin' 30 >/dev/null || fail "no client origin"
id=$(find_window "$title") || fail "no window titled $title"
if [ -n "${id:-}" ]; then
  set -- $(lines | awk '/^box origin/ {print $3, $4}')
  buttons_placed "$1" "$2" 168 73 -40 40 || fail "the buttons are not at their places"
  # No window manager: the keyboard follows the pointer, which rests inside the box.
  set -- $(geometry "$id")
  xdotool mousemove --sync $(($1 + 10)) $(($2 + 10))
  xdotool key n
  wait_line '^box answered' 30 >/dev/null || fail "the box did not end after n"
  lines | grep -q '^box answered 2$' || fail "answer: $(lines | grep '^box answered')"
fi
stop_tool
exit $failed
