#pragma once
// The order a click on a streaming price button places, apart from the form's controls: the
// texts it writes into the screen's order record and the input check run before it is sent.
//
// A streaming order is a single order (kind "0") of execution condition "3" at the price the
// clicked button showed, valid for the day. The slippage allowance travels in the record (text
// 28) so it can be checked against the product's decimals; no request field carries it.

#include <cstdint>
#include <string>

class CLinkRegisterOrderInfo;
struct tagMASTER_INFO;

// What the user chose on the form at the moment of the click. Texts are as shown, trimmed.
struct StreamingOrderInput {
    std::string currencyPair;
    std::string side;   // "3" the buy button (ask), "1" the sell button (bid)
    std::string price;  // the clicked button's price text
    std::string quantity;
    std::string slippage;    // the hidden allowance edit's text
    int32_t newSettle = -1;  // 0 新規, 1 決済, -1 neither checked
};

// Clears the record (ClearAll, which also frees its close conditions) and writes the streaming
// order's texts: pair, kind "0", condition "3", side, price, quantity, expiry "0", trail "" and
// width "0", slippage; text 29 "0"/"1" only when newSettle is 0 or 1.
void FillStreamingOrderFields(const StreamingOrderInput& input, CLinkRegisterOrderInfo& record);

// The outcome of the form's input check: the messages joined in check order (empty when the
// order may go) and which label rows are to be marked with "*".
struct StreamingCheckResult {
    std::string message;
    bool newSettleError = false;  // label row 0 "新規決済"
    bool quantityError = false;   // label row 1 "数量"
};

// Checks, in this order, joining every failing step's text:
// 1. product chosen ("7001" 商品);
// 2. new or settle chosen, unless the account settles by auto-netting ("7001" 新規決済);
// 3. quantity present ("7001"), 1 to 99999 ("7007"), within the product's limit ("5003");
// 4. only when 1-3 passed: the slippage allowance has no more decimals than the product's prices
//    ("4056"). The price itself is the one the button showed and is not checked.
StreamingCheckResult CheckStreamingOrderInput(const CLinkRegisterOrderInfo& record,
                                              bool autoNetting);

// Whether a price button is to be enabled after it gets a new price text (its current state
// `enabled`): while an order is in flight or a price request is pending nothing changes; a
// button without a usable price is disabled; otherwise it is enabled when its side may trade
// (`allowed`: with handed-over positions only the side that settles them).
bool StreamingButtonEnabledAfterPrice(bool enabled, const std::string& price, bool locked,
                                      bool allowed);

// The product's slippage allowance text as its master record carries it (loaded with the preset
// at start-up and replaced by the settings dialog's slippage page after a save); empty when
// none was loaded, and the order then carries no allowance.
std::string StreamingSlippageAllowance(const tagMASTER_INFO& master);

// True when a price text names a price to trade at: not empty and not zero.
bool IsStreamingPriceUsable(const std::string& price);
