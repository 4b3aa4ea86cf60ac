#!/usr/bin/env bash
# The launcher of the test programs judged by its verdict on harness_verdict_cases:
#   harnessVerdict.sh GTEST_VERDICT EMULATOR PROGRAM
# - a passing case passes; a case that overflows the stack, aborts or calls exit(0) in the middle
#   fails, whatever exit code Wine gives;
# - a case that fails once is not run again (a second run would pass), and nothing is logged;
# - a program Wine did not start (an emulator that prints nothing and fails at once, the first
#   time) is run again, and the second run is logged with its reason; one that never starts fails
#   after two runs;
# - the scripts' started_run follows the same rule for the programs they run;
# - the hidden cases are left out of the list ctest discovers.
set -u
verdict=$1 emulator=$2 program=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# launch CASE [EMULATOR]: the case through the launcher, its output in $work/out; its exit code.
launch() {
  bash "$verdict" "${2:-$emulator}" "$work/twice.log" "$program" --gtest_filter="Harness.$1" >"$work/out" 2>&1
}

launch Passes || { cat "$work/out"; fail "a passing case was judged failed"; }

for case in OverflowsTheStack Aborts ExitsWithZeroInTheMiddle; do
  "$emulator" "$program" --gtest_filter="Harness.$case" >/dev/null 2>&1
  echo "$case: exit code $? from Wine"
  if launch "$case"; then
    cat "$work/out"
    fail "$case was judged passed"
  else
    grep -q "^gtestVerdict: FAILED: Harness.$case started but never ended" "$work/out" ||
      { cat "$work/out"; fail "$case failed without the reason"; }
  fi
done

export HARNESS_MARKER="Z:$(echo "$work/marker" | tr / '\\')"
if launch FailsOnce; then fail "a failed case was run again until it passed"; fi
[[ -f $work/marker ]] || { cat "$work/out"; fail "FailsOnce did not run"; }
runs=$(grep -c '^\[ RUN      \] Harness.FailsOnce' "$work/out")
[[ $runs -eq 1 ]] || fail "FailsOnce ran $runs times"
grep -q '^gtestVerdict: FAILED: a case failed$' "$work/out" || { cat "$work/out"; fail "FailsOnce failed without its reason"; }
[[ ! -s $work/twice.log ]] || { cat "$work/twice.log"; fail "a failure that is no start failure was logged as run twice"; }

# An emulator that starts nothing the first time it is asked, then starts the program.
cat >"$work/flaky" <<FLAKY
#!/bin/sh
[ -f "$work/started" ] || { touch "$work/started"; exit 1; }
exec "$emulator" "\$@"
FLAKY
cat >"$work/never" <<'NEVER'
#!/bin/sh
exit 1
NEVER
chmod +x "$work/flaky" "$work/never"
launch Passes "$work/flaky" || { cat "$work/out"; fail "a case whose program did not start once was judged failed"; }
grep -q "harness_verdict_cases.* --gtest_filter=Harness.Passes: printed nothing and ended with exit code 1 after .* s: Wine did not start it" \
  "$work/twice.log" || { cat "$work/twice.log"; fail "the second run is not logged with its reason"; }
: >"$work/twice.log"
launch Passes "$work/never" && fail "a program that never started was judged passed"
[[ $(wc -l <"$work/twice.log") -eq 1 ]] || { cat "$work/twice.log"; fail "a program that never started was not run exactly twice"; }

# The scripts' rule (common/startedRun.sh): the same start failure is run again and logged; a
# program that printed its failure, or failed slowly, is not.
. "$(dirname "$verdict")/startedRun.sh"
: >"$work/twice.log"
rm -f "$work/started"
SHEETRELAY_RUNS_TWICE_LOG=$work/twice.log started_run "$work/run" "$work/flaky" "$program" --gtest_filter=Harness.Passes ||
  { cat "$work/run"; fail "a script's program that did not start once was judged failed"; }
grep -q "harnessVerdict.sh .*flaky .*: harness_verdict_cases.exe printed nothing and ended with exit code 1 after .* ms: Wine did not start it" \
  "$work/twice.log" || { cat "$work/twice.log"; fail "a script's second run is not logged with its reason"; }
: >"$work/twice.log"
cat >"$work/speaks" <<'SPEAKS'
#!/bin/sh
echo "cannot open the queue" >>"${0%/*}/spoke"
echo "cannot open the queue"
exit 1
SPEAKS
cat >"$work/slow" <<'SLOW'
#!/bin/sh
echo >>"${0%/*}/slept"
sleep 3
exit 1
SLOW
chmod +x "$work/speaks" "$work/slow"
SHEETRELAY_RUNS_TWICE_LOG=$work/twice.log started_run "$work/run" "$work/speaks" && fail "a script's failing program was judged passed"
SHEETRELAY_RUNS_TWICE_LOG=$work/twice.log started_run "$work/run" "$work/slow" && fail "a script's slow failure was judged passed"
[[ $(wc -l <"$work/spoke") -eq 1 && $(wc -l <"$work/slept") -eq 1 && ! -s $work/twice.log ]] ||
  fail "a script's program that printed its failure, or failed after the bound, was run again"

bash "$verdict" "$emulator" "$work/twice.log" --hide='Harness.Aborts:Harness.FailsOnce' "$program" --gtest_list_tests >"$work/list" 2>&1
if grep -q 'Aborts\|FailsOnce' "$work/list" || ! grep -q 'Passes' "$work/list"; then
  cat "$work/list"
  fail "the hidden cases were listed, or the others not"
fi

[[ $failures -eq 0 ]] && echo "the launcher's verdict holds"
exit $((failures != 0))
