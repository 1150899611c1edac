#!/usr/bin/python3
"""The function chooser from Calc's toolbar to an order at the simulated broker: the Python UNO
side of the program's end-to-end test (main/tests AddinCalcEndToEnd.Chooser), run by that test
while its process runs the program against the simulated broker and serves the add-in channel.

    addin_chooser_end_to_end.py --oxt RSSZentiq.oxt --addin RSSZentiq --soffice soffice
                                --talk <folder> [--pictures <folder>] [--scenario order|expand]

Talks to the program's test through files in --talk: prints "open" and waits for the file
"broker"; "ask-state <n>" asks for the broker's record of the customer, which the test writes to
the file "state-<n>" (then "state-<n>.done").

With --scenario order (the default) it runs twice, in a Calc profile with the argument separator "," and in one with ";" (as decimal-
comma locales have it), each with its own add-in process: connects, enables ordering, makes D2
active and presses 関数入力; through the process's test control it chooses entry 07 (the single
order), fills it in as a person does (lists chosen, price and amount typed), presses the
セル参照 of 入力完了セル, selects B1 in Calc, answers the Reference window with OK and presses
登録. D2 then reads back as typed, and B1 set to TRUE orders once at the broker and is set back.
Pictures of the chooser over the sheet and of the sheet.

With --scenario expand (AddinCalcEndToEnd.Expand): first, not connected, the order inquiry form
in item-cell mode over 800 item cells writes its 800 formulas in one go, and over two item cells
typed with the document's own name ("[Untitled 1]Sheet1!A30:A31") writes two; then, against the demo
customer's orders: D2 active,
the order inquiry form with 注文番号, 通貨ペア and 売買 and display start B5 writes D2:F2, whose
tables from B5, C5 and D5 equal the broker's working orders; H2 active, the rate-list form with
縦方向 and 買気配, 売気配 writes H2:H3, live cells that show USD/JPY's prices; J2 active, the detail
form with 履歴 of a working order writes a formula Calc calculates into its history without a box.
Each form is pictured over the sheet, and the sheet at the end.

Prints "passed" at the end; every wait has a deadline.
"""
import json
import os

from addin_end_to_end import picture
from addin_orders_end_to_end import set_back_after_order
from calc_office import (STEP_TIMEOUT, AddInProcess, Office, cell, check, prop, shown, wait_for,
                         driver_arguments, driver_main, in_throwaway_folder, say,
                         say_addin_lines)

PROGRAM_TIMEOUT = 120.0
# Reading the sheet holds Calc: a slower poll leaves it free to take the process's writes.
SHEET_POLL = 0.25
CHOOSER = "関数入力"
FUNCTION_LIST = 1141
REGISTER = 1
# Entry 07's controls: 商品, 売買, 新規決済, 執行条件, 注文価格, 注文数量, 確認画面の表示,
# 受付画面の表示, 入力完了セル and its セル参照.
PRODUCT, SIDE, NEW_CLOSE, CONDITION, PRICE, AMOUNT = 1186, 1176, 1181, 1175, 1182, 1179
CONFIRM, RECEIPT, DONE_CELL, DONE_PICK = 1187, 1188, 1191, 1192
REFERENCE_FIELD = 1001
PRICE_TYPED = "148.5"


class Broker:
    """The broker's record of the customer, asked of the program's test."""

    def __init__(self, talk):
        self.talk = talk
        self.asked = 0

    def orders(self):
        self.asked += 1
        path = os.path.join(self.talk, "state-%d" % self.asked)
        say("ask-state %d" % self.asked)
        wait_for("the broker's record", lambda: os.path.exists(path + ".done"), PROGRAM_TIMEOUT)
        with open(path, encoding="utf-8") as f:
            return {o["orderId"]: o for o in json.load(f)["orders"]}


def state_of(addin, command):
    addin.control("state")
    words = addin.seen("state ")[-1].split()
    return dict(zip(words[1::2], words[2::2])).get(command)


def switch_on(office, doc, addin, command, timeout=STEP_TIMEOUT):
    """Presses the toolbar command unless the process has it on already (a profile's saved
    setting, a process that connected at its start)."""
    if state_of(addin, command) != "1":
        office.dispatch(doc, "vnd.zentiq.rss:" + command)
        wait_for(command + " on", lambda: state_of(addin, command) == "1", timeout)


def window(addin, caption):
    """The process's last line for the window, as JSON."""
    addin.control("describe")
    line = addin.seen("window " + caption + " ")[-1]
    return json.loads(line[len("window " + caption + " "):])


def text_of(shown_window, control):
    return shown_window["controls"].get(str(control), {}).get("text")


def use_separator(office, separator):
    """The profile's formula argument separator; the array separators are kept apart from it."""
    provider = office.smgr.createInstanceWithContext(
        "com.sun.star.configuration.ConfigurationProvider", office.ctx)
    access = provider.createInstanceWithArguments(
        "com.sun.star.configuration.ConfigurationUpdateAccess",
        (prop("nodepath", "/org.openoffice.Office.Calc/Formula/Syntax"),))
    access.setPropertyValue("SeparatorArg", separator)
    if separator == ";":
        access.setPropertyValue("SeparatorArrayCol", ".")
        access.setPropertyValue("SeparatorArrayRow", "|")
    access.commitChanges()


def expected_formula(separator):
    """D2 as a user would have typed the single order the chooser was filled with."""
    texts = ["USD/JPY", "買", "新規", "指値", PRICE_TYPED, "", "", "", "当日", "", "1", "0", "0"]
    arguments = ['"%s"' % t for t in texts] + ["", "B1"]
    return "=FXONEORDER(" + separator.join(arguments) + ")"


def run_profile(args, folder, separator, broker, first):
    office = Office(args.soffice, folder, args.oxt)
    addin = None
    doc = None
    try:
        office.start()
        use_separator(office, separator)
        addin = AddInProcess(args.addin)
        doc = office.new_sheet()
        sheet = doc.Sheets.getByIndex(0)
        if first:
            say("open")
            wait_for("the program's broker",
                     lambda: os.path.exists(os.path.join(args.talk, "broker")), PROGRAM_TIMEOUT)
        switch_on(office, doc, addin, "ConnectionStatus", PROGRAM_TIMEOUT)
        switch_on(office, doc, addin, "SetOrderEnable")

        cell(doc, "A1").setString("入力完了")
        cell(doc, "B1").setPropertyValue("FormulaLocal", "FALSE")
        cell(doc, "C2").setString("注文 →")
        controller = doc.getCurrentController()
        controller.select(sheet.getCellRangeByName("D2"))
        before = broker.orders()

        # 関数入力 with D2 active: the chooser, entry 07's page.
        shown_before = len(addin.seen("window " + CHOOSER))
        office.dispatch(doc, "vnd.zentiq.rss:FunctionInput")
        wait_for("the chooser", lambda: len(addin.seen("window " + CHOOSER)) > shown_before)
        addin.control("choose %d #7" % FUNCTION_LIST)
        page = window(addin, CHOOSER)
        check(text_of(page, FUNCTION_LIST).startswith("FXONEORDER")
              and str(PRODUCT) in page["controls"], "the chooser shows %r" % page)
        check("USD/JPY" in page["controls"][str(PRODUCT)]["entries"],
              "the product list is %r" % page["controls"][str(PRODUCT)]["entries"])

        # The single order, as a person fills it in.
        for control, entry in ((PRODUCT, "USD/JPY"), (SIDE, "買"), (NEW_CLOSE, "新規"),
                               (CONDITION, "指値"), (CONFIRM, "非表示"), (RECEIPT, "非表示")):
            addin.control("choose %d %s" % (control, entry))
        addin.control("type %d %s" % (PRICE, PRICE_TYPED))
        addin.control("type %d 1" % AMOUNT)

        # 入力完了セル: its セル参照, then B1 selected in Calc, then OK.
        references = len(addin.seen("window Reference"))
        addin.control("press %d" % DONE_PICK)
        wait_for("the Reference window", lambda: len(addin.seen("window Reference")) > references)
        controller.select(sheet.getCellRangeByName("B1"))
        wait_for("the Reference window following the selection",
                 lambda: text_of(window(addin, "Reference"), REFERENCE_FIELD) == "B1")
        closed = len(addin.seen("closed " + CHOOSER))
        addin.control("press 1")
        # The chooser is back, still running, with B1 in its field.
        wait_for("the chooser again", lambda: text_of(window(addin, CHOOSER), DONE_CELL) == "B1")
        check(len(addin.seen("closed " + CHOOSER)) == closed,
              "the chooser ended with the pick: %r" % addin.seen("closed "))
        filled = window(addin, CHOOSER)
        for control, text in ((PRODUCT, "USD/JPY"), (SIDE, "買"), (NEW_CLOSE, "新規"),
                              (CONDITION, "指値"), (PRICE, PRICE_TYPED), (AMOUNT, "1"),
                              (CONFIRM, "非表示"), (RECEIPT, "非表示"), (DONE_CELL, "B1")):
            check(text_of(filled, control) == text, "%d shows %r, not %r"
                  % (control, text_of(filled, control), text))
        if args.pictures:
            sheet_png = os.path.join(folder, "sheet.png")
            picture(doc, sheet_png)
            out = os.path.join(args.pictures, "addin-chooser-over-sheet-%s.png"
                               % ("comma" if separator == "," else "semicolon"))
            addin.control("picture %s %s" % (sheet_png, out))
            check(addin.seen("picture ", out), "no picture: %r" % addin.seen("control "))

        # 登録: the formula goes into D2, which reads back as typed, and the chooser closes.
        addin.control("press %d" % REGISTER)
        from com.sun.star.table.CellContentType import FORMULA
        target = cell(doc, "D2")
        wait_for("the formula in D2", lambda: target.getType() == FORMULA)
        local = target.getPropertyValue("FormulaLocal")
        check(local == expected_formula(separator), "D2 reads %r" % local)
        check(not addin.seen("message "), "boxes: %r" % addin.seen("message "))
        check(broker.orders().keys() == before.keys(), "an order was sent before B1 was set")

        # B1 := TRUE orders once and is set back. Without a view Calc calculates D2 only when
        # something reads it: it is read as a visible sheet would show it.
        done = cell(doc, "B1")
        done.setPropertyValue("FormulaLocal", "TRUE")
        wait_for("B1 set back", lambda: shown(target) is not None and done.getValue() == 0,
                 PROGRAM_TIMEOUT, SHEET_POLL)
        wait_for("the order at the broker", lambda: len(broker.orders()) > len(before),
                 PROGRAM_TIMEOUT)
        # Calculated again with B1 set back: D2's call reaches the process once (it holds D2 as
        # having ordered until it sees that call), whether Calc made it when the reset landed or
        # makes it now; after it, D2's calls stay in Calc.
        doc.calculateAll()
        wait_for("D2's call with B1 set back",
                 lambda: set_back_after_order(addin, "FXONEORDER", "$D$2"))
        calls = len(addin.calls("FXONEORDER"))
        doc.calculateAll()
        addin.control("state")
        check(len(addin.calls("FXONEORDER")) == calls, "calculated again with B1 set back, D2 "
              "sent %r" % addin.calls("FXONEORDER")[calls:])
        now = broker.orders()
        new = [now[k] for k in now.keys() - before.keys()]
        check(len(new) == 1, "the broker holds %d new orders: %r" % (len(new), new))
        # A working single limit buy of one lot (the broker's codes and units).
        order = new[0]
        check((order["side"], order["type"], order["composite"], order["status"],
               order["amount"]) == ("3", "0", "0", "0", 10000), "the broker holds %r" % order)
        say("ordered %s %s" % (separator, json.dumps(order, sort_keys=True)))
        if args.pictures:
            picture(doc, os.path.join(args.pictures, "addin-chooser-sheet-%s.png"
                                         % ("comma" if separator == "," else "semicolon")))
    except AssertionError:
        if doc is not None:
            say("the sheet shows: %r" % [(n, shown(cell(doc, n))) for n in ("B1", "D2")])
        if addin is not None:
            say_addin_lines(addin, width=400)
        raise
    finally:
        office.kill()
        if addin is not None:
            addin.kill()


END = "***END***"
# Reading a table is many calls into Calc's main thread, which also answers the process's
# questions: tables are polled slowly.
TABLE_POLL = 1.0
SIDES = {"3": "買", "1": "売"}
# The order, rate and detail forms' controls (entries 16, 2 and 18).
ORDER_ITEM_LIST, ORDER_DISPLAY, ORDER_CELL_RADIO, ORDER_CELL_EDIT = 1150, 1151, 1418, 1419
MANY = 800
RATE_ITEM_LIST, RATE_DOWNWARD = 1165, 1163
DETAIL_NUMBER, DETAIL_CATEGORY, DETAIL_ITEM_LIST, DETAIL_DISPLAY = 1548, 1546, 1551, 1555


def column_of(doc, column, first_row, limit=80):
    """The texts of a column from first_row down to its END (left out); None before the END."""
    texts = []
    for row in range(first_row, first_row + limit):
        texts.append(shown(cell(doc, "%s%d" % (column, row))))
        if texts[-1] == END:
            return texts[:-1]
    return None


def table_of(doc, columns, first_row):
    read = [column_of(doc, c, first_row) for c in columns]
    if any(r is None for r in read) or len({len(r) for r in read}) != 1:
        return None
    return [list(row) for row in zip(*read)]


def register(addin, doc, pictures, name, sheet_png):
    """Pictures the chooser over the sheet, then presses 登録 and waits for the chooser to close
    with the formulas taken."""
    if pictures:
        picture(doc, sheet_png)
        out = os.path.join(pictures, "addin-expand-%s.png" % name)
        addin.control("picture %s %s" % (sheet_png, out))
        check(addin.seen("picture ", out), "no picture: %r" % addin.seen("control "))
    closed = len(addin.seen("closed " + CHOOSER))
    addin.control("press %d" % REGISTER)
    wait_for("the chooser to close or a box",
             lambda: len(addin.seen("closed " + CHOOSER)) > closed or addin.seen("message "),
             PROGRAM_TIMEOUT)
    check(addin.seen("closed " + CHOOSER)[-1:] == ["closed %s 1" % CHOOSER],
          "the chooser ended %r; boxes %r" % (addin.seen("closed "), addin.seen("message ")))


def open_form(office, doc, addin, target, entry):
    doc.getCurrentController().select(doc.Sheets.getByIndex(0).getCellRangeByName(target))
    shown_before = len(addin.seen("window " + CHOOSER))
    office.dispatch(doc, "vnd.zentiq.rss:FunctionInput")
    wait_for("the chooser", lambda: len(addin.seen("window " + CHOOSER)) > shown_before)
    addin.control("choose %d #%d" % (FUNCTION_LIST, entry))


def run_expand(args, folder, broker):
    """D2 active: the order inquiry form with three items and display start B5 writes D2:F2, whose
    tables from B5, C5 and D5 equal the broker's working orders; H2 active: the rate-list form
    with 縦方向 and two items writes H2:H3, live cells that show prices; J2 active: the detail
    form with 履歴 writes a formula Calc calculates without a 9998 box."""
    office = Office(args.soffice, folder, args.oxt)
    addin = None
    doc = None
    sheet_png = os.path.join(folder, "sheet.png")
    try:
        office.start()
        addin = AddInProcess(args.addin)
        doc = office.new_sheet()
        sheet = doc.Sheets.getByIndex(0)

        # Before the connection (the calls end at once): 800 items in item-cell mode, the first
        # expansion in this Calc, are all written in the one request's time.
        names = sheet.getCellRangeByPosition(0, 29, 0, 29 + MANY - 1)
        names.setDataArray(tuple(("注文番号",) for _ in range(MANY)))
        open_form(office, doc, addin, "C30", 16)
        addin.control("press %d" % ORDER_CELL_RADIO)
        addin.control("type %d A30:A%d" % (ORDER_CELL_EDIT, 29 + MANY))
        addin.control("type %d C32" % ORDER_DISPLAY)
        register(addin, doc, None, "many", sheet_png)
        many = sheet.getCellRangeByPosition(2, 29, 2 + MANY - 1, 29)
        check(all(f.startswith("=") for f in many.getFormulaArray()[0]),
              "the %d formulas are not all held" % MANY)
        many.clearContents(1 | 2 | 4 | 16)
        names.clearContents(1 | 2 | 4 | 16)

        # Item cells typed with the document's own name before the sheet, as a reference of
        # another spreadsheet program names it: read as the cells of that sheet.
        own = sheet.getCellRangeByName("A30:A31")
        own.setDataArray((("注文番号",), ("通貨ペア",)))
        open_form(office, doc, addin, "C30", 16)
        addin.control("press %d" % ORDER_CELL_RADIO)
        addin.control("type %d [%s]%s!A30:A31" % (ORDER_CELL_EDIT, doc.getTitle(), sheet.Name))
        addin.control("type %d C32" % ORDER_DISPLAY)
        register(addin, doc, None, "own-workbook", sheet_png)
        written = [cell(doc, c).getPropertyValue("FormulaLocal") for c in ("C30", "D30")]
        check(["A30" in written[0], "A31" in written[1]] == [True, True],
              "[%s]%s!A30:A31 wrote %r" % (doc.getTitle(), sheet.Name, written))
        say("own-workbook %s" % json.dumps(written, ensure_ascii=False))
        sheet.getCellRangeByName("A30:D31").clearContents(1 | 2 | 4 | 16)

        say("open")
        wait_for("the program's broker",
                 lambda: os.path.exists(os.path.join(args.talk, "broker")), PROGRAM_TIMEOUT)
        switch_on(office, doc, addin, "ConnectionStatus", PROGRAM_TIMEOUT)

        # FXORDERINFO: 注文番号, 通貨ペア and 売買 from B5 on.
        open_form(office, doc, addin, "D2", 16)
        for item in ("注文番号", "通貨ペア", "売買"):
            addin.control("mark %d %s" % (ORDER_ITEM_LIST, item))
        addin.control("type %d B5" % ORDER_DISPLAY)
        register(addin, doc, args.pictures, "orders", sheet_png)
        formulas = [cell(doc, c).getPropertyValue("FormulaLocal") for c in ("D2", "E2", "F2")]
        check(formulas == ['=FXORDERINFO("","","","","%s",%s)' % (item, start)
                           for item, start in (("注文番号", "B5"), ("通貨ペア", "C5"),
                                               ("売買", "D5"))], "D2:F2 read %r" % formulas)
        for c in ("D2", "E2", "F2"):
            shown(cell(doc, c))  # read as a view shows them: Calc calculates them
        wait_for("the order tables", lambda: table_of(doc, "BCD", 5) not in (None, []),
                 PROGRAM_TIMEOUT, TABLE_POLL)
        rows = table_of(doc, "BCD", 5)
        expected = sorted([o["orderId"], o["product"].replace("SPOT_", ""), SIDES.get(o["side"])]
                          for o in broker.orders().values()
                          if o["status"] in ("0", "1", "4", "5", "6"))
        check(sorted(rows) == expected, "the tables show %r, the broker holds %r"
              % (rows, expected))
        say("orders " + json.dumps(rows, ensure_ascii=False))

        # FXMARKETINFO: 買気配 and 売気配 of USD/JPY downward from H2.
        open_form(office, doc, addin, "H2", 2)
        addin.control("press %d" % RATE_DOWNWARD)
        for item in ("買気配", "売気配"):
            addin.control("mark %d %s" % (RATE_ITEM_LIST, item))
        register(addin, doc, args.pictures, "rates", sheet_png)
        formulas = [cell(doc, c).getPropertyValue("FormulaLocal") for c in ("H2", "H3", "I2")]
        check(formulas == ['=FXMARKETINFO("USD/JPY","買気配")', '=FXMARKETINFO("USD/JPY","売気配")',
                           ""], "H2, H3, I2 read %r" % formulas)

        def prices():
            values = [cell(doc, c) for c in ("H2", "H3")]
            if any(v.getError() != 0 or v.getType().value != "FORMULA" for v in values):
                return None
            numbers = [v.getValue() for v in values]
            return numbers if all(100 < n < 200 for n in numbers) else None

        wait_for("the live prices", prices, PROGRAM_TIMEOUT, TABLE_POLL)
        say("prices %r" % prices())

        # FXORDERINFODETAIL with 履歴 of the first working order, from N5.
        open_form(office, doc, addin, "J2", 18)
        addin.control("type %d %s" % (DETAIL_NUMBER, rows[0][0]))
        addin.control("choose %d 履歴" % DETAIL_CATEGORY)
        addin.control("mark %d イベント" % DETAIL_ITEM_LIST)
        addin.control("type %d N5" % DETAIL_DISPLAY)
        # Counted before 登録: Calc calculates the formula as it writes it (the write checks the
        # cell for an error), so its call can be in the log by the time the chooser has closed.
        # Counted after, that call would be missed, and reading J2 makes no new one until the
        # history (late from a busy broker) has changed N5.
        calls = len(addin.calls("FXORDERINFODETAIL"))
        register(addin, doc, args.pictures, "detail", sheet_png)
        local = cell(doc, "J2").getPropertyValue("FormulaLocal")
        check(local == '=FXORDERINFODETAIL("%s","履歴","イベント",N5)' % rows[0][0],
              "J2 reads %r" % local)
        shown(cell(doc, "J2"))
        wait_for("the detail call", lambda: len(addin.calls("FXORDERINFODETAIL")) > calls)
        wait_for("the order's history", lambda: table_of(doc, "N", 5) not in (None, []),
                 PROGRAM_TIMEOUT, TABLE_POLL)
        check(not addin.seen("message "), "boxes: %r" % addin.seen("message "))
        say("detail " + json.dumps(table_of(doc, "N", 5), ensure_ascii=False))
        if args.pictures:
            picture(doc, os.path.join(args.pictures, "addin-expand-sheet.png"))
    except AssertionError:
        if doc is not None:
            say("the sheet shows: %r" % [(n, shown(cell(doc, n))) for n in
                                         ("D2", "E2", "F2", "B5", "C5", "D5", "H2", "H3", "J2",
                                          "N5")])
        if addin is not None:
            say_addin_lines(addin, 40, 400, lambda l: '"op":"update"' in l)
        raise
    finally:
        office.kill()
        if addin is not None:
            addin.kill()


def main():
    args = driver_arguments(scenarios=("order", "expand"))
    broker = Broker(args.talk)

    def scenario():
        if args.scenario == "expand":
            in_throwaway_folder("rss-expand-", lambda folder: run_expand(args, folder, broker))
            return
        for number, separator in enumerate((",", ";")):
            in_throwaway_folder("rss-chooser-", lambda folder: run_profile(
                args, folder, separator, broker, number == 0))

    driver_main(scenario)


if __name__ == "__main__":
    main()
