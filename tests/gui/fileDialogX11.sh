#!/bin/sh
# The file dialog on the Win32 driver over a real folder, driven from X on the Xvfb of ./test:
#   fileDialogX11.sh EMULATOR WINTOOL
# The folder holds a folder "Inner" (with page.png), alpha.png and beta.txt; the dialog opens on it
# with the filter "Images" first. A shot of its client area shows the file list where its anchors
# put it (8 from the left, 40 from the top, 8 from the right, 80 from the bottom) in its deep frame
# on the background 0xE5EAF5, as goldens.py draws it from those numbers. Then, through X: "inner"
# typed and Enter enter the folder; a click on a row and Backspace go up; a double click on
# "Inner" enters it and Backspace leaves it again; "ALPHA.PNG" typed into the name box and Enter
# choose the file with the case it has on the disk. A second dialog ends with Escape and answers 0.
# Exits 77 (skipped) without the X tools.
set -u
emulator="$1"; tool="$2"
for t in import convert compare python3; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }
done
. "$(dirname "$0")/x11Tool.sh"
goldens="$(dirname "$0")/goldens.py"

folder="$work/folder"
mkdir -p "$folder/Inner"
: >"$folder/alpha.png"
: >"$folder/beta.txt"
: >"$folder/Inner/page.png"
# Wine's drive Z: is the root of the file system.
windows="Z:$(printf '%s' "$folder" | tr / '\\')"

# row_at INDEX: "X Y" of the middle of the list's row INDEX (0 the first) on the screen, from the
# last answer of the dialog command in $state.
row_at() {
  printf '%s\n' "$state" | awk -v i="$1" '$1 == "dialog" && $2 == "list" {print $4 + 40, $5 + $7 * i + int($7 / 2)}'
}

# row_named NAME: the index of the row NAME in $state.
row_named() {
  printf '%s\n' "$state" | awk -v name="$1" '$1 == "dialog" && $2 == "row" && substr($0, length($1 $2 $3) + 4) == name {print $3}'
}

# listing DIR: waits until the dialog lists DIR, leaving its answer in $state.
listing() {
  state=$(ask_until dialog "^dialog in $(printf '%s' "$1" | sed 's/[][\\.^$*+?(){}|]/\\&/g')\$") && return 0
  printf '%s\n' "$state" | grep '^dialog in'
  return 1
}

# band_matches X Y W H: the client rows 32 to H - 81 of the dialog at X, Y equal goldens.py's band,
# the list's inside painted black in both.
band_matches() {
  python3 "$goldens" filedialog "$3" "$4" "$work/band.png" || return 1
  band_h=$(($4 - 112))
  import -window root -crop "$3x$band_h+$1+$(($2 + 32))" +repage "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -alpha off -fill black -draw "rectangle 10,10 $(($3 - 11)),$((band_h - 3))" \
    "$work/shot-masked.png" || return 1
  convert "$work/band.png" -alpha off "$work/band-opaque.png" || return 1
  differing=$(compare -metric AE "$work/band-opaque.png" "$work/shot-masked.png" "$work/diff.png" 2>&1)
  [ "$differing" = 0 ]
}

title="sheetrelay-filedialog-$$"
start_tool "$title" 20 20 300 200 808080
find_window "$title" >/dev/null || fail "no master window"
send "filedialog open $windows"
if ! wait_line '^dialog (client|failed)' 30 >/dev/null || lines | grep -q '^dialog failed'; then
  fail "the dialog did not become active"
else
  set -- $(lines | grep '^dialog client' | head -n 1 | cut -d' ' -f3-)
  dw=$1 dh=$2 dx=$4 dy=$5
  # No window manager: the keyboard follows the pointer, which rests on the dialog's background
  # below the list, left of the name box's label.
  xdotool mousemove --sync $((dx + 3)) $((dy + dh - 70))
  listing "$windows" || fail "the dialog does not list $windows"
  printf '%s\n' "$state" | grep -q '^dialog row 0 Inner$' || fail "Inner is not the first row: $state"
  printf '%s\n' "$state" | grep -q '^dialog row 1 alpha.png$' || fail "alpha.png is not the second row: $state"
  printf '%s\n' "$state" | grep -q 'beta.txt' && fail "the filter Images shows beta.txt"

  tries=0
  until band_matches "$dx" "$dy" "$dw" "$dh"; do
    tries=$((tries + 1))
    [ "$tries" -lt 20 ] || { fail "the list's frame and the background: ${differing:-no shot} pixels differ"; break; }
    sleep 0.2
  done

  # A name typed into the name box, which is active, and Enter: the folder is entered.
  xdotool type --delay 50 inner
  xdotool key Return
  listing "$windows\\Inner" || fail "Enter on the typed name did not enter Inner"
  printf '%s\n' "$state" | grep -q '^dialog row 0 page.png$' || fail "Inner does not list page.png: $state"

  # A click on a row makes the list active; Backspace there goes up.
  set -- $(row_at 0)
  xdotool mousemove --sync "$1" "$2" click 1
  ask_until dialog '^dialog current page.png$' >/dev/null || fail "the click chose no row"
  xdotool key BackSpace
  listing "$windows" || fail "Backspace in the list did not go up"

  # A double click on Inner enters it; Backspace leaves it.
  set -- $(row_at "$(row_named Inner)")
  xdotool mousemove --sync "$1" "$2" click --repeat 2 --delay 80 1
  listing "$windows\\Inner" || fail "the double click did not enter Inner"
  xdotool key BackSpace
  listing "$windows" || fail "Backspace did not leave Inner"

  # The name box clicked, a name in other case typed over its text, Enter: chosen.
  set -- $(printf '%s\n' "$state" | awk '$2 == "nameBox" {print $4 + int($6 / 2), $5 + int($7 / 2)}')
  xdotool mousemove --sync "$1" "$2" click 1
  sleep 0.2
  xdotool key ctrl+a
  xdotool type --delay 50 ALPHA.PNG
  xdotool key Return
  wait_line '^dialog answered' 30 >/dev/null || fail "Enter on ALPHA.PNG did not end the dialog"
  lines | grep -q '^dialog answered 3$' || fail "answer: $(lines | grep '^dialog answered')"
  chose=$(lines | grep '^dialog chose ' | head -n 1 | cut -d' ' -f3-)
  [ "$chose" = "$windows\\alpha.png" ] || fail "chose '$chose', not '$windows\\alpha.png'"

  # A second run ends with Escape.
  send "filedialog open $windows"
  wait_count '^dialog client' 2 30 >/dev/null || fail "the second dialog did not become active"
  set -- $(lines | grep '^dialog client' | tail -n 1 | cut -d' ' -f3-)
  xdotool mousemove --sync $(($4 + 3)) $(($5 + $2 - 70))
  listing "$windows" >/dev/null || fail "the second dialog does not list $windows"
  xdotool key Escape
  wait_count '^dialog answered' 2 30 >/dev/null || fail "Escape did not end the dialog"
  [ "$(lines | grep '^dialog answered' | tail -n 1)" = "dialog answered 0" ] ||
    fail "Escape answered: $(lines | grep '^dialog answered' | tail -n 1)"
fi
stop_tool
exit $failed
