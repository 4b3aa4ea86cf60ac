#!/bin/sh
# The operator's whole road, the program under Wine on the Xvfb of ./test, driven from X:
#   roadX11.sh CASE EMULATOR PROGRAM PROFILERUN
# CASE:
#   send    a settings file naming storescp; F8 and an A4 JPEG page that ImageMagick made; a last
#           name with a U umlaut, Tab, a first name, Tab, Tab, a patient ID typed, no modality;
#           Alt+I and Enter on "Send Image(s)?". storescp's one object: no dciodvfy error, the
#           name under ISO_IR 100, the ID, OT, the page's rows and columns, pixels within 45 dB
#           PSNR of ImageMagick's decoding; the log's status in 0x008000; Alt+F4 ends with 0; the
#           queue's tables and folder are empty. The main window equals its goldens empty, with
#           the page and the patient, and after Send.
#   lookup  dcmqrscp holding three studies of one patient (storescu); the last name typed and
#           Enter open "Please select a study", newest first (golden); Down and Enter fill the form; a
#           page sent lands in the chosen study (findscu at series level); Alt+S says "No
#           Scanner Found"; Alt+F4 ends with 0.
#   typed   the study date by its hot key: Alt+D opens the date's calendar, a date typed, Tab, a
#           time typed, Tab; Alt+N, a last name, Tab, a first name, Tab, Tab, a patient ID; Alt+I.
#           storescp's object holds the date, the time, the name and the ID, with no dciodvfy error.
# Goldens: tests/app/golden/ (SHEETRELAY_NEW_GOLDENS=FOLDER writes new shots there instead); the
# caret's and the times' places are masked. Exits 77 (skipped) when a tool is missing.
set -u
case_name="$1"; emulator="$2"; program="$3"; runner="$4"
. "$(dirname "$0")/programX11Kit.sh"
need storescp storescu dcmqrscp findscu img2dcm dcmdjpeg dciodvfy dcmdump sqlite3
/usr/bin/python3 -c "import Xlib" 2>/dev/null || { echo "python3-xlib is not installed"; exit 77; }
golden="$kit_here/golden"
failed=0
fail() { echo "FAILED: $*"; failed=1; }
umlaut_key=""
finish() {
  [ -n "$umlaut_key" ] && keymap "$umlaut_key" NoSymbol NoSymbol
  umlaut_key=""
  if [ "$failed" != 0 ]; then
    for f in "$work"/*.out "$work"/*.txt; do [ -f "$f" ] && { echo "== $f"; tr -d '\r' <"$f" | tail -n 40; }; done
  fi
  exit $failed
}
trap 'stop_started; [ -n "$umlaut_key" ] && keymap "$umlaut_key" NoSymbol NoSymbol; rm -rf "$work"' EXIT

main="Sheet Relay"
mainW=780 mainH=424

# keymap KEYCODE KEYSYM SHIFTED: gives a key of the X keyboard the two symbols.
keymap() {
  /usr/bin/python3 -c 'import sys
from Xlib import display, XK
d = display.Display()
d.change_keyboard_mapping(int(sys.argv[1]), [tuple(XK.string_to_keysym(k) for k in sys.argv[2:4])])
d.sync()' "$@"
}
# free_keycode: the lowest keycode without a symbol but the first one. Wine gives the keys their
# virtual keys in keycode order from a pool that runs out near the top: a high keycode's key
# reaches the program as nothing.
free_keycode() {
  /usr/bin/python3 -c 'from Xlib import display
d = display.Display()
first = d.display.info.min_keycode
rows = d.get_keyboard_mapping(first, d.display.info.max_keycode - first + 1)
print(min(first + i for i, row in enumerate(rows) if i > 0 and not any(row)))'
}
# wait_for SECONDS COMMAND...: polls COMMAND every 0.2 s until it succeeds.
wait_for() {
  local limit=$(($1 * 5)) i=0
  shift
  while [ "$i" -lt "$limit" ]; do
    "$@" && return 0
    sleep 0.2
    i=$((i + 1))
  done
  "$@"
}
# answer_box TITLE KEY: a box titled TITLE shows, and KEY closes it.
answer_box() {
  local box_id
  box_id=$(find_window "$1") || { echo "no box titled \"$1\""; return 1; }
  keys "$box_id" "$2"
  no_window "$1" || { echo "the box \"$1\" stays after $2"; return 1; }
}
# load_page ID PATH: F8 in the main window ID, the path typed into the file dialog, Enter.
load_page() {
  local dialog
  keys "$1" F8
  dialog=$(find_window "Please select image(s) to send") || { echo "F8 opened no file dialog"; return 1; }
  keys "$dialog" ctrl+a
  type_text "$dialog" "$(winpath "$2")"
  keys "$dialog" Return
  no_window "Please select image(s) to send" || { echo "the file dialog stays"; return 1; }
}
# client_has_colour ID CW CH X Y W H RRGGBB: the rectangle of the client area shows that colour.
client_has_colour() {
  client_shot "$1" "$2" "$3" "$work/colour.png" || return 1
  convert "$work/colour.png" -crop "$6x$7+$4+$5" +repage -alpha off -depth 8 txt:- 2>/dev/null | grep -qi "#$8"
}
# window_same_as_golden ID GOLDEN: the whole X window equals the PNG GOLDEN (a window whose client
# size the kit cannot know, such as a sizable one).
window_same_as_golden() {
  local i=0 differing
  if [ -n "${SHEETRELAY_NEW_GOLDENS:-}" ]; then
    sleep 1
    mkdir -p "$SHEETRELAY_NEW_GOLDENS" && import -silent -window "$1" "$SHEETRELAY_NEW_GOLDENS/$(basename "$2")"
    return
  fi
  [ -f "$2" ] || { echo "no golden $2"; return 1; }
  while [ "$i" -lt 50 ]; do
    import -silent -window "$1" "$work/window.png" || return 1
    differing=$(compare -metric AE "$work/window.png" "$2" null: 2>&1)
    [ "$differing" = 0 ] && return 0
    sleep 0.1
    i=$((i + 1))
  done
  echo "$differing pixels differ from $(basename "$2")"
  if [ -n "${SHEETRELAY_SHOTS:-}" ]; then mkdir -p "$SHEETRELAY_SHOTS" && cp "$work/window.png" "$SHEETRELAY_SHOTS/$(basename "$2")"; fi
  return 1
}

case "$case_name" in
send)
  # A German operator's U umlaut on a key of its own, known to Wine from the program's start.
  umlaut_key=$(free_keycode) || { fail "no free key for the umlaut (an X call failed)"; finish; }
  keymap "$umlaut_key" udiaeresis Udiaeresis || { fail "the umlaut key could not be mapped (an X call failed)"; finish; }
  /usr/bin/convert -size 2480x3508 gradient:'#fdfdf8'-'#c8d0e0' -fill '#203060' \
    -draw 'rectangle 240,300 2240,420' -draw 'rectangle 240,600 1800,640' -draw 'circle 1240,2000 1240,2600' \
    -quality 92 "$work/page.jpg" || { fail "convert could not make the page"; finish; }
  archive=$(free_port)
  start_storescp "$archive" "$work/archive" || { failed=1; finish; }
  profile=$(new_profile user)
  write_settings "$profile" 127.0.0.1 "$archive" ARCHIVE "$(free_port)" SHEETRELAY
  start_program "$profile"
  pid=$program_pid
  window=$(find_window "$main") || { fail "no window titled \"$main\""; finish; }
  rest_pointer "$window"
  # The caret blinks in the last name box.
  same_as_golden "$window" $mainW $mainH "$golden/roadEmpty.png" 16,32,158,19 || fail "the empty main window"

  load_page "$window" "$work/page.jpg" || fail "loading the page"
  type_text "$window" "Übel"
  keys "$window" Tab
  type_text "$window" "Hanna"
  keys "$window" Tab Tab
  type_text "$window" "RD-4711"
  # "1 / 1", the preview; the caret now blinks in the patient ID box.
  same_as_golden "$window" $mainW $mainH "$golden/roadPagePatient.png" 16,72,158,19 || fail "the page and the patient"

  keys "$window" alt+i
  answer_box "Send Image" Return || fail "Send Image(s)?"
  # The log (16, 328; 404 x 76) shows the status in green once storescp has the page.
  wait_for 60 client_has_colour "$window" $mainW $mainH 16 328 404 76 008000 || fail "no green status in the log"
  # The Sent Time column to its right edge (x 158 to 321: a two-digit hour runs past 307), and
  # the caret in either box.
  same_as_golden "$window" $mainW $mainH "$golden/roadAfterSend.png" 16,32,158,19 16,72,158,19 158,344,164,60 ||
    fail "the main window after Send"
  keys "$window" alt+F4
  program_ends "$pid" 0 || fail "after Alt+F4"

  [ "$(ls "$work/archive" | wc -l)" = 1 ] || fail "storescp has $(ls "$work/archive" | wc -l) objects"
  object=$(ls "$work/archive"/* 2>/dev/null | head -n 1)
  if [ -n "$object" ]; then
    dciodvfy "$object" >"$work/dciodvfy.txt" 2>&1
    grep "^Error" "$work/dciodvfy.txt" && fail "dciodvfy found errors"
    # The character set as stored; the name read through +U8, which converts the object to UTF-8
    # and so shows ISO_IR 192 in place of the stored set.
    dcmdump -q "$object" 2>&1 | grep -aqF "(0008,0005) CS [ISO_IR 100]" || fail "not under ISO_IR 100"
    dcmdump -q +U8 "$object" >"$work/dump.txt" 2>&1 || fail "dcmdump failed"
    for want in "(0010,0010) PN [Übel^Hanna]" "(0010,0020) LO [RD-4711]" \
      "(0008,0060) CS [OT]" "(0028,0010) US 3508" "(0028,0011) US 2480" "(0028,0004) CS [RGB]"; do
      grep -qF -- "$want" "$work/dump.txt" || fail "missing: $want"
    done
    mkdir "$work/raw"
    dcmdump -q +W "$work/raw" "$object" >/dev/null 2>&1
    raw=$(ls "$work/raw"/* 2>/dev/null | head -n 1)
    if [ -n "$raw" ]; then
      convert -size 2480x3508 -depth 8 "rgb:$raw" "$work/sent.png"
      psnr=$(compare -metric PSNR "$work/page.jpg" "$work/sent.png" null: 2>&1 | awk '{print $1}')
      [ "$psnr" = inf ] || awk -v p="$psnr" 'BEGIN {exit !(p + 0 >= 45)}' || fail "PSNR $psnr dB, below 45"
    else
      fail "no pixel data"
    fi
  fi
  queue="$profile/sheetrelay.queue"
  left=$(sqlite3 "$queue/queue.sqlite" "SELECT (SELECT COUNT(*) FROM StudyEntries) || '/' || (SELECT COUNT(*) FROM ImageEntries);")
  [ "$left" = "0/0" ] || fail "rows left in the queue: $left"
  ls "$queue" | grep -q '\.image$' && fail "page files left: $(ls "$queue")"
  ;;
lookup)
  archive=$(free_port)
  mkdir -p "$work/qr/ARCHIVE" "$work/studies"
  cat >"$work/qr/dcmqrscp.cfg" <<EOF
NetworkTCPPort = $archive
MaxPDUSize = 16384
MaxAssociations = 8
HostTable BEGIN
HostTable END
VendorTable BEGIN
VendorTable END
AETable BEGIN
ARCHIVE $work/qr/ARCHIVE RW (20, 1024mb) ANY
AETable END
EOF
  dcmqrscp -c "$work/qr/dcmqrscp.cfg" >"$work/dcmqrscp.txt" 2>&1 &
  echo "$!" >>"$work/started"
  wait_for 20 echo_ok "$archive" ARCHIVE || { fail "dcmqrscp does not answer"; finish; }
  convert -size 64x48 xc:'#808890' "$work/small.jpg"
  # Three studies of one patient, a year and an hour apart; the third is the newest.
  for s in 1 2 3; do
    img2dcm "$work/small.jpg" "$work/studies/s$s.dcm" -k "PatientName=Lookup^Anna" -k "PatientID=LK-77" \
      -k "StudyDate=202${s}0315" -k "StudyTime=0${s}3000" -k "StudyInstanceUID=1.2.826.0.1.3680043.9.7134.$s" \
      -k "AccessionNumber=ACC-$s" -k "StudyDescription=Study $s" -k "PatientBirthDate=19800704" \
      -k "PatientSex=F" >>"$work/img2dcm.txt" 2>&1 || fail "img2dcm failed"
    # The archive keeps what it is given uncompressed.
    dcmdjpeg "$work/studies/s$s.dcm" "$work/studies/s$s.dcm" >>"$work/img2dcm.txt" 2>&1 || fail "dcmdjpeg failed"
  done
  storescu -aec ARCHIVE 127.0.0.1 "$archive" "$work/studies"/s*.dcm >"$work/storescu.txt" 2>&1 || fail "storescu failed"
  profile=$(new_profile user)
  write_settings "$profile" 127.0.0.1 "$archive" ARCHIVE "$(free_port)" SHEETRELAY
  start_program "$profile"
  pid=$program_pid
  window=$(find_window "$main") || { fail "no window titled \"$main\""; finish; }
  type_text "$window" "Lookup"
  keys "$window" Return
  if selection=$(find_window "Please select a study"); then
    rest_pointer "$selection"
    window_same_as_golden "$selection" "$golden/roadStudySelection.png" || fail "the study selection"
    # The list opens with no current row: Down makes the first, the newest, current; Enter chooses it.
    keys "$selection" Down Return
    no_window "Please select a study" || fail "Enter leaves the selection open"
  else
    fail "no \"Please select a study\""
  fi
  load_page "$window" "$work/small.jpg" || fail "loading the page"
  keys "$window" alt+i
  answer_box "Send Image" Return || fail "Send Image(s)?"
  # The first row, the newest study, was chosen: the page joins study 3 as a series of its own.
  series() {
    findscu -v -S -aec ARCHIVE -k QueryRetrieveLevel=SERIES -k StudyInstanceUID=1.2.826.0.1.3680043.9.7134.3 \
      -k SeriesInstanceUID -k Modality 127.0.0.1 "$archive" >"$work/findscu.txt" 2>&1
    [ "$(grep -c "(0020,000e) UI \[" "$work/findscu.txt")" -ge 2 ]
  }
  wait_for 60 series || fail "the page is not in the chosen study"

  keys "$window" alt+s
  answer_box "No Scanner Found" Return || fail "Alt+S"
  keys "$window" alt+F4
  program_ends "$pid" 0 || fail "after Alt+F4"
  ;;
typed)
  convert -size 64x48 xc:'#808890' "$work/small.jpg"
  archive=$(free_port)
  start_storescp "$archive" "$work/archive" || { failed=1; finish; }
  profile=$(new_profile user)
  write_settings "$profile" 127.0.0.1 "$archive" ARCHIVE "$(free_port)" SHEETRELAY
  start_program "$profile"
  pid=$program_pid
  window=$(find_window "$main") || { fail "no window titled \"$main\""; finish; }
  load_page "$window" "$work/small.jpg" || fail "loading the page"
  keys "$window" alt+d
  type_text "$window" "2024-03-08"
  keys "$window" Tab
  type_text "$window" "14:30:15"
  keys "$window" Tab
  # Back to the last name by its hot key; Send is asked for from the patient ID box.
  keys "$window" alt+n
  type_text "$window" "Typed"
  keys "$window" Tab
  type_text "$window" "Tess"
  keys "$window" Tab Tab
  type_text "$window" "TY-1"
  keys "$window" alt+i
  answer_box "Send Image" Return || fail "Send Image(s)?"
  wait_for 60 sh -c "[ \"\$(ls '$work/archive' | wc -l)\" -ge 1 ]" || fail "storescp has no object"
  keys "$window" alt+F4
  program_ends "$pid" 0 || fail "after Alt+F4"
  object=$(ls "$work/archive"/* 2>/dev/null | head -n 1)
  if [ -n "$object" ]; then
    dciodvfy "$object" >"$work/dciodvfy.txt" 2>&1
    grep "^Error" "$work/dciodvfy.txt" && fail "dciodvfy found errors"
    dcmdump -q +U8 "$object" >"$work/dump.txt" 2>&1 || fail "dcmdump failed"
    for want in "(0010,0010) PN [Typed^Tess]" "(0010,0020) LO [TY-1]" "(0008,0020) DA [20240308]" "(0008,0030) TM [143015"; do
      grep -qF -- "$want" "$work/dump.txt" || fail "missing: $want"
    done
  fi
  ;;
*) echo "unknown case $case_name"; exit 2 ;;
esac
finish
