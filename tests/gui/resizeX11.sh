#!/bin/sh
# A root with the system's frame and a menu bar, drawn through the GDI driver, after X resizes it
# and exposes it again, on the Xvfb of ./test:
#   resizeX11.sh EMULATOR WINTOOL
# The screen's client area equals the window's own picture of it (Window::Grab saved as PNG),
# pixel for pixel: nothing stale is left after a resize. Exits 77 (skipped) without the X tools.
set -u
emulator="$1"; tool="$2"
for t in import compare; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }
done
. "$(dirname "$0")/x11Tool.sh"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# screen_equals_grab: the client area on the screen equals Grab's picture; retried while Wine and
# the X server finish drawing. Called inside $(...) too: the grabs asked for are counted by
# count_up, each read being the answer to its own request and its own file.
screen_equals_grab() {
  tries=0
  while [ "$tries" -lt 20 ]; do
    grabs=$(count_up grabs)
    send "grab $work/grab$grabs.png"
    wait_count '^(grabbed|grab failed)' "$grabs" 30 >/dev/null || { echo "no answer to grab"; return 1; }
    set -- $(lines | grep -E '^(grabbed|grab failed)' | sed -n "${grabs}p")
    [ "$1" = grabbed ] || { echo "the window could not grab itself"; return 1; }
    w=$2 h=$3 x=$5 y=$6
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$work/screen.png" 2>/dev/null
    differing=$(compare -metric AE "$work/screen.png" "$work/grab$grabs.png" null: 2>&1)
    [ "$differing" = 0 ] && { echo "$w x $h at $x,$y"; return 0; }
    sleep 0.1
    tries=$((tries + 1))
  done
  echo "$differing pixels differ in the ${w}x${h} client area at $x,$y"
  return 1
}

title="sheetrelay-frame-$$"
start_tool --decorated --menu-bar "$title" 120 100 300 200 2288aa
id=$(find_window "$title") || fail "no window titled $title"
if [ -n "${id:-}" ]; then
  sync_tool
  screen_equals_grab >/dev/null || fail "the first picture"
  resizes=$(lines | grep -c '^OnResize')
  for size in "420 300" "260 180" "500 140"; do
    set -- $size
    xdotool windowsize --sync "$id" "$1" "$2" || fail "windowsize $size"
    resizes=$((resizes + 1))
    wait_count "^OnResize" "$resizes" 30 >/dev/null || fail "no OnResize after windowsize $size"
    xdotool windowunmap --sync "$id" && xdotool windowmap --sync "$id" || fail "unmap and map after $size"
    sync_tool
    shown=$(screen_equals_grab) || fail "after windowsize $size and an expose: $shown"
  done
fi
stop_tool
exit $failed
