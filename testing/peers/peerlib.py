"""Shared pieces of the local test servers.

  make_certs(out_dir)          a throw-away authority plus "localhost" and "otherhost.invalid"
                               server certificates (see make_test_certs.py for the file names)
  announce_port(port)          print "PORT <n>" the way every test reads it
  Recorder(path)               one JSON object per line, flushed at once
  TlsHttpServer(...)           threaded HTTP/1.1 server on 127.0.0.1, port 0, TLS optional,
                               TCP_NODELAY and a listen backlog of 128
  serve_until_stopped(server, lifetime)
                               runs the server until SIGTERM/SIGINT, the end of the lifetime or
                               the end of the process that started it
  when_parent_ends(stop)       calls stop() once the process that started this one is gone
"""

import http.server
import json
import os
import signal
import ssl
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_test_certs  # noqa: E402


def make_certs(out_dir):
    """Writes ca.pem, localhost.pem/.key and otherhost.pem/.key into out_dir."""
    os.makedirs(out_dir, exist_ok=True)
    make_test_certs.openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                            "ca.key", "-days", "2", "-subj", "/CN=Test Authority", "-sha256",
                            "-out", "ca.pem", cwd=out_dir)
    make_test_certs.server_cert("localhost", "localhost", out_dir)
    make_test_certs.server_cert("otherhost", "otherhost.invalid", out_dir)
    return out_dir


def announce_port(port):
    print(f"PORT {port}", flush=True)


class Recorder:
    def __init__(self, path):
        self.file = open(path, "a", encoding="utf-8") if path else None
        self.lock = threading.Lock()

    def write(self, **record):
        if self.file:
            with self.lock:
                self.file.write(json.dumps(record) + "\n")
                self.file.flush()


class TlsHttpServer(http.server.ThreadingHTTPServer):
    """Binds 127.0.0.1 on a free port. The TLS handshake runs in the request's own thread, so a
    client that stalls in the handshake holds up nobody else."""

    request_queue_size = 128
    daemon_threads = True

    def __init__(self, handler_class, cert=None, key=None):
        self.tls = None
        if cert:
            self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.tls.load_cert_chain(cert, key)
        super().__init__(("127.0.0.1", 0), handler_class)

    @property
    def port(self):
        return self.server_address[1]

    def finish_request(self, request, client_address):
        if self.tls:
            try:
                request.settimeout(30)
                request = self.tls.wrap_socket(request, server_side=True)
                request.settimeout(None)
            except (ssl.SSLError, OSError):
                return  # the client refused our certificate or went away
        self.RequestHandlerClass(request, client_address, self)

    def handle_error(self, request, client_address):
        pass  # clients that vanish mid-request are part of the tests


class QuietHandler(http.server.BaseHTTPRequestHandler):
    """HTTP/1.1 with keep-alive, Nagle off, no access log on stderr."""

    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def log_message(self, format, *args):  # noqa: A002
        pass

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if status not in (204, 304):
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body and status not in (204, 304):
            self.wfile.write(body)


# The process that started this one, taken before the peer announces its port: a test may end
# as soon as it has read the port.
STARTED_BY = os.getppid()


def when_parent_ends(stop, poll_seconds=0.25):
    """Calls stop() from a watcher thread once the process that started this one has ended (a
    test program that crashed), so a peer never outlives its test by its whole lifetime and
    holds the test runner's output pipe open."""

    def watch():
        while os.getppid() == STARTED_BY:
            time.sleep(poll_seconds)
        stop()

    threading.Thread(target=watch, daemon=True).start()


def serve_until_stopped(server, lifetime):
    """Serves until SIGTERM, SIGINT, the end of the lifetime (seconds) or the end of the parent
    process, then closes."""
    stop = threading.Event()
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: stop.set())
    when_parent_ends(stop.set)
    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05},
                              daemon=True)
    thread.start()
    stop.wait(lifetime)
    server.shutdown()
    server.server_close()


def run_http_peer(server, record_path, lifetime, stopping):
    """The common main loop of the HTTP peers: records requests to record_path, prints the port
    for the test, serves until stopped or the lifetime ends, then sets the stopping event so
    handlers that wait (hang, slow bodies) give up."""
    server.recorder = Recorder(record_path)
    announce_port(server.port)
    try:
        serve_until_stopped(server, lifetime)
    finally:
        stopping.set()
