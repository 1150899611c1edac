"""Tests of the peers' gateway wire codec (run: python3 -m unittest test_gwwire)."""

import os
import unittest

import gwwire

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
EXAMPLE_DEF = os.path.join(ROOT, "varenda-tradeagent", "tests", "data", "wire-example-def.txt")
PRODUCT_DEF = os.path.join(ROOT, "resources", "Data", "gwmessagedef.txt")
REQUEST_TABLE = os.path.join(ROOT, "varenda-tradeagent", "tests", "data", "gateway-requests.txt")

EXAMPLE_REQUEST = (
    b"requestParameter=loginId%09u01%09serialNo%097%09memo%09a+b%09iteratorBase%09codeList%2C1%2C2"
    b"%09code%09X1%09X2%09iteratorBase%09itemList%2C2%2C2%09code%09qty%09A%092%09B%09"
)
EXAMPLE_REPLY = (
    b"responseParameter=status%09OK%09iteratorBase%09errorInfoList%2C3%2C0%09errorLevelType%09"
    b"errorCode%09errorMessage%09result%09done%09iteratorBase%09rowList%2C2%2C1%09code%09qty%09A%092"
)


class WorkedExample(unittest.TestCase):
    def setUp(self):
        self.defs = gwwire.Definitions.load(EXAMPLE_DEF)

    def test_request_matches_byte_for_byte(self):
        body = {"memo": "a b", "codeList": ["X1", "X2"], "itemList": [{"code": "A", "qty": 2}, {"code": "B"}]}
        got = gwwire.encode_request(self.defs, "sample/Echo", {"loginId": "u01", "serialNo": 7}, body)
        self.assertEqual(got, EXAMPLE_REQUEST)
        header, fields = gwwire.decode_request(self.defs, "sample/Echo", got)
        self.assertEqual(header, {b"loginId": b"u01", b"serialNo": b"7"})
        self.assertEqual(fields[b"codeList"], [b"X1", b"X2"])
        self.assertEqual(fields[b"itemList"].rows, [{b"code": b"A", b"qty": b"2"}, {b"code": b"B", b"qty": b""}])

    def test_reply_encodes_and_decodes(self):
        header = {"status": "OK", "errorInfoList": gwwire.WireList(b"errorInfoList", [b"errorLevelType", b"errorCode", b"errorMessage"], [])}
        body = {"result": "done", "rowList": [{"code": "A", "qty": "2"}]}
        self.assertEqual(gwwire.encode_reply(header, body), EXAMPLE_REPLY)
        h, f = gwwire.decode_reply(self.defs, EXAMPLE_REPLY)
        self.assertEqual(h[b"status"], b"OK")
        self.assertEqual(h[b"errorInfoList"].rows, [])
        self.assertEqual(f[b"result"], b"done")
        self.assertEqual(f[b"rowList"].rows, [{b"code": b"A", b"qty": b"2"}])

    def test_value_with_tab_or_line_break_is_refused(self):
        for bad in ("a\tb", "a\rb", "a\nb"):
            with self.assertRaises(gwwire.WireError):
                gwwire.encode_request(self.defs, "sample/Echo", {}, {"memo": bad})
            with self.assertRaises(gwwire.WireError):
                gwwire.encode_request(self.defs, "sample/Echo", {}, {"itemList": [{"code": bad}]})

    def test_malformed_replies_fail(self):
        for text in (b"status\tOK\titeratorBase", b"x\t1\titeratorBase\trows,2", b"iteratorBase\trows,2,1\ta"):
            with self.assertRaises(gwwire.WireError):
                gwwire.decode_reply(self.defs, b"responseParameter=" + text.replace(b"\t", b"%09"))
        with self.assertRaises(gwwire.WireError):
            gwwire.decode_reply(self.defs, b"status%09OK")


class ProductDefinitions(unittest.TestCase):
    def test_every_request_of_the_table_round_trips(self):
        defs = gwwire.Definitions.load(PRODUCT_DEF)
        for name in ("commonRequestHead", "commonResponseHead", "price", "tradeprice", "login/Login"):
            self.assertIn(name, defs.messages)
        with open(REQUEST_TABLE, encoding="utf-8") as f:
            lines = [l for l in f if l.strip() and not l.startswith(("#", "@"))]
        self.assertGreater(len(lines), 50)
        for line in lines:
            type_id, fields = gwwire.parse_request_line(line)
            d = defs.get(type_id)
            for name, cols in fields:
                ty = d.get(name)
                self.assertIsNotNone(ty, f"{type_id}: {name} is not defined")
                if cols is not None:
                    self.assertIsInstance(ty, gwwire.ListType, f"{type_id}: {name}")
                    for c in cols:
                        self.assertIsNotNone(ty.element.get(c), f"{type_id}: {name}.{c} is not defined")
            header, body = gwwire.expected_request(defs, type_id, fields)
            encoded = gwwire.encode_request(defs, type_id, header, body)
            self.assertEqual(gwwire.dump(*gwwire.decode_request(defs, type_id, encoded)), gwwire.dump(header, body))

    def test_top_level_closing_brace_is_an_error(self):
        with self.assertRaises(gwwire.WireError):
            gwwire.Definitions.parse(b'commonRequestHead: {}, commonResponseHead: {} } x: {}')


if __name__ == "__main__":
    unittest.main()
