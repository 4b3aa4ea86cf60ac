#!/bin/sh
# Conformance of what we send, and of the listener's state table, judged by independent peers
# outside Wine on 127.0.0.1 only: dcmtk, dicom3tools' dciodvfy and pydicom.
#   conformance.sh CASE EMULATOR DICOMTOOL [FOLDER]
# CASE is one of
#   charsets-write   each name of the table below through `dicomtool write`, both syntaxes
#   charsets-store   the same through `dicomtool store` to storescp, both syntaxes
#   charsets-find    the C-Find identifiers CharacterSetTest.FindIdentifiers wrote into FOLDER
#   dciodvfy-write   every object `dicomtool write` makes (both syntaxes, odd and even sizes, each
#                    name) passes dciodvfy with no line beginning "Error"; its warnings are printed
#   dciodvfy-store   the same for what storescp received from `dicomtool store`
#   unexpected-pdus  each PDU the listener must refuse before (or after) its association gets an
#                    A-ABORT (2, 2) and a close, nothing else; echoscu succeeds right after
# For every name: (0008,0005) and the stored bytes as the table says, `dcmdump +U8` (which converts
# by the declared set) prints the original text, and pydicom decodes it to the same text.
# Exits 77 (skipped) when a peer is missing.
set -u
case_name="$1"; emulator="$2"; tool="$3"; folder="${4:-}"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/startedRun.sh"
. "$here/../common/endedRun.sh"
. "$here/../common/backgroundRun.sh"
for t in dcmdump storescp echoscu dciodvfy; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }
done
/usr/bin/python3 -c "import pydicom" 2>/dev/null || { echo "python3-pydicom is not installed"; exit 77; }
work=$(mktemp -d)
peer=""
finish() {
  stop_background
  [ -n "$peer" ] && kill "$peer" 2>/dev/null && wait "$peer" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000 ))
fail() { cat "$work"/*.txt 2>/dev/null; echo "$1"; exit 1; }

# The names, each with the Specific Character Set its object must declare ("" for none).
names() {
  cat <<'NAMES'
DOE^JOHN|
MÜLLER^JÖRG|ISO_IR 100
Łukasz^Ωμέγα|ISO_IR 192
MÜLLER^Łukasz|ISO_IR 192
NAMES
}

# check_name FILE NAME SET: the declaration as dcmdump shows it, the name as dcmdump +U8 (which
# declares the UTF-8 it converted to) and pydicom read it.
check_name() {
  dcmdump "$1" >"$work/dump.txt" 2>&1 || fail "dcmdump failed on $1"
  if [ -n "$3" ]; then
    grep -F -- "(0008,0005) CS [$3]" "$work/dump.txt" >/dev/null || fail "no (0008,0005) $3 in $1"
  else
    grep -F -- "(0008,0005)" "$work/dump.txt" >/dev/null && fail "an ASCII object declares (0008,0005): $1"
  fi
  dcmdump +U8 "$1" >"$work/dump.txt" 2>&1 || fail "dcmdump +U8 failed on $1"
  grep -F -- "(0010,0010) PN [$2]" "$work/dump.txt" >/dev/null || fail "dcmdump +U8 does not show [$2] in $1"
  /usr/bin/python3 "$here/patientNameCheck.py" "$1" "$2" "$3" || fail "pydicom disagrees on $1"
}

# validate FILE: no "Error" line from dciodvfy; its warnings are shown.
validate() {
  dciodvfy "$1" >"$work/dciodvfy.out" 2>&1
  grep '^Warning' "$work/dciodvfy.out" | sed "s|^|$(basename "$1"): |"
  if grep '^Error' "$work/dciodvfy.out" >/dev/null; then
    cat "$work/dciodvfy.out"; fail "dciodvfy found errors in $1"
  fi
}

# write_each ACTION: `dicomtool write` of every name, both syntaxes, odd and even sizes; ACTION
# FILE NAME SET for each file.
write_each() {
  names | while IFS='|' read -r name set; do
    for syntax in "" --explicit; do
      for size in "3 5" "4 6"; do
        file="$work/page.dcm"
        # shellcheck disable=SC2086
        finished_run dicomtool "$work/tool.txt" "$emulator" "$tool" write "$file" $size $syntax --name "$name" \
          || fail "dicomtool write failed"
        "$1" "$file" "$name" "$set"
      done
    done
  done || exit 1
}

# store_each ACTION: `dicomtool store` of every name to storescp, in both syntaxes; ACTION FILE
# NAME SET for what storescp received.
store_each() {
  for syntax in +xi +xe; do
    mkdir -p "$work/in"
    storescp "$syntax" -aet ARCHIVE --output-directory "$work/in" "$port" >"$work/storescp.txt" 2>&1 &
    peer=$!
    sleep 1
    names | while IFS='|' read -r name set; do
      finished_run dicomtool "$work/tool.txt" "$emulator" "$tool" store 127.0.0.1 "$port" ARCHIVE SHEETRELAY 3 5 --name "$name" \
        || fail "dicomtool store failed"
      uid=$(sed -n 's/^SOP Instance UID: //p' "$work/tool.txt" | tr -d '\r')
      [ -f "$work/in/SC.$uid" ] || fail "storescp did not write SC.$uid"
      "$1" "$work/in/SC.$uid" "$name" "$set"
    done || exit 1
    kill "$peer" 2>/dev/null; wait "$peer" 2>/dev/null; peer=""
    port=$((port + 1))
  done
}

check_validates() { validate "$1"; }

case "$case_name" in
charsets-write) write_each check_name ;;
charsets-store) store_each check_name ;;
dciodvfy-write) write_each check_validates ;;
dciodvfy-store) store_each check_validates ;;
charsets-find)
  names | while IFS='|' read -r name set; do
    file=$(grep -lxF -- "$name" "$folder"/findIdentifier-*.txt 2>/dev/null | head -n 1)
    [ -n "$file" ] || { echo "FAILED: no identifier for $name (CharacterSetTest.FindIdentifiers failed or did not run)"; exit 1; }
    check_name "${file%.txt}.dcm" "$name*" "$set"
  done || exit $?
  ;;
unexpected-pdus)
  in_background dicomtool "$work/listener.txt" "$emulator" "$tool" listen "$port" SHEETRELAY 120
  for i in $(seq 1 200); do
    grep -q "Listening on port" "$work/listener.txt" 2>/dev/null && break
    still_running || fail "the listener did not start: $background_why"
    sleep 0.1
  done
  for pdu in ac rj pdata release-rq release-rp second-rq; do
    answer=$(/usr/bin/python3 - "$port" "$pdu" <<'PY'
import socket, struct, sys

def pdu(kind, body):
    return bytes([kind, 0]) + struct.pack(">I", len(body)) + body

def item(kind, body):
    return bytes([kind, 0]) + struct.pack(">H", len(body)) + body

def request():
    contexts = item(0x20, bytes([1, 0, 0, 0]) + item(0x30, b"1.2.840.10008.1.1") + item(0x40, b"1.2.840.10008.1.2"))
    user = item(0x50, item(0x51, struct.pack(">I", 16384)) + item(0x52, b"1.2.3.4"))
    return pdu(1, b"\0\1\0\0" + b"SHEETRELAY".ljust(16) + b"PEER".ljust(16) + bytes(32)
               + item(0x10, b"1.2.840.10008.3.1.1.1") + contexts + user)

port, kind = int(sys.argv[1]), sys.argv[2]
sent = {
    "ac": pdu(2, b"\0\1\0\0" + b"PEER".ljust(16) + b"SHEETRELAY".ljust(16) + bytes(32)),
    "rj": pdu(3, bytes([0, 1, 1, 7])),
    "pdata": pdu(4, struct.pack(">I", 4) + bytes([1, 3, 0, 0])),
    "release-rq": pdu(5, bytes(4)),
    "release-rp": pdu(6, bytes(4)),
    "second-rq": request() + request(),
}[kind]
s = socket.create_connection(("127.0.0.1", port), timeout=20)
s.sendall(sent)
received = b""
while True:
    chunk = s.recv(65536)
    if not chunk:
        break
    received += chunk
# The answers' types, then the last PDU whole.
types, at = [], 0
while at + 6 <= len(received):
    length = struct.unpack(">I", received[at + 2:at + 6])[0]
    types.append(received[at])
    last = received[at:at + 6 + length]
    at += 6 + length
print(" ".join(str(t) for t in types), last.hex() if types else "")
PY
) || fail "the $pdu peer failed"
    want="7 07000000000400000202"
    [ "$pdu" = second-rq ] && want="2 7 07000000000400000202"
    [ "$answer" = "$want" ] || fail "$pdu: the listener answered [$answer], expected [$want]"
    echoscu -aec SHEETRELAY 127.0.0.1 "$port" >"$work/echoscu.txt" 2>&1 || fail "echoscu failed after $pdu"
  done
  grep -q "Unexpected A-ASSOCIATE-AC; Association Abort" "$work/listener.txt" || fail "no console line"
  # A listener that died after its last answer would have passed the peers' checks.
  still_running || fail "the listener: $background_why"
  ended_in_background || fail "the listener: $background_why"
  ;;
*) echo "unknown case $case_name"; exit 2 ;;
esac
echo "$case_name: passed"
