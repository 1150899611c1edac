#!/usr/bin/env python3
"""Writes ill_formed_utf8.txt: byte strings with ill-formed UTF-8, one per line as
"<input hex> <expected hex>", the expected text being Python's decode(errors="replace"), which
replaces each maximal ill-formed subpart with one U+FFFD, with U+FF0D in place of U+FFFD (the
replacement character of our conversions). The platform text tests check ReplaceIllFormedUtf8
and the lossy CP932 conversion against it."""
import pathlib
import random

VALID = [b"a", b"\x7f", "あ".encode(), "円".encode(), "ｱ".encode(), "日".encode()]
# Starts of sequences that cannot be completed, over-long forms, surrogates, values above
# U+10FFFF, bytes that never lead, and truncated valid sequences.
BROKEN = [
    b"\x80", b"\xbf", b"\xc0", b"\xc1", b"\xc0\xaf", b"\xc2", b"\xdf", b"\xe0", b"\xe0\x80",
    b"\xe0\x9f\xbf", b"\xe0\xa0", b"\xe3\x81", b"\xed\xa0\x80", b"\xed\x9f", b"\xef\xbf",
    b"\xf0", b"\xf0\x8f\xbf\xbf", b"\xf0\x90", b"\xf0\x90\x80", b"\xf4\x8f\xbf",
    b"\xf4\x90\x80\x80", b"\xf5\x80\x80\x80", b"\xf8\x88\x80\x80\x80", b"\xfc", b"\xfe", b"\xff",
]


def expected(raw: bytes) -> bytes:
    return raw.decode("utf-8", "replace").replace("\ufffd", "\uff0d").encode("utf-8")


cases = []
for b in range(0x80, 0x100):
    cases.append(bytes([b]))
    cases.append(bytes([b]) + b"a")
    cases.append(bytes([b, 0x80, 0x80, 0x80]))
cases += BROKEN
rng = random.Random(20261214)
while len(cases) < 3000:
    parts = [rng.choice(BROKEN if rng.random() < 0.5 else VALID) for _ in range(rng.randint(1, 6))]
    if rng.random() < 0.3:
        parts.append(bytes([rng.randint(0x80, 0xFF)]))
    cases.append(b"".join(parts))
lines = []
for raw in cases:
    assert "\ufffd".encode() not in raw
    lines.append(f"{raw.hex()} {expected(raw).hex()}")
out = pathlib.Path(__file__).with_name("ill_formed_utf8.txt")
out.write_text("\n".join(lines) + "\n", encoding="ascii")
