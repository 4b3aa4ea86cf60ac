#!/bin/sh
# Edit boxes on a root of the Win32 driver against the X clipboard, on the Xvfb of ./test:
#   editClipboardX11.sh EMULATOR WINTOOL
# Text typed into the field, selected with Ctrl+A and copied with Ctrl+C is what `xclip -o`
# prints; a name with Latin, Polish and Greek letters put by `xclip -i` and pasted with Ctrl+V
# replaces the field's text; two CRLF lines pasted into the multi-line box become its lines.
# Keys typed after a copy or a paste still reach the focused field. Exits 77 (skipped) without
# the X tools.
set -u
emulator="$1"; tool="$2"
. "$(dirname "$0")/x11Tool.sh"
command -v xclip >/dev/null 2>&1 || { echo "xclip is not installed"; exit 77; }
command -v od >/dev/null 2>&1 || { echo "od is not installed"; exit 77; }
failed=0
fail() { echo "FAILED: $*"; failed=1; }
hex() { od -An -v -tx1 | tr -d ' \n'; }

# texts_now: the field's and the box's lines as the tool prints them ("field HEX", "box N HEX").
texts_now() {
  sync_tool || return 1
  mark=$pings
  send "texts"
  sync_tool || return 1
  lines | awk -v from="pong $mark" -v to="pong $pings" '$0 == to {exit} found && /^(field|box) / {print} $0 == from {found = 1}'
}

# expect_texts NAME LINES...: waits (bounded) until the printed texts are exactly LINES.
expect_texts() {
  name=$1
  shift
  want=$(printf '%s\n' "$@")
  i=0
  while [ "$i" -lt 30 ]; do
    got=$(texts_now)
    [ "$got" = "$want" ] && return 0
    sleep 0.2
    i=$((i + 1))
  done
  fail "$name"
  printf 'got:\n%s\nwant:\n%s\n' "$got" "$want"
  lines | grep -v "^pong\|^ping\|^field\|^box" | tail -12
}

# offer TEXT: `xclip -i` owns the clipboard with TEXT (served in the background until killed).
owner=
offer() {
  [ -n "$owner" ] && { kill "$owner" 2>/dev/null; wait "$owner" 2>/dev/null; }
  printf "$1" | timeout 120 xclip -quiet -i -selection clipboard -t UTF8_STRING >/dev/null 2>&1 &
  owner=$!
  want=$(printf "$1" | hex)
  i=0
  while [ "$i" -lt 50 ]; do
    [ "$(timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null | hex)" = "$want" ] && return 0
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

# paste_until X Y NAME LINES...: clicks at X, Y, selects all and pastes until the printed texts
# are LINES.
paste_until() {
  px=$1 py=$2 what=$3
  shift 3
  want=$(printf '%s\n' "$@")
  tries=0
  xdotool mousemove --sync "$px" "$py" click 1
  while [ "$tries" -lt 20 ]; do
    xdotool key ctrl+a ctrl+v
    got=$(texts_now)
    [ "$got" = "$want" ] && return 0
    sleep 0.5
    tries=$((tries + 1))
  done
  fail "$what"
  printf 'got:\n%s\nwant:\n%s\n' "$got" "$want"
  lines | grep -v "^pong\|^ping\|^field\|^box" | tail -12
}

# open_tool N: a new wintool with the two boxes, or fails.
open_tool() {
  title="sheetrelay-edits-$$-$1"
  start_tool "$title" 100 100 300 160 e5eaf5
  find_window "$title" >/dev/null || { fail "no window titled $title"; return 1; }
  send "edits"
  wait_line "^edits 2" 30 >/dev/null || { fail "no edit boxes"; return 1; }
}

close_tool() {
  stop_tool
}

# Each check runs in a tool of its own, so one cannot leave state for the next. Frameless at
# 100,100: the field spans x 110..267, y 110..128; the box x 110..389, y 140..239. The keyboard
# follows the pointer (no window manager): it rests inside the window.
pasted='Müller^Łukasz Ωμέγα'
field=$(printf '%s' "$pasted" | hex)

if open_tool 1; then
  xdotool mousemove --sync 140 119 click 1
  typed="Order 42-b"
  xdotool type --delay 50 "$typed"
  expect_texts "typed text reaches the field" "field $(printf '%s' "$typed" | hex)" "box 0 "
  xdotool key ctrl+a ctrl+c
  i=0
  got=
  while [ "$i" -lt 50 ]; do
    got=$(timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null)
    [ "$got" = "$typed" ] && break
    sleep 0.1
    i=$((i + 1))
  done
  [ "$got" = "$typed" ] || fail "Ctrl+A, Ctrl+C: xclip read '$got', want '$typed'"
  # The clipboard call leaves the keyboard focus where it was: the next keys replace the selection.
  xdotool type --delay 50 "Q7"
  expect_texts "keys after the copy reach the field" "field $(printf 'Q7' | hex)" "box 0 "
fi
close_tool

# The system's clipboard follows a new X owner within a few seconds: the paste is tried again
# (select all, paste: the same result each time) until the text arrives, a bounded number of times.
offer "$pasted" || fail "xclip does not serve the name"
if open_tool 2; then
  paste_until 140 119 "the pasted name replaces the field's text" "field $field" "box 0 "
  xdotool type --delay 50 "!"
  expect_texts "keys after the paste reach the field" "field $field$(printf '!' | hex)" "box 0 "
fi
close_tool

offer "$pasted\r\nSecond line\r\n" || fail "xclip does not serve the two lines"
if open_tool 3; then
  paste_until 200 190 "two CRLF lines pasted into the box" "field " "box 0 $field" \
    "box 1 $(printf '%s' 'Second line' | hex)" "box 2 "
fi
close_tool
[ -n "$owner" ] && { kill "$owner" 2>/dev/null; wait "$owner" 2>/dev/null; }
exit $failed
