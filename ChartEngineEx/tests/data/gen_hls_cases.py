#!/usr/bin/env python3
"""Writes hls_cases.csv: colours with lightness and saturation percentages and the shade that
Python's colorsys gives for them, as the reference for the chart controls' AdjustColorHLS.

The shade is made as the controls make it: hue, lightness and saturation are each cut to a byte
(0..255, truncated), lightness and saturation are moved by their percentage on the byte
(p > 0: v + (255 - v) * p // 100; p < 0: v * (100 + p) // 100), and the bytes go back to red,
green and blue, each truncated to a byte. Only the colour space conversions come from colorsys.
A byte is cut with a millionth of tolerance (cut()), so a value that is a whole number in exact
arithmetic is not cut one below it by the rounding of the divisions.

Run: python3 gen_hls_cases.py > hls_cases.csv
"""

import colorsys
import itertools


def cut(v):
    return int(v + 1e-6)


def adjust(v, pct):
    if pct > 0:
        return v + (255 - v) * pct // 100
    if pct < 0:
        return v * (100 + pct) // 100  # v and 100 + pct are not negative: // truncates
    return v


def shade(r, g, b, light_pct, sat_pct):
    h, l, s = colorsys.rgb_to_hls(r / 255.0, g / 255.0, b / 255.0)
    hb, lb, sb = cut(h * 255), cut(l * 255), cut(s * 255)
    lb, sb = adjust(lb, light_pct), adjust(sb, sat_pct)
    if sb == 0:
        return lb, lb, lb
    rr, gg, bb = colorsys.hls_to_rgb(hb / 255.0, lb / 255.0, sb / 255.0)
    return cut(rr * 255), cut(gg * 255), cut(bb * 255)


def colours():
    # The system colours the menus shade, greys, primaries and a spread of the cube.
    fixed = [(240, 240, 240), (0, 120, 215), (160, 160, 160), (0, 0, 0), (255, 255, 255),
             (128, 128, 128), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0),
             (0, 255, 255), (255, 0, 255), (165, 42, 0), (75, 0, 130), (255, 104, 32)]
    steps = [0, 37, 90, 128, 201, 255]
    return fixed + [c for c in itertools.product(steps, repeat=3) if c not in fixed]


def main():
    percentages = [(0, 0), (20, 0), (75, 0), (73, 0), (-18, 0), (-27, 0), (70, -57),
                   (50, -50), (50, -66), (100, 100), (-100, -100), (35, 40), (-60, 25)]
    print("red,green,blue,light_pct,sat_pct,out_red,out_green,out_blue")
    for (r, g, b) in colours():
        for (lp, sp) in percentages:
            print("%d,%d,%d,%d,%d,%d,%d,%d" % ((r, g, b, lp, sp) + shade(r, g, b, lp, sp)))


if __name__ == "__main__":
    main()
