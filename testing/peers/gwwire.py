"""Gateway wire format for the test peers: the message-definition file, requests and replies.

A request body is "requestParameter=" followed by the form-encoded text of TAB-separated fields;
a reply body is "responseParameter=" followed by the same kind of text. The definition file
(Data/gwmessagedef.txt) fixes which fields a request carries and in which order, and which names
make up the reply head. This module reads the same file as the client so that a test peer can
decode what the client sent and encode replies for it.

Texts are handled as bytes (the client writes its UTF-8 texts unchanged); str arguments are
encoded as UTF-8.
"""

from __future__ import annotations

import urllib.parse
from dataclasses import dataclass, field

REQUEST_PREFIX = b"requestParameter="
RESPONSE_PREFIX = b"responseParameter="
ITERATOR_BASE = b"iteratorBase"
REQUEST_HEAD = "commonRequestHead"
RESPONSE_HEAD = "commonResponseHead"
ERROR_INFO_LIST = b"errorInfoList"
TAB = b"\t"


class WireError(ValueError):
    """Malformed definition file, request or reply."""


# ---------------------------------------------------------------------------------------------
# Definitions


@dataclass
class SimpleType:
    name: str  # "string" or "number"
    size: int = -1


@dataclass
class RecordType:
    fields: list = field(default_factory=list)  # [(name bytes, type)] in file order

    def names(self):
        return [n for n, _ in self.fields]

    def get(self, name):
        for n, t in self.fields:
            if n == name:
                return t
        return None


@dataclass
class ListType:
    element: object = None  # SimpleType, RecordType, ListType or None (empty array)


class _Reader:
    """The relaxed JSON of the definition file: // and # comments, unquoted member names,
    trailing commas, and a top level of members without enclosing braces."""

    def __init__(self, text: bytes):
        self.s = text
        self.i = 0

    def fail(self, what):
        line = self.s.count(b"\n", 0, self.i) + 1
        raise WireError(f"definition file line {line}: {what}")

    def skip(self):
        s = self.s
        while self.i < len(s):
            c = s[self.i : self.i + 1]
            if c in b" \t\r\n\f\b":
                self.i += 1
            elif c == b"#" or s.startswith(b"//", self.i):
                nl = s.find(b"\n", self.i)
                self.i = len(s) if nl < 0 else nl + 1
            else:
                break

    def peek(self):
        return self.s[self.i : self.i + 1]

    def expect(self, ch):
        if self.peek() != ch:
            self.fail(f"{ch.decode()!r} expected")
        self.i += 1

    def string(self):
        self.expect(b'"')
        out = bytearray()
        esc = {b"n": b"\n", b"r": b"\r", b"t": b"\t", b"f": b"\f", b"b": b"\b", b"/": b"/", b"\\": b"\\", b'"': b'"'}
        while True:
            c = self.peek()
            if not c:
                self.fail("unterminated string")
            if c == b'"':
                self.i += 1
                return bytes(out)
            if c == b"\\":
                e = self.s[self.i + 1 : self.i + 2]
                if e == b"u":
                    cp = int(self.s[self.i + 2 : self.i + 6], 16)
                    out += chr(cp).encode("utf-8", "surrogatepass")
                    self.i += 6
                    continue
                if e not in esc:
                    self.fail("bad escape")
                out += esc[e]
                self.i += 2
                continue
            out += c
            self.i += 1

    def name(self):
        if self.peek() == b'"':
            return self.string()
        j = self.s.find(b":", self.i)
        if j < 0:
            self.fail("':' expected")
        n = self.s[self.i : j]
        self.i = j
        return n

    def members(self, top):
        """Members up to '}' (or the end at top level) as [(name, value)]."""
        out = []
        while True:
            self.skip()
            if self.peek() in (b"}", b""):
                break
            if out:
                self.expect(b",")
                self.skip()
                if self.peek() == b"}" and not top:
                    break
            n = self.name()
            self.skip()
            self.expect(b":")
            self.skip()
            out.append((n, self.value(n)))
        return out

    def value(self, n):
        c = self.peek()
        if c == b'"':
            return _simple_type(self.string(), n, self)
        if c == b"{":
            self.i += 1
            rec = RecordType(self.members(False))
            self.skip()
            self.expect(b"}")
            return rec
        if c == b"[":
            self.i += 1
            items = []
            while True:
                self.skip()
                if self.peek() == b"]":
                    break
                if items:
                    self.expect(b",")
                    self.skip()
                    if self.peek() == b"]":
                        break
                items.append(self.value(b""))
            self.expect(b"]")
            if len(items) > 1:
                self.fail(f"list {n.decode()} has more than one element type")
            return ListType(items[0] if items else None)
        self.fail(f"unexpected value for {n.decode()}")


def _simple_type(spec: bytes, n: bytes, reader):
    text = spec.strip()
    name = text.split(b"[", 1)[0].strip()
    size = -1
    if b"[" in text:
        inner = text.split(b"[", 1)[1]
        if b"]" not in inner:
            reader.fail(f"no matching ] in {spec.decode()}")
        num = inner.split(b"]", 1)[0].strip()
        size = int(num, 0) if num else 0
    if name not in (b"string", b"number"):
        reader.fail(f"unexpected type name {name.decode()} for {n.decode()}")
    return SimpleType(name.decode(), size)


class Definitions:
    """Message types of a definition file: name (str) -> RecordType."""

    def __init__(self, messages: dict):
        self.messages = messages
        if REQUEST_HEAD not in messages or RESPONSE_HEAD not in messages:
            raise WireError("definition file lacks commonRequestHead or commonResponseHead")

    @classmethod
    def load(cls, path):
        with open(path, "rb") as f:
            return cls.parse(f.read())

    @classmethod
    def parse(cls, text: bytes):
        r = _Reader(text)
        messages = {}
        for n, v in r.members(True):
            if not isinstance(v, RecordType):
                raise WireError(f"top-level member {n.decode()} is not an object")
            messages.setdefault(n.decode(), v)  # the first definition of a name stays
        r.skip()
        if r.peek():
            r.fail("unexpected '}' at the top level")
        return cls(messages)

    def get(self, type_id: str) -> RecordType:
        if type_id not in self.messages:
            raise WireError(f"no message definition for {type_id}")
        return self.messages[type_id]


# ---------------------------------------------------------------------------------------------
# Values: bytes for texts, int for numbers, None for absent, list for lists, dict for records.


def _b(v) -> bytes:
    if isinstance(v, bytes):
        return v
    if isinstance(v, str):
        return v.encode("utf-8")
    if isinstance(v, bool):
        return b"1" if v else b"0"
    if isinstance(v, int):
        return str(v).encode()
    raise WireError(f"not a simple value: {v!r}")


def _keys(rec: dict):
    return {_b(k): v for k, v in rec.items()}


def _simple_column(name: bytes) -> bytes:
    return name[:-4] if name.endswith(b"List") else name


def _check_value(name: bytes, text: bytes):
    for bad in (b"\t", b"\r", b"\n"):
        if bad in text:
            raise WireError(f"value of {name.decode(errors='replace')} contains a TAB, CR or LF")


def _write_field(out: list, name: bytes, value):
    if value is None:
        out += [name, b""]
    elif isinstance(value, (bytes, str, int)):
        text = _b(value)
        _check_value(name, text)
        out += [name, text]
    elif isinstance(value, list):
        if not value:
            out += [ITERATOR_BASE, name + b",0,0"]
        elif isinstance(value[0], dict):
            first = _keys(value[0])
            cols = sorted(first)  # a record keeps its fields in ascending order of their names
            out += [ITERATOR_BASE, name + b",%d,%d" % (len(cols), len(value))]
            out += cols
            for row in value:
                row = _keys(row)
                for c in cols:
                    v = row.get(c)
                    text = b"" if v is None else _b(v)
                    _check_value(c, text)
                    out.append(text)
        else:
            out += [ITERATOR_BASE, name + b",1,%d" % len(value), _simple_column(name)]
            for v in value:
                text = _b(v)
                _check_value(name, text)
                out.append(text)
    else:
        raise WireError(f"unsupported data type for {name.decode()}")


def request_text(defs: Definitions, type_id: str, header: dict, body: dict) -> bytes:
    """The TAB-separated request text (before form encoding), as the client writes it."""
    out = []
    for part, d in ((_keys(header), defs.get(REQUEST_HEAD)), (_keys(body), defs.get(type_id))):
        for name, _ in d.fields:
            _write_field(out, name, part.get(name))
    return TAB.join(out)


def encode_request(defs: Definitions, type_id: str, header: dict, body: dict) -> bytes:
    return REQUEST_PREFIX + urllib.parse.quote_plus(request_text(defs, type_id, header, body), safe="").encode()


class _Tokens:
    def __init__(self, text: bytes):
        self.toks = text.split(TAB) if text else []
        self.i = 0

    def more(self):
        return self.i < len(self.toks)

    def next(self):
        if self.i >= len(self.toks):
            return None
        t = self.toks[self.i]
        self.i += 1
        return t

    def peek(self, k=0):
        j = self.i + k
        return self.toks[j] if j < len(self.toks) else None


@dataclass
class WireList:
    """A list as it travels: its name, its column names and its rows (dicts column -> bytes)."""

    name: bytes
    columns: list
    rows: list


def _read_list(t: _Tokens, where: str) -> WireList:
    head = t.next()
    if head is None:
        raise WireError(f"invalid list data for {where}: unexpected EOD")
    parts = head.split(b",")
    if len(parts) < 3:
        raise WireError(f"invalid list data for {where}<{head.decode(errors='replace')}>")
    cols_n, rows_n = _atoi(parts[1]), _atoi(parts[2])
    if cols_n < 0 or rows_n < 0:
        raise WireError(f"invalid list data for {where}<{head.decode(errors='replace')}>")
    if cols_n == 0:
        rows_n = 0  # a list without columns has no rows, as the client reads it
    cols = []
    for k in range(cols_n):
        c = t.next()
        if c is None:
            raise WireError(f"invalid list data for {where}: unexpected EOD for {k}-th field name")
        cols.append(c)
    rows = []
    for _ in range(rows_n):
        row = {}
        for k, c in enumerate(cols):
            v = t.next()
            if v is None:
                if k != len(cols) - 1:
                    raise WireError(f"invalid list data for {where}.{parts[0].decode()}: unexpected EOD")
                v = b""
            row[c] = v
        rows.append(row)
    return WireList(parts[0], cols, rows)


def _atoi(b: bytes) -> int:
    s = b.lstrip(b" \t\n\r\f\v")
    sign = 1
    if s[:1] in (b"+", b"-"):
        sign = -1 if s[:1] == b"-" else 1
        s = s[1:]
    n = 0
    for ch in s:
        if not 48 <= ch <= 57:
            break
        n = n * 10 + ch - 48
    return sign * n


def _read_items(t: _Tokens, where: str, count=None):
    """Reads name/value items and lists until the tokens end (or count items are read)."""
    items = {}
    n = 0
    while t.more() and (count is None or n < count):
        name = t.next()
        if name == ITERATOR_BASE:
            lst = _read_list(t, where)
            items[lst.name] = lst
        else:
            v = t.next()
            items[name] = b"" if v is None else v
        n += 1
    return items


def decode_request(defs: Definitions, type_id: str, body: bytes):
    """Splits a POST body the client sent into (header, fields). Lists come back as WireList;
    a list whose definition holds simple values comes back as a list of bytes."""
    if not body.startswith(REQUEST_PREFIX):
        raise WireError("request body does not start with requestParameter=")
    text = urllib.parse.unquote_to_bytes(body[len(REQUEST_PREFIX) :].replace(b"+", b" "))
    t = _Tokens(text)
    head_def, body_def = defs.get(REQUEST_HEAD), defs.get(type_id)
    header = _read_items(t, REQUEST_HEAD, len(head_def.fields))
    fields = _read_items(t, type_id)
    for part, d in ((header, head_def), (fields, body_def)):
        for name, v in list(part.items()):
            ty = d.get(name)
            if isinstance(v, WireList) and isinstance(ty, ListType) and isinstance(ty.element, SimpleType):
                part[name] = [r[v.columns[0]] for r in v.rows] if v.columns else []
    return header, fields


def reply_text(header: dict, body: dict) -> bytes:
    """The TAB-separated reply text. Header and body are dicts in the order to send; a list is
    a list of dicts (columns in first-seen order) or a WireList (explicit columns)."""
    out = []
    for part in (header, body):
        for name, value in part.items():
            name = _b(name)
            if isinstance(value, WireList) or (isinstance(value, list) and value and isinstance(value[0], dict)):
                lst = value if isinstance(value, WireList) else _as_wire_list(name, value)
                out += [ITERATOR_BASE, lst.name + b",%d,%d" % (len(lst.columns), len(lst.rows))]
                out += [_b(c) for c in lst.columns]
                for row in lst.rows:
                    row = _keys(row)
                    out += [_b(row.get(_b(c), b"")) for c in lst.columns]
            elif isinstance(value, list):
                out += [ITERATOR_BASE, name + b",0,0"]
            else:
                out += [name, b"" if value is None else _b(value)]
    return TAB.join(out)


def _as_wire_list(name: bytes, rows: list) -> WireList:
    cols = []
    for r in rows:
        for c in _keys(r):
            if c not in cols:
                cols.append(c)
    return WireList(name, cols, rows)


def encode_reply(header: dict, body: dict) -> bytes:
    return RESPONSE_PREFIX + urllib.parse.quote_plus(reply_text(header, body), safe="").encode()


def decode_reply(defs: Definitions, body: bytes):
    """Reads a reply body as the client does: (header, fields)."""
    if not body.startswith(RESPONSE_PREFIX):
        raise WireError("no response header")
    text = urllib.parse.unquote_to_bytes(body[len(RESPONSE_PREFIX) :].replace(b"+", b" "))
    t = _Tokens(text)
    head_def = defs.get(RESPONSE_HEAD)
    header = {}
    while t.more():
        tok = t.peek()
        if tok == ITERATOR_BASE:
            nxt = t.peek(1)
            if nxt is None:
                raise WireError("unexpected EOD for commonResponseHead.iteratorBase")
            if not nxt.startswith(ERROR_INFO_LIST):
                break
            t.next()
            lst = _read_list(t, RESPONSE_HEAD)
            header[lst.name] = lst
        elif head_def.get(tok) is not None:
            t.next()
            v = t.next()
            header[tok] = b"" if v is None else v
        else:
            break
    return header, _read_items(t, "")


# ---------------------------------------------------------------------------------------------
# Canonical dump, shared with the client's tests: one line per value, sorted.


def dump(header: dict, fields: dict) -> str:
    lines = []
    for tag, part in (("H", header), ("B", fields)):
        for name, v in _keys(part).items():
            n = name.decode("utf-8", "replace")
            if isinstance(v, WireList):
                v = [dict(r) for r in v.rows]
            if isinstance(v, list):
                lines.append(f"{tag} {n} list {len(v)}")
                for i, r in enumerate(v):
                    if isinstance(r, dict):
                        for c, x in _keys(r).items():
                            lines.append(f"{tag} {n}[{i}].{c.decode('utf-8', 'replace')}={_b(x).decode('utf-8', 'replace')}")
                    else:
                        lines.append(f"{tag} {n}[{i}]={_b(r).decode('utf-8', 'replace')}")
            else:
                lines.append(f"{tag} {n}={_b(b'' if v is None else v).decode('utf-8', 'replace')}")
    return "\n".join(sorted(lines))


# ---------------------------------------------------------------------------------------------
# Cross-checks with the client's tests (command line).
#
#   gwwire.py check-requests DEFFILE < lines
#       Each line: a line of the request table (message type and fields, see the client's
#       tests/data/gateway-requests.txt), a TAB, and the POST body the client encoded for it with
#       the sample values below. Decodes every body and compares it with what the line asked
#       for. Prints "OK <type>" or "FAIL <type>: ..." per line; exit status 1 on any failure.
#
#   gwwire.py encode-replies DEFFILE SPECFILE
#       SPECFILE is JSON: [{"name", "header": [[name, value]...], "body": [[name, value]...]}],
#       a list value being {"columns": [...], "rows": [[...], ...]}. Prints per case
#       "case NAME", "body BODY", the dump of the case as specified, and "end".


def sample_value(name: bytes) -> bytes:
    """The value the client's test puts into a field: blanks, marks and non-ASCII included."""
    return name + " a+b&c=d%e,f/日本".encode()


def sample_row_value(column: bytes, row: int) -> bytes:
    return column + b"#%d" % row


def parse_request_line(line: str):
    """'type f1 f2 list[c1,c2] empty[]' -> (type, [(name, None | [columns])])."""
    words = line.split("#", 1)[0].split()
    fields = []
    for w in words[1:]:
        if w.endswith("]") and "[" in w:
            n, cols = w[:-1].split("[", 1)
            fields.append((n.encode(), [c.encode() for c in cols.split(",") if c]))
        else:
            fields.append((w.encode(), None))
    return words[0], fields


def expected_request(defs: Definitions, type_id: str, fields):
    """Header and fields that a request built with the sample values must decode to."""
    header = {n: b"h-" + n for n, _ in defs.get(REQUEST_HEAD).fields}
    given = dict(fields)
    body = {}
    for n, ty in defs.get(type_id).fields:
        if n not in given:
            body[n] = b""
        elif given[n] is None:
            body[n] = sample_value(n)
        else:
            cols = given[n]
            body[n] = [{c: sample_row_value(c, r) for c in cols} for r in range(2)] if cols else []
    return header, body


def _check_requests(defs: Definitions, lines) -> int:
    failed = 0
    for line in lines:
        line = line.rstrip("\n")
        if not line:
            continue
        spec, body = line.rsplit("\t", 1)
        type_id, fields = parse_request_line(spec)
        try:
            got = dump(*decode_request(defs, type_id, body.encode()))
            want = dump(*expected_request(defs, type_id, fields))
        except WireError as e:
            print(f"FAIL {type_id}: {e}")
            failed += 1
            continue
        if got == want:
            print(f"OK {type_id}")
        else:
            failed += 1
            print(f"FAIL {type_id}: decoded\n{got}\nexpected\n{want}")
    return 1 if failed else 0


def _spec_part(items):
    out = {}
    for name, v in items:
        if isinstance(v, dict):
            cols = [c.encode() for c in v["columns"]]
            rows = [dict(zip(cols, (x.encode() for x in r))) for r in v["rows"]]
            out[name.encode()] = WireList(name.encode(), cols, rows)
        else:
            out[name.encode()] = v.encode()
    return out


def _encode_replies(spec_path) -> int:
    import json

    with open(spec_path, encoding="utf-8") as f:
        cases = json.load(f)
    for case in cases:
        header, body = _spec_part(case["header"]), _spec_part(case["body"])
        print(f"case {case['name']}")
        print(f"body {encode_reply(header, body).decode()}")
        print(dump(header, body))
        print("end")
    return 0


def main(argv) -> int:
    if len(argv) >= 3 and argv[1] == "check-requests":
        return _check_requests(Definitions.load(argv[2]), sys.stdin)
    if len(argv) >= 4 and argv[1] == "encode-replies":
        Definitions.load(argv[2])
        return _encode_replies(argv[3])
    print(__doc__.split("\n")[0], file=sys.stderr)
    print("usage: gwwire.py check-requests DEFFILE | encode-replies DEFFILE SPECFILE", file=sys.stderr)
    return 2


if __name__ == "__main__":
    import sys

    sys.exit(main(sys.argv))
