#!/usr/bin/python3
"""What the RSSZentiq extension decides inside Calc before a call leaves it: date arguments,
finding the calling cell by the arguments a formula writes, and the argument help the Function
Wizard shows. Formulas are written as Calc's API gives them (getFormula)."""
import datetime
import json
import os
import sys
import unittest

CALC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "calc")
sys.path.insert(0, os.path.join(CALC, "pythonpath"))
import rssconvert  # noqa: E402
import rssrate  # noqa: E402

PREFIX = "COM.ZENTIQ.RSS.FUNCTIONS."


class DateArguments(unittest.TestCase):
    def test_cases(self):
        # (value, null date of the document, day or None)
        base = rssconvert.SERIAL_EPOCH
        cases = [
            (30000, base, 30000),
            (30000.75, base, 30000),          # the time of day is dropped
            (29999.9, base, None),            # before the first date
            (0, base, None),                  # an empty cell
            (None, base, None),               # a missing argument
            (-5, base, None),
            (float("nan"), base, None),
            (float("inf"), base, None),
            (2147483647, base, 2147483647),
            (2147483648, base, None),
            (True, base, None),
            # A document counting from 1 January 1904 writes the same day 1462 lower.
            (45000 - 1462, datetime.date(1904, 1, 1), 45000),
            ("2024/03/05", base, (datetime.date(2024, 3, 5) - base).days),
            ("2024-3-5", base, (datetime.date(2024, 3, 5) - base).days),
            (" 2024/03/05 ", base, (datetime.date(2024, 3, 5) - base).days),
            ("2024/02/30", base, None),       # no such day
            ("2024/03-05", base, None),       # mixed separators
            ("1970/01/01", base, None),       # a date before day 30000
            ("05/03/2024", base, None),
            ("", base, None),
            ("45000", base, None),            # a number as text is not a date text
        ]
        for value, null, expected in cases:
            with self.subTest(value=value, null=null):
                self.assertEqual(rssconvert.date_serial(value, null), expected)

    def test_error_text(self):
        self.assertEqual(rssconvert.date_error("DateFrom"), "#ERROR: Expected date for DateFrom")


class CallerSearch(unittest.TestCase):
    def calls(self, formula, function="FXORDERINFO", sheet="Sheet1"):
        return rssconvert.calls_in(formula, PREFIX + function, sheet)

    def test_written_arguments(self):
        formula = ('=COM.ZENTIQ.RSS.FUNCTIONS.FXORDERINFO("USD/JPY";A1;"";" ";"注文""番号";'
                   "$'Other sheet'.$B$2:C3)+COM.ZENTIQ.RSS.FUNCTIONS.FXORDERINFO(;1.5;B1&C1;"
                   "SUM(A1;A2);TRUE();D4)")
        self.assertEqual(self.calls(formula), [
            [("text", "USD/JPY"), ("ref", ("Sheet1", "$A$1")), ("text", ""), ("text", " "),
             ("text", '注文"番号'), ("ref", ("Other sheet", "$B$2:$C$3"))],
            [("missing", None), ("number", 1.5), ("expr", None), ("expr", None),
             ("expr", None), ("ref", ("Sheet1", "$D$4"))],
        ])

    def test_a_longer_name_is_another_function(self):
        formula = "=COM.ZENTIQ.RSS.FUNCTIONS.FXMARKETINFO2(A1)+X.FXMARKETINFO(B1)"
        self.assertEqual(self.calls(formula, "FXMARKETINFO"), [])
        self.assertEqual(len(self.calls(formula, "FXMARKETINFO2")), 1)

    def test_matches(self):
        written = self.calls('=COM.ZENTIQ.RSS.FUNCTIONS.FXORDERINFO("USD/JPY";B1;;" ";A2;E5)')[0]
        same = [("value", "USD/JPY"), ("value", "123"), ("value", None), ("value", " "),
                ("value", "x"), ("ref", ("Sheet1", "$E$5"))]
        cases = [
            ("the cell's own call", same, True),
            # The Function Wizard's preview of the same cell with another literal typed in.
            ("another literal", [("value", "EUR/JPY")] + same[1:], False),
            ("a blank for an empty argument", same[:2] + [("value", " ")] + same[3:], False),
            ("an empty text for a missing one", same[:2] + [("value", "")] + same[3:], True),
            ("another display cell", same[:5] + [("ref", ("Sheet1", "$E$6"))], False),
            ("the display cell on another sheet", same[:5] + [("ref", ("Sheet2", "$E$5"))], False),
            ("a number for a text literal", [("value", 1.0)] + same[1:], False),
            ("more arguments than written", same + [("value", None)], True),
        ]
        for what, passed, expected in cases:
            with self.subTest(what):
                self.assertEqual(rssconvert.call_matches(written, passed), expected)

    def test_number_literal(self):
        written = self.calls("=COM.ZENTIQ.RSS.FUNCTIONS.FXORDERINFO(10;A1)")[0]
        cell = ("ref", ("Sheet1", "$A$1"))
        self.assertTrue(rssconvert.call_matches(written, [("value", 10.0), cell]))
        self.assertFalse(rssconvert.call_matches(written, [("value", "10"), cell]))
        self.assertFalse(rssconvert.call_matches(written, [("value", 11.0), cell]))


class CallerIndex(unittest.TestCase):
    """The calling cells of a function by the references they write: a call is looked for only
    among the cells that write its reference, so the ten-thousandth order cell of a sheet is
    found as fast as the first (a search through every cell made a recalculation quadratic)."""

    def formula(self, row, symbol="USD/JPY", display=None):
        return ('=COM.ZENTIQ.RSS.FUNCTIONS.FXORDERINFO("%s";"";"";"";"Item";%s)'
                % (symbol, display or "B%d" % row))

    def index(self, formulas):
        index = rssconvert.CallIndex()
        for row, formula in enumerate(formulas, 1):
            for written in rssconvert.calls_in(formula, PREFIX + "FXORDERINFO", "Sheet1"):
                index.add("Sheet1", "$A$%d" % row, written, formula)
        return index

    def found(self, index, passed):
        """The cells, in order, that make the call among those the index offers."""
        return [address for _, address, written, _ in index.candidates(passed)
                if rssconvert.call_matches(written, passed)]

    def passed(self, symbol, display):
        return ([("value", symbol)] + [("value", "")] * 3 + [("value", "Item")] +
                [("ref", ("Sheet1", display))])

    def test_a_call_is_looked_for_among_the_cells_of_its_reference(self):
        index = self.index([self.formula(row) for row in range(1, 10001)])
        for row in (1, 10000):
            with self.subTest(row=row):
                passed = self.passed("USD/JPY", "$B$%d" % row)
                self.assertEqual(len(index.candidates(passed)), 1)
                self.assertEqual(self.found(index, passed), ["$A$%d" % row])

    def test_cells_sharing_a_reference_are_told_apart_by_their_literals(self):
        index = self.index([self.formula(1, "USD/JPY", "$C$1"), self.formula(2, "EUR/JPY", "C1"),
                            self.formula(3, "GBP/JPY")])
        cases = [
            ("the first of two", self.passed("USD/JPY", "$C$1"), ["$A$1"]),
            ("the second of two", self.passed("EUR/JPY", "$C$1"), ["$A$2"]),
            ("a literal neither writes", self.passed("AUD/JPY", "$C$1"), []),
            ("a reference no cell writes", self.passed("USD/JPY", "$C$9"), []),
            ("the reference at another place", [("ref", ("Sheet1", "$C$1"))], []),
            ("a call without a reference",
             self.passed("GBP/JPY", "$C$1")[:5] + [("value", None)], ["$A$3"]),
        ]
        for what, passed, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.found(index, passed), expected)


class FunctionTable(unittest.TestCase):
    """The table the extension and the process are built from, against the registration table's
    counts: 26 functions declared (the add-in's 25 and the rate server's item), four kept back,
    48 argument choice lists."""

    def setUp(self):
        with open(os.path.join(CALC, "functions.json"), encoding="utf-8") as f:
            self.table = json.load(f)
        self.product = [f for f in self.table["functions"] if not f.get("selfcheck")]

    def test_counts(self):
        declared = [f["name"] for f in self.product if f.get("declare", True)]
        self.assertEqual(len(declared), 26)
        self.assertEqual(sorted(f["name"] for f in self.product if not f.get("declare", True)),
                         ["FXGETPRESETINFO", "FXGETSLIPPAGEINFO", "FXSETPRESETINFO",
                          "FXSETSLIPPAGEINFO"])
        self.assertEqual(sum(1 for f in self.product for a in f["args"] if "choices" in a), 48)
        self.assertEqual([c["name"] for c in self.table["commands"]],
                         ["FunctionInput", "SetOrderEnable", "Refresh", "ConnectionStatus",
                          "MessageShowOnOff"])
        kinds = {}
        for f in self.product:
            if f.get("declare", True):
                kinds.setdefault(f["kind"], []).append(f["name"])
        self.assertEqual(sorted(kinds["live"]), ["FXMARGININFO", "FXMARKETINFO", "FXPRODUCTINFO"])
        self.assertEqual(sorted(kinds["value"]), ["FXGETOPENCLOSEINFO", "FXREFRESH"])
        self.assertEqual(kinds["rate"], ["FXRATESERVER"])
        self.assertEqual(len(kinds["order"]), 10)
        self.assertEqual(len(kinds["table"]), 10)

    def test_dates_only_in_deferred_functions(self):
        # The extension checks dates only where it answers for the process (order and table).
        for f in self.product:
            for a in f["args"]:
                if a["type"] == "date":
                    self.assertIn(f["kind"], ("order", "table"), f["name"])

    def test_help_lists_the_choices(self):
        by_name = {f["name"]: f for f in self.product}
        args = {a["name"]: a for a in by_name["FXORDERINFO"]["args"]}
        self.assertEqual(rssconvert.help_text(args["NewClose"]), "新規決済 「」「新規」「決済」")
        self.assertEqual(rssconvert.help_text(args["Side"]), "売買 「 」「買」「売」")
        self.assertEqual(rssconvert.help_text(args["Item"]), "取得項目名")
        modify = by_name["FXMODIFYORDER"]["args"]
        self.assertEqual(rssconvert.help_text(modify[0]),
                         "変更内容 「価格」「数量」「価格＆数量」「有効期限」")
        self.assertNotIn("choices", modify[1])  # OrderNum: an empty list


class PushedMessages(unittest.TestCase):
    def test_a_failing_message_ends_only_itself(self):
        applied, reported = [], []

        def apply(op, message):
            if message.get("address") == "bad":
                raise RuntimeError("Calc refused the range")
            applied.append((op, message["address"]))

        pushed = [("write", {"address": "A1"}), ("write", {"address": "bad"}),
                  ("write", {"address": "A2"}), ("update", {"address": "bad"}),
                  ("state", {"address": "A3"})]
        rssconvert.apply_each(pushed, apply,
                              lambda op, m, e: reported.append((op, m["address"], str(e))))
        self.assertEqual([("write", "A1"), ("write", "A2"), ("state", "A3")], applied)
        self.assertEqual([("write", "bad", "Calc refused the range"),
                          ("update", "bad", "Calc refused the range")], reported)


class RateServerWire(unittest.TestCase):
    """The rate server's frames as the extension writes and reads them, and its value texts as
    cells show them."""

    def test_frames(self):
        reader = rssrate.FrameReader()
        advise = rssrate.frame(rssrate.ADVISE_DATA, 1, ["Rate", "USD/JPY.bidPrice", "150.123"])
        self.assertEqual(advise[:7], b"\x24\x00\x00\x00\x11\x01\x00")
        # Bytes arrive in pieces: a message is handed out once whole.
        reader.feed(advise[:9])
        self.assertIsNone(reader.next())
        reader.feed(advise[9:] + rssrate.frame(rssrate.REPLY, rssrate.ACK, ["円"]))
        self.assertEqual(reader.next(), (rssrate.ADVISE_DATA, 1,
                                         ["Rate", "USD/JPY.bidPrice", "150.123"]))
        self.assertEqual(reader.next(), (rssrate.REPLY, 0, ["円"]))
        self.assertIsNone(reader.next())
        with self.assertRaises(ValueError):
            rssrate.frame(rssrate.REQUEST, 1, ["x" * 256])
        broken = [
            b"\x02\x00\x00\x00\x10\x00",                              # shorter than a header
            b"\xff\xff\x00\x00",                                        # longer than any body
            b"\x05\x00\x00\x00\x10\x00\x00\x09\x00",                  # a field past the end
            rssrate.frame(rssrate.REPLY, 0, ["a", "b"]),                # a reply of two fields
        ]
        for data in broken:
            reader = rssrate.FrameReader()
            reader.feed(data)
            with self.assertRaises(ValueError, msg=repr(data)):
                reader.next()

    def test_values_and_sockets(self):
        cases = [("150.123", 150.123), ("1,200", 1200.0), ("-0.5", -0.5), (".25", 0.25),
                 (" 7 ", 7.0), ("", ""), ("USD/JPY", "USD/JPY"), ("1,20", "1,20"),
                 ("2026/12/16", "2026/12/16"), ("1e5", "1e5")]
        for text, value in cases:
            self.assertEqual(rssrate.cell_value(text), value, text)
        self.assertTrue(rssrate.socket_path("VarendaDDESvr").endswith("/dde-VarendaDDESvr.sock"))
        for service in ("", ".", "..", "a/b", "a\\b", "x" * 65, "a\nb"):
            self.assertIsNone(rssrate.socket_path(service), service)


if __name__ == "__main__":
    unittest.main()
