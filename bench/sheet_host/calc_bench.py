#!/usr/bin/python3
"""A 1,000 x 5 table written into Calc by the add-in process through the RSSZentiq extension (a
deferred block write: JSON over the add-in socket, applied on Calc's main thread with
setDataArray), against the same array written directly with setDataArray from Python UNO over
the UNO bridge. Ours is timed from the process being told to write until Calc tells this script
that the table's last cell changed (a modify listener, a call from Calc as the reference's answer
is); the reference until setDataArray returns. Nothing polls Calc while ours runs: a poll of the
last cell every half millisecond over the bridge queued for Calc's lock beside the write and
added its own latency, neither of which the reference has. Both write into the same cleared
range, round by round in turn after a warm-up; medians are compared.

    calc_bench.py --oxt RSSZentiq.oxt --addin RSSZentiq --soffice soffice

Uses the Calc test's harness (a throw-away profile, headless soffice, everything killed at the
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
import calc_office  # noqa: E402
import test_calc_host as harness  # noqa: E402

ROWS, COLUMNS, ROUNDS = 1000, 5, 25


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--oxt", required=True)
    parser.add_argument("--addin", required=True)
    parser.add_argument("--soffice", required=True)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="rss-bench-")
    sockets = tempfile.mkdtemp(prefix="rss-sock-")
    socket_path = os.path.join(sockets, "RSSZentiq.sock")
    office = harness.Office(args.soffice, folder, args.oxt)
    addin = harness.AddInProcess(args.addin, socket_path)
    try:
        office.start(socket_path)
        doc = office.new_sheet()
        sheet = doc.Sheets.getByIndex(0)
        block = sheet.getCellRangeByPosition(0, 0, COLUMNS - 1, ROWS - 1)
        last = sheet.getCellByPosition(COLUMNS - 1, ROWS - 1)
        expected = (ROWS - 1) * 1000.0 + COLUMNS - 1
        data = tuple(tuple(float(r * 1000 + c) for c in range(COLUMNS)) for r in range(ROWS))
        # The extension connects on its first call.
        sheet.getCellRangeByName("H1").setFormula("=RSSECHO(1)")
        sheet.getCellRangeByName("H1").getValue()  # Calc calculates a cell when it is read
        harness.wait_for("the extension to connect", lambda: addin.seen("calc "))

        def clear():
            block.clearContents(1 | 4)  # values and texts
            harness.check(last.getType().value == "EMPTY", "the range is not empty")

        changed = calc_office.Changes()
        last.addModifyListener(changed)

        def ours():
            clear()
            changed.arm()
            start = time.perf_counter()
            addin.proc.stdin.write("write Sheet1 A1 %d %d\n" % (ROWS, COLUMNS))
            addin.proc.stdin.flush()
            harness.check(changed.ready.wait(calc_office.STEP_TIMEOUT), "the table did not come")
            took = changed.at - start
            harness.check(last.getValue() == expected, "the last cell shows %r" % last.getValue())
            return took

        def reference():
            clear()
            start = time.perf_counter()
            block.setDataArray(data)
            took = time.perf_counter() - start
            harness.check(last.getValue() == expected, "setDataArray did not write")
            return took

        ours()
        reference()
        mine, theirs = [], []
        for _ in range(ROUNDS):
            mine.append(ours())
            theirs.append(reference())
        print("a %d x %d table into Calc: %d rounds, interleaved" % (ROWS, COLUMNS, ROUNDS))
        for name, figures in (("through the extension", mine), ("setDataArray", theirs)):
            print("  %-22s min %8.2f ms  median %8.2f ms  max %8.2f ms"
                  % (name, min(figures) * 1e3, statistics.median(figures) * 1e3,
                     max(figures) * 1e3))
        ratio = statistics.median(mine) / statistics.median(theirs)
        print("  ratio of medians extension/setDataArray: %.3f" % ratio)
        print("  goal: at most 1.5 -> %s" % ("met" if ratio <= 1.5 else "NOT met"))
    finally:
        office.kill()
        addin.kill()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(sockets, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
