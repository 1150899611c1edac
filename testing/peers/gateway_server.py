#!/usr/bin/python3
"""Scripted stand-in for the broker's trading gateway (HTTPS, form-encoded POST requests).

  gateway_server.py --cert C --key K [--defs FILE] [--script FILE|JSON] [--base /gw/]
                    [--record FILE] [--lifetime S]

Each POST to <base><message type> is decoded with the gateway wire codec (gwwire.py) and the
message-definition file, written to the record file, and answered from the script. The chosen
port is printed as "PORT <n>"; the server stops by itself after --lifetime seconds.

Everything the gateway knows lives in one Gateway object: the script (what to answer) and the
state (sessions, counters); the request handler itself only moves bytes. With a simulation (the
simulated broker of sim_broker.py) a message type without script entries is answered by the
simulation, and the script still overrides it request by request.

Script (JSON, given as a file or inline text), merged over DEFAULT_SCRIPT:

  {"replies": {"<message type>": [entry, entry, ...], ...},
   "default": entry}

A message type's list is taken one entry per request; the last entry repeats once the list is
used up. A type without a list gets "default". An entry is an object; its keys combine:

  "status": "OK"              a gateway reply with this status word (the default)
  "body": {name: value}       reply body fields; a list value is a list of row objects
  "errors": [{...}]           rows of the reply's errorInfoList
                              (errorLevelType, errorCode, errorMessage)
  "http": 204 | 404 | 500     that HTTP status instead of a reply (plain text body)
  "redirect": "/maint.html"   302 with Location https://localhost:<port><path>; a whole
                              address ("http://localhost:{port}/sorry/") is sent as it stands
  "raw": "text"               this body as it stands (for example without "responseParameter=")
  "pdf": true                 a small PDF document as the body (raw bytes)
  "delay_ms": N               wait this long before answering (a slow reply)
  "simulate": true            the simulation's answer (with a simulation only; combines with
                              delay_ms, and with "http": the simulation acts on the request
                              but that HTTP status is sent instead of its answer)
  "edit": {name: value | null} with "simulate": fields of the simulation's reply body set to
                              these texts (null: left out), as a peer that pages differently
  "match": {name: value}      the entry answers only a request whose body fields have these
                              values (a missing field reads as ""); a request it does not match
                              is answered as a type without entries would be, and the entry
                              waits for the next request

Text values in a body may name the request: "{req:<field>}" is replaced by that request field,
"{head:<field>}" by that field of the request head, "{session:<field>}" by the session state
("accountId", "loginId"), "{seq}" by the request's number (1, 2, ...).

Record file: one JSON object per line, flushed at once:
  {"ev": "request", "seq", "path", "type", "headers": [[name, value]...],
   "head": {...}, "body": {...}, "error": text when the body could not be decoded}
Lists in head and body are recorded as lists of row objects (or of texts for simple lists).
"""

import argparse
import copy
import json
import os
import re
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gwwire  # noqa: E402
import peerlib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DEFS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources", "Data",
                            "gwmessagedef.txt")

# What the gateway answers when a scenario does not say otherwise.
DEFAULT_SCRIPT = {
    "replies": {
        "login/Login": [{"status": "OK",
                         "body": {"accountId": "ACC-{req:loginId}", "loginId": "{req:loginId}"}}],
        "login/GetAgreementDocumentPdf": [{"pdf": True}],
    },
    "default": {"status": "OK"},
}

# A minimal, valid one-page PDF document.
PDF_BYTES = (
    b"%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
    b"2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    b"3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
    b"trailer<</Root 1 0 R>>\n%%EOF\n"
)

PLACEHOLDER = re.compile(r"\{(req|head|session):([A-Za-z0-9_]+)\}|\{seq\}")


def _text(v):
    return v.decode("utf-8", "replace") if isinstance(v, bytes) else v


def _jsonable(part):
    """Decoded request fields as JSON values: texts, and lists of texts or of row objects."""
    out = {}
    for name, v in part.items():
        name = _text(name)
        if isinstance(v, gwwire.WireList):
            out[name] = [{_text(c): _text(x) for c, x in row.items()} for row in v.rows]
        elif isinstance(v, list):
            out[name] = [_text(x) for x in v]
        else:
            out[name] = _text(v)
    return out


class Reply:
    """What the handler sends: status, headers, body, and how long to wait first."""

    def __init__(self, status=200, body=b"", headers=(), delay=0.0):
        self.status, self.body, self.headers, self.delay = status, body, list(headers), delay


class Gateway:
    """The script and the state of the simulated gateway. Thread-safe: one lock."""

    def __init__(self, defs, script, port_of, simulation=None):
        self.defs = defs
        self.simulation = simulation
        # Without a simulation, the script falls back on the built-in answers; with one, a type
        # without entries is simulated.
        self.script = copy.deepcopy(DEFAULT_SCRIPT) if simulation is None else \
            {"replies": {}, "default": None}
        self.lock = threading.Lock()
        self.set_script(script)
        self.port_of = port_of
        self.seq = 0
        self.session = {"accountId": "", "loginId": ""}

    def set_script(self, script):
        """Merges a script over the current one; its lists start from their first entry."""
        with self.lock:
            self.script["replies"].update(script.get("replies", {}))
            if "default" in script:
                self.script["default"] = script["default"]
            self.taken = {}  # message type -> entries used

    def next_entry(self, type_id, body):
        entries = self.script["replies"].get(type_id)
        if not entries:
            return self.script["default"]
        n = self.taken.get(type_id, 0)
        entry = entries[min(n, len(entries) - 1)]
        wanted = entry.get("match", {})
        if any(body.get(name, "") != value for name, value in wanted.items()):
            return self.script["default"]
        self.taken[type_id] = n + 1
        return entry

    def handle(self, path, base, headers, raw):
        """Decodes, records and answers one POST. Returns (record, Reply)."""
        with self.lock:
            self.seq += 1
            seq = self.seq
            type_id = path[len(base):] if path.startswith(base) else ""
            record = {"ev": "request", "seq": seq, "path": path, "type": type_id,
                      "headers": headers}
            if not type_id or type_id not in self.defs.messages:
                record["error"] = "unknown message type"
                return record, Reply(404, b"not found\n")
            try:
                head, body = gwwire.decode_request(self.defs, type_id, raw)
            except gwwire.WireError as e:
                record["error"] = str(e)
                return record, Reply(400, b"bad request\n")
            record["head"], record["body"] = _jsonable(head), _jsonable(body)
            entry = self.next_entry(type_id, record["body"])
            if self.simulation is not None and (entry is None or entry.get("simulate")):
                simulated = self.simulation.answer(type_id, record["head"], record["body"])
                if entry and "http" in entry:
                    # The request took effect, but its answer is lost on the way back.
                    simulated = {"http": entry["http"]}
                if entry and "delay_ms" in entry:
                    simulated = dict(simulated, delay_ms=entry["delay_ms"])
                if entry and "edit" in entry and isinstance(simulated.get("body"), dict):
                    edited = dict(simulated["body"])
                    for name, value in entry["edit"].items():
                        if value is None:
                            edited.pop(name, None)
                        else:
                            edited[name] = value
                    simulated = dict(simulated, body=edited)
                entry = simulated
            elif entry is None:
                entry = {"status": "OK"}
            reply = self.answer(entry, seq, record["head"], record["body"])
            self.learn(type_id, entry, reply, record["body"])
            return record, reply

    def answer(self, entry, seq, head, body):
        delay = entry.get("delay_ms", 0) / 1000.0
        if "http" in entry:
            status = int(entry["http"])
            return Reply(status, b"" if status == 204 else f"status {status}\n".encode(),
                         delay=delay)
        if "redirect" in entry:
            target = entry["redirect"]
            # A path stays on this server; a whole address (the maintenance page, which the
            # client knows by its exact address) is sent as it stands, with {port} filled in.
            location = (target.replace("{port}", str(self.port_of()))
                        if target.startswith(("http://", "https://"))
                        else f"https://localhost:{self.port_of()}{target}")
            return Reply(302, b"moved\n", [("Location", location)], delay)
        if "raw" in entry:
            return Reply(200, entry["raw"].encode("utf-8"), delay=delay)
        if entry.get("pdf"):
            # The simulation hands its own document; a scripted entry gets the blank page.
            body = entry["pdf"] if isinstance(entry["pdf"], bytes) else PDF_BYTES
            return Reply(200, body, [("Content-Type", "application/pdf")], delay)

        def fill(v):
            if entry.get("literal"):
                return v  # simulated texts are sent as they stand
            if isinstance(v, list):
                return [fill(x) for x in v]
            if isinstance(v, dict):
                return {k: fill(x) for k, x in v.items()}
            if not isinstance(v, str):
                return v

            def sub(m):
                if m.group(0) == "{seq}":
                    return str(seq)
                source = {"req": body, "head": head, "session": self.session}[m.group(1)]
                value = source.get(m.group(2), "")
                return value if isinstance(value, str) else ""
            return PLACEHOLDER.sub(sub, v)

        header = {"status": entry.get("status", "OK"),
                  "responseDateTime": entry.get("responseDateTime",
                                                time.strftime("%Y%m%d%H%M%S000")),
                  "errorInfoList": gwwire.WireList(
                      b"errorInfoList", [b"errorLevelType", b"errorCode", b"errorMessage"],
                      [{k.encode(): fill(v).encode() for k, v in row.items()}
                       for row in entry.get("errors", [])])}
        reply_body = fill(entry.get("body", {}))
        return Reply(200, gwwire.encode_reply(header, reply_body),
                     [("Content-Type", "application/x-www-form-urlencoded")], delay)

    def learn(self, type_id, entry, reply, body):
        """State changes of a request: a successful login opens the session."""
        if type_id == "login/Login" and reply.status == 200 and entry.get("status", "OK") == "OK" \
                and "raw" not in entry and not entry.get("pdf") and self.simulation is None:
            self.session = {"loginId": body.get("loginId", ""),
                            "accountId": "ACC-" + body.get("loginId", "")}


class Handler(peerlib.QuietHandler):
    def do_POST(self):
        raw = self.read_body()
        headers = [[k, v] for k, v in self.headers.items()]
        gateway = self.server.gateway
        record, reply = gateway.handle(self.path, self.server.base, headers, raw)
        self.server.recorder.write(**record)
        if reply.delay > 0 and STOPPING.wait(reply.delay):
            self.close_connection = True
            return
        self.reply(reply.status, reply.body, reply.headers)

    def do_GET(self):
        self.reply(200 if self.path.endswith(".html") else 404, b"<html>maintenance</html>\n"
                   if self.path.endswith(".html") else b"not found\n")


STOPPING = threading.Event()


def load_script(text):
    if text and os.path.isfile(text):
        with open(text, encoding="utf-8") as f:
            text = f.read()
    return json.loads(text) if text else {}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--defs", default=DEFAULT_DEFS)
    parser.add_argument("--script", default="")
    parser.add_argument("--base", default="/gw/")
    parser.add_argument("--record", default="")
    parser.add_argument("--lifetime", type=float, default=60.0)
    args = parser.parse_args()

    server = peerlib.TlsHttpServer(Handler, args.cert, args.key)
    server.base = args.base
    server.gateway = Gateway(gwwire.Definitions.load(args.defs), load_script(args.script),
                             lambda: server.port)
    peerlib.run_http_peer(server, args.record, args.lifetime, STOPPING)


if __name__ == "__main__":
    main()
