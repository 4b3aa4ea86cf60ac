# Shared by the image queue's crash tests (sourced, never run): the queue folder, dcmtk's storescp
# on a random port of 127.0.0.1, the seeded random numbers, queuetool run and killed after a while,
# the checks after each kill, and the last send that must empty the queue. The caller sets
# `emulator`, `tool` and `default_seed` before sourcing it, then runs its rounds and `last_send`.
# On a failure the work folder (the queue, what storescp received, the whole log in log.txt) is
# kept, and its place printed.

. "$(dirname "$0")/../common/runCount.sh"; run_count rounds SHEETRELAY_STRESS_RUNS 3 && setting_number seed SHEETRELAY_STRESS_SEED "$default_seed" || exit 1
pages=3
work=$(mktemp -d)
queue="$work/queue"; mkdir -p "$queue" "$work/in"
winqueue="Z:$(echo "$queue" | tr / '\\')"
scp=""; job=""; failed=""
finish() {
  [ -n "$job" ] && kill -9 "$job" 2>/dev/null
  [ -n "$scp" ] && kill "$scp" 2>/dev/null && wait "$scp" 2>/dev/null
  if [ -n "$failed" ]; then echo "kept: the work folder $work, its whole log $work/log.txt"; else rm -rf "$work"; fi
}
trap finish EXIT
port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000 ))
fail() { failed=1; echo "round $round: $1 (seed $seed)"; tail -30 "$work/log.txt"; exit 1; }
echo "seed $seed, $rounds rounds"

# The next number of the seeded sequence, in [0, $1), into $r. Never called inside $(...): a
# subshell's step of the sequence would be lost, and every round would draw the same numbers.
state=$seed
random() { state=$(( (state * 1103515245 + 12345) % 2147483648 )); r=$(( state / 65536 % $1 )); }

# One process per association (--fork): a killed queuetool's association, which Wine may hold
# open a while, never keeps the next run waiting; a dead one ends after 30 s without a message.
storescp --fork -td 30 -aet ARCHIVE --output-directory "$work/in" "$port" >/dev/null 2>&1 &
scp=$!
sleep 1

# queuetool run, and killed a while after it printed a given line: run_killed TENTHS MARK ARGUMENTS.
. "$(dirname "$0")/../common/startedRun.sh"
. "$(dirname "$0")/../common/endedRun.sh"
. "$(dirname "$0")/killedRun.sh"
# Fails unless the last run queued at least one study: a round that queues nothing checks nothing.
queued_some() {
  n=$(tr -d '\r' <"$work/run.txt" | grep -c '^QUEUED ')
  [ "$n" -gt 0 ] || fail "the round queued nothing"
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
  # A torn page file could overflow the stack, which Wine ends with 0: the tool's last line tells.
  finished_run queuetool "$work/write.txt" "$emulator" "$tool" write "$winqueue" "Z:$(echo "$work/written" | tr / '\\')" \
    || { cat "$work/write.txt"; fail "the queue does not open whole"; }
}

# The send that must empty the queue, bounded so that a queue that never empties fails here with
# its log rather than at ctest's time-out.
last_send() {
  round=last
  started_run "$work/last.txt" timeout 60 "$emulator" "$tool" send "$winqueue" 127.0.0.1 "$port" ARCHIVE SHEETRELAY --until-empty
  status=$?
  cat "$work/last.txt" >>"$work/log.txt"
  [ $status -eq 124 ] && fail "the last send did not empty the queue within 60 s: $(sqlite3 "$queue/queue.sqlite" \
    'SELECT COUNT(*) FROM StudyEntries; SELECT COUNT(*) FROM ImageEntries;' 2>&1 | tr '\n' ' ')rows left"
  ended_on_own_path queuetool "$work/last.txt" "queuetool: exit code 0" $status || fail "the last send failed"
  [ "$(sqlite3 "$queue/queue.sqlite" 'SELECT COUNT(*) FROM StudyEntries; SELECT COUNT(*) FROM ImageEntries;' | tr '\n' ' ')" = "0 0 " ] \
    || fail "rows left"
  sleep 1
}
