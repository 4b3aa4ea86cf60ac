#!/bin/sh
# The operator's whole road, the program under Wine on the Xvfb of ./test, driven from X:
#   roadX11.sh EMULATOR SHEETRELAY_EXE
# send: a settings file naming storescp; F8 and an A4 JPEG page that ImageMagick made; a last name
#   with a U umlaut, a first name and a patient ID typed; Alt+I and Enter on "Send Image(s)?".
#   storescp's one object: no dciodvfy error, the name under ISO_IR 100, the ID, OT, the page's
#   rows and columns, pixels within 45 dB PSNR of ImageMagick's decoding; the log's "SUCCESS" in
#   0x008000; Alt+F4 ends with 0; the queue's tables and folder are empty. The main window is
#   shot empty, with the page and the patient, and after Send.
# lookup: dcmqrscp holding three studies of one patient; the last name typed and Enter open
#   "Please select a study" (shot: newest first); Enter fills the form; a page sent lands in the
#   chosen study (findscu at series level); Alt+S says "No Scanner Found"; Alt+F4 ends with 0.
# Shots are compared with tests/app/golden/ pixel for pixel, the caret's and the times' places
# painted over in both (SHEETRELAY_UPDATE_GOLDENS=1 writes the shots there instead). Exits 77
# (skipped) when a tool is missing.
set -u
emulator="$1"; program="$2"
here=$(cd "$(dirname "$0")" && pwd)
goldens="$here/golden"
for t in storescp storescu dcmqrscp findscu img2dcm dciodvfy dcmdump sqlite3 python3 /usr/bin/import \
  /usr/bin/compare /usr/bin/convert; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }
done
tool="$program"
. "$here/../gui/x11Tool.sh"
failed=0
fail() { echo "FAILED: $*"; failed=1; }
servers=""
program_pid=""
finish() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  for pid in $servers; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap finish EXIT

# win PATH: the Windows name Wine gives a path of this machine.
win() { printf 'Z:%s' "$1" | tr / '\\'; }
# free_port: a TCP port of 127.0.0.1 nothing listens on.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# wait_for SECONDS COMMAND...: polls COMMAND every 0.2 s until it succeeds.
wait_for() {
  limit=$(($1 * 5)); shift
  i=0
  while [ "$i" -lt "$limit" ]; do
    "$@" && return 0
    sleep 0.2
    i=$((i + 1))
  done
  "$@"
}

# start_program PROFILE: the program under Wine with PROFILE as the user's profile folder (the
# settings file and the queue live there). Wine sets the profile variable itself when a process
# starts, so a batch file sets it for the program.
start_program() {
  printf '@set USERPROFILE=%s\r\n@start "" /wait "%s"\r\n@exit /b %%ERRORLEVEL%%\r\n' "$(win "$1")" \
    "$(win "$program")" >"$work/start.cmd"
  "$emulator" cmd /c "$(win "$work/start.cmd")" >"$work/program.txt" 2>&1 &
  program_pid=$!
}
# end_program: waits (at most 60 s) for the program to end; prints its exit code (124: killed).
end_program() {
  i=0
  while kill -0 "$program_pid" 2>/dev/null && [ "$i" -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
  if kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
    echo 124
  else
    wait "$program_pid"
    echo $?
  fi
  program_pid=""
}
# point_into ID: the pointer rests inside the window (no window manager: the keyboard follows it),
# on its caption, away from every control.
point_into() {
  set -- $(geometry "$1")
  xdotool mousemove --sync $(($1 + $3 - 60)) $(($2 + 8))
}
# keys_into TITLE KEYS...: waits for the window TITLE, points into it and presses KEYS.
keys_into() {
  title=$1; shift
  id=$(find_window "$title") || { fail "no window \"$title\""; return 1; }
  point_into "$id"
  sleep 0.3
  xdotool key "$@"
}
# type_into TITLE TEXT: as keys_into, typing TEXT.
type_into() {
  id=$(find_window "$1") || { fail "no window \"$1\""; return 1; }
  point_into "$id"
  sleep 0.3
  xdotool type --delay 60 "$2"
}

# shot ID NAME: the window's picture as $work/NAME.png.
shot() { /usr/bin/import -silent -window "$1" "$work/$2.png"; }
# same_as_golden NAME RECTS...: the shot NAME equals its golden where no rectangle covers it.
same_as_golden() {
  name=$1; shift
  args=""
  for r in "$@"; do args="$args -draw 'rectangle $r'"; done
  eval /usr/bin/convert "$work/$name.png" -alpha off -fill magenta $args "$work/$name.masked.png"
  if [ "${SHEETRELAY_UPDATE_GOLDENS:-}" = 1 ]; then
    mkdir -p "$goldens"
    cp "$work/$name.png" "$goldens/$name.png"
    return 0
  fi
  [ -f "$goldens/$name.png" ] || { fail "no golden $name.png"; return 1; }
  eval /usr/bin/convert "$goldens/$name.png" -alpha off -fill magenta $args "$work/$name.golden.png"
  ae=$(/usr/bin/compare -metric AE "$work/$name.masked.png" "$work/$name.golden.png" null: 2>&1)
  [ "$ae" = 0 ] && return 0
  fail "$name differs from its golden in $ae pixels"
  mkdir -p "${SHEETRELAY_SHOTS:-/tmp}" && cp "$work/$name.png" "${SHEETRELAY_SHOTS:-/tmp}/road-$name.png"
  return 1
}
# colour_in ID X Y W H RRGGBB: the window's client rectangle holds a pixel of that colour.
colour_in() {
  shot "$1" colour || return 1
  /usr/bin/convert "$work/colour.png" -crop "$4x$5+$2+$3" +repage -alpha off -depth 8 txt:- 2>/dev/null |
    grep -qi "#$6"
}

# The main window's frame: where its client area starts inside the X window (the program draws
# its own caption and menu bar). Found once from the window's size and its client's 780 x 424.
client_origin() {
  set -- $(geometry "$1")
  cx=$((($3 - 780) / 2)); cy=$(($4 - 424 - cx))
}

mkdir -p "$work/in" "$work/pages"
/usr/bin/convert -size 2480x3508 gradient:'#fdfdf8'-'#c8d0e0' -fill '#203060' \
  -draw 'rectangle 240,300 2240,420' -draw 'rectangle 240,600 1800,640' -draw 'circle 1240,2000 1240,2600' \
  -quality 92 "$work/pages/page.jpg" || { echo "convert failed"; exit 77; }

## ---- send ----
scp_port=$(free_port); this_port=$(free_port)
storescp -aet ARCHIVE --output-directory "$work/in" "$scp_port" >"$work/storescp.txt" 2>&1 &
servers="$servers $!"
mkdir -p "$work/profile"
printf '{"ipAddress": "127.0.0.1", "port": %s, "aeTitle": "ARCHIVE", "thisPort": %s, "thisAETitle": "SHEETRELAY"}\n' \
  "$scp_port" "$this_port" >"$work/profile/sheetrelay.ini"
start_program "$work/profile"
main=$(find_window "Sheet Relay") || { fail "no main window"; cat "$work/program.txt"; exit 1; }
client_origin "$main"
# The caret (last name box, active) and nothing else moves in the empty window.
caret="$((cx + 16)),$((cy + 32)) $((cx + 16 + 158)),$((cy + 32 + 19))"
point_into "$main"
sleep 1
shot "$main" mainEmpty
same_as_golden mainEmpty "$caret"

keys_into "Sheet Relay" F8
type_into "Please select image(s) to send" "$(win "$work/pages/page.jpg")"
xdotool key Return
no_window "Please select image(s) to send" || fail "the file dialog stays"
point_into "$main"
xdotool type --delay 60 "Übel"
xdotool key Tab
xdotool type --delay 60 "Hanna"
xdotool key Tab Tab
xdotool type --delay 60 "RD-4711"
sleep 1
shot "$main" mainPagePatient
# The caret now blinks in the patient ID box.
same_as_golden mainPagePatient "$((cx + 16)),$((cy + 72)) $((cx + 16 + 158)),$((cy + 72 + 19))"

xdotool key alt+i
keys_into "Send Image" Return
no_window "Send Image" || fail "the Send box stays"
wait_for 60 test -n "$(ls "$work/in")" || fail "storescp wrote nothing"
# The log's status cell turns green: the log lies at (16, 328) of the client, 404 x 76.
point_into "$main"
wait_for 60 colour_in "$main" $((cx + 16)) $((cy + 328)) 404 76 008000 || fail "no green status in the log"
sleep 1
shot "$main" mainAfterSend
# The Sent Time column (after the 140 of the name) and the last name box's caret.
same_as_golden mainAfterSend "$caret" "$((cx + 16 + 140)),$((cy + 328 + 16)) $((cx + 16 + 290)),$((cy + 328 + 75))"

keys_into "Sheet Relay" alt+F4
code=$(end_program)
[ "$code" = 0 ] || fail "exit code $code after Alt+F4"
[ "$(ls "$work/in" | wc -l)" = 1 ] || fail "storescp wrote $(ls "$work/in" | wc -l) objects"
object=$(ls "$work/in"/* 2>/dev/null | head -n 1)
if [ -n "$object" ]; then
  dciodvfy "$object" >"$work/dciodvfy.txt" 2>&1
  grep "^Error" "$work/dciodvfy.txt" && fail "dciodvfy found errors"
  dcmdump -q +U8 "$object" >"$work/dump.txt" 2>&1 || fail "dcmdump failed"
  for want in "(0008,0005) CS [ISO_IR 100]" "(0010,0010) PN [Übel^Hanna]" "(0010,0020) LO [RD-4711]" \
    "(0008,0060) CS [OT]" "(0028,0010) US 3508" "(0028,0011) US 2480" "(0028,0004) CS [RGB]"; do
    grep -qF -- "$want" "$work/dump.txt" || fail "missing: $want"
  done
  rm -rf "$work/raw" && mkdir "$work/raw"
  dcmdump -q +W "$work/raw" "$object" >/dev/null 2>&1
  raw=$(ls "$work/raw"/* 2>/dev/null | head -n 1)
  if [ -n "$raw" ]; then
    /usr/bin/convert -size 2480x3508 -depth 8 "rgb:$raw" "$work/sent.png"
    psnr=$(/usr/bin/compare -metric PSNR "$work/pages/page.jpg" "$work/sent.png" null: 2>&1 | awk '{print $1}')
    case "$psnr" in
    inf) ;;
    *) awk -v p="$psnr" 'BEGIN {exit !(p + 0 >= 45)}' || fail "PSNR $psnr dB below 45" ;;
    esac
  else
    fail "no pixel data"
  fi
fi
queue="$work/profile/sheetrelay.queue"
left=$(sqlite3 "$queue/queue.sqlite" "SELECT (SELECT COUNT(*) FROM StudyEntries) || '/' || (SELECT COUNT(*) FROM ImageEntries);")
[ "$left" = "0/0" ] || fail "rows left in the queue: $left"
ls "$queue" | grep -q '\.image$' && fail "page files left: $(ls "$queue")"

## ---- lookup ----
qr_port=$(free_port); this_port=$(free_port)
mkdir -p "$work/qr/ARCHIVE" "$work/studies" "$work/profile2"
cat >"$work/qr/dcmqrscp.cfg" <<EOF
NetworkTCPPort = $qr_port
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
servers="$servers $!"
/usr/bin/convert -size 64x48 xc:'#808890' "$work/studies/small.jpg"
for s in 1 2 3; do
  img2dcm "$work/studies/small.jpg" "$work/studies/s$s.dcm" -k "PatientName=Lookup^Anna" -k "PatientID=LK-77" \
    -k "StudyDate=202${s}0315" -k "StudyTime=0${s}3000" -k "StudyInstanceUID=1.2.826.0.1.3680043.9.7134.$s" \
    -k "AccessionNumber=ACC-$s" -k "StudyDescription=Study $s" -k "PatientBirthDate=19800704" -k "PatientSex=F" \
    >>"$work/img2dcm.txt" 2>&1 || fail "img2dcm failed"
done
sleep 1
storescu -aec ARCHIVE 127.0.0.1 "$qr_port" "$work/studies"/s*.dcm >"$work/storescu.txt" 2>&1 || fail "storescu failed"
printf '{"ipAddress": "127.0.0.1", "port": %s, "aeTitle": "ARCHIVE", "thisPort": %s, "thisAETitle": "SHEETRELAY"}\n' \
  "$qr_port" "$this_port" >"$work/profile2/sheetrelay.ini"
start_program "$work/profile2"
main=$(find_window "Sheet Relay") || { fail "no main window"; cat "$work/program.txt"; exit 1; }
point_into "$main"
sleep 0.5
xdotool type --delay 60 "Lookup"
xdotool key Return
if selection=$(find_window "Please select a study"); then
  point_into "$selection"
  sleep 1
  shot "$selection" studySelection
  same_as_golden studySelection
  xdotool key Return
  no_window "Please select a study" || fail "the selection stays"
else
  fail "no study selection"
fi
keys_into "Sheet Relay" F8
type_into "Please select image(s) to send" "$(win "$work/studies/small.jpg")"
xdotool key Return
no_window "Please select image(s) to send" || fail "the file dialog stays"
keys_into "Sheet Relay" alt+i
keys_into "Send Image" Return
# The newest study is the first row: the page goes into study 3.
series() {
  findscu -S -aec ARCHIVE -k QueryRetrieveLevel=SERIES -k StudyInstanceUID=1.2.826.0.1.3680043.9.7134.3 \
    -k SeriesInstanceUID -k Modality 127.0.0.1 "$qr_port" >"$work/findscu.txt" 2>&1
  [ "$(grep -c "(0020,000e) UI \[" "$work/findscu.txt")" -ge 2 ]
}
wait_for 60 series || { fail "the page is not in the chosen study"; cat "$work/findscu.txt"; }

keys_into "Sheet Relay" alt+s
if box=$(find_window "No Scanner Found"); then
  point_into "$box"
  sleep 0.3
  xdotool key Return
  no_window "No Scanner Found" || fail "the scanner box stays"
else
  fail "no \"No Scanner Found\" box"
fi
keys_into "Sheet Relay" alt+F4
code=$(end_program)
[ "$code" = 0 ] || fail "exit code $code after Alt+F4 (look-up)"

[ "$failed" = 0 ] || { echo "== program"; cat "$work/program.txt"; }
exit $failed
