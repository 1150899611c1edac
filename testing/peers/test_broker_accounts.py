"""Sessions, master data, business dates, prices, paged lists, funds and account settings of the
simulated broker, driven through its gateway paths in-process."""

import unittest
from decimal import Decimal

from brokertest import PRICES, Sim, UndefinedField, defined_body
from broker import master, state


class Sessions(unittest.TestCase):
    def test_login_refusals(self):
        sim = Sim()
        cases = [("wrong password", "tr01", "nope", "NH-04001"),
                 ("unknown user", "nobody", "pw", "NH-04001"),
                 ("locked account", "tr03", "pw", "NH-04002"),
                 ("nothing entered", "", "", "NH-04003")]
        for name, who, password, code in cases:
            with self.subTest(name):
                reply = sim.call("login/Login", {"loginId": who, "password": password},
                                 head={"serialNo": "S9", "loginId": ""})
                self.assertEqual(("NG", code), (reply.status, reply.code))

    def test_five_failures_in_a_row_lock_the_account(self):
        sim = Sim()
        for _ in range(4):
            self.assertEqual("NH-04001", sim.login("tr02", "bad").code)
        self.assertEqual("OK", sim.login("tr02").status)  # a success resets the count
        for _ in range(5):
            sim.login("tr02", "bad")
        reply = sim.login("tr02")
        self.assertEqual(("NG", "NH-04002"), (reply.status, reply.code))
        self.assertIn("5", reply.errors[0]["errorMessage"])

    def test_login_reply_and_agreement_documents(self):
        sim = Sim()
        reply = sim.login("tr01").body
        self.assertEqual(("ACC-tr01", "tr01", "1", []),
                         (reply["accountId"], reply["loginId"], reply["hasAgreed"],
                          reply["unreadDocumentList"]))
        reply = sim.login("tr04").body
        self.assertEqual("0", reply["hasAgreed"])
        self.assertEqual(["D0001", "D0002"],
                         [d["agreementDocumentId"] for d in reply["unreadDocumentList"]])
        pdf = sim.api.answer("login/GetAgreementDocumentPdf", sim.heads["tr04"],
                             defined_body("login/GetAgreementDocumentPdf",
                                          {"agreementDocumentId": "D0001"}))
        self.assertEqual(["pdf"], list(pdf))
        self.assertTrue(pdf["pdf"].startswith(b"%PDF-"))  # the document (test_demo_content)
        agreed = sim.ok("login/SetAgreementDocumentIsAgree",
                        {"agreementDocumentList": [
                            {"agreementDocumentId": "D0001", "hasAgreed": "1"},
                            {"agreementDocumentId": "D0002", "hasAgreed": "1"}]}, "tr04")
        self.assertEqual("1", agreed["hasAgreed"])
        self.assertEqual([], sim.ok("login/GetAgreementDocumentList", {}, "tr04")
                         ["unreadDocumentList"])

    def test_requests_need_a_live_session(self):
        sim = Sim()
        unknown = sim.call("util/GetCurrentFrontDate", head={"serialNo": "X", "loginId": "tr01"})
        self.assertEqual(("NG", "CG-02001"), (unknown.status, unknown.code))
        sim.login("tr01")
        sim.login("tr01", addin=True)  # the spreadsheet add-in's session of the same user
        first = dict(sim.heads["tr01"])
        sim.login("tr01")  # a new main login replaces the first
        replaced = sim.call("util/GetCurrentFrontDate", head=first)
        self.assertEqual(("NG", "CG-02004"), (replaced.status, replaced.code))
        self.assertEqual("OK", sim.call("util/GetCurrentFrontDate", who="tr01+addin").status)
        self.assertEqual("OK", sim.call("util/GetCurrentFrontDate").status)
        self.assertEqual(2, sim.broker.drop_sessions("tr01"))
        for who in ("tr01", "tr01+addin"):
            dropped = sim.call("util/GetCurrentFrontDate", who=who)
            self.assertEqual(("NG", "CG-02003"), (dropped.status, dropped.code))
        self.assertEqual(["tr01"], sim.listener.dropped)

    def test_maintenance_sends_every_request_to_the_maintenance_page(self):
        sim = Sim()
        sim.login()
        sim.broker.maintenance = True
        for type_id in ("login/Login", "util/GetCurrentFrontDate"):
            self.assertEqual({"redirect": "http://localhost:{port}/sorry/"},
                             sim.api.answer(type_id, sim.heads["tr01"], defined_body(type_id, {})))


class MasterData(unittest.TestCase):
    def setUp(self):
        self.sim = Sim()
        self.sim.login()

    def test_product_list(self):
        rows = self.sim.ok("util/GetAllProductList")["allProductList"]
        self.assertEqual(20, len(rows))
        kept = [r for r in rows if r["currencyPair"] not in ("INR/JPY", "KRW/JPY", "CNY/JPY")]
        self.assertEqual(17, len(kept))
        # KRW/JPY is listed (the client leaves it out itself) and PLN/JPY stands after CNY/JPY.
        pairs = [r["currencyPair"] for r in rows]
        self.assertIn("KRW/JPY", pairs)
        self.assertEqual(pairs.index("CNY/JPY") + 1, pairs.index("PLN/JPY"))
        for r in kept:
            decimals = 3 if r["currencyPair"].endswith("/JPY") else 5
            self.assertEqual(decimals, len(r["tickPrice"].split(".")[1]), r)
            self.assertEqual("SPOT_" + r["currencyPair"], r["productId"])
        self.assertEqual(["MXN/JPY", "ZAR/JPY"],
                         sorted(r["currencyPair"] for r in kept
                                if r["tradeRuleTradeUnit"] == "100000"))
        self.assertEqual(["HKD/JPY"], [r["currencyPair"] for r in kept
                                       if r["tradeRuleCanProductTradeType"] != "1"])
        usd = next(r for r in rows if r["currencyPair"] == "USD/JPY")
        self.assertEqual(("10000", "1000000", "10.000", "米ドル/円"),
                         (usd["tradeRuleTradeUnit"], usd["tradeRuleOrderMaxQuantity"],
                          usd["tradeRulePriceLimit"], usd["productName"]))

    def test_business_dates_skip_weekends_and_holidays(self):
        self.assertEqual("20240304", self.sim.ok("util/GetCurrentFrontDate")["currentFrontDate"])
        cases = [("20240304", "-1", "20240301"), ("20240304", "1", "20240305"),
                 ("20240328", "1", "20240402"),  # Good Friday and Easter Monday
                 ("20240402", "-1", "20240328"), ("20240301", "5", "20240308")]
        for day, days, expected in cases:
            with self.subTest(day=day, days=days):
                reply = self.sim.ok("util/GetPreviousOrNextFrontDate",
                                    {"frontDate": day, "days": days})
                self.assertEqual(expected, reply["previousOrNextFrontDate"])
        self.sim.broker.advance_day()
        self.assertEqual("20240305", self.sim.ok("util/GetCurrentFrontDate")["currentFrontDate"])

    def test_trading_calendar_counts_swap_days(self):
        rows = self.sim.ok("market/GetProdOpeCalendarListWithSwapAmount",
                           {"productId": "SPOT_USD/JPY", "targetYear": "2024",
                            "targetMonth": "03"})["prodOpeCalendarList"]
        days = {r["basisYmdDate"]: r for r in rows}
        self.assertEqual(20, len(rows))  # the 21 weekdays of the month less Good Friday
        self.assertNotIn("20240329", days)
        self.assertEqual(("3", "690", "20240312"),
                         (days["20240308"]["swapDayCount"], days["20240308"]["swapAmount"],
                          days["20240308"]["spotYmdDate"]))
        self.assertEqual(("5", "1150"), (days["20240328"]["swapDayCount"],
                                         days["20240328"]["swapAmount"]))

    def test_daily_bars_of_a_business_day_join_todays_prices(self):
        reply = self.sim.ok("market/GetDailyBarDataList",
                            {"pageSize": "1000", "pageNo": "0", "fromYmdDate": "20240301",
                             "toYmdDate": "20240301"})
        *bars, total = reply["dailyBarDataList"]
        rows = {r["currencyPair"]: r for r in bars}
        self.assertEqual(("21", 20), (reply["totalCount"], len(rows)))
        # A list of every product ends the day with its total line.
        self.assertEqual(("合計", "20240301", str(sum(int(r["tradeVolume"]) for r in bars))),
                         (total["productName"], total["date"], total["tradeVolume"]))
        self.assertEqual({"20240301"}, {r["date"] for r in rows.values()})
        self.assertEqual(("150.000", "230"), (rows["USD/JPY"]["settlementPrice"],
                                              rows["USD/JPY"]["swapPoint"]))
        for r in rows.values():
            self.assertLessEqual(Decimal(r["lowPrice"]), min(Decimal(r["openingPrice"]),
                                                             Decimal(r["settlementPrice"])))
            self.assertGreaterEqual(Decimal(r["highPrice"]), max(Decimal(r["openingPrice"]),
                                                                 Decimal(r["settlementPrice"])))
        one = self.sim.ok("market/GetDailyBarDataList",
                          {"pageSize": "5", "pageNo": "1", "productId": "SPOT_EUR/USD",
                           "fromYmdDate": "20240101", "toYmdDate": "20240331"})
        self.assertEqual(("5", "1", 5), (one["pageSize"], one["pageNo"],
                                         len(one["dailyBarDataList"])))
        # The scenario's 40 days of history and the day running (20240304).
        self.assertEqual(41, int(one["totalCount"]))

    def test_margin_product_master_per_course(self):
        reply = self.sim.ok("market/GetFxEMarginProductMasterList", {"searchYmdDate": "20240304"})
        self.assertIn("MARGIN25", [g["marginGroupId"] for g in reply["marginGroupList"]])
        usd = next(r for r in reply["marginProductMasterList"] if r["currencyPair"] == "USD/JPY")
        # One lot at the mid 150.001: 1,500,010 yen; the individual courses go up to 25x.
        self.assertEqual(("60001", "150001", "60001"),
                         (usd["requiredMarginAmount(MARGIN25)"],
                          usd["requiredMarginAmount(MARGIN10)"], usd["exRequiredMarginAmount"]))
        eur = next(r for r in reply["marginProductMasterList"] if r["currencyPair"] == "EUR/USD")
        # 10,800.15 USD at 150.001 is 1,620,033.30 yen; a 25th of it rounded up.
        self.assertEqual("64802", eur["requiredMarginAmount(MARGIN25)"])


class Prices(unittest.TestCase):
    def test_latest_prices(self):
        sim = Sim()
        sim.login()
        everything = sim.ok("price/GetLatestPrice",
                            {"productIdList": [{"productId": "SPOT_ALL"}]})["priceList"]
        self.assertEqual(20, len(everything))
        [usd] = sim.ok("price/GetLatestPrice",
                       {"productIdList": [{"productId": "SPOT_USD/JPY"}]})["priceList"]
        self.assertEqual(("150.000", "150.002", "150.001", "150.000", "0.001"),
                         (usd["bidStreamingPrice"], usd["askStreamingPrice"], usd["tradePrice"],
                          usd["settlementPrice"], usd["netChangePreviousDay"]))

    def test_random_walk_is_tick_rounded_keeps_the_spread_and_follows_the_seed(self):
        runs = []
        for seed in (7, 7, 8):
            sim = Sim({"seed": seed})
            sim.broker.step(300)
            runs.append({pid: q.bid for pid, q in sim.broker.market.quotes.items()})
            for q in sim.broker.market.quotes.values():
                p = q.product
                self.assertEqual(0, q.bid % p.tick, p.pair)
                self.assertEqual(p.spread, q.ask - q.bid, p.pair)
                self.assertGreaterEqual(q.high, max(q.bid, q.day_open))
                self.assertLessEqual(q.low, min(q.bid, q.day_open))
            self.assertEqual(1, len(sim.listener.price_steps), "one price report per step call")
        self.assertEqual(runs[0], runs[1])
        self.assertNotEqual(runs[0], runs[2])
        self.assertNotEqual(Decimal(PRICES["USD/JPY"]), runs[0]["SPOT_USD/JPY"])


class PagedLists(unittest.TestCase):
    def test_pages_and_a_list_that_changes_between_pages(self):
        sim = Sim()
        sim.login()

        def place(price):
            return sim.ok("order/neworder/NewOrderSingle",
                          {"productId": "SPOT_USD/JPY", "buySellType": "3", "orderType": "0",
                           "orderPrice": price, "orderAmount": "10000",
                           "expirationType": "2"})["cOrderId"]

        ids = [place(f"149.{n}00") for n in range(5)]
        pages = [sim.ok("reference/GetOrderList", {"pageSize": "2", "pageNo": str(n),
                                                    "orderStatusTypeList": [
                                                        {"orderStatusType": "0"}]})
                 for n in range(3)]
        self.assertEqual([("5", 2), ("5", 2), ("5", 1)],
                         [(p["totalCount"], len(p["orderList"])) for p in pages])
        self.assertEqual(ids, [o["cOrderId"] for p in pages for o in p["orderList"]])
        first = sim.ok("reference/GetOrderList", {"pageSize": "2", "pageNo": "0"})
        ids.append(place("149.900"))
        second = sim.ok("reference/GetOrderList", {"pageSize": "2", "pageNo": "1"})
        self.assertEqual(("5", "6"), (first["totalCount"], second["totalCount"]))
        self.assertEqual(ids[2:4], [o["cOrderId"] for o in second["orderList"]])
        beyond = sim.ok("reference/GetOrderList", {"pageSize": "2", "pageNo": "7"})
        self.assertEqual(("6", []), (beyond["totalCount"], beyond["orderList"]))
        default = sim.ok("reference/GetOrderList", {"pageSize": "0", "pageNo": "0"})
        self.assertEqual(("1000", 6), (default["pageSize"], len(default["orderList"])))

    def test_list_filters(self):
        sim = Sim()
        sim.login()
        for product, side, kind in (("SPOT_USD/JPY", "3", "2"), ("SPOT_EUR/JPY", "1", "2"),
                                    ("SPOT_USD/JPY", "1", "2")):
            sim.ok("order/neworder/NewOrderSingle", {"productId": product, "buySellType": side,
                                                     "orderType": kind, "orderAmount": "10000"})
        cases = [
            ("reference/GetOpenContractList", {"productId": "SPOT_USD/JPY"}, "openContractList", 2),
            ("reference/GetOpenContractList", {"buySellType": "1"}, "openContractList", 2),
            ("reference/GetOrderList", {"orderStatusTypeList": [{"orderStatusType": "3"}],
                                        "productId": "SPOT_EUR/JPY"}, "orderList", 1),
            ("reference/GetOrderList", {"orderStatusTypeList": [{"orderStatusType": "0"}]},
             "orderList", 0),
            ("reference/GetOrderList", {"fromOrderYmdDate": "20240305"}, "orderList", 0),
            ("reference/GetExecutionList", {"isCloseOrder": "0", "buySellType": "3"},
             "executionList", 1),
            ("reference/GetExecutionList", {"fromExecutionYmdDate": "20240304",
                                            "toExecutionYmdDate": "20240304"}, "executionList", 3),
        ]
        for type_id, body, name, count in cases:
            with self.subTest(type_id=type_id, body=body):
                self.assertEqual(count, len(sim.ok(type_id, body)[name]))
        sorted_rows = sim.positions(sortItemSortKey="productId", sortItemAsk="0")
        self.assertEqual(["SPOT_USD/JPY", "SPOT_USD/JPY", "SPOT_EUR/JPY"],
                         [p["productId"] for p in sorted_rows])

    def test_order_state_history_and_contracts_of_an_order(self):
        sim = Sim()
        sim.login()
        order_id = sim.ok("order/neworder/NewOrderSingle",
                          {"productId": "SPOT_USD/JPY", "buySellType": "3", "orderType": "0",
                           "orderPrice": "149.800", "orderAmount": "20000",
                           "expirationType": "2"})["cOrderId"]
        sim.price("USD/JPY", "149.700")
        reply = sim.ok("reference/GetOrderStateHistory", {"COrderId": order_id})
        self.assertEqual([("注文", "0", "0"), ("約定", "3", "149.702")],
                         [(h["event"], h["orderStatusType"], h["executionPrice"])
                          for h in reply["orderStatusHistList"]])
        self.assertEqual("USD/JPY", reply["orderHistoryInfoList"][0]["currencyPair"])
        [contract] = reply["contractList"]
        self.assertEqual(("149.702", "20000", "0", "20000"),
                         (contract["executionPrice"], contract["initialAmount"],
                          contract["settledAmount"], contract["possibleOrderAmount"]))
        missing = sim.call("reference/GetOrderStateHistory", {"COrderId": "42"})
        self.assertEqual(("NG", "OR-0001009"), (missing.status, missing.code))


class Funds(unittest.TestCase):
    def test_withdrawal_instruction_limit_list_and_cancel(self):
        sim = Sim()
        sim.login()
        limit = sim.ok("asset/GetWithdrawalLimit")
        self.assertEqual(("3000000", "20240306"), (limit["withdrawableLimit"],
                                                   limit["withdrawalExpectYmdDate"]))
        request = {"withdrawalAmount": "3000001", "currency": "JPY",
                   "withdrawalExpectYmdDate": "20240306", "withdrawalType": "1",
                   "tradeChannelType": "6"}
        # Over the limit: answered, with a result status other than "0", and nothing registered.
        refused = sim.ok("asset/RequestFxEWithdrawal", request)
        self.assertNotEqual("0", refused["withdrawalAmountResultStatus"])
        self.assertEqual([], sim.ok("asset/GetWithdrawalList", {})["withdrawalList"])
        self.assertEqual("3000000", sim.ok("asset/GetWithdrawalLimit")["withdrawableLimit"])
        done = sim.ok("asset/RequestFxEWithdrawal", dict(request, withdrawalAmount="1000000"))
        self.assertEqual("0", done["withdrawalAmountResultStatus"])
        listed = sim.ok("asset/GetWithdrawalList",
                        {"currency": "JPY", "withdrawalExpectYmdDate": "20240306",
                         "withdrawalStatusTypeList": [{"withdrawalStatusType": "0"}]})
        [row] = listed["withdrawalList"]
        # Both dates of the instruction are the date it was requested for.
        self.assertEqual((done["withdrawalId"], "-1000000", "20240306", "20240306"),
                         (row["withdrawalId"], row["withdrawalAmount"],
                          row["withdrawalExpectYmdDate"], row["withdrawDuePlus1Date"]))
        self.assertEqual("2000000", sim.ok("asset/GetWithdrawalLimit")["withdrawableLimit"])
        sim.ok("asset/CancelFxEWithdrawal", {"withdrawalId": row["withdrawalId"],
                                             "withdrawalType": "1"})
        self.assertEqual([], sim.ok("asset/GetWithdrawalList",
                                    {"withdrawalStatusTypeList": [{"withdrawalStatusType": "0"}]})
                         ["withdrawalList"])
        again = sim.call("asset/CancelFxEWithdrawal", {"withdrawalId": row["withdrawalId"]})
        self.assertEqual(("NG", "AS-0002002"), (again.status, again.code))

        # A registered withdrawal is paid when its day ends.
        paid = sim.ok("asset/RequestFxEWithdrawal", dict(request, withdrawalAmount="250000"))
        sim.broker.advance_day()
        sim.broker.advance_day()
        self.assertEqual(3000000, sim.account().cash)
        sim.broker.advance_day()  # Wednesday 6 March ends
        self.assertEqual(2750000, sim.account().cash)
        [row] = sim.ok("asset/GetWithdrawalList",
                       {"withdrawalStatusTypeList": [{"withdrawalStatusType": "2"}]})[
                           "withdrawalList"]
        self.assertEqual(paid["withdrawalId"], row["withdrawalId"])
        [event] = sim.ok("asset/GetCashBalanceInfoList",
                         {"cashflowTypeList": [{"cashflowType": "2"}]})["cashBalanceInfoList"]
        self.assertEqual(("1", "-250000", "20240306"),
                         (event["isPaymentSide"], event["cashflowAmount"], event["valueYmdDate"]))

    def test_cash_history_records_settlement_swap_and_commission(self):
        sim = Sim()
        sim.login()
        sim.ok("order/neworder/NewOrderSingle", {"productId": "SPOT_AUD/USD", "buySellType": "3",
                                                 "orderType": "2", "orderAmount": "20000"})
        sim.broker.advance_day()
        [p] = sim.positions()
        sim.ok("order/close/CloseOrderSingle",
               {"productId": "SPOT_AUD/USD", "buySellType": "1", "orderType": "2",
                "contractList": [{"contractId": p["cContractId"], "contractIdSubNo": "1",
                                  "orderAmount": "20000", "version": p["version"]}]})
        rows = sim.ok("asset/GetCashBalanceInfoList", {"pageSize": "10", "pageNo": "0"})
        flows = [(r["cashflowType"], r["isPaymentSide"], r["cashflowAmount"])
                 for r in rows["cashBalanceInfoList"]]
        # Newest first: commission ("3") and swap paid ("7", -90 yen per lot and night) of the
        # settlement, the loss ("5") of the spread (6 ticks on 20,000 AUD: -1.20 USD at
        # 150.001, -180 yen), the opening commission, the deposit of the starting balance.
        # Payments are negative.
        self.assertEqual([("3", "1", "-40"), ("7", "1", "-180"), ("5", "1", "-180"),
                          ("3", "1", "-40"), ("1", "0", "3000000")], flows)
        only_swap = sim.ok("asset/GetCashBalanceInfoList",
                           {"cashflowTypeList": [{"cashflowType": "6"}, {"cashflowType": "7"}]})
        self.assertEqual("1", only_swap["totalCount"])


class AccountSettings(unittest.TestCase):
    def setUp(self):
        self.sim = Sim()
        self.sim.login()

    def test_settings_changes_check_the_accounts_version(self):
        info = self.sim.ok("account/GetAccountInfo")
        self.assertEqual(("C0000001", "0", "MARGIN25", "1"),
                         (info["customerId"], info["isFifo"], info["marginGroupId"],
                          info["version"]))
        stale = self.sim.call("account/SetTargetContract", {"isFifo": "1", "version": "0"})
        self.assertEqual(("NG", "AC-0003003"), (stale.status, stale.code))
        self.assertEqual("2", self.sim.ok("account/SetTargetContract",
                                          {"isFifo": "1", "version": "1"})["version"])
        courses = self.sim.ok("account/GetLeverageCourseList")
        self.assertEqual(["MARGIN25"], [g["marginGroupId"] for g in courses["marginGroupList"]
                                        if g["isSelected"] == "1"])
        corporate = self.sim.call("account/SetLeverageCourse",
                                  {"marginGroupId": "MARGIN01", "version": "2"})
        self.assertEqual(("NG", "AC-0003004"), (corporate.status, corporate.code))
        self.sim.ok("account/SetLeverageCourse", {"marginGroupId": "MARGIN10", "version": "2"})
        self.sim.ok("account/SetLosscutAlertBase",
                    {"marginCutBaseId": "CUT050", "alertBaseId": "CALL150", "version": "3"})
        info = self.sim.ok("account/GetAccountInfo")
        self.assertEqual(("1", "MARGIN10", "CUT050", "CALL150", "4"),
                         (info["isFifo"], info["marginGroupId"], info["marginCutBaseId"],
                          info["marginCallBaseId"], info["version"]))
        bases = self.sim.ok("account/GetLosscutAlertBaseList")
        self.assertEqual([("CUT050", "1")], [(b["marginCutBaseId"], b["marginCutSelected"])
                                             for b in bases["marginCutBaseList"]
                                             if b["marginCutSelected"] == "1"])

    def test_a_loss_cut_rate_with_a_fraction_of_a_percent(self):
        # The 25.5 % base: its rate as the gateway sends it, its line the required margin times
        # it, truncated to the yen (not the line of 25 %).
        sim = Sim()
        sim.login()
        sim.ok("order/neworder/NewOrderSingle", {"productId": "SPOT_USD/JPY", "buySellType": "3",
                                                 "orderType": "2", "orderAmount": "30000"})
        version = sim.ok("account/GetAccountInfo")["version"]
        sim.ok("account/SetLosscutAlertBase",
               {"marginCutBaseId": "CUT0255", "alertBaseId": "CALL100", "version": version})
        required = Decimal(sim.ok("reference/GetAccountMargin")["positionRequiredMargin"])
        selected = [b for b in sim.ok("account/GetLosscutAlertBaseList")["marginCutBaseList"]
                    if b["marginCutSelected"] == "1"]
        self.assertEqual([("CUT0255", "25.5%", "0.255", str(int(required * Decimal("0.255"))))],
                         [(b["marginCutBaseId"], b["marginCutBaseName"], b["marginCutRate"],
                           b["marginCutLine"]) for b in selected])
        self.assertNotEqual(int(required * Decimal("0.255")), int(required * 25 / 100))

    def test_settlement_designation_is_refused_with_working_orders_or_todays_executions(self):
        def set_fifo(value):
            version = self.sim.ok("account/GetAccountInfo")["version"]
            return self.sim.call("account/SetTargetContract", {"isFifo": value, "version": version})

        order = self.sim.ok("order/neworder/NewOrderSingle",
                            {"productId": "SPOT_USD/JPY", "buySellType": "3", "orderType": "0",
                             "orderPrice": "149.000", "orderAmount": "10000",
                             "expirationType": "2"})["cOrderId"]
        refused = set_fifo("1")
        self.assertEqual(("NG", "AC-0003007"), (refused.status, refused.code))
        # The same value as the account's is no change and is accepted.
        self.assertEqual("OK", set_fifo("0").status)
        version = self.sim.ok("reference/GetOrderList")["orderList"][0]["version"]
        self.sim.ok("order/cancel/CancelOrder",
                    {"orderList": [{"orderId": order, "version": version}]})
        self.sim.ok("order/neworder/NewOrderSingle",
                    {"productId": "SPOT_USD/JPY", "buySellType": "3", "orderType": "2",
                     "orderAmount": "10000"})
        refused = set_fifo("1")
        self.assertEqual(("NG", "AC-0003008"), (refused.status, refused.code))
        self.sim.broker.advance_day()
        self.assertEqual("OK", set_fifo("1").status)
        self.assertEqual("1", self.sim.ok("account/GetAccountInfo")["isFifo"])

    def test_password_change(self):
        cases = [({"password": "x", "newPassword1": "abc123", "newPassword2": "abc123"},
                  "AC-0003001"),
                 ({"password": "Pw&s3cret=+x", "newPassword1": "abc123",
                   "newPassword2": "abc124"}, "AC-0003002")]
        for body, code in cases:
            reply = self.sim.call("account/ChangePassword", body)
            self.assertEqual(("NG", code), (reply.status, reply.code))
        self.sim.ok("account/ChangePassword", {"password": "Pw&s3cret=+x",
                                               "newPassword1": "abc123",
                                               "newPassword2": "abc123"})
        self.assertEqual("NH-04001", self.sim.login("tr01", "Pw&s3cret=+x").code)
        self.assertEqual("OK", self.sim.login("tr01", "abc123").status)

    def test_password_rules_of_the_notes(self):
        # What the page's notes promise the service refuses: 6 to 47 characters, two kinds of
        # characters, only the listed symbols, no guessable run of four.
        cases = [("ab1", "AC-0003010"), ("a1" * 24, "AC-0003010"), ("abcdefg", "AC-0003011"),
                 ("12345678", "AC-0003011"), ("abc12&x", "AC-0003012"),
                 ("xyaaaa1", "AC-0003013"), ("x1234yz", "AC-0003013"), ("a1111b", "AC-0003013"),
                 ("Qdcba9", "AC-0003013")]
        for new, code in cases:
            reply = self.sim.call("account/ChangePassword", {
                "password": "Pw&s3cret=+x", "newPassword1": new, "newPassword2": new})
            self.assertEqual(("NG", code), (reply.status, reply.code), new)
        for new in ("a1" * 23 + "b", "Zq#2.x_9", "ab12cd"):
            self.sim.ok("account/ChangePassword", {"password": self.sim.broker.account(
                "tr01").password, "newPassword1": new, "newPassword2": new})

    def test_mail_address_change_takes_two_steps(self):
        step = {"customerId": "C0000001", "primaryMailAddress": "new@example.invalid",
                "confirmPrimaryMailAddress": "new@example.invalid", "version": "1"}
        mismatch = self.sim.call("account/UpdateAccount",
                                 dict(step, confirmPrimaryMailAddress="x@example.invalid"))
        self.assertEqual(("NG", "AC-0003005"), (mismatch.status, mismatch.code))
        unissued = self.sim.call("account/UpdateAccount", dict(step, authcode="123456"))
        self.assertEqual(("NG", "AC-0003015"), (unissued.status, unissued.code))
        self.sim.ok("account/UpdateAccount", step)
        self.assertEqual("taro@example.invalid",
                         self.sim.ok("account/GetAccountInfo")["mailAddressList"][0]["mailAddress"])
        code = self.sim.broker.account("tr01").mail_code["code"]
        wrong = "%06d" % ((int(code) + 1) % 1000000)
        for body in (dict(step, authcode="12a"), dict(step, authcode=wrong),
                     dict(step, authcode=code, primaryMailAddress="other@example.invalid",
                          confirmPrimaryMailAddress="other@example.invalid")):
            bad = self.sim.call("account/UpdateAccount", body)
            self.assertEqual(("NG", "AC-0003006"), (bad.status, bad.code))
        self.sim.ok("account/UpdateAccount", dict(step, authcode=code))
        mail = self.sim.ok("account/GetAccountInfo")["mailAddressList"]
        self.assertEqual(["new@example.invalid", "taro.mobile@example.invalid"],
                         [m["mailAddress"] for m in mail])
        # A used code is gone.
        again = self.sim.call("account/UpdateAccount", dict(step, authcode=code, version="2"))
        self.assertEqual(("NG", "AC-0003015"), (again.status, again.code))

    def test_mail_code_expires_after_30_broker_minutes(self):
        step = {"customerId": "C0000001", "primaryMailAddress": "new@example.invalid",
                "confirmPrimaryMailAddress": "new@example.invalid", "version": "1"}
        self.sim.ok("account/UpdateAccount", step)
        first = self.sim.broker.account("tr01").mail_code["code"]
        self.sim.ok("account/UpdateAccount", step)  # a new request replaces the pending code
        code = self.sim.broker.account("tr01").mail_code["code"]
        if code != first:
            stale = self.sim.call("account/UpdateAccount", dict(step, authcode=first))
            self.assertEqual("AC-0003006", stale.code)
        self.sim.broker.step(31 * 60)
        late = self.sim.call("account/UpdateAccount", dict(step, authcode=code))
        self.assertEqual(("NG", "AC-0003014"), (late.status, late.code))

    def test_course_change_is_refused_with_working_orders_and_for_closed_courses(self):
        self.sim.ok("order/neworder/NewOrderSingle",
                    {"productId": "SPOT_USD/JPY", "buySellType": "3", "orderType": "0",
                     "orderPrice": "149.000", "orderAmount": "10000", "expirationType": "2"})
        refused = self.sim.call("account/SetLeverageCourse",
                                {"marginGroupId": "MARGIN10", "version": "1"})
        self.assertEqual(("NG", "AC-0003009"), (refused.status, refused.code))
        self.sim.login("tr06")
        courses = self.sim.ok("account/GetLeverageCourseList", who="tr06")["marginGroupList"]
        self.assertEqual([("MARGIN06", "最大1倍コース")],
                         [(g["marginGroupId"], g["marginGroupName"]) for g in courses
                          if g["isSelected"] == "1"])
        self.assertIn(("MARGIN01", "最大150倍コース"),
                      [(g["marginGroupId"], g["marginGroupName"]) for g in courses])
        closed = self.sim.call("account/SetLeverageCourse",
                               {"marginGroupId": "MARGIN25", "version": "1"}, who="tr06")
        self.assertEqual("AC-0003004", closed.code)

    def test_seeded_trigger_row_keeps_its_own_product_name(self):
        reply = self.sim.ok("account/GetTriggerMailPriceInfoList", {"customerId": "C0000001"})
        self.assertIn(("KRW/JPY", "韓国ｳｫﾝ/円"), [(r["currencyPair"], r["productName"])
                                                 for r in reply["triggerMailPriceInfoList"]])

    def test_trigger_mail_prices_round_trip(self):
        saved = {"customerId": "C0000001", "primaryIsActive": "1", "secondaryIsActive": "0",
                 "primaryVersion": "1", "secondaryVersion": "1",
                 "triggerMailPriceInfoList": [
                     {"currencyPair": "USD/JPY", "productId": "SPOT_USD/JPY",
                      "sellPrice1": "151.000", "sellPrice2": "", "buyPrice1": "149.000",
                      "buyPrice2": ""},
                     {"currencyPair": "EUR/JPY", "productId": "SPOT_EUR/JPY", "sellPrice1": "",
                      "sellPrice2": "", "buyPrice1": "", "buyPrice2": ""}]}
        self.sim.ok("account/SaveOrUpdateTriggerMailPrice", saved)
        reply = self.sim.ok("account/GetTriggerMailPriceInfoList", {"customerId": "C0000001"})
        self.assertEqual(("1", "2"), (reply["primaryIsActive"], reply["primaryVersion"]))
        self.assertEqual([("米ドル/円", "151.000", "149.000")],  # the empty rows are removed
                         [(r["productName"], r["sellPrice1"], r["buyPrice1"])
                          for r in reply["triggerMailPriceInfoList"]])
        stale = self.sim.call("account/SaveOrUpdateTriggerMailPrice", saved)
        self.assertEqual(("NG", "AC-0003003"), (stale.status, stale.code))

    def test_preset_inquiry_carries_the_slippage_switch_and_allowances(self):
        def allowances():
            reply = self.sim.ok("InquirePresetInfoRequest")
            return reply["SlippageSetteiKBN"], {r["ShohinCD"]: r["KyoyochiKIN"]
                                                for r in reply["slippageInfoList"]}
        kind, before = allowances()
        self.assertEqual(("0", "0.010", "0.00010"),
                         (kind, before["USD/JPY"], before["EUR/USD"]))
        self.assertIn("KRW/JPY", before)
        self.sim.ok("SubmitRegisterSlippageInfoRequest",
                    {"SlippageSetteiKBN": "02",
                     "slippageInfo": [{"ShohinCD": "USD/JPY", "KyoyochiKIN": "0.1234"},
                                      {"ShohinCD": "KRW/JPY", "KyoyochiKIN": "0.005"}]})
        kind, after = allowances()
        self.assertEqual(("02", "0.1234", "0.005", "0.010"),
                         (kind, after["USD/JPY"], after["KRW/JPY"], after["EUR/JPY"]))
        # A refused save (one bad row) keeps the switch and every allowance.
        refused = self.sim.call("SubmitRegisterSlippageInfoRequest",
                                {"SlippageSetteiKBN": "01",
                                 "slippageInfo": [{"ShohinCD": "USD/JPY", "KyoyochiKIN": "0.2"},
                                                  {"ShohinCD": "EUR/JPY", "KyoyochiKIN": "1.2.3"}]})
        self.assertEqual(("NG", "OR-0001017"), (refused.status, refused.code))
        self.assertEqual(("02", after), allowances())

    def test_news_notices_and_commission_rank(self):
        news = self.sim.ok("news/GetNx24NewsList", {"pageSize": "2", "pageNo": "0",
                                                    "fromDate": "20240301"})
        self.assertEqual(("3", 2), (news["totalCount"], len(news["nx24NewsList"])))
        item = self.sim.ok("news/GetNx24NewsByNewsId", {"newsId": "N0002"})
        self.assertIn("ユーロ円", item["newsBody"])
        notices = self.sim.ok("info/GetCustInformationForAccountId")["custInformationList"]
        self.assertEqual(["M0001", "M0002", "M0003", "M0004", "M0005", "M0006", "M0007",
                          "M0009", "M0008", "M0010"], [n["messageId"] for n in notices])
        self.assertNotIn("messageBody", notices[0])
        self.assertIn("メンテナンス", self.sim.ok("info/GetComInfoMessage",
                                              {"messageId": "M0001"})["messageBody"])
        rank = self.sim.ok("reference/GetFxECommMasterInfo", {"ymdFrontDate": "20240304"})
        self.assertEqual(("20240301", "20240401", 3),
                         (rank["totalStartDate"], rank["nextResetDate"],
                          len(rank["commRankMasterInfoList"])))


class ScenarioData(unittest.TestCase):
    def test_scenario_replaces_accounts_and_prices(self):
        data = master.load({"accounts": [{"loginId": "x1", "password": "p", "cash": 7}],
                            "prices": {"SPOT_EUR/USD": "1.10000"}, "seed": 3})
        broker = state.Broker(data)
        self.assertEqual(["x1"], list(broker.accounts))
        self.assertEqual(Decimal("1.10000"), broker.market.quote("SPOT_EUR/USD").bid)
        with self.assertRaises(master.DataError):
            master.load({"prices": {"XXX/JPY": "1"}})

    def test_request_bodies_refuse_fields_the_definition_file_lacks(self):
        # Guards the guard every in-process test relies on.
        body = defined_body("util/GetPreviousOrNextFrontDate", {"frontDate": "20240304"})
        self.assertEqual("20240304", body.get("frontDate"))
        with self.assertRaises(UndefinedField):
            body.get("currentFrontDate")
        rows = defined_body("order/cancel/CancelOrder", {"orderList": [{"orderId": "1"}]})
        with self.assertRaises(UndefinedField):
            rows["orderList"][0].get("cOrderId")


if __name__ == "__main__":
    unittest.main()
