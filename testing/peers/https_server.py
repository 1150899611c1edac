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
  /slow?chunks=N&delay=MS&size=B    200 with N chunks of B bytes, MS milliseconds apart
  /big?size=N             200 with N bytes of a repeating pattern
  anything else           404
Each request is written to the record file as {"ev": "request", "method", "path", "headers",
"body"}.
"""

import argparse
import json
import os
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402

STOPPING = threading.Event()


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
        elif parts[0] == "big":
            size = int(query.get("size", 1 << 20))
            pattern = bytes(range(256))
            body = (pattern * (size // 256 + 1))[:size]
            self.reply(200, body)
        else:
            self.reply(404, b"not found\n")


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
