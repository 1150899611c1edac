"""What the list, detail, funds and notice screens read from the simulated broker: order
details of settling and composite orders, netting executions, signed cash movements with their
paired codes, customer notices of every kind, and long lists made with the admin command
"bulk" and fetched page by page."""

import unittest

from brokertest import Sim, close_rows
from broker import bulk, model
from broker.state import BrokerError


def market(pair, side, amount, **extra):
    return dict({"productId": "SPOT_" + pair, "buySellType": side, "orderType": "2",
                 "orderAmount": str(amount)}, **extra)


def fetch_pages(sim, path, list_name, body=None):
    """Pages a list as a screen does: page 0, then the next page while pageNo is below the last
    page index (totalCount / pageSize, minus one when it divides evenly). Returns the page
    numbers asked for and the rows."""
    asked, rows, page = [], [], "0"
    while page is not None:
        asked.append(page)
        reply = sim.ok(path, dict(body or {}, pageNo=page))
        size = int(reply["pageSize"]) or 1000
        total, number = int(reply["totalCount"]), int(reply["pageNo"])
        last = total // size - (1 if total % size == 0 else 0)
        rows += reply[list_name]
        page = str(number + 1) if number < last else None
    return asked, rows


class OrderDetails(unittest.TestCase):
    def test_parent_list_is_empty_without_a_parent_and_trail_type_empty_without_a_trail(self):
        sim = Sim()
        sim.login()
        [single] = sim.ok("order/neworder/NewOrderSingle",
                          {"productId": "SPOT_USD/JPY", "buySellType": "3", "orderType": "0",
                           "orderPrice": "149.500", "orderAmount": "10000",
                           "expirationType": "2"})["orderIdList"]
        trail = sim.ok("order/neworder/NewOrderSingle",
                       {"productId": "SPOT_USD/JPY", "buySellType": "1", "orderType": "1",
                        "triggerPrice": "149.000", "orderAmount": "10000", "expirationType": "2",
                        "trailFlg": "1", "trailDistance": "0.500"})["orderId"]
        ifd = sim.ok("order/neworder/NewOrderIfd",
                     {"productId": "SPOT_USD/JPY", "buySellType1": "3", "orderType1": "0",
                      "orderPrice1": "149.500", "orderAmount1": "10000",
                      "expirationType1": "2", "buySellType2": "1", "orderType2": "0",
                      "orderPrice2": "151.000", "orderAmount2": "10000",
                      "expirationType2": "2"})["orderIdList"]
        first, second = ifd[0]["orderId"], ifd[1]["orderId"]
        cases = [  # order, parents named in parentOrderList, children named
            (single["orderId"], [], []),
            (first, [], [second]),
            (second, [first], []),
        ]
        for order_id, parents, children in cases:
            with self.subTest(order_id=order_id):
                detail = sim.ok("reference/GetOrderStateHistory", {"COrderId": order_id})
                self.assertEqual(parents, [o["cOrderId"] for o in detail["parentOrderList"]])
                self.assertEqual(children,
                                 [o["cOrderId"] for o in detail["childrenOrderList"]])
        trail_types = {o["cOrderId"]: o["trailType"] for o in sim.orders()}
        self.assertEqual({single["orderId"]: "", trail: "1", first: "", second: ""},
                         trail_types)
        relay = sim.ok("order/neworder/GetRelayOrderList", {})["orderList"]
        self.assertEqual({first: "", second: ""}, {r["cOrderId"]: r["trailType"] for r in relay})

    def test_contract_list_of_a_close_names_its_positions_or_the_auto_settled_key(self):
        sim = Sim()
        for who in ("tr01", "tr02"):  # tr02 settles oldest first by itself (FIFO)
            sim.login(who)
            sim.ok("order/neworder/NewOrderSingle", market("USD/JPY", "3", 20000), who)
        [p] = sim.positions()
        closed = sim.ok("order/close/CloseOrderSingle",
                        market("USD/JPY", "1", 0, contractList=close_rows((p, 10000))))
        fifo_close = sim.ok("order/neworder/NewOrderSingle", market("USD/JPY", "1", 10000),
                            "tr02")
        cases = [("named position", "tr01", closed["orderId"], [p["cContractId"]]),
                 ("auto-settled", "tr02", fifo_close["orderId"], ["DUMMY-0"])]
        for name, who, order_id, keys in cases:
            with self.subTest(name):
                detail = sim.ok("reference/GetOrderStateHistory", {"COrderId": order_id}, who)
                self.assertEqual(keys, [c["fxEContractPK"] for c in detail["contractList"]])

    def test_netting_executions_carry_special_type_5(self):
        sim = Sim()
        sim.login()
        sim.ok("order/neworder/NewOrderSingle", market("USD/JPY", "3", 10000))
        sim.ok("order/neworder/NewOrderSingle", market("USD/JPY", "1", 10000))
        buy, sell = sorted(sim.positions(), key=lambda p: p["buySellType"], reverse=True)
        sim.ok("order/close/ContractNettingOrder",
               {"productId": "SPOT_USD/JPY", "openContractId": buy["cContractId"],
                "openContractSubNo": buy["cSubNo"],
                "contractNettingList": [{"closeContractId": sell["cContractId"],
                                         "closeContractSubNo": sell["cSubNo"],
                                         "organizeAmount": "10000"}]})
        listed = [e["specialExecutionType"] for e in sim.executions(isCloseOrder="1")]
        notified = [b["specialExecutionType"] for _, n, _, b in sim.listener.notices
                    if n == "execution" and "specialExecutionType" in b]
        self.assertEqual((["5", "5"], ["5", "5"]), (listed, notified))


class CashMovements(unittest.TestCase):
    def test_signed_rows_with_a_received_and_a_paid_code_per_pair(self):
        sim = Sim()
        sim.login()
        b, account = sim.broker, sim.account()
        # Two positions held over a night: a USD/JPY buy earns swap, a sell pays it.
        sim.ok("order/neworder/NewOrderSingle", market("USD/JPY", "3", 10000))
        sim.ok("order/neworder/NewOrderSingle", market("EUR/JPY", "1", 10000))
        b.advance_day()
        sim.price("USD/JPY", "151.000")
        for p in sim.positions():
            side = "1" if p["buySellType"] == "3" else "3"
            sim.ok("order/close/CloseOrderSingle",
                   market(p["currencyPair"], side, 0, contractList=close_rows((p, 10000))))
        b.adjust_cash(account, 5000)
        b.adjust_cash(account, -3000)
        sim.ok("asset/RequestFxEWithdrawal", {"withdrawalAmount": "100000", "currency": "JPY",
                                               "withdrawalType": "1"})
        for _ in range(3):
            b.advance_day()
        _, rows = fetch_pages(sim, "asset/GetCashBalanceInfoList", "cashBalanceInfoList")
        by_type = {}
        for r in rows:
            amount = int(r["cashflowAmount"])
            self.assertEqual("1" if amount < 0 else "0", r["isPaymentSide"], r)
            by_type.setdefault(r["cashflowType"], []).append(amount)
        signs = {code: {a > 0 for a in amounts} for code, amounts in by_type.items()}
        # Deposit, withdrawal paid, USD/JPY profit and EUR/JPY loss (the spread), swap received
        # and paid, an adjustment in and out; these pairs charge no commission.
        self.assertEqual({"1": {True}, "2": {False}, "4": {True}, "5": {False}, "6": {True},
                          "7": {False}, "20": {True}, "21": {False}}, signs)
        self.assertEqual([-100000], by_type["2"])
        # The history asks for both codes of a pair; each code alone gives one side.
        for received, paid in model.CASH_PAID_CODE.items():
            with self.subTest(pair=(received, paid)):
                both = sim.ok("asset/GetCashBalanceInfoList", {"cashflowTypeList": [
                    {"cashflowType": received}, {"cashflowType": paid}]})
                self.assertEqual({received, paid},
                                 {r["cashflowType"] for r in both["cashBalanceInfoList"]})


class BusinessDays(unittest.TestCase):
    """Every list counts a moment in the business day it belongs to, which rolls at 07:00: at
    03:00 on a Tuesday the screens ask for Monday, the day still running. Orders and cash
    movements were once listed by their calendar date and the day's own activity was missing
    until 07:00; the daily prices had no row of the day running, so the list opened empty."""

    CLOCKS = [  # what, the broker's clock, the business date then
        ("03:00 on a Tuesday", "20240305030000", "20240304"),
        ("03:00 on a Monday", "20240304030000", "20240304"),
        ("a Monday", "20240311093000", "20240311"),
    ]

    def test_orders_executions_and_cash_of_the_day_running_are_listed_under_it(self):
        for what, clock, business in self.CLOCKS:
            with self.subTest(what):
                sim = Sim({"clock": clock})
                self.assertEqual(business, sim.broker.front.strftime("%Y%m%d"))
                sim.login()
                order_id = sim.ok("order/neworder/NewOrderSingle",
                                  market("USD/JPY", "3", 10000))["orderId"]
                sim.broker.adjust_cash(sim.account(), 5000)
                lists = [  # path, list, field naming the record, the date fields
                    ("reference/GetOrderList", "orderList", "cOrderId",
                     ("fromOrderYmdDate", "toOrderYmdDate")),
                    ("reference/GetExecutionList", "executionList", "cOrderId",
                     ("fromExecutionYmdDate", "toExecutionYmdDate")),
                    ("asset/GetCashBalanceInfoList", "cashBalanceInfoList", "cashflowType",
                     ("fromEventYmdDate", "toEventYmdDate")),
                ]
                wanted = {"cOrderId": order_id, "cashflowType": "20"}  # 20: adjustment in
                calendar_day = clock[:8]
                for path, name, key, (frm, to) in lists:
                    def listed(day):
                        rows = sim.ok(path, {frm: day, to: day})[name]
                        return wanted[key] in [r[key] for r in rows]
                    self.assertTrue(listed(business), (path, business))
                    if calendar_day != business:
                        self.assertFalse(listed(calendar_day), (path, calendar_day))

    def test_daily_prices_have_a_row_of_the_day_running(self):
        for what, clock, business in self.CLOCKS:
            with self.subTest(what):
                sim = Sim({"clock": clock})
                sim.login()
                sim.price("USD/JPY", "150.250")
                sim.price("USD/JPY", "149.900")
                reply = sim.ok("market/GetDailyBarDataList",
                               {"pageSize": "1000", "pageNo": "0", "fromYmdDate": business,
                                "toYmdDate": business})
                *bars, total = reply["dailyBarDataList"]
                self.assertEqual(("合計", business), (total["productName"], total["date"]))
                self.assertEqual(len(sim.broker.data.products), len(bars))
                usd = next(r for r in bars if r["currencyPair"] == "USD/JPY")
                # The day so far: its open, high and low, the current price as its close.
                self.assertEqual((business, "150.000", "150.250", "149.900", "149.900"),
                                 (usd["date"], usd["openingPrice"], usd["highPrice"],
                                  usd["lowPrice"], usd["latestTradePrice"]))


class CustomerNotices(unittest.TestCase):
    def test_every_kind_of_notice_and_hostile_content(self):
        sim = Sim()
        sim.login()
        notices = sim.ok("info/GetCustInformationForAccountId")["custInformationList"]
        shown = {n["messageType"] for n in notices if n["subSystemType"] == "1"}
        self.assertLessEqual({"1", "2", "3", "4", "5", "6", "7", "9"}, shown)
        self.assertTrue(shown - {"1", "2", "3", "4", "5", "6", "7", "9"}, "no unknown type")
        self.assertTrue(any(n["subSystemType"] != "1" for n in notices))
        self.assertTrue(any(len(n["messageTitle"]) > 40 for n in notices), "no long title")
        bodies = [sim.ok("info/GetComInfoMessage", {"messageId": n["messageId"]})["messageBody"]
                  for n in notices]
        self.assertTrue(any('href="http://' in body and 'href="javascript:' in body
                            for body in bodies))


class LongLists(unittest.TestCase):
    def test_paged_orders_come_in_pages_of_1000(self):
        cases = [(2500, ["0", "1", "2"]), (2000, ["0", "1"]), (0, ["0"])]
        for count, pages in cases:
            with self.subTest(count=count):
                sim = Sim()
                sim.login()
                if count:
                    self.assertEqual(count, bulk.add(sim.broker, "tr01", "orders", count))
                # No pageSize: the broker counts 1000; "99" asks for every state.
                asked, rows = fetch_pages(sim, "reference/GetOrderList", "orderList",
                                          {"orderStatusTypeList": [{"orderStatusType": "99"}]})
                self.assertEqual((pages, count), (asked, len(rows)))
                self.assertEqual(count, len({r["cOrderId"] for r in rows}))
                self.assertTrue(all(r["orderStatusType"] == "0" for r in rows))

    def test_bulk_executions_cash_and_news_through_the_admin_command(self):
        import sim_broker  # the admin interface of the broker process
        sim = Sim()
        sim.login()
        admin = sim_broker.Admin(sim.broker, None)
        cash_before = sim.account().cash
        for kind, path, list_name in (
                ("executions", "reference/GetExecutionList", "executionList"),
                ("cash", "asset/GetCashBalanceInfoList", "cashBalanceInfoList"),
                ("news", "news/GetNx24NewsList", "nx24NewsList")):
            with self.subTest(kind):
                before = int(sim.ok(path, {})["totalCount"])
                self.assertEqual({"added": 1500}, admin.run(
                    "bulk", {"loginId": "tr01", "kind": kind, "count": 1500}))
                asked, rows = fetch_pages(sim, path, list_name)
                self.assertEqual((["0", "1"], before + 1500), (asked, len(rows)))
        self.assertEqual(cash_before, sim.account().cash)  # +1000 and -1000 in turn
        for bad in ({"kind": "trades", "count": 1}, {"kind": "orders", "count": 0},
                    {"kind": "orders", "count": bulk.MAX_COUNT + 1},
                    {"kind": "orders", "count": 1, "loginId": "nobody"}):
            with self.subTest(bad=bad):
                with self.assertRaises((ValueError, BrokerError)):
                    admin.run("bulk", dict({"loginId": "tr01"}, **bad))


if __name__ == "__main__":
    unittest.main()
