#!/bin/sh
# The image queue against dcmtk's storescp, outside Wine, on 127.0.0.1 only:
#   queueDcmtk.sh CASE EMULATOR QUEUETOOL
# CASE: store-implicit, store-explicit (studies of 2 and 3 pages over one association, every
# attribute and pixel checked, dciodvfy finds no error, tables and folder end empty), peer-down
# (ERRCONN until the archive starts, then delivered), refuse (ERRASSC), abort-during (ERROR, the
# study taken again and still queued), utf8-name (a name beyond Latin-1 on queuetool's command line
# reaches the data set whole, as UTF-8), uid-restart (the clock set back between two runs: the
# second run's study takes a UID after the first's). Exits 77 (skipped) when dcmtk is missing.
set -u
case_name="$1"; emulator="$2"; tool="$3"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/startedRun.sh"
. "$here/../common/endedRun.sh"
. "$here/../common/backgroundRun.sh"
for t in storescp dcmdump dciodvfy sqlite3 python3; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }
done
work=$(mktemp -d)
queue="$work/queue"; mkdir -p "$queue" "$work/in"
winqueue="Z:$(echo "$queue" | tr / '\\')"
scp=""
finish() {
  stop_background
  [ -n "$scp" ] && kill "$scp" 2>/dev/null && wait "$scp" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000 ))
fail() { for f in "$work"/*.txt; do echo "== $f"; cat "$f"; done; echo "$1"; exit 1; }

add() {
  finished_run queuetool "$work/added.txt" "$emulator" "$tool" add "$winqueue" "$@"
  code=$?
  cat "$work/added.txt" >>"$work/add.txt"
  [ "$code" -eq 0 ] || fail "queuetool add failed"
}
start_storescp() {
  storescp -v "$@" -aet ARCHIVE --output-directory "$work/in" "$port" >"$work/storescp.txt" 2>&1 &
  scp=$!
  sleep 1
}
start_sender() {
  in_background queuetool "$work/send.txt" "$emulator" "$tool" send "$winqueue" 127.0.0.1 "$port" ARCHIVE SHEETRELAY "$@"
}
# Waits (at most 60 s) until send.txt has COUNT lines matching PATTERN.
wait_for() {
  for i in $(seq 1 600); do
    [ "$(grep -cE "$1" "$work/send.txt" 2>/dev/null)" -ge "$2" ] && return 0
    sleep 0.1
  done
  fail "no $2 lines of $1"
}
# The sender holds the database while it runs: it is asked to end, and judged, before the shell
# reads it. It must have run until then.
stop_sender() {
  still_running || fail "the sender: $background_why"
  ended_in_background || fail "the sender: $background_why"
}
rows_left() { sqlite3 "$queue/queue.sqlite" "SELECT (SELECT COUNT(*) FROM StudyEntries) || '/' || (SELECT COUNT(*) FROM ImageEntries);"; }

case "$case_name" in
store-implicit|store-explicit)
  syntax=+xi; want=Implicit
  [ "$case_name" = store-explicit ] && syntax=+xe && want=Explicit
  add --pages 2 --rows 5 --cols 3
  add --pages 3 --rows 7 --cols 9 --name "M$(printf '\303\274')ller^Hans"
  first=$(tr -d '\r' <"$work/add.txt" | sed -n 's/^QUEUED //p' | sed -n 1p)
  second=$(tr -d '\r' <"$work/add.txt" | sed -n 's/^QUEUED //p' | sed -n 2p)
  [ -n "$first" ] && [ -n "$second" ] || fail "no QUEUED lines"
  start_storescp "$syntax"
  finished_run queuetool "$work/send.txt" "$emulator" "$tool" send "$winqueue" 127.0.0.1 "$port" ARCHIVE SHEETRELAY --until-empty \
    || fail "queuetool send failed"
  tr -d '\r' <"$work/send.txt" | grep -E "^(QUEUED|PENDING|ERR|FAILED|LOADERR|SUCCESS|CANCELLED|[0-9]+/[0-9]+) " \
    >"$work/statuses.out"
  printf '%s\n' "QUEUED $first" "QUEUED $second" "PENDING $first" "1/2 $first" "2/2 $first" "SUCCESS $first" \
    "PENDING $second" "1/3 $second" "2/3 $second" "3/3 $second" "SUCCESS $second" >"$work/expected.out"
  cmp -s "$work/statuses.out" "$work/expected.out" || { diff "$work/expected.out" "$work/statuses.out"; fail "statuses differ"; }
  grep -q "Association Release Reply" "$work/send.txt" || fail "no release"
  sleep 0.5
  [ "$(grep -c "Association Received" "$work/storescp.txt")" = 1 ] || fail "not one association"
  [ "$(rows_left)" = "0/0" ] || fail "rows left: $(rows_left)"
  [ "$(ls "$queue")" = "queue.sqlite" ] || fail "files left: $(ls "$queue")"
  [ "$(ls "$work/in" | wc -l)" = 5 ] || fail "storescp did not write five files"
  for study in first second; do
    uid=$(eval echo \$$study); pages=2; rows=5; cols=3; name="Doe^Jane"; charset=""
    [ $study = second ] && pages=3 && rows=7 && cols=9 && name="M$(printf '\374')ller^Hans" && charset="ISO_IR 100"
    for v in $(seq 1 $pages); do
      file="$work/in/SC.$uid.$v"
      [ -f "$file" ] || fail "missing $file"
      dcmdump -q "$file" >"$work/dump.txt" 2>&1 || fail "dcmdump failed"
      grep -q "^# Used TransferSyntax: Little Endian $want" "$work/dump.txt" || fail "not $want VR"
      [ -n "$charset" ] && { grep -qF "(0008,0005) CS [$charset]" "$work/dump.txt" || fail "no character set"; }
      [ -z "$charset" ] && grep -qF "(0008,0005)" "$work/dump.txt" && fail "a character set for ASCII texts"
      for expected in "(0008,0008) CS [ORIGINAL\\SECONDARY]" "(0008,0016) UI =SecondaryCaptureImageStorage" \
        "(0008,0018) UI [$uid.$v]" "(0008,0020) DA [20210302]" "(0008,0021) DA [20210302]" \
        "(0008,0022) DA [20210302]" "(0008,0030) TM [093005.0000]" "(0008,0050) SH [A42]" "(0008,0060) CS [OT]" \
        "(0008,0064) CS [SI]" "(0008,0090) PN (no value available)" "(0008,1030) LO [Scanned pages]" \
        "(0010,0010) PN [$name]" "(0010,0020) LO [P123]" "(0010,0030) DA [19700102]" "(0010,0040) CS [F]" \
        "(0020,000d) UI [$uid]" "(0020,000e) UI [$uid.0]" "(0020,0010) SH [1]" "(0020,0011) IS [1]" \
        "(0020,0013) IS [$v]" "(0020,0020) CS (no value available)" "(0020,0060) CS (no value available)" \
        "(0028,0002) US 3" "(0028,0004) CS [RGB]" "(0028,0006) US 0" "(0028,0008) IS [1]" "(0028,0010) US $rows" \
        "(0028,0011) US $cols" "(0028,0100) US 8" "(0028,0101) US 8" "(0028,0102) US 7" "(0028,0103) US 0" \
        "(0028,2110) CS [01]"; do
        grep -F -- "$expected" "$work/dump.txt" >/dev/null || fail "missing: $expected in page $v of $uid"
      done
      dciodvfy "$file" >"$work/dciodvfy.out" 2>&1
      grep -q "^Error" "$work/dciodvfy.out" && { cat "$work/dciodvfy.out"; fail "dciodvfy found an error"; }
      rm -rf "$work/raw"; mkdir "$work/raw"
      dcmdump -q +W "$work/raw" "$file" >/dev/null 2>&1 || fail "no pixel data written"
      python3 "$here/checkPixels.py" "$(ls "$work/raw"/* | head -1)" "$rows" "$cols" "$v" || fail "pixels differ"
    done
  done
  ;;
peer-down)
  add --pages 2
  start_sender --until-empty
  wait_for "^ERRCONN " 2
  grep -q "^PENDING " "$work/send.txt" || fail "no PENDING before ERRCONN"
  start_storescp
  wait_for "^SUCCESS " 1
  awaited_in_background || fail "the sender: $background_why"
  [ "$(ls "$work/in" | wc -l)" = 2 ] || fail "not both pages delivered"
  [ "$(rows_left)" = "0/0" ] || fail "rows left"
  ;;
refuse)
  add --pages 2
  start_storescp --refuse
  start_sender
  wait_for "^ERRASSC " 2
  stop_sender
  [ "$(rows_left)" = "1/2" ] || fail "rows changed"
  ;;
abort-during)
  add --pages 2
  start_storescp --abort-during
  start_sender
  wait_for "^ERROR " 1
  wait_for "^PENDING " 2
  grep -qE "^(FAILED|SUCCESS|LOADERR) " "$work/send.txt" && fail "the study was dropped"
  stop_sender
  [ "$(rows_left)" = "1/2" ] || fail "rows changed: $(rows_left)"
  [ "$(ls "$queue" | grep -c '\.image$')" = 2 ] || fail "page files changed"
  ;;
utf8-name)
  name=$(printf '\305\201ukasz^\316\251\316\274\316\255\316\263\316\261') # Łukasz^Ωμέγα
  add --pages 1 --name "$name"
  mkdir -p "$work/out"
  finished_run queuetool "$work/write.txt" "$emulator" "$tool" write "$winqueue" "Z:$(echo "$work/out" | tr / '\\')" \
    || fail "queuetool write failed"
  file=$(ls "$work/out"/*.dcm | head -1)
  [ -f "$file" ] || fail "no data set written"
  dcmdump "$file" >"$work/dump.txt" 2>&1 || fail "dcmdump failed"
  grep -qF "(0008,0005) CS [ISO_IR 192]" "$work/dump.txt" || fail "not declared UTF-8"
  dcmdump +U8 "$file" >"$work/dump.txt" 2>&1 || fail "dcmdump +U8 failed"
  grep -qF "(0010,0010) PN [$name]" "$work/dump.txt" || fail "the name is not [$name]"
  ;;
uid-restart)
  # A fall-back of daylight saving time between two runs: 02:30 then 02:10 of the same day.
  add --pages 1 --clock 20991025.23000.500
  add --pages 1 --clock 20991025.21000.0
  first=$(tr -d '\r' <"$work/add.txt" | sed -n 's/^QUEUED //p' | sed -n 1p)
  second=$(tr -d '\r' <"$work/add.txt" | sed -n 's/^QUEUED //p' | sed -n 2p)
  [ "${first#*.20991025.}" = "23000.500" ] || fail "the first UID is $first"
  [ "${second%.20991025.*}" = "${first%.20991025.*}" ] || fail "the node changed: $first, $second"
  [ "${second#*.20991025.}" = "23000.501" ] || fail "the second UID $second does not follow $first"
  ;;
*) echo "unknown case $case_name"; exit 2 ;;
esac
exit 0
