#!/usr/bin/env python3
"""Prints the cells of the first worksheet of an .xlsx, one "<cell name>\t<text>" line each in
the file's order, reading the package with zipfile and its XML with ElementTree only (no
spreadsheet library), so the chart export is checked by a reader that shares nothing with its
writer. Shared strings, inline strings and numbers are printed as their text."""

import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def text_of(node):
    return "".join(t.text or "" for t in node.iter(f"{{{NS['m']}}}t"))


def main(path):
    with zipfile.ZipFile(path) as z:
        shared = []
        if "xl/sharedStrings.xml" in z.namelist():
            root = ET.fromstring(z.read("xl/sharedStrings.xml"))
            shared = [text_of(si) for si in root.findall("m:si", NS)]
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    out = []
    for c in sheet.iter(f"{{{NS['m']}}}c"):
        kind = c.get("t")
        if kind == "s":
            value = shared[int(c.find("m:v", NS).text)]
        elif kind == "inlineStr":
            value = text_of(c.find("m:is", NS))
        else:
            v = c.find("m:v", NS)
            value = "" if v is None else v.text
        out.append(f"{c.get('r')}\t{value}")
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
