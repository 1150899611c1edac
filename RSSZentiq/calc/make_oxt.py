#!/usr/bin/env python3
"""Builds the Calc extension (.oxt) from the function table and the extension's files.

    make_oxt.py --table functions.json --source <calc folder> --out RSSZentiq.oxt
                --unoidl-write <path> --types <types.rdb> [--types <offapi.rdb> ...] [--selfcheck]

From the table it writes the interface that declares the functions to Calc (compiled into a type
library with the SDK's unoidl-write) and the CalcAddIns.xcu that names the functions, their
arguments (help with the values a user may write) and category in the Function Wizard; the Python
component, its pythonpath modules and the toolbar and protocol handler files are copied as they
are. Functions marked "declare": false are left out; the host's self-check functions only go into
an extension built with --selfcheck (the host's own test).
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "pythonpath"))
import rssconvert  # noqa: E402

# Calc's add-in argument types as the interface declares them.
IDL_TYPES = {
    "text": "any",        # a text may arrive as a number when a cell holds one; converted in Python
    "number": "any",
    "date": "any",
    "any": "any",
    "reference": "com::sun::star::table::XCellRange",
    "table": "any",
}


def idl_text(table):
    module_path, interface = table["interface"].rsplit(".", 1)
    modules = module_path.split(".")
    lines = []
    for m in modules:
        lines.append("module %s {" % m)
    lines.append("interface %s : com::sun::star::uno::XInterface {" % interface)
    for f in table["functions"]:
        ret = ("com::sun::star::sheet::XVolatileResult" if f["kind"] in ("live", "rate")
               else "any")
        params = ["[in] com::sun::star::beans::XPropertySet Document"]
        for a in f["args"]:
            params.append("[in] %s %s" % (IDL_TYPES[a["type"]], a["name"]))
        lines.append("    %s %s(%s);" % (ret, f["name"], ", ".join(params)))
    lines.append("};")
    lines.append("}; " * len(modules))
    return "\n".join(lines) + "\n"


def prop(name, value):
    return ('<prop oor:name="%s"><value xml:lang="en-US">%s</value></prop>'
            % (name, escape(value)))


def addins_xcu(table):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<oor:component-data xmlns:oor="http://openoffice.org/2001/registry" '
           'xmlns:xs="http://www.w3.org/2001/XMLSchema" '
           'oor:name="CalcAddIns" oor:package="org.openoffice.Office">',
           '<node oor:name="AddInInfo">',
           '<node oor:name="%s" oor:op="replace">' % table["service"],
           '<node oor:name="AddInFunctions">']
    for f in table["functions"]:
        out.append('<node oor:name="%s" oor:op="replace">' % f["name"])
        out.append(prop("DisplayName", f["name"]))
        out.append(prop("Description", f["description"]))
        out.append('<prop oor:name="Category"><value>Add-In</value></prop>')
        out.append('<node oor:name="Parameters">')
        for a in f["args"]:
            out.append('<node oor:name="%s" oor:op="replace">' % a["name"])
            out.append(prop("DisplayName", a["name"]))
            out.append(prop("Description", rssconvert.help_text(a)))
            out.append('</node>')
        out.append('</node></node>')
    out += ['</node></node></node>', '</oor:component-data>']
    return "\n".join(out) + "\n"


def declared(functions, selfcheck):
    """The functions an extension declares to Calc."""
    return [f for f in functions
            if f.get("declare", True) and (selfcheck or not f.get("selfcheck", False))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--table", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--unoidl-write", required=True)
    parser.add_argument("--types", action="append", required=True)
    parser.add_argument("--selfcheck", action="store_true")
    args = parser.parse_args()
    with open(args.table, encoding="utf-8") as f:
        table = json.load(f)
    table["functions"] = declared(table["functions"], args.selfcheck)
    with tempfile.TemporaryDirectory() as work:
        idl = os.path.join(work, table["interface"].rsplit(".", 1)[1] + ".idl")
        with open(idl, "w", encoding="utf-8") as f:
            f.write(idl_text(table))
        rdb = os.path.join(work, "RSSZentiq.rdb")
        result = subprocess.run([args.unoidl_write, *args.types, idl, rdb],
                                capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            sys.stderr.write(idl_text(table))
            sys.stderr.write(result.stdout + result.stderr)
            return 1
        tmp_out = args.out + ".part"
        with zipfile.ZipFile(tmp_out, "w", zipfile.ZIP_DEFLATED) as oxt:
            oxt.write(rdb, "RSSZentiq.rdb")
            oxt.writestr("CalcAddIns.xcu", addins_xcu(table))
            oxt.writestr("functions.json", json.dumps(table, ensure_ascii=False, indent=1))
            for name in ("rsszentiq.py", "pythonpath/rssconvert.py", "pythonpath/rssrate.py",
                         "description.xml",
                         "Addons.xcu", "CalcWindowState.xcu", "ProtocolHandler.xcu", "META-INF/manifest.xml"):
                oxt.write(os.path.join(args.source, name), name)
            # The toolbar's pictures (resources/tools/make_images.py draws them).
            for name in sorted(os.listdir(os.path.join(args.source, "images"))):
                oxt.write(os.path.join(args.source, "images", name), "images/" + name)
        os.replace(tmp_out, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
