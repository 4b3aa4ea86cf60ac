# Sourced by the queue's crash kit (queueCrashKit.sh) and the harness's tests of it: a program run
# in the background and killed a while after it printed a given line.
#   run_killed TENTHS MARK ARGUMENTS...
# runs `$emulator $tool ARGUMENTS...` and kills it TENTHS tenths of a second after its output
# first has a line starting with MARK (or after 60 s without one); its output joins log.txt and
# stays in run.txt, both in $work, for the round's checks. A run Wine did not start is started
# once more and listed among the second runs, by startedRun.sh's rule (sourced before). Only the
# kill -9 here is a planned end: a program that ended by itself, before its mark or inside the
# kill window, passes only on its own path with exit code 0 (endedRun.sh, sourced before), its last
# line "<tool>: exit code 0"; otherwise run_killed says how it ended and answers 1. Sets `job`
# while the program runs.
run_killed() {
  tenths=$1; mark=$2; shift 2
  again=""
  while :; do
    begin=$(date +%s%N)
    "$emulator" "$tool" "$@" >"$work/run.txt" 2>&1 &
    job=$!
    i=0
    while [ $i -lt 600 ] && kill -0 "$job" 2>/dev/null && ! tr -d '\r' <"$work/run.txt" | grep -q "^$mark"; do
      sleep 0.1; i=$((i + 1))
    done
    kill -0 "$job" 2>/dev/null && break
    wait "$job"
    code=$?
    ms=$(milliseconds_since "$begin")
    if [ -n "$again" ] || ! start_failed "$code" "$work/run.txt" "$ms"; then job=""; break; fi
    run_twice_noted "$(basename "$0") $(basename "$tool") $*" "$code" "$ms" 2>>"$work/log.txt"
    again=1
  done
  if [ -n "$job" ]; then
    i=0
    while [ $i -lt "$tenths" ] && kill -0 "$job" 2>/dev/null; do sleep 0.1; i=$((i + 1)); done
    # A program that has ended but is not yet waited for takes the signal without effect, and its
    # own status is what wait gives: only 128 + 9 is this kill's.
    kill -9 "$job" 2>/dev/null
    wait "$job" 2>/dev/null
    code=$?
    job=""
  fi
  cat "$work/run.txt" >>"$work/log.txt"
  [ "$code" -eq 137 ] && return 0
  killed_name=$(basename "$tool" .exe)
  ended_on_own_path "$killed_name" "$work/run.txt" "$killed_name: exit code 0" "$code" ||
    { echo "$killed_name ended by itself before its planned kill"; return 1; }
}
