"""Byte layouts of the spreadsheet add-in channel's reply rows, read by fixed offsets.

Written from the documented field tables, apart from the C++ header, so that a mistake in one
cannot pass unnoticed in both. Texts are CP932 and NUL-padded; every text field of a reply row
is terminated within its room (the room runs up to the next field). Counts are four ASCII
digits; the margin record's product count is a little-endian unsigned 32-bit integer.

Use: decode_row(name, data) -> {field: text}; decode_list(name, data) -> (count, [rows]);
decode_margin(data) -> (record, pairs, profits).
"""

import struct

# name: (size, [(offset, field), ...]); a field's room ends where the next field (or the
# trailing zero bytes named "_zero") starts.
ROWS = {
    # Working orders (kind 22).
    "order": (300, [
        (0, "orderDatetime"), (20, "cOrderId"), (41, "version"), (60, "orderStatusType"),
        (63, "compositeType"), (66, "currencyPair"), (74, "buySellType"), (76, "isCloseOrder"),
        (78, "orderType"), (81, "orderPrice"), (99, "orderAmount"), (115, "trailStartPrice"),
        (133, "trailDistance"), (151, "triggerPrice"), (169, "expiryText"),
        (189, "executionAmount"), (205, "trailStatusType"), (208, "trailType"),
        (211, "isTrailStarted"), (213, "parentOrderId"), (234, "ocoOrderId"),
        (255, "cRelayOrderId"), (266, "specialExecutionOrderType"), (268, "cancelReasonType"),
        (271, "expirationType"), (273, "isChangeable"), (275, "isCancelable"), (277, "isFifo"),
        (278, "_zero"),
    ]),
    # Relay orders (kind 30).
    "relay": (351, [
        (0, "searchRelayOrderId"), (11, "orderStatusType"), (14, "compositeType"),
        (17, "currencyPair"), (25, "buySellType"), (27, "isCloseOrder"), (29, "orderType"),
        (32, "orderPrice"), (50, "orderAmount"), (66, "executionAmount"), (82, "cOrderId"),
        (103, "childOrderId"), (292, "relayFlg"), (294, "trailType"),
        (297, "parentContractId"), (318, "parentContractIdSubNo"), (328, "parentOrderId"),
        (349, "isFifo"), (350, "_zero"),
    ]),
    # Order history (kind 24).
    "history": (292, [
        (0, "statusText"), (51, "methodText"), (72, "currencyPair"), (80, "buySellType"),
        (82, "isCloseOrder"), (84, "conditionText"), (105, "orderPrice"), (123, "orderAmount"),
        (139, "trailStartPrice"), (157, "trailDistance"), (175, "triggerPrice"),
        (193, "expiryText"), (213, "executionPrice"), (231, "executionAmount"),
        (247, "orderDatetime"), (267, "cOrderId"), (288, "expirationType"), (290, "isFifo"),
        (291, "_zero"),
    ]),
    # Order detail (kind 31): contracts, parent/child orders, status history.
    "contract": (96, [
        (0, "executionDateTime"), (20, "buySellType"), (22, "initialAmount"),
        (38, "settledAmount"), (54, "possibleOrderAmount"), (70, "executionPrice"),
        (88, "currencyPair"),
    ]),
    # 181 bytes: the add-in steps through these rows 181 bytes at a time, so the last field
    # (isFifo) has a terminator too.
    "detail": (181, [
        (0, "orderDatetime"), (20, "cOrderId"), (41, "orderStatusType"), (44, "compositeType"),
        (47, "currencyPair"), (55, "buySellType"), (57, "isCloseOrder"), (59, "orderType"),
        (62, "orderPrice"), (80, "orderAmount"), (96, "trailDistance"), (114, "triggerPrice"),
        (132, "expiryText"), (152, "executionAmount"), (168, "trailStatusType"),
        (171, "trailType"), (174, "specialExecutionOrderType"), (176, "cancelReasonType"),
        (179, "isFifo"),
    ]),
    "status": (224, [
        (0, "COrderId"), (21, "lastUpdateDatetime"), (41, "event"), (106, "orderStatusType"),
        (109, "price"), (127, "orderAmount"), (143, "executionAmount"), (159, "executionPrice"),
        (177, "canceledAmount"), (193, "expiryText"), (213, "cancelReasonType"),
        (216, "currencyPair"),
    ]),
    # Execution history (kind 25).
    "execution": (179, [
        (0, "executionDatetime"), (20, "currencyPair"), (28, "buySellType"),
        (30, "isCloseOrder"), (32, "executionAmount"), (48, "orderType"),
        (51, "executionPrice"), (69, "contractPrice"), (87, "quoteCurrency"),
        (95, "plConversionPrice"), (113, "settlePl"), (135, "swapPl"), (157, "commission"),
        (178, "_zero"),
    ]),
    # Latest prices (kinds 27 and 99) and the real-time record.
    "price": (245, [
        (0, "currencyPair"), (8, "bidPrice"), (26, "bidLimit"), (44, "askPrice"),
        (62, "askLimit"), (80, "tradePrice"), (98, "openPrice"), (116, "highPrice"),
        (134, "lowPrice"), (152, "volume"), (170, "netChange"), (188, "settlementPrice"),
        (206, "swapPoint"), (224, "midPrice"),
    ]),
    # Daily bars (kind 28).
    "dailybar": (145, [
        (0, "currencyPair"), (8, "date"), (19, "openingPrice"), (37, "highPrice"),
        (55, "lowPrice"), (73, "latestTradePrice"), (91, "settlementPrice"), (109, "swapPoint"),
        (127, "tradeVolume"), (144, "_zero"),
    ]),
}

# Rows the broker writes from the program's own records and the chart service.
ROWS.update({
    # Account (kind 20), alone at 0.
    "account": (211, [
        (0, "loginId"), (82, "customerCode"), (93, "customerName"), (154, "isFifo"),
        (156, "marginGroupId"), (167, "marginCutBaseId"), (178, "marginCallBaseId"),
        (189, "version"), (207, "_zero"),
    ]),
    # Product master (kinds 21 and 98); the price decimals are a 32-bit integer.
    "master": (203, [
        (0, "currencyPair"), (8, "productName"), (39, "tradeUnit"), (51, "tickPrice"),
        (69, "requiredMargin"), (91, "exRequiredMargin"), (113, "maxOrderQty"),
        (129, "priceLimit"), (147, "productId"), (160, "swapPoint"), (176, "masterText1"),
        (194, "showFlag"), (197, "canTradeType"), (199, "decimals#i32"),
    ]),
    # Positions with valuation (kind 23).
    "position": (230, [
        (0, "executionDateTime"), (20, "cContractId"), (41, "cSubNo"), (51, "version"),
        (70, "currencyPair"), (78, "buySellType"), (80, "noSettledAmount"),
        (96, "possibleOrderAmount"), (112, "executionPrice"), (130, "quoteCurrency"),
        (138, "conversionPrice"), (156, "valuation"), (178, "swapInterest"), (200, "_zero"),
    ]),
    # Chart bars (kind 29).
    "chart": (110, [
        (0, "time"), (20, "open"), (38, "high"), (56, "low"), (74, "close"), (92, "volume"),
        (109, "_zero"),
    ]),
})

# The add-in's own records, handed to its confirmation windows (never on the channel).
ROWS.update({
    # The order to cancel: the first order as a working-order row, then the group's second
    # and third legs; the amounts of the legs are 32-bit integers, the last byte a flag.
    "cancel_display": (503, ROWS["order"][1] + [
        (300, "cOrderId2"), (321, "orderDatetime2"), (341, "buySellType2"),
        (343, "isCloseOrder2"), (345, "orderType2"), (348, "orderPrice2"),
        (366, "triggerPrice2"), (384, "orderAmount2#i32"), (388, "expirationType2"),
        (390, "expiryText2"), (410, "cOrderId3"), (431, "orderDatetime3"),
        (451, "buySellType3"), (453, "isCloseOrder3"), (455, "orderType3"),
        (458, "orderPrice3"), (476, "orderAmount3#i32"), (480, "expirationType3"),
        (482, "expiryText3"), (502, "hasChild#u8"),
    ]),
    # Position totals of one symbol.
    "position_sum": (16, [(0, "symbol"), (8, "buyTotal#i32"), (12, "otherTotal#i32")]),
})

MARGIN_SIZE = 363
MARGIN_SLOTS = [
    "netAssetRatio", "effectiveMargin", "receivedMargin", "marginBuyingPower",
    "reservedDeposit", "withdrawalLimit", "registeredCashOut", "previousAdditionalMargin",
    "losscutAlertRate", "losscutAlertLine", "positionRequiredMargin", "orderingRequiredMargin",
    "unsettledPL", "unsettledSwap", "plUnrealizedCashflowValue", "unrealizedCommission",
    "receivableCommission",
]
MARGIN_SLOT_WIDTH = 21
MARGIN_COUNT_OFFSET = 357
MARGIN_PAIR_WIDTH = 7
MARGIN_PL_WIDTH = 21

HEAD_SIZE = 4122  # status 12, error code 13, error message 4097
COUNT_DIGITS = 4


class LayoutError(ValueError):
    pass


def text_field(data, offset, room, name="field", longest=None):
    """The text of a terminated field: bytes up to the first NUL, which must lie in the room,
    with only NUL bytes after it; at most `longest` text bytes when given."""
    raw = bytes(data[offset:offset + room])
    if len(raw) != room:
        raise LayoutError("%s: %d bytes past the data" % (name, room))
    end = raw.find(b"\0")
    if end < 0:
        raise LayoutError("%s at %d: not terminated within %d bytes" % (name, offset, room))
    if raw[end:].strip(b"\0"):
        raise LayoutError("%s at %d: bytes behind the terminator" % (name, offset))
    if longest is not None and end > longest:
        raise LayoutError("%s at %d: %d text bytes, at most %d" % (name, offset, end, longest))
    return raw[:end].decode("cp932")


def decode_row(name, data):
    """The fields of one row (a field named "<name>#i32" is a little-endian 32-bit integer,
    "<name>#u8" one byte). A field's room runs to the next field or the row's end; the zero
    bytes at the end of a row belong to the room of the field before them (its terminator and
    padding), so that field's text ends where they start."""
    size, fields = ROWS[name]
    if len(data) != size:
        raise LayoutError("%s: %d bytes, not %d" % (name, len(data), size))
    row = {}
    for index, (offset, field) in enumerate(fields):
        if field == "_zero":
            continue
        if field.endswith("#i32"):
            (row[field[:-4]],) = struct.unpack_from("<i", data, offset)
            continue
        if field.endswith("#u8"):
            row[field[:-3]] = data[offset]
            continue
        following = fields[index + 1] if index + 1 < len(fields) else None
        longest = None
        if following is not None and following[1] == "_zero":
            longest = following[0] - offset
            following = fields[index + 2] if index + 2 < len(fields) else None
        end = following[0] if following is not None else size
        row[field] = text_field(data, offset, end - offset, "%s.%s" % (name, field), longest)
    return row


def decode_count(data):
    digits = bytes(data[:COUNT_DIGITS])
    if len(digits) != COUNT_DIGITS or not digits.isdigit():
        raise LayoutError("count %r is not four digits" % digits)
    return int(digits)


def decode_list(name, data):
    """A count of four digits followed by that many packed rows."""
    count = decode_count(data)
    size = ROWS[name][0]
    rows = []
    for i in range(count):
        start = COUNT_DIGITS + i * size
        rows.append(decode_row(name, data[start:start + size]))
    return count, rows


def decode_head(data):
    return {
        "status": text_field(data, 0, 12, "status"),
        "errorCode": text_field(data, 12, 13, "errorCode"),
        "errorMessage": text_field(data, 25, 4097, "errorMessage"),
    }


def decode_margin(data):
    """The margin record and the per-product lists behind it: (record, pairs, profits). The
    pairs have no terminator; a profit text has none when it fills its 21 bytes."""
    record = {}
    for i, slot in enumerate(MARGIN_SLOTS):
        record[slot] = text_field(data, i * MARGIN_SLOT_WIDTH, MARGIN_SLOT_WIDTH, slot)
    (count,) = struct.unpack_from("<I", data, MARGIN_COUNT_OFFSET)
    if bytes(data[MARGIN_COUNT_OFFSET + 4:MARGIN_SIZE]).strip(b"\0"):
        raise LayoutError("margin: the two bytes behind the count are not zero")
    record["productCount"] = count
    pairs_at = MARGIN_SIZE
    profits_at = pairs_at + count * MARGIN_PAIR_WIDTH
    if len(data) < profits_at + count * MARGIN_PL_WIDTH:
        raise LayoutError("margin: %d products do not fit the data" % count)

    def fixed(at, width):
        return bytes(data[at:at + width]).rstrip(b"\0").decode("cp932")

    pairs = [fixed(pairs_at + i * MARGIN_PAIR_WIDTH, MARGIN_PAIR_WIDTH) for i in range(count)]
    profits = [fixed(profits_at + i * MARGIN_PL_WIDTH, MARGIN_PL_WIDTH) for i in range(count)]
    return record, pairs, profits


def read_tagged(data):
    """Entries of a golden file: a 16-byte NUL-padded tag, a little-endian 32-bit length and
    that many bytes, repeated."""
    entries = {}
    at = 0
    while at < len(data):
        if at + 20 > len(data):
            raise LayoutError("truncated entry at %d" % at)
        tag = data[at:at + 16].rstrip(b"\0").decode("ascii")
        (length,) = struct.unpack_from("<I", data, at + 16)
        at += 20
        if at + length > len(data):
            raise LayoutError("entry %s runs past the end" % tag)
        entries[tag] = data[at:at + length]
        at += length
    return entries
