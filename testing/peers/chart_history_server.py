#!/usr/bin/python3
"""Plain HTTP server for the chart-data vendor's historical files.

  chart_history_server.py --root DIR [--record FILE] [--lifetime S]
Prints "PORT <n>". The request path picks the behaviour, so a test chooses it through the base
URL it configures:
  /files/<name>              the file DIR/<name> (404 when it does not exist)
  /redirect/<name>           302 with a Location of /files/<name> on this server
  /status/<code>/<name>      that status with a short body
  /hang/<name>               reads the request and never answers (until the server stops)
  /slow/<ms>/<name>          the file, after a delay of ms milliseconds
  /huge/<n>/<name>           200 with a Content-Length of n, then zero bytes until n are sent or
                             the client goes away
Each request is written to the record file as {"ev": "request", "path"}.
"""

import argparse
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402

STOPPING = threading.Event()


class Handler(peerlib.QuietHandler):
    def do_GET(self):
        self.server.recorder.write(ev="request", path=self.path)
        parts = self.path.split("?", 1)[0].strip("/").split("/")
        if len(parts) == 2 and parts[0] == "files":
            self.send_file(parts[1])
        elif len(parts) == 2 and parts[0] == "redirect":
            self.reply(302, b"moved\n",
                       [("Location", f"http://127.0.0.1:{self.server.port}/files/{parts[1]}")])
        elif len(parts) == 3 and parts[0] == "status" and parts[1].isdigit():
            self.reply(int(parts[1]), f"status {parts[1]}\n".encode())
        elif len(parts) == 2 and parts[0] == "hang":
            STOPPING.wait()
        elif len(parts) == 3 and parts[0] == "slow" and parts[1].isdigit():
            time.sleep(int(parts[1]) / 1000)
            self.send_file(parts[2])
        elif len(parts) == 3 and parts[0] == "huge" and parts[1].isdigit():
            self.send_huge(int(parts[1]))
        else:
            self.reply(404, b"not found\n")

    def send_huge(self, size):
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        self.close_connection = True
        piece = bytes(64 * 1024)
        sent = 0
        try:
            while sent < size and not STOPPING.is_set():
                self.wfile.write(piece[: min(len(piece), size - sent)])
                sent += min(len(piece), size - sent)
        except OSError:
            pass  # the client gave up

    def send_file(self, name):
        path = os.path.join(self.server.root, name)
        if "/" in name or name.startswith(".") or not os.path.isfile(path):
            self.reply(404, b"not found\n")
            return
        with open(path, "rb") as f:
            self.reply(200, f.read(), [("Content-Type", "application/octet-stream")])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--record", default="")
    parser.add_argument("--lifetime", type=float, default=60.0)
    args = parser.parse_args()
    server = peerlib.TlsHttpServer(Handler)
    server.root = args.root
    peerlib.run_http_peer(server, args.record, args.lifetime, STOPPING)


if __name__ == "__main__":
    main()
