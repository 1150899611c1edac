#!/usr/bin/python3
"""Live market, margin and product values in Calc: the Python UNO side of the program's end-to-end
test (main/tests AddinCalcEndToEnd.Market), run by that test while its process runs the program
against the simulated broker and serves the add-in channel.

    addin_market_end_to_end.py --oxt RSSZentiq.oxt --addin RSSZentiq --soffice soffice
                               --talk <folder> [--pictures <folder>]

Starts the add-in process under test control and headless Calc with the extension, prints "open"
and waits for the file "broker" (the program's add-in broker serves), then presses 接続 and enters
the live cells of the sheet "Market" (CELLS). Until the file "tables" appears it reads every cell
as a visible sheet would (Calc without a view calculates a cell only when something reads it) and
prints "<name> <text>" each time a cell shows another text; at the file "reconnect" it presses
接続 twice (see reconnect), at the file "reuse" it shows EUR/JPY's bid in another document,
closes that and enters the bid into the sheet (see reuse). The file "tables" holds today's and
yesterday's dates (yyyy/mm/dd): the driver then writes FXHISTORICALRATEDATA's daily closes
("bars <count> <last close>") and FXORDERHISTORYINFO's order numbers of today ("history <json>"),
and a reversed range, whose message box it prints ("refused <text>") and closes; then
"tables-done". At the file "done" the sheet is exported to PNG. Prints "passed" at the end; every
wait has a deadline.
"""
import json
import os
import time

from calc_office import (AddInProcess, Office, check, export_png, wait_for, driver_arguments,
                         driver_main, in_throwaway_folder, say, say_addin_lines)

PROGRAM_TIMEOUT = 120.0
# Reading the sheet holds Calc: a slower poll leaves it free to take the process's pushes.
SHEET_POLL = 0.1
# Reading a table is many calls into Calc's main thread, which also answers the process's
# questions: tables are polled slowly.
TABLE_POLL = 1.0
TABLE_ROWS = 5000
END = "***END***"
DOCUMENT = []  # the test's document, for the steps that switch its sheets
# (name, label, formula) from row 1 down: label in column A, formula in column B.
CELLS = [
    ("market", "USD/JPY 買気配", '=FXMARKETINFO("USD/JPY";"買気配")'),
    ("margin", "有効証拠金", '=FXMARGININFO("有効証拠金")'),
    ("product", "USD/JPY 取引単位", '=FXPRODUCTINFO("USD/JPY";"取引単位")'),
]


def state_of(addin, command):
    addin.control("state")
    words = addin.seen("state ")[-1].split()
    return dict(zip(words[1::2], words[2::2])).get(command)


def column(sheet, formula_cell, first, end=END, rows=TABLE_ROWS):
    """The texts from the cell first down to the end mark (included; the chart bars end with an
    empty cell), after reading the formula cell as a visible sheet would; None before the table
    is there."""
    sheet.getCellRangeByName(formula_cell).getString()
    start = sheet.getCellRangeByName(first).getCellAddress()
    area = sheet.getCellRangeByPosition(start.Column, start.Row, start.Column, start.Row + rows - 1)
    texts = []
    for (value,) in area.getDataArray():
        texts.append(value if isinstance(value, str) else rssnumber(value))
        if texts[-1] == end:
            return texts if len(texts) > 1 else None
    return None


def reconnect(office, doc, addin, cells):
    """接続 pressed twice: disconnected, every live cell shows #N/A, also once calculated anew
    ("disconnected <texts>"); connected again ("reconnected")."""
    office.dispatch(doc, "vnd.zentiq.rss:ConnectionStatus")
    wait_for("the disconnection", lambda: state_of(addin, "ConnectionStatus") == "0")
    wait_for("#N/A in the live cells",
             lambda: all(target.getString() == "#N/A" for _name, target in cells))
    doc.calculateAll()
    say("disconnected " + " ".join(target.getString() for _name, target in cells))
    office.dispatch(doc, "vnd.zentiq.rss:ConnectionStatus")
    wait_for("the connection again", lambda: state_of(addin, "ConnectionStatus") == "1")
    say("reconnected")


def reuse(office, addin, sheet, cells):
    """EUR/JPY's bid in a document of its own, which shows its price and is closed (Calc lets
    go of the pair's last cell), then entered into the sheet ("reused"); the cell then joins
    the cells printed."""
    other = office.new_sheet()
    first = other.Sheets.getByIndex(0).getCellRangeByName("B1")
    first.setFormula('=FXMARKETINFO("EUR/JPY";"買気配")')
    wait_for("EUR/JPY's bid", lambda: first.getString() not in ("", "#N/A"), PROGRAM_TIMEOUT)
    say("eurjpy-first " + first.getString())

    def let_go():
        return [l for l in addin.seen("calc ", '"op":"unsubscribe"') if "EUR/JPY" in l]

    other.close(True)
    wait_for("Calc letting go of the closed document's cell", lambda: let_go())
    target = sheet.getCellByPosition(1, len(cells))
    sheet.getCellByPosition(0, len(cells)).setString("EUR/JPY 買気配")
    target.setFormula('=FXMARKETINFO("EUR/JPY";"買気配")')
    cells.append(("eurjpy", target))
    say("reused")


def rssnumber(value):
    return str(int(value)) if float(value).is_integer() else repr(float(value))


def run_tables(addin, sheet, today, yesterday, since):
    """The history and market tables: the daily closes, today's orders, and a reversed range."""
    sheet.getCellRangeByName("D1").setFormula(
        '=FXHISTORICALRATEDATA("USD/JPY";"日足";"約定値";"終値";D2)')
    sheet.getCellRangeByName("F1").setFormula(
        '=FXORDERHISTORYINFO("USD/JPY";" ";"";" ";"%s";"%s";"注文番号";F2)' % (today, today))
    bars = wait_for("the daily closes", lambda: column(sheet, "D1", "D2", ""), PROGRAM_TIMEOUT,
                    TABLE_POLL)
    check(len(bars) > 1, "no daily bars: %r" % bars)
    say("bars %d %s" % (len(bars) - 1, bars[-2]))
    orders = wait_for("today's orders", lambda: column(sheet, "F1", "F2"), PROGRAM_TIMEOUT,
                      TABLE_POLL)
    say("history %s" % json.dumps(orders[:-1]))

    # A range whose first day is after its last: refused at once with its message.
    sheet.getCellRangeByName("H1").setFormula(
        '=FXORDERHISTORYINFO("USD/JPY";" ";"";" ";"%s";"%s";"注文番号";H2)' % (today, yesterday))
    wait_for("the reversed range's message",
             lambda: sheet.getCellRangeByName("H1").getString() is not None
             and addin.seen("message "), PROGRAM_TIMEOUT, TABLE_POLL)
    say("refused " + addin.seen("message ")[-1][len("message "):])
    addin.control("answer 1")
    run_auto(addin, sheet, since, today)
    say("tables-done")


def tick(addin):
    """Every running automatic-refresh timer ticks now; the process's "tick <timers> asked <n>"."""
    count = len(addin.seen("tick "))
    addin.control("tick")
    wait_for("the tick", lambda: len(addin.seen("tick ")) > count)
    return addin.seen("tick ")[-1]


def run_auto(addin, sheet, since, today):
    """FXMARKETINFO2AUTO: a tick rewrites its table while its sheet is the active one, and not
    while another sheet is. Its interval is 60 seconds, so its own timer never ticks between the
    forced ticks of a run (a tick of its own would leave the forced one nothing to do)."""
    sheet.getCellRangeByName("J1").setFormula(
        '=FXMARKETINFO2AUTO("USD/JPY";"%s";"%s";"60秒";"約定値";J2)' % (since, today))
    rows = wait_for("the automatic table", lambda: column(sheet, "J1", "J2", ""),
                    PROGRAM_TIMEOUT, TABLE_POLL)
    say("auto %d %s" % (len(rows) - 1, rows[0]))
    first = sheet.getCellRangeByName("J2")

    # Its sheet is active: a tick asks again and the table is written anew. (The cell is not read
    # before the tick: its call would cross the tick on the way to the process.)
    first.setString("x")
    line = tick(addin)
    wait_for("the table written anew",
             lambda: sheet.getCellRangeByName("J1").getString() is not None
             and first.getString() not in ("x", ""), PROGRAM_TIMEOUT, TABLE_POLL)
    say("auto-active %s | %s" % (line, first.getString()))

    # Another sheet is active: a tick asks nothing and the table stays as it is.
    controller = DOCUMENT[0].getCurrentController()
    sheets = DOCUMENT[0].Sheets
    if not sheets.hasByName("Other"):
        sheets.insertNewByName("Other", sheets.getCount())
    controller.setActiveSheet(sheets.getByName("Other"))
    addin.control("shown")
    wait_for("the process to see the other sheet", lambda: addin.seen("shown Other"))
    first.setString("x")
    line = tick(addin)
    say("auto-hidden %s | %s" % (line, first.getString()))
    controller.setActiveSheet(sheet)


def picture(doc, path):
    """The sheet's first rows (the live cells and the tables' heads) as PNG on one landscape
    page, each column as wide as its texts."""
    sheet = doc.Sheets.getByIndex(0)
    sheet.Columns.OptimalWidth = True
    shown_area = sheet.getCellRangeByName("A1:K24").getRangeAddress()
    sheet.setPrintAreas((shown_area,))
    style = doc.StyleFamilies.getByName("PageStyles").getByName(sheet.PageStyle)
    if not style.IsLandscape:
        style.IsLandscape = True
        style.Width, style.Height = style.Height, style.Width
    style.ScaleToPagesX = 1
    style.ScaleToPagesY = 1
    export_png(doc, path)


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
        tables = os.path.join(args.talk, "tables")
        steps = {"reconnect": lambda: reconnect(office, doc, addin, cells),
                 "reuse": lambda: reuse(office, addin, sheet, cells)}
        deadline = time.monotonic() + 4 * PROGRAM_TIMEOUT
        while not os.path.exists(tables):
            check(time.monotonic() < deadline, "the test did not finish")
            for name, target in cells:
                text = target.getString()
                if shown.get(name) != text:
                    shown[name] = text
                    say("%s %s" % (name, text))
            for step in [s for s in steps if os.path.exists(os.path.join(args.talk, s))]:
                steps.pop(step)()
            time.sleep(SHEET_POLL)
        with open(tables, encoding="utf-8") as f:
            today, yesterday, since = f.read().split()
        DOCUMENT.append(doc)
        run_tables(addin, sheet, today, yesterday, since)
        wait_for("the test's end", lambda: os.path.exists(os.path.join(args.talk, "done")),
                 PROGRAM_TIMEOUT)
        if args.pictures:
            picture(doc, os.path.join(args.pictures, "addin-market.png"))
        for line in addin.lines[-60:]:
            say("process " + line[:300])
    except AssertionError:
        say_addin_lines(addin)
        raise
    finally:
        office.kill()
        addin.kill()


def main():
    args = driver_arguments()
    driver_main(lambda: in_throwaway_folder("rss-market-", lambda folder: run(args, folder)))


if __name__ == "__main__":
    main()
