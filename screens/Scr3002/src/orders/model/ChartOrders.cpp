// Order filters, exact line prices and the cancel-all selection of the chart screen.

#include "Scr3002/orders/ChartOrders.h"

#include <algorithm>
#include <limits>

#include "ChartEngineEx/marks/ChartMarkRecords.h"
#include "KXBizManager/records/COrderInfo.h"

namespace scr3002 {
namespace {

// Selects the orders the chart shows, reads their prices, chooses their display texts and works
// out which orders a cancel-all has to name. Prices are read digit by digit into scaled integers
// and never pass through floating point; ReadScaled does this for both public price functions,
// which differ in scale and in how they report failure. The display functions return either a
// code-table group with a code or a finished text, and FillRelayChartOrder resolves the former
// through the caller's lookup. Nothing is kept between calls: results depend on the arguments
// alone.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The text's digits with `digits` places after the point (padded or cut); nothing when the text
// is not a decimal number or leaves the 64-bit range.
std::optional<int64_t> ReadScaled(std::string_view text, int32_t digits) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    int32_t fraction = -1;  // -1 before the point
    bool anyDigit = false;
    for (char c : text) {
        if (c == '.') {
            // A second decimal point makes the whole text invalid.
            if (fraction >= 0)
                return std::nullopt;
            fraction = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        // Set before the cut below, so "5." and ".5" both count as numbers while "-" and "." do
        // not.
        anyDigit = true;
        // Digits are cut, not rounded: "1.239" with two places gives 123. Characters after the cut
        // must still be digits.
        if (fraction >= digits)
            continue;  // cut: digits beyond the scale do not count
        // The limit is rearranged so that the test itself cannot overflow: value * 10 plus the
        // digit fits exactly when value is within this quotient.
        if (value > (kMax - (c - '0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (fraction >= 0)
            ++fraction;
    }
    if (!anyDigit)
        return std::nullopt;
    // Pads the missing places: "1.5" with three places arrives as 15 with one fraction digit and
    // becomes 1500. A text without a point has fraction -1 and gets all the places.
    for (int32_t place = std::max(fraction, 0); place < digits; ++place) {
        if (value > kMax / 10)
            return std::nullopt;
        value *= 10;
    }
    // The magnitude never exceeds the 64-bit maximum, so the negation cannot overflow.
    return negative ? -value : value;
}

bool IsCancellable(const COrderInfo* order) {
    return order != nullptr && order->isCancelable == "1";
}

}  // namespace

// A text without a point is taken as already counted in price steps. With 3 decimals, "150.123"
// and "150123" both give 150123, while "150" gives 150.
std::optional<int64_t> IntegerPrice(std::string_view text, int32_t decimals) {
    if (Trim(text).find('.') == std::string_view::npos)
        return ReadScaled(text, 0);
    return ReadScaled(text, std::clamp(decimals, 0, 17));
}

// Always scales, with two places more than the price has: "150.123" at 3 decimals gives 15012300.
// An unreadable text or a result outside 32 bits gives 0, so callers cannot tell these from a real
// zero price.
int32_t ScaleOrderPrice(std::string_view text, int32_t decimals) {
    const std::optional<int64_t> value = ReadScaled(text, std::clamp(decimals, 0, 7) + 2);
    if (!value || *value > std::numeric_limits<int32_t>::max() ||
        *value < std::numeric_limits<int32_t>::min())
        return 0;
    return static_cast<int32_t>(*value);
}

bool IsValidOrderStatus(std::string_view status) {
    return status == "0" || status == "1";
}

bool IsValidOrderCondition(std::string_view condition) {
    return condition == "0" || condition == "1" || condition == "12";
}

// The pair is compared exactly, without trimming, and all three conditions must hold.
bool IsChartOrder(const COrderInfo& order, std::string_view chartPair) {
    return order.currencyPair == chartPair && IsValidOrderStatus(order.orderStatusType) &&
           IsValidOrderCondition(order.orderType);
}

// The trail status is used only while the order status is "0"; status "2" shows the cancel reason
// instead. Any other combination falls through to the order status itself.
CodeText ChumonJokyoText(const COrderInfo& order) {
    if (order.orderStatusType == "0" && order.trailStatusType == "2")
        return {"トレールステータス", order.trailStatusType, {}};
    if (order.orderStatusType == "2")
        return {"取消理由タイプ", order.cancelReasonType, {}};
    return {"注文種別", order.orderStatusType, {}};
}

// The order of the tests matters: a trail type wins over a special execution type, and the
// composite type is used only when neither applies. Either the group or the text is filled, never
// both.
CodeText ChumonShuhoText(const COrderInfo& order) {
    if (!order.trailType.empty())
        return {{}, {}, "トレール"};
    if (order.specialExecutionOrderType == "1")
        return {{}, {}, "-"};
    if (order.specialExecutionOrderType == "2")
        return {{}, {}, "建玉整理"};
    return {"注文手法2", order.compositeType, {}};
}

CodeText ChumonShuhoText(const CRelayOrderInfo& order) {
    if (!order.trailType.empty())
        return {{}, {}, "トレール"};
    return {"注文手法2", order.compositeType, {}};
}

bool IsChartOrder(const CRelayOrderInfo& order, std::string_view chartPair) {
    return order.currencyPair == chartPair && IsValidOrderStatus(order.orderStatusType) &&
           IsValidOrderCondition(order.orderType);
}

// Assigns its fields unconditionally, so a reused record keeps no old values in them. Fields with
// no source in the relay order get fixed values: 0, "-", "0" or empty.
void FillRelayChartOrder(CChartOrderInfo& r, const CRelayOrderInfo& order, int32_t decimals,
                         const CodeTableLookup& lookup) {
    // Without a lookup function, each name taken from the code table becomes "-".
    const auto text = [&](const char* group, const std::string& code) {
        return lookup ? lookup(group, code) : std::string("-");
    };
    r.m_strOrderNo = order.cOrderId;
    r.m_strOrderStatus = order.orderStatusType;
    r.m_strCompositeType = order.compositeType;
    r.m_strBuySell = order.buySellType;
    r.m_strNewSettle = order.isCloseOrder;
    r.m_strOrderType = order.orderType;
    r.m_strLimitPriceText = order.orderPrice;
    r.m_lLimitPrice = ScaleOrderPrice(order.orderPrice, decimals);
    r.m_strOrderQty = order.orderAmount;
    r.m_strExecQty = order.executionAmount;
    r.m_lTrailStartPrice = 0;
    r.m_strTrailDistance = "-";
    r.m_strOrderDateTime.clear();
    r.m_strParentOrderNo = order.parentContractId;
    r.m_strOcoOrderNo.clear();
    r.m_strRelayOrderNo = order.searchRelayOrderId;
    r.m_lTriggerPrice = 0;
    r.m_strTrailStatus.clear();
    r.m_strChangeable = "0";
    r.m_strCancelable = "0";
    r.m_strStatusName = text("注文状況", order.orderStatusType);
    const CodeText method = ChumonShuhoText(order);
    // An empty group means ChumonShuhoText returned a finished text that needs no table lookup.
    r.m_strOrderMethodName = method.group.empty() ? method.text : text("注文手法2", method.code);
    r.m_strBuySellName = text("売買", order.buySellType);
    r.m_strNewSettleName = text("新規決済", order.isCloseOrder);
    r.m_strExecCondName = text("執行条件", order.orderType);
    r.m_strExpiryName = "0";
}

// Returns indices into the list, in list order, leaving out orders that go with another one. For a
// cancellable OCO pair with methods "3" and "4", where the second names the first, only the first
// is chosen.
std::vector<std::size_t> SelectCancelAll(const std::vector<const COrderInfo*>& list) {
    const auto findCancellable = [&](const std::string& id) -> const COrderInfo* {
        if (id.empty() || id == "-")
            return nullptr;
        for (const COrderInfo* order : list) {
            // Only a cancellable parent or partner counts. If it is absent or no longer
            // cancellable, the dependent order is chosen itself.
            if (IsCancellable(order) && order->cOrderId == id)
                return order;
        }
        return nullptr;
    };
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const COrderInfo* order = list[i];
        if (!IsCancellable(order))
            continue;
        const std::string& method = order->compositeType;
        // Method "7" is both a child and a second leg, so it has to pass both tests below. The
        // comparison with the order's own id keeps an order that names itself from being left out.
        const bool child = method == "2" || method == "6" || method == "7";
        // The broker cancels an If-Done child with its parent.
        if (child && order->parentOrderId != order->cOrderId &&
            findCancellable(order->parentOrderId) != nullptr)
            continue;
        // The second leg of an OCO pair goes with its partner.
        const bool secondLeg = method == "4" || method == "7";
        if (secondLeg && order->ocoOrderId != order->cOrderId &&
            findCancellable(order->ocoOrderId) != nullptr)
            continue;
        chosen.push_back(i);
    }
    return chosen;
}

// Returns the number of orders marked, not of ids matched: ids without an order in the list are
// ignored, and null entries are skipped.
std::size_t MarkCancelAllReply(const std::vector<COrderInfo*>& list,
                               const std::vector<std::string>& orderIds,
                               std::string_view clientMessageId) {
    std::size_t marked = 0;
    for (COrderInfo* order : list) {
        if (order == nullptr)
            continue;
        if (std::find(orderIds.begin(), orderIds.end(), order->cOrderId) == orderIds.end())
            continue;
        order->spareText3 = std::string(clientMessageId);
        order->spareText4 = "成功";
        ++marked;
    }
    return marked;
}

}  // namespace scr3002
