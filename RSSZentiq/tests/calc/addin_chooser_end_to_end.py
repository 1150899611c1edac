#!/usr/bin/python3
"""The function chooser from Calc's toolbar to an order at the simulated broker: the Python UNO
side of the program's end-to-end test (main/tests AddinCalcEndToEnd.Chooser), run by that test
while its process runs the program against the simulated broker and serves the add-in channel.

    addin_chooser_end_to_end.py --oxt RSSZentiq.oxt --addin RSSZentiq --soffice soffice
                                --talk <folder> [--pictures <folder>]

Talks to the program's test through files in --talk: prints "open" and waits for the file
"broker"; "ask-state <n>" asks for the broker's record of the customer, which the test writes to
the file "state-<n>" (then "state-<n>.done").

Runs twice, in a Calc profile with the argument separator "," and in one with ";" (as decimal-
comma locales have it), each with its own add-in process: connects, enables ordering, makes D2
active and presses 関数入力; through the process's test control it chooses entry 07 (the single
order), fills it in as a person does (lists chosen, price and amount typed), presses the
セル参照 of 入力完了セル, selects B1 in Calc, answers the Reference window with OK and presses
登録. D2 then reads back as typed, and B1 set to TRUE orders once at the broker and is set back.
Pictures of the chooser over the sheet and of the sheet. Prints "passed" at the end; every wait
has a deadline.
"""
import argparse
import json
import os
import shutil
import sys
import tempfile

from calc_office import (STEP_TIMEOUT, AddInProcess, Office, cell, check, export_png, prop,
                         shown, wait_for)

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


def say(line):
    print(line, flush=True)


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
        addin.control("press 1")
        # The chooser is back with B1 in its field.
        wait_for("the chooser again", lambda: text_of(window(addin, CHOOSER), DONE_CELL) == "B1")
        filled = window(addin, CHOOSER)
        for control, text in ((PRODUCT, "USD/JPY"), (SIDE, "買"), (NEW_CLOSE, "新規"),
                              (CONDITION, "指値"), (PRICE, PRICE_TYPED), (AMOUNT, "1"),
                              (CONFIRM, "非表示"), (RECEIPT, "非表示"), (DONE_CELL, "B1")):
            check(text_of(filled, control) == text, "%d shows %r, not %r"
                  % (control, text_of(filled, control), text))
        if args.pictures:
            sheet_png = os.path.join(folder, "sheet.png")
            export_png(doc, sheet_png)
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
        calls = len(addin.calls("FXONEORDER"))
        doc.calculateAll()
        wait_for("Calc's call again", lambda: len(addin.calls("FXONEORDER")) > calls)
        now = broker.orders()
        new = [now[k] for k in now.keys() - before.keys()]
        check(len(new) == 1, "the broker holds %d new orders: %r" % (len(new), new))
        # A working single limit buy of one lot (the broker's codes and units).
        order = new[0]
        check((order["side"], order["type"], order["composite"], order["status"],
               order["amount"]) == ("3", "0", "0", "0", 10000), "the broker holds %r" % order)
        say("ordered %s %s" % (separator, json.dumps(order, sort_keys=True)))
        if args.pictures:
            export_png(doc, os.path.join(args.pictures, "addin-chooser-sheet-%s.png"
                                         % ("comma" if separator == "," else "semicolon")))
    except AssertionError:
        if doc is not None:
            say("the sheet shows: %r" % [(n, shown(cell(doc, n))) for n in ("B1", "D2")])
        if addin is not None:
            say("add-in process said:")
            for line in addin.lines[-30:]:
                say("  " + line[:400])
        raise
    finally:
        office.kill()
        if addin is not None:
            addin.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--oxt", required=True)
    parser.add_argument("--addin", required=True)
    parser.add_argument("--soffice", required=True)
    parser.add_argument("--talk", required=True)
    parser.add_argument("--pictures", default=None)
    args = parser.parse_args()
    broker = Broker(args.talk)
    try:
        for number, separator in enumerate((",", ";")):
            folder = tempfile.mkdtemp(prefix="rss-chooser-")
            try:
                run_profile(args, folder, separator, broker, number == 0)
            finally:
                shutil.rmtree(folder, ignore_errors=True)
    except AssertionError as failure:
        say("FAILED: %s" % failure)
        return 1
    say("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
