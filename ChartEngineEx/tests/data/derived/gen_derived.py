#!/usr/bin/env python3
"""Writes the goldens of the derived-chart walks into tests/data/derived/walks.csv.

Written on its own from the charts' rules, not from the C++ walks, so the two check each other.
Input: the bar fixtures of tests/data/bars/ (make_bars.py), oldest row first. For every fixture
the step is (highest high - lowest low) // 23 (the brick size of the Renko chart and the
reversal amount of the Kagi chart).

Rows: fixture,walk,step,row,a,b,c
- renko: row = bar number from the oldest (0), a = bricks completed at that bar or 2147483647.
- kagi: row = bar number, a = the turning point or end value at that bar or 2147483647.
- zigzag: step = the turning percentage in hundredths (500, 5 %), compared in single precision;
  row = bar number, a = the turning point or end value at that bar or 2147483647.
- threeline: step = the line slots (120 below 400 bars, else bars // 3), row = line number,
  a = the price the line starts at, b = where it ends, c = the bar number that completed it.
- threelines: a = the number of lines.

    python3 ChartEngineEx/tests/data/derived/gen_derived.py
"""

import csv
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
BARS = os.path.join(HERE, "..", "bars")
NONE = 2147483647
FIXTURES = ["ticks", "minutes", "days", "weeks", "months"]


def read(name):
    with open(os.path.join(BARS, name + ".csv"), newline="") as f:
        rows = list(csv.DictReader(f))
    return ([int(r["high"]) for r in rows], [int(r["low"]) for r in rows],
            [int(r["close"]) for r in rows])


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def renko(closes, brick):
    out = [NONE] * len(closes)
    if brick <= 0 or len(closes) < 2:
        return out
    top = bottom = closes[0]
    for i, v in enumerate(closes[1:], start=1):
        if v >= top + brick:
            n = trunc_div(v - top, brick)
            out[i] = n
            top += n * brick
            bottom = top - brick
        elif v <= bottom - brick:
            n = abs(trunc_div(v - bottom, brick))
            out[i] = n
            bottom -= n * brick
            top = bottom + brick
    return out


def kagi(closes, reversal):
    out = [NONE] * len(closes)
    if not closes:
        return out
    out[0] = closes[0]
    out[-1] = closes[-1]
    cur = first = closes[0]
    last = 0
    way = None
    for i, v in enumerate(closes[1:], start=1):
        if way is None:
            if v < first:
                way, cur, last = "down", v, i
            else:
                way = "up"
                if v > first:
                    cur, last = v, i
        elif way == "up":
            if v > cur:
                cur, last = v, i
            elif v <= cur - reversal:
                out[last] = cur
                way, cur, last = "down", v, i
        else:
            if v < cur:
                cur, last = v, i
            elif v >= cur + reversal:
                out[last] = cur
                way, cur, last = "up", v, i
    return out


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def zigzag(closes, percent):
    out = [NONE] * len(closes)
    if not closes:
        return out
    out[0] = closes[0]
    out[-1] = closes[-1]
    r = f32(percent / 10000)
    up_by = lambda v, ref: f32(v) >= f32(f32(ref) * f32(1 + r))
    down_by = lambda v, ref: f32(f32(ref) * f32(1 - r)) >= f32(v)
    ref = closes[0]
    hi, lo, pos, way = -2147483648, 2147483647, 0, None
    for i, v in enumerate(closes):
        if way is None:
            if v > hi:
                hi, pos = v, i
            elif v < lo:
                lo, pos = v, i
            if up_by(v, ref):
                ref, way = hi, "up"
            elif down_by(v, ref):
                ref, way = lo, "down"
        elif way == "up":
            if v > ref:
                ref, pos = v, i
            elif down_by(v, ref):
                out[pos] = ref
                way, pos, ref = "down", i, v
        else:
            if v < ref:
                ref, pos = v, i
            elif up_by(v, ref):
                out[pos] = ref
                way, pos, ref = "up", i, v
    return out


def threeline(closes, slots):
    if len(closes) < 2 or slots <= 0:
        return []
    a, b = closes[0], closes[1]
    rising = a <= b
    runs = {"up": 1 if rising else 0, "down": 0 if rising else 1}
    ends = [b] * 6
    lines = [(a, b, 1)]

    def limit(run, other):
        if run == 3:
            return ends[4] if other > 1 else ends[5] if other == 1 else ends[2]
        return {1: ends[1], 2: ends[2], 4: ends[3]}[run]

    for i, v in enumerate(closes[2:], start=2):
        if len(lines) >= slots:
            break
        if v == ends[0]:
            continue
        mine, theirs = ("up", "down") if rising else ("down", "up")
        if (v > ends[0]) == rising:
            start = lines[-1][1]
            runs[mine] = min(runs[mine] + 1, 4)
        else:
            t = limit(runs[mine], runs[theirs])
            if not ((v < t) if rising else (v > t)):
                continue
            start = lines[-1][0]
            rising = not rising
            runs[theirs] = 1
        ends = [v] + ends[:5]
        lines.append((start, v, i))
    return lines


def main():
    with open(os.path.join(HERE, "walks.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["fixture", "walk", "step", "row", "a", "b", "c"])
        for name in FIXTURES:
            highs, lows, closes = read(name)
            step = (max(highs) - min(lows)) // 23
            for i, n in enumerate(renko(closes, step)):
                w.writerow([name, "renko", step, i, n, 0, 0])
            for i, n in enumerate(kagi(closes, step)):
                w.writerow([name, "kagi", step, i, n, 0, 0])
            for percent in (10, 500):
                for i, n in enumerate(zigzag(closes, percent)):
                    w.writerow([name, "zigzag", percent, i, n, 0, 0])
            slots = 120 if len(closes) < 400 else len(closes) // 3
            lines = threeline(closes, slots)
            for k, (s, e, i) in enumerate(lines):
                w.writerow([name, "threeline", slots, k, s, e, i])
            w.writerow([name, "threelines", slots, 0, len(lines), 0, 0])


if __name__ == "__main__":
    main()
