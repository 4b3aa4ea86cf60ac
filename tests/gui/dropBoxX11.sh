#!/bin/sh
# The form's Sex and Modality drop boxes and a tab control on a root at the bottom of the screen,
# driven by X input on the Xvfb of ./test:
#   dropBoxX11.sh EMULATOR WINTOOL
# A click on the Sex box opens its pull-down, which `xwininfo -root -tree` finds above the box (no
# room below it); a click on a row closes the pull-down, then tells the choice. Tab goes to the
# Modality box; Space opens it, Down walks its list and Enter closes it and chooses; "m" typed on
# the closed box finds MG, "m" again MR. A press on a tab and the arrows switch pages, the page
# left asked to close before the next one shows. Exits 77 (skipped) without the X tools.
set -u
emulator="$1"; tool="$2"
. "$(dirname "$0")/x11Tool.sh"

# expect NAME LINES...: the boxes' notices and the pages' lines `act` brings, exactly.
expect() { expect_lines '/^(Notify|page |leave )/' "$@"; }

# The screen's height, for a root at its bottom.
screen_h=$(xwininfo -root | awk '/^ *Height:/ {print $2}')
title="sheetrelay-dropbox-$$"
rooty=$((screen_h - 230))
start_tool "$title" 100 "$rooty" 300 230 e5eaf5
id=$(find_window "$title") || fail "no window titled $title"
if [ -n "${id:-}" ]; then
  send "tabs"
  send "dropboxes"
  wait_line "^dropbox Modality at" 30 >/dev/null || fail "no drop boxes"
  wait_line "^page One" 30 >/dev/null || fail "the first page is not shown"
  set -- $(lines | awk '/^dropbox Sex at/ {print $4, $5, $6, $7}')
  sexx=$1; sexy=$2; sexh=$4
  # The keyboard follows the pointer (no window manager): it rests in the window, off the boxes,
  # the tabs and the places the pull-downs take.
  rest() { xdotool mousemove --sync 360 $((rooty + 175)); }
  rest

  act() { xdotool mousemove --sync $((sexx + 15)) $((sexy + sexh / 2)) click 1; }
  expect "a click opens the pull-down and tells nothing"
  place=$(ask "pulldown Sex" '^pulldown Sex ')
  set -- $place
  if [ "$3" != at ]; then
    fail "the click opened no pull-down: $place"
  else
    px=$4; py=$5; pw=$6; ph=$7; cy=${10}; rh=${12}
    # Above the box: its window, three rows and its frame high, ends where the box begins.
    [ $((py + ph)) -eq "$sexy" ] && [ "$ph" -gt $((3 * rh)) ] ||
      fail "the pull-down ($place) is not above the box at y $sexy"
    # The system's own list of windows has it, where the box says, and shown.
    pd=$(xwininfo -root -tree | awk -v g="${pw}x${ph}+" -v at="+${px}+${py}" \
      'index($0, g) && substr($0, length($0) - length(at) + 1) == at {print $1; exit}')
    if [ -z "$pd" ]; then
      fail "xwininfo -root -tree has no ${pw}x${ph} window at $px,$py"
    else
      xwininfo -id "$pd" | grep -q 'Map State: IsViewable' || fail "the pull-down's window is not shown"
    fi
    # Rows: "(none)", "Female", "Male".
    act() { xdotool mousemove --sync $((px + pw / 2)) $((cy + 2 * rh + rh / 2)) click 1; rest; }
    expect "a click on a row closes, then chooses" \
      "NotifyHighlight Sex Male" "NotifyClose Sex" "NotifySelect Sex Male closing"
    [ "$(ask "pulldown Sex" '^pulldown Sex ')" = "pulldown Sex closed" ] || fail "the pull-down stays open"
  fi

  act() { xdotool key Tab key space; }
  expect "Tab and Space open the Modality box's pull-down"
  act() { xdotool key Down; }
  expect "Down walks the open list" "NotifyHighlight Modality CR"
  act() { xdotool key Return; }
  expect "Enter closes, then chooses" "NotifyClose Modality" "NotifySelect Modality CR closing"

  act() { xdotool key m; }
  expect "m finds MG" "NotifySelect Modality MG"
  act() { xdotool key m; }
  expect "m again finds MR" "NotifySelect Modality MR"

  # The tabs' row is 5 down in the control at 10,10; the second tab spans x 82..151 of the root.
  act() { xdotool mousemove --sync 200 $((rooty + 30)) click 1; rest; }
  expect "a press on the second tab" "leave One" "page Two"
  act() { xdotool key Right; }
  expect "Right" "leave Two" "page Three"
  act() { xdotool key Left; }
  expect "Left" "leave Three" "page Two"
fi
stop_tool
exit $failed
