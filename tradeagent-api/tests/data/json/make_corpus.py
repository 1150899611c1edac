#!/usr/bin/python3
"""JSON round-trip corpus, with Python's json module as the reference.

Writes, for every document NAME of the corpus:
  valid/NAME.json     the input bytes
  valid/NAME.stream   what a streaming reader must report, as compact ASCII JSON: members in
                      document order (duplicates and nulls kept), numbers as written
  valid/NAME.model    the document as the message model holds it, written compactly with
                      non-ASCII kept: member names in ascending order, the last of duplicate
                      names wins, null members and null elements left out, numbers as written
  valid/NAME.numbers  the value of every number of the model, in model order, one a line:
                      integers as 64-bit values (out-of-range texts saturate the way C's
                      strtoll does), others as float with 17 significant digits
  malformed/NAME.json documents Python's json module refuses

Run without arguments to (re)write the corpus; with --check to verify that the committed files
are exactly what this script writes and that Python refuses every malformed document.
"""

import json
import os
import random
import re
import sys
import tempfile

sys.setrecursionlimit(20000)
HERE = os.path.dirname(os.path.abspath(__file__))
INT64_MIN, INT64_MAX = -(2**63), 2**63 - 1


class Num:
    """A number kept as the text it had in the document."""

    def __init__(self, text):
        self.text = text


class Pairs(list):
    """An object's members in document order."""


def load(text):
    return json.loads(text, object_pairs_hook=Pairs, parse_int=Num, parse_float=Num)


def stream_form(v):
    if isinstance(v, Pairs):
        return "{" + ",".join(json.dumps(k) + ":" + stream_form(x) for k, x in v) + "}"
    if isinstance(v, list):
        return "[" + ",".join(stream_form(x) for x in v) + "]"
    if isinstance(v, str):
        return json.dumps(v, ensure_ascii=True)
    if isinstance(v, Num):
        return v.text
    return {True: "true", False: "false", None: "null"}[v]


def model(v):
    """Members by name (last wins), without nulls."""
    if isinstance(v, Pairs):
        d = {}
        for k, x in v:
            # A null does not replace an earlier value of the same name in the model.
            assert not (x is None and k in d), "duplicate name whose last value is null"
            d[k] = x
        return {k: model(x) for k, x in sorted(d.items()) if x is not None}
    if isinstance(v, list):
        return [model(x) for x in v if x is not None]
    return v


def model_form(v):
    if isinstance(v, dict):
        return "{" + ",".join(json.dumps(k, ensure_ascii=False) + ":" + model_form(x)
                              for k, x in v.items()) + "}"
    if isinstance(v, list):
        return "[" + ",".join(model_form(x) for x in v) + "]"
    if isinstance(v, str):
        return json.dumps(v, ensure_ascii=False)
    if isinstance(v, Num):
        return v.text
    return {True: "true", False: "false"}[v]


def numbers(v, out):
    if isinstance(v, dict):
        for x in v.values():
            numbers(x, out)
    elif isinstance(v, list):
        for x in v:
            numbers(x, out)
    elif isinstance(v, Num):
        if re.fullmatch(r"-?[0-9]+", v.text):
            out.append(str(min(max(int(v.text), INT64_MIN), INT64_MAX)))
        else:
            out.append(format(float(v.text), ".17g"))
    return out


# ---------------------------------------------------------------------------------------------
# The documents


def escapes():
    return ('{"quote":"a\\"b","backslash":"c\\\\d","slash":"e\\/f","controls":"\\b\\f\\n\\r\\t",'
            '"u":"\\u00e9\\u65E5\\u0001\\u001f\\u007f","nul":"x\\u0000y","space":" \\u0020 ",'
            '"raw_del":"\x7f","uni_name_\\u00e9":1}')


def surrogates():
    return ('["\\ud83d\\ude00","\\uD834\\uDD1E","\\udbff\\udfff","\\ud800\\udc00",'
            '"raw \U0001F600 \U0010FFFF","mixed \\ud83d\\ude00 and \U0001F600"]')


def japanese():
    doc = {"通貨ペア": "USD/JPY", "銘柄名": "米ドル/円", "状態": "約定済み", "メモ": "ｶﾀｶﾅ 半角",
           "ascii": "plain", "記号": "〒①㈱", "emoji": "\U0001F4B4"}
    return json.dumps(doc, ensure_ascii=False)


def edge_numbers():
    texts = ["0", "-0", "1", "-1", "9", "10", "2147483647", "-2147483648", "2147483648",
             "4294967296", "9223372036854775807", "-9223372036854775808", "9223372036854775808",
             "-9223372036854775809", "18446744073709551616", "123456789012345678901234567890",
             "0.0", "-0.0", "0.1", "1.5", "-2.25", "1e5", "1E5", "1e+5", "1E-5", "1.0e-07",
             "1.7976931348623157e308", "1e308", "1e309", "-1e309", "5e-324", "4.9e-324",
             "2.2250738585072014e-308", "1e-400", "3.141592653589793238462643383279",
             "0.30000000000000004", "100000000000000000000000.5"]
    return "[" + ",".join(texts) + "]"


def deep_arrays():
    depth = 512
    return "[" * depth + "1" + "]" * depth


def deep_objects():
    depth = 300
    return '{"a":' * depth + '"bottom"' + "}" * depth


def long_string():
    rnd = random.Random(7)
    pieces = []
    size = 0
    while size < 200_000:
        kind = rnd.randrange(10)
        if kind < 6:
            p = "".join(rnd.choice("abcdefghij KLMNOP0123456789.-_") for _ in range(rnd.randrange(1, 60)))
        elif kind == 6:
            p = rnd.choice(["日本語", "為替", "ｶﾅ", "é", "ß", "\U0001F600"])
        elif kind == 7:
            p = rnd.choice(['"', "\\", "/", "\n", "\t", "\r", "\b", "\f"])
        elif kind == 8:
            p = chr(rnd.randrange(1, 32))
        else:
            p = chr(rnd.randrange(0x100, 0xD7FF))
        pieces.append(p)
        size += len(p.encode())
    text = "".join(pieces)
    return json.dumps({"long": text, "also_escaped": text[:5000]}, ensure_ascii=False)


def long_string_ascii_escaped():
    text = "".join(chr(0x20 + (i * 7919) % 0x3000) for i in range(20_000))
    return json.dumps([text], ensure_ascii=True)


def structure():
    return ('{ "b" : [ 1 , null , 2 , [ ] , { } , [ null ] ] ,\r\n "a" : { "z" : true , '
            '"y" : false , "x" : null } , "dup" : 1 , "dup" : "second" , "" : "empty name" ,'
            ' "Case" : 1 , "case" : 2 , "list" : [ { "k" : 1 } , { "k" : 2 } ] }')


def pretty():
    doc = {"orders": [{"id": i, "pair": "EUR/JPY", "price": "163.25%d" % i, "ok": i % 2 == 0,
                       "note": None} for i in range(5)], "count": 5}
    return json.dumps(doc, indent=4, ensure_ascii=False)


def reply_like():
    rnd = random.Random(11)
    rows = []
    for i in range(50):
        rows.append({"orderNo": "O%010d" % (900000 + i), "pair": rnd.choice(["USD/JPY", "EUR/USD"]),
                     "side": rnd.choice(["1", "2"]), "name": rnd.choice(["米ドル/円", "ユーロ/米ドル"]),
                     "price": round(rnd.uniform(100, 200), 3), "qty": rnd.randrange(1, 100) * 10000,
                     "time": "2026/12/14 09:%02d:%02d" % (i % 60, i * 7 % 60)})
    return json.dumps({"status": "0", "message": "", "list": rows}, ensure_ascii=False,
                      separators=(",", ":"))


def random_docs():
    rnd = random.Random(20261214)
    alphabet = (list("abcXYZ 019/\\\"'{}[]:,") + ["\n", "\t", "\x01", "\x1f", "\x7f", "é", "日",
                "本", "\U0001F600", "\U00010348", "\u2028", "\ufeff"])

    def text():
        return "".join(rnd.choice(alphabet) for _ in range(rnd.randrange(0, 12)))

    def number():
        r = rnd.randrange(4)
        if r == 0:
            return rnd.randrange(-10**6, 10**6)
        if r == 1:
            return rnd.randrange(-2**63, 2**63)
        if r == 2:
            return rnd.uniform(-1e6, 1e6)
        return rnd.choice([1e300, -1e-300, 0.5, 2.0**-1074])

    def value(depth):
        r = rnd.randrange(10 if depth < 6 else 6)
        if r < 2:
            return text()
        if r < 4:
            return number()
        if r == 4:
            return rnd.choice([True, False])
        if r == 5:
            return None
        if r < 8:
            return [value(depth + 1) for _ in range(rnd.randrange(0, 6))]
        return {text(): value(depth + 1) for _ in range(rnd.randrange(0, 6))}

    docs = {}
    for i in range(12):
        doc = {text(): value(0) for _ in range(rnd.randrange(1, 8))}
        docs["random_%02d" % i] = json.dumps(doc, ensure_ascii=bool(i % 2),
                                             separators=(",", ":") if i % 3 else (", ", ": "))
    return docs


def valid_documents():
    docs = {"escapes": escapes(), "surrogates": surrogates(), "japanese": japanese(),
            "edge_numbers": edge_numbers(), "deep_arrays": deep_arrays(),
            "deep_objects": deep_objects(), "long_string": long_string(),
            "long_string_ascii_escaped": long_string_ascii_escaped(), "structure": structure(),
            "pretty": pretty(), "reply_like": reply_like()}
    docs.update(random_docs())
    return docs


# Documents Python refuses. Each must make the reader throw its parsing error.
MALFORMED = {
    "trailing_comma_object": '{"a":1,}',
    "trailing_comma_array": "[1,]",
    "leading_zero": "[01]",
    "lone_minus": "[-]",
    "plus_sign": "[+1]",
    "bare_fraction": "[.5]",
    "dot_without_digits": "[1.]",
    "exponent_without_digits": "[1e]",
    "bad_escape": '["\\x"]',
    "short_hex": '["\\u12"]',
    "bad_hex": '["\\u12G4"]',
    "bad_true": "[tru]",
    "bad_null": "[nul]",
    "missing_colon": '{"a" 1}',
    "unquoted_name": "{a:1}",
    "missing_comma": "[1 2]",
    "unclosed_object": '{"a":1',
    "unclosed_string": '["abc',
    "empty_slot": "[1,,2]",
    "single_quotes": "['a']",
    "comment": "[1 // no comments\n]",
    "nul_in_string": '["a\x00"]',
    "empty": "",
    "closing_only": "]",
    "colon_in_array": '["a":1]',
    "object_as_name": '{{"a":1}:2}',
}


def write_corpus(root):
    for sub in ("valid", "malformed"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    for name, text in valid_documents().items():
        parsed = load(text)
        m = model(parsed)
        files = {".json": text, ".stream": stream_form(parsed), ".model": model_form(m),
                 ".numbers": "".join(n + "\n" for n in numbers(m, []))}
        for ext, content in files.items():
            with open(os.path.join(root, "valid", name + ext), "w", encoding="utf-8",
                      newline="") as f:
                f.write(content)
    for name, text in MALFORMED.items():
        try:
            json.loads(text)
        except ValueError:
            pass
        else:
            raise SystemExit("Python accepts malformed/%s" % name)
        with open(os.path.join(root, "malformed", name + ".json"), "w", encoding="utf-8",
                  newline="") as f:
            f.write(text)


def listing(root):
    out = {}
    for sub in ("valid", "malformed"):
        d = os.path.join(root, sub)
        for n in sorted(os.listdir(d)) if os.path.isdir(d) else []:
            with open(os.path.join(d, n), "rb") as f:
                out[sub + "/" + n] = f.read()
    return out


def main():
    if sys.argv[1:] == ["--check"]:
        with tempfile.TemporaryDirectory() as tmp:
            write_corpus(tmp)
            want, have = listing(tmp), listing(HERE)
        bad = sorted(k for k in set(want) | set(have) if want.get(k) != have.get(k))
        if bad:
            print("corpus differs from make_corpus.py:", ", ".join(bad))
            return 1
        print("corpus matches: %d files" % len(have))
        return 0
    write_corpus(HERE)
    return 0


if __name__ == "__main__":
    sys.exit(main())
