#!/usr/bin/python3
"""The Calc side of the add-in order benchmark (bench/addin_orders): run by the benchmark program
while it runs the program against the simulated broker and serves the add-in channel.

    calc_orders.py --oxt RSSZentiq.oxt --addin RSSZentiq --soffice soffice --talk <folder>
                   --orders N [--calc-dir <folder of calc_office.py>]

Starts headless Calc with the extension and the add-in process, prints "open" and waits for the
file "broker"; connects, enables ordering and writes N single-order cells A1..AN, each with its
input cell B1..BN at 0: TRY/JPY limit buys of 1 lot at 4.001, 4.002, ... (the demo customer's
margin holds 200 of them; the benchmark builds the same blocks for its reference). Prints
"ready", then for each i waits for the file "go-<i>" and has Calc itself set B<i> to 1, as a
person's entry does, and read A<i>, as Calc's view does when it shows the cell again (a formula
whose argument changed is calculated when read): a script in the throw-away profile
(SET_AND_READ) does both inside Calc and stamps CLOCK_MONOTONIC before the set and after the read,
so the time starts where Calc has the entry, not where this program's request to Calc over the
UNO bridge starts (the reference has no such hop either). Prints "set <i> <ns>" and "read <i>
<ns>" with those stamps, waits for the file "sent-<i>" (the request reached the broker) and then
until the call set B<i> back to 0 ("done <i>"). After the last one it waits for the file "finish"
(the reference runs meanwhile with the same add-in process still connected), then prints
"passed". Every wait has a deadline.
"""
import argparse
import os
import shutil
import sys
import tempfile
import time

PROGRAM_TIMEOUT = 120.0
SHEET_POLL = 0.05
# Below the benchmark's own wait for a request, so that a call that never ends says why.
CALL_TIMEOUT = 30.0
# Run inside Calc by the script provider (the profile's user scripts): the entry and the read
# with no process boundary between the two stamps and Calc's own work.
SET_AND_READ = '''import time


def set_and_read(target, caller):
    start = time.monotonic_ns()
    target.setValue(1)
    caller.getString()
    return "%d %d" % (start, time.monotonic_ns())


g_exportedScripts = (set_and_read,)
'''
SET_AND_READ_URI = ("vnd.sun.star.script:rss_bench_orders.py$set_and_read"
                    "?language=Python&location=user")


def say(line):
    print(line, flush=True)


def price(i):
    return "%.3f" % (4 + i / 1000)


def run(args, folder, calc_office):
    Office, AddInProcess = calc_office.Office, calc_office.AddInProcess
    cell, shown, wait_for = calc_office.cell, calc_office.shown, calc_office.wait_for
    office = Office(args.soffice, folder, args.oxt)
    scripts = os.path.join(office.profile, "user", "Scripts", "python")
    os.makedirs(scripts, exist_ok=True)
    with open(os.path.join(scripts, "rss_bench_orders.py"), "w", encoding="utf-8") as script:
        script.write(SET_AND_READ)
    addin = AddInProcess(args.addin)

    def state_of(command):
        addin.control("state")
        words = addin.seen("state ")[-1].split()
        return dict(zip(words[1::2], words[2::2])).get(command)

    def talk(name):
        return os.path.exists(os.path.join(args.talk, name))

    try:
        office.start()
        doc = office.new_sheet()
        say("open")
        wait_for("the program's broker", lambda: talk("broker"), PROGRAM_TIMEOUT)
        office.dispatch(doc, "vnd.zentiq.rss:ConnectionStatus")
        wait_for("the connection", lambda: state_of("ConnectionStatus") == "1", PROGRAM_TIMEOUT)
        enabled = calc_office.listen_to(doc, "SetOrderEnable")
        wait_for("the order-enable state in Calc", lambda: False in enabled.states)
        office.dispatch(doc, "vnd.zentiq.rss:SetOrderEnable")
        wait_for("order enable on", lambda: state_of("SetOrderEnable") == "1")

        for i in range(1, args.orders + 1):
            cell(doc, "B%d" % i).setValue(0)
            cell(doc, "A%d" % i).setFormula(
                '=FXONEORDER("TRY/JPY";"買";"新規";"指値";"%s";"";"";"";"当日";"";"1";"0";"0";"";'
                'B%d)' % (price(i), i))
        for i in range(1, args.orders + 1):
            wait_for("A%d's call text" % i, lambda: shown(cell(doc, "A%d" % i)) == "FXONEORDER()")
        set_and_read = office.smgr.createInstanceWithContext(
            "com.sun.star.script.provider.MasterScriptProviderFactory",
            office.ctx).createScriptProvider("").getScript(SET_AND_READ_URI)
        say("ready")

        for i in range(1, args.orders + 1):
            wait_for("go-%d" % i, lambda: talk("go-%d" % i), PROGRAM_TIMEOUT, 0.001)
            target, caller = cell(doc, "B%d" % i), cell(doc, "A%d" % i)
            stamps = set_and_read.invoke((target, caller), (), ())[0].split()
            say("set %d %s" % (i, stamps[0]))
            # Calc has calculated the cell and the call has returned its value.
            say("read %d %s" % (i, stamps[1]))
            # Nothing is asked of Calc until the benchmark has seen the request at the broker: the
            # reference has no one watching its sends either.
            wait_for("the request of %d at the broker" % i, lambda: talk("sent-%d" % i),
                     CALL_TIMEOUT, 0.01)
            wait_for("B%d set back to 0" % i,
                     lambda: (shown(caller) is not None and target.getType().value == "VALUE"
                              and target.getValue() == 0), CALL_TIMEOUT, SHEET_POLL)
            # How many calls Calc made so far: one a trigger when it calculates only that cell.
            say("done %d calls %d" % (i, len(addin.seen("calc "))))
        # Boxes the process showed meanwhile are its work too: counted, not a failure.
        boxes = addin.seen("message ")
        say("boxes %d%s" % (len(boxes), (", the first: " + boxes[0][:200]) if boxes else ""))
        escaped = [l for l in addin.lines if "\\x" in l]
        if escaped:
            say("the add-in process wrote bytes that are not UTF-8: %d lines, the first: %s"
                % (len(escaped), escaped[0][:300]))
        wait_for("finish", lambda: talk("finish"), 600.0, 0.1)
    except AssertionError:
        calc_office.say_addin_lines(addin, 60, leave_out=lambda l: l.startswith("calc "))
        calls = addin.seen("calc ")
        say("  %d calls, the last: %s" % (len(calls), calls[-1][:300] if calls else "-"))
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
    parser.add_argument("--orders", type=int, default=100)
    parser.add_argument("--calc-dir", required=True)
    args = parser.parse_args()
    sys.path.insert(0, args.calc_dir)
    import calc_office

    folder = tempfile.mkdtemp(prefix="rss-bench-orders-")
    try:
        run(args, folder, calc_office)
    except AssertionError as failure:
        say("FAILED: %s" % failure)
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    say("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
