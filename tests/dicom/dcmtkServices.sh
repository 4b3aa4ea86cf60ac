#!/bin/sh
# Interoperation of the DICOM services with dcmtk's tools, outside Wine, on 127.0.0.1 only:
#   dcmtkServices.sh CASE EMULATOR DICOMTOOL [FILE]
# CASE is one of echoscu-listener, echoscu-main-loop (the listener served by the GUI main loop
# alone), silent-main-loop (a silent connection closed by the loop), flood-main-loop (a peer that
# never reads), idle-main-loop (100 idle associations), echoscu-wrong-title, echo-storescp, findscu-listener,
# storescu-listener (which sends FILE), find-dcmqrscp (an archive loaded with three studies made
# from FILE), find-dcmqrscp-cyrillic (a study named in Cyrillic, answered by dcmqrscp in ISO_IR 144,
# found and read back, and a page sent under that name to storescp: ISO_IR 192, dciodvfy without
# an error), store-storescp-implicit and store-storescp-explicit (our pages, checked with dcmdump). Exits 77 (skipped) when dcmtk is missing.
set -u
case_name="$1"; emulator="$2"; tool="$3"; file="${4:-}"
. "$(dirname "$0")/../common/startedRun.sh"
. "$(dirname "$0")/../common/endedRun.sh"
. "$(dirname "$0")/../common/backgroundRun.sh"
for t in echoscu storescp findscu storescu dcmqrscp dcmodify; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }
done
work=$(mktemp -d)
background=""
peer=""
finish() {
  stop_background
  [ -n "$peer" ] && kill "$peer" 2>/dev/null && wait "$peer" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000 ))

fail() { cat "$work"/*.txt 2>/dev/null; echo "$1"; exit 1; }

# Starts our listener as SHEETRELAY (served alone, or by the main loop with "listen-loop"), with
# an answer time-out ($2) and for a time ($3, 60 s), and waits (bounded) until it listens.
start_listener() {
  in_background dicomtool "$work/listener.txt" "$emulator" "$tool" "${1:-listen}" "$port" SHEETRELAY "${3:-60}" \
    ${2:+--time-out "$2"}
  for i in $(seq 1 200); do
    grep -q "Listening on port" "$work/listener.txt" 2>/dev/null && return 0
    still_running || fail "the listener did not start: $background_why"
    sleep 0.1
  done
  fail "the listener did not start"
}

# The peers' checks are over: the listener must still run, then end on its own path when asked.
listener_ends() {
  still_running || fail "the listener: $background_why"
  ended_in_background || fail "the listener: $background_why"
}

# write_dcmqrscp_config: a dcmqrscp of one archive "ARCHIVE" in $work/db on $port, any peer.
write_dcmqrscp_config() {
  cat >"$work/dcmqrscp.cfg" <<CFG
NetworkTCPPort = $port
MaxPDUSize = 16384
MaxAssociations = 16
HostTable BEGIN
HostTable END
VendorTable BEGIN
VendorTable END
AETable BEGIN
ARCHIVE $work/db RW (20, 64mb) ANY
AETable END
CFG
}

case "$case_name" in
echoscu-listener)
  start_listener
  echoscu -v -aec SHEETRELAY 127.0.0.1 "$port" >"$work/echoscu.txt" 2>&1 || fail "echoscu failed"
  sleep 0.5
  grep -q "C-Echo Request" "$work/listener.txt" || fail "the listener printed no C-Echo Request"
  listener_ends
  ;;
echoscu-main-loop)
  start_listener listen-loop
  echoscu -v -aec SHEETRELAY 127.0.0.1 "$port" >"$work/echoscu.txt" 2>&1 || fail "echoscu failed"
  echoscu -v -aec SHEETRELAY 127.0.0.1 "$port" >"$work/echoscu2.txt" 2>&1 || fail "a second echoscu failed"
  sleep 0.5
  [ "$(grep -c "C-Echo Request" "$work/listener.txt")" = 2 ] || fail "the listener did not print two C-Echo Requests"
  listener_ends
  ;;
silent-main-loop)
  # A connection that never associates is closed by the loop's time-out check (1 s here).
  start_listener listen-loop 1
  python3 - "$port" <<'PY' || fail "the main loop did not close a silent connection"
import socket, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.settimeout(15)
start = time.time()
try:
    closed = s.recv(1) == b""
except (socket.timeout, ConnectionResetError):
    closed = False
sys.exit(0 if closed and time.time() - start < 15 else 1)
PY
  listener_ends
  ;;
flood-main-loop)
  # A peer that sends C-ECHO-RQs and never reads: the loop answers echoscu meanwhile and closes
  # the peer's connection once its answers pass what the listener keeps, or wait past the
  # time-out (5 s here); never as an idle association.
  start_listener listen-loop 5
  python3 "$(dirname "$0")/peerFaults.py" flood "$port" 5 >"$work/peer.txt" 2>&1 || fail "$(cat "$work/peer.txt")"
  grep -q "Association Idle" "$work/listener.txt" && fail "the listener took the peer for idle"
  grep -qE "The Peer Does Not Read|Disconnected \(remoteLost\)" "$work/listener.txt" || fail "the listener did not say why it closed"
  listener_ends
  ;;
idle-main-loop)
  # 100 peers associate and go silent: 32 held, the rest closed at once, the held ones released
  # after the time-out (15 s here), and echoscu answered after.
  start_listener listen-loop 15 110
  python3 "$(dirname "$0")/peerFaults.py" idle "$port" 15 32 >"$work/peer.txt" 2>&1 || fail "$(cat "$work/peer.txt")"
  listener_ends
  ;;
echoscu-wrong-title)
  start_listener
  echoscu -v -aec OTHER 127.0.0.1 "$port" >"$work/echoscu.txt" 2>&1 && fail "echoscu succeeded with a wrong title"
  grep -qi "rejected" "$work/echoscu.txt" || fail "echoscu saw no rejection"
  grep -qi "Called AE Title Not Recognized" "$work/echoscu.txt" || fail "echoscu saw another reason"
  listener_ends
  ;;
echo-storescp)
  storescp -aet ARCHIVE --output-directory "$work" "$port" >"$work/storescp.txt" 2>&1 &
  peer=$!
  sleep 1
  finished_run dicomtool "$work/tool.txt" "$emulator" "$tool" echo 127.0.0.1 "$port" ARCHIVE SHEETRELAY || fail "our C-Echo failed"
  grep -q "C-Echo Reply" "$work/tool.txt" || fail "no C-Echo Reply printed"
  ;;
findscu-listener)
  start_listener
  findscu -v -S -aec SHEETRELAY -k QueryRetrieveLevel=STUDY -k PatientName=DOE* 127.0.0.1 "$port" \
    >"$work/findscu.txt" 2>&1
  grep -q "Failed: UnableToProcess" "$work/findscu.txt" || fail "findscu got no failure response"
  listener_ends
  ;;
storescu-listener)
  [ -f "$file" ] || { echo "FAILED: no $file (DicomInteropTest.WritesSecondaryCaptureFiles failed or did not run)"; exit 1; }
  start_listener
  storescu -v -aec SHEETRELAY 127.0.0.1 "$port" "$file" >"$work/storescu.txt" 2>&1
  grep -qiE "Refused: NotAuthorized|Status: 0x0?124" "$work/storescu.txt" || fail "storescu got no refusal status"
  listener_ends
  ;;
store-storescp-implicit|store-storescp-explicit)
  syntax=+xi; [ "$case_name" = store-storescp-explicit ] && syntax=+xe
  mkdir -p "$work/in"
  storescp "$syntax" -aet ARCHIVE --output-directory "$work/in" "$port" >"$work/storescp.txt" 2>&1 &
  peer=$!
  sleep 1
  finished_run dicomtool "$work/tool.txt" "$emulator" "$tool" store 127.0.0.1 "$port" ARCHIVE SHEETRELAY 3 5 --count 2 \
    || fail "our C-Store failed"
  [ "$(ls "$work/in" | wc -l)" = 2 ] || fail "storescp did not write two files"
  # The run's own identity, as the tool printed it.
  value() { sed -n "s/^$1: //p" "$work/tool.txt" | tr -d '\r' | head -n 1; }
  study=$(value "Study UID"); series=$(value "Series UID"); studyID=$(value "Study ID")
  instance=$(value "SOP Instance UID")
  [ -n "$study" ] && [ "$study" != "$series" ] || fail "no Study UID, or a Series UID equal to it"
  received="$work/in/SC.$instance"
  dcmdump "$received" >"$work/dump.txt" 2>&1 || fail "dcmdump failed"
  for expected in "(0008,0018) UI [$instance]" "(0020,000d) UI [$study]" "(0020,000e) UI [$series]" \
                  "(0020,0010) SH [$studyID"; do
    grep -F -- "$expected" "$work/dump.txt" >/dev/null || fail "missing: $expected"
  done
  want=Implicit; [ "$syntax" = +xe ] && want=Explicit
  grep -q "^# Used TransferSyntax: Little Endian $want" "$work/dump.txt" || fail "not $want VR"
  while IFS= read -r expected; do
    grep -F -- "$expected" "$work/dump.txt" >/dev/null || fail "missing: $expected"
  done <<'LINES'
(0008,0008) CS [ORIGINAL\SECONDARY]
(0008,0016) UI =SecondaryCaptureImageStorage
(0008,0020) DA [20240315]
(0008,0021) DA [20240315]
(0008,0022) DA [20240315]
(0008,0030) TM [102030
(0008,0050) SH [A42]
(0008,0060) CS [OT]
(0008,0064) CS [SI]
(0008,1030) LO [Scanned pages]
(0010,0010) PN [DOE^JANE]
(0010,0020) LO [P123]
(0010,0030) DA [19700102]
(0010,0040) CS [F]
(0020,0011) IS [1]
(0020,0013) IS [1]
(0028,0002) US 3
(0028,0004) CS [RGB]
(0028,0006) US 0
(0028,0008) IS [1]
(0028,0010) US 3
(0028,0011) US 5
(0028,0100) US 8
(0028,0101) US 8
(0028,0102) US 7
(0028,0103) US 0
(0028,2110) CS [01]
(7fe0,0010) O
LINES
  # The pixel bytes: (r * 7 + c * 3 + k * 85) mod 256, padded to an even length.
  mkdir -p "$work/px"
  dcmdump +W "$work/px" "$received" >/dev/null 2>&1 || fail "dcmdump could not write the pixels"
  raw=$(ls "$work"/px/*.raw 2>/dev/null | head -n 1)
  [ -n "$raw" ] || fail "no pixel file"
  od -An -v -tu1 "$raw" | tr -s ' ' '\n' | grep -v '^$' | head -n 45 >"$work/pixels.txt"
  for r in 0 1 2; do for c in 0 1 2 3 4; do for k in 0 1 2; do
    echo $(( (r * 7 + c * 3 + k * 85) % 256 ))
  done; done; done >"$work/expected.txt"
  cmp -s "$work/pixels.txt" "$work/expected.txt" || fail "pixel bytes differ"
  # A second run makes a study of its own: nothing of the first is overwritten.
  finished_run dicomtool "$work/tool2.txt" "$emulator" "$tool" store 127.0.0.1 "$port" ARCHIVE SHEETRELAY 3 5 --count 2 \
    || fail "our second C-Store failed"
  [ "$(ls "$work/in" | wc -l)" = 4 ] || fail "the second run overwrote files of the first"
  tr -d '\r' <"$work/tool2.txt" | grep -qxF "Study UID: $study" && fail "the second run reused the Study UID"
  ;;
find-dcmqrscp)
  [ -f "$file" ] || { echo "FAILED: no $file (DicomInteropTest.WritesSecondaryCaptureFiles failed or did not run)"; exit 1; }
  mkdir -p "$work/db"
  write_dcmqrscp_config
  i=0
  for name in "DOE^JANE" "DOE^JOHN" "SMITH^ANNA"; do
    i=$((i + 1))
    cp "$file" "$work/study$i.dcm"
    dcmodify -nb -m "(0010,0010)=$name" -m "(0020,000d)=1.2.826.0.1.3680043.9.7133.2.$i" \
      -m "(0008,0018)=1.2.826.0.1.3680043.9.7133.1.$i" "$work/study$i.dcm" >/dev/null 2>&1 || fail "dcmodify failed"
  done
  dcmqrscp -c "$work/dcmqrscp.cfg" >"$work/dcmqrscp.txt" 2>&1 &
  peer=$!
  sleep 1
  storescu -aec ARCHIVE 127.0.0.1 "$port" "$work"/study*.dcm >"$work/storescu.txt" 2>&1 || fail "loading the archive failed"
  finished_run dicomtool "$work/find.txt" "$emulator" "$tool" find 127.0.0.1 "$port" ARCHIVE SHEETRELAY --last DOE || fail "our C-Find failed"
  [ "$(grep -c '^Study: ' "$work/find.txt")" = 2 ] || fail "expected the two DOE studies"
  grep -q '^Study: DOE^JANE ' "$work/find.txt" && grep -q '^Study: DOE^JOHN ' "$work/find.txt" || fail "wrong studies"
  finished_run dicomtool "$work/none.txt" "$emulator" "$tool" find 127.0.0.1 "$port" ARCHIVE SHEETRELAY --last NOBODY || fail "our empty C-Find failed"
  grep -q "^No study found" "$work/none.txt" || fail "no 'No study found' line"
  ;;
find-dcmqrscp-cyrillic)
  [ -f "$file" ] || { echo "FAILED: no $file (DicomInteropTest.WritesSecondaryCaptureFiles failed or did not run)"; exit 1; }
  command -v dciodvfy >/dev/null 2>&1 || { echo "dciodvfy is not installed"; exit 77; }
  name='Иванов^Иван'
  mkdir -p "$work/db" "$work/in" "$work/rsp"
  write_dcmqrscp_config
  cp "$file" "$work/study.dcm"
  dcmodify -nb -i "(0008,0005)=ISO_IR 192" -m "(0010,0010)=$name" -m "(0010,0020)=CYR-1" \
    -m "(0020,000d)=1.2.826.0.1.3680043.9.7133.3.1" -m "(0008,0018)=1.2.826.0.1.3680043.9.7133.4.1" \
    "$work/study.dcm" >/dev/null 2>&1 || fail "dcmodify failed"
  # The archive answers every look-up in ISO_IR 144, whatever the stored set.
  dcmqrscp -Cr +C "ISO_IR 144" -c "$work/dcmqrscp.cfg" >"$work/dcmqrscp.txt" 2>&1 &
  peer=$!
  for i in $(seq 1 100); do echoscu -aec ARCHIVE 127.0.0.1 "$port" >/dev/null 2>&1 && break; sleep 0.1; done
  storescu -aec ARCHIVE 127.0.0.1 "$port" "$work/study.dcm" >"$work/storescu.txt" 2>&1 || fail "loading the archive failed"
  # What the archive answers: ISO_IR 144 indeed.
  (cd "$work/rsp" && findscu -S -X -aec ARCHIVE -k QueryRetrieveLevel=STUDY -k "(0010,0020)=CYR-1" -k "(0010,0010)" \
    127.0.0.1 "$port" >"$work/findscu.txt" 2>&1) || fail "findscu failed"
  dcmdump "$work"/rsp/rsp0001.dcm 2>&1 | grep -q 'ISO_IR 144.*SpecificCharacterSet' || fail "the archive did not answer in ISO_IR 144"
  finished_run dicomtool "$work/find.txt" "$emulator" "$tool" find 127.0.0.1 "$port" ARCHIVE SHEETRELAY --id CYR-1 || fail "our C-Find failed"
  grep -q "^Study: $name | CYR-1 " "$work/find.txt" || fail "the name was not read as Cyrillic"
  kill "$peer"; wait "$peer" 2>/dev/null; peer=""
  # A page sent under the name read.
  read_name=$(sed -n 's/^Study: \([^|]*\) | CYR-1 .*/\1/p' "$work/find.txt" | head -1)
  storescp +xe -aet ARCHIVE --output-directory "$work/in" "$port" >"$work/storescp.txt" 2>&1 &
  peer=$!
  for i in $(seq 1 100); do echoscu -aec ARCHIVE 127.0.0.1 "$port" >/dev/null 2>&1 && break; sleep 0.1; done
  finished_run dicomtool "$work/tool.txt" "$emulator" "$tool" store 127.0.0.1 "$port" ARCHIVE SHEETRELAY 3 5 --explicit \
    --name "$read_name" --id CYR-1 || fail "our C-Store failed"
  received=$(ls "$work"/in/* | head -1)
  [ -f "$received" ] || fail "storescp received nothing"
  dcmdump +U8 "$received" >"$work/dump.txt" 2>&1 || fail "dcmdump failed"
  grep -q 'ISO_IR 192.*SpecificCharacterSet' "$work/dump.txt" || fail "the page is not declared ISO_IR 192"
  grep -q "(0010,0010) PN \[$name\]" "$work/dump.txt" || fail "the page's name is not the Cyrillic one"
  dciodvfy "$received" >"$work/dciodvfy.txt" 2>&1
  grep -q '^Error' "$work/dciodvfy.txt" && fail "dciodvfy found an error"
  ;;
*) echo "unknown case $case_name"; exit 2 ;;
esac
echo "$case_name: passed"
