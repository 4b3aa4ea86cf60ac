#!/bin/sh
# A 500-row list with a header and a data box of a NonZero type on a root of the Win32 driver,
# driven by X input on the Xvfb of ./test:
#   listBoxX11.sh EMULATOR WINTOOL
# wintool's list (several rows selectable) prints each selection as "NotifySelect ROW shift S
# selected N", each double click, and each year the box stores. A click and a Shift+click select
# one row, then a range; typed letters find a row by its text; the wheel moves the view three rows
# a notch without touching the current row; Page Down steps a page of rows to the last one; a
# drag of the scroll bar's thumb to the top shows the first rows again; Home, Down, Shift+Down and
# End move the current row; a double click tells the row; " 1975abc" typed into the year box and
# Tab store 1975, which the box then shows. Exits 77 (skipped) without the X tools.
set -u
emulator="$1"; tool="$2"
. "$(dirname "$0")/x11Tool.sh"

# expect NAME LINES...: the notices and stored values `act` brings, exactly.
expect() { expect_lines '/^(Notify|stored )/' "$@"; }

# view: "FIRST CURRENT SCROLL" of the list.
view() { ask listview '^listview ' | awk '{print $3, $5, $7}'; }

# expect_view NAME FIRST CURRENT [SCROLL]
expect_view() {
  got=$(view)
  want="$2 $3"
  [ $# -ge 4 ] && want="$want $4" || got=${got% *}
  [ "$got" = "$want" ] || fail "$1: the view is '$got', not '$want' (first shown, current, scroll)"
}

title="sheetrelay-list-$$"
start_tool "$title" 100 100 320 300 e5eaf5
id=$(find_window "$title") || fail "no window titled $title"
if [ -n "${id:-}" ]; then
  send "list"
  wait_line "^year at" 30 >/dev/null || fail "no list"
  set -- $(lines | awk '/^list at/ {print $3, $4, $5, $6, $8, $10}')
  lx=$1; ly=$2; lh=$4; rh=$5; hh=$6
  set -- $(lines | awk '/^vbar at/ {print $3, $4, $5, $6}')
  barx=$(($1 + $3 / 2)); bary=$2; barh=$4; barw=$3
  set -- $(lines | awk '/^year at/ {print $3, $4, $5, $6}')
  yearx=$(($1 + $3 / 2)); yeary=$(($2 + $4 / 2))
  # The rows' numbers: a page is the rows that fit below the header, a partly shown row left out.
  page=$(((lh + 1 - hh) / rh))
  # row_y K: the screen y of the middle of the K-th row shown (from 0).
  row_y() { echo $((ly + hh + $1 * rh + rh / 2)); }
  x=$((lx + 40))
  # The keyboard follows the pointer (no window manager): it rests in the window, off the list
  # and the box, between the actions.
  rest() { xdotool mousemove --sync 400 380; }
  rest

  act() { xdotool mousemove --sync "$x" "$(row_y 2)" click 1; rest; }
  expect "a click selects the row" "NotifySelect row 002 shift 0 selected 1"
  act() { xdotool mousemove --sync "$x" "$(row_y 5)" keydown shift click 1 keyup shift; rest; }
  expect "a Shift+click selects the range from the first" "NotifySelect row 005 shift 1 selected 4"

  # One letter looks from the row after the current one, more letters from the current one; a
  # row found again is not told again.
  act() { xdotool type --delay 40 "row 250"; }
  expect "typed letters find the row" \
    "NotifySelect row 006 shift 0 selected 1" "NotifySelect row 200 shift 0 selected 1" \
    "NotifySelect row 250 shift 0 selected 1"
  set -- $(view)
  scroll=$3
  [ "$2" = 250 ] || fail "the typed row is not current: $*"

  # Two notches down: six rows further, the current row kept.
  act() { xdotool mousemove --sync "$x" "$(row_y 3)" click 5 click 5; rest; }
  expect "the wheel selects nothing"
  scroll=$((scroll + 6 * rh))
  expect_view "the wheel" $(((scroll + rh - 1) / rh)) 250 "$scroll"

  # Page Down to the end: a page of rows each time, the last row told again once reached.
  set --
  row=250
  while [ "$row" -lt 499 ]; do
    row=$((row + page))
    [ "$row" -gt 499 ] && row=499
    set -- "$@" "NotifySelect row $(printf %03d "$row") shift 0 selected 1"
  done
  set -- "$@" "NotifySelect row 499 shift 0 selected 1"
  presses=$#
  act() { xdotool key --delay 40 --repeat "$presses" Next; }
  expect "Page Down to the last row" "$@"
  expect_view "Page Down to the last row" $((500 - page)) 499

  # The thumb rests at the bottom of its track, above the lower arrow; dragged above the bar, it
  # shows the first rows.
  act() {
    xdotool mousemove --sync "$barx" $((bary + barh - barw - 3)) mousedown 1
    xdotool mousemove --sync "$barx" $((bary + barh / 2)) mousemove --sync "$barx" $((bary - 40)) mouseup 1
    rest
  }
  expect "a drag of the thumb selects nothing"
  expect_view "a drag of the thumb to the top" 0 499 0

  act() { xdotool key Home key Down key shift+Down key End; }
  expect "Home, Down, Shift+Down and End" \
    "NotifySelect row 000 shift 0 selected 1" "NotifySelect row 001 shift 0 selected 1" \
    "NotifySelect row 002 shift 0 selected 2" "NotifySelect row 499 shift 0 selected 1"
  expect_view "End" $((500 - page)) 499

  act() { xdotool mousemove --sync "$x" "$(row_y 1)" click --repeat 2 --delay 60 1; rest; }
  # The driver gives the second press as a double click, then as a press.
  clicked=$(printf %03d $((501 - page)))
  expect "a double click" \
    "NotifySelect row $clicked shift 0 selected 1" "NotifyDoubleClick row $clicked" \
    "NotifySelect row $clicked shift 0 selected 1"

  act() {
    xdotool mousemove --sync "$yearx" "$yeary" click 1
    xdotool type --delay 40 " 1975abc"
    xdotool key Tab
    rest
  }
  expect "a typed year and Tab" "stored year 1975"
  [ "$(ask yeartext '^yeartext')" = "yeartext 1975" ] || fail "the year box shows '$(ask yeartext '^yeartext')'"
fi
stop_tool
exit $failed
