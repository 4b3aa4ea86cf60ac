#!/usr/bin/env bash
# The launcher of the test programs judged by its verdict on harness_verdict_cases:
#   harnessVerdict.sh GTEST_VERDICT EMULATOR PROGRAM DISCOVERY CASE_PROPERTIES
# (DISCOVERY: the script of the discovery ctest runs, common/gtestDiscovery.cmake; CASE_PROPERTIES:
# a CMake file setting `properties` to what tests/CMakeLists.txt gives each discovered case.)
# - a passing case passes; a case that overflows the stack, aborts or calls exit(0) in the middle
#   fails, whatever exit code Wine gives;
# - a case that fails once is not run again (a second run would pass), and nothing is logged;
# - a program Wine did not start (an emulator that prints nothing and fails at once, the first
#   time) is run again, and the second run is logged with its reason; one that never starts fails
#   after two runs;
# - the scripts' started_run follows the same rule for the programs they run;
# - the hidden cases are left out of the list ctest discovers;
# - a filter in the environment (GTEST_FILTER, GTEST_FLAGFILE, TESTBRIDGE_TEST_ONLY) leaves no case
#   out of ctest's discovery nor keeps one from running, and none reaches a test of ./test's run;
# - a program that ends while it starts fails ctest's discovery, named;
# - in ctest, a case that skipped is skipped, one that skipped and then ended badly failed, and a
#   run of the launcher whose every case skipped is no pass (the launcher ends with 77);
# - a script whose cases all skipped does not pass (fullDisk.sh);
# - the queue's crash kit runs a program again only after a start failure, and lists it, and says
#   whether the program was killed as planned or ended by itself;
# - a script test whose shell cannot find a command fails, though it ends with 0;
# - under CI a skip that is not declared fails, in the launcher and in ./test's report;
# - under CI a disabled case fails, in the launcher and in ./test's report;
# - a count or seed setting that is not a number fails the test that reads it, and under CI a count
#   below the test's own does too, in the C++ tests and in the scripts;
# - ./test refuses new goldens under CI.
set -u
verdict=$1 emulator=$2 program=$3 discovery=$4 caseProperties=$5
common=$(cd "$(dirname "$verdict")" && pwd)
root=$(cd "$common/../.." && pwd)
# ./test clears GoogleTest's variables before it builds and runs: one seen here came past it, and
# may have narrowed what ctest discovered and ran.
leaked=$(compgen -v GTEST_; compgen -v TESTBRIDGE_)
# CI and the declared skips are set below where a check asks for them, whatever the run has.
unset CI SHEETRELAY_DECLARED_SKIPS SHEETRELAY_FUZZ_ITERATIONS SHEETRELAY_FUZZ_SEED SHEETRELAY_STRESS_RUNS SHEETRELAY_STRESS_SEED
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[[ -z $leaked ]] || fail "the tests run with ${leaked//$'\n'/ } set: run them through ./test, which clears them"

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

bash "$verdict" "$emulator" "$work/twice.log" "$program" --gtest_filter='Harness/HarnessParameter.*' >"$work/out" 2>&1 &&
  fail "a failing parameterised case was judged passed"
grep -q '^gtestVerdict: FAILED: a case failed$' "$work/out" || { cat "$work/out"; fail "a failing parameterised case failed without its reason"; }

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
grep -q "harness_verdict_cases.* --gtest_filter=Harness.Passes: printed nothing and ended with exit code 1 after .* ms: Wine did not start it" \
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
grep -q "harnessVerdict.sh .*flaky .*: harness_verdict_cases.exe: printed nothing and ended with exit code 1 after .* ms: Wine did not start it" \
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

# A program that ends while it starts lists no case: its listing fails, named, whatever exit code
# Wine gives.
for how in exit overflow; do
  HARNESS_AT_START=$how bash "$verdict" "$emulator" "$work/twice.log" "$program" --gtest_list_tests >"$work/list" 2>&1 &&
    { cat "$work/list"; fail "a program that ended while it started ($how) listed its cases"; }
  grep -q "^gtestVerdict: FAILED: the list of the cases of harness_verdict_cases.exe: " "$work/list" ||
    { cat "$work/list"; fail "the failed listing ($how) does not name its program"; }
done

# A run whose every case skipped ends with 77, never 0; one in which a case ran passes.
launch Skips
code=$?
[[ $code -eq 77 ]] && grep -q '^gtestVerdict: every case skipped$' "$work/out" ||
  { cat "$work/out"; fail "a run whose every case skipped ended with $code"; }
launch 'Passes:Harness.Skips' || { cat "$work/out"; fail "a run in which one case passed and one skipped failed"; }
launch SkipsThenExitsWithThree && { cat "$work/out"; fail "a case that skipped and then ended with exit code 3 passed"; }

# ctest_project DIR FILTER LINES...: ctest in DIR on the cases of FILTER, discovered through the
# launcher as ctest's discovery does (the project's discovery script and the properties it gives
# each case, in the form of CMake's generated call), and on the tests LINES add; its output in
# DIR/out, its results in DIR/results.xml.
ctest_project() {
  ctest_file "$@"
  (cd "$1" && ctest --output-junit "$1/results.xml" >"$1/out" 2>&1)
}
# ctest_file DIR FILTER LINES...: only the file of ctest_project, for a run of ctest of one's own.
ctest_file() {
  local dir=$1 filter=$2
  shift 2
  mkdir -p "$dir"
  cat >"$dir/CTestTestfile.cmake" <<CMAKE
include([==[$caseProperties]==])
include([==[$discovery]==])
gtest_discover_tests_impl(
  TEST_EXECUTABLE [==[$program]==]
  TEST_EXECUTOR [==[bash;$verdict;$emulator;$dir/twice.log]==]
  TEST_WORKING_DIR [==[$dir]==]
  TEST_PROPERTIES \${properties}
  TEST_FILTER [==[$filter]==]
  TEST_LIST cases
  CTEST_FILE [==[$dir/cases.cmake]==]
  TEST_DISCOVERY_TIMEOUT 60
)
include([==[$dir/cases.cmake]==])
$(printf '%s\n' "$@")
CMAKE
}
# status DIR TEST: what ctest made of TEST: run (passed), fail or notrun (skipped).
status() { grep -o "name=\"$2\"[^>]* status=\"[a-z]*\"" "$1/results.xml" | sed 's/.*status="//; s/"$//'; }

# ctest's discovery fails, and names the program, when the program ends while it starts.
HARNESS_AT_START=exit ctest_project "$work/starts" 'Harness.*' && { cat "$work/starts/out"; fail "ctest passed a program that listed no case"; }
grep -q "gtestVerdict: FAILED: the list of the cases of harness_verdict_cases.exe" "$work/starts/out" ||
  { cat "$work/starts/out"; fail "ctest's failed discovery does not name the program"; }

# In ctest a skip is a skip only on the launcher's word: a case that skipped and then ended badly
# fails, and so does a test of the launcher's run whose every case skipped (GraphicsSavesWritten).
ctest_project "$work/ctest" 'Harness.Passes:Harness.Skips:Harness.SkipsThenExitsWithThree' \
  "add_test(EveryCaseSkipped bash $verdict $emulator $work/ctest/twice.log $program --gtest_filter=Harness.Skips)" \
  'add_test(ScriptSkips sh -c "echo no peer here; exit 77")' 'set_tests_properties(ScriptSkips PROPERTIES SKIP_RETURN_CODE 77)'
for expected in Harness.Passes:run Harness.Skips:notrun Harness.SkipsThenExitsWithThree:fail EveryCaseSkipped:fail ScriptSkips:notrun; do
  name=${expected%:*} want=${expected#*:}
  got=$(status "$work/ctest" "$name")
  [[ $got == "$want" ]] || { cat "$work/ctest/out"; fail "ctest's status of $name is '$got', not $want"; }
done

# A filter in the environment narrows neither ctest's discovery (whose list the build tree keeps)
# nor a run: each setting would leave Harness.Passes alone, yet the discovery, in CMake's call
# without a filter of its own, names every case, and a case the setting leaves out runs when asked.
printf -- '--gtest_filter=Harness.Passes\n' >"$work/flags"
ctest_file "$work/environment" ''
names() { (cd "$work/environment" && "$@" ctest -N) 2>&1 | sed -n 's/^ *Test *#[0-9]*: //p'; }
names >"$work/all"
grep -qx Harness.Aborts "$work/all" || { cat "$work/all"; fail "ctest's discovery without a filter did not name every case"; }
for setting in GTEST_FILTER=Harness.Passes TESTBRIDGE_TEST_ONLY=Harness.Passes "GTEST_FLAGFILE=Z:$(echo "$work/flags" | tr / '\\')"; do
  names env "$setting" >"$work/named"
  cmp -s "$work/all" "$work/named" || { diff "$work/all" "$work/named"; fail "with $setting, ctest's discovery named other cases"; }
  env "$setting" bash "$verdict" "$emulator" "$work/twice.log" "$program" --gtest_filter=Harness.Fuzzes >"$work/out" 2>&1 &&
    grep -q '^\[       OK \] Harness.Fuzzes' "$work/out" || { cat "$work/out"; fail "with $setting, a case asked for did not run"; }
done

# A script whose cases all skipped fails (the full-disk script, on cases that skip).
cat >"$work/launcher" <<LAUNCHER
#!/bin/sh
exec bash "$verdict" "$emulator" "$work/twice.log" "\$@"
LAUNCHER
chmod +x "$work/launcher"
GTEST_FILTER=Harness.Skips sh "$root/tests/app/fullDisk.sh" "$work/launcher" "$program" >"$work/out" 2>&1
code=$?
[[ $code -ne 0 && $code -ne 77 ]] || { cat "$work/out"; fail "the full-disk script ended with $code when every case skipped"; }

# Under CI a skip must be declared: the launcher fails an undeclared one, and ./test's report of
# the skips fails a script's undeclared 77 too.
CI=true launch Skips && fail "an undeclared skip passed under CI"
grep -q '^gtestVerdict: FAILED: Harness.Skips skipped (nothing to run here), a skip .* does not declare' "$work/out" ||
  { cat "$work/out"; fail "an undeclared skip under CI failed without its reason"; }
printf '# reasons\nHarness.Skips the harness has nothing to run\nScriptSkips the harness has no peer\n' >"$work/declared"
CI=true SHEETRELAY_DECLARED_SKIPS=$work/declared launch Skips
[[ $? -eq 77 ]] || { cat "$work/out"; fail "a declared skip under CI was not a skip"; }
report() { python3 "$common/skipReport.py" "$work/ctest/results.xml" "$work/ctest/TestsSkipped.log" "$@" >"$work/report" 2>&1; }
report || { cat "$work/report"; fail "the skips' report failed outside CI"; }
grep -q '^ScriptSkips: no peer here (NOT DECLARED' "$work/report" && grep -q '^Harness.Skips: nothing to run here (NOT DECLARED' "$work/report" ||
  { cat "$work/report"; fail "the skips' report does not list the undeclared skips with their reasons"; }
CI=true report && { cat "$work/report"; fail "the skips' report passed an undeclared skip under CI"; }
CI=true report "$work/declared" || { cat "$work/report"; fail "the skips' report failed declared skips under CI"; }
grep -q '^ScriptSkips: the harness has no peer$' "$work/report" || { cat "$work/report"; fail "a declared skip is listed without its reason"; }

# A disabled case never runs: under CI the launcher fails a run that counts one, and ./test's
# report fails one ctest did not run for it; elsewhere both list it.
: >"$work/TestsSkipped.log"
launch 'Passes:Harness.DISABLED_Fails' || { cat "$work/out"; fail "a run with a disabled case failed outside CI"; }
grep -q '^harness_verdict_cases.exe --gtest_filter=Harness.Passes:Harness.DISABLED_Fails: 1 disabled case' "$work/TestsSkipped.log" ||
  { cat "$work/TestsSkipped.log"; fail "a disabled case outside CI is not in the list of skips"; }
CI=true launch 'Passes:Harness.DISABLED_Fails' && { cat "$work/out"; fail "a run with a disabled case passed under CI"; }
grep -q '^gtestVerdict: FAILED: 1 disabled case(s) among those asked for: .*under CI a disabled case fails' "$work/out" ||
  { cat "$work/out"; fail "a disabled case under CI failed without its reason"; }
# (CMake's discovery names the case without its DISABLED_ and gives it ctest's DISABLED property.)
ctest_project "$work/disabled" 'Harness.Passes:Harness.DISABLED_Fails'
got=$(status "$work/disabled" Harness.Fails)
[[ $got == disabled ]] || { cat "$work/disabled/out"; fail "ctest's status of a disabled case is '$got', not disabled"; }
disabledReport() { python3 "$common/skipReport.py" "$work/disabled/results.xml" "$work/disabled/TestsSkipped.log" "$work/declared" >"$work/report" 2>&1; }
printf 'Harness.Fails declared, yet no environment disables a case\n' >>"$work/declared"
disabledReport || { cat "$work/report"; fail "the skips' report failed a disabled case outside CI"; }
grep -q '^Harness.Fails: disabled, never run' "$work/report" || { cat "$work/report"; fail "the skips' report does not list a disabled case"; }
CI=true disabledReport && { cat "$work/report"; fail "the skips' report passed a disabled case under CI, declared or not"; }
grep -q '^error: under CI .*Harness.Fails' "$work/report" || { cat "$work/report"; fail "the skips' report under CI does not name the disabled case"; }

# The settings of how many times a test runs and of its seed: a value that is not a number fails
# the test, naming the setting; under CI a count may only raise the test's own (two in both cases).
# Each line: the case, CI or not, the setting, and "ran N" or "refused".
while read -r case ci setting want; do
  env CI="${ci#-}" "$setting" bash "$verdict" "$emulator" "$work/twice.log" "$program" --gtest_filter="Harness.$case" >"$work/out" 2>&1
  code=$? name=${setting%%=*}
  if [[ $want == refused ]]; then
    [[ $code -ne 0 && $code -ne 77 ]] && grep -q "$name=.*refused" "$work/out" ||
      { cat "$work/out"; fail "$case with $setting (CI=$ci) was not refused, naming the setting (exit code $code)"; }
  else
    [[ $code -eq 0 ]] && tr -d '\r' <"$work/out" | grep -q "^$want\$" || { cat "$work/out"; fail "$case with $setting (CI=$ci) did not pass having $want"; }
  fi
done <<'SETTINGS'
Fuzzes - SHEETRELAY_FUZZ_ITERATIONS= ran 2
Fuzzes - SHEETRELAY_FUZZ_ITERATIONS=1 ran 1
Fuzzes true SHEETRELAY_FUZZ_ITERATIONS=5 ran 5
Fuzzes true SHEETRELAY_FUZZ_ITERATIONS=0 refused
Fuzzes - SHEETRELAY_FUZZ_ITERATIONS=abc refused
Fuzzes true SHEETRELAY_FUZZ_ITERATIONS=2x refused
Fuzzes - SHEETRELAY_FUZZ_ITERATIONS=-1 refused
Fuzzes - SHEETRELAY_FUZZ_SEED=0x1F refused
Repeats true SHEETRELAY_STRESS_RUNS=1 refused
Repeats - SHEETRELAY_STRESS_RUNS=three refused
Repeats true SHEETRELAY_STRESS_RUNS=3 ran 3
SETTINGS

# The scripts' reader (common/runCount.sh), by the same table, and the queue's crash kit through it.
. "$common/runCount.sh"
while read -r ci setting want; do
  got=$(export "$setting"; [[ $ci == true ]] && export CI=true; run_count rounds "${setting%%=*}" 2 && echo "ran $rounds")
  if [[ $want == refused ]]; then
    [[ $got == "${setting%%=*}="*refused* ]] || fail "run_count took $setting (CI=$ci): $got"
  else
    [[ $got == "$want" ]] || fail "run_count with $setting (CI=$ci) gave '$got', not $want"
  fi
done <<'SETTINGS'
- SHEETRELAY_STRESS_RUNS= ran 2
- SHEETRELAY_STRESS_RUNS=1 ran 1
true SHEETRELAY_STRESS_RUNS=3 ran 3
true SHEETRELAY_STRESS_RUNS=0 refused
- SHEETRELAY_STRESS_RUNS=abc refused
- SHEETRELAY_STRESS_RUNS=-1 refused
true SHEETRELAY_STRESS_RUNS=0x10 refused
SETTINGS
SHEETRELAY_STRESS_RUNS=abc sh "$root/tests/app/queueCrash.sh" "$emulator" "$work/no-queuetool" >"$work/out" 2>&1
code=$?
grep -q 'is not installed' "$work/out" ||
  { [[ $code -ne 0 && $code -ne 77 ]] && grep -q '^SHEETRELAY_STRESS_RUNS="abc" is not a number: refused$' "$work/out"; } ||
  { cat "$work/out"; fail "the queue's crash kit ran with SHEETRELAY_STRESS_RUNS=abc (exit code $code)"; }

# The queue's crash kit runs a program in the background, killed after a line: run again only
# after a start failure, and listed; a program that printed its failure, once. Its answer: 0 for a
# program killed as planned, 1 with the reason for one that ended by itself.
# kit EMULATOR MARK CASE: run_killed's answer; what it said in $work/kit/said.
kit() {
  : >"$work/twice.log"
  rm -f "$work/started" "$work/spoke"
  mkdir -p "$work/kit"
  (
    export SHEETRELAY_RUNS_TWICE_LOG=$work/twice.log
    emulator=$1 tool=$program work=$work/kit
    # What the crash kit (app/queueCrashKit.sh) loads before it.
    . "$common/startedRun.sh"
    . "$common/endedRun.sh"
    . "$root/tests/app/killedRun.sh"
    run_killed 0 "$2" --gtest_filter="Harness.$3"
  ) >"$work/kit/said"
}
kit "$work/flaky" Waiting WaitsToBeKilled || { cat "$work/kit/said" "$work/kit/log.txt"; fail "the crash kit's program, killed as planned, was judged failed"; }
grep -q "harnessVerdict.sh harness_verdict_cases.exe --gtest_filter=Harness.WaitsToBeKilled: printed nothing and ended with exit code 1 after .* ms: Wine did not start it" \
  "$work/twice.log" || { cat "$work/twice.log" "$work/kit/log.txt"; fail "the crash kit's second run is not in the list of second runs"; }
grep -q "^Running main" "$work/kit/run.txt" || { cat "$work/kit/log.txt"; fail "the crash kit did not start the program again"; }
kit "$work/speaks" Running Passes && fail "the crash kit passed a program that ended by itself"
grep -q '^harness_verdict_cases ended with exit code 1, not 0 (last line "cannot open the queue")$' "$work/kit/said" ||
  { cat "$work/kit/said"; fail "the crash kit's failure does not say how the program ended"; }
[[ $(wc -l <"$work/spoke") -eq 1 && ! -s $work/twice.log ]] || fail "the crash kit ran a program that printed its failure again"
cat >"$work/silent" <<'SILENT'
#!/bin/sh
echo >>"${0%/*}/tried"
exit 1
SILENT
chmod +x "$work/silent"
kit "$work/silent" Running Passes && fail "the crash kit passed a program that never started"
grep -q '^harness_verdict_cases ended with exit code 1, not 0 (last line "")$' "$work/kit/said" ||
  { cat "$work/kit/said"; fail "the crash kit's failure for a program that never started does not say how it ended"; }
[[ $(wc -l <"$work/tried") -eq 2 && $(wc -l <"$work/twice.log") -eq 1 ]] ||
  fail "the crash kit did not run a program that never started exactly twice, the second run listed"

# A script test whose shell cannot find a command fails, though the script ends with 0: the
# failure expressions every test of the tree is given (tests/CMakeLists.txt, as this test has
# them), on a planted script run by dash and by bash. Without them the same script passes.
printf 'sheetrelay_no_such_command\necho "every other line passed"\n' >"$work/planted.sh"
mkdir -p "$work/missing"
cat >"$work/missing/CTestTestfile.cmake" <<CMAKE
include([==[$caseProperties]==])
foreach(shell sh bash)
  add_test(planted.\${shell} \${shell} [==[$work/planted.sh]==])
  set_tests_properties(planted.\${shell} PROPERTIES FAIL_REGULAR_EXPRESSION "\${scriptFailures}")
  add_test(bare.\${shell} \${shell} [==[$work/planted.sh]==])
endforeach()
CMAKE
(cd "$work/missing" && ctest --output-junit "$work/missing/results.xml" >"$work/missing/out" 2>&1)
for expected in planted.sh:fail planted.bash:fail bare.sh:run bare.bash:run; do
  name=${expected%:*} want=${expected#*:}
  got=$(status "$work/missing" "$name")
  [[ $got == "$want" ]] || { cat "$work/missing/out"; fail "ctest's status of the script that calls a missing command ($name) is '$got', not $want"; }
done

# ./test refuses to write new goldens under CI, before it builds anything.
CI=true SHEETRELAY_NEW_GOLDENS=$work/goldens timeout -k 2 20 "$root/test" -R NoTestIsNamedSo >"$work/out" 2>&1 &&
  fail "./test ran with new goldens under CI"
grep -q 'SHEETRELAY_NEW_GOLDENS is set under CI' "$work/out" || { tail "$work/out"; fail "./test did not refuse new goldens under CI"; }

[[ $failures -eq 0 ]] && echo "the launcher's verdict holds"
exit $((failures != 0))
