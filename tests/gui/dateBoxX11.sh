#!/bin/sh
# The study date box on the Win32 driver, driven from X on the Xvfb of ./test:
#   dateBoxX11.sh EMULATOR WINTOOL
# wintool shows the 192 x 19 date box holding 14 March 2019; F2 opens its calendar, the arrows walk
# the days and Enter stores the day reached; a date typed into the box and Enter stores that date;
# F2 and a click on the selected day store it and close the calendar. wintool prints each stored
# date, which must be exactly the ones expected, and ends with 0. Exits 77 (skipped) without the X
# tools.
set -u
emulator="$1"; tool="$2"
. "$(dirname "$0")/x11Tool.sh"

# stored_since N [END]: the "stored" lines printed after "pong N" (up to "pong END").
stored_since() { lines_since "$1" '/^stored /' "${2:-}"; }

# expect NAME LINES...: runs `act` (set by the caller) after the next ping and waits until as many
# stored lines as given arrived; the last of them must be the last given, and every one of them
# one of those given (a store may be told twice).
expect() {
  name=$1
  shift
  sync_tool || { fail "$name: the tool does not answer"; return; }
  mark=$pings
  act
  eval "last=\${$#}"
  i=0
  while [ "$(stored_since "$mark" | tail -n 1)" != "$last" ] && [ "$i" -lt 150 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  sync_tool
  got=$(stored_since "$mark" "$pings")
  [ "$(printf '%s\n' "$got" | tail -n 1)" = "$last" ] || { fail "$name"; printf 'got:\n%s\nwant:\n%s\n' "$got" "$*"; }
  printf '%s\n' "$got" | while read -r line; do
    found=
    for want in "$@"; do [ "$line" = "$want" ] && found=1; done
    [ -n "$found" ] || echo "unexpected: $line"
  done | grep -q unexpected && fail "$name: $got"
  return 0
}

# calendar_place: "X Y W H" of the open calendar, or nothing when it is closed.
calendar_place() { ask calendar '^calendar ' | awk '$2 == "at" {print $3, $4, $5, $6}'; }

title="sheetrelay-datebox-$$"
start_tool "$title" 100 100 320 280 e5eaf5
id=$(find_window "$title") || fail "no window titled $title"
if [ -n "${id:-}" ]; then
  send "datebox 2019-03-14"
  wait_line "^datebox at" 30 >/dev/null || fail "no date box"
  set -- $(lines | awk '/^datebox at/ {print $3, $4}')
  bx=$1; by=$2
  # The keyboard follows the pointer (no window manager): it rests in the window, off the box and
  # off the place the calendar takes below it.
  xdotool mousemove --sync 380 340

  # F2 opens the calendar on the held date; the arrows walk it: two days on, then a week.
  act() { xdotool key F2 sleep 0.5 key Right sleep 0.2 key Right sleep 0.2 key Down sleep 0.2 key Return; }
  expect "arrows and Enter" "stored 2019-3-23"
  [ -z "$(calendar_place)" ] || fail "the calendar stays open after Enter"

  # A date typed into the box.
  act() { xdotool key ctrl+a type --delay 50 "7/4/2021"; xdotool key Return; }
  expect "a typed date" "stored 2021-7-4"

  # F2, then a click on the day the calendar selects: stored, and the calendar closes.
  sync_tool
  xdotool key F2
  place=
  i=0
  while [ -z "$place" ] && [ "$i" -lt 50 ]; do
    place=$(calendar_place)
    [ -n "$place" ] || sleep 0.1
    i=$((i + 1))
  done
  if [ -z "$place" ]; then
    fail "F2 opened no calendar"
  else
    set -- $place
    # 4 July 2021: July 2021 starts on a Thursday, so its grid begins on Sunday 20 June; the 4th is
    # row 2, column 0. Cells are 24 x 20 from (0, 25) of the grid, which lies 30 below the calendar's
    # top.
    cx=$(($1 + 12)); cy=$(($2 + 30 + 25 + 40 + 7))
    act() { xdotool mousemove --sync "$cx" "$cy" click 1; xdotool mousemove --sync 380 340; }
    expect "a click on the selected day" "stored 2021-7-4"
    [ -z "$(calendar_place)" ] || fail "the calendar stays open after the click"
  fi
  : "$bx" "$by"
fi
stop_tool
exit $failed
