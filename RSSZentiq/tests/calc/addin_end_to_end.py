#!/usr/bin/python3
"""The spreadsheet add-in from Calc to the running program: the Python UNO side of the program's
end-to-end test (main/tests AddinCalcEndToEnd.Connect), run by that test while its process runs
the program against the simulated broker and serves the add-in channel.

    addin_end_to_end.py --oxt RSSZentiq.oxt --addin RSSZentiq --soffice soffice
                        --talk <folder> [--pictures <folder>]

Starts the add-in process under test control (in the user's private IPC folder, as the program
and the extension expect it) and headless Calc with a throw-away profile and the extension, and
checks that Calc lists the 25 functions and shows #NAME? for FXGETPRESETINFO. It then talks to
the program's test through files in --talk: it prints "open" and waits for the file "broker" (the
program's add-in broker serves), presses 接続 and prints what the process holds ("held ..."),
switches order enable (its state in Calc and the process, ToolbarEnv.ini), prints "await-end" and
waits until the program's end has disconnected the process (未接続). The sheet is exported to PNG.
Prints "passed" at the end; every wait has a deadline.
"""
import argparse
import os
import shutil
import sys
import tempfile

from calc_office import (AddInProcess, Office, cell, check, export_png, listen_to, shown,
                         wait_for)

PROGRAM_TIMEOUT = 120.0


def say(line):
    print(line, flush=True)


def state_of(addin, command):
    """The process's state of a button, asked through its test control."""
    addin.control("state")
    words = addin.seen("state ")[-1].split()
    return dict(zip(words[1::2], words[2::2])).get(command)


def run(args, folder):
    office = Office(args.soffice, folder, args.oxt)
    addin = AddInProcess(args.addin)
    try:
        office.start()
        doc = office.new_sheet()

        # What Calc offers: the 25 functions, the four preset and slippage ones not.
        descriptions = office.smgr.createInstanceWithContext(
            "com.sun.star.sheet.FunctionDescriptions", office.ctx)
        listed = sorted(p.Value for index in range(descriptions.getCount())
                        for p in descriptions.getByIndex(index)
                        if p.Name == "Name" and p.Value.startswith("FX"))
        check(len(listed) == 25 and "FXGETPRESETINFO" not in listed, "Calc lists %r" % listed)
        cell(doc, "A1").setString("FXGETPRESETINFO")
        cell(doc, "B1").setFormula('=FXGETPRESETINFO("x")')
        check(shown(cell(doc, "B1")) == "#NAME?", "FXGETPRESETINFO shows %r"
              % shown(cell(doc, "B1")))

        # Opened before the program's broker served: 未接続, shown unchecked in Calc.
        connection = listen_to(doc, "ConnectionStatus")
        wait_for("the connection state in Calc", lambda: False in connection.states)
        check(state_of(addin, "ConnectionStatus") == "0", "the process is connected already")
        say("open")
        wait_for("the program's broker", lambda: os.path.exists(os.path.join(args.talk, "broker")),
                 PROGRAM_TIMEOUT)

        # 接続: the process asks the program for its data and keeps it.
        office.dispatch(doc, "vnd.zentiq.rss:ConnectionStatus")
        wait_for("the connection", lambda: state_of(addin, "ConnectionStatus") == "1")
        wait_for("Calc's button checked", lambda: connection.states[-1] is True)
        addin.control("held")
        held = addin.seen("held ")[-1]
        say(held)
        cell(doc, "A2").setString("接続")
        cell(doc, "B2").setString(held)

        # Order enable: switched in the process, shown checked in Calc, saved at once.
        orders = listen_to(doc, "SetOrderEnable")
        wait_for("the order-enable state in Calc", lambda: False in orders.states)
        office.dispatch(doc, "vnd.zentiq.rss:SetOrderEnable")
        wait_for("order enable on", lambda: state_of(addin, "SetOrderEnable") == "1")
        wait_for("Calc's order-enable button checked", lambda: orders.states[-1] is True)
        settings = os.path.join(os.environ["XDG_DATA_HOME"], "VarendaVuzadiSecurities",
                                "Quorvex Zentiq", "RSS", "ToolbarEnv.ini")
        with open(settings, encoding="utf-8") as f:
            saved = f.read()
        check("ORDERENABLE=1" in saved, "ToolbarEnv.ini holds %r" % saved)
        cell(doc, "A3").setString("注文できます。")
        cell(doc, "B3").setString(settings)

        # The program ends: its closing notice disconnects the process.
        say("await-end")
        wait_for("the closing notice", lambda: state_of(addin, "ConnectionStatus") == "0",
                 PROGRAM_TIMEOUT)
        wait_for("Calc's button unchecked", lambda: connection.states[-1] is False)
        # Calc is linked: the process stays for it (a process linked to nothing would end).
        check(state_of(addin, "ConnectionStatus") == "0" and not addin.seen("ending"),
              "the process linked to Calc ended with the program")
        cell(doc, "A4").setString("未接続")
        cell(doc, "B4").setString("after the program's end")
        if args.pictures:
            export_png(doc, os.path.join(args.pictures, "addin-end-to-end.png"))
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
    folder = tempfile.mkdtemp(prefix="rss-e2e-")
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
