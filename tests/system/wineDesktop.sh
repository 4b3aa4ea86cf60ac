#!/bin/sh
# The desktop's process of the test prefix holds no test's output, on the Wine session of ./test:
#   wineDesktop.sh EMULATOR SYSTEM_TESTS GTEST_LAUNCHER
# (GTEST_LAUNCHER judges the program's output: tests/common/gtestVerdict.sh.)
# Wine starts the desktop (explorer.exe /desktop) for the first program that makes a window and
# hands it that program's standard error; ctest would then wait for the test's output as long as
# the desktop lives. So the desktop must be up before any test, on no pipe, and a test that starts
# a program in a console of its own (whose console makes a window) must not hand it its output.
# Exits 77 (skipped) outside a Wine session.
set -u
emulator="$1"; tests="$2"; launcher="$3"
[ -n "${WINEPREFIX:-}" ] || { echo "no Wine prefix"; exit 77; }
command -v timeout >/dev/null 2>&1 || { echo "timeout is not installed"; exit 77; }

# The desktop processes of this prefix (a process's environment names its prefix).
desktops() {
  for file in $(grep -l -a 'explorer\.exe' /proc/[0-9]*/cmdline 2>/dev/null); do
    dir=${file%/cmdline}
    tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    echo "${dir#/proc/}"
  done 2>/dev/null
}
# What the process's standard handles are: "/dev/null", "pipe:[N]", a path.
streams() { for fd in 0 1 2; do readlink "/proc/$1/fd/$fd" 2>/dev/null; done; }

failed=0
pids=$(desktops)
[ -n "$pids" ] || { echo "no desktop process runs: the first program with a window would start it"; failed=1; }
for pid in $pids; do
  for s in $(streams "$pid"); do
    [ "$s" = /dev/null ] || { echo "desktop process $pid has $s as a standard stream"; failed=1; }
  done
done

# A program starts a child in a console of its own, its output on a FIFO read here.
dir=$(mktemp -d) || exit 1
mkfifo "$dir/out"
timeout 120 cat "$dir/out" >"$dir/log" &
reader=$!
timeout 120 "$emulator" "$tests" --gtest_filter=ProcessesTest.ExecuteStartsAProgramAndReportsAMissingOne \
  >"$dir/out" 2>&1 </dev/null
rc=$?
for pid in $(desktops); do
  for link in /proc/"$pid"/fd/*; do
    [ "$(readlink "$link" 2>/dev/null)" = "$dir/out" ] && { echo "desktop process $pid holds the program's output"; failed=1; }
  done
done
# Once the child and its console are gone the output ends (the bound only stops a hang).
wait "$reader" || { echo "the program's output did not end"; failed=1; }
"$launcher" --check "$dir/log" $rc || { echo "the program failed:"; failed=1; }
[ $failed -eq 0 ] || cat "$dir/log"
rm -rf "$dir"
exit $failed
