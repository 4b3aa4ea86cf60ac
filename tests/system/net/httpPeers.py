#!/usr/bin/env python3
"""Runs a command (a test program under Wine) with two HTTP peers on 127.0.0.1, on free ports.

The raw peer answers every request with status 200 and, as the body, every request it received
so far, byte for byte, so a test can check exactly what the client sent (HEAD and GET alike; the
HEAD answer only announces the length). The HTTP/1.1 peer serves fixed resources on kept-alive
connections (see PATHS in Handler). The ports go to the command as SHEETRELAY_HTTP_RAW_PORT and
SHEETRELAY_HTTP_PORT; the command's exit code is this script's.

Usage: httpPeers.py COMMAND [ARGUMENTS...]
"""
import http.server
import os
import socket
import socketserver
import subprocess
import sys
import threading
import time


class RawPeer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), RawHandler)
        self.log = b""
        self.lock = threading.Lock()


class RawHandler(socketserver.BaseRequestHandler):
    def handle(self):
        pending = b""
        while True:
            while b"\r\n\r\n" not in pending:
                data = self.request.recv(65536)
                if not data:
                    return
                pending += data
            request, pending = pending.split(b"\r\n\r\n", 1)
            request += b"\r\n\r\n"
            with self.server.lock:
                self.server.log += request
                body = self.server.log
            head = b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body)
            self.request.sendall(head if request.startswith(b"HEAD ") else head + body)


BIG = bytes((i * 7 + i // 251) & 0xFF for i in range(200000))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, body, status=200, headers=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def handle_one_request(self):
        # After a GET of /dropnext the server closes the kept-alive connection at the next
        # request, unanswered: a client finds out only by asking.
        if getattr(self, "drop_next", False):
            self.rfile.readline(65537)
            self.close_connection = True
            return
        super().handle_one_request()

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        path = self.path
        if path == "/length":
            self.send_body(b"hello world", headers=[("Content-Type", "text/plain; charset=UTF-8"),
                                                   ("Content-disposition", "inline; filename=a.txt")])
        elif path == "/empty":
            self.send_body(b"")
        elif path == "/big":
            self.send_body(BIG)
        elif path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(b"5\r\nhello\r\n6;x=y\r\n world\r\n0\r\n\r\n")
        elif path == "/moved":
            self.send_body(b"gone", status=301, headers=[("Location", "http://127.0.0.1/elsewhere")])
        elif path == "/longlocation":
            self.send_body(b"", status=302, headers=[("Location", "http://h/" + "x" * 900)])
        elif path == "/headonly":
            if self.command == "HEAD":
                self.send_body(b"announced")
            else:
                self.send_body(b"not here after all, drained before the next request", status=404)
        elif path == "/longheader":
            self.send_body(b"never read", headers=[("X-Long", "y" * 9000)])
        elif path == "/missing":
            self.send_body(b"not here, and some more text to drain", status=404)
        elif path == "/close":
            self.send_body(b"closing", headers=[("Connection", "close")])
            self.close_connection = True
        elif path == "/dropped":
            # kept alive by its headers, closed by the server right after the body
            self.send_body(b"dropped")
            self.close_connection = self.command == "GET"
        elif path == "/dropnext":
            self.send_body(b"dropnext")
            self.drop_next = self.command == "GET"
        elif path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(b"0123456789")
                self.wfile.flush()
                self.close_connection = True
        elif path == "/silent":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(b"0123456789")
                self.wfile.flush()
                time.sleep(8)
                self.close_connection = True
        else:
            self.send_body(b"unknown", status=404)


class HTTPPeer(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    raw = RawPeer()
    peer = HTTPPeer(("127.0.0.1", 0), Handler)
    for server in (raw, peer):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    env = dict(os.environ)
    env["SHEETRELAY_HTTP_RAW_PORT"] = str(raw.server_address[1])
    env["SHEETRELAY_HTTP_PORT"] = str(peer.server_address[1])
    rc = subprocess.call(sys.argv[1:], env=env)
    raw.shutdown()
    peer.shutdown()
    return rc


if __name__ == "__main__":
    sys.exit(main())
