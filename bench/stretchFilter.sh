#!/bin/sh
# Benchmark (not a test): a 2480 x 3508 page (A4 at 300 dpi) in pixelFormat888 filtered and
# stretched to the preview's 248 x 352 and to 1240 x 1754, and a 620 x 877 block of it filtered
# and stretched up to the page's size; median of several rounds in one process under Wine. In the
# same run ImageMagick scales the same page read from an MPC file (its own pixel cache, so no
# decoding is timed) with one thread, the time of its no-op run subtracted: "-filter Triangle
# -resize W x H!" against Filter, "-define sample:offset=100 -sample W x H!" against Stretch.
# Prints the times and the ratios ours / ImageMagick.
#   bench/stretchFilter.sh [rounds]
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
rounds=${1:-7}
# The tree timed: the x86_64 Release build (-O2) that operators run, built now if needed
# (SHEETRELAY_BUILD_TYPE=Debug times the Debug build).
built=$("$root/scripts/bench-build.sh") || { echo "the build failed"; exit 1; }
build=${built#* }
echo "timing the x86_64 ${built%% *} build in $build"
exe=$build/bench/stretch_filter_bench.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/convert rose: -resize '2480x3508!' -attenuate 0.3 +noise Gaussian "$work/page.png"
/usr/bin/convert "$work/page.png" "$work/page.mpc"
/usr/bin/convert "$work/page.png" -crop 620x877+0+0 +repage "$work/block.mpc"

# Median wall time in milliseconds of `rounds` runs of a command.
median() {
  /usr/bin/python3 - "$rounds" "$@" <<'PY'
import subprocess, sys, time
rounds, command = int(sys.argv[1]), sys.argv[2:]
times = []
for _ in range(rounds):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    times.append((time.perf_counter() - start) * 1000)
print("%.1f" % sorted(times)[len(times) // 2])
PY
}
im() { median /usr/bin/convert -limit thread 1 "$@"; }

export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/sheetrelay/wine/bench} WINEARCH=win64 WINEDEBUG=-all
ours=$(/usr/lib/wine/wine64 "$exe" "$rounds" "$(winepath -w "$work/page.png" 2>/dev/null || echo "Z:$work/page.png")" | tr -d '\r')
noop_page=$(im "$work/page.mpc" null:)
noop_block=$(im "$work/block.mpc" null:)

echo "page 2480 x 3508 (888), median of $rounds rounds (ms); ImageMagick single-threaded, its no-op run subtracted"
echo "$ours" | while read -r operation from to ms; do
  case $from in 2480x3508) source=$work/page.mpc noop=$noop_page ;; *) source=$work/block.mpc noop=$noop_block ;; esac
  if [ "$operation" = filter ]; then
    theirs=$(im "$source" -filter Triangle -resize "$to!" null:)
  else
    theirs=$(im "$source" -define sample:offset=100 -sample "$to!" null:)
  fi
  /usr/bin/python3 -c "
ours, theirs, noop = $ms, $theirs, $noop
net = max(theirs - noop, 0.1)
print('%-8s %-10s -> %-10s ours %8.1f   ImageMagick %8.1f (%.1f - %.1f no-op)   ratio %.2f' % ('$operation', '$from', '$to', ours, net, theirs, noop, ours / net))"
done
