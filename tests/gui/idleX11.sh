#!/bin/sh
# An idle program costs next to nothing, on the Xvfb of ./test:
#   idleX11.sh EMULATOR WINTOOL
# With one root window shown and nothing happening, the program's CPU time and the Wine server's
# added stay under 5 % of one core over 5 s, read from /proc (a bound on busy waiting, not a
# benchmark). Exits 77 (skipped) without the X tools or /proc.
set -u
emulator="$1"; tool="$2"
[ -r /proc/uptime ] || { echo "no /proc"; exit 77; }
. "$(dirname "$0")/x11Tool.sh"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# ticks PID: the user and system time the process used so far, in clock ticks.
ticks() {
  # The command name in field 2 may hold spaces: count the fields after its closing parenthesis.
  sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{print $12 + $13}'
}

# The Wine server of this prefix: the server process working in the prefix's server folder
# (".../server-DEVICE-INODE" of the prefix, in hexadecimal).
server_pid() {
  prefix=${WINEPREFIX:-$HOME/.wine}
  folder=$(printf 'server-%x-%x' "$(stat -c %d "$prefix")" "$(stat -c %i "$prefix")")
  for p in /proc/[0-9]*; do
    case "$(cat "$p/comm" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
    case "$(readlink "$p/cwd" 2>/dev/null)" in */"$folder") echo "${p#/proc/}"; return 0 ;; esac
  done
  return 1
}

title="sheetrelay-idle-$$"
start_tool "$title" 100 100 200 150 aa5500
find_window "$title" >/dev/null || fail "no window titled $title"
sync_tool || fail "the tool does not answer"
server=$(server_pid) || server=
[ -n "$server" ] || echo "note: the Wine server was not found; the program alone is measured"
# Start-up is over once the window shows and answers; give the system's own start-up a moment.
sleep 1
hertz=$(getconf CLK_TCK)
start=$(cut -d' ' -f1 /proc/uptime)
# all_ticks: the program's and the server's together.
all_ticks() {
  own=$(ticks "$tool_pid")
  theirs=0
  [ -n "$server" ] && theirs=$(ticks "$server")
  echo $((${own:-0} + ${theirs:-0}))
}
before=$(all_ticks)
sleep 5
after=$(all_ticks)
end=$(cut -d' ' -f1 /proc/uptime)
used=$((after - before))
# percent = used / hertz / elapsed * 100, in integer arithmetic with the elapsed time in ms.
elapsed_ms=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%d", (b - a) * 1000}')
percent_x10=$((used * 1000 * 1000 / hertz / elapsed_ms))
echo "idle: $used ticks of 1/$hertz s in $elapsed_ms ms: $((percent_x10 / 10)).$((percent_x10 % 10)) % of a core"
[ "$percent_x10" -lt 50 ] || fail "an idle program uses $((percent_x10 / 10)).$((percent_x10 % 10)) % of a core"
stop_tool
exit $failed
