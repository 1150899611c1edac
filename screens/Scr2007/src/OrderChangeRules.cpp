/*
 * Turns order and change records into list rows, a show-or-hide answer, a refusal code and request
 * fields, and works out pixel rounding for table rows. The functions keep no shared state and do
 * not call one another, so they can be called in any order. Each reads what it is handed and
 * returns a new value; an empty string from the quantity check means the quantities are accepted.
 */
#include "OrderChangeRules.h"

#include <cmath>
#include <cstdio>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"

namespace orderchange {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    // For "  ab " first is 2 and the last kept character is at 3, giving a length of 2. The second
    // search cannot fail once the first has found something.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<PartnerRow> PartnerRows(const CLinkOrderInfo& order) {
    std::vector<PartnerRow> rows;
    for (const auto& partner : order.closeConditions) {
        // Null partners give no row, so a row's index can differ from its partner's index in
        // closeConditions.
        if (partner == nullptr)
            continue;
        PartnerRow row;
        row.executed = partner->conditionText4;
        // With 5 orderable units and an order of 3 the remainder is 8, or 5 when linkFlag is set.
        row.remainder = partner->conditionValue2 + (order.linkFlag ? 0 : order.orderAmountValue);
        row.quantity = order.orderAmountValue;
        row.price = partner->conditionText6;
        rows.push_back(std::move(row));
    }
    return rows;
}

bool ShowsPartners(const CLinkOrderInfo& order) {
    if (order.isCloseOrder != "1" || order.closeConditions.empty() ||
        order.closeConditions.front() == nullptr)
        return false;
    const std::string& key = order.closeConditions.front()->contractId;
    return !key.empty() && key != "DUMMY-0";
}

std::string PartnerQuantityError(const std::vector<int32_t>& remainders,
                                 const std::vector<int32_t>& quantities,
                                 const std::vector<int32_t>& current) {
    for (size_t i = 0; i < quantities.size(); ++i) {
        // An earlier row's "7081" wins over a later row's "5020". A row without an entry in
        // remainders or current skips that rule.
        if (i < remainders.size() && remainders[i] < quantities[i])
            return "5020";
        if (quantities.size() > 1 && i < current.size() && quantities[i] < current[i])
            return "7081";
    }
    return std::string();
}

std::vector<std::pair<std::string, std::string>> ChangeRequestFields(
    const CLinkModifyOrderInfo& change) {
    std::vector<std::pair<std::string, std::string>> fields;
    fields.emplace_back("orderId", change.orderId);
    fields.emplace_back("version", change.version);
    if (change.orderType == "0") {
        fields.emplace_back("orderPrice", change.changeOrderPrice.empty()
                                              ? change.orderPrice
                                              : change.changeOrderPrice);
    } else if (change.orderType == "1" || change.orderType == "12") {
        // The trigger price travels under the same field name as the order price.
        fields.emplace_back("orderPrice", change.changeTriggerPrice.empty()
                                              ? change.triggerPrice
                                              : change.changeTriggerPrice);
    }
    // A new quantity of zero or less counts as not changed.
    const int32_t lots = change.changeOrderQty > 0 ? change.changeOrderQty : change.orderQty;
    fields.emplace_back("orderAmount", CalcOrderAmount(change.currencyPair, std::to_string(lots)));
    // The new expiry code decides for date and time too, so a new code is never sent with the old
    // date.
    const bool changed = !change.changeExpirationType.empty();
    const std::string& type = changed ? change.changeExpirationType : change.expirationType;
    fields.emplace_back("expirationType", type);
    if (type == "3") {
        fields.emplace_back("expirationYmd",
                            changed ? change.changeExpirationYmd : change.expirationYmd);
        fields.emplace_back("expirationHm",
                            changed ? change.changeExpirationHm : change.expirationHm);
    }
    return fields;
}

std::vector<bool> RowsTakingExtraPixel(double fontRate, int32_t rowHeight, int32_t rows) {
    const double scaled = fontRate * rowHeight;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", scaled - std::floor(scaled));
    // A scaled height of 26.25 gives 250. A fraction that rounds up to "1.000" becomes 0 through
    // the remainder.
    const int32_t fraction = static_cast<int32_t>(std::lround(std::atof(text) * 1000)) % 1000;
    std::vector<bool> extra(static_cast<size_t>(std::max(rows, 0)), false);
    int32_t sum = 0;
    // vector<bool> hands out temporary proxies, which a plain auto& could not bind to.
    for (auto&& row : extra) {
        sum += fraction;
        // At 250 a row the sum reaches 1000 on the fourth row, which takes the pixel. The fraction
        // stays below 1000, so one subtraction is enough.
        if (sum >= 1000) {
            row = true;
            sum -= 1000;
        }
    }
    return extra;
}

}  // namespace orderchange
