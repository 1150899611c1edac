/*
 * Turns the If-Done form's input into one flat order record and then validates that record rather
 * than the input. FillIfDoneRecord maps button indexes to text codes, and an index with no choice
 * behind it becomes an empty string. CheckIfDoneRecord later reads those empty strings as missing
 * input, so filling has to come first. The check collects messages and stars per label row for
 * both legs and does not stop at the first failure.
 */
#include "IfDoneOrderRecord.h"

#include <cstdlib>

#include "KXBizManager/checks/OrderInputChecks.h"
#include "KXBizManager/master/CMasterManager.h"
#include "OrderPresets.h"

namespace {

// Index 0 gives "3" and index 1 gives "1". Any other index gives an empty text, which leaves it to
// the check to report the missing side.
std::string SideCode(int32_t side) {
    return side == 0 ? "3" : side == 1 ? "1" : "";
}

// Blank-only text has to return early, because there is no first character from which substr could
// start.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::string IfDoneConditionCode(int32_t condition) {
    static const char* const kCodes[] = {"0", "1", "12"};
    return condition >= 0 && condition < 3 ? kCodes[condition] : "";
}

// The record is cleared first, so fields that are skipped below, such as the date of an undated
// leg, cannot keep values from an earlier order.
void FillIfDoneRecord(const IfDoneInput& input, CLinkRegisterOrderInfo& record) {
    record.ClearAll();
    const IfDoneLegInput& ifLeg = input.legs[0];
    const IfDoneLegInput& doneLeg = input.legs[1];
    record.currencyPair = input.product;
    record.compositeType = "1";
    record.orderType = IfDoneConditionCode(ifLeg.condition);
    record.buySellType = SideCode(ifLeg.side);
    // Only the price that the chosen condition rules out is dropped. Condition 2 ("12") keeps both
    // trigger and price, and so does -1, which matches the check treating an empty code as needing
    // both.
    record.triggerPrice = ifLeg.condition != 0 ? ifLeg.trigger : std::string();
    record.orderPrice = ifLeg.condition != 1 ? ifLeg.price : std::string();
    record.orderQty = Trim(input.quantity);
    record.expirationType = ExpiryCodeOfIndex(ifLeg.expiry);
    if (ifLeg.expiry == 3) {
        record.expirationYmd = ifLeg.date;
        record.expirationHm = Trim(ifLeg.time);
    }
    record.orderType2 = IfDoneConditionCode(doneLeg.condition);
    // The Done leg always trades against the If leg.
    record.buySellType2 = ifLeg.side == 0 ? "1" : ifLeg.side == 1 ? "3" : "";
    record.triggerPrice2 = doneLeg.condition != 0 ? doneLeg.trigger : std::string();
    record.orderPrice2 = doneLeg.condition != 1 ? doneLeg.price : std::string();
    // Both legs carry the same trimmed text, which is why the check looks at the If leg's quantity
    // only.
    record.orderQty2 = record.orderQty;
    record.expirationType2 = ExpiryCodeOfIndex(doneLeg.expiry);
    if (doneLeg.expiry == 3) {
        record.expirationYmd2 = doneLeg.date;
        record.expirationHm2 = Trim(doneLeg.time);
    }
    record.trailFlg.clear();
    record.trailDistance = "0";
    // Without auto-netting the If leg is marked "0" (new) and the Done leg "1" (settle). With
    // auto-netting both stay blank.
    record.isCloseOrder = input.autoNetting ? "" : "0";
    record.legOption2 = input.autoNetting ? "" : "1";
}

// The autoNetting flag must be the one the record was filled with, since it decides whether the
// new/settle fields hold anything to check.
IfDoneCheckResult CheckIfDoneRecord(const CLinkRegisterOrderInfo& r, const std::string& mid,
                                    bool autoNetting) {
    IfDoneCheckResult result;
    // Text and star are added together, so a row's star count equals the number of failed checks
    // reported for it.
    const auto add = [&](const std::string& error, IfDoneCheckRow row) {
        if (!error.empty()) {
            result.text += error;
            ++result.stars[row];
        }
    };
    // A missing product adds a message but no star, as the row enum has no entry for it. The
    // remaining checks still run.
    if (r.currencyPair.empty())
        result.text += MasterManager()->GetErrorMessage("7001", "商品") + "\n";
    // Leg by leg, so each leg that fails gets its own mark.
    add(InputCheckValueS(1, "売買", r.buySellType, "x", ""), kIfdCheckSide);
    // The "x" fills the other leg's slot, so only the leg under test can be found empty.
    add(InputCheckValueS(1, "売買", "x", r.buySellType2, ""), kIfdCheckSide);
    if (!autoNetting) {
        add(InputCheckValueS(1, "新規決済", r.isCloseOrder, "x", ""), kIfdCheckNewSettle);
        add(InputCheckValueS(1, "新規決済", "x", r.legOption2, ""), kIfdCheckNewSettle);
    }
    add(CheckInputValueExist("If注文", "執行条件", r.orderType), kIfdCheckCondition);
    add(CheckInputValueExist("Done注文", "執行条件", r.orderType2), kIfdCheckCondition);
    // The three tests form a chain: the number is parsed only once the text is known to be
    // present, and the limit is tested only for a valid value. A leg therefore gets at most one
    // star per price row.
    const auto priceChecks = [&](const char* prefix, const char* label, const std::string& cond,
                                 const std::string& value, bool applies, IfDoneCheckRow row) {
        if (!applies)
            return;
        std::string error = CheckInputValueExist(prefix, label, value);
        if (error.empty())
            error = CheckPriceValue(prefix, label, r.currencyPair, std::atof(value.c_str()));
        if (error.empty())
            error = CheckPriceLimit(prefix, label, r.currencyPair, value, mid);
        (void)cond;
        add(error, row);
    };
    // An empty condition counts as both trigger and limit. If no condition is chosen and both
    // prices are blank, the leg is starred in the condition, trigger and price rows.
    const auto isTrigger = [](const std::string& c) { return c == "1" || c == "12" || c.empty(); };
    const auto isLimit = [](const std::string& c) { return c == "0" || c == "12" || c.empty(); };
    priceChecks("If注文", "トリガ価格", r.orderType, r.triggerPrice, isTrigger(r.orderType),
                kIfdCheckTrigger);
    priceChecks("Done注文", "トリガ価格", r.orderType2, r.triggerPrice2, isTrigger(r.orderType2),
                kIfdCheckTrigger);
    priceChecks("If注文", "価格", r.orderType, r.orderPrice, isLimit(r.orderType), kIfdCheckPrice);
    priceChecks("Done注文", "価格", r.orderType2, r.orderPrice2, isLimit(r.orderType2),
                kIfdCheckPrice);
    // The conversion runs even on empty text, where atoi gives 0, but the number is used only
    // after the presence test has passed.
    std::string error = InputCheckValueS(0, "数量", r.orderQty, "", "");
    const int32_t quantity = std::atoi(r.orderQty.c_str());
    if (error.empty())
        error = CheckQtyValueN("数量", quantity);
    if (error.empty())
        error = CheckQtyLimit("", r.currencyPair, "数量", quantity);
    add(error, kIfdCheckQuantity);
    add(CheckYuukoKigen("If注文", "有効期限", r.expirationType, r.expirationYmd, r.expirationHm),
        kIfdCheckExpiry);
    add(CheckYuukoKigen("Done注文", "有効期限", r.expirationType2, r.expirationYmd2,
                        r.expirationHm2),
        kIfdCheckExpiry);
    return result;
}
