#!/bin/sh
# Shots of the GDI driver's window held against the frame-buffer driver's render of the same scene.
#   gdiScreenshots.sh DEPTH EMULATOR GDISCENE GRAPHICS_TESTS GTEST_LAUNCHER
# (GTEST_LAUNCHER runs graphics_tests and judges its output: tests/common/gtestVerdict.sh.)
# DEPTH 24: on the Xvfb ./test started (Wine reports 32 bits), `compare -metric AE` must give 0 for
#   each step of gdiscene (the scene, the scene scrolled by (0, 10), the name written as text).
# DEPTH 16: on an Xvfb of its own (back buffer 555, X visual 565), every channel equal in its top
#   5 bits, for the scene and the scrolled scene; the system and pinned-case tests run there too.
# DEPTH 8: on an Xvfb of its own, the palette test of graphics_tests, which must run, not skip
#   (Wine on Xvfb shows no palette colours in a shot at depth 8).
# Exits 77 (skipped) without ImageMagick or Xvfb.
set -u
depth="$1"; emulator="$2"; scene="$3"; tests="$4"; launcher="$5"
for t in /usr/bin/import /usr/bin/compare /usr/bin/convert Xvfb python3; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }
done
. "$(dirname "$0")/../common/endedRun.sh"
work=$(mktemp -d)
winwork="Z:$(echo "$work" | tr / '\\')"
xvfb=""; job=""
finish() {
  [ -n "$job" ] && kill "$job" 2>/dev/null && wait "$job" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "depth $depth: $1"; [ -f "$work/log.txt" ] && cat "$work/log.txt"; exit 1; }

# Another depth: an Xvfb of its own, on the first free display, for this program alone.
if [ "$depth" != 24 ]; then
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "640x480x$depth" -nolisten tcp >"$work/xvfb.txt" 2>&1 &
  xvfb=$!
  for i in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  exec 3>&-
  [ -s "$work/display" ] || fail "Xvfb did not start"
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
fi

if [ "$depth" = 8 ]; then
  "$launcher" "$tests" --gtest_filter='GdiTest.EightBitScreens*' >"$work/log.txt" 2>&1 || fail "the palette test failed"
  grep -q '^\[  PASSED  \] 1 test' "$work/log.txt" || fail "the palette test did not run"
  grep -q 'SKIPPED' "$work/log.txt" && fail "the palette test was skipped"
  cat "$work/log.txt"
  exit 0
fi

steps="1 2 3"; extra="text"
if [ "$depth" = 16 ]; then
  steps="1 2"; extra=""
  # A 16-bit screen gives 555 systems; the pinned cases hold there too.
  "$launcher" "$tests" --gtest_filter='GdiTest.SystemTakes*:GdiTest.PinnedCases' >"$work/log.txt" 2>&1 ||
    fail "the system test failed at depth 16"
  grep -q '^\[  PASSED  \] 2 tests' "$work/log.txt" || fail "the system test did not run at depth 16"
fi
"$emulator" "$scene" "$winwork" $extra >"$work/log.txt" 2>&1 &
job=$!

# Equal in the top 5 bits of each channel: the 16-bit screen keeps no more.
top5() {
  /usr/bin/convert "$1" -alpha off -depth 8 "rgb:$work/a.rgb" && /usr/bin/convert "$2" -alpha off -depth 8 "rgb:$work/b.rgb" &&
    python3 -c '
import sys
a = open(sys.argv[1], "rb").read(); b = open(sys.argv[2], "rb").read()
bad = [i for i in range(min(len(a), len(b))) if (a[i] ^ b[i]) & 0xF8]
print("%d bytes differ in their top 5 bits" % len(bad))
sys.exit(1 if bad or len(a) != len(b) else 0)' "$work/a.rgb" "$work/b.rgb"
}

for step in $steps; do
  for i in $(seq 1 600); do
    [ -f "$work/ready$step" ] && break
    kill -0 "$job" 2>/dev/null || fail "gdiscene ended before step $step"
    sleep 0.1
  done
  [ -f "$work/ready$step" ] || fail "no ready file for step $step"
  read -r x y w h <"$work/ready$step"
  # The X server may not have drawn the last requests yet: a few shots before the verdict.
  same=no
  for try in 1 2 3 4 5 6 7 8 9 10; do
    /usr/bin/import -window root -crop "${w}x${h}+${x}+${y}" +repage "$work/shot$step.png" || fail "no shot of step $step"
    if [ "$depth" = 24 ]; then
      ae=$(/usr/bin/compare -metric AE "$work/shot$step.png" -alpha off "$work/step$step.png" -alpha off "$work/diff$step.png" 2>&1)
      echo "step $step: $ae pixels differ"
      [ "$ae" = 0 ] && { same=yes; break; }
    else
      top5 "$work/shot$step.png" "$work/step$step.png" && { same=yes; break; }
    fi
    sleep 0.2
  done
  [ "$same" = yes ] || fail "step $step differs from the frame-buffer render"
  touch "$work/go$step"
done
wait "$job"; code=$?; job=""
why=$(ended_on_own_path gdiscene "$work/log.txt" "gdiscene: done" "$code") || fail "$why"
cat "$work/log.txt"
