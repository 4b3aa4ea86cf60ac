#!/bin/sh
# The X scripts' verdict on how the program ended (program_ends of tests/app/programX11Kit.sh), on
# the Xvfb of ./test:
#   programEnd.sh EMULATOR PROGRAM PROFILERUN
# Alt+F4 on the main window ends the program on its orderly path, and the verdict passes it. The
# same run behind a stand-in that drops the program's own last line, as an ExitProcess(0) on the
# Alt+F4 path would (profilerun still prints "profilerun: exit code 0" last), fails with its reason.
set -u
emulator="$1"; program="$2"; runner="$3"
. "$(dirname "$0")/../app/programX11Kit.sh"
failed=0

# closed_by_alt_f4: the program on a profile of its own, its main window closed with Alt+F4; the
# verdict's lines into $work/verdict, its answer in $ended.
runs=0
closed_by_alt_f4() {
  runs=$((runs + 1))
  profile=$(new_profile "user$runs")
  write_settings "$profile" 127.0.0.1 "$(free_port)" ARCHIVE "$(free_port)" SHEETRELAY
  start_program "$profile"
  pid=$program_pid
  window=$(find_window "Sheet Relay") || { echo "FAIL: no main window"; cat "$program_out"; exit 1; }
  keys "$window" alt+F4
  program_ends "$pid" 0 30 >"$work/verdict"
  ended=$?
}

closed_by_alt_f4
if [ "$ended" != 0 ]; then
  cat "$work/verdict" "$program_out"
  echo "FAIL: a program closed on its orderly path was judged otherwise"
  failed=1
fi

real_emulator=$emulator
cat >"$work/dropsOwnEnd" <<STANDIN
#!/bin/sh
"$real_emulator" "\$@" 2>&1 | grep --line-buffered -v '^Sheetrelay: exit code'
STANDIN
chmod +x "$work/dropsOwnEnd"
emulator="$work/dropsOwnEnd"
closed_by_alt_f4
if [ "$ended" = 0 ] || ! grep -q '^sheetrelay ended with exit code 0, but its own last line is ".*", not "Sheetrelay: exit code 0": its orderly end never ran$' "$work/verdict"; then
  cat "$work/verdict" "$program_out"
  echo "FAIL: a program whose Alt+F4 path never reached its orderly end was not failed with its reason"
  failed=1
fi
[ $failed = 0 ] && { cat "$work/verdict"; echo "a program that ends without its own last line fails"; }
exit $failed
