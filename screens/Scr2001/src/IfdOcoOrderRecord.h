#pragma once
// The If-Done-OCO order apart from the form's controls: the texts the form writes into the
// screen's order record and its input check with the per-leg label marks.
//
// Three legs in one request: the If leg (a new order: limit, trigger or trigger-limit) and, once
// it is filled, an OCO pair settling it: OCO1 a limit order, OCO2 a trigger order, both on the
// side opposite to the If leg, for the If leg's quantity, with one shared expiry.

#include <cstdint>
#include <string>

class CLinkRegisterOrderInfo;

// What the user chose on the If-Done-OCO form. Texts are as shown, trimmed.
struct IfdOcoOrderInput {
    std::string currencyPair;
    int32_t ifSide = -1;       // 0 買, 1 売; the OCO legs take the other side
    int32_t ifCondition = -1;  // 0 指値, 1 トリガ, 2 トリガ(指値)
    std::string ifTriggerPrice;
    std::string ifLimitPrice;
    std::string quantity;
    int32_t ifExpiry = -1;  // 0 当日, 1 今週末, 2 無期限, 3 日時指定
    std::string ifExpiryDate;
    std::string ifExpiryTime;
    std::string oco1Price;  // OCO1's limit price
    std::string oco2Price;  // OCO2's trigger price
    int32_t ocoExpiry = -1;
    std::string ocoExpiryDate;
    std::string ocoExpiryTime;
    bool autoNetting = false;
};

// Clears the record (ClearAll) and writes the If-Done-OCO order: kind "5"; leg 1 the If leg
// (condition "0"/"1"/"12" or "", side, trigger price unless 指値, limit price unless トリガ,
// quantity, expiry); leg 2 OCO1 (condition "0", the opposite side, limit price, the quantity,
// the OCO expiry); leg 3 OCO2 (condition "1", the same side as OCO1, trigger price, the
// quantity, the OCO expiry); trail "" and width "0"; texts 29-31 "0", "1", "1" ("" each on an
// auto-netting account). Expiry date and time only for 日時指定.
void FillIfdOcoOrderFields(const IfdOcoOrderInput& input, CLinkRegisterOrderInfo& record);

// The outcome of the check: the messages joined in check order and the marks of each label row
// (one per failing leg).
struct IfdOcoCheckResult {
    std::string message;
    int32_t sideMarks = 0;       // row 2 "売買"
    int32_t conditionMarks = 0;  // row 4 "執行条件"
    int32_t triggerMarks = 0;    // row 5 "トリガ価格"
    int32_t priceMarks = 0;      // row 6 "価格"
    bool quantityError = false;  // row 7 "数量"
    int32_t expiryMarks = 0;     // row 8 "有効期限"
};

// Checks the record the form wrote, every step running, texts joined in this order: product;
// side of the three legs; condition of the If leg and OCO2; trigger prices (If leg unless 指値,
// OCO2); limit prices (If leg unless トリガ, OCO1); quantity; the If leg's expiry and the OCO
// legs' expiry (named "Done注文"). Each price chain (present, range, decimals and length against
// the mid price) stops at its first fault. New/settle is fixed by the order kind and not checked.
IfdOcoCheckResult CheckIfdOcoOrderInput(const CLinkRegisterOrderInfo& record,
                                        const std::string& midPrice);
