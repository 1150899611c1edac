#!/usr/bin/python3
"""The update server for the launcher's tests: nginx (Debian nginx-light) serving a release that
update_release.py built, on 127.0.0.1.

  update_server.py --release DIR --access VALUE [--root /download/VarendaVuzadiFX]
                   [--certs DIR] [--workers N] [--log FILE] [--lifetime S]
Prints "PORT <n>". With --certs (make_test_certs.py's files) it speaks TLS with localhost.pem.
Requests for "/prod", "/test" and "/demo" followed by ROOT are served from DIR/files/ when they
carry "production=", "testcert=" or "democert=" with the access value, and get 403 otherwise.
Whatever the environment, ROOTs below these prefixes answer as named, for the failure tests:
  /status403/, /status404/, /status500/, /status204/, /status301/
                                         that status for every file
  /truncate/                             200 with a Content-Length of 1000 and 10 bytes, then the
                                         connection closes
  /hang/                                 200 with a Content-Length of 1000, 10 bytes, then nothing
                                         until the client gives up
  /flaky/                                the release's files, but the first request of each file
                                         breaks off after half of its bytes
Each request is logged as "<uri> <status> <bytes sent>" to the --log file (nginx access log).
nginx, its folder and the fault server end with this process: on SIGTERM, SIGINT or after the
lifetime (default 300 s).
"""

import argparse
import asyncio
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse


FILES = ""
SEEN = set()


async def flaky(path, writer):
    """A release file, broken off half way at its first request."""
    parts = urllib.parse.unquote(path.split("?", 1)[0]).split("/")[3:]
    if any(p in ("", ".", "..") for p in parts):
        writer.write(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
    else:
        try:
            with open(os.path.join(FILES, *parts), "rb") as f:
                data = f.read()
        except OSError:
            writer.write(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
        else:
            first = path not in SEEN
            SEEN.add(path)
            writer.write(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(data))
            writer.write(data[:len(data) // 2] if first else data)
    await writer.drain()
    writer.close()


async def fault(reader, writer):
    """The fault backend behind nginx: short, stalled and flaky bodies."""
    try:
        head = await reader.readuntil(b"\r\n\r\n")
    except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, ConnectionError):
        writer.close()
        return
    path = head.split(b" ", 2)[1].decode("latin-1")
    if "/flaky/" in path:
        await flaky(path, writer)
        return
    writer.write(b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nContent-Type: "
                 b"application/octet-stream\r\n\r\n" + b"0123456789")
    await writer.drain()
    if "/hang/" in path:
        try:
            await reader.read()  # until the client (through nginx) goes away
        except ConnectionError:
            pass
    writer.close()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def config(args, work, port, fault_port):
    files = os.path.abspath(os.path.join(args.release, "files")) + "/"
    root = args.root.rstrip("/")
    listen = f"127.0.0.1:{port} backlog=128"
    tls = ""
    if args.certs:
        certs = os.path.abspath(args.certs)
        listen += " ssl"
        tls = (f"ssl_certificate {certs}/localhost.pem; "
               f"ssl_certificate_key {certs}/localhost.key;")
    log = os.path.abspath(args.log) if args.log else "off"
    log_line = f"access_log {log} requests;" if args.log else "access_log off;"
    envs = ""
    for prefix, key in (("prod", "production"), ("test", "testcert"), ("demo", "democert")):
        envs += f"""
        location ^~ /{prefix}/status403/ {{ return 403; }}
        location ^~ /{prefix}/status404/ {{ return 404; }}
        location ^~ /{prefix}/status500/ {{ return 500; }}
        location ^~ /{prefix}/status204/ {{ return 204; }}
        location ^~ /{prefix}/status301/ {{ return 301 /elsewhere; }}
        location ~ ^/{prefix}/(truncate|hang|flaky)/ {{
            proxy_pass http://127.0.0.1:{fault_port};
            proxy_buffering off;
            proxy_read_timeout 300s;
        }}
        location ^~ /{prefix}{root}/ {{
            if ($arg_{key} != "{args.access}") {{ return 403; }}
            alias {files};
        }}"""
    return f"""
worker_processes {args.workers};
{"master_process off;" if args.workers == 1 else ""}
{"user root;" if os.geteuid() == 0 else ""}
daemon off;
pid {work}/nginx.pid;
error_log {work}/error.log warn;
events {{ worker_connections 1024; }}
http {{
    log_format requests '$request_uri $status $body_bytes_sent';
    {log_line}
    client_body_temp_path {work}/body;
    proxy_temp_path {work}/proxy;
    fastcgi_temp_path {work}/fastcgi;
    uwsgi_temp_path {work}/uwsgi;
    scgi_temp_path {work}/scgi;
    default_type application/octet-stream;
    sendfile on;
    tcp_nodelay on;
    keepalive_requests 100000;
    server {{
        listen {listen};
        {tls}
        {envs}
        location / {{ return 404; }}
    }}
}}
"""


async def run(args):
    global FILES
    FILES = os.path.abspath(os.path.join(args.release, "files"))
    work = tempfile.mkdtemp(prefix="kx-update-server-")
    server = await asyncio.start_server(fault, "127.0.0.1", 0, backlog=128)
    for sock in server.sockets:
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    fault_port = server.sockets[0].getsockname()[1]
    nginx = None
    try:
        for _ in range(3):
            port = free_port()
            with open(os.path.join(work, "nginx.conf"), "w", encoding="utf-8") as f:
                f.write(config(args, work, port, fault_port))
            nginx = subprocess.Popen(["/usr/sbin/nginx", "-p", work, "-c",
                                      os.path.join(work, "nginx.conf")])
            deadline = time.monotonic() + 10
            up = False
            while time.monotonic() < deadline and nginx.poll() is None:
                try:
                    socket.create_connection(("127.0.0.1", port), timeout=1).close()
                    up = True
                    break
                except OSError:
                    await asyncio.sleep(0.05)
            if up:
                break
            nginx.kill()
            nginx.wait()
            nginx = None
        if nginx is None:
            sys.stderr.write("nginx did not start\n")
            return 1
        print(f"PORT {port}", flush=True)
        stop = asyncio.Event()
        loop = asyncio.get_running_loop()
        for sig in (signal.SIGTERM, signal.SIGINT):
            loop.add_signal_handler(sig, stop.set)
        try:
            await asyncio.wait_for(stop.wait(), args.lifetime)
        except asyncio.TimeoutError:
            pass
        return 0
    finally:
        if nginx is not None and nginx.poll() is None:
            nginx.terminate()
            try:
                nginx.wait(5)
            except subprocess.TimeoutExpired:
                nginx.kill()
                nginx.wait()
        server.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--release", required=True)
    parser.add_argument("--access", required=True)
    parser.add_argument("--root", default="/download/VarendaVuzadiFX")
    parser.add_argument("--certs", default="")
    parser.add_argument("--workers", type=int, default=1)
    parser.add_argument("--log", default="")
    parser.add_argument("--lifetime", type=float, default=300.0)
    args = parser.parse_args()
    sys.exit(asyncio.run(run(args)))


if __name__ == "__main__":
    main()
