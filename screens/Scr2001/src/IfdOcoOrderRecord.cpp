/*
 * Writes an If leg and two OCO legs into a single order record, then checks that record and counts
 * marks per label row. The user's If side decides the side of all three legs, and one quantity and
 * one OCO expiry are copied to the legs that share them. The check relies on this copying: it
 * tests shared values once instead of once per leg. Prices go through CheckOcoLegPrice, which the
 * plain OCO order uses too.
 */
#include "IfdOcoOrderRecord.h"

#include <cstdlib>

#include "KXBizManager/checks/OrderInputChecks.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "OcoOrderRecord.h"
#include "OrderPresets.h"

namespace {

// An empty condition passes here and in IsLimitCondition, so an If leg without a chosen condition
// has both its prices checked.
bool IsTriggerCondition(const std::string& condition) {
    return condition == "1" || condition == "12" || condition.empty();
}

bool IsLimitCondition(const std::string& condition) {
    return condition == "0" || condition == "12" || condition.empty();
}

}  // namespace

void FillIfdOcoOrderFields(const IfdOcoOrderInput& input, CLinkRegisterOrderInfo& record) {
    record.ClearAll();
    record.currencyPair = input.currencyPair;
    record.compositeType = "5";

    static const char* const kConditions[] = {"0", "1", "12"};
    // The range test guards the array index; -1 for no choice ends as an empty code.
    const std::string condition =
        input.ifCondition >= 0 && input.ifCondition <= 2 ? kConditions[input.ifCondition] : "";
    // Both sides stay empty when no If side is chosen. Otherwise they are opposite: ifSide 0 gives
    // "3" for the If leg and "1" for both OCO legs.
    std::string ifSide;
    std::string ocoSide;
    if (input.ifSide == 0) {
        ifSide = "3";
        ocoSide = "1";
    } else if (input.ifSide == 1) {
        ifSide = "1";
        ocoSide = "3";
    }

    // If leg.
    record.orderType = condition;
    record.buySellType = ifSide;
    // Comparing with the code to be excluded means an empty condition keeps both prices, just as
    // "12" does.
    record.triggerPrice = condition == "0" ? std::string() : input.ifTriggerPrice;
    record.orderPrice = condition == "1" ? std::string() : input.ifLimitPrice;
    record.orderQty = input.quantity;
    record.expirationType = ExpiryCodeOfIndex(input.ifExpiry);
    // Date and time are written for code "3" only; with other codes they stay as ClearAll left
    // them.
    if (record.expirationType == "3") {
        record.expirationYmd = input.ifExpiryDate;
        record.expirationHm = input.ifExpiryTime;
    }

    // The OCO legs share one expiry.
    const std::string ocoExpiry = ExpiryCodeOfIndex(input.ocoExpiry);
    const std::string ocoDate = ocoExpiry == "3" ? input.ocoExpiryDate : std::string();
    const std::string ocoTime = ocoExpiry == "3" ? input.ocoExpiryTime : std::string();

    // The OCO conditions are fixed constants, not user input, so the user's condition choice
    // affects the If leg alone.
    record.orderType2 = kOcoLeg1Condition;
    record.buySellType2 = ocoSide;
    record.triggerPrice2.clear();
    record.orderPrice2 = input.oco1Price;
    record.orderQty2 = input.quantity;
    record.expirationType2 = ocoExpiry;
    record.expirationYmd2 = ocoDate;
    record.expirationHm2 = ocoTime;

    record.orderType3 = kOcoLeg2Condition;
    record.buySellType3 = ocoSide;
    // OCO2's price goes into the trigger field and its order price stays empty. The check reads
    // triggerPrice3, so the two must change together.
    record.triggerPrice3 = input.oco2Price;
    record.orderPrice3.clear();
    record.orderQty3 = input.quantity;
    record.expirationType3 = ocoExpiry;
    record.expirationYmd3 = ocoDate;
    record.expirationHm3 = ocoTime;

    record.trailFlg.clear();
    record.trailDistance = "0";
    // The If leg opens ("0") and both OCO legs settle ("1"). An auto-netting account sends all
    // three blank.
    if (input.autoNetting) {
        record.isCloseOrder.clear();
        record.legOption2.clear();
        record.legOption3.clear();
    } else {
        record.isCloseOrder = "0";
        record.legOption2 = "1";
        record.legOption3 = "1";
    }
}

// Expects a record written by FillIfdOcoOrderFields. Steps do not depend on each other's success,
// so the user sees all problems at once.
IfdOcoCheckResult CheckIfdOcoOrderInput(const CLinkRegisterOrderInfo& record,
                                        const std::string& midPrice) {
    IfdOcoCheckResult result;
    std::string& message = result.message;
    const std::string& pair = record.currencyPair;
    message += CheckInputValueExist("", "商品", pair);

    // One call covers three legs and yields one text, so the marks are counted from the empty
    // fields instead. With no If side chosen all three are empty, which gives 3 marks once the
    // call reports an error.
    std::string text =
        InputCheckValueS(5, "売買", record.buySellType, record.buySellType2, record.buySellType3);
    if (!text.empty()) {
        result.sideMarks = (record.buySellType.empty() ? 1 : 0) +
                           (record.buySellType2.empty() ? 1 : 0) +
                           (record.buySellType3.empty() ? 1 : 0);
    }
    message += text;

    const std::string ifCondition = CheckInputValueExist("If注文", "執行条件", record.orderType);
    // OCO1's condition gets no check of its own, because the fill always writes the constant.
    const std::string oco2Condition =
        CheckInputValueExist("OCO2注文", "執行条件", record.orderType3);
    result.conditionMarks = (ifCondition.empty() ? 0 : 1) + (oco2Condition.empty() ? 0 : 1);
    message += ifCondition + oco2Condition;

    if (IsTriggerCondition(record.orderType)) {
        text = CheckOcoLegPrice("If注文", "トリガ価格", pair, record.triggerPrice, midPrice);
        result.triggerMarks += text.empty() ? 0 : 1;
        message += text;
    }
    if (IsTriggerCondition(record.orderType3)) {
        text = CheckOcoLegPrice("OCO2注文", "トリガ価格", pair, record.triggerPrice3, midPrice);
        result.triggerMarks += text.empty() ? 0 : 1;
        message += text;
    }

    if (IsLimitCondition(record.orderType)) {
        text = CheckOcoLegPrice("If注文", "価格", pair, record.orderPrice, midPrice);
        result.priceMarks += text.empty() ? 0 : 1;
        message += text;
    }
    // Unlike IsLimitCondition, this test does not accept an empty condition. A filled record
    // always has OCO1's constant here.
    if (record.orderType2 == "0" || record.orderType2 == "12") {
        text = CheckOcoLegPrice("OCO1注文", "価格", pair, record.orderPrice2, midPrice);
        result.priceMarks += text.empty() ? 0 : 1;
        message += text;
    }

    // The first leg's quantity stands for all three, as they were filled from the same text. Each
    // further test runs only if the one before returned no text.
    text = InputCheckValueS(0, "数量", record.orderQty, "", "");
    if (text.empty()) {
        const int qty = std::atoi(record.orderQty.c_str());
        text = CheckQtyValueN("数量", qty);
        if (text.empty()) {
            text = CheckQtyLimit("", pair, "数量", qty);
        }
    }
    result.quantityError = !text.empty();
    message += text;

    const std::string ifExpiry = CheckYuukoKigen("If注文", "有効期限", record.expirationType,
                                                 record.expirationYmd, record.expirationHm);
    // OCO1's expiry also stands for OCO2's, so the expiry row gets at most 2 marks: one for the If
    // leg and one for the pair.
    const std::string ocoExpiry = CheckYuukoKigen("Done注文", "有効期限", record.expirationType2,
                                                  record.expirationYmd2, record.expirationHm2);
    result.expiryMarks = (ifExpiry.empty() ? 0 : 1) + (ocoExpiry.empty() ? 0 : 1);
    message += ifExpiry + ocoExpiry;
    return result;
}
