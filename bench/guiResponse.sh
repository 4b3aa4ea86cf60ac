#!/usr/bin/env bash
# Benchmark (not a test): how fast the program answers an operator, read from the screen.
#   bench/guiResponse.sh [COUNT]   (default 100)
# On the program ./run builds, under Wine on Xvfb: COUNT keys typed by XTEST into the last name
# box (a letter, then Backspace), each timed from the key's press to the box's first change on
# the screen; COUNT scroll steps of the page view over a 300-dpi A4 page, each timed likewise.
# Each prints its median and 99th percentile against a 16 ms frame budget. Start-up, from the
# launch to a painted main window, is timed five times against a bare Win32 window's
# (bench/bareWindow.cpp), both started the same way under the same Wine; printed as a ratio.
set -eu
count="${1:-100}"
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/guiKit.sh"
x="/usr/bin/python3 $root/bench/xlatency.py"
bare="$build/bench/bare_window.exe"
[ -f "$bare" ] || { echo "no $bare"; exit 1; }
mkdir -p "$work/pages"
/usr/bin/convert -size 2480x3508 gradient:'#fdfdf8'-'#c8d0e0' -fill '#203060' \
  -draw 'rectangle 240,300 2240,420' -draw 'circle 1240,2000 1240,2600' -quality 92 "$work/pages/page.jpg"
closed=$(free_port)   # nothing listens there: nothing is sent

# budget NAME FILE: the median and the 99th percentile of the times in FILE against 16 ms.
# The probe's own time (one grab of the rectangle) is printed with them: no time is shorter.
budget() {
  grep -v '^#' "$2" >"$work/times.txt" || true
  n=$(grep -c -v timeout "$work/times.txt" || true)
  t=$(grep -c timeout "$work/times.txt" || true)
  over=$(grep -v timeout "$work/times.txt" | awk '$1 > 16 {n++} END {print n + 0}')
  med=$(grep -v timeout "$work/times.txt" | tr '\n' ' ' | median)
  p99=$(grep -v timeout "$work/times.txt" | percentile 99)
  echo "$1: median $med ms, 99th percentile $p99 ms against a frame budget of 16 ms"
  echo "  ($n timed, $over of them over 16 ms, $t without a change in 2 s; one probe grab $(awk '/^# probe/ {print $3}' "$2") ms)"
}

# Start-up: five launches of each, alternately.
settings "$work/profile" "$closed"
ours=""; theirs=""
for r in 1 2 3 4 5; do
  ours="$ours $($x appear "Sheet Relay" e5eaf5 -- $(run_with "$work/profile" "$program"))"
  theirs="$theirs $($x appear "Bare Window" e5eaf5 -- $(run_with "$work/profile" "$bare"))"
done
case "$ours $theirs" in *timeout*) echo "a window never painted: ours$ours, bare$theirs"; exit 1 ;; esac
m1=$(echo "$ours" | median); m2=$(echo "$theirs" | median)
echo "start-up to a painted main window: median $m1 ms; a bare Win32 window: $m2 ms"
echo "start-up ratio (program / bare window): $(echo "scale=2; $m1 / $m2" | bc)"

# Keys in the patient form: the last name box is active when the window shows.
start_program "$work/profile"
main=$(find_window "Sheet Relay") || { cat "$work/program.txt"; echo "no main window"; exit 1; }
client_origin "$main"
point_into "$main"
sleep 1
$x keys "$main" $((cx + 16)) $((cy + 32)) 158 19 "$count" >"$work/keys.txt"
budget "key to screen in the last name box" "$work/keys.txt"

# The page view: the page loaded, the preview clicked, the view's wheel turned (or its arrows).
load_pages "$work/pages" "page.jpg"
sleep 2
# A portrait page is previewed 352 high, 248 wide, 16 from the client's right edge.
xdotool mousemove --sync $(($(geometry "$main" | awk '{print $1}') + cx + 780 - 16 - 124)) \
  $(($(geometry "$main" | awk '{print $2}') + cy + 16 + 176)) click 1
# The view has no caption: it is the top-level window as wide as the screen allows.
view=""
for i in $(seq 1 300); do
  view=$(xwininfo -root -children | awk '$1 ~ /^0x/ {for (f = 2; f <= NF; f++) if ($f ~ /^[0-9]+x[0-9]+\+/) {
           split($f, g, /[x+]/); if (g[1] >= 1000 && g[1] < 1280 && g[2] >= 800) print $1}}' | head -n 1)
  [ -n "$view" ] && xwininfo -id "$view" | grep -q 'Map State: IsViewable' && break
  view=""
  sleep 0.1
done
[ -n "$view" ] || { echo "no page view"; exit 1; }
set -- $(geometry "$view")
xdotool mousemove --sync $(($1 + $3 / 2)) $(($2 + $4 / 2))
sleep 0.5
# The probe: a band 256 wide down the middle of the view, which the page's dark bar crosses (a
# grab of the whole view would take longer than a frame).
probe="$(($3 / 2 - 128)) 40 256 $(($4 - 100))"
mode=wheel
$x wheel "$view" $probe 4 >"$work/try.txt"
grep -q timeout "$work/try.txt" && mode=arrows
$x "$mode" "$view" $probe "$count" >"$work/scroll.txt"
budget "one scroll step of the page view ($mode)" "$work/scroll.txt"
xdotool key alt+F4
sleep 0.5
point_into "$main"
xdotool key alt+F4
end_program
