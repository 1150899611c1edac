#!/usr/bin/python3
"""Five FXORDERINFO columns over 1,000 orders in a headless Calc with the RSSZentiq extension:
one order's price changes at the broker, which posts the orders-changed notice; ours is timed
from the notice until Calc holds the new price (the add-in process asks for the orders, compares
each column with what Calc shows and writes what differs). The reference writes the same five
columns (1,001 rows with the end mark) with setDataArray from Python UNO into the same Calc, timed
until it returns. Rounds run in turn after a warm-up; medians are compared. The ratio is printed
for information only, not against a goal: the reference writes 5,005 cells blind and fetches
nothing, where ours takes the notice, fetches the 1,000 orders, compares and writes one cell.

    tables_bench.py --broker bench-addin-tables-broker --oxt RSSZentiq.oxt --addin RSSZentiq
                    --soffice soffice

The broker, the add-in process and Calc share a private IPC folder of this run; Calc runs with
a throw-away profile (the Calc tests' harness); everything is ended and removed at the end.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time


sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "RSSZentiq", "tests",
                                "calc"))
from calc_office import AddInProcess, Changes, Office, check, listen_to, wait_for  # noqa: E402

ORDERS, ROUNDS = 1000, 9
ITEMS = ("通貨ペア", "売買", "注文数量", "注文番号", "注文価格")
END = "***END***"


class Broker:
    """The program's broker stand-in, with what it prints kept."""

    def __init__(self, program, env):
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, bufsize=1, env=env)
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        wait_for("the broker", lambda: self.seen("ready"))

    def _read(self):
        for line in self.proc.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def seen(self, prefix):
        with self.lock:
            return [l for l in self.lines if l.startswith(prefix)]

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--broker", required=True)
    parser.add_argument("--oxt", required=True)
    parser.add_argument("--addin", required=True)
    parser.add_argument("--soffice", required=True)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="rss-tables-bench-")
    office_folder = tempfile.mkdtemp(prefix="rss-tables-office-")
    runtime = os.path.join(folder, "runtime")
    os.mkdir(runtime, 0o700)
    broker = addin = office = None
    try:
        office = Office(args.soffice, office_folder, args.oxt)
        # One private IPC folder for the broker, the process and the extension of this run (set
        # after the extension's installation, which runs as another user when this one is root).
        os.environ["XDG_RUNTIME_DIR"] = runtime
        broker = Broker(args.broker, dict(os.environ))
        addin = AddInProcess(args.addin, data_home=os.path.join(folder, "data"))
        office.start()
        doc = office.new_sheet()
        sheet = doc.Sheets.getByIndex(0)
        connection = listen_to(doc, "ConnectionStatus")
        wait_for("the connection state in Calc", lambda: connection.states)
        addin.control("state")
        if "ConnectionStatus 1" not in addin.seen("state ")[-1]:
            office.dispatch(doc, "vnd.zentiq.rss:ConnectionStatus")
        wait_for("the registration", lambda: broker.seen("registered"))

        columns = "ABCDE"
        for column, item in zip(columns, ITEMS):
            sheet.getCellRangeByName(column + "1").setFormula(
                '=FXORDERINFO("";"";"";"";"%s";%s2)' % (item, column))
        for column in columns:  # Calc calculates a cell when it is read
            sheet.getCellRangeByName(column + "1").getString()
        table = sheet.getCellRangeByName("A2:E%d" % (ORDERS + 2))
        wait_for("the order table",
                 lambda: all(v == END for v in table.getDataArray()[ORDERS]), 120.0, 0.2)
        data = table.getDataArray()
        check(data[ORDERS - 1][3] == "%d" % (1000000000 + ORDERS - 1) or
              data[ORDERS - 1][3] == float(1000000000 + ORDERS - 1),
              "the last order row shows %r" % (data[ORDERS - 1],))
        reference_block = sheet.getCellRangeByName("G2:K%d" % (ORDERS + 2))

        def quiet():
            """Until the process has said nothing for a while: the calls Calc makes after a
            rewrite (it calculates the function cells whose column changed) are over."""
            def still():
                before = len(addin.lines)
                time.sleep(0.3)
                return len(addin.lines) == before
            wait_for("the process to be quiet", still)

        def ours(index):
            quiet()
            price = sheet.getCellByPosition(4, index + 1)
            changed = Changes()
            price.addModifyListener(changed)
            changes = len(broker.seen("changed "))
            start = time.perf_counter()
            broker.send("change %d" % index)
            check(changed.ready.wait(20.0), "row %d did not change" % index)
            took = changed.at - start
            price.removeModifyListener(changed)
            wait_for("the broker's line", lambda: len(broker.seen("changed ")) > changes)
            now = float(broker.seen("changed ")[-1].split()[2])
            check(abs(price.getValue() - now) < 1e-9,
                  "row %d shows %r, the broker %r" % (index, price.getValue(), now))
            return took

        def reference():
            start = time.perf_counter()
            reference_block.setDataArray(data)
            took = time.perf_counter() - start
            check(reference_block.getDataArray()[ORDERS][0] == END, "setDataArray did not write")
            return took

        ours(17)
        reference()
        mine, theirs = [], []
        for r in range(ROUNDS):
            mine.append(ours(100 + r * 97))
            theirs.append(reference())
        print("five FXORDERINFO columns over %d orders, one changed: %d rounds, interleaved"
              % (ORDERS, ROUNDS))
        for name, figures in (("notice to Calc", mine), ("setDataArray 5 cols", theirs)):
            print("  %-22s min %8.2f ms  median %8.2f ms  max %8.2f ms"
                  % (name, min(figures) * 1e3, statistics.median(figures) * 1e3,
                     max(figures) * 1e3))
        ratio = statistics.median(mine) / statistics.median(theirs)
        print("  ratio of medians ours/setDataArray: %.3f (for information, no goal: the reference"
              " fetches and compares nothing)" % ratio)
        print("  load average: %.2f %.2f %.2f" % os.getloadavg())
    except AssertionError as failure:
        print("FAILED: %s" % failure)
        if addin is not None:
            for line in [l for l in addin.lines if '"op":"update"' not in l][-40:]:
                print("  " + line[:300])
        return 1
    finally:
        for started in (office, addin, broker):
            if started is not None:
                started.kill()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(office_folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
