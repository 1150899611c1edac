/*
 * Fills and checks a plain OCO order, two legs on the same side with the same quantity and expiry
 * but different conditions and prices. Choices left open become empty fields, and the check turns
 * these into messages and per-row mark counts. OcoMarkedLabel can then render such a count as
 * stars behind a label. CheckOcoLegPrice and the leg condition constants also serve the
 * If-Done-OCO order, so a change to them affects both order kinds.
 */
#include "OcoOrderRecord.h"

#include <cstdlib>

#include "KXBizManager/checks/OrderInputChecks.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "OrderPresets.h"

namespace {

// Gives the mark count for a row whose check returns a single text for both legs.
int32_t CountEmpty(const std::string& a, const std::string& b) {
    return (a.empty() ? 1 : 0) + (b.empty() ? 1 : 0);
}

}  // namespace

void FillOcoOrderFields(const OcoOrderInput& input, CLinkRegisterOrderInfo& record) {
    record.ClearAll();
    record.currencyPair = input.currencyPair;
    record.compositeType = "3";

    std::string side;
    if (input.side == 0) {
        side = "3";
    } else if (input.side == 1) {
        side = "1";
    }
    // The test uses the mapped code, not the button index, and date and time are blanked unless
    // the code is "3".
    const std::string expiry = ExpiryCodeOfIndex(input.expiry);
    const bool dated = expiry == "3";

    record.orderType = kOcoLeg1Condition;
    record.buySellType = side;
    record.orderPrice = input.price1;
    record.orderQty = input.quantity;
    record.expirationType = expiry;
    record.expirationYmd = dated ? input.expiryDate : std::string();
    record.expirationHm = dated ? input.expiryTime : std::string();

    record.orderType2 = kOcoLeg2Condition;
    record.buySellType2 = side;
    // Leg 2's price goes into the order price field although its condition is the trigger one.
    // CheckOcoOrderInput reads it from there, whereas the If-Done-OCO order keeps its OCO2 price
    // in triggerPrice3.
    record.orderPrice2 = input.price2;
    record.orderQty2 = input.quantity;
    // Copying from leg 1 keeps the legs identical, which lets the check test one expiry for both.
    record.expirationType2 = record.expirationType;
    record.expirationYmd2 = record.expirationYmd;
    record.expirationHm2 = record.expirationHm;

    record.trailFlg.clear();
    record.trailDistance = "0";
    // There are three outcomes: auto-netting blanks both fields, a valid choice writes the same
    // code to both legs (newSettle 1 gives "1" and "1"), and no choice leaves them as cleared for
    // the check to find.
    if (input.autoNetting) {
        record.isCloseOrder.clear();
        record.legOption2.clear();
    } else if (input.newSettle == 0 || input.newSettle == 1) {
        record.isCloseOrder = input.newSettle == 0 ? "0" : "1";
        record.legOption2 = record.isCloseOrder;
    }
}

// Returns the first failing test's text, or an empty string when all pass. The order matters: atof
// would turn a missing price into 0, so presence is tested first.
std::string CheckOcoLegPrice(const std::string& prefix, const std::string& label,
                             const std::string& currencyPair, const std::string& price,
                             const std::string& referencePrice) {
    std::string text = CheckInputValueExist(prefix, label, price);
    if (text.empty()) {
        text = CheckPriceValue(prefix, label, currencyPair, std::atof(price.c_str()));
    }
    if (text.empty()) {
        text = CheckPriceLimit(prefix, label, currencyPair, price, referencePrice);
    }
    return text;
}

// Pass the same autoNetting value as for the fill, because the new/settle fields are deliberately
// blank on such an account.
OcoCheckResult CheckOcoOrderInput(const CLinkRegisterOrderInfo& record, bool autoNetting,
                                  const std::string& midPrice) {
    OcoCheckResult result;
    std::string& message = result.message;
    message += CheckInputValueExist("", "商品", record.currencyPair);

    std::string text =
        InputCheckValueS(3, "売買", record.buySellType, record.buySellType2, record.buySellType3);
    // Marks count only legs 1 and 2; the third field passed above belongs to a leg this order does
    // not fill.
    result.sideMarks = text.empty() ? 0 : CountEmpty(record.buySellType, record.buySellType2);
    message += text;

    if (!autoNetting) {
        text = InputCheckValueS(3, "新規決済", record.isCloseOrder, record.legOption2,
                                record.legOption3);
        result.newSettleMarks =
            text.empty() ? 0 : CountEmpty(record.isCloseOrder, record.legOption2);
        message += text;
    }

    text = InputCheckValueS(3, "執行条件", record.orderType, record.orderType2, record.orderType3);
    result.conditionMarks = text.empty() ? 0 : CountEmpty(record.orderType, record.orderType2);
    message += text;

    // Both legs are checked before either text is added, so a fault in leg 1 does not hide one in
    // leg 2.
    const std::string leg1 =
        CheckOcoLegPrice("OCO1注文", "価格", record.currencyPair, record.orderPrice, midPrice);
    const std::string leg2 =
        CheckOcoLegPrice("OCO2注文", "価格", record.currencyPair, record.orderPrice2, midPrice);
    result.priceMarks = (leg1.empty() ? 0 : 1) + (leg2.empty() ? 0 : 1);
    message += leg1;
    message += leg2;

    // Parsing waits for the presence test, and the product's limit is consulted only for a
    // quantity that passed the general check.
    text = InputCheckValueS(0, "数量", record.orderQty, "", "");
    if (text.empty()) {
        const int qty = std::atoi(record.orderQty.c_str());
        text = CheckQtyValueN("数量", qty);
        if (text.empty()) {
            text = CheckQtyLimit("", record.currencyPair, "数量", qty);
        }
    }
    result.quantityError = !text.empty();
    message += text;

    text = CheckYuukoKigen("", "有効期限", record.expirationType, record.expirationYmd,
                           record.expirationHm);
    result.expiryError = !text.empty();
    message += text;
    return result;
}

// Two marks turn "価格" into "価格**". Zero or negative counts add nothing; without the guard a
// negative count would become a huge size_t.
std::string OcoMarkedLabel(const std::string& name, int32_t marks) {
    return name + std::string(marks > 0 ? static_cast<size_t>(marks) : 0, '*');
}

// Only leg 2's own condition code selects leg 2. Anything else, including "12" or an empty text,
// falls to leg 1.
int32_t OcoHandOverPriceLeg(const std::string& condition) {
    return condition == kOcoLeg2Condition ? 2 : 1;
}
