#!/usr/bin/env python3
"""Writes cp932_table.txt: every CP932 character Python's cp932 codec decodes, one per line as
"<cp932 hex> <utf-8 hex>". The platform text tests check our iconv-based decoder against it."""
import pathlib

lines = []
singles = list(range(0x00, 0x80)) + list(range(0xA1, 0xE0))
for b in singles:
    raw = bytes([b])
    lines.append(f"{raw.hex()} {raw.decode('cp932').encode('utf-8').hex()}")
for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
    for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
        raw = bytes([lead, trail])
        try:
            text = raw.decode("cp932")
        except UnicodeDecodeError:
            continue
        lines.append(f"{raw.hex()} {text.encode('utf-8').hex()}")
out = pathlib.Path(__file__).with_name("cp932_table.txt")
out.write_text("\n".join(lines) + "\n", encoding="ascii")
