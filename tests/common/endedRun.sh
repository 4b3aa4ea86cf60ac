# Sourced by the scripts that run a program of ours under Wine and judge how it ended. Exit code 0
# alone proves little there: exit() called anywhere ends with 0, and so does a crash while a crash
# debugger is registered. So each program prints a last line of its own once it is past its work
# (the test tools after their loop, profilerun the program's whole exit code), and both are checked.
#   ended_on_own_path NAME OUTPUT LINE CODE [WANT]
# answers 0 when the exit code CODE is WANT (0 by default) and the last line of the file OUTPUT
# (carriage returns dropped) is exactly LINE; otherwise prints why and answers 1.
ended_on_own_path() {
  ended_last=$(tr -d '\r' <"$2" 2>/dev/null | tail -n 1)
  if [ "$4" != "${5:-0}" ]; then
    echo "$1 ended with exit code $4, not ${5:-0} (last line \"$ended_last\")"
    return 1
  fi
  if [ "$ended_last" != "$3" ]; then
    echo "$1 ended with exit code $4 but its last line is \"$ended_last\", not \"$3\": it never reached its own end"
    return 1
  fi
  return 0
}

# finished_run NAME OUTPUT COMMAND...: started_run OUTPUT COMMAND... (tests/common/startedRun.sh,
# sourced too) of a tool whose last line is "NAME: exit code N"; answers 0 when it ended on its
# own path with 0, else says why.
finished_run() {
  finished_name=$1
  shift
  started_run "$@"
  ended_on_own_path "$finished_name" "$1" "$finished_name: exit code 0" $?
}
