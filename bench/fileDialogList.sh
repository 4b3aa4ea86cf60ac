#!/bin/sh
# Benchmark (not a test): a folder of 20,000 files (every tenth with a name in other scripts) listed
# and sorted by the file dialog, against `cmd /c dir /b /on` of the same folder under the same Wine
# in the same run. Prints the median of the rounds for each and our ratio.
#   bench/fileDialogList.sh [files] [rounds]
# Our time is taken inside the program (Wine's start-up is not in it); cmd's includes starting
# cmd under Wine, so a small folder favours us.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
files=${1:-20000}
rounds=${2:-5}
built=$("$root/scripts/bench-build.sh") || { echo "the build failed"; exit 1; }
build=${built#* }
echo "timing the x86_64 ${built%% *} build in $build"
exe=$build/bench/file_dialog_list_bench.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work" "$files" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    name = ("Bericht-%05d-\u00fc\u0141\u03a9\u65e5\u672c.txt" if i % 10 == 0 else "page-%05d.PNG") % i
    open(os.path.join(folder, name), "wb").close()
PY

export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/sheetrelay/wine/bench} WINEARCH=win64 WINEDEBUG=-all
folder=$(winepath -w "$work" 2>/dev/null || echo "Z:$work")
measured=$(/usr/lib/wine/wine64 "$exe" "$rounds" "$folder")
ours=$(printf '%s\n' "$measured" | awk '/^list/ {print $2}')
lookin=$(printf '%s\n' "$measured" | awk '/^lookin/ {print $2}')
drives=$(printf '%s\n' "$measured" | awk '/^drives/ {print $2}')
theirs=$(/usr/bin/python3 - "$folder" "$rounds" <<'PY'
import subprocess, sys, time
folder, rounds = sys.argv[1], int(sys.argv[2])
times = []
for _ in range(rounds):
    start = time.perf_counter()
    subprocess.run(["/usr/lib/wine/wine64", "cmd", "/c", "dir", "/b", "/on", folder], check=True,
                   stdout=subprocess.DEVNULL)
    times.append((time.perf_counter() - start) * 1000)
print("%.1f" % sorted(times)[len(times) // 2])
PY
)
echo "$files files, median of $rounds rounds (ms)"
echo "listed and sorted by the file dialog: ours $ours"
echo "the look-in tree that each listing rebuilds: $lookin with the drives kept, $drives with the drives and their labels read again"
echo "cmd /c dir /b /on: $theirs"
/usr/bin/python3 -c "print('ratio ours / dir: %.2f' % ($ours / $theirs))"
