#!/usr/bin/env bash
# Runs a GoogleTest program under Wine and judges it by what the program said, not by its exit code
# alone: under Wine a stack overflow ends a process with exit code 0, and a crash, an abort() or an
# exit() in the middle may too.
#   gtestVerdict.sh EMULATOR RUNS_LOG [--hide=FILTER] PROGRAM ARGUMENTS...
#   gtestVerdict.sh EMULATOR RUNS_LOG --check LOG EXIT_CODE
# A run passes only when the program ended with exit code 0, ran at least one case, printed
# GoogleTest's "[       OK ]" (or "[  SKIPPED ]") line for every case it started and its final
# "[  PASSED  ]" summary, and no "[  FAILED  ]" line. Anything else fails, with the reason.
#
# One failure is run again: Wine not starting the program at all, which a loaded machine's Wine
# now and then does. Its signature is a run that printed nothing at all and ended with a non-zero
# exit code within START_FAILURE_SECONDS; a test program prints GoogleTest's banner as its first
# act. Each second run is appended to RUNS_LOG with its reason, for ./test to list at the end.
#
# --hide=FILTER leaves the cases of FILTER (a GoogleTest filter) out of the list ctest discovers:
# scenes that only write pictures are run by the check that judges them, never alone.
# --check judges the output a script captured itself from a run, with the same rules.
set -u

START_FAILURE_SECONDS=${SHEETRELAY_START_FAILURE_SECONDS:-2}

# verdict LOG EXIT_CODE: prints why the run failed and answers 1, or answers 0.
verdict() {
  local reason
  reason=$(tr -d '\r' <"$1" | awk -v rc="$2" '
    function name(line) { line = substr(line, 14); sub(/ \([0-9]+ ms\)$/, "", line); return line }
    /^\[ RUN      \] / { n++; started[n] = name($0) }
    /^\[       OK \] / { ended[name($0)] = 1 }
    /^\[  SKIPPED \] / { ended[name($0)] = 1 }
    /^\[  PASSED  \] / { passed = 1 }
    /^\[  FAILED  \] / { ended[name($0)] = 1; failed = 1 }
    END {
      for (i = 1; i <= n; i++)
        if (!(started[i] in ended)) { print started[i] " started but never ended (exit code " rc "): the program crashed, aborted, overflowed its stack, exited or was cut short there"; exit }
      if (failed) { print "a case failed"; exit }
      if (n == 0) { print "no case ran"; exit }
      if (!passed) { print "no final [  PASSED  ] summary: the program ended before GoogleTest did"; exit }
      if (rc != 0) { print "exit code " rc " after every case passed"; exit }
    }')
  [[ -z $reason ]] && return 0
  printf 'gtestVerdict: FAILED: %s\n' "$reason"
  return 1
}

emulator=$1 runsLog=$2
shift 2
if [[ ${1:-} == --check ]]; then
  verdict "$2" "$3"
  exit
fi
hide=
if [[ ${1:-} == --hide=* ]]; then
  hide=${1#--hide=}
  shift
fi
program=$1
shift

listing=false
for argument in "$@"; do [[ $argument == --gtest_list_tests ]] && listing=true; done
if $listing && [[ -n $hide ]]; then set -- "$@" "--gtest_filter=-$hide"; fi

log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT

# run: the program once, its output both shown and kept; sets rc and seconds.
run() {
  local start end
  start=$(date +%s%N)
  "$emulator" "$program" "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  end=$(date +%s%N)
  seconds=$(((end - start) / 1000000))
  seconds=$((seconds / 1000)).$(printf '%03d' $((seconds % 1000)))
}

run "$@"
if [[ $rc -ne 0 && ! -s $log ]] && awk -v s="$seconds" -v bound="$START_FAILURE_SECONDS" 'BEGIN { exit !(s < bound) }'; then
  why="printed nothing and ended with exit code $rc after ${seconds} s: Wine did not start it"
  printf 'gtestVerdict: %s; running it again\n' "$why"
  mkdir -p "$(dirname "$runsLog")"
  printf '%s %s: %s\n' "$(basename "$program")" "$*" "$why" >>"$runsLog"
  run "$@"
fi

# The list of cases is judged by ctest's discovery step, which reads it.
$listing && exit "$rc"
verdict "$log" "$rc" || exit 1
exit 0
