#!/bin/sh
# Crash safety of the image queue: queuetool add and send, killed with SIGKILL at random moments,
# round after round, against dcmtk's storescp on 127.0.0.1.
#   queueCrash.sh EMULATOR QUEUETOOL
# SHEETRELAY_STRESS_RUNS rounds (default 3); SHEETRELAY_STRESS_SEED the seed (default 29). After
# every kill the database passes sqlite3's integrity check and the queue opens with every page
# file its rows name; a last send empties both tables. Then every study printed QUEUED arrived
# whole, every study storescp saw has all its pages, and a page file left over belongs to a study
# cut before its commit or to a page storescp has. Exits 77 (skipped) without dcmtk or sqlite3.
set -u
emulator="$1"; tool="$2"
for t in storescp sqlite3 awk; do command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }; done
default_seed=29
. "$(dirname "$0")/queueCrashKit.sh"

round=0
while [ $round -lt "$rounds" ]; do
  round=$((round + 1))
  random 25; tenths=$(( 2 + r )); random 6; studies=$(( 1 + r ))
  run_killed $tenths QUEUED add "$winqueue" --studies $studies --pages $pages --rows 600 --cols 501 || fail "queuetool add ended before its kill"
  queued_some
  check
  random 30
  run_killed $(( 2 + r )) PENDING send "$winqueue" 127.0.0.1 "$port" ARCHIVE SHEETRELAY ||
    fail "queuetool send ended before its kill"
  check
done
last_send

tr -d '\r' <"$work/log.txt" | sed -n 's/^QUEUED //p' | sort -u >"$work/queued.txt"
ls "$work/in" | sed 's/^SC\.//' >"$work/received.txt"
# Studies storescp saw, with their page counts.
sed 's/\.[0-9]*$//' "$work/received.txt" | sort | uniq -c | awk '{print $2, $1}' >"$work/studies.txt"
while read -r uid; do
  grep -q "^$uid $pages\$" "$work/studies.txt" || fail "study $uid was printed QUEUED but did not arrive whole"
done <"$work/queued.txt"
awk -v p=$pages '$2 != p {print}' "$work/studies.txt" | grep -q . && fail "a study arrived without all its pages"
for file in $(ls "$queue" | grep '\.image$'); do
  page=${file%.image}; study=${page%.*}
  grep -qx "$page" "$work/received.txt" && continue
  grep -qx "$study" "$work/queued.txt" && fail "spare file $file of a queued study that storescp lacks"
  grep -q "^$study " "$work/studies.txt" && fail "spare file $file of a study storescp has in part"
done
echo "$(wc -l <"$work/queued.txt") studies queued, $(wc -l <"$work/studies.txt") received, $(ls "$queue" | grep -c '\.image$') spare files"
exit 0
