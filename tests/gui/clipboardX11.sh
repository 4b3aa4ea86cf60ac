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
hex() { od -An -v -tx1 | tr -d ' \n'; }
failed=0
# Latin-1, CJK, a character beyond the BMP, and nothing.
for text in "Müller Émile" "山田太郎" "a😀z" ""; do
  want=$(printf '%s' "$text" | hex)
  timeout 60 "$emulator" "$tool" save "$want" >/dev/null 2>&1 || { echo "save failed: $text"; failed=1; continue; }
  got=$(timeout 10 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null | hex)
  [ "$got" = "$want" ] || { echo "saved '$text': xclip read $got, want $want"; failed=1; }

  # xclip serves the selection in the foreground until it is killed (never on ctest's pipes).
  printf '%s' "$text" | timeout 60 xclip -quiet -i -selection clipboard -t UTF8_STRING >/dev/null 2>&1 &
  owner=$!
  for i in $(seq 1 50); do
    [ "$(timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null | hex)" = "$want" ] && break
    sleep 0.1
  done
  got=$(timeout 60 "$emulator" "$tool" load 2>/dev/null | tr -d '\r\n')
  kill "$owner" 2>/dev/null; wait "$owner" 2>/dev/null
  [ -z "$want" ] && [ "$got" = "none" ] && got=""
  [ "$got" = "$want" ] || { echo "xclip put '$text': loaded $got, want $want"; failed=1; }
done
exit $failed
