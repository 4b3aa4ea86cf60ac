#!/bin/sh
# A scrollable picture on the Win32 driver scrolled by X wheel turns, on the Xvfb of ./test:
#   pictureX11.sh EMULATOR WINTOOL
# wintool shows a 400 x 300 picture (ImageMagick's built-in rose, resized) in a 200 x 150 root
# Picture with both scroll bars; after each run of wheel turns over it, the screen's shot of its
# client area equals ImageMagick's crop of the source at the scroll position the picture reports,
# and the turns down moved it down and the turns up back. Exits 77 (skipped) without the X tools.
set -u
emulator="$1"; tool="$2"
for t in import compare convert; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }
done
. "$(dirname "$0")/x11Tool.sh"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

convert rose: -resize '400x300!' -type truecolor "$work/source.png" || { echo "FAILED: convert could not make the source"; exit 1; }

# shown_equals_crop: prints the scroll position; the client area on the screen equals the source
# cropped there, retried while Wine and the X server finish drawing. Called inside $(...): the
# answers asked for are counted by count_up, each read being the answer to its own question.
shown_equals_crop() {
  tries=0
  while [ "$tries" -lt 20 ]; do
    asked=$(count_up scrolled)
    send scrolled
    wait_count '^scrolled ' "$asked" 30 >/dev/null || { echo "no answer to scrolled"; return 1; }
    set -- $(lines | grep -E '^scrolled ' | sed -n "${asked}p")
    sx=$2 sy=$3 w=$4 h=$5 x=$7 y=$8
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$work/screen.png" 2>/dev/null
    convert "$work/source.png" -crop "${w}x${h}+${sx}+${sy}" +repage "$work/crop.png"
    differing=$(compare -metric AE "$work/screen.png" "$work/crop.png" null: 2>&1)
    [ "$differing" = 0 ] && { echo "$sx $sy"; return 0; }
    sleep 0.1
    tries=$((tries + 1))
  done
  echo "$differing pixels differ from the crop at $sx,$sy of the ${w}x${h} client area at $x,$y"
  return 1
}

title="sheetrelay-picture-$$"
start_tool "$title-stage" 20 20 60 40 808080
find_window "$title-stage" >/dev/null || fail "no stage window"
send "picture $title $work/source.png 100 100 200 150"
wait_line '^picture (shown|failed)' 30 >/dev/null || fail "no answer to picture"
lines | grep -q '^picture shown' || fail "the picture was not shown"
id=$(find_window "$title") || fail "no window titled $title"
if [ -n "${id:-}" ] && [ "$failed" = 0 ]; then
  xdotool mousemove --sync 180 160
  sync_tool
  at=$(shown_equals_crop) || fail "before scrolling: $at"
  [ "$at" = "0 0" ] || fail "the picture starts scrolled to $at"
  xdotool click --repeat 3 --delay 50 5
  sync_tool
  down=$(shown_equals_crop) || fail "after three turns down: $down"
  set -- $down
  [ "${2:-0}" -gt 0 ] || fail "three turns down did not scroll: at $down"
  xdotool click --repeat 3 --delay 50 4
  sync_tool
  up=$(shown_equals_crop) || fail "after three turns up: $up"
  [ "$up" = "0 0" ] || fail "three turns up did not scroll back: at $up"
fi
stop_tool
exit $failed
