#pragma once
// The OCO order apart from the form's controls: the texts the OCO form writes into the screen's
// order record, its input check with the per-leg label marks, and where a handed-over price goes.
//
// An OCO order has two legs on one product, side, new/settle choice and quantity: OCO1 is always
// the limit leg (condition "0"), OCO2 always the trigger leg (condition "1"); both share one
// expiry. The record carries each leg's texts in its own leg block, so the request builder sends
// each leg's price by that leg's condition.

#include <cstdint>
#include <string>

class CLinkRegisterOrderInfo;

// What the user chose on the OCO form. Texts are as shown, trimmed.
struct OcoOrderInput {
    std::string currencyPair;
    int32_t side = -1;       // OCO1's side: 0 買, 1 売 (both legs always trade the same side)
    int32_t newSettle = -1;  // OCO1's choice: 0 新規, 1 決済
    std::string price1;      // OCO1 (limit) price
    std::string price2;      // OCO2 (trigger) price
    std::string quantity;
    int32_t expiry = -1;     // 0 当日, 1 今週末, 2 無期限, 3 日時指定
    std::string expiryDate;  // YYYYMMDD, used for 日時指定
    std::string expiryTime;  // HHMM, used for 日時指定
    bool autoNetting = false;
};

// The execution condition codes of the two legs, fixed for every OCO order.
inline constexpr const char* kOcoLeg1Condition = "0";  // 指値
inline constexpr const char* kOcoLeg2Condition = "1";  // トリガ

// Clears the record (ClearAll) and writes the OCO order: pair, kind "3", each leg's condition,
// side (from OCO1's choice, the same code in both legs; nothing when no side is chosen), price,
// quantity and expiry (date and time only for 日時指定); trail "" and width "0"; texts 29 and 30
// from OCO1's new/settle choice ("" on an auto-netting account, nothing when none is chosen).
void FillOcoOrderFields(const OcoOrderInput& input, CLinkRegisterOrderInfo& record);

// The outcome of the OCO input check: the messages joined in check order (empty when the order
// may go) and the marks of each label row: the number of failing legs of a two-leg row, or
// whether a shared row failed.
struct OcoCheckResult {
    std::string message;
    int32_t sideMarks = 0;       // row 1 "売買"
    int32_t newSettleMarks = 0;  // row 2 "新規決済"
    int32_t conditionMarks = 0;  // row 3 "執行条件"
    int32_t priceMarks = 0;      // row 4 "価格"
    bool quantityError = false;  // row 5 "数量"
    bool expiryError = false;    // row 6 "有効期限"
};

// Checks the record the OCO form wrote, all steps running, texts joined in this order:
// product; side of both legs; new/settle of both legs (not on an auto-netting account);
// condition of both legs; each leg's price (present, in the product's range, decimals and length
// against the mid price), OCO1 before OCO2, a leg's chain stopping at its first fault; quantity
// (present, 1 to 99999, the product's limit); expiry. The two prices are not compared with each
// other or with the market.
OcoCheckResult CheckOcoOrderInput(const CLinkRegisterOrderInfo& record, bool autoNetting,
                                  const std::string& midPrice);

// The label text of a row: the name followed by one "*" per mark.
std::string OcoMarkedLabel(const std::string& name, int32_t marks);

// Which leg's price edit takes a price handed over with an execution condition: the trigger
// condition "1" gives the trigger leg (2); any other condition the limit leg (1). The legs'
// conditions themselves never change, so the form never shows one condition and sends another.
int32_t OcoHandOverPriceLeg(const std::string& condition);

// The three checks of one leg's price, stopping at the first fault: present ("7001"), inside the
// product's price range ("7007"), decimals and length ("5004", "7003") checked with the
// reference (mid) price. Field names "<prefix>の<label>".
std::string CheckOcoLegPrice(const std::string& prefix, const std::string& label,
                             const std::string& currencyPair, const std::string& price,
                             const std::string& referencePrice);
