#!/usr/bin/python3
"""HTTP CONNECT proxy for tests: tunnels to 127.0.0.1 only and records each CONNECT request.

  connect_proxy.py [--user U --password P] [--record FILE] [--lifetime S] [--reply-version V]
                   [--silent]
Prints "PORT <n>". With --silent the proxy reads and records each request and never answers. The tunnel's "200" reply carries "HTTP/<V>" (1.1 unless told otherwise).
With --user, a request without matching Basic credentials gets 407.
Each tunnel request is written to the record file as one JSON line
({"ev": "connect", "target": ..., "auth": ...}).
"""

import argparse
import asyncio
import base64
import json
import signal


async def pipe(reader, writer):
    try:
        while data := await reader.read(65536):
            writer.write(data)
            await writer.drain()
    except (ConnectionError, asyncio.CancelledError):
        pass
    finally:
        writer.close()


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--record", default="")
    parser.add_argument("--lifetime", type=float, default=60.0)
    parser.add_argument("--reply-version", default="1.1")
    parser.add_argument("--silent", action="store_true")
    args = parser.parse_args()
    record = open(args.record, "a", encoding="utf-8") if args.record else None
    expected = "Basic " + base64.b64encode(f"{args.user}:{args.password}".encode()).decode()

    async def handle(reader, writer):
        try:
            head = await reader.readuntil(b"\r\n\r\n")
        except (asyncio.IncompleteReadError, asyncio.LimitOverrunError):
            writer.close()
            return
        lines = head.decode("latin-1").split("\r\n")
        method, target, _ = lines[0].split(" ", 2)
        headers = {}
        for line in lines[1:]:
            if ":" in line:
                k, v = line.split(":", 1)
                headers[k.strip().lower()] = v.strip()
        auth = headers.get("proxy-authorization", "")
        if record:
            record.write(json.dumps({"ev": "connect", "method": method, "target": target,
                                     "auth": auth}) + "\n")
            record.flush()
        if args.silent:
            await reader.read()  # holds the connection until the client gives up
            writer.close()
            return
        host, _, port = target.rpartition(":")
        if method != "CONNECT" or host not in ("localhost", "127.0.0.1"):
            writer.write(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
            writer.close()
            return
        if args.user and auth != expected:
            writer.write(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                         b"Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n")
            writer.close()
            return
        try:
            up_reader, up_writer = await asyncio.open_connection("127.0.0.1", int(port))
        except OSError:
            writer.write(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
            writer.close()
            return
        writer.write(f"HTTP/{args.reply_version} 200 Connection established\r\n\r\n".encode())
        await writer.drain()
        await asyncio.gather(pipe(reader, up_writer), pipe(up_reader, writer))

    server = await asyncio.start_server(handle, "127.0.0.1", 0, backlog=128)
    print(f"PORT {server.sockets[0].getsockname()[1]}", flush=True)
    stop = asyncio.get_running_loop().create_future()
    for sig in (signal.SIGTERM, signal.SIGINT):
        asyncio.get_running_loop().add_signal_handler(sig, stop.cancel)
    try:
        await asyncio.wait_for(stop, timeout=args.lifetime)
    except (asyncio.TimeoutError, asyncio.CancelledError):
        pass
    server.close()


if __name__ == "__main__":
    asyncio.run(main())
