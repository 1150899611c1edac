/*
 * Reads the order and cancel blocks that a request carries and turns them into the objects used to
 * place or cancel orders. For a new order FillRssRegisterOrder runs first and copies the fields as
 * text; CheckRssOrderFields then judges the quantities of the legs in use. Both decide from
 * compositeType which legs those are, so their conditions must stay the same. RssCancelUnits reads
 * a counted list instead and returns the units that name an order.
 */
#include <charconv>
#include <cstdlib>
#include <memory>
#include <utility>

#include "KXBizManager/addin/AddinDispatch.h"
#include "KXBizManager/checks/OrderInputChecks.h"
#include "format/model/NumberText.h"

namespace {

// Lots as decimal text; 0 for a text that is not a number or does not fit 32 bits.
int32_t LotsOf(const std::string& text) {
    int32_t lots = 0;
    const char* first = text.data();
    // from_chars does not skip leading spaces, so they are passed over here.
    while (first != text.data() + text.size() && *first == ' ') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), lots);
    // Text after the number is ignored: " 12abc" gives 12, where StrictLotsOf gives 0. A negative
    // number is returned as it is.
    return error == std::errc() ? lots : 0;
}

// Lots as whole decimal digits (spaces around them allowed); 0, which no check accepts, for
// any other text or one that does not fit 32 bits.
int32_t StrictLotsOf(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    std::size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) {
        return 0;
    }
    int32_t lots = 0;
    const auto [end, error] = std::from_chars(text.data() + first, text.data() + last + 1, lots);
    // The number must reach up to the last character that is not a space: " 12 " gives 12, while
    // "1 2", "1.5", "+5" and "-3" all give 0.
    return error == std::errc() && end == text.data() + last + 1 && lots > 0 ? lots : 0;
}

// The error of one quantity: "7007" outside 1 to 99999 lots, "5003" above the product's maximum;
// the text without its final newline.
RssOrderFieldError QuantityError(const std::string& pair, const std::string& text) {
    const int32_t lots = StrictLotsOf(text);
    // Removes every trailing line break, since the text goes into a reply field and not into a
    // message box line.
    const auto error = [](std::string code, std::string line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        return RssOrderFieldError{std::move(code), std::move(line)};
    };
    // An empty line means that the check passed. The general range comes first, so a text that is
    // no number reaches it as 0 lots and gets "7007" before the product's limit is looked at.
    if (std::string line = CheckQtyValueN("数量", lots); !line.empty()) {
        return error("7007", std::move(line));
    }
    if (std::string line = CheckQtyLimitN(pair, "", lots); !line.empty()) {
        return error("5003", std::move(line));
    }
    return {};
}

}  // namespace

// Returns the first error in leg order, or an empty code when all quantities pass. Types "1", "3"
// and "5" have a second leg and "5" also a third; other types are judged by the first quantity
// alone. A leg checked here but not filled by FillRssRegisterOrder would be refused for a quantity
// it never got.
RssOrderFieldError CheckRssOrderFields(const CLinkRegisterOrderInfo& order) {
    std::vector<const std::string*> quantities{&order.orderQty};
    if (order.compositeType == "1" || order.compositeType == "3" || order.compositeType == "5") {
        quantities.push_back(&order.orderQty2);
    }
    if (order.compositeType == "5") {
        quantities.push_back(&order.orderQty3);
    }
    for (const std::string* quantity : quantities) {
        if (RssOrderFieldError error = QuantityError(order.currencyPair, *quantity);
            !error.code.empty()) {
            return error;
        }
    }
    return {};
}

// Returns false only when the payload holds no order block, and the order is then left cleared.
// Nothing is judged here: unreadable quantities are copied as they are for CheckRssOrderFields to
// refuse.
bool FillRssRegisterOrder(const RssRequest& request, CLinkRegisterOrderInfo& order) {
    order.ClearAll();
    const auto block = request.payloadAs<tagRSS_ORDER_REQUEST>();
    if (!block) {
        return false;
    }
    const tagRSS_ORDER_REQUEST& b = *block;
    order.currencyPair = GetRssText(b.currencyPair);
    order.compositeType = GetRssText(b.compositeType);
    order.orderType = GetRssText(b.orderType);
    order.buySellType = GetRssText(b.buySellType);
    order.orderPrice = GetRssText(b.orderPrice);
    order.triggerPrice = GetRssText(b.triggerPrice);
    order.orderQty = GetRssText(b.orderQty);
    order.expirationType = GetRssText(b.expirationType);
    order.expirationYmd = GetRssText(b.expirationYmd);
    order.expirationHm = GetRssText(b.expirationHm);
    // True for the three-leg type "5" as well, which fills its second leg here and its third
    // below.
    const bool twoLegs =
        order.compositeType == "1" || order.compositeType == "3" || order.compositeType == "5";
    if (twoLegs) {
        order.orderType2 = GetRssText(b.orderType2);
        order.buySellType2 = GetRssText(b.buySellType2);
        order.orderPrice2 = GetRssText(b.orderPrice2);
        order.triggerPrice2 = GetRssText(b.triggerPrice2);
        order.orderQty2 = GetRssText(b.orderQty2);
        order.expirationType2 = GetRssText(b.expirationType2);
        order.expirationYmd2 = GetRssText(b.expirationYmd2);
        order.expirationHm2 = GetRssText(b.expirationHm2);
        order.legOption2 = GetRssText(b.legOption2);
    }
    if (order.compositeType == "5") {
        order.orderType3 = GetRssText(b.orderType3);
        order.buySellType3 = GetRssText(b.buySellType3);
        order.orderPrice3 = GetRssText(b.orderPrice3);
        order.triggerPrice3 = GetRssText(b.triggerPrice3);
        order.orderQty3 = GetRssText(b.orderQty3);
        order.expirationType3 = GetRssText(b.expirationType3);
        order.expirationYmd3 = GetRssText(b.expirationYmd3);
        order.expirationHm3 = GetRssText(b.expirationHm3);
        order.legOption3 = GetRssText(b.legOption3);
    }
    order.trailFlg = GetRssText(b.trailFlg);
    // Copied only when it reads as a number above 0. For "0" or a blank field the order keeps what
    // ClearAll set, so the two look the same to later code.
    if (const std::string distance = GetRssText(b.trailDistance);
        bizfmt::ReadDouble(distance) > 0) {
        order.trailDistance = distance;
    }
    if (const std::string spare = GetRssText(b.spareText5); bizfmt::ReadDouble(spare) > 0) {
        order.spareText5 = spare;
    }
    // The rows to close are read only for a close order; for others the count is not looked at.
    order.isCloseOrder = GetRssText(b.isCloseOrder);
    if (order.isCloseOrder == "1") {
        // The snapshot holds exactly the rows the count names (checked against the area).
        for (uint32_t i = 0; i < b.closeConditionCount; ++i) {
            // The rows follow the order block without a gap, so row 2 starts two row sizes after
            // the end of the block.
            const auto row = request.payloadAs<RssCloseConditionRow>(
                sizeof(tagRSS_ORDER_REQUEST) + std::size_t{i} * sizeof(RssCloseConditionRow));
            // A row that the payload does not hold ends the list, and the rows read so far are
            // kept.
            if (!row) {
                break;
            }
            auto condition = std::make_unique<CCloseCondition>();
            condition->contractId = GetRssText(row->contractId);
            condition->contractIdSubNo = GetRssText(row->contractIdSubNo);
            condition->version = GetRssText(row->version);
            // An unreadable quantity becomes 0 and the row is still added.
            condition->closeQty = LotsOf(GetRssText(row->closeQty));
            order.closeConditions.push_back(std::move(condition));
        }
    }
    return true;
}

// The result can be shorter than the count in the head: units with a blank order id are skipped,
// and the list stops at the first unit the payload does not hold. A missing head or a count that
// does not parse gives an empty list, so a caller cannot tell these cases from a list of blank
// units.
std::vector<_tag_CancelOrderRequestUnit> RssCancelUnits(const RssRequest& request) {
    std::vector<_tag_CancelOrderRequestUnit> units;
    const auto head = request.payloadAs<RssCancelListHead>();
    const std::optional<uint32_t> count = head ? ParseRssCancelCount(*head) : std::nullopt;
    if (!count) {
        return units;
    }
    for (uint32_t i = 0; i < *count; ++i) {
        const auto unit = request.payloadAs<_tag_CancelOrderRequestUnit>(
            sizeof(RssCancelListHead) + std::size_t{i} * sizeof(_tag_CancelOrderRequestUnit));
        if (!unit) {
            break;
        }
        // A blank id names no order to cancel; the units after it are still read.
        if (!GetRssText(unit->orderId).empty()) {
            units.push_back(*unit);
        }
    }
    return units;
}
