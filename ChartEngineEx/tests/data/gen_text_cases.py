#!/usr/bin/env python3
"""Writes text_cases.csv: the chart engine's date, number, fraction and colour texts worked out
independently of the engine, from the rules as they are written:

- GL_GetSubDay, GetDayString and GetTimeString with Python's integer arithmetic and %-formatting
  (the same printf conversions);
- Gl_GetMaskedString with Python's correctly rounded %.Nf (glibc's printf rounds the same way);
- Gl_Format32Fraction with exact decimal arithmetic for the fraction and the carry of a fraction
  that prints as a whole unit, Gl_Format32String on top of it;
- Gl_GetValidPoint in numpy float32, since the ratio is kept in single precision;
- Gl_BlendColor with integer bytes.

Run from anywhere: python3 gen_text_cases.py (writes beside itself).
Columns: function, a1 .. a5 (arguments, empty when unused), expected.
"""

import csv
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def sub_day(value, part):
    year = value // 10000
    month = (value % 10000) // 100
    if part == 0:
        return year
    if part == 1:
        return month
    if part == 2:
        return value - (year * 100 + month) * 100
    return -1


def c_div(a, b):
    """C's integer division (truncates toward zero)."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def c_mod(a, b):
    return a - c_div(a, b) * b


def day_string(value, kind):
    if kind in (2, 3):
        return "%02d/%02d/%02d" % (c_div(value, 10000), c_div(c_mod(value, 10000), 100),
                                   c_mod(value, 100))
    if kind == 4:
        return "%02d/%02d月" % (c_mod(c_div(value, 10000), 100), c_div(c_mod(value, 10000), 100))
    if kind in (0, 1):
        if value > 999999:
            return "%02d:%02d:%02d" % (c_div(value, 1000000), c_div(c_mod(value, 1000000), 10000),
                                       c_div(c_mod(value, 10000), 100))
        return "%02d:%02d:%02d" % (c_div(value, 10000), c_div(c_mod(value, 10000), 100),
                                   c_mod(value, 100))
    return ""


def time_string(stamp, kind):
    if kind in (2, 3):
        return "%s/%s/%s" % (stamp[2:4], stamp[4:6], stamp[6:8])
    if kind == 4:
        return "%s/%s月" % (stamp[2:4], stamp[4:6])
    if kind in (0, 1):
        return "%s:%s:%s" % (stamp[8:10], stamp[10:12], stamp[12:14])
    return ""


def masked(value, suffix, divisor, decimals):
    if divisor >= 2**31 or decimals < 0:
        return ""
    shown = float(value)
    if divisor >= 10:
        shown /= divisor
    return "%.*f" % (decimals, shown) + suffix


def fraction_text(scaled, unit, digits):
    if unit == 8:
        return "%3.1f" % scaled
    if unit == 32 and digits == 4:
        return "%06.1f" % scaled
    return "%05.1f" % scaled


def format32_fraction(value, unit, digits):
    """None when refused."""
    whole = math.floor(value)
    frac = value - whole
    full = 8.0 if unit == 8 else 3200.0 if (unit == 32 and digits == 4) else unit * 10.0
    scaled = frac * 8 if unit == 8 else full * frac
    text = fraction_text(scaled, unit, digits)
    if float(text) >= full:  # prints as a whole unit: carry
        whole += 1
        text = fraction_text(0.0, unit, digits)
    if len(text) > 10:
        return None
    combined = "%d%s" % (whole, text[:digits])
    if len(combined) > 18:
        return None
    number = ""
    for i, ch in enumerate(combined):
        if ch.isdigit() or (i == 0 and ch in "+-"):
            number += ch
        else:
            break
    result = int(number) if number not in ("", "+", "-") else 0
    if not -2**31 <= result < 2**31:
        return None
    return result


def format32_string(value, fraction, width, decimals, divisor):
    if fraction < 0 or width < 0 or decimals < 0:
        return "%d" % value
    if value == 0:
        if fraction == 1:
            return "0"
        if fraction == 8:
            return "0'0"
        return "0'00.0" if decimals else "0'00"
    negative = value < 0
    units = abs(value) / (divisor or 1)
    text = ""
    if fraction in (8, 32):
        packed = format32_fraction(units, fraction, width)
        if packed is not None:
            digits = ("%d" % packed).rjust(width, "0")
            tail_len = min(len(digits), decimals)
            tail = digits[len(digits) - tail_len:]
            mid_end = len(digits) - tail_len
            mid_len = min(mid_end, max(width - decimals, 0))
            mid = digits[mid_end - mid_len:mid_end]
            head = digits[:mid_end - mid_len] or "0"
            text = "%s'%s.%s" % (head, mid, tail) if tail else "%s'%s" % (head, mid)
    return "-" + text if negative and text else text


def valid_point(value, unit):
    if value <= 0 or unit <= 0:
        return 0
    ratio = np.float32(value) / np.float32(unit)
    if ratio >= np.float32(1):
        return 0
    count = 0
    ten = np.float32(10)
    while not ratio > np.float32(1) and ratio != np.float32(0):
        ratio = np.float32(ratio * ten)
        count += 1
    return count


def blend(first, second, percent):
    mix = 0
    for shift in (0, 8, 16):
        a = (first >> shift) & 0xFF
        b = (second >> shift) & 0xFF
        mix |= (c_div(a * percent + b * (100 - percent), 100) & 0xFF) << shift
    complement = mix ^ 0xFFFFFF
    return (mix | 0xFF000000) if complement == first else complement


def main():
    rows = []

    for value, part in [(20240507, 0), (20240507, 1), (20240507, 2), (20240507, 3),
                        (20240507, -1), (93015, 0), (93015, 1), (93015, 2), (202405, 1),
                        (0, 2), (19991231, 2)]:
        rows.append(["GL_GetSubDay", value, part, "", "", "", sub_day(value, part)])

    for value, kind in [(20240507, 2), (20240507, 3), (20240507, 4), (93015, 0),
                        (12345678, 1), (235959, 1), (0, 0), (5, 1), (20240507, 5),
                        (20240507, -1), (991231, 2), (1000000, 0), (999999, 0),
                        (20000101, 4)]:
        rows.append(["GetDayString", value, kind, "", "", "", day_string(value, kind)])

    for stamp, kind in [("20240507093015", 0), ("20240507093015", 1), ("20240507093015", 2),
                        ("20240507093015", 3), ("20240507093015", 4), ("20240507093015", 5),
                        ("19991231235959", 2), ("2024050709", 0), ("2024", 4)]:
        rows.append(["GetTimeString", stamp, kind, "", "", "", time_string(stamp, kind)])

    for value, suffix, divisor, decimals in [
            (12345, " %", 100, 2), (12345, " %", 5, 2), (12345, "", 10, 0),
            (-12345, "円", 1000, 3), (1, "", 3, 4), (0, "x", 100, 1), (12345, "", 100, -1),
            (12345, "", 4294967295, 2), (2147483647, "", 100, 2), (15, "", 10, 0),
            (25, "", 10, 0), (105, "", 100, 1)]:
        rows.append(["Gl_GetMaskedString", value, suffix, divisor, decimals, "",
                     masked(value, suffix, divisor, decimals)])

    fraction_cases = [
        # The worked values.
        (101.40625, 32, 3), (101.40625, 32, 4), (101.375, 8, 1), (101.375, 8, 2),
        # digits 0, half a thirty-second, digits beyond the text.
        (101.40625, 32, 0), (101.421875, 32, 3), (101.421875, 32, 4), (101.40625, 32, 9),
        # Just under a whole unit: the fraction carries into the whole part.
        (101.995, 8, 1), (101.9999, 32, 3), (101.99999, 32, 4), (0.9996, 10, 3), (0.999, 10, 3),
        (101.9985, 32, 3),
        # Other units and plain values.
        (0.5, 8, 1), (0.0, 32, 3), (7.25, 4, 3), (99.5, 32, 3), (12.125, 16, 3),
        # Beyond 32 bits: refused.
        (3000000.5, 32, 4), (2147484.5, 32, 3), (2147483.5, 32, 3), (214748.5, 32, 4),
        (1e12, 32, 3), (5.5, 1000000000, 9),
    ]
    for value, unit, digits in fraction_cases:
        result = format32_fraction(value, unit, digits)
        rows.append(["Gl_Format32Fraction", repr(value), unit, digits, "", "",
                     "refused" if result is None else result])

    for value, fraction, width, decimals, divisor in [
            (0, 32, 3, 1, 1), (0, 32, 3, 0, 1), (0, 8, 1, 0, 1), (0, 1, 1, 0, 1),
            (12345, 32, -1, 1, 1), (-12345, 8, 1, -2, 1), (10140625, 32, 3, 1, 100000),
            (10140625, 32, 3, 0, 100000), (-10140625, 32, 3, 1, 100000),
            (10137500, 8, 1, 0, 100000), (40625, 32, 3, 1, 100000), (140625, 32, 4, 2, 100000),
            (10199900, 8, 1, 0, 100000), (12345, 16, 3, 1, 1), (-12345, 16, 3, 1, 1),
            (5, 32, 3, 1, 0)]:
        rows.append(["Gl_Format32String", value, fraction, width, decimals, divisor,
                     format32_string(value, fraction, width, decimals, divisor)])

    for value, unit in [(1, 10), (1, 100), (1, 1000), (5, 100), (25, 1000), (1, 3), (0, 10),
                        (10, 0), (10, 10), (11, 10), (1, 7), (3, 100000), (1, 2147483647),
                        (-1, 10), (1, -10), (-5, -100), (99, 100)]:
        rows.append(["Gl_GetValidPoint", value, unit, "", "", "", valid_point(value, unit)])

    red, green, blue, white, black = 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x000000
    for first, second, percent in [(red, blue, 50), (black, black, 50), (white, black, 0),
                                   (red, green, 100), (0x123456, 0x654321, 30),
                                   (0x808080, 0x7F7F7F, 0), (0x7F7F7F, 0x808080, 100)]:
        rows.append(["Gl_BlendColor", first, second, percent, "", "",
                     blend(first, second, percent)])

    with open(os.path.join(HERE, "text_cases.csv"), "w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(["function", "a1", "a2", "a3", "a4", "a5", "expected"])
        writer.writerows(rows)


if __name__ == "__main__":
    main()
