#!/usr/bin/python3
"""A list export as LibreOffice Calc shows it, for a person to look at and to check by hand.

    calc_render.py --soffice soffice --pictures DIR FILE.xlsx ...

Opens each exported workbook in a headless Calc (the spreadsheet host tests' Office, without an
extension), prints what Calc shows of its first rows (the texts as formatted, which cells hold
numbers, wrapped headers, the header row's height and hidden columns) and writes the sheet as
DIR/<file name>.png. The exports come from the list screens' export tests run with KX_RENDER_DIR
set.
"""
import argparse
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "RSSZentiq", "tests", "calc"))
import calc_office  # noqa: E402


class PlainOffice(calc_office.Office):
    """Calc with a throw-away profile and no extension."""

    def install(self, oxt):
        os.makedirs(self.profile, exist_ok=True)


def describe(document, rows=4):
    sheet = document.Sheets.getByIndex(0)
    used = sheet.createCursor()
    used.gotoEndOfUsedArea(False)
    columns = used.getRangeAddress().EndColumn + 1
    lines = ["B1: " + sheet.getCellByPosition(1, 0).getString()]
    header = sheet.getRows().getByIndex(1)
    lines.append("header row height %.1f mm" % (header.Height / 100.0))
    hidden = [c for c in range(columns) if not sheet.getColumns().getByIndex(c).IsVisible]
    lines.append("hidden columns: %s" % hidden)
    for r in range(1, 1 + rows):
        cells = []
        for c in range(columns):
            cell = sheet.getCellByPosition(c, r)
            kind = "n" if cell.getType().value == "VALUE" else "t"
            wrap = "w" if cell.IsTextWrapped else ""
            cells.append("%s[%s%s]" % (cell.getString().replace("\n", "/"), kind, wrap))
        lines.append(" | ".join(cells))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--soffice", default="soffice")
    parser.add_argument("--pictures", required=True)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        office = PlainOffice(args.soffice, folder, None)
        try:
            office.start(os.path.join(folder, "unused.sock"))
            for path in args.files:
                document = office.open(os.path.abspath(path))
                print("== " + os.path.basename(path))
                print(describe(document))
                name = os.path.splitext(os.path.basename(path))[0] + ".png"
                calc_office.export_png(document, os.path.join(args.pictures, name))
                document.close(True)
        finally:
            office.kill()


if __name__ == "__main__":
    main()
