"""The shipped code tables (resources/Data/CodeInfo.dat) against the texts the screens compare
and the codes the simulated broker sends.

The screens turn codes into texts and combo texts into codes through these tables, and then
compare the results with fixed texts (a button shows only over "単一", a click on "トリガ指値"
opens the trigger price, "買" and "売" choose colours). A table entry that drifts from those
texts silently breaks the screen, so each comparison is checked here, read the way the client
reads the file: a line holding "#" starts a group named by what follows its first character,
"key=value" lines belong to the group above, and a later key replaces an earlier one.
"""

import os
import unittest

from broker import model

CODE_INFO = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "resources", "Data", "CodeInfo.dat")


def load_groups(path=CODE_INFO):
    groups, current = {}, None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip(" \t\r\n")
            if not line:
                continue
            if "#" in line:
                if len(line) > 1:
                    current = groups.setdefault(line[1:], {})
                continue
            key, sep, value = line.partition("=")
            if current is not None and sep:
                current[key] = value
    return groups


class CodeTables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.groups = load_groups()

    def text(self, group, key):
        return self.groups.get(group, {}).get(key, "-")

    def test_lookups_the_screens_compare_with_fixed_texts(self):
        cases = [  # group, key, what the screen compares the result with
            ("注文手法2", "0", "単一"),  # the change button of a single order
            ("執行条件", "12", "トリガ指値"),  # a click on it opens the trigger price
            ("執行条件", "トリガ指値", "12"),
            ("執行条件", "トリガ(指値)", "12"),  # the order entry screen's text
            ("新規決済", "1", "決済"),  # the counterpart button of a settling order
            ("新規決済", "0", "新規"),
            ("新規決済", "決済", "1"),
            ("新規決済", "新規", "0"),
            ("売買", "3", "買"),  # colour lists "買|売" and "買|売|合計"
            ("売買", "1", "売"),
            ("売買", "買", "3"),
            ("売買", "売", "1"),
            ("入出金区分", "入金", "0"),  # the cash history treats "0" as a deposit
            ("入出金区分", "出金", "1"),
        ]
        for group, key, expected in cases:
            with self.subTest(group=group, key=key):
                self.assertEqual(expected, self.text(group, key))

    def test_texts_that_are_written_by_the_screens_never_come_out_of_a_table(self):
        # "トレール" over the order method and "合計" in the side column are the screens' own
        # texts; a code text equal to them would be taken for them.
        cases = [("注文手法2", "トレール"), ("売買", "合計")]
        for group, own in cases:
            with self.subTest(group=group):
                self.assertNotIn(own, self.groups[group].values())

    def test_order_state_combo_texts_name_states_the_broker_has(self):
        broker_states = {model.WORKING, model.WAITING, model.CANCELLED, model.EXECUTED,
                         *model.ACTIVE_STATES}
        for text in ("待機中", "有効", "取消済", "約定済", "取消中", "変更中", "注文中"):
            with self.subTest(text=text):
                code = self.text("注文種別", text)
                self.assertIn(code, broker_states)
                self.assertNotEqual("-", self.text("注文種別", code))

    def test_cash_types_of_the_history_combo_and_of_every_code_the_broker_sends(self):
        combo = ("振替入金", "振替出金", "取引損益", "スワップ", "取引手数料", "その他")
        codes = {t: self.text("摘要", t) for t in combo}
        self.assertNotIn("-", codes.values(), codes)
        # The three texts of a received/paid pair name the received code.
        self.assertLessEqual(set(model.CASH_PAID_CODE), set(codes.values()), codes)
        for text, code in codes.items():
            with self.subTest(text=text):
                self.assertEqual(text, self.text("摘要", code))
        for code in model.CASH_TYPES:
            with self.subTest(code=code):
                self.assertIn(self.text("摘要", code), combo)
        for received, paid in model.CASH_PAID_CODE.items():
            with self.subTest(pair=(received, paid)):
                self.assertEqual(self.text("摘要", received), self.text("摘要", paid))


if __name__ == "__main__":
    unittest.main()
