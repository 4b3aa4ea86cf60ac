# Shared by the scripts that drive the program itself (sheetrelay.exe) under Wine on the test Xvfb;
# sourced after `emulator` (wine), `program` (sheetrelay.exe) and `runner` (profilerun.exe, which
# gives the program its profile folder) are set. Builds on tests/gui/x11Tool.sh (find_window,
# no_window, geometry). Every wait polls with a bound; functions fail (non-zero) rather than exit.
#
# Places inside a window are client coordinates: the skin's frame is as wide on the left, right and
# bottom, and the caption (and a menu bar) add to the top, so the client area is found from the X
# window's size and the client size the window asks for.

kit_here=$(cd "$(dirname "$0")" && pwd)
tool=
. "$kit_here/../gui/x11Tool.sh"
for t in import compare convert python3; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }
done
trap 'stop_started; rm -rf "$work"' EXIT

# need TOOL...: skips the script (77) when a tool is missing.
need() {
  for t in "$@"; do
    command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }
  done
}

# winpath PATH: the Unix path as Wine's Z: drive names it.
winpath() { printf 'Z:%s\n' "$(printf '%s' "$1" | tr / '\\')"; }

# free_port: a TCP port of 127.0.0.1 that nothing listens on now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# new_profile NAME: prints a new empty folder to be a program's user profile.
new_profile() { mkdir -p "$work/$1" && echo "$work/$1"; }

# write_settings PROFILE ADDRESS PORT AETITLE THISPORT THISAETITLE: the settings file a former run
# left, in the writer's layout, with the look-up switch on.
write_settings() {
  printf '{\n   "IpAddress" : "%s",\n   "Port" : %s,\n   "AeTitle" : "%s",\n   "ThisPort" : %s,\n   "ThisAETitle" : "%s",\n   "UseCircumflexForCFind" : true\n}\n' \
    "$2" "$3" "$4" "$5" "$6" >"$1/sheetrelay.ini"
}

# start_program PROFILE: the program in the background with PROFILE as its user profile; sets
# program_pid and program_out (the file of what it and profilerun print).
programs_started=0
start_program() {
  programs_started=$((programs_started + 1))
  program_out="$work/program$programs_started.out"
  "$emulator" "$runner" "$(winpath "$1")" "$(winpath "$program")" </dev/null >"$program_out" 2>&1 &
  program_pid=$!
  echo "$program_pid" >>"$work/started"
  echo "$program_pid $program_out" >>"$work/outputs"
}

# wait_program PID [SECONDS]: waits (default 60 s) until the program ends; sets program_status, its
# exit code, or 124 when it had to be killed (and then fails).
wait_program() {
  local i=0
  while kill -0 "$1" 2>/dev/null && [ "$i" -lt $((${2:-60} * 10)) ]; do
    sleep 0.1
    i=$((i + 1))
  done
  if kill -0 "$1" 2>/dev/null; then
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    program_status=124
    return 1
  fi
  wait "$1"
  program_status=$?
  return 0
}

# program_ends PID CODE [SECONDS]: waits (wait_program) until the program ends; answers 0 when it
# ended on its own path with exit code CODE, as profilerun's last line gives it whole, and the
# program's own last line before it says so; else says why. profilerun prints its line however the
# program ended (an ExitProcess(0) on the way out, or a stack overflow Wine ends with 0, gives
# "profilerun: exit code 0" too): only the end of the program's orderly path prints "Sheetrelay:
# exit code N". Not inside $(...): only this shell can wait for the program.
program_ends() {
  local out own
  wait_program "$1" "${3:-60}" || { echo "the program did not end within ${3:-60} s"; return 1; }
  out=$(awk -v pid="$1" '$1 == pid {print $2}' "$work/outputs")
  ended_on_own_path sheetrelay "$out" "profilerun: exit code $2" "$program_status" "$2" || return 1
  own=$(tr -d '\r' <"$out" | tail -n 2 | head -n 1)
  [ "$own" = "Sheetrelay: exit code $2" ] && return 0
  echo "sheetrelay ended with exit code $2, but its own last line is \"$own\", not \"Sheetrelay: exit code $2\": its orderly end never ran"
  return 1
}

# running PID: the program has not ended.
running() { kill -0 "$1" 2>/dev/null; }

# start_storescp PORT FOLDER [OPTIONS...]: dcmtk's storescp as ARCHIVE on 127.0.0.1:PORT, writing
# what it receives into FOLDER, its lines into $work/storescp-PORT.txt; waits until it answers.
start_storescp() {
  need storescp echoscu
  local port=$1 folder=$2 i=0
  shift 2
  mkdir -p "$folder"
  storescp -v "$@" -aet ARCHIVE --output-directory "$folder" "$port" >"$work/storescp-$port.txt" 2>&1 &
  echo "$!" >>"$work/started"
  while [ "$i" -lt 100 ]; do
    echo_ok "$port" ARCHIVE && return 0
    sleep 0.1
    i=$((i + 1))
  done
  echo "storescp does not answer on port $port"
  return 1
}

# echo_ok PORT [CALLED]: a C-Echo from echoscu to 127.0.0.1:PORT succeeds.
echo_ok() {
  timeout 30 echoscu -to 5 -ta 5 -td 5 -aec "${2:-ANY-SCP}" 127.0.0.1 "$1" >/dev/null 2>&1
}

# stop_started: ends every program and peer this script started and has not seen end.
stop_started() {
  [ -f "$work/started" ] || return 0
  local pid
  for pid in $(cat "$work/started"); do
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
    fi
  done
  rm -f "$work/started"
}

# window_count TITLE: how many viewable X windows are named exactly TITLE.
window_count() {
  local n=0 id
  for id in $(named "$1"); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && n=$((n + 1))
  done
  echo "$n"
}

# rest_pointer ID: the pointer on the top-left pixel of the X window ID, its frame, where no control
# shows a hover.
rest_pointer() {
  set -- $(geometry "$1")
  # A move onto the place the pointer already has would wait for a motion that never comes.
  [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" = "x:$1 y:$2" ] && return 0
  xdotool mousemove --sync "$1" "$2"
}

# foreground: the title of the window Wine gives X key input to, empty when none is active.
foreground() { "$emulator" "$runner" --foreground 2>/dev/null | tr -d '\r'; }

# await_keyboard ID: waits (bounded) until the X window ID is the one that takes the keyboard.
# Wine hands every key to its active window, whichever X window the key arrived in; only while
# no window is active does the key go to the window under the pointer. A window the program has
# just shown becomes active a moment after it is mapped, so a key sent at once lands in the
# window below it. Gives up quietly: the caller's own checks say what went wrong.
await_keyboard() {
  local name active i=0
  name=$(xdotool getwindowname "$1" 2>/dev/null) || return 0
  while [ "$i" -lt 100 ]; do
    active=$(foreground)
    [ "$active" = "$name" ] || [ -z "$active" ] && return 0
    sleep 0.1
    i=$((i + 1))
  done
  echo "\"$active\" has the keyboard, not \"$name\""
}

# keys ID KEY...: xdotool keys into the X window ID, once it takes the keyboard.
keys() {
  rest_pointer "$1"
  await_keyboard "$1"
  shift
  xdotool key --delay 100 "$@"
}

# type_text ID TEXT: TEXT typed into the X window ID, once it takes the keyboard.
type_text() {
  rest_pointer "$1"
  await_keyboard "$1"
  xdotool type --delay 60 "$2"
}

# client_origin ID CW CH: "X Y" of the CW x CH client area of the X window ID on the screen.
client_origin() {
  local side
  set -- "$2" "$3" $(geometry "$1")
  side=$((($5 - $1) / 2))
  echo $(($3 + side)) $(($4 + $6 - $2 - side))
}

# click ID CW CH X Y: a left click at client place X, Y of the X window ID.
click() {
  set -- $(client_origin "$1" "$2" "$3") "$4" "$5"
  xdotool mousemove --sync $(($1 + $3)) $(($2 + $4)) click 1
}

# client_shot ID CW CH FILE: a PNG of the client area as the screen shows it.
client_shot() {
  set -- "$1" "$2" "$3" "$4" $(client_origin "$1" "$2" "$3")
  import -window root -crop "$2x$3+$5+$6" +repage "$4" 2>/dev/null
}

# masked IN OUT [X,Y,W,H...]: IN with each rectangle painted magenta, written as OUT.
masked() {
  local in=$1 out=$2 draw= r
  shift 2
  for r in "$@"; do
    set -- $(echo "$r" | tr , ' ')
    draw="$draw rectangle $1,$2 $(($1 + $3 - 1)),$(($2 + $4 - 1))"
  done
  if [ -n "$draw" ]; then
    convert "$in" -fill '#ff00ff' -stroke none -draw "$draw" "$out"
  else
    cp "$in" "$out"
  fi
}

# same_as_golden ID CW CH GOLDEN [X,Y,W,H...]: the client area equals the PNG GOLDEN pixel for
# pixel but inside the rectangles given (a caret), retried while Wine and the X server finish
# drawing. With SHEETRELAY_NEW_GOLDENS naming a folder, the shot is written there under the
# golden's name instead, once two shots half a second apart agree, for a person to look at. On a
# difference with SHEETRELAY_SHOTS naming a folder, the shot is kept there.
same_as_golden() {
  local id=$1 cw=$2 ch=$3 golden=$4 name i differing
  shift 4
  name=$(basename "$golden")
  if [ -n "${SHEETRELAY_NEW_GOLDENS:-}" ]; then
    client_shot "$id" "$cw" "$ch" "$work/before.png" || return 1
    i=0
    while [ "$i" -lt 20 ]; do
      sleep 0.5
      client_shot "$id" "$cw" "$ch" "$work/shot.png" || return 1
      masked "$work/before.png" "$work/a.png" "$@"
      masked "$work/shot.png" "$work/b.png" "$@"
      [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)" = 0 ] && break
      cp "$work/shot.png" "$work/before.png"
      i=$((i + 1))
    done
    mkdir -p "$SHEETRELAY_NEW_GOLDENS" && cp "$work/shot.png" "$SHEETRELAY_NEW_GOLDENS/$name"
    return
  fi
  [ -f "$golden" ] || { echo "no golden $golden"; return 1; }
  masked "$golden" "$work/golden.png" "$@"
  i=0
  while [ "$i" -lt 50 ]; do
    client_shot "$id" "$cw" "$ch" "$work/shot.png" || return 1
    masked "$work/shot.png" "$work/b.png" "$@"
    differing=$(compare -metric AE "$work/b.png" "$work/golden.png" null: 2>&1)
    [ "$differing" = 0 ] && return 0
    sleep 0.1
    i=$((i + 1))
  done
  echo "$differing pixels differ from $name"
  if [ -n "${SHEETRELAY_SHOTS:-}" ]; then mkdir -p "$SHEETRELAY_SHOTS" && cp "$work/shot.png" "$SHEETRELAY_SHOTS/$name"; fi
  return 1
}

# shows_colour FILE X Y W H RRGGBB: every pixel of the rectangle of the PNG FILE is that colour.
shows_colour() {
  local differing
  convert "$1" -crop "$4x$5+$2+$3" +repage "$work/part.png" || return 1
  differing=$(compare -metric AE "$work/part.png" -size "$4x$5" "xc:#$6" null: 2>&1)
  [ "$differing" = 0 ] || { echo "$differing pixels of $4x$5+$2+$3 are not #$6"; return 1; }
}
