#!/usr/bin/env python3
"""Peers that misbehave towards a listener served by the main loop (dicomtool listen-loop), on
127.0.0.1 only; dcmtk's echoscu checks that the listener still answers others.

  peerFaults.py flood PORT TIMEOUT   a peer sends C-ECHO-RQs and never reads the answers: an
                                     echoscu is answered meanwhile, and the peer's connection
                                     is closed (its answers passed what the listener keeps, or
                                     waited past the time-out)
  peerFaults.py idle PORT TIMEOUT LIMIT
                                     100 peers associate and go silent: LIMIT are held, the rest
                                     closed at once; the held ones get an A-RELEASE-RQ after the
                                     time-out (those that answer it are closed, the others
                                     aborted), and an echoscu is answered after

Every wait is bounded; exits 0 when the listener behaved, 1 with a line saying what it did not do.
"""
import socket
import struct
import subprocess
import sys

BOUND = 60.0


def pdu(kind, body):
    return bytes([kind, 0]) + struct.pack(">I", len(body)) + body


def item(kind, body):
    return bytes([kind, 0]) + struct.pack(">H", len(body)) + body


def associate_rq(calling):
    context = bytes([1, 0, 0, 0]) + item(0x30, b"1.2.840.10008.1.1") + item(0x40, b"1.2.840.10008.1.2")
    user = item(0x51, struct.pack(">I", 16384)) + item(0x52, b"1.2.3.4")
    return pdu(1, b"\x00\x01\x00\x00" + b"SHEETRELAY".ljust(16) + calling.ljust(16) + bytes(32) +
               item(0x10, b"1.2.840.10008.3.1.1.1") + item(0x20, context) + item(0x50, user))


def element(group, number, value):
    return struct.pack("<HHI", group, number, len(value)) + value


def echo_rq(message_id):
    body = (element(0, 0x0002, b"1.2.840.10008.1.1\x00") + element(0, 0x0100, struct.pack("<H", 0x30)) +
            element(0, 0x0110, struct.pack("<H", message_id)) + element(0, 0x0800, struct.pack("<H", 0x101)))
    command = element(0, 0x0000, struct.pack("<I", len(body))) + body
    return pdu(4, struct.pack(">I", len(command) + 2) + bytes([1, 3]) + command)


def read_exactly(s, count):
    data = b""
    while len(data) < count:
        chunk = s.recv(count - len(data))
        if not chunk:
            break
        data += chunk
    return data


def read_pdu(s):
    """The next PDU; b"" when the connection ends first."""
    try:
        header = read_exactly(s, 6)
        if len(header) < 6:
            return b""
        return header + read_exactly(s, struct.unpack(">I", header[2:])[0])
    except (ConnectionResetError, socket.timeout):
        return b""


def closed(s):
    """Whether the listener ends the connection within the bound (what it still sends is skipped)."""
    s.settimeout(BOUND)
    try:
        while s.recv(65536):
            pass
        return True
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def echoscu(port):
    run = subprocess.run(["echoscu", "-aec", "SHEETRELAY", "-ta", "10", "-to", "10", "127.0.0.1", str(port)],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=BOUND)
    return run.returncode == 0


def fail(text):
    print(text)
    sys.exit(1)


def flood(port, timeout):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.settimeout(BOUND)
    s.connect(("127.0.0.1", port))
    s.sendall(associate_rq(b"FLOOD"))
    if read_pdu(s)[:1] != b"\x02":
        fail("the flooding peer got no A-ASSOCIATE-AC")
    # About 9 MB of answers: more than the connection's buffers take (the system may let them
    # grow to a few megabytes) and the listener keeps for a peer.
    ended = False
    try:
        s.sendall(b"".join(echo_rq(i % 65535 + 1) for i in range(100000)))
    except (ConnectionResetError, BrokenPipeError):
        ended = True  # closed by the listener while the requests still went out
    if not echoscu(port):
        fail("echoscu was not answered while a peer did not read")
    if not ended and not closed(s):
        fail("the peer that did not read kept its connection")


def idle(port, timeout, limit):
    held, refused = [], 0
    for i in range(100):
        s = socket.create_connection(("127.0.0.1", port), timeout=BOUND)
        try:
            s.sendall(associate_rq(b"IDLE%d" % i))
        except (BrokenPipeError, ConnectionResetError):
            pass  # closed at once: read_pdu says so
        answer = read_pdu(s)
        if answer[:1] == b"\x02":
            held.append(s)
        elif answer == b"":
            refused += 1
            s.close()
        else:
            fail("peer %d got PDU type %d" % (i, answer[0]))
    if len(held) != limit or refused != 100 - limit:
        fail("%d associations held and %d refused, not %d and %d" % (len(held), refused, limit, 100 - limit))
    release_rp = pdu(6, bytes(4))
    for i, s in enumerate(held):
        s.settimeout(BOUND)
        if read_pdu(s) != pdu(5, bytes(4)):
            fail("idle association %d got no A-RELEASE-RQ" % i)
        if i % 2 == 0:
            s.sendall(release_rp)
    if not echoscu(port):
        fail("echoscu was not answered after the idle associations were released")
    for i, s in enumerate(held):
        if i % 2 == 1 and read_pdu(s)[:1] != b"\x07":
            fail("idle association %d, silent after the A-RELEASE-RQ, got no A-ABORT" % i)
        if not closed(s):
            fail("idle association %d was not closed" % i)


if __name__ == "__main__":
    if sys.argv[1] == "flood":
        flood(int(sys.argv[2]), float(sys.argv[3]))
    else:
        idle(int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]))
