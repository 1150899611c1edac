#!/usr/bin/env python3
"""An independent writer and reader of the chart engine's trend files (.TND) and chart log.

Written from the file forms alone, to check the engine's own writer and reader against:

    make_tnd.py golden <folder>          writes the golden files (and chart.log) into <folder>
    make_tnd.py check <file> <case>      reads <file> and exits 0 when it holds the case's map
    make_tnd.py dump <file> <market>     prints the map read from <file> as JSON
    make_tnd.py bench <file> <tools>     writes <tools> tools to <file>, reads them back and
                                         prints the seconds of the best of five rounds

Forms (all little-endian): int32, float32, byte; a string is its byte length (one byte below 255;
else 0xFF and 16 bits below 0xFFFE; else 0xFF, 0xFFFF and 32 bits) and its CP932 bytes. A file is
the string "1" (format version), the string of 99990 + market kind, the entry count, then per
entry: the cell count, the key (only when cells follow) and the cells. A cell is int32 0 for a
missing one, else 24 int32 fields and a tail by kind.
"""

import json
import struct
import sys
import time

FIELDS = [
    "kind", "dataKind", "paneIndex",
    "offsetA", "offsetB", "offsetC",
    "dateA", "dateB", "dateC",
    "timeA", "timeB", "timeC",
    "price2", "bar2", "price1", "bar1", "price3", "bar3",
    "showInfo", "valueMultiplier", "valueFormat",
    "colour", "width", "penStyle",
]
FONT_INTS = ["lfHeight", "lfWidth", "lfEscapement", "lfOrientation", "lfWeight"]
FONT_BYTES = ["lfItalic", "lfUnderline", "lfStrikeOut", "lfCharSet", "lfOutPrecision",
              "lfClipPrecision", "lfQuality", "lfPitchAndFamily"]


class Writer:
    def __init__(self):
        self.parts = []

    def int32(self, v):
        self.parts.append(struct.pack("<i", v))

    def byte(self, v):
        self.parts.append(struct.pack("<B", v))

    def float32(self, v):
        self.parts.append(struct.pack("<f", v))

    def string(self, text):
        data = text.encode("cp932")
        n = len(data)
        if n < 0xFF:
            self.parts.append(struct.pack("<B", n))
        elif n < 0xFFFE:
            self.parts.append(struct.pack("<BH", 0xFF, n))
        else:
            self.parts.append(struct.pack("<BHI", 0xFF, 0xFFFF, n))
        self.parts.append(data)

    def bytes(self):
        return b"".join(self.parts)


class Truncated(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise Truncated()
        out = self.data[self.pos:self.pos + n]
        self.pos += n
        return out

    def int32(self):
        return struct.unpack("<i", self.take(4))[0]

    def byte(self):
        return self.take(1)[0]

    def float32(self):
        return struct.unpack("<f", self.take(4))[0]

    def length(self):
        n = self.take(1)[0]
        if n < 0xFF:
            return n, False
        n = struct.unpack("<H", self.take(2))[0]
        if n == 0xFFFE:
            inner, _ = self.length()
            return inner, True
        if n < 0xFFFF:
            return n, False
        return struct.unpack("<I", self.take(4))[0], False

    def string(self):
        n, wide = self.length()
        if wide:
            return self.take(2 * n).decode("utf-16-le")
        return self.take(n).decode("cp932", errors="replace")


def leading_number(text):
    text = text.lstrip()
    sign = 1
    if text[:1] and text[:1] in "+-":
        sign = -1 if text[0] == "-" else 1
        text = text[1:]
    digits = ""
    for ch in text:
        if not ch.isdigit():
            break
        digits += ch
    return sign * int(digits) if digits else 0


def write_cell(w, cell, version=1):
    if cell is None:
        w.int32(0)
        return
    for name in FIELDS:
        w.int32(cell[name])
    kind = cell["kind"]
    if kind == 5:
        w.string(cell["text"])
        font = cell["font"]
        for name in FONT_INTS:
            w.int32(font[name])
        for name in FONT_BYTES:
            w.byte(font[name])
        w.string(font["face"])
    elif kind == 8:
        w.float32(cell["xScale"])
        w.float32(cell["yScale"])
    elif kind in (12, 13):
        w.int32(cell["gannPricePerBar"])
        w.int32(cell["gannLineMask"])
        w.int32(cell["gannShowInfo"])
    elif kind == 22:
        if version >= 1:
            w.int32(cell["gannPricePerBar"])
    elif kind == 27:
        w.int32(cell["symbolId"])
    elif kind == 28:
        w.int32(cell["otherPaneRegion"])


def write_tnd(market, entries, version=1):
    """entries: list of (key, cells or None); a cell is a dict or None."""
    w = Writer()
    w.string(str(version))
    w.string(str(99990 + market))
    w.int32(len(entries))
    for key, cells in entries:
        if not cells:
            w.int32(0)
            continue
        w.int32(len(cells))
        w.string(key)
        for cell in cells:
            write_cell(w, cell, version)
    return w.bytes()


def read_tnd(data, market):
    """Returns (result, entries) as the engine reads: entries is a dict key -> list of cells."""
    r = Reader(data)
    entries = {}
    try:
        version = leading_number(r.string())
        if version > 1:
            return 0, entries
        if leading_number(r.string()) != 99990 + market:
            return 0, entries
        count = r.int32()
        if count <= 0:
            return 0, entries
        for _ in range(count):
            cells = []
            n = r.int32()
            if n <= 0:
                continue
            entries[r.string()] = cells
            for _ in range(n):
                kind = r.int32()
                if kind <= 0:
                    continue
                cell = {"kind": kind}
                cells.append(cell)
                for name in FIELDS[1:]:
                    cell[name] = r.int32()
                if kind == 5:
                    cell["text"] = r.string()
                    font = {}
                    for name in FONT_INTS:
                        font[name] = r.int32()
                    for name in FONT_BYTES:
                        font[name] = r.byte()
                    font["face"] = r.string()
                    cell["font"] = font
                elif kind == 8:
                    cell["xScale"] = r.float32()
                    cell["yScale"] = r.float32()
                elif kind in (12, 13):
                    cell["gannPricePerBar"] = r.int32()
                    cell["gannLineMask"] = r.int32()
                    cell["gannShowInfo"] = r.int32()
                elif kind == 22:
                    if version >= 1:
                        cell["gannPricePerBar"] = r.int32()
                elif kind == 27:
                    cell["symbolId"] = r.int32()
                elif kind == 28:
                    cell["otherPaneRegion"] = r.int32()
    except Truncated:
        return 0, entries
    return 1, entries


def base_cell(kind, seed):
    """A cell whose fields are all different, so a field read into the wrong place shows."""
    cell = {name: seed * 100 + i for i, name in enumerate(FIELDS)}
    cell["kind"] = kind
    cell["dataKind"] = 0
    cell["paneIndex"] = 0
    cell["offsetA"], cell["offsetB"], cell["offsetC"] = -3, 0, 0
    cell["dateA"], cell["dateB"], cell["dateC"] = 20240105, 20240102, 20240103
    cell["timeA"], cell["timeB"], cell["timeC"] = 0, 93000, 0
    cell["valueFormat"] = seed % 10  # decimals: a file holds 0 to 9
    cell["colour"] = 0x00FF8000
    cell["width"] = 2
    cell["penStyle"] = 1
    return cell


def mixed_cells():
    text = base_cell(5, 2)
    text["text"] = "メモ\n二行目"
    text["font"] = {"lfHeight": -15, "lfWidth": 0, "lfEscapement": 0, "lfOrientation": 0,
                    "lfWeight": 700, "lfItalic": 1, "lfUnderline": 0, "lfStrikeOut": 0,
                    "lfCharSet": 128, "lfOutPrecision": 3, "lfClipPrecision": 2, "lfQuality": 1,
                    "lfPitchAndFamily": 0x22, "face": "ＭＳ ゴシック"}
    arc = base_cell(8, 3)
    arc["xScale"], arc["yScale"] = 6.5, 0.25
    fan = base_cell(12, 4)
    fan["gannPricePerBar"], fan["gannLineMask"], fan["gannShowInfo"] = 26, 0x1F0, 1
    quarter = base_cell(22, 5)
    quarter["gannPricePerBar"] = 4
    symbol = base_cell(27, 6)
    symbol["symbolId"] = 11
    cross = base_cell(28, 7)
    cross["paneIndex"] = 1000
    cross["dataKind"] = 31
    cross["otherPaneRegion"] = 1
    return [base_cell(2, 1), text, None, arc, fan, quarter, symbol, cross]


CASES = {
    # name: (market, entries, version)
    "empty": (0, [], 1),
    # Keys in sorted order, the order the engine's map is walked in.
    "mixed": (0, [("EMPTY", []), ("NONE", None), ("USDJPY_2", mixed_cells())], 1),
    "market1": (1, [("N225_2", [base_cell(2, 1)])], 1),
    "version0": (0, [("OLD", [base_cell(22, 5), base_cell(3, 6)])], 0),
}


def expected_read(name):
    """The map a reader of the same market builds from the case's file."""
    market, entries, version = CASES[name]
    out = {}
    for key, cells in entries:
        if not cells:
            continue
        kept = []
        for cell in cells:
            if cell is None:
                continue
            cell = dict(cell)
            if cell["kind"] == 22 and version < 1:
                cell.pop("gannPricePerBar", None)
            if cell["kind"] == 8:  # as float32 holds them
                cell["xScale"] = struct.unpack("<f", struct.pack("<f", cell["xScale"]))[0]
                cell["yScale"] = struct.unpack("<f", struct.pack("<f", cell["yScale"]))[0]
            kept.append(cell)
        out[key] = kept
    return market, (1 if out else 0), out


def chart_log():
    """The chart log with the built-in values, in text mode."""
    w = Writer()
    for text in ["0", "-15", "0", "0", "0", "400", "0", "0", "0", "128", "3", "2", "1", "34",
                 "MS UI Gothic", "255"]:
        w.string(text)
    return w.bytes().replace(b"\n", b"\r\n")


def golden(folder):
    for name, (market, entries, version) in CASES.items():
        with open(f"{folder}/{name}.TND", "wb") as f:
            f.write(write_tnd(market, entries, version))
    with open(f"{folder}/chart.log", "wb") as f:
        f.write(chart_log())


def check(path, name):
    market, result, expected = expected_read(name)
    with open(path, "rb") as f:
        got_result, got = read_tnd(f.read(), market)
    if got_result != result or got != expected:
        print(json.dumps({"result": got_result, "map": got}, ensure_ascii=False, indent=1))
        return 1
    return 0


def bench(path, tools):
    cells = []
    for i in range(tools):
        cell = base_cell(2 if i % 3 else 3, i % 50)
        cells.append(cell)
    best = None
    for _ in range(5):
        start = time.perf_counter()
        with open(path, "wb") as f:
            f.write(write_tnd(0, [("BENCH", cells)]))
        with open(path, "rb") as f:
            result, entries = read_tnd(f.read(), 0)
        elapsed = time.perf_counter() - start
        assert result == 1 and len(entries["BENCH"]) == tools
        best = elapsed if best is None else min(best, elapsed)
    print(f"{best:.6f}")
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "golden":
        golden(argv[2])
        return 0
    if len(argv) == 4 and argv[1] == "check":
        return check(argv[2], argv[3])
    if len(argv) == 4 and argv[1] == "dump":
        with open(argv[2], "rb") as f:
            result, entries = read_tnd(f.read(), int(argv[3]))
        print(json.dumps({"result": result, "map": entries}, ensure_ascii=False, indent=1))
        return 0
    if len(argv) == 4 and argv[1] == "bench":
        return bench(argv[2], int(argv[3]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
