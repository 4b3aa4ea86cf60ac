# Shared by the GUI benchmarks (guiSend.sh, guiResponse.sh); sourced by bash, with `root` set.
# Builds the tree timed and says which, and starts a Wine session (a warm persistent server, so
# that no round pays for starting it). Every wait is bounded.

# The tree timed: the x86_64 Release build (-O2) that ./run starts, built now if needed
# (SHEETRELAY_BUILD_TYPE=Debug times the Debug build).
built=$("$root/scripts/bench-build.sh") || { echo "the build failed"; exit 1; }
build=${built#* }
echo "timing the x86_64 ${built%% *} build in $build"
program="$build/app/sheetrelay.exe"
for t in xdotool xwininfo /usr/bin/import /usr/bin/convert storescp python3 Xvfb; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 1; }
done
/usr/bin/python3 -c "import Xlib" 2>/dev/null || { echo "python3-xlib is not installed"; exit 1; }
# Wine as ./test and ./run have it: the prefix named by SHEETRELAY_WINE_PREFIX (default "bench"),
# made once, its server kept running and warm, its desktop started, the crash debugger off; a
# private Xvfb when there is no display. Stopped when the script ends.
source "$root/scripts/common.sh"
source "$root/scripts/wine-env.sh"
wine_session_start "${SHEETRELAY_WINE_PREFIX:-bench}" if-needed
wine=$WINE64
work=$(mktemp -d)
pids=""
program_pid=""
# Runs under `set -e`: nothing in it may fail, or Wine and Xvfb would outlive the script.
finish() {
  [ -n "$program_pid" ] && { kill "$program_pid" 2>/dev/null || true; }
  for pid in $pids; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
  wine_session_stop
}
trap finish EXIT
echo "display $DISPLAY, Wine prefix $WINEPREFIX; the machine's other load is not controlled"

now() { date +%s.%N; }
win() { printf 'Z:%s' "$1" | tr / '\\'; }
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
# percentile P: the nearest-rank percentile of the numbers on standard input.
percentile() { grep -v '^$' | sort -n | awk -v p="$1" '{a[NR]=$1} END {r = int((p * NR + 99) / 100); if (r < 1) r = 1; print a[r]}'; }

# run_with PROFILE EXE: the command that starts EXE under Wine with PROFILE as the user's profile
# folder (Wine sets the profile variable itself when a process starts; profilerun sets it for the
# program) and waits for it.
runner="$build/tests/app/profilerun.exe"
[ -f "$runner" ] || { echo "no $runner"; exit 1; }
run_with() { echo "$wine" "$runner" "$(win "$1")" "$(win "$2")"; }
# settings PROFILE PORT: a settings file naming an archive on PORT, and a free port of our own.
settings() {
  mkdir -p "$1"
  printf '{"ipAddress": "127.0.0.1", "port": %s, "aeTitle": "ARCHIVE", "thisPort": %s, "thisAETitle": "SHEETRELAY"}\n' \
    "$2" "$(free_port)" >"$1/sheetrelay.ini"
}
start_program() {
  $(run_with "$1" "$program") </dev/null >"$work/program.txt" 2>&1 9>&- &
  program_pid=$!
}
# end_program: waits (60 s at most) for the program to end, then kills it; says so when it had
# to, or when it ended with another code than 0.
end_program() {
  local i=0 status=0
  while kill -0 "$program_pid" 2>/dev/null && [ "$i" -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
  if kill "$program_pid" 2>/dev/null; then echo "the program did not end within 60 s: killed"; fi
  wait "$program_pid" 2>/dev/null || status=$?
  [ "$status" = 0 ] || echo "the program ended with $status"
  program_pid=""
}
# literal TEXT: TEXT as a regular expression that matches it alone (xdotool's names are
# extended regular expressions: "image(s)" would match "images" only).
literal() { printf '%s' "$1" | sed 's/[][\\.*^$+?(){}|]/\\&/g'; }
# find_window TITLE: the viewable X window named exactly TITLE (60 s at most).
find_window() {
  for i in $(seq 1 600); do
    for id in $(xdotool search --name "^$(literal "$1")\$" 2>/dev/null); do
      xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
# viewable PATTERN: a viewable X window's name matches the extended regular expression PATTERN.
viewable() {
  for id in $(xdotool search --name "$1" 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
                            /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}
# point_into ID: the pointer rests on the window's caption (no window manager: the keyboard
# follows the pointer).
point_into() {
  set -- $(geometry "$1")
  xdotool mousemove --sync $(($1 + $3 - 60)) $(($2 + 8))
  sleep 0.2
}
# client_origin ID: cx, cy, where the main window's 780 x 424 client starts inside its X window.
client_origin() {
  set -- $(geometry "$1")
  cx=$((($3 - 780) / 2)); cy=$(($4 - 424 - cx))
}
# green_in_log ID: the log's status cell shows 0x008000 somewhere.
green_in_log() {
  /usr/bin/import -silent -window "$1" "$work/log.png" 2>/dev/null || return 1
  /usr/bin/convert "$work/log.png" -crop "404x76+$((cx + 16))+$((cy + 328))" +repage -alpha off -depth 8 txt:- 2>/dev/null |
    grep -qi "#008000"
}
# load_pages FOLDER NAMES: F8 in the main window, the folder entered, then the names (quoted when
# there are several) chosen at once.
load_pages() {
  point_into "$main"
  xdotool key F8
  dialog=$(find_window "Please select image(s) to send") || { echo "no file dialog"; exit 1; }
  point_into "$dialog"
  xdotool type --delay 20 "$(win "$1")"
  xdotool key Return
  sleep 1
  xdotool key ctrl+a
  xdotool type --delay 10 "$2"
  xdotool key Return
  for i in $(seq 1 1200); do viewable "^Please select image" || return 0; sleep 0.1; done
  echo "the file dialog stays"; exit 1
}
