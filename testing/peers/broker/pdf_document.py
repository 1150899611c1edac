"""Agreement documents of the simulated broker as PDF files a viewer shows: an A4 page with the
document's title, its clauses and its dates, in the IPA Gothic face (fonts-ipafont-gothic),
embedded so that any viewer draws the Japanese text.

The face is embedded whole as a CID-keyed TrueType font (Identity-H, the glyph ids as CIDs);
the text carries a ToUnicode map, so a viewer can search and copy it. Only the standard library
is used: the font's cmap, hmtx, hhea and head tables are read here.
"""

import struct
import zlib

FONT_FILES = ("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
              "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf")
PAGE_WIDTH, PAGE_HEIGHT = 595, 842  # A4 in points
MARGIN = 56

_font_cache = {}


class TrueTypeFont:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        count = struct.unpack(">H", self.data[4:6])[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack(">4sIII", self.data[12 + 16 * i:28 + 16 * i])
            self.tables[tag.decode("latin-1")] = (offset, length)
        self.units = struct.unpack(">H", self._table("head")[18:20])[0]
        self.bbox = struct.unpack(">hhhh", self._table("head")[36:44])
        hhea = self._table("hhea")
        self.ascent, self.descent = struct.unpack(">hh", hhea[4:8])
        metrics = struct.unpack(">H", hhea[34:36])[0]
        hmtx = self._table("hmtx")
        self.advances = [struct.unpack(">H", hmtx[4 * i:4 * i + 2])[0] for i in range(metrics)]
        self.cmap = self._unicode_cmap()

    def _table(self, tag):
        offset, length = self.tables[tag]
        return self.data[offset:offset + length]

    def _unicode_cmap(self):
        """Code point -> glyph id from the format 4 (BMP) Unicode subtable."""
        cmap = self._table("cmap")
        count = struct.unpack(">H", cmap[2:4])[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
            if (platform, encoding) in ((3, 1), (0, 3)) and \
                    struct.unpack(">H", cmap[offset:offset + 2])[0] == 4:
                return self._format4(cmap, offset)
        raise ValueError("the font has no Unicode (format 4) character map")

    @staticmethod
    def _format4(cmap, offset):
        segments = struct.unpack(">H", cmap[offset + 6:offset + 8])[0] // 2

        def array(start):
            return struct.unpack(f">{segments}H", cmap[start:start + 2 * segments])

        ends = array(offset + 14)
        starts = array(offset + 16 + 2 * segments)
        deltas = array(offset + 16 + 4 * segments)
        range_at = offset + 16 + 6 * segments
        ranges = array(range_at)
        glyphs = {}
        for s in range(segments):
            for code in range(starts[s], ends[s] + 1):
                if code == 0xFFFF:
                    continue
                if ranges[s] == 0:
                    glyph = (code + deltas[s]) & 0xFFFF
                else:
                    at = range_at + 2 * s + ranges[s] + 2 * (code - starts[s])
                    glyph = struct.unpack(">H", cmap[at:at + 2])[0]
                    if glyph:
                        glyph = (glyph + deltas[s]) & 0xFFFF
                if glyph:
                    glyphs[code] = glyph
        return glyphs

    def advance(self, glyph):
        """Advance width in thousandths of an em."""
        units = self.advances[min(glyph, len(self.advances) - 1)]
        return units * 1000 // self.units


def _font():
    if "font" not in _font_cache:
        for path in FONT_FILES:
            try:
                font = TrueTypeFont(path)
            except FileNotFoundError:
                continue
            _font_cache["font"] = (font, zlib.compress(font.data, 6))
            break
        else:
            raise FileNotFoundError("no IPA Gothic font (fonts-ipafont-gothic) for the documents")
    return _font_cache["font"]


def _wrap(font, text, size, width):
    """Lines of `text` that fit `width` points at `size`, broken between characters."""
    lines, line, used = [], "", 0
    for ch in text:
        advance = font.advance(font.cmap.get(ord(ch), 0)) * size / 1000
        if line and used + advance > width:
            lines.append(line)
            line, used = "", 0
        line += ch
        used += advance
    if line:
        lines.append(line)
    return lines


def document(title, paragraphs, footer):
    """The bytes of a one-page PDF: `title` large at the top, then each paragraph (wrapped),
    then `footer`."""
    font, packed = _font()
    glyphs = {}
    ops = ["BT"]
    y = PAGE_HEIGHT - MARGIN - 20
    width = PAGE_WIDTH - 2 * MARGIN
    blocks = [(title, 18, 30)] + [(p, 10.5, 8) for p in paragraphs] + [(footer, 10.5, 0)]
    for text, size, gap in blocks:
        ops.append(f"/F1 {size} Tf")
        for line in _wrap(font, text, size, width):
            ids = [font.cmap.get(ord(ch), 0) for ch in line]
            for ch, glyph in zip(line, ids):
                glyphs.setdefault(glyph, ch)
            ops.append(f"1 0 0 1 {MARGIN} {y:.1f} Tm <{''.join(f'{g:04X}' for g in ids)}> Tj")
            y -= size * 1.6
        y -= gap
    ops.append("ET")
    content = zlib.compress("\n".join(ops).encode("ascii"))
    widths = " ".join(f"{g} [{font.advance(g)}]" for g in sorted(glyphs))
    to_unicode = _to_unicode(glyphs)
    scale = 1000 / font.units
    bbox = " ".join(str(int(v * scale)) for v in font.bbox)
    objects = [
        b"<</Type/Catalog/Pages 2 0 R>>",
        b"<</Type/Pages/Kids[3 0 R]/Count 1>>",
        f"<</Type/Page/Parent 2 0 R/MediaBox[0 0 {PAGE_WIDTH} {PAGE_HEIGHT}]"
        f"/Resources<</Font<</F1 4 0 R>>>>/Contents 5 0 R>>".encode("ascii"),
        b"<</Type/Font/Subtype/Type0/BaseFont/IPAGothic/Encoding/Identity-H"
        b"/DescendantFonts[6 0 R]/ToUnicode 9 0 R>>",
        _stream(content, b"/Filter/FlateDecode"),
        f"<</Type/Font/Subtype/CIDFontType2/BaseFont/IPAGothic"
        f"/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
        f"/FontDescriptor 7 0 R/DW 1000/W[{widths}]/CIDToGIDMap/Identity>>".encode("ascii"),
        f"<</Type/FontDescriptor/FontName/IPAGothic/Flags 4/FontBBox[{bbox}]/ItalicAngle 0"
        f"/Ascent {int(font.ascent * scale)}/Descent {int(font.descent * scale)}"
        f"/CapHeight {int(font.ascent * scale)}/StemV 80/FontFile2 8 0 R>>".encode("ascii"),
        _stream(packed, f"/Filter/FlateDecode/Length1 {len(font.data)}".encode("ascii")),
        _stream(to_unicode, b""),
    ]
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n".encode("ascii") + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode("ascii")
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode("ascii")
    out += (f"trailer\n<</Size {len(objects) + 1}/Root 1 0 R>>\nstartxref\n{xref}\n%%EOF\n"
            .encode("ascii"))
    return bytes(out)


def _stream(data, entries):
    return b"<<" + entries + f"/Length {len(data)}>>\nstream\n".encode("ascii") + data + \
        b"\nendstream"


def _to_unicode(glyphs):
    lines = ["/CIDInit /ProcSet findresource begin", "12 dict begin", "begincmap",
             "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>> def",
             "/CMapName/Adobe-Identity-UCS def", "/CMapType 2 def",
             "1 begincodespacerange", "<0000> <FFFF>", "endcodespacerange"]
    pairs = sorted(glyphs.items())
    for start in range(0, len(pairs), 100):
        chunk = pairs[start:start + 100]
        lines.append(f"{len(chunk)} beginbfchar")
        for glyph, ch in chunk:
            lines.append(f"<{glyph:04X}> <{ch.encode('utf-16-be').hex().upper()}>")
        lines.append("endbfchar")
    lines += ["endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"]
    return "\n".join(lines).encode("ascii")
