# Shared by the GUI benchmarks (guiSend.sh, guiResponse.sh); sourced, with `root` set. Builds the
# tree timed and says which, sets Wine up on the benchmarks' prefix, starts a private Xvfb when
# there is no display, and keeps one Wine process open throughout, so that no round pays for
# starting the Wine server. Every wait is bounded.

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
export WINEPREFIX="${WINEPREFIX:-${SHEETRELAY_CACHE:-$HOME/.cache/sheetrelay}/wine/bench}" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
pids=""
program_pid=""
xvfb=""
finish() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  for pid in $pids; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" </dev/null >/dev/null 2>&1 &
  xvfb=$!
  for i in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
  DISPLAY=:$(head -n 1 "$work/display")
  export DISPLAY
fi
echo "display $DISPLAY; the machine's other load is not controlled"
"$wine" "$build/tests/dicom/dicomtool.exe" listen "$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')" IDLE 3600 >/dev/null 2>&1 &
pids="$pids $!"
sleep 1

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
  $(run_with "$1" "$program") </dev/null >"$work/program.txt" 2>&1 &
  program_pid=$!
}
end_program() {
  i=0
  while kill -0 "$program_pid" 2>/dev/null && [ "$i" -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
  kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
  program_pid=""
}
# find_window TITLE: the viewable X window named exactly TITLE (60 s at most).
find_window() {
  for i in $(seq 1 600); do
    for id in $(xdotool search --name "^$1\$" 2>/dev/null); do
      xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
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
