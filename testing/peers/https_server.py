#!/usr/bin/python3
"""HTTPS test server for the transfer layer: canned statuses, hangs, slow and large bodies.

  https_server.py --cert C --key K [--record FILE] [--lifetime S]
  https_server.py --plain ...           the same over plain HTTP
Prints "PORT <n>". Paths (any method; a POST body is read and recorded):
  /status/<code>          that status; "status <code>\\n" as body; 302 and 301 carry a Location
                          of /moved on this server
  /echo                   200 with a JSON body: method, path, headers (in the order received),
                          body (text)
  /hang                   reads the request and never answers (until the client goes away or
                          the server stops)
  /drop                   reads the request and closes the connection without an answer, as a
                          server does that goes down after taking a request
  /slow?chunks=N&delay=MS&size=B    200 with N chunks of B bytes, MS milliseconds apart
  /big?size=N             200 with N bytes of a repeating pattern
Hostile replies (the size is a path segment, so a client may append its own path, as the
gateway agent appends the message type to its base URL):
  /huge/<N>/...           200 with a Content-Length of N, then the pattern until N bytes are
                          sent or the client goes away
  /endless/...            200 with a chunked body that never ends (until the client goes away
                          or the server stops): "responseParameter=" and percent-encoded text,
                          the start of a gateway reply
  /gzipbomb/<N>/...       200 with "Transfer-Encoding: gzip, chunked": N zero bytes compressed
                          into a small body, sent whether or not the client asked for it
  /gwreply/<N>/...        200 with a sound gateway reply of about N bytes: status OK and one
                          field of percent-encoded Japanese text
  anything else           404
Each request is written to the record file as {"ev": "request", "method", "path", "headers",
"body"}.
"""

import argparse
import functools
import json
import os
import sys
import threading
import time
import urllib.parse
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402

STOPPING = threading.Event()
PIECE = 64 * 1024
PATTERN = bytes(range(256)) * (PIECE // 256)


@functools.lru_cache(maxsize=4)
def gzip_of_zeros(size):
    """A gzip stream of `size` zero bytes (about 1/1000 of the size)."""
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    block = bytes(1 << 20)
    out = []
    left = size
    while left > 0:
        n = min(left, len(block))
        out.append(packer.compress(block[:n]))
        left -= n
    out.append(packer.flush())
    return b"".join(out)


def gateway_reply(size):
    """responseParameter= and a reply text whose encoded form has about `size` bytes."""
    text = "status\tOK\tmemo\t".encode() + "あ".encode() * max(0, (size - 40) // 9)
    return b"responseParameter=" + urllib.parse.quote_plus(text, safe="").encode()


class Handler(peerlib.QuietHandler):
    def do_GET(self):
        self.answer()

    def do_POST(self):
        self.answer()

    def do_PUT(self):
        self.answer()

    def answer(self):
        body = self.read_body()
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        self.server.recorder.write(ev="request", method=self.command, path=self.path,
                                   headers=[[k, v] for k, v in self.headers.items()],
                                   body=body.decode("utf-8", "replace"))
        parts = url.path.strip("/").split("/")
        if parts[0] == "status" and len(parts) == 2 and parts[1].isdigit():
            code = int(parts[1])
            headers = []
            if code in (301, 302, 303, 307, 308):
                headers.append(("Location", f"https://localhost:{self.server.port}/moved"))
            self.reply(code, f"status {code}\n".encode(), headers)
        elif parts[0] == "echo":
            text = json.dumps({"method": self.command, "path": self.path,
                               "headers": [[k, v] for k, v in self.headers.items()],
                               "body": body.decode("utf-8", "replace")})
            self.reply(200, text.encode(), [("Content-Type", "application/json")])
        elif parts[0] == "drop":
            self.close_connection = True
        elif parts[0] == "hang":
            while not STOPPING.wait(0.1):
                pass
            self.close_connection = True
        elif parts[0] == "slow":
            chunks = int(query.get("chunks", 5))
            delay = float(query.get("delay", 100)) / 1000.0
            size = int(query.get("size", 10))
            self.send_response(200)
            self.send_header("Content-Length", str(chunks * size))
            self.end_headers()
            for i in range(chunks):
                self.wfile.write(bytes([ord("a") + i % 26]) * size)
                self.wfile.flush()
                time.sleep(delay)
        elif parts[0] == "huge" and len(parts) >= 2 and parts[1].isdigit():
            self.send_huge(int(parts[1]))
        elif parts[0] == "endless":
            self.send_endless()
        elif parts[0] == "gzipbomb" and len(parts) >= 2 and parts[1].isdigit():
            self.send_chunked(gzip_of_zeros(int(parts[1])), [("Transfer-Encoding", "gzip, chunked")])
        elif parts[0] == "gwreply" and len(parts) >= 2 and parts[1].isdigit():
            self.reply(200, gateway_reply(int(parts[1])), [("Content-Type", "text/plain")])
        elif parts[0] == "big":
            size = int(query.get("size", 1 << 20))
            pattern = bytes(range(256))
            body = (pattern * (size // 256 + 1))[:size]
            self.reply(200, body)
        else:
            self.reply(404, b"not found\n")

    def send_huge(self, size):
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        self.close_connection = True
        sent = 0
        try:
            while sent < size and not STOPPING.is_set():
                piece = PATTERN[: min(PIECE, size - sent)]
                self.wfile.write(piece)
                sent += len(piece)
        except OSError:
            pass  # the client gave up: that is what the test wants

    def send_endless(self):
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        self.close_connection = True
        text = b"%E3%81%82" * (PIECE // 9)
        chunk = b"%x\r\n" % len(text) + text + b"\r\n"
        try:
            start = b"responseParameter=status%09OK%09memo%09"
            self.wfile.write(b"%x\r\n" % len(start) + start + b"\r\n")
            while not STOPPING.is_set():
                self.wfile.write(chunk)
        except OSError:
            pass

    def send_chunked(self, body, headers):
        self.send_response(200)
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.close_connection = True
        try:
            for at in range(0, len(body), PIECE):
                piece = body[at : at + PIECE]
                self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", default="")
    parser.add_argument("--key", default="")
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--record", default="")
    parser.add_argument("--lifetime", type=float, default=60.0)
    args = parser.parse_args()
    if not args.plain and not args.cert:
        parser.error("--cert and --key are needed unless --plain is given")
    server = peerlib.TlsHttpServer(Handler, None if args.plain else args.cert, args.key)
    peerlib.run_http_peer(server, args.record, args.lifetime, STOPPING)


if __name__ == "__main__":
    main()
