#!/bin/sh
# Benchmark (not a test): C-Echo associations served by the GUI main loop, against storescp.
#   bench/guiLoopEcho.sh [COUNT]   (default 200)
# Our listener runs as `dicomtool listen-loop`: a GuiApplication on the Test interface driver
# whose idle Main serves a shared DICOMService, sleeping at most 54 ms per wait as under Win32.
# dcmtk's echoscu makes COUNT associations (one C-Echo each) to it, then COUNT to `storescp`.
# Prints the median time of one association against each and their ratio: what the loop's wake-up
# through the network thread and the GUI semaphore costs over a listener that serves on its own.
set -eu
count="${1:-200}"
root=$(cd "$(dirname "$0")/.." && pwd)
# The tree timed: the x86_64 Release build (-O2) that operators run, built now if needed
# (SHEETRELAY_BUILD_TYPE=Debug times the Debug build).
built=$("$root/scripts/bench-build.sh") || { echo "the build failed"; exit 1; }
build=${built#* }
echo "timing the x86_64 ${built%% *} build in $build"
tool="$build/tests/dicom/dicomtool.exe"
command -v echoscu >/dev/null && command -v storescp >/dev/null || { echo "dcmtk is not installed"; exit 1; }
export WINEPREFIX="${WINEPREFIX:-${SHEETRELAY_CACHE:-$HOME/.cache/sheetrelay}/wine/bench}" WINEARCH=win64 WINEDEBUG=-all
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
ours=""
scp=""
trap '[ -n "$ours" ] && kill "$ours" 2>/dev/null; [ -n "$scp" ] && kill "$scp" 2>/dev/null; rm -rf "$work"' EXIT
port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000 ))

"$wine" "$tool" listen-loop "$port" SHEETRELAY 3600 >"$work/listener.txt" 2>&1 &
ours=$!
storescp -aet ARCHIVE "$((port + 1))" >/dev/null 2>&1 &
scp=$!
for i in $(seq 1 300); do
  grep -q "Listening on port" "$work/listener.txt" 2>/dev/null && break
  sleep 0.1
done
grep -q "Listening on port" "$work/listener.txt" || { cat "$work/listener.txt"; echo "the listener did not start"; exit 1; }

now() { date +%s.%N; }
# COUNT associations to title $1 on port $2; one time per association in file $3.
run() {
  : >"$3"
  for i in $(seq 1 "$count"); do
    start=$(now)
    echoscu -aec "$1" 127.0.0.1 "$2" >/dev/null 2>&1 || { echo "echoscu to $1 failed"; exit 1; }
    echo "$(now) - $start" | bc >>"$3"
  done
}
median() { sort -n "$1" | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
run SHEETRELAY "$port" "$work/loop"
run ARCHIVE "$((port + 1))" "$work/storescp"
m1=$(median "$work/loop"); m2=$(median "$work/storescp")
echo "associations: $count each"
echo "median echoscu to the main loop's listener: $m1 s"
echo "median echoscu to storescp:                 $m2 s"
echo "ratio (main loop / storescp): $(echo "scale=2; $m1 / $m2" | bc)"
