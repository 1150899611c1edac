#!/usr/bin/python3
"""Scripted stand-in for the broker's push service (socket.io 0.9 over WebSocket, TLS).

One TLS port serves the three things a push client talks to:
  POST <base>app/login_luma          the form login (answers with Set-Cookie)
  GET  <base>socket.io/1/?...        the socket.io handshake ("sid:hb:close:transports")
  GET  <base>socket.io/1/websocket/<sid>/?clientType=pc   the WebSocket channel

What each request gets is read from a scenario (JSON, given as a file or inline text). Lists are
taken one entry per attempt; the last entry repeats once the list is used up:

  {"login":     ["cookie" | "two-cookies" | "nocookie" | "302" | "500" | "hang" |
                 "endless-body"],
   "handshake": ["good" | "three-parts" | "empty" | "bad-timeouts" | "500" | "hang" |
                 "crlf-sid" | "long" | "short-close"],
   "ws":        [[action, ...], ...]}        one action list per WebSocket connection

Hostile replies: "endless-body" answers the login with its cookie and then a body that never
ends (64 KiB pieces until the client goes or 256 MiB are sent); "crlf-sid" puts CR LF and a
header line into the session id; "long" is a valid reply followed by 1 MiB of padding.
"short-close" announces a close time-out of one second ("sid:60:1:websocket"), so that a client's
handling of a silent server shows within a test.

WebSocket actions (each a list):
  ["send", text]                 one text message
  ["send-multi", [p1, p2, ...]]  one message holding the packets in socket.io's framed form
  ["wait-frames", n]             wait until the client has sent n messages on this connection
  ["sleep", ms]
  ["close", code]                closing handshake with that code (reason "bye")
  ["drop"]                       abort the TCP connection without a closing handshake
  ["hold"]                       keep the connection open until the client closes it, sending
                                 nothing: as the last action after "send 1::", a server whose
                                 events stopped; as the only one, a server that takes the
                                 upgrade and never speaks
  ["heartbeats", ms]             a live but quiet server: "2::" every ms until the client goes
  ["heartbeats", ms, n]          n heartbeats ms apart (the first at once), then the next action
  ["stream", rate, seconds]      price events at rate per second; each carries the send time
                                 (CLOCK_MONOTONIC, ns) as its last body element
  ["flood", kind, subjects, n, per_message]
                                 n events as fast as the connection takes them, per_message
                                 packets to a message (socket.io framed form). kind "price":
                                 price events; event i is for subjects[i % len(subjects)] and
                                 carries i as its bid. kind "order": order notifications, event i
                                 with orderId i. Recorded as {"ev": "flood-done", "count": n}.
  ["pause-reading"] / ["resume-reading"]
                                 stop or resume reading what the client sends
  ["ping-flood", n]              n pings of 125 bytes, written without waiting for any pong
  ["confirm-read"]               a ping after everything sent so far; its pong shows that the
                                 client has read and handled all of it (a client handles its
                                 messages in order). Recorded as {"ev": "read-confirmed"}.
The default WebSocket script is [["send", "1::"], ["hold"]].

Every request and every client message is written to the record file as one JSON object per
line ({"ev": "login" | "handshake" | "ws-open" | "frame" | "ws-closed", ...}), flushed at once,
so that a test can check what the client sent. The chosen port is printed as "PORT <n>".
The server stops by itself after --lifetime seconds.
"""

import argparse
import asyncio
import http
import json
import os
import signal
import ssl
import sys
import time
import urllib.parse

import websockets
from websockets.datastructures import Headers
from websockets.legacy.http import read_headers, read_line
from websockets.legacy.server import WebSocketServerProtocol

SEPARATOR = "\ufffd"


def framed(packets):
    """socket.io 0.9 multi-packet form: U+FFFD length U+FFFD packet, for each packet."""
    return "".join(f"{SEPARATOR}{len(p)}{SEPARATOR}{p}" for p in packets)


def price_event(pair, sent_ns, seq):
    body = [f"SPOT_{pair}", "1", "150.123", "150.126", "150.200", "150.000", str(seq), str(sent_ns)]
    return "5:::" + json.dumps(
        {"name": "price", "args": [{"meta": {"notificationType": "PRICE"}, "body": body}]},
        separators=(",", ":"))


class Recorder:
    def __init__(self, path):
        self.file = open(path, "a", encoding="utf-8") if path else None

    def write(self, **record):
        if self.file:
            self.file.write(json.dumps(record) + "\n")
            self.file.flush()


class Scenario:
    def __init__(self, data):
        self.lists = {
            "login": data.get("login", ["cookie"]),
            "handshake": data.get("handshake", ["good"]),
            "ws": data.get("ws", [[["send", "1::"], ["hold"]]]),
        }
        self.counts = {k: 0 for k in self.lists}

    def next(self, kind):
        items = self.lists[kind]
        index = min(self.counts[kind], len(items) - 1)
        self.counts[kind] += 1
        return items[index]


class PushProtocol(WebSocketServerProtocol):
    """Accepts the form POST besides GET, then answers plain HTTP requests itself."""

    async def read_http_request(self):
        line = await read_line(self.reader)
        method, raw_path, _version = line.split(b" ", 2)
        headers = await read_headers(self.reader)
        self.method = method.decode("ascii")
        self.body = b""
        if "Content-Length" in headers:
            self.body = await self.reader.readexactly(int(headers["Content-Length"]))
        self.path = raw_path.decode("ascii", "surrogateescape")
        self.request_headers = headers
        return self.path, headers

    async def process_request(self, path, headers):
        server = self.push_server
        base = server.base
        record_headers = [[k, v] for k, v in headers.raw_items()]
        if self.method == "POST" and path == base + "app/login_luma":
            form = urllib.parse.parse_qs(self.body.decode("ascii"), keep_blank_values=True)
            server.recorder.write(ev="login", path=path, headers=record_headers,
                                  body=self.body.decode("ascii"),
                                  form={k: v[0] for k, v in form.items()})
            return await server.login_reply(server.scenario.next("login"), self)
        if self.method == "GET" and path.startswith(base + "socket.io/1/?"):
            server.recorder.write(ev="handshake", path=path, headers=record_headers)
            return await server.handshake_reply(server.scenario.next("handshake"))
        if self.method == "GET" and path.startswith(base + "socket.io/1/websocket/"):
            return None
        server.recorder.write(ev="unknown", method=self.method, path=path)
        return (http.HTTPStatus.NOT_FOUND, Headers(), b"not found\n")


class PushServer:
    def __init__(self, args):
        self.base = args.base
        scenario_text = args.scenario
        if scenario_text and os.path.isfile(scenario_text):
            with open(scenario_text, encoding="utf-8") as f:
                scenario_text = f.read()
        self.scenario = Scenario(json.loads(scenario_text) if scenario_text else {})
        self.recorder = Recorder(args.record)
        self.session_count = 0

    async def login_reply(self, kind, protocol):
        h = Headers()
        if kind == "cookie":
            h["Set-Cookie"] = "JSESSIONID=js1; Path=/; Secure"
        elif kind == "two-cookies":
            h["Set-Cookie"] = "JSESSIONID=js1; Path=/push"
            h["Set-Cookie"] = "LB=node7"
        elif kind == "302":
            h["Location"] = "https://localhost/maintenance.html"
            return (http.HTTPStatus.FOUND, h, b"")
        elif kind == "500":
            return (http.HTTPStatus.INTERNAL_SERVER_ERROR, h, b"error\n")
        elif kind == "hang":
            await asyncio.sleep(3600)
        elif kind == "endless-body":
            await self.endless_body(protocol)
        return (http.HTTPStatus.OK, h, b"<html>ok</html>\n")

    async def endless_body(self, protocol):
        """A 200 reply with the session cookie whose body never ends: it is written here, piece
        by piece while the client reads, and the connection is closed after it."""
        head = ("HTTP/1.1 200 OK\r\nSet-Cookie: JSESSIONID=js1; Path=/; Secure\r\n"
                "Content-Type: text/html\r\nContent-Length: 1099511627776\r\n\r\n")
        transport = protocol.transport
        transport.write(head.encode("ascii"))
        piece = b"x" * 65536
        sent = 0
        gone = protocol.connection_lost_waiter
        try:
            while sent < 256 * 1024 * 1024 and not gone.done() and not transport.is_closing():
                transport.write(piece)
                sent += len(piece)
                await protocol.drain()
        except Exception:
            pass
        self.recorder.write(ev="login-body-end", code=sent // 1024)
        transport.abort()
        raise ConnectionError("endless login body ended")

    async def handshake_reply(self, kind):
        self.session_count += 1
        sid = f"sid{self.session_count}"
        h = Headers()
        h["Set-Cookie"] = f"AWSELB=hs{self.session_count}; Path=/"
        if kind == "good":
            body = f"{sid}:60:60:websocket,xhr-polling"
        elif kind == "three-parts":
            body = f"{sid}:60:60"
        elif kind == "short-close":
            body = f"{sid}:60:1:websocket"
        elif kind == "bad-timeouts":
            body = f"{sid}:0:abc:websocket"
        elif kind == "empty":
            body = ""
        elif kind == "crlf-sid":
            body = f"{sid}\r\nX-Injected: 1:60:60:websocket"
        elif kind == "long":
            body = f"{sid}:60:60:websocket," + "x" * (1024 * 1024)
        elif kind == "500":
            return (http.HTTPStatus.INTERNAL_SERVER_ERROR, h, b"error\n")
        elif kind == "hang":
            await asyncio.sleep(3600)
            body = ""
        else:
            raise ValueError(f"unknown handshake kind {kind}")
        return (http.HTTPStatus.OK, h, body.encode("ascii"))

    async def serve_websocket(self, ws, path):
        headers = [[k, v] for k, v in ws.request_headers.raw_items()]
        self.recorder.write(ev="ws-open", path=path, headers=headers)
        frames = 0
        arrived = asyncio.Event()

        async def reader():
            nonlocal frames
            try:
                async for message in ws:
                    text = message if isinstance(message, str) else message.decode("utf-8", "replace")
                    frames += 1
                    self.recorder.write(ev="frame", text=text)
                    arrived.set()
            except websockets.ConnectionClosed:
                pass
            self.recorder.write(ev="ws-closed", code=ws.close_code, reason=ws.close_reason)
            arrived.set()

        read_task = asyncio.create_task(reader())
        try:
            for action in self.scenario.next("ws"):
                op = action[0]
                if op == "send":
                    await ws.send(action[1])
                elif op == "send-multi":
                    await ws.send(framed(action[1]))
                elif op == "wait-frames":
                    while frames < action[1] and not read_task.done():
                        arrived.clear()
                        await arrived.wait()
                elif op == "sleep":
                    await asyncio.sleep(action[1] / 1000.0)
                elif op == "close":
                    await ws.close(code=action[1], reason="bye")
                    break
                elif op == "drop":
                    ws.transport.abort()
                    break
                elif op == "hold":
                    await read_task
                    break
                elif op == "heartbeats" and len(action) > 2:
                    for _ in range(action[2]):
                        if read_task.done():
                            break
                        await ws.send("2::")
                        await asyncio.wait([read_task], timeout=action[1] / 1000.0)
                elif op == "heartbeats":
                    while not read_task.done():
                        await ws.send("2::")
                        await asyncio.wait([read_task], timeout=action[1] / 1000.0)
                    break
                elif op == "stream":
                    await self.stream(ws, action[1], action[2])
                elif op == "flood":
                    await self.flood(ws, *action[1:])
                elif op == "pause-reading":
                    ws.transport.pause_reading()
                elif op == "resume-reading":
                    ws.transport.resume_reading()
                elif op == "ping-flood":
                    await self.ping_flood(ws, action[1])
                elif op == "confirm-read":
                    await (await ws.ping())
                    self.recorder.write(ev="read-confirmed")
                else:
                    raise ValueError(f"unknown action {op}")
        except websockets.ConnectionClosed:
            pass
        await asyncio.wait([read_task], timeout=5)

    async def stream(self, ws, rate, seconds):
        interval = 1.0 / rate
        total = int(rate * seconds)
        start = time.monotonic()
        for seq in range(total):
            due = start + seq * interval
            delay = due - time.monotonic()
            if delay > 0:
                await asyncio.sleep(delay)
            await ws.send(price_event("USD/JPY", time.monotonic_ns(), seq))
        self.recorder.write(ev="stream-done", count=total)


    async def flood(self, ws, kind, subjects, count, per_message):
        # Formatted by hand: json.dumps per event would make the server the slow side.
        def event(i):
            if kind == "price":
                return ('5:::{"name":"price","args":[{"meta":{"notificationType":"PRICE"},'
                        f'"body":["SPOT_{subjects[i % len(subjects)]}","1","{i}","0","0","0"]'
                        '}]}')
            return ('5:::{"name":"order","args":[{"meta":{"notificationType":"ORDER_NEW"},'
                    f'"body":{{"NdNotification":{{"orderId":"{i}"}}}}}}]}}')

        for first in range(0, count, per_message):
            await ws.send(framed([event(i) for i in range(first, min(count, first + per_message))]))
        self.recorder.write(ev="flood-done", code=count)

    async def ping_flood(self, ws, count):
        """Pings written straight to the transport, without waiting for pongs: with reading
        paused, every pong the client answers with stays in its send buffer."""
        frame = bytes([0x89, 125]) + b"p" * 125
        batch = frame * 1000
        for _ in range(count // 1000):
            ws.transport.write(batch)
            await ws.drain()
        ws.transport.write(frame * (count % 1000))
        await ws.drain()
        self.recorder.write(ev="ping-flood-done", code=count)


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--base", default="/push/")
    parser.add_argument("--scenario", default="")
    parser.add_argument("--record", default="")
    parser.add_argument("--lifetime", type=float, default=60.0)
    args = parser.parse_args()

    server = PushServer(args)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)

    def make_protocol(*a, **kw):
        protocol = PushProtocol(*a, **kw)
        protocol.push_server = server
        return protocol

    async with websockets.serve(server.serve_websocket, "127.0.0.1", 0, ssl=context,
                                create_protocol=make_protocol, ping_interval=None,
                                compression=None, backlog=128, max_size=None) as ws_server:
        port = ws_server.sockets[0].getsockname()[1]
        print(f"PORT {port}", flush=True)
        stop = asyncio.get_running_loop().create_future()
        for sig in (signal.SIGTERM, signal.SIGINT):
            asyncio.get_running_loop().add_signal_handler(sig, stop.cancel)
        try:
            await asyncio.wait_for(stop, timeout=args.lifetime)
        except (asyncio.TimeoutError, asyncio.CancelledError):
            pass


if __name__ == "__main__":
    asyncio.run(main())
