#!/bin/sh
# Benchmark (not a test): a 2480 x 3508 page (A4 at 300 dpi) loaded from JPEG and from PNG and
# brought to pixelFormat888, against djpeg (JPEG) and ImageMagick (both) decoding the same files
# in the same run. Prints the times and our ratio to each, twice: for the process's first load
# (cold: its picture is fresh memory, which costs this machine more than the decoding) and for
# the median of the later loads (warm: they reuse the picture the page before left, as every page
# after the first does in the program). The peers' figures are medians of runs.
#   bench/imageLoad.sh [rounds]   (at least 2)
# Needs ImageMagick; djpeg comes from Debian's libjpeg-turbo-progs (installed when missing, as
# root). Our libjpeg-turbo is built with its SIMD code, as djpeg's is. Our times are taken inside
# the program, so Wine's start-up is not in them; djpeg's and ImageMagick's include starting the
# process and writing the decoded file.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
rounds=${1:-7}
# The tree timed: the x86_64 Release build (-O2) that operators run, built now if needed
# (SHEETRELAY_BUILD_TYPE=Debug times the Debug build).
built=$("$root/scripts/bench-build.sh") || { echo "the build failed"; exit 1; }
build=${built#* }
echo "timing the x86_64 ${built%% *} build in $build"
exe=$build/bench/image_load_bench.exe
if ! command -v djpeg >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y libjpeg-turbo-progs >/dev/null 2>&1 || true
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/convert rose: -resize '2480x3508!' -attenuate 0.3 +noise Gaussian "$work/page.png"
/usr/bin/convert "$work/page.png" -quality 92 "$work/page.jpg"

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

export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/sheetrelay/wine/bench} WINEARCH=win64 WINEDEBUG=-all
ours=$(/usr/lib/wine/wine64 "$exe" "$rounds" "$(winepath -w "$work/page.jpg" 2>/dev/null || echo "Z:$work/page.jpg")" \
  "$(winepath -w "$work/page.png" 2>/dev/null || echo "Z:$work/page.png")")
cold_jpg=$(echo "$ours" | sed -n 1p | awk '{print $(NF-1)}')
cold_png=$(echo "$ours" | sed -n 2p | awk '{print $(NF-1)}')
ours_jpg=$(echo "$ours" | sed -n 1p | awk '{print $NF}')
ours_png=$(echo "$ours" | sed -n 2p | awk '{print $NF}')
im_jpg=$(median /usr/bin/convert "$work/page.jpg" "rgba:$work/out.raw")
im_png=$(median /usr/bin/convert "$work/page.png" "rgba:$work/out.raw")
echo "page 2480 x 3508, $rounds rounds (ms): ours cold (the first load) and warm (median of the later ones)"
echo "JPEG: ours cold $cold_jpg, warm $ours_jpg; ImageMagick $im_jpg"
echo "PNG:  ours cold $cold_png, warm $ours_png; ImageMagick $im_png"
if command -v djpeg >/dev/null 2>&1; then
  dj=$(median djpeg -outfile "$work/out.ppm" "$work/page.jpg")
  echo "JPEG: djpeg $dj"
  /usr/bin/python3 -c "print('ratio ours / djpeg (JPEG): cold %.2f, warm %.2f' % ($cold_jpg / $dj, $ours_jpg / $dj))"
else
  echo "djpeg missing (libjpeg-turbo-progs): no djpeg ratio"
fi
/usr/bin/python3 -c "print('ratio ours / ImageMagick: JPEG cold %.2f, warm %.2f; PNG cold %.2f, warm %.2f' % ($cold_jpg / $im_jpg, $ours_jpg / $im_jpg, $cold_png / $im_png, $ours_png / $im_png))"
