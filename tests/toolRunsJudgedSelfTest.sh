#!/bin/sh
# toolRunsJudged.sh fails on a planted run of each kind it refuses, names its line, and passes the
# forms it asks for. The tree it reads is made here, in a temporary folder.
#   toolRunsJudgedSelfTest.sh SOURCE_ROOT
root=${1:?the source tree}
guard="$root/tests/toolRunsJudged.sh"
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
failed=0

# script NAME LINE...: a tree whose one script, naming queuetool, holds the lines; its output in
# $output, its exit code in $status.
script() {
  name=$1
  shift
  tree="$work/$name"
  mkdir -p "$tree/tests/app"
  { echo '#!/bin/sh'; echo '# planted.sh EMULATOR QUEUETOOL'; printf '%s\n' "$@"; } >"$tree/tests/app/planted.sh"
  output=$(sh "$guard" "$tree")
  status=$?
}

# refused NAME LINE...: the guard must fail and name the planted script's line 3, the first planted.
refused() {
  script "$@"
  if [ $status -ne 1 ] || ! echo "$output" | grep -q '^tests/app/planted\.sh:3: '; then
    echo "the guard let a planted $1 through (exit $status):"
    echo "$output"
    failed=1
  fi
}

# passed NAME LINE...: the guard must pass.
passed() {
  script "$@"
  if [ $status -ne 0 ]; then
    echo "the guard refused a judged $1 (exit $status):"
    echo "$output"
    failed=1
  fi
}

refused exit-code-alone \
  '"$emulator" "$tool" write "$winqueue" "$out" >"$work/write.txt" 2>&1 || fail "write failed"'
refused under-timeout \
  'timeout 60 "$emulator" "$tool" send "$winqueue" 127.0.0.1 "$port" ARCHIVE SHEETRELAY >>"$work/log.txt" 2>&1' \
  'status=$?' \
  '[ $status -eq 0 ] || fail "the last send failed"'
refused background \
  '"$emulator" "$tool" listen "$port" SHEETRELAY 120 >"$work/listener.txt" 2>&1 &' \
  'background=$!'
refused continued \
  'code=0; "$emulator" "$tool" \' \
  '  add "$winqueue" >"$work/add.txt" 2>&1'
refused judged-too-late \
  '"$emulator" "$tool" add "$winqueue" >"$work/add.txt" 2>&1' \
  'code=$?' '' '' '' '' '' '' \
  'ended_on_own_path queuetool "$work/add.txt" "queuetool: exit code 0" "$code"'
refused one-of-two \
  '"$emulator" "$tool" add "$winqueue" >"$work/add.txt" 2>&1' \
  'finished_run queuetool "$work/write.txt" "$emulator" "$tool" write "$winqueue" "$out" || fail "write failed"'

passed finished-run \
  'finished_run queuetool "$work/write.txt" "$emulator" "$tool" write "$winqueue" "$out" || fail "write failed"' \
  'if finished_run queuetool "$work/add.txt" \' \
  '    "$emulator" "$tool" add "$winqueue"; then :; fi'
passed in-background \
  'in_background queuetool "$work/send.txt" "$emulator" "$tool" send "$winqueue" 127.0.0.1 "$port" A B'
passed judged-after \
  'started_run "$work/last.txt" timeout 60 "$emulator" "$tool" send "$winqueue" 127.0.0.1 "$port" A B --until-empty' \
  'status=$?' \
  'ended_on_own_path queuetool "$work/last.txt" "queuetool: exit code 0" $status || fail "the last send failed"'
passed comment \
  '# "$emulator" "$tool" write, as the kit runs it'

# A script that names none of the tools is not read: its other programs have judges of their own.
mkdir -p "$work/other/tests/gui"
printf '%s\n' '#!/bin/sh' '"$emulator" "$scene" "$out" &' >"$work/other/tests/gui/scene.sh"
sh "$guard" "$work/other" >/dev/null || { echo "the guard read a script that runs none of the tools"; failed=1; }

[ $failed -eq 0 ] && echo "the guard refuses every planted run and passes the judged ones"
exit $failed
