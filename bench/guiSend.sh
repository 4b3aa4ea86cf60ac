#!/usr/bin/env bash
# Benchmark (not a test): Send in the program, as an operator sends 20 A4 pages, against storescu.
#   bench/guiSend.sh [ROUNDS]   (default 3)
# Each round starts the program under Wine on Xvfb with a fresh profile whose settings name
# `storescp --ignore`, chooses 20 A4 JPEG pages (2480 x 3508, made by ImageMagick) at once in the
# file dialog, types a patient, presses Alt+I and Enter on "Send Image(s)?". Timed from that
# Enter: until the PleaseWait window is gone (the time it blocked the main window) and until the
# log's status turns green ("SUCCESS", read from the screen). storescu sends the 20 objects that
# `queuetool write` made of 20 A4 pages to the same storescp. A round counts only when storescp
# was offered the 20 objects by each. Prints the medians and the ratio.
set -eu
rounds="${1:-3}"
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/guiKit.sh"
command -v storescu >/dev/null || { echo "storescu is not installed"; exit 1; }
tool="$build/tests/app/queuetool.exe"

port=$(free_port)
# storescp says each object it is offered: a round counts only when the 20 arrived.
storescp -v --ignore -aet ARCHIVE "$port" </dev/null >"$work/storescp.txt" 2>&1 9>&- &
pids="$pids $!"
mkdir -p "$work/pages" "$work/queue" "$work/files"
names=""
for p in $(seq -w 1 20); do
  /usr/bin/convert -size 2480x3508 gradient:'#fdfdf8'-'#c8d0e0' -fill '#203060' \
    -draw "rectangle 240,$((200 + ${p#0} * 120)) 2240,$((300 + ${p#0} * 120))" -quality 90 "$work/pages/p$p.jpg"
  names="$names \"p$p.jpg\""
done
"$wine" "$tool" add "$(win "$work/queue")" --studies 1 --pages 20 --rows 3508 --cols 2480 >/dev/null 2>&1 \
  || { echo "queuetool add failed"; exit 1; }
"$wine" "$tool" write "$(win "$work/queue")" "$(win "$work/files")" >/dev/null 2>&1 || { echo "queuetool write failed"; exit 1; }

received() { grep -c "Received Store Request" "$work/storescp.txt" || true; }
# arrived BEFORE WHO: the 20 objects came since storescp had said BEFORE requests (its lines may
# reach the file a moment late).
arrived() {
  local got i
  for i in $(seq 1 50); do
    got=$(($(received) - $1))
    [ "$got" -ge 20 ] && break
    sleep 0.1
  done
  [ "$got" = 20 ] || { echo "storescp was offered $got objects by $2, not 20"; exit 1; }
}
sends=""; blocks=""; theirs=""
for r in $(seq 1 "$rounds"); do
  settings "$work/profile$r" "$port"
  start_program "$work/profile$r"
  main=$(find_window "Sheet Relay") || { cat "$work/program.txt"; echo "no main window"; exit 1; }
  client_origin "$main"
  load_pages "$work/pages" "$names"
  point_into "$main"
  xdotool type --delay 20 "Bench"
  xdotool key Tab Tab Tab
  xdotool type --delay 20 "B-20"
  xdotool key alt+i
  box=$(find_window "Send Image") || { echo "no Send box"; exit 1; }
  point_into "$box"
  before=$(received)
  start=$(now)
  xdotool key Return
  # The PleaseWait window shows while the pages are stored: from the Enter until it is gone.
  seen=""
  for i in $(seq 1 500); do viewable "^Please wait" && { seen=1; break; }; sleep 0.02; done
  [ -n "$seen" ] || { echo "no PleaseWait window"; exit 1; }
  for i in $(seq 1 6000); do viewable "^Please wait" || break; sleep 0.02; done
  gone=$(now)
  for i in $(seq 1 1200); do green_in_log "$main" && break; sleep 0.05; done
  green_in_log "$main" || { echo "no SUCCESS in the log"; exit 1; }
  end=$(now)
  arrived "$before" "the program"
  sends="$sends $(echo "$end - $start" | bc)"
  blocks="$blocks $(echo "$gone - $start" | bc)"
  point_into "$main"
  xdotool key alt+F4
  end_program
  before=$(received)
  start=$(now)
  storescu -aec ARCHIVE 127.0.0.1 "$port" "$work"/files/*.dcm >"$work/theirs.txt" 2>&1 \
    || { cat "$work/theirs.txt"; echo "storescu failed"; exit 1; }
  theirs="$theirs $(echo "$(now) - $start" | bc)"
  arrived "$before" storescu
  echo "round $r: Send to SUCCESS $(echo "$sends" | awk '{print $NF}') s, PleaseWait $(echo "$blocks" | awk '{print $NF}') s, storescu $(echo "$theirs" | awk '{print $NF}') s"
done
m1=$(echo "$sends" | median); m2=$(echo "$theirs" | median); m3=$(echo "$blocks" | median)
echo "median Send to the last SUCCESS (20 A4 pages): $m1 s"
echo "median PleaseWait blocking the main window:    $m3 s"
echo "median storescu (the same 20 objects):          $m2 s"
echo "ratio (Send / storescu): $(echo "scale=2; $m1 / $m2" | bc)"
