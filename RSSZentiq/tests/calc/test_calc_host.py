#!/usr/bin/python3
"""The RSSZentiq extension in a real LibreOffice Calc, against the real add-in process.

    test_calc_host.py --oxt RSSZentiq.oxt --addin RSSZentiq --soffice soffice [--pictures DIR]

Installs the extension with unopkg into a throw-away user profile under a temporary folder (as
root unopkg refuses a user profile, so it runs as "nobody" and the profile is taken over
afterwards), starts headless soffice on it and drives it over UNO from this process, an outside
program as a user's script would be. Checks, in order:
  - a workbook with a live cell, open before the add-in process runs, links to the process once
    it starts: the cell subscribes and follows it with no one entering it again;
  - a function returns the value the add-in process computed, with its calling cell;
  - formula text and function names read back as typed (FormulaLocal) and in the API's form;
  - a live function follows three values the process publishes;
  - a toolbar command reaches the process;
  - Calc lists the 26 declared functions with their argument help, FXGETPRESETINFO is #NAME?,
    dates are checked before anything is sent, two calls differing in a literal each get their
    own cell, the order-enable button is shown checked and saved, Refresh re-enters the list
    formulas once each;
  - a hard recalculation of order cells costs each cell the same with 250 cells and 5,000;
  - while the process holds the calculation around its writes, a formula entered in Calc is
    calculated as it is read, and a document its user set to manual calculation stays manual;
  - a live cell entered while the process is busy does not hold Calc up, and follows once the
    process serves again;
  - killing the process leaves Calc running, and the function and live cells show #N/A; the
    live cells subscribe again by themselves to the next process and follow it;
  - a document saved with an order function and its input-complete cell set, opened with
    recalculation on load, calls nothing before its load event; the order runs only after an
    input changes, after the calculation, and its input cell is reset to 0;
  - a block of cells is read in one request to Calc, with its values typed as Calc holds them;
  - killing Calc leaves the add-in process running and accepting.
Every wait has a deadline; soffice and the process are killed at the end whatever happened. The
sheet is exported to PNG (--pictures) for a person to look at.
"""
import argparse
import json
import os
import shutil
import socket
import sys
import tempfile
import time

import uno

from calc_office import (AddInProcess, Office, cell, check, check_shows, export_png, listen_to,
                         prop, shown, wait_for)


def accepts(socket_path):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        probe.settimeout(2.0)
        try:
            probe.connect(socket_path)
            return True
        except OSError:
            return False


def check_function_table(office, doc, addin, folder):
    """The registration table in Calc: the declared functions with their help, the four kept
    back, dates checked before anything is sent, calls told apart by their literals, a state
    button's state, and Refresh re-entering its formulas."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "calc",
                           "functions.json"), encoding="utf-8") as f:
        table = json.load(f)
    declared = sorted(f["name"] for f in table["functions"]
                      if f.get("declare", True) and not f.get("selfcheck"))
    descriptions = office.smgr.createInstanceWithContext(
        "com.sun.star.sheet.FunctionDescriptions", office.ctx)
    listed, side_help = [], None
    for index in range(descriptions.getCount()):
        entry = {p.Name: p.Value for p in descriptions.getByIndex(index)}
        if entry["Name"].startswith("FX"):
            listed.append(entry["Name"])
            if entry["Name"] == "FXORDERINFO":
                side_help = [a.Description for a in entry["Arguments"] if a.Name == "Side"]
    check(sorted(listed) == declared and len(listed) == 26, "Calc lists %r" % sorted(listed))
    check(side_help == ["売買 「 」「買」「売」"], "FXORDERINFO's Side help is %r" % side_help)

    cell(doc, "F1").setFormula('=FXGETPRESETINFO("x")')
    check(shown(cell(doc, "F1")) == "#NAME?", "FXGETPRESETINFO shows %r" % shown(cell(doc, "F1")))

    # A date that is none answers the error and sends nothing; a date text is sent as its day.
    cell(doc, "F2").setFormula('=FXORDERHISTORYINFO("USD/JPY";"";"";"";"";45000;"Item";G2)')
    check(shown(cell(doc, "F2")) == "#ERROR: Expected date for DateFrom",
          "an empty DateFrom shows %r" % shown(cell(doc, "F2")))
    cell(doc, "F3").setFormula('=FXORDERHISTORYINFO("USD/JPY";"";"";"";"2024/03/05";29999.9;'
                               '"Item";G3)')
    check(shown(cell(doc, "F3")) == "#ERROR: Expected date for DateTo",
          "DateTo 29999.9 shows %r" % shown(cell(doc, "F3")))
    cell(doc, "F4").setFormula('=FXORDERHISTORYINFO("USD/JPY";"";"";"";"2024-03-05";30000.75;'
                               '"Item";G4)')
    check(shown(cell(doc, "F4")) == "FXORDERHISTORYINFO()", "F4 shows %r" % shown(cell(doc, "F4")))
    sent = wait_for("the history call", lambda: addin.calls("FXORDERHISTORYINFO"))
    check(len(sent) == 1 and sent[0]["args"][4] == {"kind": "number", "value": 45356.0}
          and sent[0]["args"][5] == {"kind": "number", "value": 30000.0}
          and sent[0]["caller"] == {"sheet": "Sheet1", "address": "$F$4"},
          "the process got %r" % sent)

    # Two cells with the same display cell differ only in a literal: each call is its own cell's.
    cell(doc, "F5").setFormula('=FXORDERINFO("USD/JPY";"";"";"";"Item";G5)')
    cell(doc, "F6").setFormula('=FXORDERINFO("EUR/JPY";"";"";"";"Item";G5)')
    check(shown(cell(doc, "F5")) == shown(cell(doc, "F6")) == "FXORDERINFO()",
          "F5 and F6 show %r" % [shown(cell(doc, "F5")), shown(cell(doc, "F6"))])
    calls = wait_for("both order-list calls", lambda: len(addin.calls("FXORDERINFO")) >= 2
                     and addin.calls("FXORDERINFO"))
    callers = sorted((c["args"][0]["value"], c["caller"]["address"]) for c in calls)
    check(callers == [("EUR/JPY", "$F$6"), ("USD/JPY", "$F$5")], "callers %r" % callers)

    # The order-enable button: the process switches and saves the flag, Calc shows it checked.
    listener = listen_to(doc, "SetOrderEnable")
    wait_for("the order-enable state", lambda: False in listener.states)
    settings = os.path.join(folder, "data", "VarendaVuzadiSecurities", "Quorvex Zentiq", "RSS",
                            "ToolbarEnv.ini")
    office.dispatch(doc, "vnd.zentiq.rss:SetOrderEnable")
    wait_for("the button checked", lambda: listener.states[-1] is True)
    with open(settings, encoding="utf-8") as f:
        check("ORDERENABLE=1" in f.read(), "ToolbarEnv.ini holds no ORDERENABLE=1")
    check(oct(os.stat(os.path.dirname(settings)).st_mode & 0o777) == "0o700",
          "the settings folder is not the user's alone")
    addin.control("state")
    check(addin.seen("state ", "SetOrderEnable 1"), "the process says %r" % addin.seen("state"))
    listener.remove()

    # Refresh enters the list formulas of the active sheet again: each calls once more.
    before = {name: len(addin.calls(name)) for name in ("FXORDERINFO", "FXORDERHISTORYINFO")}
    office.dispatch(doc, "vnd.zentiq.rss:Refresh")
    wait_for("the re-entered calls", lambda: len(addin.calls("FXORDERINFO")) ==
             before["FXORDERINFO"] + 2 and len(addin.calls("FXORDERHISTORYINFO")) ==
             before["FXORDERHISTORYINFO"] + 1)
    addin.control("state")  # a round trip after the pass: no call came late
    check(len(addin.calls("FXORDERINFO")) == before["FXORDERINFO"] + 2,
          "FXORDERINFO was called %d times more" % (len(addin.calls("FXORDERINFO")) -
                                                    before["FXORDERINFO"]))


def check_order_cells_scale(office):
    """A hard recalculation of order cells whose inputs are not set costs each cell the same
    however many cells there are (finding each call's cell searched through every calling cell,
    so 10,000 cells took a minute): each cell's share of Calc's processor time, 250 cells against
    5,000. Their inputs hold a text, which Calc leaves to the process to read, so every call is
    located and sent."""
    per_cell = {}
    for count in (250, 5000):
        doc = office.new_sheet()
        rows = tuple(('=RSSORDERPROBE("USD/JPY";B%d)' % (r + 1), "no") for r in range(count))
        doc.Sheets.getByIndex(0).getCellRangeByPosition(0, 0, 1, count - 1).setFormulaArray(rows)
        check_shows(doc, "A%d" % count, "RSSORDERPROBE()")
        took = []
        for _ in range(2):
            started = office.cpu_seconds()
            doc.calculateAll()
            took.append(office.cpu_seconds() - started)
        per_cell[count] = min(took) / count
        doc.close(True)
    check(per_cell[5000] < 2 * per_cell[250], "a recalculation took Calc %.0f us a cell with 250 "
          "order cells, %.0f us with 5,000" % (per_cell[250] * 1e6, per_cell[5000] * 1e6))


def check_unset_order_cells(office, addin):
    """10,000 order cells whose inputs are FALSE, 0 or empty recalculate within 2.5 s of Calc's
    processor time (each call located and sent, they took 3 s and more), and none of their calls
    reaches the process. A cell sent with its input set is still sent once more with its input
    set back, which the process waits for before that cell orders again; after that its calls
    stay in Calc too."""
    count = 10000
    doc = office.new_sheet()
    inputs = ("=FALSE()", "0", "")
    rows = tuple(('=RSSORDERPROBE("USD/JPY";B%d)' % (r + 1), inputs[r % 3]) for r in range(count))
    doc.Sheets.getByIndex(0).getCellRangeByPosition(0, 0, 1, count - 1).setFormulaArray(rows)
    check_shows(doc, "A%d" % count, "RSSORDERPROBE()")
    sent = len(addin.calls("RSSORDERPROBE"))
    took = []
    for _ in range(3):
        started = office.cpu_seconds()
        doc.calculateAll()
        took.append(office.cpu_seconds() - started)
    print("10,000 unset order cells: a hard recalculation took Calc %s s of processor time "
          "(load average %.1f)" % (" and ".join("%.2f" % t for t in took), os.getloadavg()[0]))
    check(shown(cell(doc, "A%d" % count)) == "RSSORDERPROBE()",
          "an unset order cell shows %r" % shown(cell(doc, "A%d" % count)))
    addin.control("state")
    check(len(addin.calls("RSSORDERPROBE")) == sent, "%d calls of unset order cells reached "
          "the process" % (len(addin.calls("RSSORDERPROBE")) - sent))
    check(min(took) < 2.5, "a recalculation of 10,000 unset order cells took Calc %.2f s of "
          "processor time" % min(took))

    # A cell sent with its input set: the probe orders and sets its input back, and the cell's
    # call with its input 0 goes to the process.
    orders = len(addin.seen("order USD/JPY"))
    cell(doc, "B5").setValue(1)
    check(shown(cell(doc, "A5")) == "RSSORDERPROBE()", "A5 shows %r" % shown(cell(doc, "A5")))
    wait_for("the probe's order", lambda: len(addin.seen("order USD/JPY")) == orders + 1)
    wait_for("B5 set back to 0", lambda: shown(cell(doc, "A5")) is not None
             and cell(doc, "B5").getValue() == 0)

    def a5_calls():
        return [c["args"][1]["value"] for c in addin.calls("RSSORDERPROBE")[sent:]
                if c["caller"] == {"sheet": "Sheet1", "address": "$A$5"}]
    wait_for("A5's call with its input set back",
             lambda: a5_calls()[-1:] == [{"kind": "number", "value": 0.0}])
    check(a5_calls() == [{"kind": "number", "value": 1.0}, {"kind": "number", "value": 0.0}],
          "A5 sent %r" % a5_calls())
    doc.calculateAll()
    addin.control("state")
    check(len(addin.calls("RSSORDERPROBE")) == sent + 2, "after the reset, %d calls reached the "
          "process" % (len(addin.calls("RSSORDERPROBE")) - sent))
    doc.close(True)


def run(args, folder):
    sockets = tempfile.mkdtemp(prefix="rss-sock-")  # 0700, as the extension requires
    socket_path = os.path.join(sockets, "RSSZentiq.sock")
    office = Office(args.soffice, folder, args.oxt)
    data_home = os.path.join(folder, "data")
    addins = []
    try:
        office.start(socket_path)
        # Calc started before the program (which starts the add-in process) with a saved
        # workbook of live cells: once the process listens, the cells subscribe by themselves and
        # follow it (they linked only when entered again).
        early = office.new_sheet()
        cell(early, "A1").setFormula('=RSSLIVE("GBPJPY")')
        saved_live = os.path.join(folder, "live.ods")
        early.storeToURL(uno.systemPathToFileUrl(saved_live), ())
        early.close(True)
        early = office.open(saved_live)
        check(cell(early, "A1").getError() != 0, "a live cell without a process shows %r"
              % shown(cell(early, "A1")))
        addin = AddInProcess(args.addin, socket_path, data_home)
        addins.append(addin)
        wait_for("the live cell open before the process to subscribe",
                 lambda: addin.seen("calc ", "GBPJPY"))
        addin.control("publish GBPJPY 190.25")
        wait_for("the live cell open before the process to follow it",
                 lambda: cell(early, "A1").getError() == 0 and cell(early, "A1").getValue() == 190.25)
        early.close(True)

        doc = office.new_sheet()

        # A value computed in the add-in process, with its calling cell.
        cell(doc, "B1").setValue(21)
        cell(doc, "A1").setFormula("=RSSECHO(B1)")
        cell(doc, "A2").setFormula("=RSSCALLER(B1)")
        if cell(doc, "A1").getValue() != 21 or cell(doc, "A1").getError() != 0:
            # The extension's functions unknown to Calc: say whether the office had it deployed
            # and registered, and where its function table is missing.
            raise AssertionError("RSSECHO shows %r (%s; %s)" % (
                shown(cell(doc, "A1")), office.extension_state(),
                office.function_table_state("com.zentiq.rss.Functions")))
        # The process prints the call before it answers, but its output is read on another
        # thread: the answer through Calc can come first.
        echo = wait_for("the process's line of the call", lambda: addin.calls("RSSECHO"))
        check(echo[-1]["args"][0] == {"kind": "number", "value": 21.0},
              "the process saw %r" % echo)
        check(shown(cell(doc, "A2")) == "Sheet1!$A$2", "RSSCALLER shows %r" % shown(cell(doc, "A2")))

        # Formula text as typed, and the API's programmatic name.
        check(cell(doc, "A1").getPropertyValue("FormulaLocal") == "=RSSECHO(B1)",
              "FormulaLocal is %r" % cell(doc, "A1").getPropertyValue("FormulaLocal"))
        check(cell(doc, "A1").getFormula() == "=COM.ZENTIQ.RSS.FUNCTIONS.RSSECHO(B1)",
              "Formula is %r" % cell(doc, "A1").getFormula())

        # A live value follows what the process publishes.
        cell(doc, "A3").setFormula('=RSSLIVE("USDJPY")')
        check(cell(doc, "A3").getError() != 0, "a live cell before any value shows %r"
              % shown(cell(doc, "A3")))
        wait_for("the live cell to subscribe", lambda: addin.seen("calc ", '"subscribe"'))
        for value in (150.25, 150.5, 150.75):
            addin.control("publish USDJPY %r" % value)
            wait_for("the live cell to show %r" % value,
                     lambda: cell(doc, "A3").getError() == 0 and cell(doc, "A3").getValue() == value)
        # Calc never waits for a live value: while the process is busy (as when it waits for an
        # answer of Calc's), a new live cell is entered at once and shows #N/A; once the process
        # serves again the cell subscribes and follows, and the first one still follows (Calc
        # waited 3 s, dropped the link and every live cell stayed #N/A).
        stalls = len(addin.seen("done stall"))
        addin.proc.stdin.write("stall 4000\n")
        addin.proc.stdin.flush()
        wait_for("the process to be busy", lambda: addin.seen("stalling"))
        started = time.monotonic()
        cell(doc, "A4").setFormula('=RSSLIVE("EURUSD")')
        waiting = cell(doc, "A4").getError() != 0
        took = time.monotonic() - started
        check(waiting and took < 1.0, "a live cell entered while the process was busy took %.1f s "
              "and shows %r" % (took, shown(cell(doc, "A4"))))
        wait_for("the process to serve again", lambda: len(addin.seen("done stall")) > stalls)
        wait_for("the new live cell to subscribe", lambda: addin.seen("calc ", "EURUSD"))
        for topic, value, address in (("EURUSD", 1.25, "A4"), ("USDJPY", 151.0, "A3")):
            addin.control("publish %s %r" % (topic, value))
            wait_for("%s to show %r" % (address, value), lambda: cell(doc, address).getError() == 0
                     and cell(doc, address).getValue() == value)

        # The toolbar holds the add-in's five commands, and a command reaches the process.
        toolbar = office.configuration(
            "/org.openoffice.Office.Addons/AddonUI/OfficeToolBar/com.zentiq.rss.toolbar")
        urls = [toolbar.getByName(name).getPropertyValue("URL")
                for name in sorted(toolbar.getElementNames())]
        check(urls == ["vnd.zentiq.rss:" + c for c in ("FunctionInput", "SetOrderEnable",
                                                        "Refresh", "ConnectionStatus",
                                                        "MessageShowOnOff")],
              "the toolbar holds %r" % urls)
        # Each button has its picture, shipped in the extension.
        images = office.configuration("/org.openoffice.Office.Addons/AddonUI/Images")
        pictures = {}
        for name in images.getElementNames():
            entry = images.getByName(name)
            pictures[entry.getPropertyValue("URL")] = entry.getByName(
                "UserDefinedImages").getPropertyValue("ImageSmallURL")
        check(sorted(pictures) == sorted(urls) and
              all(os.path.exists(uno.fileUrlToSystemPath(office.expand(u)))
                  for u in pictures.values()), "the toolbar's pictures are %r" % pictures)
        office.dispatch(doc, "vnd.zentiq.rss:Refresh")
        wait_for("the Refresh command", lambda: addin.seen("calc ", '"command"'))
        check('"Refresh"' in addin.seen("calc ", '"command"')[-1], "command %r"
              % addin.seen("calc ", '"command"'))
        # 関数入力 opens the chooser; closed (キャンセル), it leaves the process serving.
        office.dispatch(doc, "vnd.zentiq.rss:FunctionInput")
        wait_for("the chooser", lambda: addin.seen("window 関数入力 "))
        addin.control("press 2")
        wait_for("the chooser to close", lambda: addin.seen("closed 関数入力"))
        addin.control("state")
        check(addin.proc.poll() is None, "the process ended with its window")

        check_function_table(office, doc, addin, folder)

        # A block written by the process lands after the calculation, through the extension.
        addin.control("write Sheet1 C5 3 2")
        wait_for("the written block", lambda: cell(doc, "D7").getValue() == 2001)
        # Texts alone, and numbers beside texts, past the last one-letter column.
        addin.control("write Sheet1 F5 2 2 texts")
        wait_for("the written texts", lambda: cell(doc, "G6").getString() == "t1.1")
        check(cell(doc, "F5").getString() == "t0.0" and cell(doc, "G5").getType().value == "TEXT",
              "the texts block shows %r" % shown(cell(doc, "F5")))
        addin.control("write Sheet1 Y9 2 3 mixed")
        wait_for("the written mixed block", lambda: cell(doc, "AA10").getValue() == 1002)
        check([shown(cell(doc, name)) for name in ("Y9", "Z9", "AA9", "Z10")]
              == ["0", "t0.1", "2", "t1.1"], "the mixed block shows %r"
              % [shown(cell(doc, name)) for name in ("Y9", "Z9", "AA9", "Z10")])
        check(cell(doc, "AA9").getType().value == "VALUE", "the mixed block's numbers are texts")
        check(cell(doc, "AB9").getType().value == "EMPTY" and
              cell(doc, "Y11").getType().value == "EMPTY", "the mixed block spilled over")

        # The process holds the calculation around a table's writes, which may wait on Calc's
        # answers in between; Calc holds it only while it applies the writes. A formula a script
        # enters meanwhile is calculated as it is read (with the whole document left on manual it
        # showed 0 until the process let go).
        addin.control("calculation manual")
        addin.control("write Sheet1 C14 2 2")
        addin.control("selection")  # answered once Calc has applied what was sent before it
        check(cell(doc, "D15").getValue() == 1001, "the held write shows %r"
              % shown(cell(doc, "D15")))
        cell(doc, "B14").setFormula("=C14+D15+7")
        check_shows(doc, "B14", "1008")
        addin.control("calculation automatic")
        # A document its user set to manual calculation is left so when the process lets go.
        doc.enableAutomaticCalculation(False)
        addin.control("calculation manual")
        addin.control("write Sheet1 C14 1 1")
        addin.control("calculation automatic")
        addin.control("selection")
        check(not doc.isAutomaticCalculationEnabled(),
              "the user's manual calculation was set to automatic")
        doc.enableAutomaticCalculation(True)

        export_png(doc, os.path.join(args.pictures, "calc-functions.png"))
        check_unset_order_cells(office, addin)
        check_order_cells_scale(office)

        # Killing the add-in process leaves Calc running; the cells show an error value.
        addin.kill()
        wait_for("the live cell to show #N/A", lambda: cell(doc, "A3").getError() != 0)
        cell(doc, "B1").setValue(22)
        check(cell(doc, "A1").getError() != 0, "RSSECHO without a process shows %r"
              % shown(cell(doc, "A1")))
        check(office.alive(), "Calc ended with the add-in process")

        # A document saved with its input-complete cell set (built while no process runs, so
        # nothing ordered) must not order when it is opened and recalculated.
        order_doc = office.new_sheet()
        cell(order_doc, "B1").setValue(1)
        cell(order_doc, "A1").setFormula('=RSSORDERPROBE("USD/JPY";B1)')
        saved = os.path.join(folder, "order.ods")
        order_doc.storeToURL(uno.systemPathToFileUrl(saved), ())
        order_doc.close(True)
        addin = AddInProcess(args.addin, socket_path, data_home)
        addins.append(addin)
        # The live cells subscribe again by themselves to the process that serves next.
        wait_for("the live cell to subscribe again", lambda: addin.seen("calc ", "USDJPY"))
        addin.control("publish USDJPY 152.5")
        wait_for("the live cell to follow the new process", lambda: cell(doc, "A3").getError()
                 == 0 and cell(doc, "A3").getValue() == 152.5)
        office.set_recalculation_on_load(True)
        reopened = office.open(saved)
        wait_for("the load event", lambda: addin.seen("calc ", '"WorkbookOpen"'))
        check(not addin.calls("RSSORDERPROBE"), "an order call arrived while the document "
              "loaded: %r" % addin.calls("RSSORDERPROBE"))
        check(cell(reopened, "B1").getValue() == 1, "the input cell changed on load")
        # Sheet events: a cell a user changes (typed into the view), a sheet made active.
        office.dispatch(reopened, ".uno:GoToCell", (prop("ToPoint", "$C$3"),))
        office.dispatch(reopened, ".uno:EnterString", (prop("StringName", "5"),))
        wait_for("the SheetChange event", lambda: [
            line for line in addin.seen("calc ", '"address":"$C$3"') if '"SheetChange"' in line])
        reopened.Sheets.insertNewByName("Second", 1)
        reopened.getCurrentController().setActiveSheet(reopened.Sheets.getByName("Second"))
        wait_for("the SheetActivate event", lambda: addin.seen(
            "calc ", '"name":"SheetActivate","op":"event","sheet":"Second"'))
        reopened.getCurrentController().setActiveSheet(reopened.Sheets.getByName("Sheet1"))
        # After the load an input change orders once, after the calculation, and the input
        # cell is reset.
        # (Calc calculates a changed cell when it is shown; headless, reading it stands for that.)
        cell(reopened, "B1").setValue(2)
        check(shown(cell(reopened, "A1")) == "RSSORDERPROBE()", "the order cell shows %r"
              % shown(cell(reopened, "A1")))
        orders = wait_for("the probe's order", lambda: addin.seen("order USD/JPY"))
        # Its body, run after the calculation, read its own cell (the formula as typed) and
        # searched the sheet.
        check(orders[0] == 'order USD/JPY formula =RSSORDERPROBE("USD/JPY",B1) cells 1',
              "the probe reported %r" % orders)
        wait_for("the input cell reset", lambda: cell(reopened, "B1").getValue() == 0)
        probe_calls = addin.calls("RSSORDERPROBE")
        check(probe_calls and probe_calls[0]["caller"] == {"sheet": "Sheet1", "address": "$A$1"},
              "the order call %r" % probe_calls)
        # A block of cells is read in one request: the block probe reads C10:D12 (a number, a
        # text, an empty cell, a formula's number, a formula's text, an error) once its input
        # cell is set, and the process asks Calc once for the whole block.
        cell(reopened, "C10").setValue(1.5)
        cell(reopened, "D10").setString("abc")
        cell(reopened, "D11").setFormula("=1+2")
        cell(reopened, "C12").setFormula('="x"&"y"')
        cell(reopened, "D12").setFormula("=1/0")
        cell(reopened, "A3").setFormula("=RSSBLOCKPROBE(C10:D12;B3)")
        asked_before = len(addin.seen("calc ", '"asked"'))
        cell(reopened, "B3").setValue(1)
        check(shown(cell(reopened, "A3")) == "RSSBLOCKPROBE()", "the block probe shows %r"
              % shown(cell(reopened, "A3")))
        blocks = wait_for("the block probe's read", lambda: addin.seen("block "))
        check(blocks == ["block 1.5|'abc/-|3/'xy|#VALUE!"], "the block probe read %r" % blocks)
        block_reads = [line for line in addin.seen("calc ", '"asked"')[asked_before:]
                       if '"readblock"' in line]
        check(len(block_reads) == 1, "the block was asked for in %r" % block_reads)
        # Its columns, read as blocks side by side in one many-read, are the same cells.
        columns = wait_for("the block probe's columns", lambda: addin.seen("columns "))
        check(columns == ["columns 1.5|'abc/-|3/'xy|#VALUE!"], "the columns read %r" % columns)
        many_reads = [line for line in addin.seen("calc ", '"asked"')[asked_before:]
                      if '"readmany"' in line]
        check(len(many_reads) == 1, "the columns were asked for in %r" % many_reads)
        wait_for("the block probe's input reset", lambda: cell(reopened, "B3").getValue() == 0)
        # A block larger than one answer's share of the line (long texts of three-byte
        # characters, an error among them) comes over several answers in whole rows and is
        # read whole, in its order.
        long_text = "あ" * 1000
        rows = [(long_text + str(r), "r%d" % r) for r in range(400)]
        cell(reopened, "C20:D419").setDataArray(tuple(rows))
        cell(reopened, "D110").setFormula("=1/0")
        cell(reopened, "A4").setFormula("=RSSBLOCKPROBE(C20:D419;B4)")
        asked_before = len(addin.seen("calc ", '"asked"'))
        cell(reopened, "B4").setValue(1)
        check(shown(cell(reopened, "A4")) == "RSSBLOCKPROBE()", "the long block probe shows %r"
              % shown(cell(reopened, "A4")))
        wait_for("the long block's read", lambda: len(addin.seen("block ")) == 2)
        expected = "block " + "/".join(
            "'%s|%s" % (text, "#VALUE!" if r == 90 else "'" + mark)
            for r, (text, mark) in enumerate(rows))
        check(addin.seen("block ")[1] == expected,
              "the long block read %r" % addin.seen("block ")[1][:300])
        block_reads = [line for line in addin.seen("calc ", '"asked"')[asked_before:]
                       if '"readblock"' in line]
        check(len(block_reads) >= 2, "the long block was asked for in %d" % len(block_reads))
        # Its columns too, though they are more than one line holds: the many-read's answer
        # holds part of each, and each is read on.
        wait_for("the long block's columns", lambda: len(addin.seen("columns ")) == 2)
        check(addin.seen("columns ")[1] == "columns" + expected[len("block"):],
              "the long block's columns read %r" % addin.seen("columns ")[1][:300])
        wait_for("the long block probe's input reset",
                 lambda: cell(reopened, "B4").getValue() == 0)
        # The frame window the process's windows stand over: a headless Calc has none, and says
        # so at once rather than leaving the question to time out.
        asked_before = len(addin.seen("calc ", '"asked"'))
        started = time.monotonic()
        addin.control("frame")
        check(addin.seen("frame ") == ["frame 0"], "the frame window is %r" % addin.seen("frame "))
        check(time.monotonic() - started < 1.5, "the frame took %.1f s" % (time.monotonic() - started))
        check(any('"frame"' in line for line in addin.seen("calc ", '"asked"')[asked_before:]),
              "the frame was asked of Calc")
        # The sheet a view shows, as the automatic refresh asks it: the active sheet of the
        # document's view, none for a document that is not open.
        addin.control("shown")
        reopened.getCurrentController().setActiveSheet(reopened.Sheets.getByName("Second"))
        addin.control("shown")
        reopened.getCurrentController().setActiveSheet(reopened.Sheets.getByName("Sheet1"))
        addin.control("shown no-such-document")
        check(addin.seen("shown ") == ["shown Sheet1", "shown Second", "shown none"],
              "the shown sheets were %r" % addin.seen("shown "))
        # The function chooser's write: the call goes in as Calc's API formula (the same in
        # every locale) and reads back as typed; a function Calc does not know is taken back.
        reopened.Sheets.insertNewByName("My sheet", 2)
        reopened.Sheets.getByName("My sheet").getCellRangeByName("B1").setValue(0)
        cell(reopened, "E5").setString("kept")
        addin.control("formula Sheet1 E5 NOSUCHFUNCTION")
        check(wait_for("the refused write", lambda: addin.seen("formula taken")) ==
              ["formula taken 0"], "the unknown function was %r" % addin.seen("formula taken"))
        check(cell(reopened, "E5").getString() == "kept", "the refused write left %r"
              % shown(cell(reopened, "E5")))
        addin.control("formula Sheet1 E5 RSSORDERPROBE")
        wait_for("the chooser's write", lambda: len(addin.seen("formula taken")) == 2)
        check(addin.seen("formula taken")[-1] == "formula taken 1", "the write was %r"
              % addin.seen("formula taken"))
        local = cell(reopened, "E5").getPropertyValue("FormulaLocal")
        check(local == "=RSSORDERPROBE(\"USD/\"\"JPY\",$'My sheet'.B1)", "E5 reads %r" % local)
        # Many formulas in one request (a page that writes one per item): one Calc refuses
        # takes every cell back; taken, each keeps its "$" markers.
        cell(reopened, "F5").setString("kept")
        addin.control("formulas Sheet1 F5 RSSORDERPROBE RSSORDERPROBE NOSUCHFUNCTION")
        check(wait_for("the refused batch", lambda: addin.seen("formulas taken")) ==
              ["formulas taken 0"], "the refused batch was %r" % addin.seen("formulas taken"))
        check(cell(reopened, "F5").getString() == "kept" and
              cell(reopened, "G5").getPropertyValue("FormulaLocal") == "",
              "the refused batch left %r, %r" % (shown(cell(reopened, "F5")),
                                                 shown(cell(reopened, "G5"))))
        addin.control("formulas Sheet1 F5 RSSORDERPROBE RSSORDERPROBE")
        wait_for("the batch", lambda: len(addin.seen("formulas taken")) == 2)
        check(addin.seen("formulas taken")[-1] == "formulas taken 1", "the batch was %r"
              % addin.seen("formulas taken"))
        for address in ("F5", "G5"):
            local = cell(reopened, address).getPropertyValue("FormulaLocal")
            check(local == "=RSSORDERPROBE(\"USD/\"\"JPY\",$'My sheet'.$B$1)",
                  "%s reads %r" % (address, local))
        # The chooser's reach into the view: select a range and read the selection.
        addin.control("select Sheet1 B2:C3")
        check(wait_for("the select", lambda: addin.seen("select ")) == ["select 1"],
              "select answered %r" % addin.seen("select "))
        picked = reopened.getCurrentController().getSelection().getRangeAddress()
        check((picked.StartColumn, picked.StartRow, picked.EndColumn, picked.EndRow) ==
              (1, 1, 2, 2), "the view selects %r" % ((picked.StartColumn, picked.StartRow,
                                                     picked.EndColumn, picked.EndRow),))
        addin.control("selection")
        check(wait_for("the selection", lambda: addin.seen("selection ")) ==
              ["selection Sheet1 $B$2:$C$3"], "the selection is %r" % addin.seen("selection "))
        # A selection the user makes in the view is read as it stands, and while the process
        # watches (the Reference window is up) Calc reports it as it is made.
        controller = reopened.getCurrentController()
        addin.control("watch on")
        addin.control("selection")  # answered once Calc has taken the watch sent before it
        controller.select(reopened.Sheets.getByName("My sheet").getCellRangeByName("D4"))
        wait_for("the reported selection",
                 lambda: addin.seen("selected ", "My sheet $D$4"))
        addin.control("selection")
        wait_for("the user's selection", lambda: len(addin.seen("selection ")) == 3)
        check(addin.seen("selection ")[-1] == "selection My sheet $D$4", "the selection is %r"
              % addin.seen("selection "))
        # Not watched, a selection is not reported: the selection's answer, which Calc sends
        # after any report of the selection made before it, comes alone.
        addin.control("watch off")
        reported = len(addin.seen("selected "))
        controller.select(reopened.Sheets.getByName("My sheet").getCellRangeByName("E6"))
        addin.control("selection")
        wait_for("the user's next selection", lambda: len(addin.seen("selection ")) == 4)
        check(len(addin.seen("selected ")) == reported, "reported unwatched: %r"
              % addin.seen("selected ")[reported:])
        controller.setActiveSheet(reopened.Sheets.getByName("Sheet1"))
        export_png(reopened, os.path.join(args.pictures, "calc-order-reopened.png"))

        # Killing Calc leaves the add-in process running and accepting.
        office.kill()
        time.sleep(0.5)
        check(addin.proc.poll() is None, "the add-in process ended with Calc")
        check(accepts(socket_path), "the add-in process no longer accepts")
    except AssertionError:
        for number, process in enumerate(addins, 1):
            print("add-in process %d said:" % number)
            for line in process.lines[-20:]:
                print("  " + line[:400])
        raise
    finally:
        office.kill()
        for process in addins:
            process.kill()
        shutil.rmtree(sockets, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--oxt", required=True)
    parser.add_argument("--addin", required=True)
    parser.add_argument("--soffice", required=True)
    parser.add_argument("--pictures", default=None)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="rss-calc-")
    if args.pictures is None:
        args.pictures = os.path.join(folder, "pictures")
    try:
        run(args, folder)
    except AssertionError as failure:
        print("FAILED:", failure)
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
