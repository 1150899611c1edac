#!/usr/bin/python3
"""The spreadsheet add-in from Calc to the running program: the Python UNO side of the program's
end-to-end test (main/tests AddinCalcEndToEnd.Connect), run by that test while its process runs
the program against the simulated broker and serves the add-in channel.

    addin_end_to_end.py --oxt RSSZentiq.oxt --addin RSSZentiq --soffice soffice
                        --talk <folder> [--pictures <folder>]

Starts the add-in process under test control (in the user's private IPC folder, as the program
and the extension expect it) and headless Calc with a throw-away profile and the extension, and
checks that Calc lists the 26 functions (the add-in's 25 and the rate server's item) and shows #NAME? for FXGETPRESETINFO. It then talks to
the program's test through files in --talk: it prints "open" and waits for the file "broker" (the
program's add-in broker serves), presses 接続 and prints what the process holds ("held ..."),
enters a live cell of USD/JPY's bid and waits for its price ("live <text>"), switches order enable
(its state in Calc and the process, ToolbarEnv.ini), prints "await-end" and waits until the
program's end has disconnected the process (未接続); the live cell then shows #N/A, also after a
hard recalculation ("live-after-end #N/A"). The sheet is exported to PNG.
Prints "passed" at the end; every wait has a deadline.

With --scenario tables (AddinCalcEndToEnd.Tables) it connects likewise and then writes the
position and order tables: FXPOSITIONINFO and FXORDERINFO columns (symbol, side, amount, number,
price; the orders also new/close) from row 2 down, and prints each table as it reads it once
complete ("positions <json rows>", "orders <json rows>"). It then prints "tables" and waits for the
file "priced" (the program's test moved a price that fills the order named there): once that order
has left the order columns it checks that the rows below the shorter table were blanked and prints
both tables again. Then FXORDERINFODETAIL of a working order writes its history rows ("detail
<json rows>"), and one of an unknown order number opens its message box, which it answers
("refused <text>"), before it prints "passed".
"""
import json
import os

from calc_office import (AddInProcess, Office, cell, check, check_shows, export_png, listen_to,
                         shown, wait_for, driver_arguments, driver_main, in_throwaway_folder, say,
                         say_addin_lines)

PROGRAM_TIMEOUT = 120.0
END = "***END***"
# Reading a table is a few hundred calls into Calc's main thread, which also answers the
# process's questions: the tables are polled slowly.
TABLE_POLL = 2.0
POSITION_ITEMS = ("通貨ペア", "売買", "建玉数量", "建玉番号", "約定価格")
ORDER_ITEMS = ("通貨ペア", "売買", "注文数量", "注文番号", "注文価格", "新規決済")


def number_shown(text):
    """Whether a cell's text reads as a number (a price as Calc shows it)."""
    try:
        float(text.replace(",", ""))
        return True
    except ValueError:
        return False


def state_of(addin, command):
    """The process's state of a button, asked through its test control."""
    addin.control("state")
    words = addin.seen("state ")[-1].split()
    return dict(zip(words[1::2], words[2::2])).get(command)


def column_of(doc, column, first_row=2, limit=60):
    """The texts of a column from first_row down to its END (included), as Calc shows them; None
    before the END."""
    texts = []
    for row in range(first_row, first_row + limit):
        texts.append(shown(cell(doc, "%s%d" % (column, row))))
        if texts[-1] == END:
            return texts
    return None


def table_of(doc, columns):
    """The rows of a table of columns that all end with END at the same row; None otherwise."""
    read = [column_of(doc, c) for c in columns]
    if any(r is None for r in read) or len({len(r) for r in read}) != 1:
        return None
    if any(r[-1] != END for r in read):
        return None
    return [list(row) for row in zip(*[r[:-1] for r in read])]


def picture(doc, path):
    """The sheet as PNG on one landscape page, each column as wide as its texts."""
    sheet = doc.Sheets.getByIndex(0)
    sheet.Columns.OptimalWidth = True
    style = doc.StyleFamilies.getByName("PageStyles").getByName(sheet.PageStyle)
    if not style.IsLandscape:
        style.IsLandscape = True
        style.Width, style.Height = style.Height, style.Width
    style.ScaleToPagesX = 1
    style.ScaleToPagesY = 1
    export_png(doc, path)


def connect(args, office, addin, doc):
    """Waits for the program's broker, then presses 接続."""
    connection = listen_to(doc, "ConnectionStatus")
    wait_for("the connection state in Calc", lambda: False in connection.states)
    say("open")
    wait_for("the program's broker", lambda: os.path.exists(os.path.join(args.talk, "broker")),
             PROGRAM_TIMEOUT)
    office.dispatch(doc, "vnd.zentiq.rss:ConnectionStatus")
    wait_for("the connection", lambda: state_of(addin, "ConnectionStatus") == "1")
    addin.control("held")
    say(addin.seen("held ")[-1])


def run_tables(args, folder):
    office = Office(args.soffice, folder, args.oxt)
    addin = AddInProcess(args.addin)
    positions_at = "ABCDE"
    orders_at = "GHIJKL"
    try:
        office.start()
        doc = office.new_sheet()
        connect(args, office, addin, doc)
        for column, item in zip(positions_at, POSITION_ITEMS):
            cell(doc, column + "1").setFormula('=FXPOSITIONINFO("";"";"%s";%s2)' % (item, column))
        for column, item in zip(orders_at, ORDER_ITEMS):
            cell(doc, column + "1").setFormula('=FXORDERINFO("";"";"";"";"%s";%s2)'
                                               % (item, column))
        # Calc calculates a formula when its cell is shown or read; with no window showing the
        # sheet, the function cells are read here as a view would show them, which makes the calls.
        for column in positions_at:
            check_shows(doc, column + "1", "FXPOSITIONINFO()")
        for column in orders_at:
            check_shows(doc, column + "1", "FXORDERINFO()")
        try:
            wait_for("the position table", lambda: table_of(doc, positions_at) is not None,
                     PROGRAM_TIMEOUT, TABLE_POLL)
            wait_for("the order table", lambda: table_of(doc, orders_at) is not None,
                     PROGRAM_TIMEOUT, TABLE_POLL)
        except AssertionError:
            for column in positions_at + orders_at:
                say("%s read %r" % (column, column_of(doc, column)))
                say("%s1:%s14 show %r" % (column, column, [shown(cell(doc, "%s%d" % (column, r)))
                                                          for r in range(1, 15)]))
            raise
        positions = table_of(doc, positions_at)
        orders = table_of(doc, orders_at)
        say("positions " + json.dumps(positions, ensure_ascii=False))
        say("orders " + json.dumps(orders, ensure_ascii=False))
        if args.pictures:
            picture(doc, os.path.join(args.pictures, "addin-tables-before.png"))
        say("tables")

        # The program's test filled an order by a price: the notices move it from the order
        # table to the positions, the rows below the shorter table blanked.
        priced = os.path.join(args.talk, "priced")
        wait_for("the price", lambda: os.path.exists(priced), PROGRAM_TIMEOUT)
        with open(priced, encoding="utf-8") as f:
            filled = f.read().strip()

        def moved():
            now = table_of(doc, orders_at)
            return now is not None and all(row[3] != filled for row in now)

        wait_for("the filled order to leave the order table", moved, PROGRAM_TIMEOUT, TABLE_POLL)
        wait_for("the position table after the fill",
                 lambda: table_of(doc, positions_at) not in (None, positions), PROGRAM_TIMEOUT,
                 TABLE_POLL)
        after_orders = table_of(doc, orders_at)
        after_positions = table_of(doc, positions_at)
        for column in orders_at:
            below = shown(cell(doc, "%s%d" % (column, len(after_orders) + 3)))
            check(below == "", "%s below the shorter order table shows %r" % (column, below))
        say("positions " + json.dumps(after_positions, ensure_ascii=False))
        say("orders " + json.dumps(after_orders, ensure_ascii=False))

        # The history of a working order: two columns of one request.
        check(after_orders, "no working order is left for the detail")
        working = after_orders[0][3]
        cell(doc, "N1").setFormula('=FXORDERINFODETAIL("%s";"履歴";"注文番号";N2)' % working)
        cell(doc, "O1").setFormula('=FXORDERINFODETAIL("%s";"履歴";"イベント";O2)' % working)
        for column in "NO":
            check_shows(doc, column + "1", "FXORDERINFODETAIL()")
        wait_for("the order's history", lambda: table_of(doc, "NO") not in (None, []),
                 PROGRAM_TIMEOUT, TABLE_POLL)
        say("detail " + json.dumps([working, table_of(doc, "NO")], ensure_ascii=False))

        # An order number no working order has: its box, answered here; nothing is asked.
        messages = len(addin.seen("message "))
        cell(doc, "Q1").setFormula('=FXORDERINFODETAIL("9999999999";"履歴";"注文番号";Q2)')
        check_shows(doc, "Q1", "FXORDERINFODETAIL()")
        wait_for("the message box", lambda: len(addin.seen("message ")) > messages)
        addin.control("answer 1")
        say("refused " + addin.seen("message ")[-1][len("message "):])
        check_shows(doc, "Q1", "FXORDERINFODETAIL()")
        check_shows(doc, "Q2", "")
        if args.pictures:
            picture(doc, os.path.join(args.pictures, "addin-tables-after.png"))
    except AssertionError:
        say_addin_lines(addin, 120, leave_out=lambda l: '"op":"update"' in l)
        raise
    finally:
        office.kill()
        addin.kill()


def run(args, folder):
    office = Office(args.soffice, folder, args.oxt)
    addin = AddInProcess(args.addin)
    try:
        office.start()
        doc = office.new_sheet()

        # What Calc offers: the add-in's 25 functions and the rate server's item, the four preset
        # and slippage ones not.
        descriptions = office.smgr.createInstanceWithContext(
            "com.sun.star.sheet.FunctionDescriptions", office.ctx)
        listed = sorted(p.Value for index in range(descriptions.getCount())
                        for p in descriptions.getByIndex(index)
                        if p.Name == "Name" and p.Value.startswith("FX"))
        check(len(listed) == 26 and "FXGETPRESETINFO" not in listed, "Calc lists %r" % listed)
        cell(doc, "A1").setString("FXGETPRESETINFO")
        cell(doc, "B1").setFormula('=FXGETPRESETINFO("x")')
        check_shows(doc, "B1", "#NAME?")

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

        # A live cell shows the program's bid (read as a visible sheet reads it).
        cell(doc, "A5").setString("USD/JPY 買気配")
        live = cell(doc, "B5")
        live.setFormula('=FXMARKETINFO("USD/JPY";"買気配")')
        wait_for("the live bid", lambda: number_shown(live.getString()), PROGRAM_TIMEOUT)
        say("live " + live.getString())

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
        # Without the program the live cell shows #N/A, also once Calc has calculated it anew.
        wait_for("the live cell's #N/A", lambda: live.getString() == "#N/A")
        doc.calculateAll()
        check_shows(doc, "B5", "#N/A")
        say("live-after-end " + live.getString())
        cell(doc, "A4").setString("未接続")
        cell(doc, "B4").setString("after the program's end")
        if args.pictures:
            export_png(doc, os.path.join(args.pictures, "addin-end-to-end.png"))
    except AssertionError:
        say_addin_lines(addin)
        raise
    finally:
        office.kill()
        addin.kill()


def main():
    args = driver_arguments(scenarios=("connect", "tables"))
    body = run_tables if args.scenario == "tables" else run
    driver_main(lambda: in_throwaway_folder("rss-e2e-", lambda folder: body(args, folder)))


if __name__ == "__main__":
    main()
