#!/usr/bin/env python3
"""Writes resources/Data/Menu.dat, the menu definition, from menu_table.tsv beside this script.

Menu.dat is a fixed-column file in CP932: every record is one line whose fields sit at fixed byte
columns, a double-byte character taking two columns. The table is UTF-8 and easy to edit; this
script encodes each field to CP932, checks that it fits its columns and pads it with spaces.

    python3 resources/tools/make_menu_dat.py                  # rewrite resources/Data/Menu.dat
    python3 resources/tools/make_menu_dat.py --output FILE    # write elsewhere

The script refuses the table (exit status 1, with the line and the reason) when a field does not
fit, a text has no CP932 form, a number is not four digits or appears twice, a kind or placement is
unknown, a record names a parent pop-up that does not come before it, or a module name is not a
screen library file name ("ScrNNNN.dll").
"""

import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "menu_table.tsv")
OUTPUT = os.path.join(os.path.dirname(HERE), "Data", "Menu.dat")

# (name, width in bytes), in column order.
FIELDS = [
    ("number", 4),
    ("parent", 4),
    ("kind", 1),
    ("placement", 1),
    ("tab", 2),
    ("menu text", 35),
    ("window title", 35),
    ("module", 20),
    ("sizing", 1),
    ("single", 1),
    ("font button", 1),
]
KINDS = {"P", "M", "S", "H"}
PLACEMENTS = {"", "N", "T", "B", "D"}
SCREEN_PLACEMENTS = {"N", "T", "B", "D"}
MODULE = re.compile(r"^Scr[0-9]{4}\.dll$")
NUMBER = re.compile(r"^[0-9]{4}$")


class TableError(Exception):
    pass


def read_table(path):
    records = []
    with open(path, encoding="utf-8") as table:
        for line_no, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            values = line.split("\t")
            if len(values) != len(FIELDS):
                raise TableError(f"line {line_no}: {len(values)} fields, expected {len(FIELDS)}")
            record = {name: ("" if value == "-" else value)
                      for (name, _), value in zip(FIELDS, values)}
            record["line"] = line_no
            records.append(record)
    return records


def check(records):
    seen = {}
    for record in records:
        where = f"line {record['line']} ({record['number']})"
        if not NUMBER.match(record["number"]):
            raise TableError(f"{where}: the number must be four digits")
        if record["number"] in seen:
            raise TableError(f"{where}: number already used on line {seen[record['number']]['line']}")
        if record["kind"] not in KINDS:
            raise TableError(f"{where}: unknown kind {record['kind']!r}")
        if record["placement"] not in PLACEMENTS:
            raise TableError(f"{where}: unknown placement {record['placement']!r}")
        parent = record["parent"]
        if record["kind"] in ("M", "S") or (record["kind"] == "P" and parent):
            if parent not in seen or seen[parent]["kind"] != "P":
                raise TableError(f"{where}: parent {parent!r} is not a pop-up defined before it")
        is_screen = record["placement"] in SCREEN_PLACEMENTS
        if is_screen != bool(record["module"]):
            raise TableError(f"{where}: a screen needs a module, and only a screen has one")
        if record["module"] and not MODULE.match(record["module"]):
            raise TableError(f"{where}: module {record['module']!r} is not a screen library name")
        if record["kind"] == "H" and not is_screen:
            raise TableError(f"{where}: a hidden record must be a screen")
        if is_screen and not record["window title"]:
            raise TableError(f"{where}: a screen needs a window title")
        seen[record["number"]] = record


def encode(records):
    lines = []
    for record in records:
        line = b""
        for name, width in FIELDS:
            try:
                field = record[name].encode("cp932")
            except UnicodeEncodeError as error:
                raise TableError(f"line {record['line']}: {name} has no CP932 form: {error}")
            if len(field) > width:
                raise TableError(f"line {record['line']}: {name} {record[name]!r} takes "
                                 f"{len(field)} bytes, the column holds {width}")
            line += field.ljust(width, b" ")
        lines.append(line + b"\n")
    return b"".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--table", default=TABLE, help="table to read (default: %(default)s)")
    parser.add_argument("--output", default=OUTPUT, help="file to write (default: %(default)s)")
    arguments = parser.parse_args()
    try:
        records = read_table(arguments.table)
        check(records)
        data = encode(records)
    except TableError as error:
        print(f"{arguments.table}: {error}", file=sys.stderr)
        return 1
    temporary = arguments.output + ".tmp"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, arguments.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
