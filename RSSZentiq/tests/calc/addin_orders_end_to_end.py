#!/usr/bin/python3
"""Orders from Calc's cells to the simulated broker: the Python UNO side of the program's
end-to-end test (main/tests AddinCalcEndToEnd.Orders), run by that test while its process runs
the program against the simulated broker and serves the add-in channel.

    addin_orders_end_to_end.py --oxt RSSZentiq.oxt --addin RSSZentiq --soffice soffice
                               --talk <folder> [--pictures <folder>]

Talks to the program's test through files in --talk: prints "open" and waits for the file
"broker"; "ask-state <n>" asks for the broker's record of the customer, which the test writes to
the file "state-<n>" (the broker's JSON). Then connects, enables ordering and orders from cells:
a single limit order, a refused amount, one with its confirmation (戻る, then 注文) and receipt,
an If-Done order, a price change and a cancel of the first order, a settle-all whose
confirmation is declined, one TRUE calculated again before its reset arrives, and one TRUE
while the program's UI thread is held ("stall <n> <ms>": the test holds it once the file
stall-<n>.begun exists). Each step checks what the broker holds. The sheet is exported to PNG and
each window's cells are printed ("shown <screen> {json}"). Prints "passed" at the end; every wait
has a deadline.
"""
import json
import os
import time

from calc_office import (AddInProcess, Office, cell, check, export_png, listen_to, shown, wait_for,
                         driver_arguments, driver_main, in_throwaway_folder, say,
                         say_addin_lines)

PROGRAM_TIMEOUT = 120.0
# Reading the sheet holds Calc: a slower poll leaves it free to take the process's writes.
SHEET_POLL = 0.25


class Broker:
    """The broker's record of the customer, asked of the program's test."""

    def __init__(self, talk):
        self.talk = talk
        self.asked = 0

    def state(self):
        self.asked += 1
        path = os.path.join(self.talk, "state-%d" % self.asked)
        say("ask-state %d" % self.asked)
        wait_for("the broker's record", lambda: os.path.exists(path + ".done"), PROGRAM_TIMEOUT)
        with open(path, encoding="utf-8") as f:
            return json.load(f)

    def orders(self):
        return {o["orderId"]: o for o in self.state()["orders"]}


def state_of(addin, command):
    addin.control("state")
    words = addin.seen("state ")[-1].split()
    return dict(zip(words[1::2], words[2::2])).get(command)


def calls_with_input(addin, function, input_cell, value):
    """The process's calls of function whose input cell (the last argument) held value."""
    return [c for c in addin.calls(function)
            if c["args"] and c["args"][-1].get("address") == input_cell
            and c["args"][-1].get("value", {}).get("value") == value]


def set_back_after_order(addin, function, address):
    """The calls of the order cell at address (Sheet1) the process got with its input set back
    after its last call with its input set."""
    calls = [c["args"][-1].get("value") for c in addin.calls(function)
             if c["caller"] == {"sheet": "Sheet1", "address": address}]
    set_at = [i for i, value in enumerate(calls) if value != {"kind": "number", "value": 0}]
    return calls[set_at[-1] + 1:] if set_at else []


def column(doc, name, rows=500):
    """The texts of a column's first rows, as shown."""
    area = doc.Sheets.getByIndex(0).getCellRangeByName("%s1:%s%d" % (name, name, rows))
    return [row[0] for row in area.getDataArray()]


def run(args, folder):
    office = Office(args.soffice, folder, args.oxt)
    addin = AddInProcess(args.addin)
    broker = Broker(args.talk)

    answered = {}

    def window(screen, answer, caller=None):
        """Waits for the next window of screen not answered yet (it may have opened before this
        is called: a receipt opens while its confirmation's answer is still being taken), prints
        what it shows and answers it; caller as for message."""
        count = answered.get(screen, 0)
        wait_for("window " + screen,
                 lambda: (caller is None or shown(cell(doc, caller)) is not None)
                 and len(addin.seen("window " + screen)) > count)
        answered[screen] = count + 1
        line = addin.seen("window " + screen)[count]
        say("shown " + line[len("window "):])
        addin.control("answer %d" % answer)
        return json.loads(line.split(" ", 2)[2]) if line.count(" ") >= 2 else {}

    def message(contains, answer=1, caller=None):
        """Waits for the box; caller, the order cell that shows it, is read meanwhile as Calc's
        view would show it (see order_column)."""
        wait_for("the box saying %r" % contains,
                 lambda: (caller is None or shown(cell(doc, caller)) is not None)
                 and addin.seen("message ", contains))
        say("shown " + addin.seen("message ", contains)[-1])
        addin.control("answer %d" % answer)

    def order_column():
        """Column E as FXORDERINFO in D1 fills it; D1 is read first, as Calc's view would show
        it, so that Calc calculates it again once its argument E1 changed."""
        shown(cell(doc, "D1"))
        return column(doc, "E")

    def trigger(name):
        """Sets the input cell as a person does and waits until the body set it back to 0. The
        order cell beside it (column A) is read as Calc's view would show it: without a view,
        Calc calculates a formula whose argument changed only when something reads it."""
        target = cell(doc, name)
        caller = cell(doc, "A" + name[1:])
        target.setValue(1)
        wait_for(name + " set back to 0",
                 lambda: (shown(caller) is not None and target.getType().value == "VALUE"
                          and target.getValue() == 0),
                 poll=SHEET_POLL)

    try:
        office.start()
        doc = office.new_sheet()
        say("open")
        wait_for("the program's broker", lambda: os.path.exists(os.path.join(args.talk, "broker")),
                 PROGRAM_TIMEOUT)
        office.dispatch(doc, "vnd.zentiq.rss:ConnectionStatus")
        wait_for("the connection", lambda: state_of(addin, "ConnectionStatus") == "1",
                 PROGRAM_TIMEOUT)
        orders_enabled = listen_to(doc, "SetOrderEnable")
        wait_for("the order-enable state in Calc", lambda: False in orders_enabled.states)
        office.dispatch(doc, "vnd.zentiq.rss:SetOrderEnable")
        wait_for("order enable on", lambda: state_of(addin, "SetOrderEnable") == "1")

        before = broker.orders()
        contracts = sorted(json.dumps(c, sort_keys=True) for c in broker.state()["contracts"])

        # The order-number column of the customer's USD/JPY orders.
        cell(doc, "D1").setFormula('=FXORDERINFO("USD/JPY";"";"";"";"注文番号";E1)')
        wait_for("the order column", lambda: "***END***" in order_column(),
                 PROGRAM_TIMEOUT, SHEET_POLL)

        # A single limit order: the cell shows its call text; setting B1 sends it once.
        cell(doc, "B1").setValue(0)
        cell(doc, "A1").setFormula('=FXONEORDER("USD/JPY";"買";"新規";"指値";"148";"";"";"";'
                                   '"当日";"";"3";"0";"0";"";B1)')
        check(shown(cell(doc, "A1")) == "FXONEORDER()", "A1 shows %r" % shown(cell(doc, "A1")))
        check(broker.orders().keys() == before.keys(), "an order was sent before B1 was set")
        trigger("B1")
        wait_for("the new order at the broker", lambda: len(broker.orders()) == len(before) + 1,
                 PROGRAM_TIMEOUT)
        now = broker.orders()
        (first,) = [now[k] for k in now.keys() - before.keys()]
        # A working single limit buy of 3 (the broker's codes).
        check((first["side"], first["type"], first["composite"], first["status"],
               first["amount"]) == ("3", "0", "0", "0", 30000), "the broker holds %r" % first)
        say("ordered %s" % json.dumps(first, sort_keys=True))
        wait_for("the order's number in the column", lambda: first["orderId"] in order_column(),
                 PROGRAM_TIMEOUT, SHEET_POLL)

        # Calculated again, the sheet orders nothing more. A1's call with B1 set back reaches
        # the process once (it holds A1 as having ordered until it sees that call), whether
        # Calc made it when the reset landed or makes it now; after it, A1's calls stay in Calc.
        doc.calculateAll()
        wait_for("A1's call with B1 set back", lambda: set_back_after_order(addin, "FXONEORDER",
                                                                            "$A$1"))
        calls = len(addin.calls("FXONEORDER"))
        doc.calculateAll()
        addin.control("state")
        check(len(addin.calls("FXONEORDER")) == calls, "calculated again with B1 set back, A1 "
              "sent %r" % addin.calls("FXONEORDER")[calls:])

        # An amount of 0: the box names the amount, nothing is sent, the cell is set back.
        cell(doc, "A2").setFormula('=FXONEORDER("USD/JPY";"買";"新規";"指値";"148";"";"";"";'
                                   '"当日";"";"0";"0";"0";"";B2)')
        cell(doc, "B2").setValue(1)
        message("数量", caller="A2")
        wait_for("B2 set back to 0", lambda: cell(doc, "B2").getValue() == 0, poll=SHEET_POLL)

        # With its confirmation and receipt: 戻る sends nothing, 注文 sends and 2009 follows.
        cell(doc, "A3").setFormula('=FXONEORDER("USD/JPY";"買";"新規";"指値";"148.5";"";"";"";'
                                   '"当日";"";"2";"1";"1";"";B3)')
        cell(doc, "B3").setValue(1)
        shown2008 = window("2008", 3003, caller="A3")
        check("USD/JPY" in json.dumps(shown2008, ensure_ascii=False), "2008 shows %r" % shown2008)
        wait_for("B3 set back to 0", lambda: cell(doc, "B3").getValue() == 0, poll=SHEET_POLL)
        check(len(broker.orders()) == len(before) + 1, "戻る sent the order")
        cell(doc, "B3").setValue(1)
        window("2008", 1, caller="A3")
        receipt = window("2009", 1)
        # The receipt shows the order it accepted.
        shows = receipt.get("cells", {})
        check((shows.get("1000"), shows.get("1006"), shows.get("1016"), shows.get("1014"))
              == ("注文を受付ました。", "USD/JPY", "2枚", "148.500"), "2009 shows %r" % receipt)
        wait_for("B3 set back to 0", lambda: cell(doc, "B3").getValue() == 0, poll=SHEET_POLL)
        wait_for("the confirmed order at the broker",
                 lambda: len(broker.orders()) == len(before) + 2, PROGRAM_TIMEOUT)
        (confirmed,) = [o for k, o in broker.orders().items()
                        if k not in before and k != first["orderId"]]
        check((confirmed["side"], confirmed["type"], confirmed["amount"]) == ("3", "0", 20000),
              "the broker holds %r" % confirmed)

        # An If-Done order: its two legs at the broker.
        cell(doc, "A4").setFormula('=FXIFDONEORDER("USD/JPY";"買";"指値";"148";"";"当日";"";'
                                   '"売";"指値";"152";"";"当日";"";"1";"0";"0";B4)')
        trigger("B4")
        wait_for("the If-Done order at the broker",
                 lambda: len(broker.orders()) >= len(before) + 4, PROGRAM_TIMEOUT)
        legs = sorted((o["composite"], o["side"], o["type"]) for k, o in broker.orders().items()
                      if k not in before and o["composite"] != "0")
        check(legs == [("1", "3", "0"), ("2", "1", "0")], "the If-Done legs are %r" % legs)

        # A price change of the first order: its version moves on.
        version = broker.orders()[first["orderId"]]["version"]
        cell(doc, "A5").setFormula('=FXMODIFYORDER("価格";"%s";"%s";"147.5";"";"";"";"0";"0";B5)'
                                   % (first["orderId"], version))
        trigger("B5")
        wait_for("the changed order at the broker",
                 lambda: broker.orders()[first["orderId"]]["version"] != version,
                 PROGRAM_TIMEOUT)
        version = broker.orders()[first["orderId"]]["version"]

        # Its cancel.
        cell(doc, "A6").setFormula('=FXCANCELORDER("%s";"%s";"0";"0";B6)'
                                   % (first["orderId"], version))
        trigger("B6")
        wait_for("the cancelled order at the broker",
                 lambda: broker.orders()[first["orderId"]]["status"] == "2",
                 PROGRAM_TIMEOUT)
        wait_for("the cancelled order out of the column",
                 lambda: first["orderId"] not in order_column(), PROGRAM_TIMEOUT,
                 SHEET_POLL)

        # Settle-all with its confirmation declined: orders and positions stay as they are.
        held = {k: (o["status"], o["version"]) for k, o in broker.orders().items()}
        cell(doc, "A7").setFormula('=FXCLOSEALLPOSITION("0";"1";"0";B7)')
        cell(doc, "B7").setValue(1)
        window("2028", 3003, caller="A7")
        wait_for("B7 set back to 0", lambda: cell(doc, "B7").getValue() == 0, poll=SHEET_POLL)
        after = broker.state()
        check({o["orderId"]: (o["status"], o["version"]) for o in after["orders"]} == held,
              "the declined settle-all changed the orders")
        check(sorted(json.dumps(c, sort_keys=True) for c in after["contracts"]) == contracts,
              "the declined settle-all changed the positions")
        # Every order the sheet sent, once: two singles and the If-Done's two legs.
        check(len(after["orders"]) == len(before) + 4,
              "the broker holds %d orders more" % (len(after["orders"]) - len(before)))
        check(len(addin.seen("message ")) == 1, "boxes shown: %r" % addin.seen("message "))

        # One TRUE, one order, however often Calc calculates before the reset arrives (a hard
        # recalculation, a macro's calculateAll).
        count = len(broker.orders())
        cell(doc, "B8").setValue(0)
        cell(doc, "A8").setFormula('=FXONEORDER("USD/JPY";"買";"新規";"指値";"147";"";"";"";'
                                   '"当日";"";"1";"0";"0";"";B8)')
        shown(cell(doc, "A8"))
        # With B8 at 0 and A8 never ordered, A8's call is answered in Calc and nothing reaches
        # the process: every call of A8 it gets is one Calc made since B8 was set. Calc sends
        # them without waiting: a call arrives some time after the calculation that made it.
        cell(doc, "B8").setValue(1)
        doc.calculateAll()
        doc.calculateAll()
        wait_for("Calc's two calls of A8 since B8 was set",
                 lambda: len(calls_with_input(addin, "FXONEORDER", "$B$8", 1))
                 + len(calls_with_input(addin, "FXONEORDER", "$B$8", 0)) >= 2)
        wait_for("B8 set back to 0", lambda: shown(cell(doc, "A8")) is not None
                 and cell(doc, "B8").getValue() == 0, poll=SHEET_POLL)
        wait_for("the order at the broker", lambda: len(broker.orders()) > count, PROGRAM_TIMEOUT)
        doc.calculateAll()
        time.sleep(1.0)
        check(len(broker.orders()) == count + 1,
              "one TRUE placed %d orders" % (len(broker.orders()) - count))

        # The program's UI thread held longer than the add-in waits for it to take a request: the
        # user is never told "not sent" for an order that is placed.
        count = len(broker.orders())
        boxes = len(addin.seen("message "))
        cell(doc, "B9").setValue(0)
        cell(doc, "A9").setFormula('=FXONEORDER("USD/JPY";"買";"新規";"指値";"146";"";"";"";'
                                   '"当日";"";"1";"0";"0";"";B9)')
        shown(cell(doc, "A9"))
        say("stall 1 3000")
        wait_for("the program's stall", lambda: os.path.exists(
            os.path.join(args.talk, "stall-1.begun")))
        cell(doc, "B9").setValue(1)
        shown(cell(doc, "A9"))
        wait_for("the stalled order's box or its reset",
                 lambda: len(addin.seen("message ")) > boxes or cell(doc, "B9").getValue() == 0,
                 PROGRAM_TIMEOUT, SHEET_POLL)
        not_sent = [m for m in addin.seen("message ")[boxes:] if "注文を送信できませんでした" in m]
        if len(addin.seen("message ")) > boxes:
            say("shown " + addin.seen("message ")[-1])
            addin.control("answer 1")
        wait_for("B9 set back to 0", lambda: shown(cell(doc, "A9")) is not None
                 and cell(doc, "B9").getValue() == 0, poll=SHEET_POLL)
        # The program has served what waited for it once its UI thread ran again and answered
        # an ask after that; an order the add-in reported as sent reaches the broker.
        wait_for("the program's stall to end",
                 lambda: os.path.exists(os.path.join(args.talk, "stall-1.ended")),
                 PROGRAM_TIMEOUT)
        broker.state()
        say("the stall's boxes: %r" % addin.seen("message ")[boxes:])
        if not not_sent:
            wait_for("the stalled order at the broker", lambda: len(broker.orders()) > count,
                     PROGRAM_TIMEOUT)
        placed = len(broker.orders()) - count
        say("after the stall: %d placed" % placed)
        check(placed <= 1, "one TRUE placed %d orders through the stall" % placed)
        check(not (not_sent and placed), "told \"not sent\" of an order that was placed")
        # The program answers again: the next TRUE orders once (an order it placed late from
        # the stall would reach the broker before this one).
        cell(doc, "B9").setValue(1)
        wait_for("B9 set back to 0", lambda: shown(cell(doc, "A9")) is not None
                 and cell(doc, "B9").getValue() == 0, poll=SHEET_POLL)
        wait_for("the order after the stall", lambda: len(broker.orders()) > count + placed,
                 PROGRAM_TIMEOUT)
        placed = len(broker.orders()) - count
        check(placed == (1 if not_sent else 2),
              "two TRUEs, the first told %s, placed %d orders"
              % ("\"not sent\"" if not_sent else "nothing", placed))
        if args.pictures:
            export_png(doc, os.path.join(args.pictures, "addin-orders-end-to-end.png"))
    except AssertionError:
        say("the sheet shows: %r %r" % (column(doc, "E", 14), [(n, shown(cell(doc, n))) for n in
                                     ("A1", "B1", "D1", "A2", "A3", "A4")]))
        say_addin_lines(addin, 80)
        raise
    finally:
        office.kill()
        addin.kill()


def main():
    args = driver_arguments()
    driver_main(lambda: in_throwaway_folder("rss-orders-", lambda folder: run(args, folder)))


if __name__ == "__main__":
    main()
