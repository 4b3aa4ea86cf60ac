#!/bin/sh
# A root with the system's frame and a real menu bar driven by X keys and clicks through the Win32
# driver, on the Xvfb of ./test:
#   menuX11.sh EMULATOR WINTOOL
# Ctrl+S and F1 choose Save and About through the bar's accelerators; Alt pressed and let go alone,
# Down (opening File), Down, Enter choose its first item (Load); Alt+F then x choose Exit by the hot keys; each choice is
# printed by its item's handler. A click on a title opens its pop-up under the bar, or above it for
# a window at the screen's bottom; a pointer resting over a control with a tool tip shows the tip
# 20 pixels below the pointer. Exits 77 (skipped) without the X tools.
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

# run_frame TOP HEIGHT: a framed root with the menu bar at 120, TOP, its client area 300 x HEIGHT;
# the pointer rests in it (the keyboard follows the pointer: no window manager).
run_frame() {
  top=$1
  title="sheetrelay-menu-$$-$top"
  start_tool --decorated --menu-bar "$title" 120 "$top" 300 "$2" 2288aa
  frame=$(find_window "$title") || { fail "no window titled $title"; frame=; return; }
  set -- $(geometry "$frame")
  fx=$1 fy=$2
  xdotool mousemove --sync $((fx + 150)) $((fy + $4 - 10))
  sync_tool
}

# answer COMMAND WORD: sends the command and prints the words after WORD of its answer.
answer() {
  send "$1"
  wait_line "^$2 " 10 >/dev/null || return 1
  lines | grep "^$2 " | tail -n 1 | cut -d' ' -f2-
}

# mapped_windows: "ID X Y W H" of every viewable X window, absolute.
mapped_windows() {
  xwininfo -root -tree | awk '$NF ~ /^[+-][0-9-]+[+-][0-9-]+$/ && $(NF-1) ~ /^[0-9]+x[0-9]+[+-]/ {
      split($(NF-1), g, /[x+-]/); abs = $NF; sub(/^\+/, "", abs); gsub(/\+/, " ", abs)
      print $1, abs, g[1], g[2] }' |
    while read -r id x y w h; do
      xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id $x $y $w $h"
    done
}

# window_where SECONDS TEST: waits until a viewable window other than the frame satisfies the awk
# condition TEST on x, y, w, h; prints it.
window_where() {
  i=0
  while [ "$i" -lt $(($1 * 5)) ]; do
    found=$(mapped_windows | awk -v frame="$frame" "\$1 != frame { x = \$2; y = \$3; w = \$4; h = \$5; if ($2) print }" |
            head -n 1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.2
    i=$((i + 1))
  done
  return 1
}

# ---- Keys ----
run_frame 100 160
if [ -n "$frame" ]; then
  xdotool key ctrl+s
  chosen 1 Save
  xdotool key F1
  chosen 2 About
  # Alt alone focuses the bar on File; Down opens it, the next Down selects its first item.
  xdotool key alt
  xdotool key Down
  xdotool key Down
  xdotool key Return
  chosen 3 Load
  xdotool key alt+f
  xdotool key x
  chosen 4 Exit
fi
stop_tool

# ---- A click on File: its pop-up under the bar; at the screen's bottom, above it ----
screen_h=$(xwininfo -root | awk '/^ *Height:/ {print $2}')
for place in top bottom; do
  if [ "$place" = top ]; then run_frame 100 160; else run_frame $((screen_h - 60)) 20; fi
  [ -n "$frame" ] || { stop_tool; continue; }
  set -- $(answer bar bar) || true
  if [ "$#" -ne 5 ]; then
    fail "$place: no menu bar place"
  else
    bx=$2 by=$3 bw=$4 bh=$5
    xdotool mousemove --sync $((bx + 12)) $((by + bh / 2)) click 1
    if [ "$place" = top ]; then
      where="x >= $bx && x < $bx + 40 && y >= $by + $bh - 2 && y <= $by + $bh + 2"
    else
      where="x >= $bx && x < $bx + 40 && y + h >= $by - 2 && y + h <= $by + 2 && h > 20"
    fi
    window_where 10 "$where" >/dev/null ||
      { fail "$place: no pop-up at the bar ($bx $by $bw $bh)"; mapped_windows; }
    xdotool key Escape
  fi
  stop_tool
done

# ---- A resting pointer shows the tool tip 20 pixels below it ----
run_frame 100 160
if [ -n "$frame" ]; then
  set -- $(answer tip tip) || true
  if [ "$#" -ne 3 ]; then
    fail "no tip button"
  else
    px=$(($2 + 40)) py=$(($3 + 12))
    xdotool mousemove --sync "$px" "$py"
    window_where 10 "y == $py + 20 && x >= $px - 2 && x <= $px + 2" >/dev/null ||
      { fail "no tip 20 px below the pointer at $px $py"; mapped_windows; }
  fi
fi
stop_tool

exit "$failed"
