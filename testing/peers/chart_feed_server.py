#!/usr/bin/python3
"""Scripted stand-in for the chart-data vendor's real-time feed (fixed-width records over TCP).

  chart_feed_server.py [--scenario FILE_OR_JSON] [--record FILE] [--lifetime S]
Prints "PORT <n>". Every message is "LLLL" (total length, 4 digits) + 3-character type + fields +
a final line feed. What the server does is read from a scenario (JSON), a map from a received
message type (or "connect" for a new connection) to a list of actions run in order:

  {"connect": [...], "CON": [["send", "ACP"]], "REQ": [["notice", "211", {"count": 3}]], ...}

The default scenario answers "CON" with "ACP" and nothing else. Lists under a type are taken
one entry per occurrence, counted over all connections, when the value is a list of lists of
actions ({"CON": {"each": [[...], [...]]}}); the last entry then repeats. Actions:
  ["send", type, {fields}]       a generic 128-byte message (fields userId, infoNum, filler)
  ["notice", type, {fields}]     real-data notices of 152 bytes; "code" and "period" default to
                                 those of the REQ that triggered it; "count" repeats it with
                                 close prices 1.00000, 1.00001, ...
  ["raw", text]                  bytes as given (latin-1)
  ["flood", type, count]         count generic messages of the type in one write (a peer that
                                 floods heartbeats or session messages)
  ["split", n]                   from now on every write goes out in pieces of n bytes, 5 ms
                                 apart (0 turns it off)
  ["batch", [actions...]]        runs the actions but sends all their bytes in one write
  ["sleep", ms]
  ["close"]                      closes the connection without a word
  ["rcvbuf", bytes]              sets this connection's receive buffer, which stops the kernel
                                 from growing it: a peer that stops reading then soon stops the
                                 client's writes
  ["stream", count, per_write]   count notices of the last REQ's code, per_write of them in each
                                 write (1 to per_write, varying), as fast as the socket takes them
Every connection, every received message and every close is written to the record file as one
JSON object per line ({"ev": "connect" | "msg" | "closed", "conn", "type", "data"}, where "conn"
numbers the connections from "1" in the order they were accepted), flushed at once.
The server stops by itself after --lifetime seconds.
"""

import argparse
import asyncio
import itertools
import json
import os
import signal
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402

GENERIC_SIZE = 128
NOTICE_SIZE = 152


def pad(text, width, fill=" "):
    text = str(text)[:width]
    return text + fill * (width - len(text))


def generic(msg_type, fields=None):
    fields = fields or {}
    body = "%04d" % GENERIC_SIZE + pad(msg_type, 3) + pad(fields.get("userId", ""), 16)
    if msg_type == "ERR":
        body += pad(fields.get("infoNum", ""), 8)
    body += pad(fields.get("filler", ""), GENERIC_SIZE - 1 - len(body))
    return (body + "\n").encode("latin-1")


def notice(msg_type, fields):
    parts = [
        "%04d" % NOTICE_SIZE, pad(msg_type, 3), pad(fields.get("code", ""), 6),
        pad(fields.get("contractMonth", "NNNNNN"), 6), pad(fields.get("period", "01"), 2),
        pad(fields.get("date", "20240105"), 8), pad(fields.get("time", "093000"), 6),
        pad(fields.get("open", "1.00000"), 8), pad(fields.get("high", "1.10000"), 8),
        pad(fields.get("low", "0.90000"), 8), pad(fields.get("close", "1.00000"), 8),
        pad(fields.get("ask", "1.00010"), 8), pad(fields.get("askVolume", "10"), 8),
        pad(fields.get("bid", "0.99990"), 8), pad(fields.get("bidVolume", "20"), 8),
        pad(fields.get("settlement", ""), 8), pad(fields.get("currVolume", "1"), 8),
        pad(fields.get("volume", "100"), 8), pad(fields.get("turnOver", ""), 8),
        pad(fields.get("tradeDate", "20240105"), 8), pad(fields.get("dataCount", "1"), 8),
        pad(fields.get("filler", ""), 4),
    ]
    return ("".join(parts) + "\n").encode("latin-1")


class Connection:
    def __init__(self, scenario, recorder, reader, writer, occurrences, number):
        self.scenario = scenario
        self.recorder = recorder
        self.reader = reader
        self.writer = writer
        self.split = 0
        self.batch = None
        self.last_req = {"code": "", "period": "01"}
        self.occurrences = occurrences
        self.closed = False
        self.number = str(number)

    def record(self, **fields):
        self.recorder.write(conn=self.number, **fields)

    async def write(self, data):
        if self.closed:
            return
        if self.batch is not None:
            self.batch.append(data)
            return
        if self.split > 0:
            for at in range(0, len(data), self.split):
                self.writer.write(data[at:at + self.split])
                await self.writer.drain()
                await asyncio.sleep(0.005)
        else:
            self.writer.write(data)
            await self.writer.drain()

    async def run_actions(self, actions):
        for action in actions:
            if self.closed:
                return
            await self.run_action(action)

    async def run_action(self, action):
        kind = action[0]
        if kind == "send":
            await self.write(generic(action[1], action[2] if len(action) > 2 else None))
        elif kind == "notice":
            fields = dict(self.last_req)
            fields.update(action[2] if len(action) > 2 else {})
            for i in range(int(fields.get("count", 1))):
                if "count" in fields:
                    fields["close"] = "%.5f" % (1 + i / 100000)
                await self.write(notice(action[1], fields))
        elif kind == "raw":
            await self.write(action[1].encode("latin-1"))
        elif kind == "flood":
            await self.write(generic(action[1]) * int(action[2]))
        elif kind == "split":
            self.split = int(action[1])
        elif kind == "batch":
            self.batch = []
            await self.run_actions(action[1])
            data, self.batch = b"".join(self.batch), None
            await self.write(data)
        elif kind == "sleep":
            await asyncio.sleep(action[1] / 1000)
        elif kind == "close":
            self.closed = True
            self.writer.close()
        elif kind == "rcvbuf":
            sock = self.writer.get_extra_info("socket")
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, int(action[1]))
        elif kind == "stream":
            await self.stream(int(action[1]), int(action[2]))

    async def stream(self, count, per_write):
        fields = dict(self.last_req)
        sent = 0
        size = 1
        while sent < count:
            n = min(size, count - sent)
            chunk = []
            for i in range(sent, sent + n):
                fields["close"] = "%08d" % i
                chunk.append(notice("211", fields))
            await self.write(b"".join(chunk))
            sent += n
            size = size % per_write + 1

    def actions_for(self, event):
        entry = self.scenario.get(event)
        if entry is None:
            return []
        if isinstance(entry, dict):
            lists = entry.get("each", [])
            n = self.occurrences.get(event, 0)
            self.occurrences[event] = n + 1
            return lists[min(n, len(lists) - 1)] if lists else []
        return entry

    async def serve(self):
        self.record(ev="connect")
        try:
            await self.run_actions(self.actions_for("connect"))
            while not self.closed:
                head = await self.reader.readexactly(4)
                length = int(head) if head.isdigit() else 0
                if length < 8:
                    self.record(ev="bad-length", data=head.decode("latin-1"))
                    break
                rest = await self.reader.readexactly(length - 4)
                data = (head + rest).decode("latin-1")
                msg_type = data[4:7]
                self.record(ev="msg", type=msg_type, data=data)
                if msg_type == "REQ":
                    self.last_req = {"code": data[23:29], "period": data[35:37]}
                await self.run_actions(self.actions_for(msg_type))
        except (asyncio.IncompleteReadError, ConnectionError):
            pass
        finally:
            self.record(ev="closed")
            if not self.closed:
                self.closed = True
                self.writer.close()


def load_scenario(text):
    if not text:
        return {"CON": [["send", "ACP"]]}
    if os.path.exists(text):
        with open(text, encoding="utf-8") as f:
            return json.load(f)
    return json.loads(text)


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scenario", default="")
    parser.add_argument("--record", default="")
    parser.add_argument("--lifetime", type=float, default=60.0)
    args = parser.parse_args()
    scenario = load_scenario(args.scenario)
    recorder = peerlib.Recorder(args.record)
    occurrences = {}
    connections = itertools.count(1)

    async def handle(reader, writer):
        sock = writer.get_extra_info("socket")
        if sock is not None:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        await Connection(scenario, recorder, reader, writer, occurrences, next(connections)).serve()

    server = await asyncio.start_server(handle, "127.0.0.1", 0, backlog=128)
    peerlib.announce_port(server.sockets[0].getsockname()[1])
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
