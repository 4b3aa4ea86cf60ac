#!/bin/sh
# Benchmark (not a test): a queue log of 100,000 rows (name, date and time, status) in a list box,
# added, sorted by name and by time (descending) and scrolled to 200 pages, and the same rows listed
# from an SQLite table through the table's GUIListBoxAddRows and sorted; in the same run the
# sqlite3 shell's ORDER BY on that table and sort -s on its rows. Prints the medians of each step
# (ms) and our ratios to the shell's and to sort's.
#   bench/listBox.sh [runs]
# Our times are taken inside the program (Wine's start-up is not in them); the shell's and sort's
# include starting the process and writing the sorted rows.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${1:-3}
built=$("$root/scripts/bench-build.sh") || { echo "the build failed"; exit 1; }
build=${built#* }
echo "timing the x86_64 ${built%% *} build in $build"
exe=$build/bench/list_box_bench.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/sheetrelay/wine/bench} WINEARCH=win64 WINEDEBUG=-all
ours=$(/usr/lib/wine/wine64 "$exe" "$(winepath -w "$work" 2>/dev/null || echo "Z:$work")" "$runs")
echo "$ours"
db=$(ls "$work"/*.sqlite 2>/dev/null | head -n 1)
[ -n "$db" ] || { echo "no database was left in $work"; exit 1; }
sqlite3 -batch "$db" "SELECT Name || '|' || hex(Time) || '|' || Status FROM QueueLog;" > "$work/rows.txt"
theirs=$(/usr/bin/python3 - "$db" "$work" "$runs" <<'PY'
import subprocess, sys, time
db, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
def median(command):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
    return sorted(times)[len(times) // 2]
print("sqliteOrderByName %.1f" % median("sqlite3 -batch '%s' 'SELECT * FROM QueueLog ORDER BY Name;' > /dev/null" % db))
# The column's collation is the program's own type, which the shell does not have: its bytes.
print("sqliteOrderByTime %.1f" % median("sqlite3 -batch '%s' 'SELECT * FROM QueueLog ORDER BY Time COLLATE BINARY DESC;' > /dev/null" % db))
print("sortName %.1f" % median("sort -s -t'|' -k1,1 '%s/rows.txt' > /dev/null" % work))
print("sortTime %.1f" % median("sort -s -r -t'|' -k2,2 '%s/rows.txt' > /dev/null" % work))
PY
)
echo "$theirs"
/usr/bin/python3 - "$ours" "$theirs" <<'PY'
import sys
def read(text):
    return {k: float(v) for k, v in (line.split() for line in text.splitlines() if line.strip())}
ours, theirs = read(sys.argv[1]), read(sys.argv[2])
print("ratio list sort by name / sort -s: %.2f" % (ours["sortName"] / theirs["sortName"]))
print("ratio list sort by time / sort -s: %.2f" % (ours["sortTime"] / theirs["sortTime"]))
print("ratio table listed and sorted by name / sqlite3 ORDER BY: %.2f"
      % ((ours["tableRows"] + ours["tableSortName"]) / theirs["sqliteOrderByName"]))
print("ratio table listed and sorted by time / sqlite3 ORDER BY: %.2f"
      % ((ours["tableRows"] + ours["tableSortTime"]) / theirs["sqliteOrderByTime"]))
PY
