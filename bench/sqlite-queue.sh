#!/usr/bin/env bash
# Benchmark: 10,000 page rows inserted in one transaction, then found by their study (1,000
# searches of 10 rows), once through the SQLite driver under Wine and once by the sqlite3 shell,
# in the same run. Prints both times and their ratio.
#   bench/sqlite-queue.sh [build folder]   (default: the x86_64 Release tree, built now if needed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -n ${1:-} ]]; then
  build=$1
  echo "timing the build in $build"
else
  # The x86_64 Release build (-O2) that operators run (SHEETRELAY_BUILD_TYPE=Debug: the Debug one).
  built=$("$root/scripts/bench-build.sh") || { echo "the build failed"; exit 1; }
  build=${built#* }
  echo "timing the x86_64 ${built%% *} build in $build"
fi
exe=$build/bench/sqlite_queue_bench.exe
[[ -x $exe || -f $exe ]] || { echo "no $exe: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX=${SHEETRELAY_CACHE:-$HOME/.cache/sheetrelay}/wine/bench WINEARCH=win64 WINEDEBUG=-all

driver=$(/usr/lib/wine/wine64 "$exe" "Z:${work//\//\\}")
echo "driver (under Wine):"
echo "$driver" | sed 's/^/  /'
driver_insert=$(awk '/^insert/ {print $2}' <<<"$driver")
driver_find=$(awk '/^find/ {print $2}' <<<"$driver")

# The same work for the shell: one transaction of inserts, then a query per study.
{
  echo "CREATE TABLE ImageEntries(\`Image UID\` TEXT, Study INTEGER);"
  echo ".timer off"
} >"$work/create.sql"
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
with open(f"{work}/insert.sql", "w") as f:
    f.write("BEGIN;\n")
    for i in range(10000):
        s = i // 10
        f.write(f"INSERT INTO ImageEntries VALUES ('1.2.{s}.{i % 10 + 1}', {s});\n")
    f.write("COMMIT;\n")
with open(f"{work}/find.sql", "w") as f:
    for s in range(1000):
        f.write(f"SELECT ROWID, * FROM ImageEntries WHERE Study = {s} ORDER BY ROWID;\n")
PY
sqlite3 "$work/shell.sqlite" <"$work/create.sql"
ms() { date +%s%N; }
t0=$(ms); sqlite3 "$work/shell.sqlite" <"$work/insert.sql"
t1=$(ms); sqlite3 "$work/shell.sqlite" <"$work/find.sql" >/dev/null
t2=$(ms)
shell_insert=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
shell_find=$(awk -v a="$t1" -v b="$t2" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
echo "sqlite3 shell:"
echo "  insert $shell_insert"
echo "  find $shell_find"
awk -v di="$driver_insert" -v df="$driver_find" -v si="$shell_insert" -v sf="$shell_find" 'BEGIN {
  printf "ratio driver/shell: insert %.2f, find %.2f\n", di / si, df / sf }'
