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
rounds="${SHEETRELAY_STRESS_RUNS:-3}"; seed="${SHEETRELAY_STRESS_SEED:-29}"
pages=3
work=$(mktemp -d)
queue="$work/queue"; mkdir -p "$queue" "$work/in"
winqueue="Z:$(echo "$queue" | tr / '\\')"
scp=""; job=""
finish() {
  [ -n "$job" ] && kill -9 "$job" 2>/dev/null
  [ -n "$scp" ] && kill "$scp" 2>/dev/null && wait "$scp" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000 ))
fail() { echo "round $round: $1 (seed $seed)"; tail -20 "$work/log.txt"; exit 1; }
echo "seed $seed, $rounds rounds"

# A number in [0, $1) from the seeded sequence.
state=$seed
random() { state=$(( (state * 1103515245 + 12345) % 2147483648 )); echo $(( state / 65536 % $1 )); }

storescp -aet ARCHIVE --output-directory "$work/in" "$port" >/dev/null 2>&1 &
scp=$!
sleep 1

# Runs queuetool with its arguments and kills it after $1 tenths of a second.
run_killed() {
  tenths=$1; shift
  "$emulator" "$tool" "$@" >>"$work/log.txt" 2>&1 &
  job=$!
  i=0
  while [ $i -lt "$tenths" ] && kill -0 "$job" 2>/dev/null; do sleep 0.1; i=$((i + 1)); done
  kill -9 "$job" 2>/dev/null
  wait "$job" 2>/dev/null
  job=""
}
check() {
  [ ! -f "$queue/queue.sqlite" ] && return 0
  # The killed program's locks go with it once Wine has seen it end: a locked file is asked again.
  for i in $(seq 1 50); do
    result=$(sqlite3 "$queue/queue.sqlite" 'PRAGMA integrity_check;' 2>&1)
    case "$result" in *locked*) sleep 0.1 ;; *) break ;; esac
  done
  [ "$result" = ok ] || fail "integrity check: $result"
  rm -rf "$work/written"; mkdir "$work/written"
  "$emulator" "$tool" write "$winqueue" "Z:$(echo "$work/written" | tr / '\\')" >"$work/write.txt" 2>&1 \
    || { cat "$work/write.txt"; fail "the queue does not open whole"; }
}

round=0
while [ $round -lt "$rounds" ]; do
  round=$((round + 1))
  run_killed $(( 2 + $(random 25) )) add "$winqueue" --studies $(( 1 + $(random 6) )) --pages $pages --rows 600 --cols 501
  check
  run_killed $(( 2 + $(random 30) )) send "$winqueue" 127.0.0.1 "$port" ARCHIVE SHEETRELAY
  check
done
round=last
# Bounded, so that a queue that never empties fails here with its log rather than at ctest's time-out.
timeout 60 "$emulator" "$tool" send "$winqueue" 127.0.0.1 "$port" ARCHIVE SHEETRELAY --until-empty >>"$work/log.txt" 2>&1
status=$?
[ $status -eq 124 ] && fail "the last send did not empty the queue within 60 s: $(sqlite3 "$queue/queue.sqlite" \
  'SELECT COUNT(*) FROM StudyEntries; SELECT COUNT(*) FROM ImageEntries;' 2>&1 | tr '\n' ' ')rows left"
[ $status -eq 0 ] || fail "the last send failed"
[ "$(sqlite3 "$queue/queue.sqlite" 'SELECT COUNT(*) FROM StudyEntries; SELECT COUNT(*) FROM ImageEntries;' | tr '\n' ' ')" = "0 0 " ] \
  || fail "rows left"
sleep 1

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
