# Sourced (after startedRun.sh and endedRun.sh) by the scripts that start a program of ours in the
# background: a listener a peer talks to, a sender the script watches. Such a program is judged as
# one run in the foreground is. It must still run when the peers' checks end: one that died on the
# way (an abort right after it accepted a connection, say) looks to its peer like the close it
# waits for. Then, asked to end, it must end on its own path: its last line "TOOL: exit code 0"
# and exit code 0 (ended_on_own_path).
#
# A program is asked to end by a file: SHEETRELAY_STOP_FILE names it (as Wine names it) in the
# program's environment, and the tool ends its run, as when its time is up, once the file is there.
# One background program at a time.
#   in_background TOOL OUTPUT COMMAND...
#     starts COMMAND with both streams into OUTPUT; `background` holds its process id. TOOL is the
#     name its last line begins with (dicomtool, queuetool).
#   still_running
#     answers 0 while the program runs; else answers 1, how it ended in background_why.
#   ended_in_background [SECONDS]
#     asks the program to end, waits (60 s by default) until it does, and judges how it ended:
#     answers 0 on its own path with 0, else 1 with why in background_why.
#   awaited_in_background [SECONDS]
#     the same for a program that ends by itself (a sender run until its queue is empty): waits
#     without asking.
#   stop_background
#     for an EXIT trap: kills the program if it still runs.
# None of them may run inside $(...): only this shell can wait for the program.

in_background() {
  background_tool=$1 background_output=$2
  shift 2
  background_stop="$background_output.stop"
  rm -f "$background_stop"
  SHEETRELAY_STOP_FILE="Z:$(printf '%s' "$background_stop" | tr / '\\')" "$@" >"$background_output" 2>&1 &
  background=$!
  background_code=""
}

# background_reaped: true once the program has ended, its exit code then in background_code.
background_reaped() {
  [ -n "$background_code" ] && return 0
  kill -0 "$background" 2>/dev/null && return 1
  wait "$background"
  background_code=$?
  return 0
}

still_running() {
  background_reaped || return 0
  background_why="$background_tool ended while its peers still needed it, with exit code $background_code"
  background_why="$background_why (last line \"$(tr -d '\r' <"$background_output" | tail -n 1)\")"
  return 1
}

ended_in_background() {
  [ -n "$background_code" ] || touch "$background_stop"
  awaited_in_background "$@"
}

awaited_in_background() {
  background_waited=0
  while ! background_reaped && [ "$background_waited" -lt $((${1:-60} * 10)) ]; do
    sleep 0.1
    background_waited=$((background_waited + 1))
  done
  if [ -z "$background_code" ]; then
    stop_background
    background_why="$background_tool did not end within ${1:-60} s"
    return 1
  fi
  background_why=$(ended_on_own_path "$background_tool" "$background_output" "$background_tool: exit code 0" \
    "$background_code")
}

stop_background() {
  [ -n "${background:-}" ] || return 0
  if [ -z "${background_code:-}" ] && kill -0 "$background" 2>/dev/null; then
    kill "$background" 2>/dev/null
    wait "$background" 2>/dev/null
  fi
  background=""
}
