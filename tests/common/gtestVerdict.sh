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
# A run that would pass but whose every case skipped ends with 77 and the line "gtestVerdict: every
# case skipped", the only thing ctest takes for a skip: a case that printed GoogleTest's skip and
# then failed in any other way stays failed, and a script that runs the launcher never sees a
# skipped run as a passed one. Each skipped case is written with its reason to TestsSkipped.log
# beside RUNS_LOG, for ./test to list; under CI (CI=true) a skip that tests/declaredSkips.txt (or
# the file SHEETRELAY_DECLARED_SKIPS names) does not declare fails.
#
# A disabled case (DISABLED_ in its name) never runs and GoogleTest only counts it ("YOU HAVE n
# DISABLED TESTS"): a failing case renamed so would pass unseen. Under CI a run that counts one
# fails; elsewhere the count is written to TestsSkipped.log, as a skip no declaration covers.
#
# A listing (--gtest_list_tests, as ctest's discovery asks) passes only when it ended with exit code
# 0 and names at least one case in GoogleTest's form: a program that ended while it started (an
# exit() or a stack overflow in a static constructor ends with 0 under Wine) fails the discovery,
# and so the whole ctest run, with the program's name. A listing names every case, whatever
# filter GoogleTest would take from the environment.
#
# One failure is run again, by the rule of startedRun.sh: Wine not starting the program at all.
# Each second run is appended to RUNS_LOG with its reason, for ./test to list at the end.
#
# --hide=FILTER leaves the cases of FILTER (a GoogleTest filter) out of the list ctest discovers:
# scenes that only write pictures are run by the check that judges them, never alone.
# --check judges the output a script captured itself from a run, with the same rules.
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/startedRun.sh"
declared=${SHEETRELAY_DECLARED_SKIPS:-$here/../declaredSkips.txt}

# verdict LOG EXIT_CODE: prints why the run failed and answers 1; or answers 77 when every case
# skipped, 0 when at least one ran. Logs each skipped case.
verdict() {
  local outcome reason skip name why
  outcome=$(tr -d '\r' <"$1" | awk -v rc="$2" '
    function name(line) { line = substr(line, 14); sub(/, where (GetParam\(\)|TypeParam) = .*$/, "", line); sub(/ \([0-9]+ ms\)$/, "", line); return line }
    message { message = 0; if ($0 !~ /^\[/) { why[current] = $0; next } }
    /^\[ RUN      \] / { n++; current = name($0); started[n] = current; next }
    /: Skipped$/ && current != "" { message = 1; next }
    /^\[       OK \] / { ended[name($0)] = 1 }
    /^\[  SKIPPED \] / { ended[name($0)] = 1; skipped[name($0)] = 1 }
    /^\[  PASSED  \] / { passed = 1 }
    /^\[  FAILED  \] / { ended[name($0)] = 1; failed = 1 }
    /^  YOU HAVE [0-9]+ DISABLED TESTS?$/ { disabled = $3 }
    END {
      for (i = 1; i <= n; i++)
        if (!(started[i] in ended)) { print "fail " started[i] " started but never ended (exit code " rc "): the program crashed, aborted, overflowed its stack, exited or was cut short there"; exit }
      if (failed) { print "fail a case failed"; exit }
      if (n == 0) { print "fail no case ran"; exit }
      if (!passed) { print "fail no final [  PASSED  ] summary: the program ended before GoogleTest did"; exit }
      if (rc != 0) { print "fail exit code " rc " after every case ended"; exit }
      for (i = 1; i <= n; i++) if (started[i] in skipped) { print "skip " started[i] " " why[started[i]]; skips++ }
      if (disabled) print "disabled " disabled
      print (skips == n ? "all skipped" : "ran")
    }')
  reason=$(sed -n 's/^fail //p' <<<"$outcome")
  disabled=$(sed -n 's/^disabled //p' <<<"$outcome")
  if [[ -z $reason && -n $disabled ]]; then
    disabled="$disabled disabled case(s) among those asked for: GoogleTest counts them and never runs them"
    if [[ ${CI:-} == true ]]; then
      reason="$disabled; under CI a disabled case fails: mend it and enable it, or remove it"
    else
      mkdir -p "$(dirname "$runsLog")"
      printf '%s: %s\n' "$(basename "${program:-$1}") $arguments" "$disabled" >>"$(dirname "$runsLog")/TestsSkipped.log"
    fi
  fi
  if [[ -z $reason ]]; then
    while read -r skip name why; do
      [[ $skip == skip ]] || continue
      if declaration=$(awk -v name="$name" '$1 == name { $1 = ""; sub(/^ +/, ""); print; found = 1 } END { exit !found }' "$declared"); then
        why=$declaration
      elif [[ ${CI:-} == true ]]; then
        reason="$name skipped ($why), a skip $declared does not declare: under CI only a declared skip may skip"
        break
      else
        why="$why (not declared)"
      fi
      mkdir -p "$(dirname "$runsLog")"
      printf '%s: %s\n' "$name" "$why" >>"$(dirname "$runsLog")/TestsSkipped.log"
    done <<<"$outcome"
  fi
  if [[ -n $reason ]]; then
    printf 'gtestVerdict: FAILED: %s\n' "$reason"
    return 1
  fi
  if [[ $outcome == *"all skipped" ]]; then
    echo "gtestVerdict: every case skipped"
    return 77
  fi
  return 0
}

# listing_verdict LOG EXIT_CODE: prints why the listing of the program's cases is not one and
# answers 1, or answers 0.
listing_verdict() {
  local reason
  reason=$(tr -d '\r' <"$1" | awk -v rc="$2" '
    /gtest_main\.cc/ { next }
    /^[^ ].*\.( *#.*)?$/ { next }
    /^  [^ ]/ { cases++; next }
    { print "line " NR " is no part of a list of cases: " $0; exit }
    END {
      if (rc != 0) print "it ended with exit code " rc
      else if (cases == 0) print "it named no case (exit code 0): the program ended while it started (an exit() or a stack overflow in a static constructor)"
    }' | head -n 1)
  [[ -z $reason ]] && return 0
  printf 'gtestVerdict: FAILED: the list of the cases of %s: %s\n' "$(basename "$program")" "$reason"
  return 1
}

emulator=$1 runsLog=$2
shift 2
arguments=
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
arguments=$*

listing=false
for argument in "$@"; do [[ $argument == --gtest_list_tests ]] && listing=true; done
# A listing names every case whatever the environment says: GoogleTest takes its filter from
# GTEST_FILTER or TESTBRIDGE_TEST_ONLY when the command line names none, and ctest's discovery names
# none. A filter given after this one (a caller's, --hide's) still wins.
if $listing; then set -- --gtest_filter='*' "$@"; fi
if $listing && [[ -n $hide ]]; then set -- "$@" "--gtest_filter=-$hide"; fi

log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT

# run: the program once, its output both shown and kept; sets rc and ms.
run() {
  local begin
  begin=$(date +%s%N)
  "$emulator" "$program" "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  ms=$(milliseconds_since "$begin")
}

run "$@"
if start_failed "$rc" "$log" "$ms"; then
  SHEETRELAY_RUNS_TWICE_LOG=$runsLog run_twice_noted "$(basename "$program") $*" "$rc" "$ms" 2>&1
  run "$@"
fi

if $listing; then
  listing_verdict "$log" "$rc"
  exit
fi
verdict "$log" "$rc"
