#!/bin/sh
# The X scripts' verdict on how wintool ended (stop_tool of tests/gui/x11Tool.sh), on the Xvfb of
# ./test:
#   wintoolEnd.sh EMULATOR WINTOOL
# a run that quit and printed "ended" last passes; the same run behind a stand-in that drops that
# line and still ends with 0, as a tool cut short by exit() or a crash Wine ends with 0 would,
# fails with its reason.
set -u
emulator="$1"; tool="$2"
. "$(dirname "$0")/../gui/x11Tool.sh"

# run_once: a frameless root, a ping answered, then quit; the verdict's lines into $work/verdict.
run_once() {
  failed=0
  start_tool "sheetrelay-harness-$$" 40 40 60 40 336699
  sync_tool >/dev/null || fail "the tool does not answer"
  stop_tool >"$work/verdict"
}

run_once
if [ "$failed" != 0 ] || [ -s "$work/verdict" ]; then
  cat "$work/verdict"
  echo "FAIL: a run that ended on its own path was judged failed"
  exit 1
fi

cat >"$work/dropsEnded" <<STANDIN
#!/bin/sh
"$emulator" "\$@" | grep --line-buffered -v '^ended'
STANDIN
chmod +x "$work/dropsEnded"
emulator="$work/dropsEnded"
run_once
if [ "$failed" != 1 ] || ! grep -q '^FAILED: after quit: wintool ended with exit code 0 but its last line is ".*", not "ended": it never reached its own end$' "$work/verdict"; then
  cat "$work/verdict"
  echo "FAIL: a run whose quit path never printed its last line was not failed with its reason"
  exit 1
fi
cat "$work/verdict"
echo "a wintool run without its last line fails"
