#!/bin/sh
# Crash safety of cancelling and queuing again: queuetool churn (the sender running while studies
# of two patients are queued in turn and every Doe^Jane study is cancelled, before, between or
# during its pages) killed with SIGKILL at random moments, round after round, against dcmtk's
# storescp on 127.0.0.1.
#   queueCancelCrash.sh EMULATOR QUEUETOOL
# SHEETRELAY_STRESS_RUNS rounds (default 3); SHEETRELAY_STRESS_SEED the seed (default 45). After
# every kill the database passes sqlite3's integrity check and the queue opens with every page
# file its rows name; a last send empties both tables. Then every page storescp has went under
# its own study (its SOP Instance UID, Series and Study Instance UIDs name one study) and that
# study's patient, and every study queued and never cancelled arrived whole. Exits 77 (skipped)
# without dcmtk or sqlite3.
set -u
emulator="$1"; tool="$2"
for t in storescp dcmdump sqlite3 awk; do command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }; done
default_seed=45
. "$(dirname "$0")/queueCrashKit.sh"

round=0
while [ $round -lt "$rounds" ]; do
  round=$((round + 1))
  random 40; tenths=$(( 5 + r )); random 5; studies=$(( 2 + r )); random 100000; churn_seed=$r
  run_killed $tenths QUEUED churn "$winqueue" 127.0.0.1 "$port" ARCHIVE SHEETRELAY \
    --studies $studies --pages $pages --rows 600 --cols 501 --seed "$churn_seed" || fail "queuetool churn ended before its kill"
  queued_some
  check
done
last_send

tr -d '\r' <"$work/log.txt" >"$work/lines.txt"
sed -n 's/^PATIENT //p' "$work/lines.txt" | sort -u >"$work/patients.txt"
sed -n 's/^CANCELLING //p' "$work/lines.txt" | sort -u >"$work/cancelling.txt"
sed -n 's/^QUEUED //p' "$work/lines.txt" | sort -u >"$work/queued.txt"
# The value of the attribute $1 (as "gggg,eeee") in dump.txt.
value() { grep -F "($1)" "$work/dump.txt" | head -1 | sed 's/^[^[]*\[\([^]]*\)\].*/\1/'; }
# Every page under its own study and patient.
for file in "$work/in"/*; do
  [ -f "$file" ] || continue
  dcmdump -q "$file" >"$work/dump.txt" 2>&1 || fail "dcmdump failed on $file"
  sop=$(value 0008,0018); series=$(value 0020,000e); study=$(value 0020,000d); name=$(value 0010,0010)
  added=${sop%.*}
  [ "$series" = "$added.0" ] && [ "$study" = "$added" ] || fail "page $sop went under series $series, study $study"
  known=$(awk -v u="$added" '$1 == u {print $2}' "$work/patients.txt")
  [ -z "$known" ] || [ "$known" = "$name" ] || fail "page $sop of $known's study went as $name"
done
ls "$work/in" | sed 's/^SC\.//' >"$work/received.txt"
# Every study queued and never cancelled arrived whole; none of its page files is left unsent.
while read -r uid; do
  grep -qx "$uid" "$work/cancelling.txt" && continue
  for v in $(seq 1 $pages); do
    grep -qx "$uid.$v" "$work/received.txt" || fail "page $v of study $uid, never cancelled, did not arrive"
  done
done <"$work/queued.txt"
echo "$(wc -l <"$work/queued.txt") studies queued, $(grep -c '^CANCELLED ' "$work/lines.txt") cancelled, $(wc -l <"$work/received.txt") pages received, $(ls "$queue" | grep -c '\.image$') spare files"
exit 0
