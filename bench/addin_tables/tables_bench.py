#!/usr/bin/python3
"""Five FXORDERINFO columns over 1,000 orders in a headless Calc with the RSSZentiq extension:
one order's price changes at the broker, which posts the orders-changed notice; ours is timed
from the notice until Calc holds the new price (the add-in process asks for the orders, compares
each column with what Calc shows and writes what differs).

The reference does the same work in plain code from the same starting point: the broker posts
the notice to a plain client of the add-in channel (bench-addin-tables-reference, which shares
no code with the add-in process), which asks for the 1,000 orders, makes the five columns' texts
and hands them to this script; here they become cell values by the same rule (a decimal text a
number, the order number kept as text), the reference's own five columns in the same Calc are
read once, compared value by value, and the columns that differ are written, each as one block,
over the UNO bridge; timed until the write returns. Each side sees two changed prices a round
(its own and the other side's of the round before), and each must write the price column alone.
Rounds run in turn after a warm-up; medians are compared. Goal: ours at most 2x the reference.

    tables_bench.py --broker bench-addin-tables-broker --reference bench-addin-tables-reference
                    --program-folder <folder holding Data/> --oxt RSSZentiq.oxt
                    --addin RSSZentiq --soffice soffice

The add-in process reads its master data in the program folder the broker names (the side
codes' texts come from Data/CodeInfo.dat); the reference keeps the same texts in its program.

The broker, the add-in process, the reference client and Calc share a private IPC folder of this
run; Calc runs with a throw-away profile (the Calc tests' harness); everything is ended and
removed at the end.
"""
import argparse
import os
import re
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
GOAL = 2.0
ITEMS = ("通貨ペア", "売買", "注文数量", "注文番号", "注文価格")
END = "***END***"


class Broker:
    """The program's broker stand-in, with what it prints kept."""

    def __init__(self, program, folder, env):
        self.proc = subprocess.Popen([program, folder], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     bufsize=1, env=env)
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


class ReferenceClient:
    """The plain channel client; each table it prints is kept whole, and told by an event."""

    def __init__(self, program, env):
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, bufsize=1, env=env)
        self.lines = []
        self.tables = []
        self.arrived = threading.Event()
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        table = None
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            if table is not None:
                if line == "end":
                    with self.lock:
                        self.tables.append(table)
                    table = None
                    self.arrived.set()
                else:
                    table.append(line.split("\t"))
                continue
            if line.startswith("table "):
                table = []
                continue
            with self.lock:
                self.lines.append(line)
            if line.startswith("failed"):
                self.arrived.set()

    def seen(self, prefix):
        with self.lock:
            return [l for l in self.lines if l.startswith(prefix)]

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(10)


DECIMAL = re.compile(r"-?[0-9]+(\.[0-9]+)?")


def cell_value(text, column):
    """A cell text as the value written: a decimal text a number, except in the order-number
    column (kept as text)."""
    if column != 3 and DECIMAL.fullmatch(text):
        return float(text)
    return text


def keep_on_current_cpu():
    """Keeps this process, and every process it starts from then on (Calc, the add-in process,
    the broker, the reference client), on the processor it runs on now: on a shared machine the
    processors run the same work at different speeds, and both sides should meet the same one.
    The processor, or None when it could not be kept."""
    try:
        with open("/proc/self/stat") as stat:
            cpu = int(stat.read().rsplit(")", 1)[1].split()[36])
        os.sched_setaffinity(0, {cpu})
        return cpu
    except (OSError, ValueError, IndexError):
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--broker", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--program-folder", required=True)
    parser.add_argument("--oxt", required=True)
    parser.add_argument("--addin", required=True)
    parser.add_argument("--soffice", required=True)
    args = parser.parse_args()
    cpu = keep_on_current_cpu()
    folder = tempfile.mkdtemp(prefix="rss-tables-bench-")
    office_folder = tempfile.mkdtemp(prefix="rss-tables-office-")
    runtime = os.path.join(folder, "runtime")
    os.mkdir(runtime, 0o700)
    broker = addin = office = client = None
    try:
        office = Office(args.soffice, office_folder, args.oxt)
        # One private IPC folder for the broker, the process and the extension of this run (set
        # after the extension's installation, which runs as another user when this one is root).
        os.environ["XDG_RUNTIME_DIR"] = runtime
        broker = Broker(args.broker, args.program_folder, dict(os.environ))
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
        reference_columns = [sheet.getCellRangeByName("%s2:%s%d" % (c, c, ORDERS + 2))
                             for c in "GHIJK"]
        reference_block.setDataArray(data)
        client = ReferenceClient(args.reference, dict(os.environ))
        wait_for("the reference's registration", lambda: client.seen("registered"))
        reference_window = broker.seen("registered ")[-1].split()[1]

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

        def reference(index):
            quiet()
            tables = len(client.tables)
            changes = len(broker.seen("changed "))
            client.arrived.clear()
            start = time.perf_counter()
            broker.send("change %d %s" % (index, reference_window))
            check(client.arrived.wait(20.0) and len(client.tables) > tables,
                  "no table from the reference: %r" % client.lines[-3:])
            table = client.tables[-1]
            handed = time.perf_counter() - start
            shown = reference_block.getDataArray()
            written, differing = [], 0
            for column in range(5):
                values = [cell_value(row[column], column) for row in table]
                changed = sum(1 for now, before in zip(values, shown)
                              if now != before[column])
                if changed or len(values) != len(shown):
                    differing += changed
                    written.append(column)
                    reference_columns[column].setDataArray(tuple((v,) for v in values))
            took = time.perf_counter() - start
            wait_for("the broker's line", lambda: len(broker.seen("changed ")) > changes)
            check(len(table) == ORDERS + 1, "the reference's table has %d rows" % len(table))
            check(written == [4] and 1 <= differing <= 2,
                  "the reference wrote columns %r, %d cells differing (the price column and one"
                  " or two cells expected)" % (written, differing))
            now = float(broker.seen("changed ")[-1].split()[2])
            check(abs(reference_columns[4].getCellByPosition(0, index).getValue() - now) < 1e-9,
                  "the reference's row %d does not show %r" % (index, now))
            fetches.append(handed)
            return took

        mine, theirs, fetches = [], [], []
        ours(17)
        reference(18)
        fetches.clear()  # the warm-up's
        for r in range(ROUNDS):
            mine.append(ours(100 + r * 97))
            theirs.append(reference(50 + r * 97))
        print("five FXORDERINFO columns over %d orders, one changed: %d rounds, interleaved"
              % (ORDERS, ROUNDS))
        for name, figures in (("ours, notice to Calc", mine), ("plain fetch-compare-write", theirs)):
            print("  %-26s min %8.2f ms  median %8.2f ms  max %8.2f ms"
                  % (name, min(figures) * 1e3, statistics.median(figures) * 1e3,
                     max(figures) * 1e3))
        print("  of the reference, notice to its columns' texts here (the rest is Calc's read,"
              " the compare and the write): median %.2f ms" % (statistics.median(fetches) * 1e3))
        ratio = statistics.median(mine) / statistics.median(theirs)
        print("  ratio of medians ours/reference: %.3f  goal <= %.1f: %s"
              % (ratio, GOAL, "met" if ratio <= GOAL else "NOT met"))
        print("  load average: %.2f %.2f %.2f; every process on %s"
              % (os.getloadavg() + ("processor %d" % cpu if cpu is not None
                                    else "any processor (not kept on one)",)))
    except AssertionError as failure:
        print("FAILED: %s" % failure)
        if addin is not None:
            for line in [l for l in addin.lines if '"op":"update"' not in l][-40:]:
                print("  " + line[:300])
        return 1
    finally:
        for started in (office, client, addin, broker):
            if started is not None:
                started.kill()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(office_folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
