#!/bin/sh
# The scripts' verdict on our tools' runs, each against a fault planted in the tool
# (SHEETRELAY_TOOL_FAULT, which only these cases set), beside the same run without it:
#   toolFaults.sh CASE EMULATOR DICOMTOOL QUEUETOOL
# CASE:
#   listener-aborts    a listener that aborts once it has accepted a connection: the silent
#                      peer of dcmtkServices.sh sees the close it waits for, and the script still
#                      fails, naming the listener: dead when the peer's checks end, or, when Wine
#                      reaps the aborted process only after them, ended with abort's exit code
#   cancel-aborts      a churn that aborts right after "CANCELLING <uid>", inside the crash kit's
#                      kill window: the round fails; the kit's own kill passes
#   write-exits        a write that calls exit(0) after its first page: the crash kit's check that
#                      the queue opens whole fails
# Exits 77 (skipped) without dcmtk or sqlite3.
set -u
case_name="$1"; emulator="$2"; dicomtool="$3"; queuetool="$4"
root=$(cd "$(dirname "$0")/../.." && pwd)
for t in storescp echoscu sqlite3 python3; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }
done
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
failed=0

# refused WHAT OUTPUT CODE REASON: the run failed (neither 0 nor a skip) and said REASON.
refused() {
  if [ "$3" = 0 ] || [ "$3" = 77 ] || ! grep -q -- "$4" "$2"; then
    cat "$2"
    echo "FAIL: $1 was not refused with \"$4\" (exit code $3)"
    failed=1
  fi
}
# passed WHAT OUTPUT CODE: the run without the fault passed.
passed() {
  [ "$3" = 0 ] && return 0
  cat "$2"
  echo "FAIL: $1 failed without the fault (exit code $3)"
  failed=1
}

# crash_kit OUTPUT ACTIONS: ACTIONS run in a shell that sourced the queue's crash kit (its queue,
# storescp, run_killed and check), as queueCrash.sh does; its output into OUTPUT.
crash_kit() {
  sh -c 'emulator=$1 tool=$2 default_seed=1; shift 2; . "$0"; round=1; eval "$*"' \
    "$root/tests/app/queueCrashKit.sh" "$emulator" "$queuetool" "$2" >"$1" 2>&1
}

case "$case_name" in
listener-aborts)
  sh "$root/tests/dicom/dcmtkServices.sh" silent-main-loop "$emulator" "$dicomtool" >"$work/clean.txt" 2>&1
  passed "the silent peer's case" "$work/clean.txt" $?
  SHEETRELAY_TOOL_FAULT=abort-after-accept sh "$root/tests/dicom/dcmtkServices.sh" silent-main-loop "$emulator" "$dicomtool" \
    >"$work/out.txt" 2>&1
  refused "a listener that aborted after its accept" "$work/out.txt" $? \
    "^the listener: dicomtool ended \(while its peers still needed it\|with exit code [1-9]\)"
  ;;
cancel-aborts)
  # No archive listens on the port: the cancel comes at the latest after the churn's few seconds
  # of waiting for its moment, long before the 60 s window ends.
  crash_kit "$work/clean.txt" 'run_killed 0 QUEUED churn "$winqueue" 127.0.0.1 1 ARCHIVE SHEETRELAY --studies 2 || fail "churn ended by itself"'
  passed "a churn killed by the kit" "$work/clean.txt" $?
  SHEETRELAY_TOOL_FAULT=abort-after-cancelling crash_kit "$work/out.txt" \
    'run_killed 600 QUEUED churn "$winqueue" 127.0.0.1 1 ARCHIVE SHEETRELAY --studies 2 || fail "churn ended by itself"'
  refused "a churn that aborted after CANCELLING" "$work/out.txt" $? "^round 1: churn ended by itself"
  grep -q '^CANCELLING ' "$work/out.txt" || { cat "$work/out.txt"; echo "FAIL: the churn never cancelled"; failed=1; }
  ;;
write-exits)
  queue_then_check='finished_run queuetool "$work/add.txt" "$emulator" "$tool" add "$winqueue" --pages 2 || fail "add failed"; check'
  crash_kit "$work/clean.txt" "$queue_then_check"
  passed "the check of a whole queue" "$work/clean.txt" $?
  SHEETRELAY_TOOL_FAULT=exit-in-write crash_kit "$work/out.txt" "$queue_then_check"
  refused "a write that exited with 0 in the middle" "$work/out.txt" $? "^round 1: the queue does not open whole"
  grep -q '^queuetool ended with exit code 0 but its last line' "$work/out.txt" ||
    { cat "$work/out.txt"; echo "FAIL: the write's end is not named"; failed=1; }
  ;;
*) echo "unknown case $case_name"; exit 2 ;;
esac
[ $failed = 0 ] && echo "$case_name: the planted fault fails the script"
exit $failed
