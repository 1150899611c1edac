#!/usr/bin/env python3
"""Writes the golden masks of the polygon fill tests, from a scanline reference of our own.

Each case file holds the polygon's points, the size of the area and one row of '#' (inside) and
'.' (outside) per pixel row. A pixel is inside when its centre (x + 0.5, y + 0.5) is crossed by
an odd number of edges to its left (alternate fill); a centre exactly on a crossing belongs to
the run that starts there. Crossings are exact fractions, so the masks depend on no floating
point.

    python3 platform/ui/tests/data/polygons/make_polygons.py
"""

import math
import os
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))


def star(cx, cy, r, points=5):
    """A pentagram drawn in one stroke: every second tip, so its middle is crossed twice."""
    tips = []
    for i in range(points):
        angle = -math.pi / 2 + 2 * math.pi * i / points
        tips.append((round(cx + r * math.cos(angle)), round(cy + r * math.sin(angle))))
    return [tips[(2 * i) % points] for i in range(points)]


def square_with_hole():
    """An outer square and an inner one joined by a bridge edge walked both ways."""
    return [(4, 4), (60, 4), (60, 50), (4, 50), (4, 4), (20, 16), (20, 38), (44, 38), (44, 16),
            (20, 16)]


def slanted():
    """Edges at shallow and steep slopes, so crossings fall between and on pixel centres."""
    return [(3, 1), (41, 9), (30, 33), (17, 21), (7, 36), (1, 12)]


def mask(points, width, height):
    rows = []
    n = len(points)
    for y in range(height):
        yc = Fraction(2 * y + 1, 2)
        starts = []
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if ay == by or not (min(ay, by) <= yc < max(ay, by)):
                continue
            x = ax + (yc - ay) * (bx - ax) / (by - ay)
            starts.append(math.ceil(x - Fraction(1, 2)))
        starts.sort()
        row = []
        for x in range(width):
            inside = any(starts[i] <= x < starts[i + 1] for i in range(0, len(starts) - 1, 2))
            row.append('#' if inside else '.')
        rows.append(''.join(row))
    return rows


CASES = {
    "star": (star(40, 40, 36), 80, 80),
    "hole": (square_with_hole(), 64, 56),
    "slanted": (slanted(), 44, 40),
}


def main():
    for name, (points, width, height) in CASES.items():
        lines = ["points " + " ".join(f"{x},{y}" for x, y in points), f"size {width} {height}"]
        lines += mask(points, width, height)
        with open(os.path.join(HERE, name + ".txt"), "w", encoding="ascii") as out:
            out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
