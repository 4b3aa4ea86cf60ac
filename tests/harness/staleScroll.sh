#!/bin/sh
# The picture script's verdict on the scroll position a picture reports, on the Xvfb of ./test:
#   staleScroll.sh EMULATOR WINTOOL
# wintool behind a stand-in that, once the picture is back at the top after a scroll, still
# reports the last position it had away from the top (a stale report; the drawing is right):
# pictureX11.sh must fail on the turns up, where the reported position is read and the crop there
# differs from the screen. Exits 77 (skipped) when the picture script skips.
set -u
emulator="$1"; tool="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A shell loop, not awk: awk may read its input a block at a time and hold the tool's answers.
cat >"$work/staleScroll" <<STANDIN
#!/bin/sh
"$emulator" "\$@" | while IFS= read -r line; do
  case "\$line" in
  "scrolled "*)
    set -- \$line
    if [ "\$2" != 0 ] || [ "\$3" != 0 ]; then
      awayX=\$2 awayY=\$3
    elif [ -n "\${awayX:-}" ]; then
      shift 3
      line="scrolled \$awayX \$awayY \$*"
    fi
    ;;
  esac
  printf '%s\n' "\$line"
done
STANDIN
chmod +x "$work/staleScroll"

sh "$(dirname "$0")/../gui/pictureX11.sh" "$work/staleScroll" "$tool" >"$work/out" 2>&1
code=$?
cat "$work/out"
[ "$code" = 77 ] && exit 77
if [ "$code" = 0 ] || ! grep -q '^FAILED: after three turns up: .* pixels differ from the crop at ' "$work/out"; then
  echo "FAIL: a picture that reports a stale scroll position after the turns up passed (exit code $code)"
  exit 1
fi
echo "a picture that reports a stale scroll position fails"
