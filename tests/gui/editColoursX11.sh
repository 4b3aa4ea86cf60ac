#!/bin/sh
# The C-like colouring of a multi-line edit box on a root of the Win32 driver, on the Xvfb of ./test:
#   editColoursX11.sh EMULATOR WINTOOL
# The tool lays out a box holding a short C text and prints where the keyword "return" is drawn,
# measured from the box's font; a shot of the screen (`import`) has the keyword colour
# (0, 0, 255) inside that box and none of it in the blank left of it. Exits 77 (skipped) without
# the X tools.
set -u
emulator="$1"; tool="$2"
. "$(dirname "$0")/x11Tool.sh"
command -v import >/dev/null 2>&1 || { echo "import is not installed"; exit 77; }
command -v python3 >/dev/null 2>&1 || { echo "python3 is not installed"; exit 77; }
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# count_blue X Y W H: pixels exactly (0, 0, 255) in the rectangle of the shot $work/shot.ppm.
count_blue() {
  python3 - "$work/shot.ppm" "$@" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    if data[pos:pos + 1] == b'#':
        pos = data.index(b'\n', pos)
        continue
    start = pos
    while not data[pos:pos + 1].isspace():
        pos += 1
    fields.append(data[start:pos])
pos += 1
assert fields[0] == b'P6' and fields[3] == b'255'
width, height = int(fields[1]), int(fields[2])
x0, y0, w, h = (int(v) for v in sys.argv[2:6])
count = 0
for y in range(max(y0, 0), min(y0 + h, height)):
    for x in range(max(x0, 0), min(x0 + w, width)):
        at = pos + 3 * (y * width + x)
        if data[at:at + 3] == b'\x00\x00\xff':
            count += 1
print(count)
PY
}

title="sheetrelay-colours-$$"
start_tool "$title" 100 100 440 240 ffffff
if find_window "$title" >/dev/null; then
  send "coloured"
  if wait_line "^word return at " 30 >/dev/null; then
    set -- $(lines | grep "^word return at " | head -1 | cut -d' ' -f4-)
    x=$1 y=$2 w=$3 h=$4
    if [ "$w" -le 0 ] || [ "$h" -le 0 ]; then
      fail "the box measured 'return' as $w x $h"
    else
      # The colours arrive with the first paint after the text; shots are retried a bounded time.
      i=0
      inside=0
      while [ "$i" -lt 30 ]; do
        sync_tool >/dev/null
        import -window root -depth 8 "$work/shot.ppm" 2>/dev/null && inside=$(count_blue "$x" "$y" "$w" "$h")
        [ "$inside" -gt 0 ] && break
        sleep 0.2
        i=$((i + 1))
      done
      [ "$inside" -gt 0 ] || fail "no (0, 0, 255) inside 'return' at $x,$y of $w x $h"
      # The two blanks before the word hold no keyword colour: the box is where the word is.
      left=$(count_blue $((x - 8)) "$y" 6 "$h")
      [ "$left" = 0 ] || fail "$left pixels of (0, 0, 255) left of 'return'"
    fi
  else
    fail "no measure of 'return'"
  fi
else
  fail "no window titled $title"
fi
stop_tool
exit $failed
