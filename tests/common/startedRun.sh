# Sourced by the test scripts that run a program of ours under Wine in the foreground.
#   started_run OUTPUT COMMAND...
# runs COMMAND with both its streams into OUTPUT and answers its exit code. Wine on a loaded
# machine now and then does not start a program at all: the run ends with a non-zero code within
# a second or two, having printed nothing, while every program of ours prints a line before it
# ends with a failure. Such a run, and no other, is started once more; why is added to OUTPUT's
# neighbour on the terminal and to $SHEETRELAY_RUNS_TWICE_LOG, which ./test lists at the end. The
# bound is gtestVerdict.sh's (SHEETRELAY_START_FAILURE_SECONDS, 2 by default).
started_run() {
  started_output=$1
  shift
  started_begin=$(date +%s%N)
  "$@" >"$started_output" 2>&1
  started_code=$?
  started_ms=$((($(date +%s%N) - started_begin) / 1000000))
  if [ "$started_code" -ne 0 ] && [ ! -s "$started_output" ] &&
    [ "$started_ms" -lt $((${SHEETRELAY_START_FAILURE_SECONDS:-2} * 1000)) ]; then
    started_why="$(basename "${2:-$1}") printed nothing and ended with exit code $started_code after $started_ms ms: Wine did not start it"
    echo "started_run: $started_why; running it again" >&2
    if [ -n "${SHEETRELAY_RUNS_TWICE_LOG:-}" ]; then
      mkdir -p "$(dirname "$SHEETRELAY_RUNS_TWICE_LOG")"
      echo "$(basename "$0") $*: $started_why" >>"$SHEETRELAY_RUNS_TWICE_LOG"
    fi
    "$@" >"$started_output" 2>&1
    started_code=$?
  fi
  return "$started_code"
}
