#!/bin/sh
# Keyboard and mouse input from X reaching the toolkit's handlers through the Win32 driver, on the
# Xvfb of ./test:
#   inputX11.sh EMULATOR WINTOOL
# xdotool's events arrive in order, with key codes, characters, modifiers and client coordinates:
# a held key, Shift+A, Left Shift alone, the wheel both ways, Ctrl+click, a double click, a click
# that activates a second root; a WM_DELETE_WINDOW sent as a window manager sends it closes a
# window through OnClose and its destruction, and the program ends with 0. Exits 77 (skipped)
# without the X tools or python3-xlib.
set -u
emulator="$1"; tool="$2"
python=
for p in /usr/bin/python3 python3; do
  "$p" -c 'import Xlib.display' 2>/dev/null && { python=$p; break; }
done
[ -n "$python" ] || { echo "python3-xlib is not installed"; exit 77; }
. "$(dirname "$0")/x11Tool.sh"

# expect NAME LINES...: the input handler lines `act` brings, exactly, as "handler args [window]".
# The routing offers each key to OnSysKey* before OnKey* and follows a key-down with a hit: the
# OnSysKey* lines only repeat the others and are left out.
expect() { expect_lines "$events" "$@"; }
events='/^On(Key|Left|Right|Middle|Activate)/'

# ---- One frameless root receives the keyboard and the mouse ----
title="sheetrelay-input-$$"
start_tool "$title" 100 100 300 200 335577
id=$(find_window "$title") || fail "no window titled $title"
if [ -n "${id:-}" ]; then
  # The keyboard follows the pointer (no window manager): the pointer rests inside the window, away
  # from the places clicked below.
  xdotool mousemove --sync 250 250
  t="[$title]"

  # A held key: down (with the hit the routing adds), one hit per repeat of the X server's
  # autorepeat (after its delay: the key is held over a second), up. XTest's own repeated presses
  # of a held key are no repeats to X.
  sync_tool
  mark=$pings
  xdotool keydown a
  wait_count "^OnKeyHit code 30 " 4 10 >/dev/null
  xdotool keyup a
  sync_tool
  got=$(lines_since "$mark" "$events" "$pings" | uniq -c |
        awk '{count = $1; $1 = ""; print count ":" substr($0, 2)}' | tr '\n' '|')
  case "$got" in
  "1:OnKeyDown code 30 mods 0 char 97 $t|"[3-9]":OnKeyHit code 30 mods 0 char 97 $t|1:OnKeyUp code 30 mods 0 char 0 $t|") ;;
  "1:OnKeyDown code 30 mods 0 char 97 $t|"[1-9][0-9]":OnKeyHit code 30 mods 0 char 97 $t|1:OnKeyUp code 30 mods 0 char 0 $t|") ;;
  *) fail "a held key: $got" ;;
  esac

  # xdotool lets go of Shift first.
  act() { xdotool key shift+a; }
  expect "Shift+A" \
    "OnKeyDown code 42 mods 0 char 0 $t" "OnKeyHit code 42 mods 0 char 0 $t" \
    "OnKeyDown code 30 mods 1 char 65 $t" "OnKeyHit code 30 mods 1 char 65 $t" \
    "OnKeyUp code 42 mods 0 char 0 $t" "OnKeyUp code 30 mods 0 char 0 $t"

  act() { xdotool key Shift_L; }
  expect "Left Shift alone" \
    "OnKeyDown code 42 mods 0 char 0 $t" "OnKeyHit code 42 mods 0 char 0 $t" "OnKeyUp code 42 mods 0 char 0 $t"

  act() { xdotool click 5 click 4; }
  expect "the wheel down, then up" "OnKeyHit code 260 mods 0 char 0 $t" "OnKeyHit code 259 mods 0 char 0 $t"

  act() { xdotool mousemove --sync 150 140 keydown ctrl click 1 keyup ctrl; }
  expect "Ctrl+click" \
    "OnKeyDown code 29 mods 0 char 0 $t" "OnKeyHit code 29 mods 0 char 0 $t" \
    "OnLeftButtonDown 50 40 mods 12 $t" "OnLeftButtonUp 50 40 mods 2 $t" "OnKeyUp code 29 mods 0 char 0 $t"

  act() { xdotool mousemove --sync 320 260 click --repeat 2 --delay 60 1; }
  expect "a double click" \
    "OnLeftButtonDown 220 160 mods 10 $t" "OnLeftButtonUp 220 160 mods 0 $t" \
    "OnLeftDoubleClick 220 160 mods 10 $t" "OnLeftButtonDown 220 160 mods 10 $t" "OnLeftButtonUp 220 160 mods 0 $t"

  # A second root, active once shown; a click on each inactive root activates it.
  second="sheetrelay-second-$$"
  send "second $second 500 100 200 150 22aa22"
  wait_line "^second shown" 30 >/dev/null || fail "no second root"
  find_window "$second" >/dev/null || fail "no window titled $second"
  act() { xdotool mousemove --sync 110 110 click 1; }
  expect "a click on the first root" \
    "OnActivate 0 direct 1 [$second]" "OnActivate 1 direct 1 $t" \
    "OnLeftButtonDown 10 10 mods 10 $t" "OnLeftButtonUp 10 10 mods 0 $t"
  act() { xdotool mousemove --sync 520 120 click 1; }
  expect "a click on the second root" \
    "OnActivate 0 direct 1 $t" "OnActivate 1 direct 1 [$second]" \
    "OnLeftButtonDown 20 20 mods 10 [$second]" "OnLeftButtonUp 20 20 mods 0 [$second]"
fi
stop_tool

# ---- A window manager's close ----
title="sheetrelay-close-$$"
start_tool --decorated "$title" 150 150 200 120 777777
id=$(find_window "$title") || fail "no window titled $title"
if [ -n "${id:-}" ]; then
  sync_tool
  "$python" - "$id" <<'EOF' || fail "WM_DELETE_WINDOW could not be sent"
import sys
from Xlib import X, display, protocol
d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1]))
protocols = d.intern_atom("WM_PROTOCOLS")
delete = d.intern_atom("WM_DELETE_WINDOW")
event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
window.send_event(event, event_mask=X.NoEventMask)
d.flush()
EOF
  wait_line "^ended" 30 >/dev/null || fail "the program did not end after WM_DELETE_WINDOW"
  lines | grep -q "^OnClose 0 \[$title\]" || fail "no OnClose"
  lines | grep -q "^OnDestroy \[$title\]" || fail "no OnDestroy"
  tool_ended "after WM_DELETE_WINDOW"
fi
stop_tool
exit $failed
