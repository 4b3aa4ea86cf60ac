#!/bin/sh
# The program itself under Wine on the Xvfb of ./test, driven with the X tools, with dcmtk's
# storescp and echoscu on 127.0.0.1 as the archive and as the listener's peer:
#   programX11.sh CASE EMULATOR PROGRAM PROFILERUN
# CASE:
#   main-window      a settings file naming storescp: "Sheet Relay" shows; echoscu reaches the
#                    program's own port; the client area equals its golden (the caret masked) and is
#                    0xE5EAF5 where the form is empty; F1 opens "About Sheet Relay", Alt+L there
#                    "License Agreements", both equal their goldens; Enter closes the licences,
#                    Escape the About box; Alt+F4
#                    ends the program with 0 and the file is written back unchanged
#   first-run        no settings file: "DICOM Configuration" shows; C-Echo (Alt+C) of typed values
#                    answers "Connection Error" for a closed port and "C-Echo Reply" from storescp;
#                    Enter writes the file and the program listens on the port typed; OK on the
#                    unchanged dialog keeps it listening (echoscu before and after)
#   queue-file       "sheetrelay.queue" is a plain file: one "Sheetrelay: Fatal Error" box, no main
#                    window, exit code 1
#   database-folder  "queue.sqlite" is a folder: the same
#   second-program   a second program on the queue a running one holds: the fatal box and exit code
#                    1 for it; the first goes on and ends with 0 on Alt+F4
# Goldens: tests/app/golden/ (SHEETRELAY_NEW_GOLDENS=FOLDER writes new shots there instead).
# Exits 77 (skipped) when a tool is missing.
set -u
case_name="$1"; emulator="$2"; program="$3"; runner="$4"
. "$(dirname "$0")/programX11Kit.sh"
need storescp echoscu jq
golden="$kit_here/golden"
failed=0
fail() { echo "FAILED: $*"; failed=1; }
# finish: the programs' output on failure, then the script's exit code.
finish() {
  if [ "$failed" != 0 ]; then
    for f in "$work"/*.out "$work"/storescp-*.txt; do [ -f "$f" ] && { echo "== $f"; tr -d '\r' <"$f"; }; done
  fi
  exit $failed
}

main="Sheet Relay"
box="Sheetrelay: Fatal Error"
# The main window's client area and the dialog's (its whole size is 308 x 260).
mainW=780 mainH=424
dialogW=302 dialogH=234

# settings_are PROFILE ADDRESS PORT AETITLE THISPORT THISAETITLE: the file holds these values and the
# look-up switch on, within 10 s: the program saves after its dialog has gone (and after it has
# restarted the queue and the listener), and replaces the file whole.
settings_are() {
  local file got want tries=0
  file="$1/sheetrelay.ini"
  want=$(printf '["%s",%s,"%s",%s,"%s",true]' "$2" "$3" "$4" "$5" "$6")
  while :; do
    if [ ! -f "$file" ]; then
      got="no settings file"
    else
      got=$(jq -c '[.IpAddress, .Port, .AeTitle, .ThisPort, .ThisAETitle, .UseCircumflexForCFind]' "$file" 2>&1) ||
        got="not JSON: $(cat "$file")"
    fi
    [ "$got" = "$want" ] && return 0
    [ $tries -ge 100 ] && break
    sleep 0.1; tries=$((tries + 1))
  done
  echo "settings: $got, want $want"
  return 1
}

# config: the configuration dialog's X window, found anew each time (Wine may replace the first
# one it shows).
config() { find_window "DICOM Configuration"; }

# retype X Y TEXT: the dialog's field at client place X, Y clicked, emptied and TEXT typed.
retype() {
  local dialog
  dialog=$(config) || { echo "no dialog"; return 1; }
  click "$dialog" "$dialogW" "$dialogH" "$1" "$2"
  sleep 0.3
  keys "$dialog" ctrl+a BackSpace
  type_text "$dialog" "$3"
}

# answer_box TITLE KEY: a box titled TITLE shows alone, and KEY closes it.
answer_box() {
  local box_id
  box_id=$(find_window "$1") || { echo "no box titled \"$1\""; return 1; }
  [ "$(window_count "$1")" = 1 ] || { echo "$(window_count "$1") boxes titled \"$1\""; return 1; }
  # A key sent before the box has the system's focus goes to the window below it.
  sleep 1
  keys "$box_id" "$2"
  no_window "$1" || { echo "the box \"$1\" stays after $2"; return 1; }
}

# alt_f4_ends PID ID: Alt+F4 into the main window ends the program with exit code 0.
alt_f4_ends() {
  keys "$2" alt+F4
  program_ends "$1" 0 30
}

# fatal_box_ends PROFILE MAINS: the program on PROFILE shows the fatal box once and ends with 1 when
# the box is closed; MAINS main windows show meanwhile (none of its own).
fatal_box_ends() {
  local pid
  start_program "$1"
  pid=$program_pid
  answer_box "$box" Return || return 1
  program_ends "$pid" 1 30 || return 1
  [ "$(window_count "$main")" = "$2" ] || { echo "$(window_count "$main") main windows show"; return 1; }
}

archive=$(free_port)
start_storescp "$archive" "$work/archive" || { failed=1; finish; }

case "$case_name" in
main-window)
  own=$(free_port)
  profile=$(new_profile user)
  write_settings "$profile" 127.0.0.1 "$archive" ARCHIVE "$own" SHEETRELAY
  start_program "$profile"
  pid=$program_pid
  window=$(find_window "$main") || { fail "no window titled \"$main\""; finish; }
  [ "$(window_count "DICOM Configuration")" = 0 ] || fail "the configuration dialog opened with a settings file"
  echo_ok "$own" SHEETRELAY || fail "echoscu does not reach the program's port $own"
  # The caret blinks in the last name.
  rest_pointer "$window"
  same_as_golden "$window" $mainW $mainH "$golden/mainWindow.png" 16,32,24,19 || fail "the main window"
  client_shot "$window" $mainW $mainH "$work/main.png"
  # The form's margins and the gap between the form and the preview.
  for r in "0 0 780 14" "0 0 14 424" "430 0 12 340" "0 408 520 16"; do
    shows_colour "$work/main.png" $r e5eaf5 || fail "the empty form at $r"
  done

  keys "$window" F1
  about=$(find_window "About Sheet Relay") || fail "F1 opened no \"About Sheet Relay\""
  if [ -n "${about:-}" ]; then
    rest_pointer "$about"
    same_as_golden "$about" 440 220 "$golden/about.png" || fail "the About box"
    keys "$about" alt+l
    licences=$(find_window "License Agreements") || fail "Alt+L opened no \"License Agreements\""
    if [ -n "${licences:-}" ]; then
      rest_pointer "$licences"
      same_as_golden "$licences" 820 400 "$golden/licenses.png" || fail "the licences window"
      # The licences window has no key of its own for closing: Enter presses its OK.
      keys "$licences" Return
      no_window "License Agreements" || fail "Enter leaves the licences window open"
    fi
    [ "$(window_count "About Sheet Relay")" = 1 ] || fail "the About box is gone with the licences"
    keys "$about" Escape
    no_window "About Sheet Relay" || fail "Escape leaves the About box open"
  fi
  alt_f4_ends "$pid" "$window" || fail "Alt+F4"
  settings_are "$profile" 127.0.0.1 "$archive" ARCHIVE "$own" SHEETRELAY || fail "the settings written back"
  ;;
first-run)
  closed=$(free_port)
  own=$(free_port)
  profile=$(new_profile user)
  start_program "$profile"
  pid=$program_pid
  config >/dev/null || { fail "no \"DICOM Configuration\" on the first run"; finish; }
  [ -f "$profile/sheetrelay.ini" ] && fail "a settings file before the dialog was confirmed"
  # The fields of the table: the PACS's address, port, AE title; the program's port and AE title.
  retype 30 80 127.0.0.1
  retype 160 80 "$closed"
  retype 220 80 ARCHIVE
  keys "$(config)" alt+c
  answer_box "Connection Error" Return || fail "C-Echo to the closed port $closed"
  [ "$(window_count "C-Echo Reply")" = 0 ] || fail "a C-Echo reply from the closed port"
  retype 160 80 "$archive"
  keys "$(config)" alt+c
  answer_box "C-Echo Reply" Return || fail "C-Echo to storescp"
  retype 160 176 "$own"
  retype 220 176 SCANNER1
  keys "$(config)" Return
  no_window "DICOM Configuration" || fail "Enter leaves the dialog open"
  settings_are "$profile" 127.0.0.1 "$archive" ARCHIVE "$own" SCANNER1 || fail "the file Enter wrote"
  echo_ok "$own" SCANNER1 || fail "echoscu does not reach the port typed, $own"

  # OK on the unchanged dialog: the listener is restarted on the same port.
  window=$(find_window "$main") || { fail "no window titled \"$main\""; finish; }
  keys "$window" alt+F7
  config >/dev/null || fail "Alt+F7 opened no \"DICOM Configuration\""
  echo_ok "$own" SCANNER1 || fail "echoscu before OK"
  keys "$(config)" Return
  no_window "DICOM Configuration" || fail "Enter leaves the dialog open"
  echo_ok "$own" SCANNER1 || fail "echoscu after OK"
  settings_are "$profile" 127.0.0.1 "$archive" ARCHIVE "$own" SCANNER1 || fail "the file after OK"
  alt_f4_ends "$pid" "$window" || fail "Alt+F4"
  ;;
queue-file)
  profile=$(new_profile user)
  write_settings "$profile" 127.0.0.1 "$archive" ARCHIVE "$(free_port)" SHEETRELAY
  : >"$profile/sheetrelay.queue"
  fatal_box_ends "$profile" 0 || fail "a queue folder that is a file"
  ;;
database-folder)
  profile=$(new_profile user)
  write_settings "$profile" 127.0.0.1 "$archive" ARCHIVE "$(free_port)" SHEETRELAY
  mkdir -p "$profile/sheetrelay.queue/queue.sqlite"
  fatal_box_ends "$profile" 0 || fail "a database file that is a folder"
  ;;
second-program)
  profile=$(new_profile user)
  write_settings "$profile" 127.0.0.1 "$archive" ARCHIVE "$(free_port)" SHEETRELAY
  start_program "$profile"
  first=$program_pid
  window=$(find_window "$main") || { fail "no window titled \"$main\""; finish; }
  fatal_box_ends "$profile" 1 || fail "the second program"
  running "$first" || fail "the first program ended with the second"
  [ "$(window_count "$main")" = 1 ] || fail "not one main window"
  alt_f4_ends "$first" "$window" || fail "Alt+F4 on the first program"
  ;;
*) echo "unknown case $case_name"; exit 2 ;;
esac
finish
