# Shared by the X scripts that drive wintool (tests/gui/tool/winTool.cpp) on the test Xvfb; sourced
# after `emulator` and `tool` are set. Every wait polls with a bound: a loaded machine is slow, never
# wrong. Functions fail (non-zero) rather than exit, so the script can say what it was doing.

for t in xdotool xwininfo timeout; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }
done
[ -n "${DISPLAY:-}" ] || { echo "no X display"; exit 77; }

. "$(dirname "$0")/../common/endedRun.sh"
work=$(mktemp -d)
tool_pid=
trap 'stop_tool; rm -rf "$work"' EXIT

# start_tool ARGS...: runs wintool in the background, its commands from a FIFO (descriptor 3),
# its lines into $work/out.
start_tool() {
  rm -f "$work/in" "$work/out"
  mkfifo "$work/in"
  : >"$work/out"
  "$emulator" "$tool" "$@" <"$work/in" >"$work/out" 2>"$work/err" &
  tool_pid=$!
  exec 3>"$work/in"
}

# send COMMAND: one line to the tool.
send() { printf '%s\n' "$1" >&3; }

# lines: the tool's output without the carriage returns its C runtime writes.
lines() { tr -d '\r' <"$work/out"; }

# wait_count PATTERN COUNT [SECONDS]: waits until COUNT lines of the tool's output match the
# extended regex.
wait_count() {
  i=0
  while [ "$i" -lt $((${3:-30} * 10)) ]; do
    [ "$(lines | grep -cE -- "$1")" -ge "$2" ] && return 0
    kill -0 "$tool_pid" 2>/dev/null || break
    sleep 0.1
    i=$((i + 1))
  done
  [ "$(lines | grep -cE -- "$1")" -ge "$2" ] && return 0
  echo "fewer than $2 lines matching '$1'; the tool printed:"
  lines
  return 1
}

# wait_line PATTERN [SECONDS]: waits until a line of the tool's output matches.
wait_line() { wait_count "$1" 1 "${2:-30}"; }

# count_up NAME: adds one to the count NAME and prints it. A script counts the answers it asked for
# with it: the count lives in a file, so a call inside $(...) advances it too, where a variable
# changed there is lost, and a number used twice would match an old answer and read stale lines.
count_up() {
  counted=$(($(cat "$work/$1.count" 2>/dev/null || echo 0) + 1))
  echo "$counted" >"$work/$1.count"
  echo "$counted"
}

# sync_tool: every command sent so far has run (the tool answers a numbered ping after them).
pings=0
sync_tool() {
  pings=$(count_up pings)
  send "ping $pings"
  wait_line "^pong $pings\$" 30
}

# since_ping N: the tool's lines printed after "pong N".
since_ping() { lines | awk -v mark="pong $1" 'found {print} $0 == mark {found = 1}'; }

# fail MESSAGE: says what failed; the script ends with $failed.
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# lines_since N FILTER [END]: the tool's lines after "pong N" that the awk pattern FILTER picks, up
# to "pong END" when END is given.
lines_since() {
  lines | awk -v mark="pong $1" -v end="pong ${3:-none}" \
    "found && \$0 == end {exit} found && ($2) {print} \$0 == mark {found = 1}"
}

# expect_lines FILTER NAME LINES...: the scripts' common step. After a ping, runs `act` (set by the
# caller), waits (bounded) until as many lines picked by the awk pattern FILTER as given came, and
# pings again; the picked lines between the two pings must be exactly those given.
expect_lines() {
  filter=$1
  name=$2
  shift 2
  sync_tool || { fail "$name: the tool does not answer"; return 0; }
  mark=$pings
  act
  want=$(printf '%s\n' "$@")
  i=0
  while [ "$(lines_since "$mark" "$filter" | grep -c '')" -lt $# ] && [ "$i" -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  sync_tool
  got=$(lines_since "$mark" "$filter" "$pings")
  [ "$got" = "$want" ] || { fail "$name"; printf 'got:\n%s\nwant:\n%s\n' "$got" "$want"; }
  return 0
}

# ask COMMAND [PATTERN]: runs COMMAND after every command sent before it and prints the lines it
# answered; with PATTERN (an extended regex) only the last line that matches it.
ask() {
  sync_tool >/dev/null || return 1
  asked=$pings
  send "$1"
  sync_tool >/dev/null || return 1
  if [ $# -ge 2 ]; then
    lines_since "$asked" 1 "$pings" | grep -E -- "$2" | tail -n 1
  else
    lines_since "$asked" 1 "$pings"
  fi
}

# ask_until COMMAND PATTERN [TRIES]: asks COMMAND again, a tenth of a second apart, until a line
# of its answer matches the extended regex (X input reaches the program a little later than the
# commands); prints the last answer and fails when none matched.
ask_until() {
  i=0
  while :; do
    answer=$(ask "$1")
    printf '%s\n' "$answer" | grep -qE -- "$2" && { printf '%s\n' "$answer"; return 0; }
    i=$((i + 1))
    [ "$i" -lt "${3:-50}" ] || break
    sleep 0.1
  done
  printf '%s\n' "$answer"
  return 1
}

# named TITLE: the X windows named exactly TITLE (xdotool takes a regular expression, and titles
# hold brackets and dots).
named() {
  xdotool search --name "^$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$" 2>/dev/null
}

# find_window TITLE: prints the X window whose name is exactly TITLE, once one is viewable.
find_window() {
  i=0
  while [ "$i" -lt 300 ]; do
    for id in $(named "$1"); do
      if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

# no_window TITLE: waits until no viewable X window has the name TITLE.
no_window() {
  i=0
  while [ "$i" -lt 300 ]; do
    found=
    for id in $(named "$1"); do
      xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && found=1
    done
    [ -z "$found" ] && return 0
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

# geometry ID: "X Y W H" of the X window, absolute.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
                            /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}

# stop_tool: ends the tool (quit, then its input closed) and judges its end (tool_ended).
stop_tool() {
  [ -n "$tool_pid" ] || return 0
  send quit 2>/dev/null
  tool_ended "after quit"
}

# tool_ended WHEN: closes the tool's input, waits (bounded) until it has ended and sets tool_status,
# its exit code (124 when it had to be killed); fails unless it ended with 0 and "ended", the line
# it prints after its main loop, last.
tool_ended() {
  [ -n "$tool_pid" ] || return 0
  exec 3>&-
  i=0
  while kill -0 "$tool_pid" 2>/dev/null && [ "$i" -lt 300 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  if kill -0 "$tool_pid" 2>/dev/null; then
    kill "$tool_pid" 2>/dev/null
    wait "$tool_pid" 2>/dev/null
    tool_status=124
  else
    wait "$tool_pid"
    tool_status=$?
  fi
  tool_pid=
  why=$(ended_on_own_path wintool "$work/out" ended "$tool_status") || fail "$1: $why"
  return 0
}
