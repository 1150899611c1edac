"""Order life cycles of the simulated broker, per order kind, with fills and P/L computed by hand.

Prices start at the fixed bids of brokertest.PRICES; the ask is the bid plus the product's
spread (USD/JPY 2 ticks of 0.001, EUR/USD 3 ticks of 0.00001, AUD/USD 6 ticks).
"""

import unittest
from decimal import ROUND_HALF_UP, Decimal

from brokertest import Sim, close_rows

USDJPY = "SPOT_USD/JPY"


def market(side, lots, product=USDJPY, unit=10000):
    return {"productId": product, "buySellType": side, "orderType": "2",
            "orderAmount": str(lots * unit)}


def limit(side, price, lots=1, expiry="2", **extra):
    return dict({"productId": USDJPY, "buySellType": side, "orderType": "0", "orderPrice": price,
                 "orderAmount": str(lots * 10000), "expirationType": expiry}, **extra)


def stop(side, trigger, lots=1, expiry="2", **extra):
    return dict({"productId": USDJPY, "buySellType": side, "orderType": "1",
                 "triggerPrice": trigger, "orderAmount": str(lots * 10000),
                 "expirationType": expiry}, **extra)


class SingleOrders(unittest.TestCase):
    def setUp(self):
        self.sim = Sim()
        self.sim.login()

    def order(self, order_id):
        return next(o for o in self.sim.orders() if o["cOrderId"] == order_id)

    def test_market_orders_fill_at_once_buy_at_the_ask_sell_at_the_bid(self):
        cases = [("3", "150.002"), ("1", "150.000")]
        for side, price in cases:
            with self.subTest(side=side):
                order_id = self.sim.ok("order/neworder/NewOrderSingle", market(side, 2))["cOrderId"]
                row = self.order(order_id)
                self.assertEqual(("3", price, "20000"),
                                 (row["orderStatusType"], row["executionPrice"],
                                  row["executionAmount"]))
        positions = self.sim.positions()
        self.assertEqual([("3", "150.002", "20000"), ("1", "150.000", "20000")],
                         [(p["buySellType"], p["executionPrice"], p["noSettledAmount"])
                          for p in positions])
        # Valued at the closing side: the buy at the bid, the sell at the ask.
        self.assertEqual(["-40", "-40"], [p["baseSpotPl"] for p in positions])

    def test_a_position_reports_its_profit_in_yen_as_the_client_values_it(self):
        # A non-yen pair's record carries its profit in yen: the quote-currency profit at the
        # closing side, cut to whole units, times the conversion rate it carries (halves away
        # from zero). The rate panel and the position list value it the same way, so the
        # record's figure never shows dollars as yen after a reload.
        self.sim.price("USD/JPY", "150.000")
        for side in ("3", "1"):
            self.sim.ok("order/neworder/NewOrderSingle", market(side, 3, "SPOT_EUR/USD"))
        self.sim.price("EUR/USD", "1.10123")
        rows = [p for p in self.sim.positions() if p["currencyPair"] == "EUR/USD"]
        self.assertEqual(2, len(rows))
        for p in rows:
            with self.subTest(side=p["buySellType"]):
                bought, lots = Decimal(p["executionPrice"]), int(p["noSettledAmount"])
                close = Decimal("1.10123") if p["buySellType"] == "3" else Decimal("1.10126")
                move = close - bought if p["buySellType"] == "3" else bought - close
                dollars = int(move * lots)  # toward zero
                rate = Decimal(p["conversionPriceToBaseCurrency"])
                yen = int((dollars * rate).quantize(Decimal(1), rounding=ROUND_HALF_UP))
                self.assertEqual(str(yen), p["baseSpotPl"], p)
                self.assertGreater(abs(yen), abs(dollars) * 100, p)

    def test_resting_orders_fill_when_the_market_reaches_them(self):
        # (order, price moves as bids, bid after which it must still rest, fill price)
        cases = [
            ("limit buy", limit("3", "149.800"), ["149.900", "149.790"], "149.792"),
            ("limit sell", limit("1", "150.300"), ["150.299", "150.300"], "150.300"),
            ("stop sell", stop("1", "149.500"), ["149.501", "149.400"], "149.400"),
            ("stop buy", stop("3", "150.300"), ["150.297", "150.298"], "150.300"),
            ("stop-limit buy, gapped over the limit",
             dict(stop("3", "150.300"), orderType="12", orderPrice="150.310"),
             ["150.400", "150.305"], "150.307"),
            ("trailing stop sell",
             dict(stop("1", "149.500"), trailFlg="1", trailDistance="0.500"),
             ["150.200", "149.700"], "149.700"),
        ]
        for name, order, moves, fill in cases:
            with self.subTest(name):
                sim = Sim()
                sim.login()
                order_id = sim.ok("order/neworder/NewOrderSingle", order)["cOrderId"]
                rows = {o["cOrderId"]: o for o in sim.orders()}
                self.assertEqual("0", rows[order_id]["orderStatusType"])
                sim.price("USD/JPY", moves[0])
                rows = {o["cOrderId"]: o for o in sim.orders()}
                self.assertEqual("0", rows[order_id]["orderStatusType"], rows[order_id])
                sim.price("USD/JPY", moves[1])
                rows = {o["cOrderId"]: o for o in sim.orders()}
                self.assertEqual(("3", fill), (rows[order_id]["orderStatusType"],
                                               rows[order_id]["executionPrice"]))

    def test_refused_orders_name_the_rule_they_break(self):
        cases = [
            ("price off the tick", limit("3", "149.8005"), "OR-0001002"),
            ("amount not a whole lot", dict(limit("3", "149.800"), orderAmount="15000"),
             "OR-0001003"),
            ("no amount", dict(limit("3", "149.800"), orderAmount="0"), "OR-0001003"),
            ("above the maximum", market("3", 101), "OR-0001004"),
            ("too far from the market", limit("3", "139.000"), "OR-0001005"),
            ("not tradable", market("3", 1, "SPOT_HKD/JPY"), "OR-0001001"),
            ("unknown product", market("3", 1, "SPOT_XXX/JPY"), "OR-0001001"),
            ("unknown side", dict(market("3", 1), buySellType="2"), "OR-0001017"),
            ("expiry in the past",
             limit("3", "149.800", expiry="3", expirationYmd="20240301", expirationHm="1000"),
             "OR-0001008"),
            ("expiry time not hhmm",
             limit("3", "149.800", expiry="3", expirationYmd="20240305", expirationHm="10"),
             "OR-0001008"),
        ]
        for name, order, code in cases:
            with self.subTest(name):
                reply = self.sim.call("order/neworder/NewOrderSingle", order)
                self.assertEqual(("NG", code), (reply.status, reply.code), reply)
                self.assertEqual("2", reply.errors[0]["errorLevelType"])
        self.assertEqual([], self.sim.orders())

    def test_buying_power_limits_new_positions(self):
        sim = Sim()
        sim.login("tr04")  # 500,000 yen on the 10x course: 150,001 yen per lot at 150.001
        reply = sim.call("order/neworder/NewOrderSingle", market("3", 4), "tr04")
        self.assertEqual(("NG", "OR-0001006"), (reply.status, reply.code))
        self.assertIn("600004", reply.errors[0]["errorMessage"])
        sim.ok("order/neworder/NewOrderSingle", market("3", 3), "tr04")

    def test_streaming_orders_fill_within_the_slippage_allowance(self):
        # 12 ticks worse than seen: beyond the default of 10 ticks, within 0.012 once registered.
        order = {"productId": USDJPY, "buySellType": "3", "orderAmount": "10000",
                 "orderPrice": "149.990"}
        reply = self.sim.call("order/neworder/NewOrderStreaming", order)
        self.assertEqual(("NG", "OR-0001007"), (reply.status, reply.code))
        self.assertIn("0.010", reply.errors[0]["errorMessage"])
        self.sim.ok("SubmitRegisterSlippageInfoRequest",
                    {"SlippageSetteiKBN": "1",
                     "slippageInfo": [{"ShohinCD": USDJPY, "KyoyochiKIN": "0.012"}]})
        order_id = self.sim.ok("order/neworder/NewOrderStreaming", order)["cOrderId"]
        self.assertEqual(("3", "3", "150.002"),
                         tuple(self.order(order_id)[k] for k in
                               ("orderType", "orderStatusType", "executionPrice")))
        # A market better than the price seen fills whatever the allowance.
        better = self.sim.ok("order/neworder/NewOrderStreaming",
                             dict(order, orderPrice="150.500"))["cOrderId"]
        self.assertEqual("150.002", self.order(better)["executionPrice"])

    def test_change_and_cancel_check_the_version(self):
        order_id = self.sim.ok("order/neworder/NewOrderSingle", limit("3", "149.800"))["cOrderId"]
        stale = self.sim.call("order/change/ChangeOrder",
                              {"orderId": order_id, "version": "2", "orderPrice": "149.700"})
        self.assertEqual(("NG", "OR-0001010"), (stale.status, stale.code))
        changed = self.sim.ok("order/change/ChangeOrder",
                              {"orderId": order_id, "version": "1", "orderPrice": "149.700",
                               "orderAmount": "30000", "expirationType": "0"})
        self.assertEqual("2", changed["version"])
        row = self.order(order_id)
        self.assertEqual(("149.700", "30000", "0", "2"),
                         (row["orderPrice"], row["orderAmount"], row["expirationType"],
                          row["version"]))
        stale = self.sim.call("order/cancel/CancelOrder",
                              {"orderList": [{"orderId": order_id, "version": "1"}]})
        self.assertEqual(("NG", "OR-0001010"), (stale.status, stale.code))
        self.sim.ok("order/cancel/CancelOrder",
                    {"orderList": [{"orderId": order_id, "version": "2"}]})
        row = self.order(order_id)
        self.assertEqual(("2", "1", "0", "0"), (row["orderStatusType"], row["cancelReasonType"],
                                                row["isChangeable"], row["isCancelable"]))
        again = self.sim.call("order/cancel/CancelOrder",
                              {"orderList": [{"orderId": order_id, "version": "2"}]})
        self.assertEqual(("NG", "OR-0001011"), (again.status, again.code))
        kinds = [t for _, t in self.sim.listener.kinds()]
        self.assertEqual(["ORDER_CREATED", "CHANGE_ORDER_REQUEST", "CANCEL_ORDER_REQUEST"], kinds)

    def test_held_market_orders_stay_working_and_hold_their_positions_until_released(self):
        self.sim.ok("order/neworder/NewOrderSingle", market("1", 3))
        [p] = self.sim.positions()
        self.sim.broker.hold_market_orders(True)
        closing = self.sim.ok("order/close/CloseOrderSingle",
                              {"productId": USDJPY, "buySellType": "3", "orderType": "2",
                               "contractList": close_rows((p, 10000))})
        row = self.order(closing["cOrderId"])
        self.assertEqual(("0", "2", "1"), (row["orderStatusType"], row["orderType"],
                                           row["isCloseOrder"]))
        [p] = self.sim.positions()
        self.assertEqual(("30000", "20000"), (p["noSettledAmount"], p["possibleOrderAmount"]))
        self.sim.broker.hold_market_orders(False)
        self.assertEqual("3", self.order(closing["cOrderId"])["orderStatusType"])
        [p] = self.sim.positions()
        self.assertEqual(("20000", "20000"), (p["noSettledAmount"], p["possibleOrderAmount"]))

    def test_orders_expire_at_the_end_of_their_day_week_or_time(self):
        day = self.sim.ok("order/neworder/NewOrderSingle", limit("3", "149.000", expiry="0"))
        week = self.sim.ok("order/neworder/NewOrderSingle", limit("3", "149.000", expiry="1"))
        timed = self.sim.ok("order/neworder/NewOrderSingle",
                            limit("3", "149.000", expiry="3", expirationYmd="20240304",
                                  expirationHm="1000"))
        never = self.sim.ok("order/neworder/NewOrderSingle", limit("3", "149.000", expiry="2"))

        def states():
            rows = {o["cOrderId"]: o for o in self.sim.orders()}
            return [rows[r["cOrderId"]]["orderStatusType"] for r in (day, week, timed, never)]

        self.sim.broker.step(3600)  # 10:00:xx on Monday
        self.assertEqual(["0", "0", "2", "0"], states())
        self.sim.broker.advance_day()  # Monday ends
        self.assertEqual(["2", "0", "2", "0"], states())
        for _ in range(4):  # Tuesday to Friday end
            self.sim.broker.advance_day()
        self.assertEqual(["2", "2", "2", "0"], states())
        self.assertEqual("2", self.order(day["cOrderId"])["cancelReasonType"])
        expired = [t for _, t in self.sim.listener.kinds()].count("ORDER_EXPIRED")
        self.assertEqual(3, expired)


class LinkedOrders(unittest.TestCase):
    def setUp(self):
        self.sim = Sim()
        self.sim.login()

    def states(self):
        return {o["compositeType"]: (o["orderStatusType"], o["cancelReasonType"])
                for o in self.sim.orders()}

    def test_oco_first_execution_cancels_the_other_leg(self):
        self.sim.ok("order/neworder/NewOrderOco",
                    {"productId": USDJPY, "buySellType": "3", "buySellTypeOco": "3",
                     "orderPriceOco1": "149.500", "orderPriceOco2": "150.500",
                     "expirationType": "2", "orderAmount": "10000"})
        legs = {o["compositeType"]: o for o in self.sim.orders()}
        self.assertEqual(("0", "1"), (legs["3"]["orderType"], legs["4"]["orderType"]),
                         "a buy below the ask is a limit, above it a stop")
        self.assertEqual(legs["3"]["cOrderId"], legs["4"]["ocoOrderId"])
        self.sim.price("USD/JPY", "150.600")
        self.assertEqual({"3": ("2", "3"), "4": ("3", "")}, self.states())
        self.assertEqual([("150.602", "10000")],
                         [(p["executionPrice"], p["noSettledAmount"])
                          for p in self.sim.positions()])
        self.assertEqual([("order", "ORDER_CREATED"), ("order", "ORDER_CREATED"),
                          ("execution", "EXECUTION"), ("order", "CANCEL_ORDER_REQUEST")],
                         self.sim.listener.kinds())
        execution = self.sim.listener.notices[2][3]
        self.assertEqual((legs["4"]["cOrderId"], USDJPY, "3", "150.602", "false"),
                         (execution["orderId"], execution["productId"], execution["buySellType"],
                          execution["executionPrice"], execution["isCloseOrder"]))

    def test_ifd_second_order_waits_for_the_first_and_settles_its_position(self):
        self.sim.ok("order/neworder/NewOrderIfd",
                    {"productId": USDJPY, "buySellType1": "3", "buySellType2": "1",
                     "orderType1": "0", "orderType2": "0", "orderPrice1": "149.800",
                     "orderPrice2": "150.300", "orderAmount1": "10000", "orderAmount2": "10000",
                     "expirationType1": "2", "expirationType2": "2"})
        self.assertEqual({"1": ("0", ""), "2": ("1", "")}, self.states())
        self.sim.price("USD/JPY", "150.400")  # the second leg must not fill before the first
        self.assertEqual({"1": ("0", ""), "2": ("1", "")}, self.states())
        self.sim.price("USD/JPY", "149.700")
        self.assertEqual({"1": ("3", ""), "2": ("0", "")}, self.states())
        [position] = self.sim.positions()
        self.assertEqual(("149.702", "0"), (position["executionPrice"],
                                            position["possibleOrderAmount"]))
        self.sim.price("USD/JPY", "150.300")
        self.assertEqual({"1": ("3", ""), "2": ("3", "")}, self.states())
        self.assertEqual([], self.sim.positions())
        closing = [e for e in self.sim.executions() if e["isCloseOrder"] == "1"]
        self.assertEqual([("150.300", "149.702", "5980")],
                         [(e["executionPrice"], e["contractPrice"], e["baseSettlePl"])
                          for e in closing])

    def test_ifdoco_legs_settle_the_first_orders_position_once(self):
        self.sim.ok("order/neworder/NewOrderIfdOco",
                    {"productId": USDJPY, "orderAmount1": "10000", "orderAmount2": "10000",
                     "buySellType": "3", "buySellTypeOco": "1", "orderType": "2",
                     "expirationType1": "0", "orderPriceOco1": "150.500",
                     "triggerPriceOco2": "149.500", "expirationType2": "2"})
        self.assertEqual({"5": ("3", ""), "6": ("0", ""), "7": ("0", "")}, self.states())
        [position] = self.sim.positions()
        self.assertEqual(("150.002", "10000", "0"),
                         (position["executionPrice"], position["noSettledAmount"],
                          position["possibleOrderAmount"]))
        self.sim.price("USD/JPY", "149.400")
        self.assertEqual({"5": ("3", ""), "6": ("2", "3"), "7": ("3", "")}, self.states())
        self.assertEqual([], self.sim.positions())
        self.assertEqual(-6020, self.sim.account().cash - 3000000)

    def test_second_legs_are_close_orders_from_the_start_when_they_settle_the_first(self):
        # Guards the second legs reported as new orders until the first one filled, while the
        # confirmation had called them settle orders.
        ifd = {"productId": USDJPY, "buySellType1": "3", "buySellType2": "1",
               "orderType1": "0", "orderType2": "0", "orderPrice1": "149.800",
               "orderPrice2": "150.300", "orderAmount1": "10000", "orderAmount2": "10000",
               "expirationType1": "2", "expirationType2": "2"}
        ifdoco = {"productId": USDJPY, "orderAmount1": "10000", "orderAmount2": "10000",
                  "buySellType": "3", "buySellTypeOco": "1", "orderType": "0",
                  "orderPrice": "149.800", "expirationType1": "2", "orderPriceOco1": "150.500",
                  "triggerPriceOco2": "149.500", "expirationType2": "2"}
        # (case, login, request, body, isCloseOrder by composite type in lists and notices)
        cases = [
            ("If-Done", "tr01", "order/neworder/NewOrderIfd", ifd, {"1": "0", "2": "1"}),
            ("If-Done, second leg of the same side", "tr01", "order/neworder/NewOrderIfd",
             dict(ifd, buySellType2="3"), {"1": "0", "2": "0"}),
            ("If-Done-OCO", "tr01", "order/neworder/NewOrderIfdOco", ifdoco,
             {"5": "0", "6": "1", "7": "1"}),
            ("If-Done-OCO on a FIFO account", "tr02", "order/neworder/NewOrderIfdOco", ifdoco,
             {"5": "0", "6": "0", "7": "0"}),
        ]
        for name, who, request, body, expected in cases:
            with self.subTest(name):
                sim = Sim()
                sim.login(who)
                sim.ok(request, body, who)
                listed = {o["compositeType"]: o["isCloseOrder"] for o in sim.orders(who)}
                notified = {b["compositeType"]: "1" if b["isCloseOrder"] == "true" else "0"
                            for _, n, t, b in sim.listener.notices
                            if (n, t) == ("order", "ORDER_CREATED")}
                self.assertEqual((expected, expected), (listed, notified))
                # The relay list says the same as the order list.
                relay = {r["compositeType"]: r["isCloseOrder"]
                         for r in sim.ok("order/neworder/GetRelayOrderList", {}, who)["orderList"]}
                self.assertEqual(expected, relay)

    def test_settle_all_keeps_the_waiting_legs_that_hold_no_position_yet(self):
        self.sim.ok("order/neworder/NewOrderSingle", market("3", 1))
        self.sim.ok("order/neworder/NewOrderIfd",
                    {"productId": USDJPY, "buySellType1": "3", "buySellType2": "1",
                     "orderType1": "0", "orderType2": "0", "orderPrice1": "149.800",
                     "orderPrice2": "150.300", "orderAmount1": "10000", "orderAmount2": "10000",
                     "expirationType1": "2", "expirationType2": "2"})
        self.sim.ok("order/DoAllSettlementOrder")
        self.assertEqual([], self.sim.positions())
        self.assertEqual({"0": ("3", ""), "1": ("0", ""), "2": ("1", "")}, self.states())
        # A waiting second leg's quantity changes without a position behind it.
        second = next(o for o in self.sim.orders() if o["compositeType"] == "2")
        self.sim.ok("order/change/ChangeOrder",
                    {"orderId": second["cOrderId"], "version": "1", "orderAmount": "20000"})
        self.assertEqual("20000", next(o for o in self.sim.orders()
                                       if o["compositeType"] == "2")["orderAmount"])

    def test_every_order_of_a_chain_names_the_chain_its_relay_rows_carry(self):
        # Guards the relay list opened from a second leg: the leg named its own id as its
        # relay order number while the relay rows carried its parent's.
        self.sim.ok("order/neworder/NewOrderIfd",
                    {"productId": USDJPY, "buySellType1": "3", "buySellType2": "1",
                     "orderType1": "0", "orderType2": "0", "orderPrice1": "149.800",
                     "orderPrice2": "150.300", "orderAmount1": "10000", "orderAmount2": "10000",
                     "expirationType1": "2", "expirationType2": "2"})
        self.sim.ok("order/neworder/NewOrderIfdOco",
                    {"productId": USDJPY, "orderAmount1": "10000", "orderAmount2": "10000",
                     "buySellType": "3", "buySellTypeOco": "1", "orderType": "0",
                     "orderPrice": "149.700", "expirationType1": "2",
                     "orderPriceOco1": "150.500", "triggerPriceOco2": "149.500",
                     "expirationType2": "2"})
        self.sim.ok("order/neworder/NewOrderSingle", limit("3", "149.000"))
        orders = self.sim.orders()
        relay = self.sim.ok("order/neworder/GetRelayOrderList", {})["orderList"]
        firsts = {o["compositeType"]: o["cOrderId"] for o in orders}
        chain_of = {"1": firsts["1"], "2": firsts["1"], "5": firsts["5"], "6": firsts["5"],
                    "7": firsts["5"], "0": ""}
        self.assertEqual(chain_of, {o["compositeType"]: o["cRelayOrderId"] for o in orders})
        for o in orders:
            if o["cRelayOrderId"]:
                shown = sorted(r["compositeType"] for r in relay
                               if r["searchRelayOrderId"] == o["cRelayOrderId"])
                self.assertEqual(["1", "2"] if o["compositeType"] in "12" else ["5", "6", "7"],
                                 shown, o)

    def test_cancelling_a_first_order_cancels_its_waiting_legs(self):
        self.sim.ok("order/neworder/NewOrderIfdOco",
                    {"productId": USDJPY, "orderAmount1": "10000", "orderAmount2": "10000",
                     "buySellType": "3", "buySellTypeOco": "1", "orderType": "0",
                     "orderPrice": "149.800", "expirationType1": "2",
                     "orderPriceOco1": "150.500", "triggerPriceOco2": "149.500",
                     "expirationType2": "2"})
        first = next(o for o in self.sim.orders() if o["compositeType"] == "5")
        self.sim.ok("order/cancel/CancelOrder",
                    {"orderList": [{"orderId": first["cOrderId"], "version": "1"}]})
        self.assertEqual({"5": ("2", "1"), "6": ("2", "4"), "7": ("2", "4")}, self.states())


class Positions(unittest.TestCase):
    def test_close_orders_reserve_what_they_settle(self):
        sim = Sim()
        sim.login()
        sim.ok("order/neworder/NewOrderSingle", market("3", 2))
        [p] = sim.positions()
        cases = [
            ("more than the position", close_rows((p, 30000)), "OR-0001014"),
            ("stale version", [dict(close_rows((p, 10000))[0], version="9")], "OR-0001013"),
            ("unknown position", [dict(close_rows((p, 10000))[0], contractId="1")], "OR-0001012"),
            ("same side as the position", None, "OR-0001015"),
        ]
        for name, rows, code in cases:
            with self.subTest(name):
                order = dict(limit("1", "150.500"), contractList=rows or close_rows((p, 10000)))
                if rows is None:
                    order["buySellType"] = "3"
                reply = sim.call("order/close/CloseOrderSingle", order)
                self.assertEqual(("NG", code), (reply.status, reply.code))
        first = sim.ok("order/close/CloseOrderSingle",
                       dict(limit("1", "150.500"), contractList=close_rows((p, 10000))))
        [p] = sim.positions()
        self.assertEqual(("20000", "10000", "2"), (p["noSettledAmount"],
                                                   p["possibleOrderAmount"], p["version"]))
        reply = sim.call("order/close/CloseOrderSingle",
                         dict(limit("1", "150.600"), contractList=close_rows((p, 20000))))
        self.assertEqual(("NG", "OR-0001014"), (reply.status, reply.code))
        sim.ok("order/cancel/CancelOrder", {"orderList": [{"orderId": first["cOrderId"],
                                                            "version": "1"}]})
        [p] = sim.positions()
        self.assertEqual("20000", p["possibleOrderAmount"])

    def test_close_oco_holds_the_position_once_and_releases_it_once(self):
        sim = Sim()
        sim.login()
        sim.ok("order/neworder/NewOrderSingle", market("3", 2))
        [p] = sim.positions()
        sim.ok("order/close/CloseOrderOco",
               {"productId": USDJPY, "buySellType": "1", "buySellTypeOco": "1",
                "orderPriceOco1": "150.500", "orderPriceOco2": "149.500", "expirationType": "2",
                "contractList": close_rows((p, 10000))})
        self.assertEqual("10000", sim.positions()[0]["possibleOrderAmount"])
        leg = next(o for o in sim.orders() if o["compositeType"] == "4")
        sim.ok("order/cancel/CancelOrder", {"orderList": [{"orderId": leg["cOrderId"],
                                                            "version": "1"}]})
        self.assertEqual(["2", "2"], [o["orderStatusType"] for o in sim.orders()
                                      if o["compositeType"] in ("3", "4")])
        self.assertEqual("20000", sim.positions()[0]["possibleOrderAmount"])

    def test_settlement_pl_in_yen_with_conversion_swap_and_commission(self):
        # (pair, side, lots, closing bid, USD/JPY bid while closing, yen P/L, commission)
        cases = [
            ("USD/JPY", "3", 2, "150.500", "150.500", 9960, 0),  # (150.500-150.002)*20000
            ("USD/JPY", "1", 1, "149.498", "149.498", 5000, 0),  # (150.000-149.500)*10000
            # 10.00 USD at the USD/JPY mid 150.501
            ("EUR/USD", "1", 1, "1.07897", "150.500", 1505, 0),
            # (0.65600-0.65506)*30000 = 28.2 USD at 150.001; 20 yen per lot and side
            ("AUD/USD", "3", 3, "0.65600", "150.000", 4230, 60),
            ("EUR/USD", "3", 1, "1.07900", "150.500", -1550, 0),  # -10.30 USD at 150.501
        ]
        for pair, side, lots, close_bid, usd_bid, pl, commission in cases:
            with self.subTest(pair=pair, side=side):
                sim = Sim()
                sim.login()
                sim.ok("order/neworder/NewOrderSingle", market(side, lots, "SPOT_" + pair))
                sim.price("USD/JPY", usd_bid)
                sim.price(pair, close_bid)
                [p] = sim.positions()
                sim.ok("order/close/CloseOrderSingle",
                       {"productId": "SPOT_" + pair, "buySellType": "1" if side == "3" else "3",
                        "orderType": "2", "contractList": close_rows((p, lots * 10000))})
                [e] = [e for e in sim.executions() if e["isCloseOrder"] == "1"]
                self.assertEqual((str(pl), str(commission)),
                                 (e["baseSettlePl"], e["commissionAmount"]))
                self.assertEqual("" if pair.endswith("JPY") else "USD", e["quoteCurrency"])
                self.assertEqual(3000000 + pl - 2 * commission, sim.account().cash)

    def test_swap_accrues_per_lot_and_night_and_is_paid_on_settlement(self):
        sim = Sim()
        sim.login()
        sim.ok("order/neworder/NewOrderSingle", market("3", 2))
        sim.ok("order/neworder/NewOrderSingle", market("1", 1))
        for _ in range(5):  # Monday to Friday: 1+1+1+1+3 nights
            sim.broker.advance_day()
        self.assertEqual([("3", "3220"), ("1", "-1820")],  # 230*2*7 and -260*1*7
                         [(p["buySellType"], p["baseSwapInterest"]) for p in sim.positions()])
        margin = sim.margin()
        self.assertEqual("1400", margin["unsettledSwap"])
        # The P/L and the swap have their own fields; the cash flow beyond them is none here, so
        # a client adding the three counts each once.
        self.assertEqual("0", margin["plUnrealizedCashflowValue"])
        self.assertEqual(int(margin["effectiveMargin"]) - int(margin["receivedMargin"]),
                         int(margin["unsettledPL"]) + int(margin["unsettledSwap"])
                         + int(margin["plUnrealizedCashflowValue"]))
        buy = sim.positions(buySellType="3")[0]
        sim.ok("order/close/CloseOrderSingle",
               {"productId": USDJPY, "buySellType": "1", "orderType": "2",
                "contractList": close_rows((buy, 10000))})
        [e] = [e for e in sim.executions() if e["isCloseOrder"] == "1"]
        self.assertEqual(("1610", "-20"), (e["baseSwapPl"], e["baseSettlePl"]))
        self.assertEqual("1610", sim.positions(buySellType="3")[0]["baseSwapInterest"])

    def test_fifo_account_settles_the_oldest_opposite_position_first(self):
        sim = Sim()
        sim.login("tr02")
        sim.ok("order/neworder/NewOrderSingle", market("3", 1), "tr02")
        sim.price("USD/JPY", "150.100")
        sim.ok("order/neworder/NewOrderSingle", market("3", 1), "tr02")
        sim.ok("order/neworder/NewOrderSingle", market("1", 3), "tr02")
        self.assertEqual([("1", "150.100", "10000")],
                         [(p["buySellType"], p["executionPrice"], p["noSettledAmount"])
                          for p in sim.positions("tr02")])
        closing = [(e["contractPrice"], e["baseSettlePl"]) for e in sim.executions("tr02")
                   if e["isCloseOrder"] == "1"]
        self.assertEqual([("150.002", "980"), ("150.102", "-20")], closing)
        self.assertEqual({"1"}, {o["isFifo"] for o in sim.orders("tr02")})

    def test_settle_all_and_netting(self):
        sim = Sim()
        sim.login()
        sim.ok("order/neworder/NewOrderSingle", market("3", 2))
        sim.price("USD/JPY", "150.300")
        sim.ok("order/neworder/NewOrderSingle", market("1", 1))
        buy, sell = sim.positions(buySellType="3")[0], sim.positions(buySellType="1")[0]
        refused = sim.call("order/close/ContractNettingOrder",
                           {"productId": USDJPY, "openContractId": buy["cContractId"],
                            "openContractSubNo": "1",
                            "contractNettingList": [{"closeContractId": sell["cContractId"],
                                                     "closeContractSubNo": "1",
                                                     "organizeAmount": "20000"}]})
        self.assertEqual(("NG", "OR-0001018"), (refused.status, refused.code))
        sim.ok("order/close/ContractNettingOrder",
               {"productId": USDJPY, "openContractId": buy["cContractId"],
                "openContractSubNo": "1",
                "contractNettingList": [{"closeContractId": sell["cContractId"],
                                         "closeContractSubNo": "1", "organizeAmount": "10000"}]})
        # Each side's execution is notified, marked as a netting's.
        netted = [b for _, n, t, b in sim.listener.notices
                  if (n, t) == ("execution", "EXECUTION") and b.get("specialExecutionType") == "5"]
        self.assertEqual({(buy["cContractId"], "1", "10000", "true"),
                          (sell["cContractId"], "3", "10000", "true")},
                         {(b["contractId"], b["buySellType"], b["executionAmount"],
                           b["isCloseOrder"]) for b in netted})
        self.assertEqual({"5"}, {e["specialExecutionType"] for e in sim.executions()
                                 if e["isCloseOrder"] == "1"})
        self.assertEqual([("3", "10000")], [(p["buySellType"], p["noSettledAmount"])
                                            for p in sim.positions()])
        self.assertEqual(3000000 + 2980, sim.account().cash)  # (150.300-150.002)*10000
        sim.price("USD/JPY", "150.400")
        sim.ok("order/DoAllSettlementOrder")
        self.assertEqual([], sim.positions())
        self.assertEqual(3000000 + 2980 + 3980, sim.account().cash)
        refused = sim.call("order/DoAllSettlementOrder")
        self.assertEqual(("NG", "OR-0001016"), (refused.status, refused.code))

    def test_loss_cut_settles_everything_below_the_accounts_base(self):
        sim = Sim({"lossCut": True})
        sim.login("tr04")  # 500,000 yen, 10x course, loss cut at 50% of the required margin
        sim.ok("order/neworder/NewOrderSingle", market("3", 3), "tr04")
        sim.price("USD/JPY", "141.000")  # effective 229,970 >= 50% of 423,003: kept
        self.assertEqual(1, len(sim.positions("tr04")))
        sim.price("USD/JPY", "138.000")  # effective 139,970 < 50% of 414,003
        self.assertEqual([], sim.positions("tr04"))
        [e] = [e for e in sim.executions("tr04") if e["isCloseOrder"] == "1"]
        self.assertEqual(("1", "-360060"), (e["specialExecutionType"], e["baseSettlePl"]))
        self.assertEqual(139940, sim.account("tr04").cash)


class Margin(unittest.TestCase):
    def test_margin_figures_of_positions_orders_and_withdrawals(self):
        sim = Sim()
        sim.login()
        sim.ok("order/neworder/NewOrderSingle", market("3", 2))
        sim.ok("order/neworder/NewOrderSingle", limit("3", "149.000"))
        m = sim.margin()
        # 60,001 yen per lot: 150.001 * 10,000 / 25 rounded up. The 2 lots bought at 150.002
        # are valued at the mid price 150.001.
        expected = {"positionRequiredMargin": "120002", "orderingRequiredMargin": "60001",
                    "unsettledPL": "-20", "effectiveMargin": "2999980",
                    "receivedMargin": "3000000", "marginBuyingPower": "2819977",
                    "netAssetRatio": "24.9994", "withdrawalLimit": "2819977"}
        self.assertEqual(expected, {k: m[k] for k in expected})
        [product] = m["fxEAccountMarginProductList"]
        self.assertEqual(("USD/JPY", "120002", "60001", "150.0010"),
                         (product["currencyPair"], product["positionRequriedMargin"],
                          product["constraintOrderingRequriedMargin"], product["evalMidPrice"]))
        sim.ok("asset/RequestFxEWithdrawal", {"withdrawalAmount": "800000", "currency": "JPY",
                                              "withdrawalType": "1", "tradeChannelType": "6"})
        m = sim.margin()
        self.assertEqual(("-800000", "2019977"), (m["registeredCashOut"], m["withdrawalLimit"]))

    def test_unsettled_profit_is_valued_at_the_mid_price_the_reply_names(self):
        # The account's unsettled P/L values each position at its pair's mid price (the
        # product's "evalMidPrice"), not at the side it would close at: the quote-currency
        # profit cut to whole units, a non-yen pair's converted at the mid price of its yen
        # pair, halves away from zero. The client values the margin by the same rule at the
        # same prices, so a reply and the client's valuation of it show one figure.
        sim = Sim()
        sim.login()
        sim.price("USD/JPY", "150.000")
        for side, lots in (("3", 2), ("1", 1)):
            sim.ok("order/neworder/NewOrderSingle", market(side, lots))
            sim.ok("order/neworder/NewOrderSingle", market(side, lots + 1, "SPOT_EUR/USD"))
        sim.price("USD/JPY", "150.123")
        sim.price("EUR/USD", "1.10123")  # mid 1.101245: the dollars have a fraction to cut
        m = sim.margin()
        mids = {p["currencyPair"]: Decimal(p["evalMidPrice"])
                for p in m["fxEAccountMarginProductList"]}
        self.assertEqual({"USD/JPY": Decimal("150.124"), "EUR/USD": Decimal("1.101245")}, mids)
        per_pair = {}
        for p in sim.positions():
            pair, price = p["currencyPair"], Decimal(p["executionPrice"])
            move = mids[pair] - price if p["buySellType"] == "3" else price - mids[pair]
            quote = int(move * int(p["noSettledAmount"]))  # toward zero
            rate = mids["USD/JPY"] if pair == "EUR/USD" else Decimal(1)
            yen = int((quote * rate).quantize(Decimal(1), rounding=ROUND_HALF_UP))
            per_pair[pair] = per_pair.get(pair, 0) + yen
        self.assertEqual(per_pair, {p["currencyPair"]: int(p["unsettledPL"])
                                    for p in m["fxEAccountMarginProductList"]})
        total = sum(per_pair.values())
        self.assertEqual((str(total), str(3000000 + total + int(m["unsettledSwap"]))),
                         (m["unsettledPL"], m["effectiveMargin"]))


if __name__ == "__main__":
    unittest.main()
