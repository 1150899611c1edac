#!/usr/bin/env python3
"""Draws every themed and shared picture of the client and writes Data/ImageInfo.dat.

This script is the one place a picture is defined: each entry of PICTURES names its image index,
whether it is themed (one file per theme in Image/<theme>/) or shared (Image/), its key (the
currency pair of a flag picture) and the function that draws it. Running it rewrites the bitmaps
under resources/Image/, resources/Image/varenda.ico and resources/Data/ImageInfo.dat, and the
pictures the launcher and ConnSetting carry inside them (TOOL_FILES, in tools/*/res/) and the
spreadsheet add-in's toolbar pictures (ADDIN_FILES, in RSSZentiq/calc/images/).

    python3 resources/tools/make_images.py             # write the pictures
    python3 resources/tools/make_images.py --preview DIR
                                                       # also write contact sheets as PNG

Only the Python standard library is used. Shapes are drawn with 4 x 4 supersampling, so edges are
smooth; the pictures are 24-bit BMP files, and 32-bit BMP files with an alpha channel where a
picture is drawn over a background it does not know (icons).
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.dirname(HERE)

# Theme 0 "ブラック" (dark) and theme 1 "シルバー" (light). The colours of the frames and forms
# the pictures sit on match Data/ColorInfo.dat (form background 11, toolbar 12, board 94).
THEMES = {
    0: {
        "form": (30, 32, 36),
        "toolbar": (38, 41, 46),
        "board": (38, 40, 45),
        "cap_active": ((62, 67, 77), (42, 45, 51)),
        "cap_active_hi": (84, 90, 102),
        "cap_inactive": ((46, 48, 53), (37, 39, 43)),
        "cap_inactive_hi": (58, 61, 66),
        "cap_edge": (20, 21, 24),
        "glyph": (232, 235, 240),
        "glyph_inactive": (150, 154, 160),
        "btn_hot": (84, 91, 104),
        "btn_hot_edge": (110, 118, 132),
        "btn_down": (28, 30, 34),
        "btn_down_edge": (70, 76, 86),
        "close_hot": (196, 43, 28),
        "close_down": (150, 30, 20),
        "button": ((66, 71, 81), (50, 54, 61)),
        "button_edge": (96, 103, 115),
        "button_hot": ((80, 87, 100), (60, 65, 75)),
        "button_hot_edge": (132, 142, 158),
        "button_down": ((38, 41, 47), (52, 56, 63)),
        "button_down_edge": (86, 140, 214),
        "red": ((182, 46, 50), (142, 32, 36)),
        "red_edge": (206, 84, 88),
        "red_hot": ((210, 64, 68), (166, 42, 46)),
        "red_hot_edge": (236, 120, 124),
        "icon": (214, 220, 228),
        "accent": (86, 150, 230),
        # Rate cards: sell (bid) side blue, buy (ask) side red; rise and fall shift the tone.
        "sell": {"rise": ((52, 118, 214), (34, 84, 170)), "flat": ((36, 82, 160), (26, 60, 122)),
                 "fall": ((24, 52, 104), (18, 38, 78))},
        "buy": {"rise": ((222, 72, 72), (176, 44, 48)), "flat": ((170, 44, 50), (130, 32, 38)),
                "fall": ((108, 30, 34), (82, 22, 26))},
        "card_edge": (14, 15, 18),
        "price": {"rise": ((150, 52, 52), (112, 34, 36)), "flat": ((60, 64, 72), (44, 47, 53)),
                  "fall": ((40, 74, 142), (28, 52, 104))},
        "spread": ((50, 54, 61), (40, 43, 49)),
        "spread_edge": (70, 76, 86),
        "bar": ((52, 56, 63), (40, 43, 49)),
        "bar_hot": ((72, 78, 90), (54, 59, 68)),
        "logo_text": (236, 238, 242),
    },
    1: {
        "form": (236, 238, 241),
        "toolbar": (224, 227, 232),
        "board": (228, 231, 236),
        "cap_active": ((226, 231, 239), (196, 205, 218)),
        "cap_active_hi": (246, 248, 251),
        "cap_inactive": ((236, 238, 241), (220, 223, 228)),
        "cap_inactive_hi": (248, 249, 250),
        "cap_edge": (150, 158, 170),
        "glyph": (32, 36, 44),
        "glyph_inactive": (120, 124, 130),
        "btn_hot": (246, 249, 253),
        "btn_hot_edge": (150, 170, 200),
        "btn_down": (176, 188, 204),
        "btn_down_edge": (120, 136, 160),
        "close_hot": (214, 52, 40),
        "close_down": (168, 36, 28),
        "button": ((255, 255, 255), (228, 232, 238)),
        "button_edge": (158, 165, 176),
        "button_hot": ((246, 250, 255), (216, 230, 250)),
        "button_hot_edge": (92, 138, 206),
        "button_down": ((200, 210, 224), (220, 226, 235)),
        "button_down_edge": (60, 112, 192),
        "red": ((228, 78, 78), (196, 46, 46)),
        "red_edge": (164, 32, 32),
        "red_hot": ((240, 104, 104), (212, 60, 60)),
        "red_hot_edge": (176, 40, 40),
        "icon": (52, 60, 72),
        "accent": (44, 104, 200),
        "sell": {"rise": ((84, 150, 240), (52, 112, 214)), "flat": ((56, 118, 216), (36, 88, 182)),
                 "fall": ((36, 80, 160), (26, 60, 128))},
        "buy": {"rise": ((244, 98, 98), (214, 60, 60)), "flat": ((216, 62, 62), (180, 38, 40)),
                "fall": ((160, 36, 40), (124, 26, 30))},
        "card_edge": (120, 128, 140),
        "price": {"rise": ((236, 110, 110), (206, 70, 70)),
                  "flat": ((132, 140, 154), (104, 112, 126)),
                  "fall": ((92, 140, 220), (60, 104, 190))},
        "spread": ((252, 253, 254), (232, 235, 240)),
        "spread_edge": (170, 176, 186),
        "bar": ((214, 219, 226), (196, 202, 212)),
        "bar_hot": ((228, 236, 248), (200, 216, 240)),
        "logo_text": (28, 34, 46),
    },
}

SS = 4  # supersampling per axis

# Size factors of the font entries (0 large, 1 somewhat large, 2 the reference "中", 3 small):
# pictures that follow the font size are drawn at the size they are shown at.
FONT_SCALES = [1.33, 1.11, 1.0, 0.89]


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


class Canvas:
    """An RGBA picture of floats; alpha 1 everywhere unless drawn with a transparent start."""

    def __init__(self, width, height, fill=(0, 0, 0), alpha=1.0):
        self.w, self.h = width, height
        self.px = [[list(fill) + [alpha] for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, color, coverage):
        if coverage <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y][x]
        a = min(1.0, coverage)
        out_a = a + p[3] * (1 - a)
        for i in range(3):
            p[i] = (color[i] * a + p[i] * p[3] * (1 - a)) / out_a if out_a > 0 else color[i]
        p[3] = out_a

    def fill_rect(self, x0, y0, x1, y1, color):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x][:3] = list(color)
                self.px[y][x][3] = 1.0

    def vgradient(self, x0, y0, x1, y1, top, bottom):
        span = max(1, y1 - y0 - 1)
        for y in range(max(0, y0), min(self.h, y1)):
            c = mix(top, bottom, (y - y0) / span)
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x][:3] = list(c)
                self.px[y][x][3] = 1.0

    def shape(self, inside, bbox, color, opacity=1.0):
        """Blends color wherever inside(x, y) holds, with supersampled coverage."""
        x0, y0, x1, y1 = bbox
        for py in range(max(0, int(math.floor(y0))), min(self.h, int(math.ceil(y1)))):
            for px_ in range(max(0, int(math.floor(x0))), min(self.w, int(math.ceil(x1)))):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(px_ + (sx + 0.5) / SS, py + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    self.blend(px_, py, color, opacity * hits / (SS * SS))

    def shape_gradient(self, inside, bbox, top, bottom, y0, y1):
        """Like shape, with a vertical colour gradient from y0 to y1."""
        for py in range(max(0, int(math.floor(bbox[1]))), min(self.h, int(math.ceil(bbox[3])))):
            t = min(1.0, max(0.0, (py + 0.5 - y0) / max(1e-6, (y1 - y0))))
            c = mix(top, bottom, t)
            self.shape(inside, (bbox[0], py, bbox[2], py + 1), c)

    def round_rect(self, x0, y0, x1, y1, r, color, opacity=1.0):
        self.shape(lambda x, y: in_round_rect(x, y, x0, y0, x1, y1, r), (x0, y0, x1, y1), color,
                   opacity)

    def round_rect_gradient(self, x0, y0, x1, y1, r, top, bottom):
        self.shape_gradient(lambda x, y: in_round_rect(x, y, x0, y0, x1, y1, r),
                            (x0, y0, x1, y1), top, bottom, y0, y1)

    def round_frame(self, x0, y0, x1, y1, r, width, color, opacity=1.0):
        self.shape(lambda x, y: in_round_rect(x, y, x0, y0, x1, y1, r) and not in_round_rect(
            x, y, x0 + width, y0 + width, x1 - width, y1 - width, max(0, r - width)),
                   (x0, y0, x1, y1), color, opacity)

    def line(self, ax, ay, bx, by, width, color, opacity=1.0):
        half = width / 2
        self.shape(lambda x, y: segment_distance(x, y, ax, ay, bx, by) <= half,
                   (min(ax, bx) - half - 1, min(ay, by) - half - 1, max(ax, bx) + half + 1,
                    max(ay, by) + half + 1), color, opacity)

    def polyline(self, points, width, color, opacity=1.0):
        half = width / 2
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]

        def inside(x, y):
            return any(
                segment_distance(x, y, *points[i], *points[i + 1]) <= half
                for i in range(len(points) - 1))

        self.shape(inside, (min(xs) - half - 1, min(ys) - half - 1, max(xs) + half + 1,
                            max(ys) + half + 1), color, opacity)

    def polygon(self, points, color, opacity=1.0):
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.shape(lambda x, y: in_polygon(x, y, points), (min(xs), min(ys), max(xs), max(ys)),
                   color, opacity)

    def circle(self, cx, cy, r, color, opacity=1.0):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r,
                   (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1), color, opacity)

    def ring(self, cx, cy, r_out, r_in, color, start=None, end=None, opacity=1.0):
        """A ring, or an arc of it from angle start to end (degrees, counter-clockwise from east,
        y pointing down the screen)."""

        def inside(x, y):
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            if not (r_in * r_in <= d2 <= r_out * r_out):
                return False
            if start is None:
                return True
            a = math.degrees(math.atan2(cy - y, x - cx)) % 360
            s, e = start % 360, end % 360
            return s <= a <= e if s <= e else a >= s or a <= e

        self.shape(inside, (cx - r_out - 1, cy - r_out - 1, cx + r_out + 1, cy + r_out + 1),
                   color, opacity)

    def paste(self, other, ox, oy, mask=None):
        for y in range(other.h):
            for x in range(other.w):
                if mask is None or mask(x, y):
                    p = other.px[y][x]
                    self.blend(ox + x, oy + y, p[:3], p[3])

    # --- output ---------------------------------------------------------------------------

    def rgb_bytes(self, x, y):
        p = self.px[y][x]
        return tuple(max(0, min(255, int(round(v)))) for v in p[:3])

    def bmp(self, with_alpha=False):
        if with_alpha:
            return self._bmp32()
        row_size = (self.w * 3 + 3) & ~3
        pixels = bytearray()
        for y in range(self.h - 1, -1, -1):
            row = bytearray()
            for x in range(self.w):
                r, g, b = self.rgb_bytes(x, y)
                row += bytes((b, g, r))
            row += b"\0" * (row_size - len(row))
            pixels += row
        header_size = 14 + 40
        file_header = struct.pack("<2sIHHI", b"BM", header_size + len(pixels), 0, 0, header_size)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(pixels), 3780, 3780,
                           0, 0)
        return file_header + info + bytes(pixels)

    def _bmp32(self):
        # BITMAPV5HEADER with bit fields, so the alpha channel is part of the picture.
        pixels = bytearray()
        for y in range(self.h - 1, -1, -1):
            for x in range(self.w):
                r, g, b = self.rgb_bytes(x, y)
                a = max(0, min(255, int(round(self.px[y][x][3] * 255))))
                pixels += bytes((b, g, r, a))
        header_size = 14 + 124
        file_header = struct.pack("<2sIHHI", b"BM", header_size + len(pixels), 0, 0, header_size)
        info = struct.pack("<IiiHHIIiiII", 124, self.w, self.h, 1, 32, 3, len(pixels), 3780, 3780,
                           0, 0)
        masks = struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
        colour_space = struct.pack("<I", 0x73524742)  # "sRGB"
        rest = b"\0" * (124 - len(info) - len(masks) - len(colour_space))
        return file_header + info + masks + colour_space + rest + bytes(pixels)

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                raw += bytes(self.rgb_bytes(x, y))
        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        return (b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def in_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def in_polygon(x, y, points):
    inside = False
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


# --- frames: caption and caption buttons ---------------------------------------------------------

CAPTION_H = 24
CAPTION_BUTTON = (20, 18)


def caption_piece(part, active):
    """Caption background pieces 1-6: left, middle and right, stretched over the caption."""
    width = {"left": 6, "middle": 32, "right": 6}[part]

    def draw(t):
        c = Canvas(width, CAPTION_H)
        top, bottom = t["cap_active"] if active else t["cap_inactive"]
        c.vgradient(0, 0, width, CAPTION_H, top, bottom)
        c.fill_rect(0, 0, width, 1, t["cap_active_hi"] if active else t["cap_inactive_hi"])
        if active:
            c.fill_rect(0, CAPTION_H - 1, width, CAPTION_H, t["accent"])
        else:
            c.fill_rect(0, CAPTION_H - 1, width, CAPTION_H, t["cap_edge"])
        return c

    return draw


def caption_button(glyph, state):
    """Caption buttons 7-27: a glyph on a transparent ground; hot and pressed get a plate."""

    def draw(t):
        w, h = CAPTION_BUTTON
        c = Canvas(w, h, alpha=0.0)
        color = t["glyph"]
        if state != "normal":
            if glyph == "close":
                plate = t["close_hot"] if state == "hot" else t["close_down"]
                c.round_rect(0.5, 0.5, w - 0.5, h - 0.5, 3, plate)
                color = (255, 255, 255)
            else:
                plate = t["btn_hot"] if state == "hot" else t["btn_down"]
                edge = t["btn_hot_edge"] if state == "hot" else t["btn_down_edge"]
                c.round_rect(0.5, 0.5, w - 0.5, h - 0.5, 3, edge)
                c.round_rect(1.5, 1.5, w - 1.5, h - 1.5, 2, plate)
        shift = 1 if state == "pressed" else 0
        GLYPHS[glyph](c, w / 2 + shift * 0.5, h / 2 + shift * 0.5, color)
        return c

    return draw


def glyph_close(c, cx, cy, color):
    c.line(cx - 4, cy - 4, cx + 4, cy + 4, 1.6, color)
    c.line(cx - 4, cy + 4, cx + 4, cy - 4, 1.6, color)


def glyph_minimize(c, cx, cy, color):
    c.line(cx - 4.5, cy + 3.5, cx + 4.5, cy + 3.5, 1.8, color)


def glyph_maximize(c, cx, cy, color):
    c.round_frame(cx - 5, cy - 4.5, cx + 5, cy + 4.5, 0.8, 1.3, color)
    c.fill_rect(int(cx - 5), int(cy - 4.5), int(cx + 5), int(cy - 2.5), color)


def glyph_restore(c, cx, cy, color):
    c.polyline([(cx - 2.5, cy - 3.5), (cx - 2.5, cy - 5.5), (cx + 5.5, cy - 5.5),
                (cx + 5.5, cy + 1.5), (cx + 3.5, cy + 1.5)], 1.2, color)
    c.round_frame(cx - 5.5, cy - 2.5, cx + 3, cy + 5.5, 0.6, 1.3, color)
    c.line(cx - 5.5, cy - 2, cx + 3, cy - 2, 1.8, color)


def glyph_out(c, cx, cy, color):
    # A window with an arrow leaving it at the top right: "画面外へ".
    c.polyline([(cx + 1, cy - 5), (cx - 5.5, cy - 5), (cx - 5.5, cy + 5), (cx + 5, cy + 5),
                (cx + 5, cy - 0.5)], 1.3, color)
    c.line(cx - 1.5, cy + 1.5, cx + 5, cy - 5, 1.5, color)
    c.polygon([(cx + 6.2, cy - 6.2), (cx + 6.2, cy - 1.2), (cx + 1.2, cy - 6.2)], color)


def glyph_in(c, cx, cy, color):
    # An arrow entering a window towards its bottom left: "画面内へ".
    c.polyline([(cx + 1, cy - 5), (cx - 5.5, cy - 5), (cx - 5.5, cy + 5), (cx + 5, cy + 5),
                (cx + 5, cy - 0.5)], 1.3, color)
    c.line(cx - 2.5, cy + 2.5, cx + 5.5, cy - 5.5, 1.5, color)
    c.polygon([(cx - 3.8, cy + 3.8), (cx - 3.8, cy - 1.2), (cx + 1.2, cy + 3.8)], color)


def glyph_font(c, cx, cy, color):
    # A large and a small "A": "文字サイズ".
    c.polyline([(cx - 6.5, cy + 5), (cx - 2.5, cy - 5.5), (cx + 1.5, cy + 5)], 1.5, color)
    c.line(cx - 5, cy + 1.5, cx, cy + 1.5, 1.3, color)
    c.polyline([(cx + 1.5, cy + 5), (cx + 4, cy - 1.5), (cx + 6.5, cy + 5)], 1.2, color)
    c.line(cx + 2.5, cy + 2.8, cx + 5.5, cy + 2.8, 1.0, color)


GLYPHS = {
    "close": glyph_close,
    "minimize": glyph_minimize,
    "maximize": glyph_maximize,
    "restore": glyph_restore,
    "out": glyph_out,
    "in": glyph_in,
    "font": glyph_font,
}


# --- buttons ---------------------------------------------------------------------------------------


def plate(c, x0, y0, x1, y1, grad, edge, r=3.0, highlight=True):
    """A rounded button plate: 1-pixel edge, vertical gradient, soft top highlight."""
    c.round_rect(x0, y0, x1, y1, r, edge)
    c.round_rect_gradient(x0 + 1, y0 + 1, x1 - 1, y1 - 1, max(0.5, r - 1), grad[0], grad[1])
    if highlight:
        c.line(x0 + r, y0 + 1.5, x1 - r, y0 + 1.5, 1.0, (255, 255, 255), 0.10)


def push_button(kind, state, size=(96, 24)):
    """Buttons drawn under a caption: 100-102 (normal, hot, pushed), 28/29 (menu-bar row),
    109/110 (red buttons that act on everything: cancel all, settle all)."""

    def draw(t):
        w, h = size
        c = Canvas(w, h, alpha=0.0)
        if kind == "red":
            grad, edge = (t["red"], t["red_edge"]) if state == "normal" else (t["red_hot"],
                                                                              t["red_hot_edge"])
        elif state == "normal":
            grad, edge = t["button"], t["button_edge"]
        elif state == "hot":
            grad, edge = t["button_hot"], t["button_hot_edge"]
        else:
            grad, edge = t["button_down"], t["button_down_edge"]
        plate(c, 0.5, 0.5, w - 0.5, h - 0.5, grad, edge, 3.5, state != "pushed")
        if state == "pushed":
            c.round_frame(1.5, 1.5, w - 1.5, h - 1.5, 2.5, 1.0, edge, 0.55)
        return c

    return draw


def arrow_button(state):
    """206/207: the small "▼" button at the end of the menu-bar row."""

    def draw(t):
        w, h = 16, 20
        c = Canvas(w, h, alpha=0.0)
        if state == "normal":
            plate(c, 0.5, 0.5, w - 0.5, h - 0.5, t["button"], t["button_edge"], 3)
        else:
            plate(c, 0.5, 0.5, w - 0.5, h - 0.5, t["button_down"], t["button_down_edge"], 3, False)
        cy = h / 2 + (1 if state != "normal" else 0)
        c.polygon([(w / 2 - 4, cy - 2), (w / 2 + 4, cy - 2), (w / 2, cy + 2.5)], t["glyph"])
        return c

    return draw


def icon_button(icon, state, size=(18, 18)):
    """Small square buttons with an icon: 103-105 (chart), 106/107 (chart in a grid row),
    120-122 (order settings)."""

    def draw(t):
        w, h = size
        c = Canvas(w, h, alpha=0.0)
        grad, edge = {
            "normal": (t["button"], t["button_edge"]),
            "hot": (t["button_hot"], t["button_hot_edge"]),
            "pushed": (t["button_down"], t["button_down_edge"]),
        }[state]
        plate(c, 0.5, 0.5, w - 0.5, h - 0.5, grad, edge, 3, state != "pushed")
        shift = 0.5 if state == "pushed" else 0
        ICONS[icon](c, w / 2 + shift, h / 2 + shift, t)
        return c

    return draw


def icon_chart(c, cx, cy, t):
    up, down = (222, 72, 72), (72, 136, 232)
    # Three candles and a trend line.
    for x, top, bottom, body_top, body_bottom, color in ((cx - 4.5, -5, 4, -3, 2, down),
                                                         (cx, -6, 3, -5, 0, up),
                                                         (cx + 4.5, -6.5, 1, -5, -1.5, up)):
        c.line(x, cy + top, x, cy + bottom, 1.0, t["icon"])
        c.fill_rect(int(x - 1.5), int(cy + body_top), int(x + 1.5) + 1, int(cy + body_bottom),
                    color)
    c.line(cx - 6, cy + 5.5, cx + 6, cy + 5.5, 1.0, t["icon"], 0.7)


def icon_gear(c, cx, cy, t):
    color = t["icon"]
    r_out, r_teeth = 4.6, 6.4

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        a = math.atan2(y - cy, x - cx)
        tooth = (math.cos(a * 8) > 0.35)
        return (d <= r_out or (tooth and d <= r_teeth)) and d >= 2.0

    c.shape(inside, (cx - 7, cy - 7, cx + 7, cy + 7), color)


ICONS = {"chart": icon_chart, "gear": icon_gear}


def excel_icon(t):
    """112: the icon of the spreadsheet export button, drawn at its own size."""
    c = Canvas(16, 16, alpha=0.0)
    c.round_rect(3.5, 1.5, 15.5, 14.5, 1.2, (240, 244, 240))
    c.round_frame(3.5, 1.5, 15.5, 14.5, 1.2, 1.0, (30, 110, 60))
    for y in (5.5, 8.5, 11.5):
        c.line(9, y, 14.5, y, 0.8, (30, 110, 60), 0.8)
    c.line(11.5, 3, 11.5, 13.5, 0.8, (30, 110, 60), 0.8)
    c.round_rect(0.5, 3.5, 9.5, 12.5, 1.2, (24, 128, 66))
    c.line(2.8, 5.6, 7.2, 10.4, 1.4, (255, 255, 255))
    c.line(7.2, 5.6, 2.8, 10.4, 1.4, (255, 255, 255))
    return c


# --- the program's mark ----------------------------------------------------------------------------


def draw_mark(c, cx, cy, r, ring_color, bar_color, opacity=1.0):
    """The program's mark: a ring (Q) crossed by a rising bar, like a price going up."""
    c.ring(cx, cy, r, r * 0.68, ring_color, opacity=opacity)
    c.line(cx + r * 0.15, cy + r * 0.35, cx + r * 1.05, cy + r * 1.05, r * 0.30, ring_color,
           opacity)
    w = r * 0.24
    c.polygon([(cx - r * 0.55, cy + r * 0.25), (cx - r * 0.55 + w, cy + r * 0.25 + w * 0.4),
               (cx + r * 0.55, cy - r * 0.45 + w * 0.4), (cx + r * 0.55 - w * 0.3, cy - r * 0.62)],
              bar_color, opacity)


def frame_icon(t):
    """30: the small icon at the left of a screen's caption."""
    c = Canvas(16, 16, alpha=0.0)
    c.round_rect(0.5, 0.5, 15.5, 15.5, 3.5, (32, 92, 176))
    c.round_rect_gradient(1.0, 1.0, 15.0, 15.0, 3.0, (64, 132, 222), (28, 80, 160))
    draw_mark(c, 7.6, 7.4, 4.6, (255, 255, 255), (255, 200, 70))
    return c


def program_icon(size):
    c = Canvas(size, size, alpha=0.0)
    s = size / 16.0
    c.round_rect(0.5 * s, 0.5 * s, 15.5 * s, 15.5 * s, 3.5 * s, (24, 70, 140))
    c.round_rect_gradient(1.0 * s, 1.0 * s, 15.0 * s, 15.0 * s, 3.0 * s, (70, 140, 228),
                          (26, 76, 156))
    draw_mark(c, 7.6 * s, 7.4 * s, 4.6 * s, (255, 255, 255), (255, 200, 70))
    return c


def close_round_button(t):
    """1013: the close button of the version dialog, on its dark picture."""
    c = Canvas(22, 22, alpha=0.0)
    c.circle(11, 11, 10.3, (255, 255, 255), 0.22)
    c.circle(11, 11, 9.0, (20, 40, 80), 0.55)
    glyph_close(c, 11, 11, (255, 255, 255))
    return c


# --- rate panel and order entry: price cards ---------------------------------------------------


def scaled(size, f):
    return (max(4, int(round(size[0] * FONT_SCALES[f]))), max(4, int(round(size[1] * FONT_SCALES[f]))))


RATE_LABEL = (134, 22)
RATE_PRICE = (134, 62)
ORDER_PRICE = (150, 44)
SPREAD = (38, 22)
BOTTOM_BAR = (271, 10)


def direction_marker(c, x, y, size, direction, opacity=0.9):
    """A small triangle: up for a rise, down for a fall."""
    if direction == "rise":
        c.polygon([(x, y + size), (x + size, y + size), (x + size / 2, y)], (255, 255, 255),
                  opacity)
    elif direction == "fall":
        c.polygon([(x, y), (x + size, y), (x + size / 2, y + size)], (255, 255, 255), opacity)


def rate_card(side, part, direction, f):
    """301-372: the bid (sell, blue) and ask (buy, red) cards of the rate panel for font entry f:
    the amount label is the card's top, the price button its body; rise and fall change the
    tone and show a marker."""

    def draw(t):
        w, h = scaled(RATE_LABEL if part == "label" else RATE_PRICE, f)
        s = FONT_SCALES[f]
        c = Canvas(w, h, alpha=0.0)
        top, bottom = t[side][direction]
        split = mix(top, bottom, 0.28)
        r = 5 * s
        edge = t["card_edge"]
        if part == "label":
            shape = lambda x, y: in_round_rect(x, y, 0.5, 0.5, w - 0.5, h + r + 1, r)
            inner = lambda x, y: in_round_rect(x, y, 1.5, 1.5, w - 1.5, h + r + 1, r - 1)
            c.shape(shape, (0, 0, w, h), edge)
            c.shape_gradient(inner, (0, 0, w, h), top, split, 0, h)
            c.line(r, 2, w - r, 2, 1.0, (255, 255, 255), 0.18)
        else:
            shape = lambda x, y: in_round_rect(x, y, 0.5, -r - 1, w - 0.5, h - 0.5, r)
            inner = lambda x, y: in_round_rect(x, y, 1.5, -r - 1, w - 1.5, h - 1.5, r - 1)
            c.shape(shape, (0, 0, w, h), edge)
            c.shape_gradient(inner, (0, 0, w, h), split, bottom, 0, h)
            c.line(1.5, 0.5, w - 1.5, 0.5, 1.0, (0, 0, 0), 0.25)
            if direction != "flat":
                m = 7 * s
                if side == "sell":
                    direction_marker(c, 6 * s, h - m - 6 * s, m, direction)
                else:
                    direction_marker(c, w - m - 6 * s, h - m - 6 * s, m, direction)
        return c

    return draw


def order_price_button(direction, f):
    """131-142: the price buttons of the order entry form for font entry f (rise, unchanged,
    fall); both sides share them, so the tone alone tells the direction."""

    def draw(t):
        w, h = scaled(ORDER_PRICE, f)
        s = FONT_SCALES[f]
        c = Canvas(w, h, alpha=0.0)
        top, bottom = t["price"][direction]
        plate(c, 0.5, 0.5, w - 0.5, h - 0.5, (top, bottom), t["card_edge"], 5 * s)
        if direction != "flat":
            m = 7 * s
            direction_marker(c, w - m - 6 * s, h / 2 - m / 2, m, direction)
        return c

    return draw


def spread_badge(f):
    """380-383: the ground of the spread between the two price buttons."""

    def draw(t):
        w, h = scaled(SPREAD, f)
        c = Canvas(w, h, alpha=0.0)
        plate(c, 0.5, 0.5, w - 0.5, h - 0.5, t["spread"], t["spread_edge"], h / 2 - 0.5, False)
        return c

    return draw


def bottom_bar(shown, hot, f):
    """400-415: the bar along the bottom of the rate panel that shows (chevron down) or hides
    (chevron up) the position panel."""

    def draw(t):
        w, h = scaled(BOTTOM_BAR, f)
        c = Canvas(w, h, alpha=0.0)
        grad = t["bar_hot"] if hot else t["bar"]
        plate(c, 0.5, 0.5, w - 0.5, h - 0.5, grad, t["button_edge"], min(3, h / 2 - 0.5), False)
        cx, cy = w / 2, h / 2
        a = max(2.0, h * 0.28)
        pts = ([(cx - 2 * a, cy + a / 2), (cx, cy - a / 2), (cx + 2 * a, cy + a / 2)] if shown
               else [(cx - 2 * a, cy - a / 2), (cx, cy + a / 2), (cx + 2 * a, cy - a / 2)])
        c.polyline(pts, 1.3, t["glyph"])
        return c

    return draw


# --- currency flags --------------------------------------------------------------------------------

FLAG = (24, 16)
WHITE = (255, 255, 255)


def star_points(cx, cy, r_out, r_in, points=5, rotation=-90):
    out = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rotation + i * 180 / points)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def stripes(c, colors, vertical=False, weights=None):
    weights = weights or [1] * len(colors)
    total = sum(weights)
    pos = 0.0
    for color, weight in zip(colors, weights):
        start = pos
        pos += weight / total
        if vertical:
            c.fill_rect(int(round(start * c.w)), 0, int(round(pos * c.w)), c.h, color)
        else:
            c.fill_rect(0, int(round(start * c.h)), c.w, int(round(pos * c.h)), color)


def union_jack(c, x0, y0, x1, y1):
    w, h = x1 - x0, y1 - y0
    c.fill_rect(int(x0), int(y0), int(math.ceil(x1)), int(math.ceil(y1)), (1, 33, 105))
    inside = lambda x, y: x0 <= x <= x1 and y0 <= y <= y1
    for (ax, ay, bx, by) in ((x0, y0, x1, y1), (x0, y1, x1, y0)):
        c.shape(lambda x, y: inside(x, y) and segment_distance(x, y, ax, ay, bx, by) <= h * 0.11,
                (x0, y0, x1, y1), WHITE)
        c.shape(lambda x, y: inside(x, y) and segment_distance(x, y, ax, ay, bx, by) <= h * 0.04,
                (x0, y0, x1, y1), (200, 16, 46))
    c.shape(lambda x, y: inside(x, y) and (abs(x - (x0 + w / 2)) <= h * 0.17 or
                                           abs(y - (y0 + h / 2)) <= h * 0.17), (x0, y0, x1, y1),
            WHITE)
    c.shape(lambda x, y: inside(x, y) and (abs(x - (x0 + w / 2)) <= h * 0.10 or
                                           abs(y - (y0 + h / 2)) <= h * 0.10), (x0, y0, x1, y1),
            (200, 16, 46))


def nordic_cross(c, ground, outer, inner=None):
    w, h = c.w, c.h
    c.fill_rect(0, 0, w, h, ground)
    cx = w * 0.36
    c.fill_rect(int(cx - h * 0.16), 0, int(cx + h * 0.16) + 1, h, outer)
    c.fill_rect(0, int(h / 2 - h * 0.16), w, int(h / 2 + h * 0.16) + 1, outer)
    if inner:
        c.fill_rect(int(cx - h * 0.08), 0, int(cx + h * 0.08) + 1, h, inner)
        c.fill_rect(0, int(h / 2 - h * 0.08), w, int(h / 2 + h * 0.08) + 1, inner)


def flag_jpy(c):
    c.fill_rect(0, 0, c.w, c.h, WHITE)
    c.circle(c.w / 2, c.h / 2, c.h * 0.30, (188, 0, 45))


def flag_usd(c):
    for i in range(13):
        color = (178, 34, 52) if i % 2 == 0 else WHITE
        c.fill_rect(0, int(round(i * c.h / 13)), c.w, int(round((i + 1) * c.h / 13)), color)
    cw, ch = c.w * 0.42, c.h * 7 / 13
    c.fill_rect(0, 0, int(round(cw)), int(round(ch)), (60, 59, 110))
    for row in range(3):
        for col in range(4):
            c.circle(1.4 + col * (cw - 2.4) / 3.5 + (0.6 if row % 2 else 0),
                     1.3 + row * (ch - 2.2) / 2.2, 0.45, WHITE)


def flag_eur(c):
    c.fill_rect(0, 0, c.w, c.h, (0, 51, 153))
    for i in range(12):
        a = math.radians(i * 30)
        c.polygon(star_points(c.w / 2 + c.h * 0.32 * math.cos(a),
                              c.h / 2 + c.h * 0.32 * math.sin(a), 1.15, 0.5), (255, 204, 0))


def flag_gbp(c):
    union_jack(c, 0, 0, c.w, c.h)


def southern_cross(c, color, outline=None):
    for (x, y, r) in ((0.75, 0.72, 1.5), (0.62, 0.42, 1.2), (0.75, 0.18, 1.2), (0.88, 0.36, 1.2)):
        if outline:
            c.polygon(star_points(x * c.w, y * c.h, r + 0.6, (r + 0.6) * 0.45), outline)
        c.polygon(star_points(x * c.w, y * c.h, r, r * 0.45), color)


def flag_aud(c):
    c.fill_rect(0, 0, c.w, c.h, (0, 0, 139))
    union_jack(c, 0, 0, c.w / 2, c.h / 2)
    c.polygon(star_points(c.w * 0.25, c.h * 0.75, 2.0, 0.9, 7), WHITE)
    southern_cross(c, WHITE)


def flag_nzd(c):
    c.fill_rect(0, 0, c.w, c.h, (1, 33, 105))
    union_jack(c, 0, 0, c.w / 2, c.h / 2)
    southern_cross(c, (200, 16, 46), WHITE)


def flag_chf(c):
    c.fill_rect(0, 0, c.w, c.h, (218, 41, 28))
    cx, cy, a, b = c.w / 2, c.h / 2, c.h * 0.31, c.h * 0.10
    c.fill_rect(int(cx - b), int(cy - a), int(math.ceil(cx + b)), int(math.ceil(cy + a)), WHITE)
    c.fill_rect(int(cx - a), int(cy - b), int(math.ceil(cx + a)), int(math.ceil(cy + b)), WHITE)


def flag_cad(c):
    stripes(c, [(216, 6, 33), WHITE, (216, 6, 33)], vertical=True, weights=[1, 2, 1])
    cx, cy, s = c.w / 2, c.h / 2, c.h * 0.36
    leaf = [(0, -1), (0.18, -0.62), (0.4, -0.72), (0.32, -0.3), (0.7, -0.42), (0.62, -0.2),
            (0.82, -0.05), (0.45, 0.22), (0.5, 0.4), (0.06, 0.32), (0.06, 0.8), (-0.06, 0.8),
            (-0.06, 0.32), (-0.5, 0.4), (-0.45, 0.22), (-0.82, -0.05), (-0.62, -0.2), (-0.7, -0.42),
            (-0.32, -0.3), (-0.4, -0.72), (-0.18, -0.62)]
    c.polygon([(cx + x * s, cy + y * s) for x, y in leaf], (216, 6, 33))


def flag_zar(c):
    w, h = c.w, c.h
    c.fill_rect(0, 0, w, h // 2, (224, 60, 49))
    c.fill_rect(0, h // 2, w, h, (0, 35, 149))
    y_band = lambda x, y, width: (segment_distance(x, y, 0, 0, w * 0.42, h / 2) <= width or
                                  segment_distance(x, y, 0, h, w * 0.42, h / 2) <= width or
                                  (x >= w * 0.42 and abs(y - h / 2) <= width))
    c.shape(lambda x, y: y_band(x, y, h * 0.2), (0, 0, w, h), WHITE)
    c.shape(lambda x, y: y_band(x, y, h * 0.12), (0, 0, w, h), (0, 119, 73))
    c.polygon([(0, h * 0.2), (w * 0.3, h / 2), (0, h * 0.8)], (255, 184, 28))
    c.polygon([(0, h * 0.28), (w * 0.22, h / 2), (0, h * 0.72)], (0, 0, 0))


def flag_try(c):
    c.fill_rect(0, 0, c.w, c.h, (227, 10, 23))
    cx, cy = c.w * 0.38, c.h / 2
    c.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= (c.h * 0.25) ** 2 and
            (x - cx - c.h * 0.07) ** 2 + (y - cy) ** 2 > (c.h * 0.2) ** 2,
            (0, 0, c.w, c.h), WHITE)
    c.polygon(star_points(cx + c.h * 0.3, cy, c.h * 0.13, c.h * 0.055, 5, 180), WHITE)


def flag_nok(c):
    nordic_cross(c, (186, 12, 47), WHITE, (0, 32, 91))


def flag_sek(c):
    nordic_cross(c, (0, 106, 167), (254, 204, 0))


def flag_hkd(c):
    c.fill_rect(0, 0, c.w, c.h, (222, 41, 16))
    cx, cy = c.w / 2, c.h / 2
    for i in range(5):
        a = math.radians(-90 + i * 72)
        px, py = cx + math.cos(a) * c.h * 0.18, cy + math.sin(a) * c.h * 0.18
        c.shape(lambda x, y, px=px, py=py, a=a: ((x - px) * math.cos(a) + (y - py) * math.sin(a))
                ** 2 / (c.h * 0.17) ** 2 + (-(x - px) * math.sin(a) + (y - py) * math.cos(a)) ** 2
                / (c.h * 0.09) ** 2 <= 1, (0, 0, c.w, c.h), WHITE)


def flag_pln(c):
    stripes(c, [WHITE, (220, 20, 60)])


def flag_mxn(c):
    stripes(c, [(0, 104, 71), WHITE, (206, 17, 38)], vertical=True)
    c.circle(c.w / 2, c.h / 2, c.h * 0.14, (140, 98, 57))


def flag_cny(c):
    c.fill_rect(0, 0, c.w, c.h, (238, 28, 37))
    yellow = (255, 255, 0)
    c.polygon(star_points(c.w * 0.17, c.h * 0.27, c.h * 0.17, c.h * 0.07), yellow)
    for (x, y) in ((0.33, 0.1), (0.4, 0.22), (0.4, 0.38), (0.33, 0.5)):
        c.polygon(star_points(c.w * x, c.h * y, c.h * 0.06, c.h * 0.025), yellow)


def flag_inr(c):
    stripes(c, [(255, 153, 51), WHITE, (19, 136, 8)])
    c.ring(c.w / 2, c.h / 2, c.h * 0.15, c.h * 0.09, (0, 0, 128))
    c.circle(c.w / 2, c.h / 2, c.h * 0.04, (0, 0, 128))


def flag_krw(c):
    c.fill_rect(0, 0, c.w, c.h, WHITE)
    cx, cy, r = c.w / 2, c.h / 2, c.h * 0.25
    c.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r and (
        ((x - cx + r / 2) ** 2 + (y - cy) ** 2 <= (r / 2) ** 2) or
        (y < cy and not ((x - cx - r / 2) ** 2 + (y - cy) ** 2 <= (r / 2) ** 2))),
            (0, 0, c.w, c.h), (205, 46, 58))
    c.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r and not (
        ((x - cx + r / 2) ** 2 + (y - cy) ** 2 <= (r / 2) ** 2) or
        (y < cy and not ((x - cx - r / 2) ** 2 + (y - cy) ** 2 <= (r / 2) ** 2))),
            (0, 0, c.w, c.h), (0, 71, 160))
    for (x, y) in ((0.2, 0.22), (0.8, 0.22), (0.2, 0.78), (0.8, 0.78)):
        for k in range(3):
            c.line(c.w * x - 2, c.h * y - 2 + k * 1.6, c.w * x + 2, c.h * y - 2 + k * 1.6, 0.9,
                   (0, 0, 0), 0.85)


def flag_sgd(c):
    stripes(c, [(237, 41, 57), WHITE])
    cx, cy = c.w * 0.2, c.h * 0.25
    c.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= (c.h * 0.17) ** 2 and
            (x - cx - c.h * 0.07) ** 2 + (y - cy) ** 2 > (c.h * 0.15) ** 2, (0, 0, c.w, c.h),
            WHITE)
    for i in range(5):
        a = math.radians(-90 + i * 72)
        c.circle(cx + c.h * 0.14 + math.cos(a) * c.h * 0.09, cy + math.sin(a) * c.h * 0.09, 0.5,
                 WHITE)


FLAGS = {
    "JPY": flag_jpy, "USD": flag_usd, "EUR": flag_eur, "GBP": flag_gbp, "AUD": flag_aud,
    "NZD": flag_nzd, "CHF": flag_chf, "CAD": flag_cad, "ZAR": flag_zar, "TRY": flag_try,
    "NOK": flag_nok, "SEK": flag_sek, "HKD": flag_hkd, "PLN": flag_pln, "MXN": flag_mxn,
    "CNY": flag_cny, "CNH": flag_cny, "INR": flag_inr, "KRW": flag_krw, "SGD": flag_sgd,
}
# Products in large lots carry their own code ("USK" for dollars in large lots).
LARGE_LOT = {"USK": "USD", "EUK": "EUR", "GBK": "GBP", "AUK": "AUD"}

CURRENCY_PAIRS = [
    "USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY", "NZD/JPY", "CAD/JPY", "CHF/JPY", "ZAR/JPY",
    "TRY/JPY", "NOK/JPY", "SEK/JPY", "HKD/JPY", "PLN/JPY", "MXN/JPY", "CNH/JPY", "CNY/JPY",
    "INR/JPY", "KRW/JPY", "SGD/JPY", "EUR/USD", "GBP/USD", "AUD/USD", "NZD/USD", "USD/CHF",
    "USD/CAD", "EUR/GBP", "EUR/CHF", "GBP/CHF", "EUR/AUD", "AUD/NZD", "USK/JPY", "EUK/JPY",
    "GBK/JPY", "AUK/JPY",
]


PAIR_FLAG = (16, 11)


def pair_flag(pair):
    """A pair's picture: the base currency's flag at the upper left and the quote currency's
    overlapping it at the lower right, each with a white rim and a thin outline, rims included
    inside the picture."""

    def draw(t):
        w, h = FLAG
        fw, fh = PAIR_FLAG
        base, quote = (LARGE_LOT.get(code, code) for code in pair.split("/"))
        c = Canvas(w, h, alpha=0.0)
        for code, ox, oy in ((base, 1, 1), (quote, w - fw - 1, h - fh - 1)):
            f = Canvas(fw, fh)
            FLAGS[code](f)
            c.fill_rect(ox - 1, oy - 1, ox + fw + 1, oy + fh + 1, WHITE)
            c.paste(f, ox, oy)
            c.round_frame(ox, oy, ox + fw, oy + fh, 0.3, 1.0, (0, 0, 0), 0.30)
        return c

    return draw


# --- the word mark ----------------------------------------------------------------------------------
# A small stroke font for the program's name. Units: x-height 5, capitals 7, baseline at 0, y up.


def arc(cx, cy, rx, ry, a0, a1, steps=18):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


STROKES = {
    "Q": (6.6, [arc(3.2, 3.5, 3.2, 3.5, 0, 360, 36), [(3.8, 1.4), (6.6, -0.8)]]),
    "Z": (5.6, [[(0.2, 7), (5.6, 7), (0, 0), (5.6, 0)]]),
    "o": (5.0, [arc(2.5, 2.5, 2.5, 2.5, 0, 360, 30)]),
    "q": (5.0, [arc(2.5, 2.5, 2.5, 2.5, 0, 360, 30), [(5, 5), (5, -2.6)]]),
    "e": (5.0, [[(0.1, 2.6), (5, 2.6)] + arc(2.5, 2.5, 2.5, 2.5, 4, 318, 28)[1:]]),
    "u": (5.0, [[(0, 5)] + arc(2.5, 2.2, 2.5, 2.2, 180, 360, 16), [(5, 5), (5, 0)]]),
    "n": (5.0, [[(0, 0), (0, 5)], arc(2.5, 2.6, 2.5, 2.4, 180, 0, 16) + [(5, 0)]]),
    "r": (3.6, [[(0, 0), (0, 5)], arc(2.9, 2.4, 2.9, 2.6, 180, 70, 12)]),
    "v": (5.0, [[(0, 5), (2.5, 0), (5, 5)]]),
    "x": (5.0, [[(0, 5), (5, 0)], [(0, 0), (5, 5)]]),
    "t": (3.6, [[(1.4, 6.6)] + arc(3.2, 1.4, 1.8, 1.4, 180, 300, 8), [(0, 5), (3.4, 5)]]),
    "i": (1.0, [[(0.5, 0), (0.5, 5)], [(0.5, 6.5), (0.5, 6.6)]]),
    " ": (2.4, []),
}
SPACING = 1.5


def wordmark_width(text, unit):
    return sum(STROKES[ch][0] + SPACING for ch in text) * unit - SPACING * unit


def draw_wordmark(c, text, x, baseline, unit, color, weight=0.95):
    for ch in text:
        advance, strokes = STROKES[ch]
        for stroke in strokes:
            c.polyline([(x + px * unit, baseline - py * unit) for px, py in stroke], weight * unit,
                       color)
        x += (advance + SPACING) * unit


PROGRAM_NAME = "Quorvex Zentiq"


def toolbar_logo(t):
    """1010: the program's mark and name at the right end of the toolbar."""
    unit = 1.75
    text_w = wordmark_width(PROGRAM_NAME, unit)
    w, h = int(math.ceil(36 + text_w + 4)), 32
    c = Canvas(w, h, alpha=0.0)
    draw_mark(c, 15, 15.5, 11, t["accent"], (255, 190, 60))
    draw_wordmark(c, PROGRAM_NAME, 34, 22, unit, t["logo_text"])
    return c


def version_picture(t):
    """1012: the picture of the version dialog; the version text is written over its lower left
    in white."""
    w, h = 360, 200
    c = Canvas(w, h)
    c.vgradient(0, 0, w, h, (18, 42, 86), (8, 18, 40))
    # A rising price line and its glow, across the picture.
    points = [(0, 168), (40, 150), (70, 158), (110, 122), (150, 130), (190, 96), (230, 104),
              (270, 70), (310, 78), (360, 40)]
    c.polyline(points, 9, (70, 140, 240), 0.10)
    c.polyline(points, 2.2, (110, 170, 255), 0.75)
    for x in range(0, w, 40):
        c.line(x, 0, x, h, 1, (255, 255, 255), 0.04)
    for y in range(0, h, 40):
        c.line(0, y, w, y, 1, (255, 255, 255), 0.04)
    draw_mark(c, 58, 62, 30, (255, 255, 255), (255, 190, 60))
    draw_wordmark(c, PROGRAM_NAME, 102, 74, 2.35, (255, 255, 255))
    return c


def mdi_background(t):
    """Image/logo_back.bmp: the faint mark and name in the middle of the empty main window."""
    unit = 4.2
    text_w = wordmark_width(PROGRAM_NAME, unit)
    w, h = int(math.ceil(150 + text_w)), 130
    c = Canvas(w, h, alpha=0.0)
    draw_mark(c, 62, 62, 48, (128, 136, 150), (128, 136, 150), 0.35)
    draw_wordmark(c, PROGRAM_NAME, 136, 86, unit, (128, 136, 150))
    for y in range(h):
        for x in range(w):
            if x >= 120:
                c.px[y][x][3] *= 0.35
    return c


# Status bar icons: drawn on RGB(240, 240, 240), the colour the status bar treats as transparent.
STATUS_GROUND = (240, 240, 240)


def status_icon(kind):
    def draw(t):
        c = Canvas(16, 16, STATUS_GROUND)
        ink = (50, 60, 76)
        if kind == "clock":
            c.circle(8, 8, 7, ink)
            c.circle(8, 8, 5.8, (255, 255, 255))
            c.line(8, 8, 8, 4, 1.3, ink)
            c.line(8, 8, 11, 9.5, 1.3, ink)
        elif kind == "net":
            for i, hgt in enumerate((4, 7, 10, 13)):
                c.fill_rect(1 + i * 4, 15 - hgt, 4 + i * 4, 15, (40, 150, 80))
        elif kind == "down":
            c.circle(8, 8, 7, (200, 40, 40))
            c.polygon([(4, 6), (12, 6), (8, 12)], (255, 255, 255))
        elif kind == "torihiki":
            c.fill_rect(1, 1, 15, 15, (255, 255, 255))
            c.round_frame(0.5, 0.5, 15.5, 15.5, 1, 1, ink)
            c.polyline([(3, 12), (6, 8), (9, 10), (13, 4)], 1.4, (200, 40, 40))
        elif kind == "oshirase":
            c.polygon([(8, 1.5), (12.5, 5), (12.5, 11), (14, 12.5), (2, 12.5), (3.5, 11),
                       (3.5, 5)], (230, 160, 20))
            c.circle(8, 13.8, 1.6, (230, 160, 20))
        elif kind == "renraku":
            c.fill_rect(1, 3, 15, 13, (255, 255, 255))
            c.round_frame(0.5, 2.5, 15.5, 13.5, 1, 1, ink)
            c.polyline([(1, 3.5), (8, 9), (15, 3.5)], 1.2, ink)
            c.circle(13, 4, 2.6, (220, 40, 40))
        return c

    return draw


# --- the table ----------------------------------------------------------------------------------------
# (image index, themed, key, file name, drawing function). Themed pictures are drawn once per theme
# into Image/<theme>/; shared ones once into Image/.


def build_table():
    table = []

    def add(index, themed, name, draw, key=""):
        table.append((index, themed, key, name, draw))

    for i, (part, active) in enumerate([("left", True), ("left", False), ("middle", True),
                                        ("middle", False), ("right", True), ("right", False)]):
        add(1 + i, True, "caption_%s_%s.bmp" % (part, "active" if active else "inactive"),
            caption_piece(part, active))
    for base, glyph in ((7, "close"), (10, "minimize"), (13, "maximize"), (16, "restore"),
                        (19, "out"), (22, "in"), (25, "font")):
        for k, state in enumerate(("normal", "hot", "pressed")):
            suffix = {"normal": "", "hot": "_hot", "pressed": "_down"}[state]
            add(base + k, True, "caption_%s%s.bmp" % (glyph, suffix), caption_button(glyph, state))
    add(28, True, "bar_button.bmp", push_button("plain", "normal", (96, 20)))
    add(29, True, "bar_button_hot.bmp", push_button("plain", "hot", (96, 20)))
    add(30, True, "frame_icon.bmp", frame_icon)
    add(100, True, "button.bmp", push_button("plain", "normal"))
    add(101, True, "button_hot.bmp", push_button("plain", "hot"))
    add(102, True, "button_down.bmp", push_button("plain", "pushed"))
    add(103, True, "chart_button.bmp", icon_button("chart", "normal"))
    add(104, True, "chart_button_hot.bmp", icon_button("chart", "hot"))
    add(105, True, "chart_button_down.bmp", icon_button("chart", "pushed"))
    add(106, True, "grid_chart_button.bmp", icon_button("chart", "normal", (20, 18)))
    add(107, True, "grid_chart_button_down.bmp", icon_button("chart", "pushed", (20, 18)))
    add(109, True, "button_red.bmp", push_button("red", "normal"))
    add(110, True, "button_red_hot.bmp", push_button("red", "hot"))
    add(112, False, "icon_excel.bmp", excel_icon)
    add(120, True, "setting_button.bmp", icon_button("gear", "normal"))
    add(121, True, "setting_button_hot.bmp", icon_button("gear", "hot"))
    add(122, True, "setting_button_down.bmp", icon_button("gear", "pushed"))
    for f in range(len(FONT_SCALES)):
        for k, direction in enumerate(("rise", "flat", "fall")):
            add(131 + 3 * f + k, True, "order_price_f%d_%s.bmp" % (f, direction),
                order_price_button(direction, f))
    add(206, True, "bar_more.bmp", arrow_button("normal"))
    add(207, True, "bar_more_down.bmp", arrow_button("pressed"))
    for f in range(len(FONT_SCALES)):
        b = 20 * f
        for side, first in (("sell", 301), ("buy", 307)):
            for k, direction in enumerate(("rise", "flat", "fall")):
                add(b + first + 2 * k, True, "rate_f%d_%s_label_%s.bmp" % (f, side, direction),
                    rate_card(side, "label", direction, f))
                add(b + first + 2 * k + 1, True, "rate_f%d_%s_price_%s.bmp" % (f, side, direction),
                    rate_card(side, "price", direction, f))
        add(380 + f, True, "spread_f%d.bmp" % f, spread_badge(f))
        for k, (shown, hot) in enumerate(((False, False), (False, True), (True, False),
                                          (True, True))):
            add(400 + 4 * f + k, True, "position_bar_f%d_%s%s.bmp" %
                (f, "shown" if shown else "hidden", "_hot" if hot else ""),
                bottom_bar(shown, hot, f))
    for i, pair in enumerate(CURRENCY_PAIRS):
        add(500 + i, False, "flag_%s.bmp" % pair.replace("/", ""), pair_flag(pair), pair)
    add(1010, True, "logo.bmp", toolbar_logo)
    add(1012, False, "version.bmp", version_picture)
    add(1013, False, "version_close.bmp", close_round_button)
    return table


# --- the launcher and the proxy tool ------------------------------------------------------------
# The stand-alone tools carry their pictures inside the program (Qt resources), as bitmaps of the
# resource ids they were designed with; the start-up window is white in every theme.

LAUNCHER_BLUE = (0, 78, 162)
LAUNCHER_BUTTON = (86, 20)


def tool_glyph_gear(c, cx, cy, color):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        a = math.atan2(y - cy, x - cx)
        return (d <= 4.0 or (math.cos(a * 8) > 0.35 and d <= 5.6)) and d >= 1.8

    c.shape(inside, (cx - 6.5, cy - 6.5, cx + 6.5, cy + 6.5), color)


def tool_glyph_retry(c, cx, cy, color):
    c.ring(cx, cy, 5.2, 3.6, color, start=-200, end=90)
    c.polygon([(cx - 0.6, cy - 7.6), (cx + 3.0, cy - 4.4), (cx - 0.6, cy - 1.4)], color)


def tool_glyph_exit(c, cx, cy, color):
    c.ring(cx, cy + 0.6, 5.2, 3.7, color, start=120, end=60 + 360)
    c.ring(cx, cy + 0.6, 5.2, 3.7, color, start=-240, end=60)
    c.line(cx, cy - 6.0, cx, cy - 0.2, 1.6, color)


TOOL_GLYPHS = {"proxy": tool_glyph_gear, "retry": tool_glyph_retry, "exit": tool_glyph_exit}


def launcher_button(glyph, state):
    """137-148: the start-up window's picture buttons (exit, proxy settings, retry) in the states
    normal, hot, pressed and disabled. The caption is drawn over the picture by the button."""

    def draw(t):
        w, h = LAUNCHER_BUTTON
        c = Canvas(w, h, (255, 255, 255))
        if state == "normal":
            face, edge, ink = (255, 255, 255), LAUNCHER_BLUE, LAUNCHER_BLUE
        elif state == "hot":
            face, edge, ink = (226, 236, 248), LAUNCHER_BLUE, LAUNCHER_BLUE
        elif state == "pressed":
            face, edge, ink = LAUNCHER_BLUE, (0, 52, 112), (255, 255, 255)
        else:
            face, edge, ink = (244, 244, 244), (196, 196, 196), (170, 170, 170)
        c.round_rect(0.5, 0.5, w - 0.5, h - 0.5, 3.5, edge)
        if state == "hot":
            c.round_rect_gradient(1.5, 1.5, w - 1.5, h - 1.5, 2.5, (240, 246, 253), face)
        else:
            c.round_rect(1.5, 1.5, w - 1.5, h - 1.5, 2.5, face)
        shift = 0.5 if state == "pressed" else 0.0
        TOOL_GLYPHS[glyph](c, 12.5 + shift, h / 2 + shift, ink)
        return c

    return draw


def launcher_background(t):
    """130: the start-up window's background (398 x 180): the band that drags the window, with
    the program's mark, over a white face with a thin rule under the buttons."""
    w, h = 398, 180
    c = Canvas(w, h, (255, 255, 255))
    c.vgradient(0, 0, w, 26, (18, 104, 196), LAUNCHER_BLUE)
    c.fill_rect(0, 26, w, 28, (226, 236, 248))
    mark = program_icon(20)
    c.paste(mark, 6, 3)
    c.fill_rect(14, 148, w - 14, 149, (226, 232, 240))
    # A faint mark in the lower right corner.
    draw_mark(c, w - 44, h - 56, 26, LAUNCHER_BLUE, LAUNCHER_BLUE, 0.06)
    for x, y in ((0, 0), (w - 1, 0)):
        c.fill_rect(x, y, x + 1, h, (0, 52, 112))
    c.fill_rect(0, h - 1, w, h, (0, 52, 112))
    return c


def launcher_icon(t):
    """128: the launcher's icon."""
    return program_icon(48)


def connsetting_icon(t):
    """ConnSetting's icon 128: the program's colours with a connection (two linked nodes)."""
    size = 48
    s = size / 16.0
    c = Canvas(size, size, alpha=0.0)
    c.round_rect(0.5 * s, 0.5 * s, 15.5 * s, 15.5 * s, 3.5 * s, (24, 70, 140))
    c.round_rect_gradient(1.0 * s, 1.0 * s, 15.0 * s, 15.0 * s, 3.0 * s, (70, 140, 228),
                          (26, 76, 156))
    white, gold = (255, 255, 255), (255, 200, 70)
    c.line(4.2 * s, 11.6 * s, 11.8 * s, 4.4 * s, 1.2 * s, white)
    c.circle(4.2 * s, 11.6 * s, 2.2 * s, white)
    c.circle(11.8 * s, 4.4 * s, 2.2 * s, white)
    c.circle(8.0 * s, 8.0 * s, 1.7 * s, gold)
    return c


TOOLS_DIR = os.path.join(os.path.dirname(RESOURCES), "tools")
# (folder below tools/, file name, drawing): written as 24-bit bitmaps, or 32-bit with alpha
# where the picture has transparent parts (the icons).
TOOL_FILES = [("launcher/res", "bitmap128.bmp", launcher_icon),
              ("launcher/res", "bitmap130.bmp", launcher_background)]
for _first, _glyph in ((137, "exit"), (141, "proxy"), (145, "retry")):
    # Per button: normal, hot, pressed, disabled.
    for _k, _state in enumerate(("normal", "hot", "pressed", "disabled")):
        TOOL_FILES.append(("launcher/res", "bitmap%d.bmp" % (_first + _k),
                           launcher_button(_glyph, _state)))
TOOL_FILES.append(("connsetting/res", "icon128.bmp", connsetting_icon))


# --- the spreadsheet add-in's toolbar (RSSZentiq/calc/images/) ---------------------------------------

# Calc shows an extension's toolbar pictures as they are declared (16 x 16 PNG with alpha), on
# the toolbar's own light or dark ground, so each glyph has a dark outline or a solid plate.
ADDIN_IMAGES_DIR = os.path.join(os.path.dirname(RESOURCES), "RSSZentiq", "calc", "images")
ADDIN_INK = (40, 44, 52)
ADDIN_GREEN = (30, 140, 70)
ADDIN_BLUE = (40, 110, 200)
ADDIN_ORANGE = (222, 128, 32)


def addin_function():
    """関数入力: a sheet with an "f" on it."""
    c = Canvas(16, 16, alpha=0.0)
    c.round_rect(1.5, 1.5, 14.5, 14.5, 1.5, (250, 250, 250))
    c.round_frame(1.5, 1.5, 14.5, 14.5, 1.5, 1.0, ADDIN_INK)
    c.ring(10.0, 5.6, 2.6, 1.4, ADDIN_GREEN, 20, 180)
    c.line(7.4, 5.6, 7.4, 12.8, 1.4, ADDIN_GREEN)
    c.line(5.0, 8.2, 10.0, 8.2, 1.2, ADDIN_GREEN)
    return c


def addin_order():
    """注文できます。: a coin with a rising arrow (orders may be placed)."""
    c = Canvas(16, 16, alpha=0.0)
    c.circle(8.0, 8.0, 7.0, ADDIN_ORANGE)
    c.ring(8.0, 8.0, 7.0, 6.0, (150, 80, 10))
    c.line(4.6, 11.2, 10.6, 5.2, 1.6, (255, 255, 255))
    c.polygon([(11.8, 4.0), (11.8, 8.4), (7.4, 4.0)], (255, 255, 255))
    return c


def addin_refresh():
    """更新: a circular arrow."""
    c = Canvas(16, 16, alpha=0.0)
    c.ring(8.0, 8.5, 6.4, 4.2, ADDIN_BLUE, 120, 420)
    c.polygon([(2.0, 2.2), (8.2, 2.2), (3.0, 8.2)], ADDIN_BLUE)
    return c


def addin_connection():
    """接続: two linked rings (connected to the program)."""
    c = Canvas(16, 16, alpha=0.0)
    c.ring(5.6, 8.0, 4.6, 2.8, ADDIN_BLUE)
    c.ring(10.4, 8.0, 4.6, 2.8, ADDIN_GREEN)
    c.ring(5.6, 8.0, 4.6, 2.8, ADDIN_BLUE, 300, 60)
    return c


def addin_messages():
    """メッセージ表示: a speech balloon."""
    c = Canvas(16, 16, alpha=0.0)
    c.round_rect(1.0, 1.5, 15.0, 11.0, 3.0, (255, 255, 255))
    c.round_frame(1.0, 1.5, 15.0, 11.0, 3.0, 1.0, ADDIN_INK)
    c.polygon([(4.0, 10.0), (8.0, 10.0), (3.2, 15.0)], ADDIN_BLUE)
    for x in (5.0, 8.0, 11.0):
        c.circle(x, 6.2, 1.1, ADDIN_BLUE)
    return c


# (file name, drawing), written as RGBA PNG; the names are the toolbar's picture files.
ADDIN_FILES = [("func.png", addin_function), ("orderon.png", addin_order),
               ("refresh.png", addin_refresh), ("neton.png", addin_connection),
               ("messege_ok.png", addin_messages)]


# --- chart cursors (Image/chart/) ----------------------------------------------------------------

# The chart library's cursors, by resource id: (hot spot, drawing). Each is a 32 x 32 PNG with an
# alpha channel whose text "HotSpot" holds the hot spot as "x,y".
def _cursor_outlined(shapes, fill, outline=(0, 0, 0)):
    """Polygons filled with fill and outlined in one pixel of outline, on a clear 32 x 32."""
    c = Canvas(32, 32, alpha=0.0)
    for points in shapes:
        c.polygon(points, fill)
    for points in shapes:
        c.polyline(points + [points[0]], 1.0, outline)
    return c


def cursor_resize_horizontal():
    cx, cy = 9.5, 6.5
    return _cursor_outlined([[(0.5, cy), (6, cy - 5.5), (6, cy - 1.5), (13, cy - 1.5),
                              (13, cy - 5.5), (18.5, cy), (13, cy + 5.5), (13, cy + 1.5),
                              (6, cy + 1.5), (6, cy + 5.5)]], (255, 255, 255))


def cursor_split():
    cx, cy = 9.5, 9.5
    up = [(cx, 0.5), (cx + 4.5, 5), (cx + 1.5, 5), (cx + 1.5, 6), (cx - 1.5, 6), (cx - 1.5, 5),
          (cx - 4.5, 5)]
    down = [(x, 2 * cy - y) for x, y in up]
    bar_top = [(0.5, 5.5), (18.5, 5.5), (18.5, 9), (0.5, 9)]
    bar_bottom = [(x, 2 * cy - y) for x, y in bar_top]
    return _cursor_outlined([up, down, bar_top, bar_bottom], (255, 255, 255))


def cursor_move():
    cx, cy = 9.5, 9.5
    # One arm from the shaft corner on its left to the one on its right, turned a quarter at a
    # time around the centre.
    arm = [(-1.5, -1.5), (-1.5, -5.5), (-4, -5.5), (0, -9), (4, -5.5), (1.5, -5.5)]
    points = []
    for k in range(4):
        for dx, dy in arm:
            for _ in range(k):
                dx, dy = -dy, dx
            points.append((cx + dx, cy + dy))
    return _cursor_outlined([points], (52, 132, 230))


def cursor_hand():
    c = Canvas(32, 32, alpha=0.0)
    parts = [(10.5, 0.5, 14.5, 15, 2.0), (14.5, 8.5, 17.5, 15, 1.5), (17.5, 9.5, 20.5, 15, 1.5),
             (20.5, 10.5, 23.5, 16, 1.5), (8.5, 12, 23.5, 25.5, 4.0)]
    for x0, y0, x1, y1, r in parts:
        c.round_rect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, r + 1, (0, 0, 0))
    c.line(5.5, 14.5, 10.5, 20.5, 5.0, (0, 0, 0))
    for x0, y0, x1, y1, r in parts:
        c.round_rect(x0, y0, x1, y1, r, (255, 255, 255))
    c.line(5.5, 14.5, 10.5, 20.5, 3.0, (255, 255, 255))
    for x in (14.5, 17.5, 20.5):
        c.line(x, 12, x, 15, 0.8, (90, 90, 90))
    return c


def cursor_blank():
    return Canvas(32, 32, alpha=0.0)


CHART_CURSORS = {
    130: ((12, 1), cursor_hand),
    134: ((9, 9), cursor_split),
    150: ((9, 6), cursor_resize_horizontal),
    151: ((9, 9), cursor_move),
    5047: ((15, 16), cursor_blank),
}


def cursor_png(c, hot_spot):
    """An RGBA PNG with the hot spot as its text "HotSpot"."""
    raw = bytearray()
    for y in range(c.h):
        raw.append(0)
        for x in range(c.w):
            a = max(0, min(255, int(round(c.px[y][x][3] * 255))))
            raw += bytes(c.rgb_bytes(x, y) if a else (0, 0, 0)) + bytes((a,))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", c.w, c.h, 8, 6, 0, 0, 0)) +
            chunk(b"tEXt", b"HotSpot\0" + ("%d,%d" % hot_spot).encode("ascii")) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))



# The chart bottom bar's button strip (bitmap 217): 14 x 14 cells, 10 to a row, drawn in dark
# ink on a clear ground so they read on the bar's grey face.
def chart_toolbar_strip():
    ink, blue, red = (40, 44, 52), (40, 90, 200), (200, 40, 40)
    c = Canvas(140, 28, alpha=0.0)

    def cell(i):
        return (i % 10) * 14, (i // 10) * 14

    def lens(x, y, colour):
        c.ring(x + 5.5, y + 5.5, 4.5, 3.0, colour)
        c.line(x + 8.5, y + 8.5, x + 12.5, y + 12.5, 2.0, colour)

    x, y = cell(0)  # magnification lock: a lens with a bar
    lens(x, y, ink)
    c.fill_rect(x + 3, y + 5, x + 9, y + 7, blue)
    x, y = cell(1)  # basic view: arrows out to both ends
    c.line(x + 1, y + 7, x + 13, y + 7, 1.2, ink)
    c.polygon([(x + 0.5, y + 7), (x + 4, y + 3.5), (x + 4, y + 10.5)], ink)
    c.polygon([(x + 13.5, y + 7), (x + 10, y + 3.5), (x + 10, y + 10.5)], ink)
    for i, side in ((2, False), (12, True)):  # indicator style: stacked / side by side panes
        x, y = cell(i)
        c.round_frame(x + 1, y + 1, x + 13, y + 13, 1, 1.2, ink)
        if side:
            c.line(x + 7, y + 1.5, x + 7, y + 12.5, 1.2, ink)
        else:
            c.line(x + 1.5, y + 8, x + 12.5, y + 8, 1.2, ink)
        c.polyline([(x + 2.5, y + 6), (x + 5, y + 3.5), (x + 7.5, y + 5), (x + 11.5, y + 2.5)],
                   1.0, blue)
    for i, marks in ((3, 0), (13, 1), (14, 2)):  # index setting and its min/max options
        x, y = cell(i)
        c.line(x + 9, y + 1, x + 9, y + 13, 1.2, ink)
        for k in range(4):
            c.line(x + 9, y + 2 + k * 3.3, x + 12.5, y + 2 + k * 3.3, 1.0, ink)
        if marks >= 1:
            c.polygon([(x + 1, y + 5), (x + 4, y + 1), (x + 7, y + 5)], red)
        if marks >= 2:
            c.polygon([(x + 1, y + 9), (x + 4, y + 13), (x + 7, y + 9)], blue)
    x, y = cell(4)  # reverse: arrows up and down
    c.polygon([(x + 4, y + 0.5), (x + 7.5, y + 5), (x + 0.5, y + 5)], ink)
    c.line(x + 4, y + 4, x + 4, y + 13, 1.4, ink)
    c.polygon([(x + 10, y + 13.5), (x + 13.5, y + 9), (x + 6.5, y + 9)], red)
    c.line(x + 10, y + 1, x + 10, y + 10, 1.4, red)
    x, y = cell(5)  # line style
    for k, w in enumerate((1.0, 2.0, 3.0)):
        c.line(x + 1, y + 3 + k * 4, x + 13, y + 3 + k * 4, w, ink)
    x, y = cell(6)  # colour
    for k, colour in enumerate((red, (40, 160, 60), blue, (230, 180, 30))):
        cx, cy = x + 1 + (k % 2) * 7, y + 1 + (k // 2) * 7
        c.fill_rect(cx, cy, cx + 5, cy + 5, colour)
    x, y = cell(7)  # cross line
    c.line(x + 7, y + 0.5, x + 7, y + 13.5, 1.2, ink)
    c.line(x + 0.5, y + 7, x + 13.5, y + 7, 1.2, ink)
    c.ring(x + 7, y + 7, 3.5, 2.3, red)
    x, y = cell(8)  # reading glasses
    lens(x, y, blue)
    c.line(x + 3.5, y + 5.5, x + 7.5, y + 5.5, 1.2, blue)
    c.line(x + 5.5, y + 3.5, x + 5.5, y + 7.5, 1.2, blue)
    x, y = cell(9)  # data window
    c.round_frame(x + 1, y + 1, x + 13, y + 13, 1, 1.2, ink)
    c.fill_rect(x + 2, y + 2, x + 12, y + 4, blue)
    for k in range(3):
        c.line(x + 3, y + 6.5 + k * 2.3, x + 11, y + 6.5 + k * 2.3, 1.0, ink)
    x, y = cell(10)  # data list
    c.round_frame(x + 1, y + 1, x + 13, y + 13, 1, 1.2, ink)
    for k in range(3):
        c.line(x + 1.5, y + 4.5 + k * 3, x + 12.5, y + 4.5 + k * 3, 1.0, ink)
    c.line(x + 6, y + 1.5, x + 6, y + 12.5, 1.0, ink)
    x, y = cell(11)  # data tooltip
    c.round_rect(x + 1, y + 1, x + 13, y + 9.5, 2, (255, 250, 200))
    c.round_frame(x + 1, y + 1, x + 13, y + 9.5, 2, 1.1, ink)
    c.polygon([(x + 3.5, y + 9), (x + 3.5, y + 13.5), (x + 7.5, y + 9)], ink)
    c.line(x + 3.5, y + 4.5, x + 10.5, y + 4.5, 1.0, ink)
    return c


# The corporate-action marks (bitmap 5069): twelve 14 x 14 pictures in 16-pixel cells, each at
# (16 i + 1, 1) on an opaque tag ground, since the chart copies the cell as it is.
# 0 rights off, 1 dividend off, 2 rights-issue off, 3 par-value split or merge, 4 new listing or
# new shares, 5 no trading after the base price, 6 delisted, 7 not used, 8 interim dividend,
# 9 capital reduction, 10 company split, 11 mutual fund.
def chart_rights_strip():
    ground, ink = (255, 248, 214), (60, 50, 40)
    red, blue, green, orange = (200, 40, 40), (40, 90, 200), (40, 150, 60), (220, 130, 20)
    c = Canvas(192, 16, fill=(255, 255, 255))

    def cell(i):
        x, y = 16 * i + 1, 1
        c.fill_rect(x, y, x + 14, y + 14, ground)
        return x, y

    x, y = cell(0)  # rights off: a ticket with a notch cut off
    c.polygon([(x + 2, y + 3), (x + 12, y + 3), (x + 12, y + 11), (x + 2, y + 11)], blue)
    c.polygon([(x + 8, y + 3), (x + 12, y + 3), (x + 12, y + 7)], ground)
    c.line(x + 8, y + 3, x + 12, y + 7, 1.0, red)
    x, y = cell(1)  # dividend off: a coin with a bar
    c.circle(x + 7, y + 7, 5.2, orange)
    c.fill_rect(x + 4, y + 6, x + 10, y + 8, ground)
    x, y = cell(2)  # rights issue off: two tickets
    c.fill_rect(x + 1, y + 2, x + 9, y + 8, blue)
    c.fill_rect(x + 5, y + 6, x + 13, y + 12, green)
    x, y = cell(3)  # par value split or merge: arrows apart
    c.line(x + 7, y + 1.5, x + 7, y + 12.5, 1.2, ink)
    c.polygon([(x + 0.5, y + 7), (x + 4.5, y + 3.5), (x + 4.5, y + 10.5)], red)
    c.polygon([(x + 13.5, y + 7), (x + 9.5, y + 3.5), (x + 9.5, y + 10.5)], red)
    x, y = cell(4)  # new listing or shares: a star
    star = []
    for k in range(10):
        r = 6.0 if k % 2 == 0 else 2.6
        a = -math.pi / 2 + k * math.pi / 5
        star.append((x + 7 + r * math.cos(a), y + 7.3 + r * math.sin(a)))
    c.polygon(star, green)
    x, y = cell(5)  # no trading after the base price: pause bars
    c.fill_rect(x + 3, y + 2, x + 6, y + 12, ink)
    c.fill_rect(x + 8, y + 2, x + 11, y + 12, ink)
    x, y = cell(6)  # delisted: a cross
    c.line(x + 2.5, y + 2.5, x + 11.5, y + 11.5, 2.2, red)
    c.line(x + 11.5, y + 2.5, x + 2.5, y + 11.5, 2.2, red)
    cell(7)  # not used
    x, y = cell(8)  # interim dividend: half a coin
    c.circle(x + 7, y + 7, 5.2, orange)
    c.fill_rect(x + 7, y + 1, x + 13, y + 13, ground)
    c.ring(x + 7, y + 7, 5.2, 4.0, orange)
    x, y = cell(9)  # capital reduction: an arrow down
    c.line(x + 7, y + 1.5, x + 7, y + 9, 2.2, blue)
    c.polygon([(x + 2.5, y + 7.5), (x + 11.5, y + 7.5), (x + 7, y + 12.8)], blue)
    x, y = cell(10)  # company split: a fork
    c.line(x + 7, y + 12.5, x + 7, y + 7, 1.6, ink)
    c.line(x + 7, y + 7.5, x + 2.5, y + 2.5, 1.6, ink)
    c.line(x + 7, y + 7.5, x + 11.5, y + 2.5, 1.6, ink)
    c.circle(x + 2.5, y + 2.5, 1.6, green)
    c.circle(x + 11.5, y + 2.5, 1.6, blue)
    x, y = cell(11)  # mutual fund: a pie with a slice
    c.circle(x + 7, y + 7, 5.5, blue)
    c.polygon([(x + 7, y + 7), (x + 7, y + 1.5), (x + 10.9, y + 3.1), (x + 12.5, y + 7)], orange)
    return c


def chart_trend_strip():
    """5084: the trend bar's pictures, 16 x 16 cells in 10 columns by 2 rows, images 0-16 in the
    order of the bar: delete, delete all, trend line, line, horizontal, vertical, Fibonacci arc,
    fan, retracement, time zones, Gann fan up and down, pitchfork, regression line, Raff
    channel, three- and four-division lines."""
    ink, blue, red, green = (40, 44, 52), (40, 90, 200), (200, 40, 40), (40, 150, 70)
    c = Canvas(160, 32, alpha=0.0)

    def cell(i):
        return (i % 10) * 16, (i // 10) * 16

    def eraser(x, y, two):
        if two:
            c.line(x + 2, y + 4, x + 9, y + 4, 1.4, ink)
            c.line(x + 2, y + 7, x + 9, y + 2, 1.4, ink)
        c.polygon([(x + 4, y + 13), (x + 10, y + 7), (x + 14, y + 11), (x + 10, y + 15)], red)
        c.polygon([(x + 4, y + 13), (x + 7, y + 10), (x + 10, y + 13), (x + 8, y + 15)],
                  (240, 240, 240))
        if not two:
            c.line(x + 2, y + 9, x + 11, y + 2, 1.4, ink)

    x, y = cell(0)
    eraser(x, y, False)
    x, y = cell(1)
    eraser(x, y, True)
    c.line(x + 1, y + 1, x + 14, y + 14, 1.2, red)
    x, y = cell(2)  # trend line: a ray through two points
    c.line(x + 1.5, y + 13.5, x + 14.5, y + 2.5, 1.3, blue)
    c.circle(x + 4, y + 11.4, 1.7, ink)
    c.circle(x + 9, y + 7.1, 1.7, ink)
    x, y = cell(3)  # line segment
    c.line(x + 3, y + 12, x + 12, y + 4, 1.3, blue)
    c.circle(x + 3, y + 12, 1.7, ink)
    c.circle(x + 12, y + 4, 1.7, ink)
    x, y = cell(4)  # horizontal
    c.line(x + 1, y + 8, x + 15, y + 8, 1.4, blue)
    c.circle(x + 8, y + 8, 1.8, ink)
    x, y = cell(5)  # vertical
    c.line(x + 8, y + 1, x + 8, y + 15, 1.4, blue)
    c.circle(x + 8, y + 8, 1.8, ink)
    x, y = cell(6)  # Fibonacci arcs
    for r in (4.0, 7.0, 10.0):
        c.ring(x + 14, y + 14, r, r - 1.2, blue)
    x, y = cell(7)  # Fibonacci fan
    for ey in (2, 6, 10):
        c.line(x + 2, y + 14, x + 15, y + ey, 1.1, blue)
    x, y = cell(8)  # retracement
    for k, ly in enumerate((2, 5, 8, 11, 14)):
        c.line(x + 2, y + ly, x + 14, y + ly, 1.0, red if k in (0, 4) else blue)
    x, y = cell(9)  # time zones
    for lx in (2, 4, 7, 11, 15):
        c.line(x + lx, y + 1, x + lx, y + 15, 1.0, blue)
    for i, up in ((10, True), (11, False)):  # Gann fans
        x, y = cell(i)
        ox, oy = x + 2, (y + 14 if up else y + 2)
        for k in range(5):
            ex = x + 15 if k < 3 else x + 6 + k * 2
            ey = (y + 2 + k * 4 if up else y + 14 - k * 4) if k < 3 else (y + 1 if up else y + 15)
            c.line(ox, oy, ex, ey, 1.0, green if k == 2 else blue)
    x, y = cell(12)  # pitchfork
    c.line(x + 2, y + 8, x + 14, y + 8, 1.1, blue)
    c.line(x + 7, y + 3, x + 15, y + 3, 1.1, blue)
    c.line(x + 7, y + 13, x + 15, y + 13, 1.1, blue)
    c.line(x + 7, y + 3, x + 7, y + 13, 1.1, ink)
    x, y = cell(13)  # regression line
    for k, (px, py) in enumerate(((3, 12), (5, 9), (8, 10), (10, 6), (13, 5))):
        c.circle(x + px, y + py, 1.2, ink)
    c.line(x + 1, y + 13, x + 15, y + 3, 1.2, red)
    x, y = cell(14)  # Raff channel
    for d in (-4, 0, 4):
        c.line(x + 1, y + 12 + d, x + 15, y + 5 + d, 1.1, red if d == 0 else blue)
    for i, n in ((15, 3), (16, 4)):  # three- and four-division lines
        x, y = cell(i)
        for k in range(n + 1):
            ly = y + 2 + k * 12 / n
            c.line(x + 2, ly, x + 14, ly, 1.0, red if 0 < k < n else blue)
    return c


def chart_symbol_cells():
    """The 25 symbols of the symbol tool as (glyph, mask) pictures of 5 x 5 cells of 16 x 14:
    5080 the glyphs on black, 5079 their masks (black where a glyph is, white elsewhere), so a
    glyph is drawn by AND with its mask and OR with the glyph."""
    glyph = Canvas(80, 70, fill=(0, 0, 0))
    mask = Canvas(80, 70, fill=(255, 255, 255))
    red, blue, green, gold, ink = (220, 40, 40), (40, 90, 220), (30, 160, 70), (240, 180, 20), (
        60, 60, 70)
    white = (250, 250, 250)

    def star(cx, cy, r_out, r_in, n=5):
        pts = []
        for k in range(2 * n):
            r = r_out if k % 2 == 0 else r_in
            a = math.pi / 2 + k * math.pi / n
            pts.append((cx + r * math.cos(a), cy - r * math.sin(a)))
        return pts

    def both(method, *args, colour):
        getattr(glyph, method)(*args, colour)
        getattr(mask, method)(*args, (0, 0, 0))

    shapes = []
    for colour in (red, blue, green, gold, ink):
        shapes.append(("circle", colour))
    for colour in (red, blue, green, gold, ink):
        shapes.append(("star", colour))
    for colour in (red, blue, green, gold, ink):
        shapes.append(("up" if colour in (red, green, ink) else "down", colour))
    for colour in (red, blue, green, gold, ink):
        shapes.append(("flag", colour))
    shapes += [("check", green), ("cross", red), ("diamond", blue), ("square", gold),
               ("excl", red)]
    for n, (kind, colour) in enumerate(shapes):
        x, y = 16 * (n % 5), 14 * (n // 5)
        cx, cy = x + 8, y + 7
        if kind == "circle":
            both("circle", cx, cy, 5.5, colour=colour)
            glyph.circle(cx - 1.5, cy - 1.5, 1.6, mix(colour, white, 0.6))
        elif kind == "star":
            both("polygon", star(cx, cy + 0.5, 6.5, 2.8), colour=colour)
        elif kind == "up":
            both("polygon", [(cx, y + 1), (x + 14, y + 8), (x + 10.5, y + 8), (x + 10.5, y + 13),
                             (x + 5.5, y + 13), (x + 5.5, y + 8), (x + 2, y + 8)], colour=colour)
        elif kind == "down":
            both("polygon", [(cx, y + 13), (x + 14, y + 6), (x + 10.5, y + 6), (x + 10.5, y + 1),
                             (x + 5.5, y + 1), (x + 5.5, y + 6), (x + 2, y + 6)], colour=colour)
        elif kind == "flag":
            both("line", x + 4, y + 1, x + 4, y + 13, 1.4, colour=ink)
            both("polygon", [(x + 4.5, y + 1.5), (x + 14, y + 4.5), (x + 4.5, y + 8)],
                 colour=colour)
        elif kind == "check":
            both("polyline", [(x + 2.5, y + 7), (x + 6, y + 11), (x + 13.5, y + 2.5)], 2.4,
                 colour=colour)
        elif kind == "cross":
            both("line", x + 3, y + 2, x + 13, y + 12, 2.4, colour=colour)
            both("line", x + 13, y + 2, x + 3, y + 12, 2.4, colour=colour)
        elif kind == "diamond":
            both("polygon", [(cx, y + 0.5), (x + 14.5, cy), (cx, y + 13.5), (x + 1.5, cy)],
                 colour=colour)
        elif kind == "square":
            both("round_rect", x + 2.5, y + 1.5, x + 13.5, y + 12.5, 2, colour=colour)
        elif kind == "excl":
            both("circle", cx, cy, 6.2, colour=colour)
            glyph.line(cx, y + 3, cx, y + 8.5, 1.8, white)
            glyph.circle(cx, y + 10.8, 1.1, white)
    return glyph, mask


def rgba_png(c):
    """An RGBA PNG of the canvas."""
    raw = bytearray()
    for y in range(c.h):
        raw.append(0)
        for x in range(c.w):
            a = max(0, min(255, int(round(c.px[y][x][3] * 255))))
            raw += bytes(c.rgb_bytes(x, y) if a else (0, 0, 0)) + bytes((a,))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", c.w, c.h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))

# Files the program names directly (not through ImageInfo.dat), all shared.
EXTRA_FILES = [
    ("logo_back.bmp", mdi_background),
    ("icon_clock.bmp", status_icon("clock")),
    ("icon_net.bmp", status_icon("net")),
    ("icon_down.bmp", status_icon("down")),
    ("icon_torihiki.bmp", status_icon("torihiki")),
    ("icon_kyoseiOshirase.bmp", status_icon("oshirase")),
    ("icon_kyoseirenraku.bmp", status_icon("renraku")),
]


def has_alpha(c):
    return any(p[3] < 0.999 for row in c.px for p in row)


def write_bmp(path, canvas):
    with open(path, "wb") as out:
        out.write(canvas.bmp(with_alpha=has_alpha(canvas)))


def ico(sizes):
    """An .ico file with one 32-bit entry per size."""
    images = []
    for size in sizes:
        c = program_icon(size)
        xor = bytearray()
        for y in range(size - 1, -1, -1):
            for x in range(size):
                r, g, b = c.rgb_bytes(x, y)
                xor += bytes((b, g, r, max(0, min(255, int(round(c.px[y][x][3] * 255))))))
        and_row = ((size + 31) // 32) * 4
        mask = bytearray()
        for y in range(size - 1, -1, -1):
            row = bytearray(and_row)
            for x in range(size):
                if c.px[y][x][3] < 0.5:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += row
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask),
                             0, 0, 0, 0)
        images.append(header + bytes(xor) + bytes(mask))
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


IMAGE_INFO_HEADER = """\
// 画像テーブル (resources/tools/make_images.py が書き出す。手で編集しないこと)
// 書式 「画像番号」「テーマ別 1 / 共通 0」「キー (通貨ペア)」「ファイル名」 をコロンで区切る
// テーマ別の画像は Image/<テーマ番号>/、共通の画像は Image/ にある
"""


def contact_sheet(items, ground, scale=2, columns=8):
    """All pictures on one sheet, each on the given ground, for looking at them."""
    cell_w = max(c.w for _, c in items) * scale + 8
    cell_h = max(c.h for _, c in items) * scale + 8
    rows = (len(items) + columns - 1) // columns
    sheet = Canvas(cell_w * columns, cell_h * rows, ground)
    for n, (_, c) in enumerate(items):
        ox, oy = (n % columns) * cell_w + 4, (n // columns) * cell_h + 4
        for y in range(c.h * scale):
            for x in range(c.w * scale):
                p = c.px[y // scale][x // scale]
                sheet.blend(ox + x, oy + y, p[:3], p[3])
    return sheet


def stretch(c, w, h):
    out = Canvas(w, h, alpha=0.0)
    for y in range(h):
        for x in range(w):
            out.px[y][x] = list(c.px[y * c.h // h][x * c.w // w])
    return out


def mockup(theme, pictures):
    """A caption and a rate panel put together from the pictures, to judge them in place."""
    t = THEMES[theme]
    w, h = 300, 230
    sheet = Canvas(w, h, t["form"])
    for x0, idx in ((0, 1), (6, 3), (w - 6, 5)):
        piece = pictures[idx]
        width = w - 12 if idx == 3 else piece.w
        sheet.paste(stretch(piece, width, CAPTION_H), x0, 0)
    sheet.paste(pictures[30], 5, 4)
    x = w - 4
    for idx in (7, 13, 10, 19, 25):
        x -= CAPTION_BUTTON[0] + 2
        sheet.paste(pictures[idx], x, 3)
    top = CAPTION_H + 30
    f = 2
    b = 20 * f
    label, price = pictures[b + 303], pictures[b + 304]
    left = (w - 271) // 2
    sheet.paste(label, left, top)
    sheet.paste(price, left, top + label.h)
    sheet.paste(pictures[b + 309], left + 137, top)
    sheet.paste(pictures[b + 310], left + 137, top + label.h)
    sp = pictures[380 + f]
    sheet.paste(sp, left + 116, top + label.h + (price.h - sp.h) // 2)
    sheet.paste(stretch(pictures[400 + 4 * f], w - 20, pictures[400 + 4 * f].h), 10,
                top + label.h + price.h + 8)
    y = top + label.h + price.h + 26
    for i, idx in enumerate((100, 101, 102, 109)):
        sheet.paste(stretch(pictures[idx], 66, 24), 10 + i * 70, y)
    sheet.paste(pictures[131 + 3 * f], 10, y + 32)
    sheet.paste(pictures[133 + 3 * f], w - 10 - pictures[133 + 3 * f].w, y + 32)
    return sheet


# The chart's order and position mark icons (bitmaps 8012, 8022, 8026, 8028): clear ground,
# cells 16 high. 8012: 4 cells of 32 to a row: 0-3 orders (red up for buy, blue down for sell; filled new,
# outlined settle) in the left 24 pixels, 4/5 buy and sell positions, 6/7 the doubled boxes of
# merged positions. 8022: 16-pixel cells: 8/9 orders above and below (arrows marked O), 10/11
# positions (marked P), 12/13 the cancel bin and its highlight, 14/15 cancel-all (marked A).
# 8026: five cells to a row: profit levels 1-5 (yellow discs), loss levels 1-5 (grey discs),
# the level told by its count of dots; 8028 is its mask.
def chart_mark_strips():
    red, blue, ink, white = (220, 40, 40), (40, 80, 220), (30, 30, 36), (255, 255, 255)
    orders = Canvas(128, 32, alpha=0.0)
    for i in range(8):
        x, y = (i % 4) * 32, (i // 4) * 16
        buy = i % 2 == 0
        colour = red if buy else blue
        if i < 4:
            points = ([(x + 12, y + 1.5), (x + 21.5, y + 14.5), (x + 2.5, y + 14.5)] if buy else
                      [(x + 12, y + 14.5), (x + 21.5, y + 1.5), (x + 2.5, y + 1.5)])
            orders.polygon(points, colour)
            if i >= 2:  # settle orders: outlined
                inner = ([(x + 12, y + 5), (x + 17.5, y + 12.5), (x + 6.5, y + 12.5)] if buy else
                         [(x + 12, y + 11), (x + 17.5, y + 3.5), (x + 6.5, y + 3.5)])
                orders.polygon(inner, white)
        else:
            width = 24 if i < 6 else 32
            orders.round_rect(x + 1, y + 1, x + width - 1, y + 15, 2, colour)
            orders.round_frame(x + 1, y + 1, x + width - 1, y + 15, 2, 1.0, ink)
            orders.fill_rect(x + 5, y + 7, x + width - 5, y + 9, white)
            if i >= 6:
                orders.line(x + 16, y + 2, x + 16, y + 14, 1.0, white)
    extras = Canvas(64, 32, alpha=0.0)

    def arrow(x, y, up, colour):
        if up:
            extras.polygon([(x + 8, y + 0.5), (x + 15, y + 7), (x + 1, y + 7)], colour)
        else:
            extras.polygon([(x + 8, y + 15.5), (x + 15, y + 9), (x + 1, y + 9)], colour)

    for i in range(8):
        x, y = (i % 4) * 16, (i // 4) * 16
        icon = i + 8
        if icon <= 11:
            up = icon in (8, 10)
            arrow(x, y, up, red if icon <= 9 else blue)
            ly = y + 9 if up else y + 1
            if icon <= 9:  # O
                extras.ring(x + 8, ly + 3, 3.2, 1.8, red)
            else:  # P
                extras.line(x + 6, ly, x + 6, ly + 6.5, 1.4, blue)
                extras.ring(x + 8, ly + 2, 2.4, 1.2, blue)
        else:
            hot = icon in (13, 15)
            ground = (255, 220, 90) if hot else (235, 235, 240)
            extras.round_rect(x + 0.5, y + 0.5, x + 15.5, y + 15.5, 2, ground)
            extras.round_frame(x + 0.5, y + 0.5, x + 15.5, y + 15.5, 2, 1.0, ink)
            extras.fill_rect(x + 4, y + 5, x + 12, y + 14, (120, 120, 130))
            extras.fill_rect(x + 3, y + 3, x + 13, y + 5, ink)
            extras.fill_rect(x + 6, y + 2, x + 10, y + 3, ink)
            if icon >= 14:  # A
                extras.line(x + 8, y + 6, x + 5.5, y + 13, 1.2, white)
                extras.line(x + 8, y + 6, x + 10.5, y + 13, 1.2, white)
                extras.line(x + 6.5, y + 10.5, x + 9.5, y + 10.5, 1.0, white)
    profits = Canvas(80, 32, alpha=0.0)
    for i in range(10):
        x, y = (i % 5) * 16, (i // 5) * 16
        disc = (245, 200, 30) if i < 5 else (150, 150, 158)
        profits.circle(x + 8, y + 8, 7.3, disc)
        profits.ring(x + 8, y + 8, 7.5, 6.6, ink)
        level = i % 5 + 1
        for k in range(level):
            profits.circle(x + 8 - (level - 1) * 1.5 + k * 3, y + 8, 1.2, ink)
    # 8028: the mask of 8026 for pictures drawn without alpha (AND with the mask, then OR with
    # the picture): black where a disc covers its cell, white where the ground shows through.
    mask = Canvas(80, 32, fill=(255, 255, 255))
    for y in range(32):
        for x in range(80):
            level = round(255 * (1.0 - profits.px[y][x][3]))
            mask.px[y][x][:3] = [level, level, level]
    return [(8012, orders), (8022, extras), (8026, profits), (8028, mask)]


# The chart list control's caption check images (picture 5076): three 16 x 16 cells on magenta,
# the transparent colour: 0 empty, 1 an empty box, 2 the box with a check mark. Whole pixels only,
# so the box stays crisp at its one size.
def chart_list_check_images():
    magenta, ink, face, tick = (255, 0, 255), (64, 70, 80), (255, 255, 255), (20, 24, 30)
    c = Canvas(48, 16, fill=magenta)
    for cell in (1, 2):
        x = cell * 16
        c.fill_rect(x + 2, 2, x + 14, 14, ink)
        c.fill_rect(x + 3, 3, x + 13, 13, face)
        if cell == 2:
            for px, py in [(4, 7), (5, 8), (6, 9), (7, 8), (8, 7), (9, 6),
                           (10, 5), (11, 4)]:
                c.fill_rect(x + px, py, x + px + 1, py + 3, tick)
    return c


def main(argv):
    preview = None
    if len(argv) >= 2 and argv[0] == "--preview":
        preview = argv[1]
        os.makedirs(preview, exist_ok=True)
    image_dir = os.path.join(RESOURCES, "Image")
    for theme in THEMES:
        os.makedirs(os.path.join(image_dir, str(theme)), exist_ok=True)
    table = build_table()
    indexes = [entry[0] for entry in table]
    assert len(indexes) == len(set(indexes)), "an image index is defined twice"
    drawn = {theme: [] for theme in THEMES}
    shared = []
    for index, themed, key, name, draw in table:
        if themed:
            for theme, colors in THEMES.items():
                canvas = draw(colors)
                write_bmp(os.path.join(image_dir, str(theme), name), canvas)
                drawn[theme].append((index, canvas))
        else:
            canvas = draw(THEMES[0])
            write_bmp(os.path.join(image_dir, name), canvas)
            shared.append((index, canvas))
    for name, draw in EXTRA_FILES:
        canvas = draw(THEMES[0])
        write_bmp(os.path.join(image_dir, name), canvas)
        shared.append((name, canvas))
    tool_items = []
    for folder, name, draw in TOOL_FILES:
        os.makedirs(os.path.join(TOOLS_DIR, folder), exist_ok=True)
        canvas = draw(THEMES[1])
        write_bmp(os.path.join(TOOLS_DIR, folder, name), canvas)
        tool_items.append((name, canvas))
    os.makedirs(ADDIN_IMAGES_DIR, exist_ok=True)
    addin_items = []
    for name, draw in ADDIN_FILES:
        canvas = draw()
        with open(os.path.join(ADDIN_IMAGES_DIR, name), "wb") as out:
            out.write(rgba_png(canvas))
        addin_items.append((name, canvas))
    chart_dir = os.path.join(image_dir, "chart")
    os.makedirs(chart_dir, exist_ok=True)
    chart_items = []
    for resource, (hot_spot, draw) in sorted(CHART_CURSORS.items()):
        canvas = draw()
        with open(os.path.join(chart_dir, "cursor%d.png" % resource), "wb") as out:
            out.write(cursor_png(canvas, hot_spot))
        chart_items.append((resource, canvas))
    strip = chart_toolbar_strip()
    with open(os.path.join(chart_dir, "toolbar217.png"), "wb") as out:
        out.write(rgba_png(strip))
    chart_items.append((217, strip))
    rights = chart_rights_strip()
    with open(os.path.join(chart_dir, "rights5069.png"), "wb") as out:
        out.write(rgba_png(rights))
    chart_items.append((5069, rights))
    for resource, marks in chart_mark_strips():
        with open(os.path.join(chart_dir, "mark%d.png" % resource), "wb") as out:
            out.write(rgba_png(marks))
        chart_items.append((resource, marks))
    trend = chart_trend_strip()
    with open(os.path.join(chart_dir, "toolbar5084.png"), "wb") as out:
        out.write(rgba_png(trend))
    chart_items.append((5084, trend))
    glyphs, masks = chart_symbol_cells()
    for resource, picture in ((5080, glyphs), (5079, masks)):
        with open(os.path.join(chart_dir, "symbol%d.png" % resource), "wb") as out:
            out.write(rgba_png(picture))
        chart_items.append((resource, picture))
    checks = chart_list_check_images()
    write_bmp(os.path.join(chart_dir, "check5076.bmp"), checks)
    chart_items.append((5076, checks))
    with open(os.path.join(image_dir, "varenda.ico"), "wb") as out:
        out.write(ico([16, 24, 32, 48]))
    lines = [IMAGE_INFO_HEADER]
    for index, themed, key, name, _ in sorted(table, key=lambda e: e[0]):
        lines.append("%d:%d:%s:%s\n" % (index, 1 if themed else 0, key, name))
    with open(os.path.join(RESOURCES, "Data", "ImageInfo.dat"), "w", encoding="utf-8",
              newline="\n") as out:
        out.write("".join(lines))
    if preview:
        for theme, items in drawn.items():
            small = [(i, c) for i, c in items if c.w <= 64]
            large = [(i, c) for i, c in items if c.w > 64]
            for label, group, columns in (("small", small, 12), ("large", large, 4)):
                sheet = contact_sheet(group, THEMES[theme]["form"], 2, columns)
                with open(os.path.join(preview, "theme%d_%s.png" % (theme, label)), "wb") as out:
                    out.write(sheet.png())
        for theme, items in drawn.items():
            with open(os.path.join(preview, "theme%d_mockup.png" % theme), "wb") as out:
                out.write(contact_sheet([(0, mockup(theme, dict(items)))], (0, 0, 0), 2, 1).png())
        sheet = contact_sheet(shared, (128, 128, 128), 2, 6)
        with open(os.path.join(preview, "shared.png"), "wb") as out:
            out.write(sheet.png())
        for ground, label in (((30, 32, 36), "dark"), ((236, 238, 241), "light")):
            sheet = contact_sheet(chart_items, ground, 4, 5)
            with open(os.path.join(preview, "chart_cursors_%s.png" % label), "wb") as out:
                out.write(sheet.png())
        sheet = contact_sheet(tool_items, (200, 200, 200), 2, 4)
        with open(os.path.join(preview, "tools.png"), "wb") as out:
            out.write(sheet.png())
        for ground, label in (((239, 239, 239), "light"), ((50, 52, 56), "dark")):
            sheet = contact_sheet(addin_items, ground, 6, 5)
            with open(os.path.join(preview, "addin_toolbar_%s.png" % label), "wb") as out:
                out.write(sheet.png())
    print("%d pictures, %d files" % (len(table), sum(2 if e[1] else 1 for e in table) +
                                      len(EXTRA_FILES) + 1 + len(TOOL_FILES) +
                                      len(CHART_CURSORS) + len(ADDIN_FILES)))


if __name__ == "__main__":
    main(sys.argv[1:])
