#!/bin/sh
# A root with the system's frame and a real menu bar driven by X input through the Win32 driver,
# on the Xvfb of ./test:
#   menuX11.sh EMULATOR WINTOOL
# Alt, Down, Enter chooses Load; Alt+F then x chooses Exit; Ctrl+S chooses Save from the window;
# a click on the File title opens a pop-up window right under the title, above it for a window at
# the screen's bottom. Exits 77 (skipped) without the X tools.
set -u
emulator="$1"; tool="$2"
. "$(dirname "$0")/x11Tool.sh"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# chosen N LABEL: the tool printed its Nth "chose" line, and it names LABEL.
chosen() {
  wait_count '^chose ' "$1" 30 >/dev/null || { fail "choice $1 ($2) never came"; return; }
  got=$(lines | grep '^chose ' | sed -n "$1p" | cut -d' ' -f2)
  [ "$got" = "$2" ] || fail "choice $1: got $got, want $2"
}

# popup_under X Y: prints "X Y W H" of a viewable top-level window (other than the frame) whose
# area holds the screen point, once one is there.
popup_at() {
  i=0
  while [ "$i" -lt 100 ]; do
    found=$(xwininfo -root -tree | awk -v px="$1" -v py="$2" -v frame="$frame" '
      /^ +0x[0-9a-f]+ / && $1 != frame {
        if (match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+/)) {
          g = substr($0, RSTART, RLENGTH); split(g, a, /[x+ ]+/)
          w = a[1]; h = a[2]; x = a[5]; y = a[6]
          if (w > 20 && h > 20 && w < 400 && px >= x && px < x + w && py >= y && py < y + h) { print x, y, w, h; exit }
        }
      }')
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
    i=$((i + 1))
  done
  return 1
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

# ---- Keys ----
run_frame 100
if [ -n "${frame:-}" ]; then
  xdotool key --window "$frame" alt; sync_tool
  xdotool key --window "$frame" Down; sync_tool
  xdotool key --window "$frame" Return
  chosen 1 Load
  xdotool key --window "$frame" ctrl+s
  chosen 2 Save
  xdotool key --window "$frame" alt+f; sync_tool
  xdotool key --window "$frame" x
  chosen 3 Exit
  wait_line '^ended' 30 >/dev/null || fail "Exit did not end the program"
fi
stop_tool >/dev/null

# ---- A click on the title: the pop-up under it, or above it at the screen's bottom ----
screen_h=$(xwininfo -root | awk '/^ *Height:/ {print $2}')
for top in 100 $((screen_h - 120)); do
  run_frame "$top"
  [ -n "${frame:-}" ] || continue
  # The bar's first title lies at the client area's top left, above the frame's client start.
  set -- $(geometry "$frame")
  bx=$(($1 + 12)) by=$(($2 - 12))
  xdotool mousemove --sync "$bx" "$by" click 1
  if popup=$(popup_at "$bx" $((top < 200 ? by + 30 : by - 30))); then
    set -- $popup
    if [ "$top" -lt 200 ]; then
      [ "$2" -ge "$by" ] || fail "the pop-up at $popup does not open under the title at $bx,$by"
    else
      [ $(($2 + $4)) -le "$by" ] || fail "the pop-up at $popup does not open above the title at $bx,$by"
    fi
  else
    fail "no pop-up near the title at $bx,$by (window at $top)"
  fi
  stop_tool >/dev/null
done

exit "$failed"
