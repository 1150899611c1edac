"""The add-in rows that the C++ writers produce, decoded by the independent layout tables
(run: python3 -m unittest test_addin_layout). The golden file is written by the C++ test
AddinRowsGolden (KX_WRITE_GOLDEN=1) and checked by it byte for byte."""

import os
import unittest

import addin_layout as L

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GOLDEN = os.path.join(ROOT, "KXBizManager", "tests", "data", "addin", "rows.bin")

ORDER = {
    "orderDatetime": "2026/01/02 03:04:05", "cOrderId": "ORD00000000000000001",
    "version": "V12345678901234567", "orderStatusType": "1", "compositeType": "5",
    "currencyPair": "USD/JPY", "buySellType": "3", "isCloseOrder": "0", "orderType": "2",
    "orderPrice": "150.123", "orderAmount": "12", "trailStartPrice": "149.500",
    "trailDistance": "0.500", "triggerPrice": "151.000", "expiryText": "2026/12/31 23:59:59",
    "executionAmount": "4", "trailStatusType": "7", "trailType": "8", "isTrailStarted": "9",
    "parentOrderId": "PAR00000000000000002", "ocoOrderId": "OCO00000000000000003",
    "cRelayOrderId": "REL0000004", "specialExecutionOrderType": "6", "cancelReasonType": "",
    "expirationType": "3", "isChangeable": "1", "isCancelable": "0", "isFifo": "1",
}

RELAY = {
    "searchRelayOrderId": "SRCH000005", "orderStatusType": "1", "compositeType": "5",
    "currencyPair": "EUR/USD", "buySellType": "1", "isCloseOrder": "0", "orderType": "4",
    "orderPrice": "1.23456", "orderAmount": "7", "executionAmount": "2",
    "cOrderId": "RLY00000000000000006", "childOrderId": "CHILD1\nCHILD2\n", "relayFlg": "1",
    "trailType": "3", "parentContractId": "CON00000000000000007",
    "parentContractIdSubNo": "SUB000008", "parentOrderId": "PAR00000000000000009",
    "isFifo": "0",
}

HISTORY = {
    "statusText": "注文中", "methodText": "通常", "currencyPair": "USD/JPY", "buySellType": "3",
    "isCloseOrder": "0", "conditionText": "指値", "orderPrice": "150.123", "orderAmount": "12",
    "trailStartPrice": "149.500", "trailDistance": "0.500", "triggerPrice": "151.000",
    "expiryText": "当日限り", "executionPrice": "150.200", "executionAmount": "4",
    "orderDatetime": "2026/01/02 03:04:05", "cOrderId": "ORD00000000000000001",
    "expirationType": "1", "isFifo": "1",
}

CONTRACT = {
    "executionDateTime": "2026/01/03 04:05:06", "buySellType": "1", "initialAmount": "5",
    "settledAmount": "2", "possibleOrderAmount": "3", "executionPrice": "151.500",
    "currencyPair": "USD/JPY",
}

DETAIL = {
    "orderDatetime": "2026/01/04 05:06:07", "orderStatusType": "2", "compositeType": "1",
    "currencyPair": "USD/JPY", "buySellType": "3", "isCloseOrder": "1", "orderType": "3",
    "orderPrice": "152.000", "orderAmount": "6", "trailDistance": "0.250",
    "triggerPrice": "153.000", "expiryText": "当日限り", "executionAmount": "1",
    "trailStatusType": "4", "trailType": "5", "specialExecutionOrderType": "6",
    "cancelReasonType": "7", "isFifo": "0",
}

STATUS = {
    "COrderId": "ORD00000000000000001", "lastUpdateDatetime": "2026/01/05 06:07:08",
    "event": "新規注文受付", "orderStatusType": "1", "price": "150.100", "orderAmount": "2",
    "executionAmount": "1", "executionPrice": "150.200", "canceledAmount": "3",
    "expiryText": "当日限り", "cancelReasonType": "9", "currencyPair": "USD/JPY",
}

EXECUTION = {
    "executionDatetime": "2026/01/06 07:08:09", "currencyPair": "EUR/USD", "buySellType": "1",
    "isCloseOrder": "1", "executionAmount": "5", "orderType": "2", "executionPrice": "1.10000",
    "contractPrice": "1.20000", "quoteCurrency": "USD", "plConversionPrice": "150.500",
    "settlePl": "-1235", "swapPl": "-56", "commission": "0",
}

MARGIN = {
    "netAssetRatio": "123.45", "effectiveMargin": "1000001", "receivedMargin": "1000002",
    "marginBuyingPower": "1000003", "reservedDeposit": "1000004", "withdrawalLimit": "1000005",
    "registeredCashOut": "1000006", "previousAdditionalMargin": "1000007",
    "losscutAlertRate": "50.00", "losscutAlertLine": "1000009",
    "positionRequiredMargin": "1000010", "orderingRequiredMargin": "1000011",
    "unsettledPL": "-1000012", "unsettledSwap": "1000013", "plUnrealizedCashflowValue": "1000014",
    "unrealizedCommission": "1000015", "receivableCommission": "1000016", "productCount": 2,
}

PRICE = {
    "currencyPair": "USD/JPY", "bidPrice": "150.100", "bidLimit": "1000000",
    "askPrice": "150.200", "askLimit": "2000000", "tradePrice": "150.300",
    "openPrice": "149.100", "highPrice": "151.100", "lowPrice": "148.100", "volume": "123456",
    "netChange": "-0.500", "settlementPrice": "149.900", "swapPoint": "95.5", "midPrice": "",
}

DAILY_BAR = {
    "currencyPair": "USD/JPY", "date": "2026/01/07", "openingPrice": "150.100",
    "highPrice": "151.200", "lowPrice": "149.300", "latestTradePrice": "150.400",
    "settlementPrice": "150.500", "swapPoint": "12.34", "tradeVolume": "98765",
}


class GoldenRows(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(GOLDEN, "rb") as f:
            cls.entries = L.read_tagged(f.read())

    def test_single_rows(self):
        for tag, expected in (("order", ORDER), ("relay", RELAY), ("history", HISTORY),
                              ("execution", EXECUTION), ("price", PRICE),
                              ("dailybar", DAILY_BAR)):
            with self.subTest(tag=tag):
                self.assertEqual(L.decode_row(tag, self.entries[tag]), expected)

    def test_detail_lists(self):
        count, rows = L.decode_list("contract", self.entries["contracts"])
        self.assertEqual((count, rows), (1, [CONTRACT]))
        count, rows = L.decode_list("detail", self.entries["details"])
        self.assertEqual(count, 2)
        # The second row starts 181 bytes behind the first.
        for row, order_id in zip(rows, ("DET00000000000000010", "DET00000000000000011")):
            self.assertEqual(row, dict(DETAIL, cOrderId=order_id))
        self.assertEqual(L.decode_list("status", self.entries["statuses"]), (1, [STATUS]))

    def test_margin_record_and_product_lists(self):
        record, pairs, profits = L.decode_margin(self.entries["margin"])
        self.assertEqual(record, MARGIN)
        self.assertEqual(pairs, ["USD/JPY", "EUR/USD"])
        # A profit text that fills its 21 bytes has no terminator.
        self.assertEqual(profits, ["-1500", "123456789012345678901"])


class Decoder(unittest.TestCase):
    def test_unterminated_or_dirty_fields_are_refused(self):
        row = bytearray(L.ROWS["dailybar"][0])
        row[0:8] = b"USD/JPYX"  # fills the pair's room: no terminator
        with self.assertRaises(L.LayoutError):
            L.decode_row("dailybar", bytes(row))
        row[0:8] = b"USD\0JPY\0"  # bytes behind the terminator
        with self.assertRaises(L.LayoutError):
            L.decode_row("dailybar", bytes(row))
        row[0:8] = b"USD/JPY\0"
        row[144] = 1  # the trailing zero byte
        with self.assertRaises(L.LayoutError):
            L.decode_row("dailybar", bytes(row))

    def test_counts_are_four_digits(self):
        self.assertEqual(L.decode_list("price", b"0000"), (0, []))
        for bad in (b"12", b"00a1", b" 001"):
            with self.assertRaises(L.LayoutError):
                L.decode_count(bad)


if __name__ == "__main__":
    unittest.main()
