#!/usr/bin/python3
"""Live market, margin and product values in Calc: the Python UNO side of the program's end-to-end
test (main/tests AddinCalcEndToEnd.Market), run by that test while its process runs the program
against the simulated broker and serves the add-in channel.

    addin_market_end_to_end.py --oxt RSSZentiq.oxt --addin RSSZentiq --soffice soffice
                               --talk <folder> [--pictures <folder>]

Starts the add-in process under test control and headless Calc with the extension, prints "open"
and waits for the file "broker" (the program's add-in broker serves), then presses 接続 and enters
the live cells of the sheet "Market" (CELLS). Until the file "done" appears it reads every cell as
a visible sheet would (Calc without a view calculates a cell only when something reads it) and
prints "<name> <text>" each time a cell shows another text. The sheet is exported to PNG. Prints
"passed" at the end; every wait has a deadline.
"""
import argparse
import os
import shutil
import sys
import tempfile
import time

from calc_office import AddInProcess, Office, check, export_png, wait_for

PROGRAM_TIMEOUT = 120.0
# Reading the sheet holds Calc: a slower poll leaves it free to take the process's pushes.
SHEET_POLL = 0.1
# (name, label, formula) from row 1 down: label in column A, formula in column B.
CELLS = [
    ("market", "USD/JPY 買気配", '=FXMARKETINFO("USD/JPY";"買気配")'),
    ("margin", "有効証拠金", '=FXMARGININFO("有効証拠金")'),
    ("product", "USD/JPY 取引単位", '=FXPRODUCTINFO("USD/JPY";"取引単位")'),
]


def say(line):
    print(line, flush=True)


def state_of(addin, command):
    addin.control("state")
    words = addin.seen("state ")[-1].split()
    return dict(zip(words[1::2], words[2::2])).get(command)


def run(args, folder):
    office = Office(args.soffice, folder, args.oxt)
    addin = AddInProcess(args.addin)
    try:
        office.start()
        doc = office.new_sheet()
        sheet = doc.Sheets.getByIndex(0)
        sheet.Name = "Market"
        say("open")
        wait_for("the program's broker", lambda: os.path.exists(os.path.join(args.talk, "broker")),
                 PROGRAM_TIMEOUT)
        office.dispatch(doc, "vnd.zentiq.rss:ConnectionStatus")
        wait_for("the connection", lambda: state_of(addin, "ConnectionStatus") == "1",
                 PROGRAM_TIMEOUT)

        cells = []
        for row, (name, label, formula) in enumerate(CELLS):
            sheet.getCellByPosition(0, row).setString(label)
            target = sheet.getCellByPosition(1, row)
            target.setFormula(formula)
            cells.append((name, target))
        sheet.getColumns().getByIndex(0).Width = 4000
        sheet.getColumns().getByIndex(1).Width = 4000

        shown = {}
        done = os.path.join(args.talk, "done")
        deadline = time.monotonic() + 4 * PROGRAM_TIMEOUT
        while not os.path.exists(done):
            check(time.monotonic() < deadline, "the test did not finish")
            for name, target in cells:
                text = target.getString()
                if shown.get(name) != text:
                    shown[name] = text
                    say("%s %s" % (name, text))
            time.sleep(SHEET_POLL)
        if args.pictures:
            export_png(doc, os.path.join(args.pictures, "addin-market.png"))
        for line in addin.lines[-60:]:
            say("process " + line[:300])
    except AssertionError:
        say("add-in process said:")
        for line in addin.lines[-30:]:
            say("  " + line[:300])
        raise
    finally:
        office.kill()
        addin.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--oxt", required=True)
    parser.add_argument("--addin", required=True)
    parser.add_argument("--soffice", required=True)
    parser.add_argument("--talk", required=True)
    parser.add_argument("--pictures", default=None)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="rss-market-")
    try:
        run(args, folder)
    except AssertionError as failure:
        say("FAILED: %s" % failure)
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    say("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
