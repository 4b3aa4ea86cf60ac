#!/bin/sh
# Benchmark (not a test): sending from the image queue against dcmtk's storescu on loopback.
#   bench/queueStore.sh [ROUNDS]   (default 3)
# Each round queues 20 A4 pages (2480 x 3508 at 300 dpi) with `queuetool add` (the queuing time),
# then sends them from the queue to `storescp --ignore` with `queuetool send --until-empty`, and
# storescu sends the 20 files `queuetool write` made of the same pages. The headline ratio is our
# send against storescu's whole run: our send is timed by the tool itself, from starting the
# sender to its end with the association released, because in the program the sender is a thread
# of the running program and never pays for starting a process (under Wine a program that loads
# user32 and gdi32, as the tool does, takes about a third of a second to start). The tool's whole
# run, start-up included, and its start-up alone are printed beside it, with the median queuing
# time and the sender's peak memory. A Wine process stays open through the rounds, so that no
# round pays for starting the Wine server.
# The sender's peak memory is the sending process's own peak working set (queuetool send prints
# it), the highest of the rounds; under Wine it is the process's peak resident set, which
# /usr/bin/time measures of the same process from outside (printed beside it, as a check). It
# counts Wine's and the runtime's own memory too: the peak of the tool started with nothing to
# do is printed apart, and so is what two A4 pages of four-byte pixels take.
set -eu
rounds="${1:-3}"
root=$(cd "$(dirname "$0")/.." && pwd)
# The tree timed: the x86_64 Release build (-O2) that operators run, built now if needed
# (SHEETRELAY_BUILD_TYPE=Debug times the Debug build).
built=$("$root/scripts/bench-build.sh") || { echo "the build failed"; exit 1; }
build=${built#* }
echo "timing the x86_64 ${built%% *} build in $build"
tool="$build/tests/app/queuetool.exe"
keeper="$build/tests/dicom/dicomtool.exe"
export WINEPREFIX="${WINEPREFIX:-${SHEETRELAY_CACHE:-$HOME/.cache/sheetrelay}/wine/bench}" WINEARCH=win64 WINEDEBUG=-all
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
queue="$work/queue"; mkdir -p "$queue" "$work/files"
winqueue="Z:$(echo "$queue" | tr / '\\')"
scp=""
keep=""
trap '[ -n "$scp" ] && kill "$scp" 2>/dev/null; [ -n "$keep" ] && kill "$keep" 2>/dev/null; rm -rf "$work"' EXIT
port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000 ))
storescp --ignore -aet ARCHIVE "$port" >/dev/null 2>&1 &
scp=$!
"$wine" "$keeper" listen "$((port + 1))" IDLE 3600 >/dev/null 2>&1 &
keep=$!
sleep 1

now() { date +%s.%N; }
add() { "$wine" "$tool" add "$winqueue" --studies 1 --pages 20 --rows 3508 --cols 2480 >"$work/add.txt" 2>&1 \
  || { cat "$work/add.txt"; echo "queuing failed"; exit 1; }; }
ours=""; whole=""; theirs=""; queuing=""; starts=""; peak=0; own=0; idle=0
for r in $(seq 1 "$rounds"); do
  start=$(now)
  add
  queuing="$queuing $(echo "$(now) - $start" | bc)"
  if [ "$r" = 1 ]; then
    "$wine" "$tool" write "$winqueue" "Z:$(echo "$work/files" | tr / '\\')" >/dev/null
  fi
  start=$(now)
  /usr/bin/time -f %M -o "$work/mem" "$wine" "$tool" send "$winqueue" 127.0.0.1 "$port" ARCHIVE SHEETRELAY \
    --until-empty >"$work/ours.txt" 2>&1 || { cat "$work/ours.txt"; echo "our send failed"; exit 1; }
  whole="$whole $(echo "$(now) - $start" | bc)"
  grep -q "^SUCCESS" "$work/ours.txt" || { cat "$work/ours.txt"; echo "the study was not sent"; exit 1; }
  s=$(sed -n 's/^SEND SECONDS \([0-9.]*\).*/\1/p' "$work/ours.txt")
  [ -n "$s" ] || { cat "$work/ours.txt"; echo "the sender did not print its time"; exit 1; }
  ours="$ours $s"
  kb=$(cat "$work/mem"); [ "$kb" -gt "$peak" ] && peak=$kb
  kb=$(sed -n 's/^PEAK WORKING SET \([0-9]*\).*/\1/p' "$work/ours.txt")
  [ -n "$kb" ] || { cat "$work/ours.txt"; echo "the sender did not print its peak working set"; exit 1; }
  [ "$kb" -gt "$own" ] && own=$kb
  start=$(now)
  storescu -aec ARCHIVE 127.0.0.1 "$port" "$work"/files/*.dcm >"$work/theirs.txt" 2>&1 \
    || { cat "$work/theirs.txt"; echo "storescu failed"; exit 1; }
  theirs="$theirs $(echo "$(now) - $start" | bc)"
  start=$(now)
  /usr/bin/time -f %M -o "$work/mem" "$wine" "$tool" >/dev/null 2>&1 || true
  starts="$starts $(echo "$(now) - $start" | bc)"
  kb=$(tail -n 1 "$work/mem"); [ "$kb" -gt "$idle" ] && idle=$kb
  echo "round $r: queuing $(echo "$queuing" | awk '{print $NF}') s, send $(echo "$ours" | awk '{print $NF}') s (the tool's run $(echo "$whole" | awk '{print $NF}') s), storescu $(echo "$theirs" | awk '{print $NF}') s"
done
median() { echo "$1" | tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
m1=$(median "$ours"); m2=$(median "$theirs"); m3=$(median "$whole")
echo "median queue send:       $m1 s (timed by the sender's process)"
echo "median storescu:         $m2 s"
echo "ratio (ours / storescu): $(echo "scale=2; $m1 / $m2" | bc)"
echo "median run of queuetool send, its start-up included: $m3 s (ratio to storescu $(echo "scale=2; $m3 / $m2" | bc))"
echo "median queuing (20 pages): $(median "$queuing") s"
echo "of which starting queuetool under Wine (median): $(median "$starts") s"
echo "the sender's peak memory: $((own / 1024)) MiB (its peak working set; its peak resident set seen by time: $((peak / 1024)) MiB)"
echo "of which queuetool started with nothing to do: $((idle / 1024)) MiB; two A4 pages of 4-byte pixels: $((2480 * 3508 * 4 * 2 / 1048576)) MiB"
