# The one rule by which a test runs a program of ours again (sourced; sh and bash), kept by the
# GoogleTest launcher (gtestVerdict.sh), the scripts' started_run and the queue's crash kit.
# Wine on a loaded machine now and then does not start a program at all: the run ends with a
# non-zero code within a second or two, having printed nothing, while every program of ours prints
# a line before it ends with a failure. Such a run, and no other, is started once more, and why is
# written to $SHEETRELAY_RUNS_TWICE_LOG, which ./test lists at the end. The bound is
# SHEETRELAY_START_FAILURE_SECONDS (2 by default).

# start_failed CODE OUTPUT MILLISECONDS: whether a run that ended with CODE after MILLISECONDS,
# having written the file OUTPUT, is one Wine did not start.
start_failed() {
  [ "$1" -ne 0 ] && [ ! -s "$2" ] && [ "$3" -lt $((${SHEETRELAY_START_FAILURE_SECONDS:-2} * 1000)) ]
}

# run_twice_noted RUN CODE MILLISECONDS: says on standard error, and in the list of second runs,
# that RUN (the program's name and arguments) is started again after a start failure.
run_twice_noted() {
  run_twice_why="printed nothing and ended with exit code $2 after $3 ms: Wine did not start it"
  echo "$1: $run_twice_why; running it again" >&2
  if [ -n "${SHEETRELAY_RUNS_TWICE_LOG:-}" ]; then
    mkdir -p "$(dirname "$SHEETRELAY_RUNS_TWICE_LOG")"
    echo "$1: $run_twice_why" >>"$SHEETRELAY_RUNS_TWICE_LOG"
  fi
}

# milliseconds_since NANOSECONDS: the milliseconds since that `date +%s%N`.
milliseconds_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

# started_run OUTPUT COMMAND...: for the scripts that run a program in the foreground; runs
# COMMAND with both its streams into OUTPUT, once more after a start failure, and answers its
# exit code.
started_run() {
  started_output=$1
  shift
  started_begin=$(date +%s%N)
  "$@" >"$started_output" 2>&1
  started_code=$?
  started_ms=$(milliseconds_since "$started_begin")
  if start_failed "$started_code" "$started_output" "$started_ms"; then
    run_twice_noted "$(basename "$0") $*: $(basename "${2:-$1}")" "$started_code" "$started_ms"
    "$@" >"$started_output" 2>&1
    started_code=$?
  fi
  return "$started_code"
}
