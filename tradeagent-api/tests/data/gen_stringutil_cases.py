#!/usr/bin/env python3
"""Writes stringutil_cases.txt, expected results of the string utilities computed with Python's
urllib.parse, base64, binascii and str methods.

One case per line, tab-separated, every field after the first hex-encoded bytes:
  url    <input> <form-encoded>
  b64    <input> <standard> <url-safe> <standard with line breaks>
  hex    <input> <upper-case hex>
  utf8   <valid UTF-8> <code points as comma-separated hex>
  split  <text> <delimiter> <pieces joined by ','; each piece hex>   (third field is plain)
  trim   <text> <trimmed>
  pad    <utf-8 text, maybe ill-formed> <pad byte> <width> <right-aligned cp932> <left-aligned cp932> <result>
         (width and result are plain decimal)
  bool   <text> <0 or 1>
"""
import base64
import binascii
import pathlib
import random
import urllib.parse

rng = random.Random(20240614)
lines = []


def h(b):
    if isinstance(b, str):
        b = b.encode("utf-8")
    return b.hex()


# URL form encoding: every single byte, random byte strings, texts.
samples = [bytes([b]) for b in range(256)]
samples += [bytes(rng.randrange(256) for _ in range(rng.randrange(1, 40))) for _ in range(60)]
samples += [s.encode("utf-8") for s in
            ["", "a b&c=d", "ドル円 USD/JPY", "~-_.!*'()", "100%", "+plus+", "tab\there"]]
for s in samples:
    lines.append(f"url\t{h(s)}\t{h(urllib.parse.quote_plus(s, safe=''))}")


# Base64 of every length 0..79 and a few long ones; line breaks after 76, then every 74.
def broken(text):
    if len(text) <= 76:
        return text
    parts = [text[:76]]
    rest = text[76:]
    while rest:
        parts.append(rest[:74])
        rest = rest[74:]
    return "\r\n".join(parts)


for length in list(range(0, 80)) + [114, 115, 200, 1000]:
    data = bytes(rng.randrange(256) for _ in range(length))
    std = base64.b64encode(data).decode("ascii")
    url = base64.urlsafe_b64encode(data).decode("ascii")
    lines.append(f"b64\t{h(data)}\t{h(std)}\t{h(url)}\t{h(broken(std))}")
    if length <= 64:
        lines.append(f"hex\t{h(data)}\t{h(binascii.hexlify(data).upper())}")

# UTF-8 decoding of valid text, including 4-byte characters and the edges of every form.
texts = ["", "abc", "é", "円", "ドル円", "😀", "a\u0080\u07ff\u0800\uffff\U00010000\U0010ffff",
         "\u00a5\u203e\uff61\uff9f", "x" * 300 + "末"]
texts += ["".join(chr(rng.choice([rng.randrange(0x20, 0x7f), rng.randrange(0xa0, 0xd800),
                                  rng.randrange(0xe000, 0x10000), rng.randrange(0x10000, 0x110000)]))
                  for _ in range(rng.randrange(1, 30))) for _ in range(30)]
for t in texts:
    lines.append(f"utf8\t{h(t)}\t{','.join(format(ord(c), 'x') for c in t)}")


# split: Python's str.split, without the empty piece a leading delimiter makes.
def split(text, delim):
    if not delim or not text:
        return [text]
    pieces = text.split(delim)
    return pieces[1:] if text.startswith(delim) else pieces


for text, delim in [("a,b", ","), (",a", ","), ("a,,b", ","), ("a,", ","), (",", ","), ("", ","),
                    ("abc", ""), (",,a", ","), ("a::b::", "::"), ("東京,大阪", ","),
                    ("円円円", "円"), ("a\tb\tc", "\t"), ("no delimiter", ";"), (",,,", ",")]:
    joined = ",".join(h(p) for p in split(text, delim))
    lines.append(f"split\t{h(text)}\t{h(delim)}\t{joined}")

BLANKS = " \t\n\x0b\x0c\r"
for text in ["", "  ", " a ", "\t\r\n\x0b\x0ca b\x0c\x0b\n\r\t", "x", " 東京 ", "\x00 a"]:
    lines.append(f"trim\t{h(text)}\t{h(text.strip(BLANKS))}")


# Padding in CP932, cut at a character boundary.
def cut(encoded_chars, width):
    out = b""
    for c in encoded_chars:
        if len(out) + len(c) > width:
            break
        out += c
    return out


# A character CP932 lacks, and each ill-formed UTF-8 sequence (what Python's decoder replaces
# as one), become the replacement character U+FF0D, 0x81 0x7C in CP932.
def cp932_chars(raw):
    chars = []
    for c in raw.decode("utf-8", "replace"):
        try:
            chars.append(b"\x81\x7c" if c == "\ufffd" else c.encode("cp932"))
        except UnicodeEncodeError:
            chars.append(b"\x81\x7c")
    return chars


for text, pad, width in [("12", "0", 4), ("123456", " ", 4), ("", " ", 4), ("abcd", "*", 4),
                         ("ドル円", " ", 6), ("ドル円", " ", 5), ("ドル円", "_", 8),
                         ("ｱｲｳ", " ", 2), ("a円", "0", 2), ("", "x", 0), ("abc", "-", 0),
                         ("a€b", " ", 5), ("a€b", " ", 2), ("1😀", "0", 4),
                         (b"a\xe3\x81b", " ", 5), (b"a\xe3\x81b", " ", 2),
                         (b"\xff\xfe", "*", 6), (b"\xc3\x28\xc3", " ", 8)]:
    chars = cp932_chars(text.encode("utf-8") if isinstance(text, str) else text)
    full = b"".join(chars)
    body = cut(chars, width)
    gap = pad.encode("ascii") * (width - len(body))
    lines.append(f"pad\t{h(text)}\t{h(pad)}\t{width}\t{h(gap + body)}\t{h(body + gap)}\t"
                 f"{width - len(full)}")

for text in ["1", "true", "TRUE", "t", "T", "yes", "YeS", "y", "Y", "", "0", "01", "no", " yes",
             "yes ", "on", "tru", "truee", "2"]:
    truth = text == "1" or text.lower() in ("true", "t", "yes", "y")
    lines.append(f"bool\t{h(text)}\t{int(truth)}")

out = pathlib.Path(__file__).with_name("stringutil_cases.txt")
out.write_text("\n".join(lines) + "\n", encoding="ascii")
