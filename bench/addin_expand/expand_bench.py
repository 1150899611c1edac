#!/usr/bin/python3
"""One expansion of the function chooser's order inquiry form (FXORDERINFO): 1,000 items in
item-cell mode (the item names in A1:A1000) into 1,000 formulas from the target cell C1 on, their
display start cells advancing from C3, written by the add-in process into a headless Calc in one
request through the RSSZentiq extension. The add-in is not connected, so the calls Calc makes end
at once. Ours is timed from 登録 being pressed (the test control's "press") until the chooser has
closed with the formulas taken, that is until Calc holds them; the reference sets the same 1,000
formulas (as Calc holds them after ours) into the same cleared cells with one setFormulaArray from
Python UNO over the UNO bridge, timed until it returns. Round by round in turn after a warm-up;
medians are compared.

    expand_bench.py --oxt RSSZentiq.oxt --addin RSSZentiq --soffice soffice

Uses the Calc tests' harness (a throw-away profile, headless soffice, everything killed at the
end).
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "RSSZentiq", "tests",
                                "calc"))
from calc_office import AddInProcess, Office, check, wait_for  # noqa: E402

ROUNDS = 5
CHOOSER = "関数入力"
FUNCTION_LIST, ENTRY = 1141, 16
CELL_RADIO, CELL_EDIT, DISPLAY = 1418, 1419, 1151
# The FunctionList.ini names of the order inquiry's items, cycled down column A.
NAMES = ("注文日時", "注文番号", "注文状況", "通貨ペア", "売買", "新規決済", "執行条件", "注文価格",
         "注文数量", "有効期限")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--oxt", required=True)
    parser.add_argument("--addin", required=True)
    parser.add_argument("--soffice", required=True)
    parser.add_argument("--items", type=int, default=1000)
    args = parser.parse_args()
    items = args.items
    folder = tempfile.mkdtemp(prefix="rss-bench-")
    sockets = tempfile.mkdtemp(prefix="rss-sock-")
    socket_path = os.path.join(sockets, "RSSZentiq.sock")
    office = Office(args.soffice, folder, args.oxt)
    addin = AddInProcess(args.addin, socket_path)
    try:
        office.start(socket_path)
        doc = office.new_sheet()
        sheet = doc.Sheets.getByIndex(0)
        sheet.getCellRangeByPosition(0, 0, 0, items - 1).setDataArray(
            tuple((NAMES[i % len(NAMES)],) for i in range(items)))
        # The targets C1 on to the right, one per item.
        targets = sheet.getCellRangeByPosition(2, 0, 2 + items - 1, 0)
        last = sheet.getCellByPosition(2 + items - 1, 0)
        controller = doc.getCurrentController()

        def clear():
            targets.clearContents(1 | 2 | 4 | 16)  # values, dates, texts, formulas
            check(last.getType().value == "EMPTY", "the targets are not empty")

        def ours():
            clear()
            controller.select(sheet.getCellRangeByName("C1"))
            shown = len(addin.seen("window " + CHOOSER))
            office.dispatch(doc, "vnd.zentiq.rss:FunctionInput")
            wait_for("the chooser", lambda: len(addin.seen("window " + CHOOSER)) > shown)
            addin.control("choose %d #%d" % (FUNCTION_LIST, ENTRY))
            addin.control("press %d" % CELL_RADIO)
            addin.control("type %d A1:A%d" % (CELL_EDIT, items))
            addin.control("type %d C3" % DISPLAY)
            closed = len(addin.seen("closed " + CHOOSER))
            start = time.perf_counter()
            addin.proc.stdin.write("press 1\n")
            addin.proc.stdin.flush()
            wait_for("the chooser to close or a box",
                     lambda: len(addin.seen("closed " + CHOOSER)) > closed or
                     addin.seen("message "), 120.0, poll=0.0005)
            took = time.perf_counter() - start
            check(not addin.seen("message "), "登録 refused after %.1f s: %r"
                  % (took, addin.seen("message ")))
            check(last.getType().value == "FORMULA", "Calc does not hold the last formula")
            return took

        ours()
        formulas = targets.getFormulaArray()
        check(formulas[0][0].upper().startswith("=COM.ZENTIQ.RSS.FUNCTIONS.FXORDERINFO(")
              and (";A%d;" % items) in formulas[0][-1], "the formulas read %r, %r"
              % (formulas[0][0], formulas[0][-1]))

        def reference():
            clear()
            start = time.perf_counter()
            targets.setFormulaArray(formulas)
            took = time.perf_counter() - start
            check(targets.getFormulaArray() == formulas, "setFormulaArray did not write")
            return took

        reference()
        mine, theirs = [], []
        for _ in range(ROUNDS):
            mine.append(ours())
            theirs.append(reference())
        print("%d FXORDERINFO formulas into Calc: %d rounds, interleaved" % (items, ROUNDS))
        for name, figures in (("the chooser's 登録", mine), ("setFormulaArray", theirs)):
            print("  %-22s min %8.2f ms  median %8.2f ms  max %8.2f ms"
                  % (name, min(figures) * 1e3, statistics.median(figures) * 1e3,
                     max(figures) * 1e3))
        ratio = statistics.median(mine) / statistics.median(theirs)
        print("  ratio of medians 登録/setFormulaArray: %.3f" % ratio)
        print("  goal: at most 1.5 -> %s" % ("met" if ratio <= 1.5 else "NOT met"))
    except AssertionError as failure:
        print("%d FXORDERINFO formulas into Calc: %s" % (items, failure))
        print("  goal: at most 1.5 -> NOT met")
        return 1
    finally:
        office.kill()
        addin.kill()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(sockets, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
