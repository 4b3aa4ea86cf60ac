#!/usr/bin/env bash
# Benchmark (not a test): the table editor's SQL search of a plain text field over a table of
# 100,000 records, timed from the search's start to the end of its listing (inside the program,
# Wine's start-up not in it), against the sqlite3 shell running the same statement with the same
# pattern on the same database (its process start included). Prints both medians (ms) and the ratio.
#   bench/tableSearch.sh [pattern text] [runs]   (default: "ka", 3 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
text=${1:-ka}
runs=${2:-3}
built=$("$root/scripts/bench-build.sh") || { echo "the build failed"; exit 1; }
build=${built#* }
echo "timing the x86_64 ${built%% *} build in $build"
exe=$build/bench/table_search_bench.exe
[[ -x $exe || -f $exe ]] || { echo "no $exe: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX=${SHEETRELAY_CACHE:-$HOME/.cache/sheetrelay}/wine/bench WINEARCH=win64 WINEDEBUG=-all

output=$(/usr/lib/wine/wine64 "$exe" "Z:${work//\//\\}" "$text" "$runs")
statement=$(grep -m1 '^SELECT ' <<<"$output")
ours=$(awk '/^search / {print $2}' <<<"$output")
listed=$(awk '/^listed / {print $2}' <<<"$output")
echo "table editor: $ours ms, $listed records listed"
echo "statement: $statement"
db=$work/records.sqlite
[[ -f $db ]] || { echo "no database was left in $work"; exit 1; }
theirs=$(python3 - "$db" "$statement" "$text" "$runs" <<'PY'
import subprocess, sys, time
db, statement, text, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
literal = "'" + ("%" + text + "%").replace("'", "''") + "'"
sql = statement.replace("?", literal, 1) + ";\n"
times, rows = [], 0
for _ in range(runs):
    start = time.perf_counter()
    out = subprocess.run(["sqlite3", "-batch", db], input=sql.encode(), check=True, capture_output=True).stdout
    times.append((time.perf_counter() - start) * 1000)
    rows = out.count(b"\n")
print("%.1f %d" % (sorted(times)[len(times) // 2], rows))
PY
)
echo "sqlite3 shell: ${theirs%% *} ms, ${theirs##* } rows"
awk -v a="$ours" -v b="${theirs%% *}" 'BEGIN { printf "ratio table editor/shell: %.2f\n", a / b }'
