#!/usr/bin/python3
"""The program's rate sheet in Calc: the Python UNO side of the program's end-to-end test
(main/tests AddinCalcEndToEnd.RateSheet), run while the test's process runs the program against
the simulated broker, with its rate server.

    ratesheet_end_to_end.py --oxt RSSZentiq.oxt --soffice soffice --talk <folder>
                            [--addin RSSZentiq] [--pictures <folder>]

Starts headless Calc with a throw-away profile and the extension (no add-in process: Calc reads
the program's rate server itself), prints "open" and waits for the file "sheet" in --talk, which
names the rate sheet the program wrote. It opens the sheet as a user would, checks that every value
cell calls the rate function and none shows an error, and then prints "bid <text>" each time the
USD/JPY bid cell shows another value, reading it as a visible sheet would, until the file "done"
appears. The sheet is exported to PNG. Prints "passed" at the end; every wait has a deadline.
"""
import os
import time

from calc_office import (Office, check, export_png, wait_for, driver_arguments, driver_main,
                         in_throwaway_folder, say)

PROGRAM_TIMEOUT = 120.0
FUNCTION = "COM.ZENTIQ.RSS.FUNCTIONS.FXRATESERVER("


def value_cells(sheet):
    """(row, column, cell) of every cell below the headers that holds a formula."""
    used = sheet.createCursor()
    used.gotoEndOfUsedArea(False)
    last_row, last_column = used.RangeAddress.EndRow, used.RangeAddress.EndColumn
    cells = []
    for row in range(2, last_row + 1):
        for column in range(1, last_column + 1):
            c = sheet.getCellByPosition(column, row)
            if c.getFormula().startswith("="):
                cells.append((row, column, c))
    return cells


def run(args, folder):
    office = Office(args.soffice, folder, args.oxt)
    try:
        office.start()
        say("open")
        sheet_file = os.path.join(args.talk, "sheet")
        wait_for("the program's rate sheet", lambda: os.path.exists(sheet_file), PROGRAM_TIMEOUT)
        with open(sheet_file, encoding="utf-8") as f:
            path = f.read().strip()
        doc = office.open(path)
        sheet = doc.Sheets.getByIndex(0)
        cells = value_cells(sheet)
        check(cells, "the rate sheet holds no value cells")
        bid = None
        for row, column, c in cells:
            check(c.getFormula().startswith("=" + FUNCTION), "%s holds %r" % (
                c.AbsoluteName, c.getFormula()))
            if c.getFormula().endswith('"USD/JPY.bidPrice")'):
                bid = c
        check(bid is not None, "no USD/JPY bid cell")
        # Every cell shows its item: a value once the rate server answered, never an error (the
        # link syntax of Windows spreadsheets showed Err:509 here).
        wait_for("every item's value", lambda: all(c.getError() == 0 for _r, _c, c in cells))
        say("cells %d" % len(cells))
        shown = None
        done = os.path.join(args.talk, "done")
        deadline = time.monotonic() + PROGRAM_TIMEOUT
        while not os.path.exists(done):
            check(time.monotonic() < deadline, "the test did not finish")
            text = bid.getString()  # read as a visible sheet reads it: Calc calculates it now
            if text != shown:
                shown = text
                say("bid %s" % text)
            time.sleep(0.05)
        if args.pictures:
            export_png(doc, os.path.join(args.pictures, "addin-ratesheet.png"))
    finally:
        office.kill()


def main():
    args = driver_arguments(addin_required=False)
    driver_main(lambda: in_throwaway_folder("rss-ratesheet-", lambda folder: run(args, folder)))


if __name__ == "__main__":
    main()
