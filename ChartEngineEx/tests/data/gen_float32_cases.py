#!/usr/bin/env python3
"""Writes float32_cases.csv: single-precision results the chart's float arithmetic must give.

The chart keeps pixels per value unit and per bar as float and maps values to pixels with it.
Its libraries are compiled so that every float operation rounds on its own (no fused
multiply-add), which is what this mirror computes: each step in double, rounded to float32
(exact for a product, and a correctly rounded single result for a sum or a quotient).

Rows:
- muladd,a,b,c,expected: a * b + c, with the product rounded before the sum. Only cases where a
  fused multiply-add would give another float are kept, so a build that fuses fails.
- map,value,factor,multiplier,low,scale,bottom,expected: the pane's vertical mapping
  bottom - trunc((value * factor / multiplier - low) * scale), in float.

    python3 ChartEngineEx/tests/data/gen_float32_cases.py
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def bits(x):
    return "%.9g" % x


class Lcg:
    def __init__(self, seed):
        self.state = seed

    def unit(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return (self.state >> 11) / float(1 << 53)


def muladd_cases():
    rng = Lcg(5)
    rows = []
    while len(rows) < 40:
        a = f32(rng.unit() * 200 - 100)
        b = f32(rng.unit() * 2)
        c = f32(rng.unit() * 1000 - 500)
        split = f32(f32(a * b) + c)
        fused = f32(a * b + c)  # the product is exact in double: one rounding, as a fused step
        if split != fused:
            rows.append("muladd,%s,%s,%s,%s" % (bits(a), bits(b), bits(c), bits(split)))
    return rows


def map_cases():
    rng = Lcg(9)
    rows = []
    for _ in range(40):
        value = int(rng.unit() * 2000000) + 14000000
        factor = 1
        multiplier = 100000
        low = f32(140.0 + rng.unit() * 5)
        scale = f32(rng.unit() * 40 + 1)
        bottom = 300
        v = f32(f32(f32(value * factor) / multiplier) - low)
        y = bottom - math.trunc(f32(v * scale))
        rows.append("map,%d,%d,%d,%s,%s,%d,%d" % (value, factor, multiplier, bits(low),
                                                  bits(scale), bottom, y))
    return rows


def main():
    with open(os.path.join(HERE, "float32_cases.csv"), "w", encoding="ascii", newline="\n") as out:
        out.write("function,arguments...,expected\n")
        out.write("\n".join(muladd_cases() + map_cases()) + "\n")


if __name__ == "__main__":
    main()
