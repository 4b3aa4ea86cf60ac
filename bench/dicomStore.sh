#!/bin/sh
# Benchmark (not a test): our C-Store send path against dcmtk's storescu on loopback.
#   bench/dicomStore.sh [ROUNDS]   (default 3)
# Each round sends 20 pages of 2480 x 3508 RGB (an A4 page at 300 dpi) to `storescp --ignore`:
# once with `dicomtool store --count 20` under Wine, once with storescu sending 20 files that
# `dicomtool write` made. Prints the median wall times, their ratio and our peak memory.
# A Wine process stays open through the rounds, so that no round pays for starting the Wine
# server (seconds on a cold prefix); what starting the tool itself costs is printed apart.
set -eu
rounds="${1:-3}"
root=$(cd "$(dirname "$0")/.." && pwd)
# The tree timed: the x86_64 Release build (-O2) that operators run, built now if needed
# (SHEETRELAY_BUILD_TYPE=Debug times the Debug build).
built=$("$root/scripts/bench-build.sh") || { echo "the build failed"; exit 1; }
build=${built#* }
echo "timing the x86_64 ${built%% *} build in $build"
tool="$build/tests/dicom/dicomtool.exe"
export WINEPREFIX="${WINEPREFIX:-${SHEETRELAY_CACHE:-$HOME/.cache/sheetrelay}/wine/bench}" WINEARCH=win64 WINEDEBUG=-all
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
scp=""
keep=""
trap '[ -n "$scp" ] && kill "$scp" 2>/dev/null; [ -n "$keep" ] && kill "$keep" 2>/dev/null; rm -rf "$work"' EXIT
port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000 ))
storescp --ignore -aet ARCHIVE "$port" >/dev/null 2>&1 &
scp=$!
"$wine" "$tool" listen "$((port + 1))" IDLE 3600 >/dev/null 2>&1 &
keep=$!
sleep 1

for i in $(seq 1 20); do
  "$wine" "$tool" write "$work/page$i.dcm" 3508 2480 --explicit >/dev/null
done

now() { date +%s.%N; }
ours=""; theirs=""; starts=""; peak=0
for r in $(seq 1 "$rounds"); do
  start=$(now)
  /usr/bin/time -f %M -o "$work/mem" "$wine" "$tool" store 127.0.0.1 "$port" ARCHIVE SHEETRELAY 3508 2480 --count 20 \
    >"$work/ours.txt" 2>&1 || { cat "$work/ours.txt"; echo "our store failed"; exit 1; }
  ours="$ours $(echo "$(now) - $start" | bc)"
  kb=$(cat "$work/mem"); [ "$kb" -gt "$peak" ] && peak=$kb
  start=$(now)
  storescu -aec ARCHIVE 127.0.0.1 "$port" "$work"/page*.dcm >"$work/theirs.txt" 2>&1 \
    || { cat "$work/theirs.txt"; echo "storescu failed"; exit 1; }
  theirs="$theirs $(echo "$(now) - $start" | bc)"
  start=$(now)
  "$wine" "$tool" >/dev/null 2>&1 || true
  starts="$starts $(echo "$(now) - $start" | bc)"
  echo "round $r: dicomtool $(echo "$ours" | awk '{print $NF}') s, storescu $(echo "$theirs" | awk '{print $NF}') s"
done
median() { echo "$1" | tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
m1=$(median "$ours"); m2=$(median "$theirs")
echo "median dicomtool store: $m1 s"
echo "median storescu:        $m2 s"
echo "ratio (ours / storescu): $(echo "scale=2; $m1 / $m2" | bc)"
echo "of which starting dicomtool under Wine (median): $(median "$starts") s"
echo "our peak memory: $((peak / 1024)) MiB"
