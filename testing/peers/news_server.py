#!/usr/bin/python3
"""Static HTTPS news server with HTTP basic authentication, for the news service's tests.

  news_server.py --cert C --key K --root DIR --user U --password P [--record FILE]
                 [--lifetime S] [--stall-file NAME ...]
Prints "PORT <n>". GET /<mount>/<file path> serves DIR/<file path> byte for byte, with every
"@PORT@" in it replaced by the server's port (so a file can point back at this server).
Mounts:
  trickle/...       the body goes out in 7-byte pieces, 2 ms apart, so that the client receives
                    it in many small chunks
  slow/...          the body goes out in 64-byte pieces, 200 ms apart (for cancel tests)
  oversized-<status>/...
                    a hostile reply over the client's 16 MiB document bound: the status given,
                    with the file (or, when there is none, a text that is not XML) followed by
                    17 MiB of spaces, at once
  stall-<key>/...   the headers go out, then nothing until "release-<key>" is asked for (or
                    STALL_LIMIT seconds pass); then the body. Once released, a key stalls no more.
                    Each such reply is recorded as {"ev": "stall", "key", "active"}: "active" is
                    the number of replies of that key in progress, this one included
  release-<key>     releases the stalled replies of that key (200 "released")
  any other name    the body goes out at once
--stall-file NAME (repeatable): a file of that name is stalled under any mount, as under
"stall-NAME/", until "release-NAME".
Replies:
  401               no or wrong basic credentials (with a WWW-Authenticate challenge)
  404               no such file, or a path that leaves DIR
  200               the file
Each request is written to the record file as {"ev": "request", "path", "auth": true|false}.
"""

import argparse
import base64
import os
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402

STOPPING = threading.Event()
STALL_LIMIT = 20.0
PACING = {"trickle": (7, 0.002), "slow": (64, 0.2)}
OVERSIZED_PADDING = 17 << 20


class Handler(peerlib.QuietHandler):
    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        authorized = self.authorized()
        self.server.recorder.write(ev="request", path=url.path, auth=authorized)
        if not authorized:
            self.reply(401, b"authorization required\n",
                       [("WWW-Authenticate", 'Basic realm="news"')])
            return
        parts = urllib.parse.unquote(url.path).lstrip("/").split("/", 1)
        body = self.read_file(parts[1]) if len(parts) == 2 else None
        if parts[0].startswith("release-"):
            self.server.stall_release(parts[0][len("release-"):]).set()
            self.reply(200, b"released\n")
            return
        if parts[0].startswith("stall-"):
            self.stall_reply(parts[0][len("stall-"):], body)
            return
        name = os.path.basename(parts[1]) if len(parts) == 2 else ""
        if name in self.server.stall_files:
            self.stall_reply(name, body)
            return
        if parts[0].startswith("oversized-"):
            status = int(parts[0][len("oversized-"):])
            body = (body or b"no such file\n") + b" " * OVERSIZED_PADDING
            self.reply(status, body, [("Content-Type", "application/xml")])
            return
        if body is None:
            self.reply(404, b"not found\n")
            return
        body = body.replace(b"@PORT@", str(self.server.port).encode())
        piece, delay = PACING.get(parts[0], (0, 0))
        if piece == 0:
            self.reply(200, body, [("Content-Type", "application/xml")])
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        for start in range(0, len(body), piece):
            if STOPPING.is_set():
                break
            self.wfile.write(body[start:start + piece])
            self.wfile.flush()
            time.sleep(delay)

    def stall_reply(self, key, body):
        if body is None:
            self.reply(404, b"not found\n")
            return
        active = self.server.stall_active(key, +1)
        try:
            self.server.recorder.write(ev="stall", key=key, active=active)
            self.send_response(200)
            self.send_header("Content-Type", "application/xml")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.flush()
            released = self.server.stall_release(key)
            deadline = time.monotonic() + STALL_LIMIT
            while not released.is_set() and not STOPPING.is_set() and time.monotonic() < deadline:
                released.wait(0.05)
        finally:
            # Before the body: a request the client makes once this reply is complete always
            # finds this one counted out.
            self.server.stall_active(key, -1)
        self.wfile.write(body)

    def authorized(self):
        header = self.headers.get("Authorization", "")
        if not header.startswith("Basic "):
            return False
        try:
            given = base64.b64decode(header[6:], validate=True).decode("utf-8")
        except (ValueError, UnicodeDecodeError):
            return False
        return given == f"{self.server.user}:{self.server.password}"

    def read_file(self, relative):
        root = os.path.realpath(self.server.root)
        path = os.path.realpath(os.path.join(root, relative))
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--record", default="")
    parser.add_argument("--lifetime", type=float, default=60.0)
    parser.add_argument("--stall-file", action="append", default=[])
    args = parser.parse_args()
    server = peerlib.TlsHttpServer(Handler, args.cert, args.key)
    server.root = args.root
    server.user = args.user
    server.password = args.password
    server.stall_files = set(args.stall_file)
    releases = {}
    actives = {}
    lock = threading.Lock()

    def stall_release(key):
        with lock:
            return releases.setdefault(key, threading.Event())

    def stall_active(key, change):
        with lock:
            actives[key] = actives.get(key, 0) + change
            return actives[key]

    server.stall_release = stall_release
    server.stall_active = stall_active
    peerlib.run_http_peer(server, args.record, args.lifetime, STOPPING)


if __name__ == "__main__":
    main()
