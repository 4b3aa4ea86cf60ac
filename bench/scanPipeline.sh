#!/bin/sh
# Benchmark (not a test): 20 A4 pages at 300 dpi (2480 x 3508) as 24-bit memory BMPs, streamed by
# the fake feeder scanner in 64 KiB bands through the transfer callback, loaded and brought to
# pixelFormat888; in the same run ImageMagick decodes the same pages as BMP files to RGBA. Prints
# the median time of a page for each and our ratio.
#   bench/scanPipeline.sh [pages]
# Our time is taken inside the program (Wine's start-up is not in it; the fake's copying into the
# bands is); ImageMagick's includes starting the process and writing the decoded file.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
pages=${1:-20}
built=$("$root/scripts/bench-build.sh") || { echo "the build failed"; exit 1; }
build=${built#* }
echo "timing the x86_64 ${built%% *} build in $build"
exe=$build/bench/scan_pipeline_bench.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/sheetrelay/wine/bench} WINEARCH=win64 WINEDEBUG=-all
ours=$(/usr/lib/wine/wine64 "$exe" "$pages" "$(winepath -w "$work" 2>/dev/null || echo "Z:$work")" | awk '/^page/ {print $2}')
im=$(/usr/bin/python3 - "$work" "$pages" <<'PY'
import subprocess, sys, time
folder, pages = sys.argv[1], int(sys.argv[2])
times = []
for p in range(1, pages + 1):
    start = time.perf_counter()
    subprocess.run(["/usr/bin/convert", "%s/page%d.bmp" % (folder, p), "rgba:%s/out.raw" % folder],
                   check=True, stdout=subprocess.DEVNULL)
    times.append((time.perf_counter() - start) * 1000)
print("%.1f" % sorted(times)[len(times) // 2])
PY
)
echo "$pages pages of 2480 x 3508, median per page (ms)"
echo "scanned, loaded and converted: ours $ours"
echo "BMP decoded to RGBA: ImageMagick $im"
/usr/bin/python3 -c "print('ratio ours / ImageMagick: %.2f' % ($ours / $im))"
