#!/bin/sh
# The Win32 driver's clipboard against the X clipboard, on the Xvfb of ./test:
#   clipboardX11.sh EMULATOR CLIPTOOL
# Texts saved by the driver read back byte-exact with `xclip -o`, texts put by `xclip -i` load
# byte-exact, and an empty text stays empty. Exits 77 (skipped) without xclip.
set -u
emulator="$1"; tool="$2"
for t in xclip od timeout; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }
done
[ -n "${DISPLAY:-}" ] || { echo "no X display"; exit 77; }
. "$(dirname "$0")/../common/endedRun.sh"
hex() { od -An -v -tx1 | tr -d ' \n'; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# Latin-1, CJK, a character beyond the BMP, and nothing.
for text in "Müller Émile" "山田太郎" "a😀z" ""; do
  want=$(printf '%s' "$text" | hex)
  timeout 60 "$emulator" "$tool" save "$want" >"$work/save.txt" 2>&1
  code=$?
  why=$(ended_on_own_path cliptool "$work/save.txt" "cliptool: exit code 0" "$code") ||
    { echo "save failed: $text: $why"; failed=1; continue; }
  got=$(timeout 10 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null | hex)
  [ "$got" = "$want" ] || { echo "saved '$text': xclip read $got, want $want"; failed=1; }

  # xclip serves the selection in the foreground until it is killed (never on ctest's pipes).
  printf '%s' "$text" | timeout 60 xclip -quiet -i -selection clipboard -t UTF8_STRING >/dev/null 2>&1 &
  owner=$!
  for i in $(seq 1 50); do
    [ "$(timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null | hex)" = "$want" ] && break
    sleep 0.1
  done
  timeout 60 "$emulator" "$tool" load >"$work/load.txt" 2>/dev/null
  code=$?
  got=$(head -n 1 "$work/load.txt" | tr -d '\r\n')
  # "none": the driver answered false (exit code 1).
  answered=0
  [ "$got" = none ] && answered=1
  why=$(ended_on_own_path cliptool "$work/load.txt" "cliptool: exit code $answered" "$code" "$answered") ||
    { echo "load failed: $text: $why"; failed=1; }
  kill "$owner" 2>/dev/null; wait "$owner" 2>/dev/null
  [ -z "$want" ] && [ "$got" = "none" ] && got=""
  [ "$got" = "$want" ] || { echo "xclip put '$text': loaded $got, want $want"; failed=1; }
done
exit $failed
