/*
 * Turns the order blocks into display texts and colours, without touching a control. NewOrderTable
 * and ChangeTable each fill a Values record from their blocks and pass it to Rows, the one place
 * that fixes the labels, their order and the cell layout, so both cases share the same table. A
 * null block leaves Values empty, and Rows then yields the labels alone. The two position
 * functions build the settlement list separately, and HiddenRowsFor decides beforehand which rows
 * are dropped. Code texts come through the function passed in.
 */
#include "Scr2008Table.h"

#include <cstdlib>
#include <string>

#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"

namespace scr2008 {
namespace {

// atof gives 0 for an empty or non-numeric text, so these count as zero just like "0" and "0.000".
// ChangeTable relies on this to read an empty new price as no change.
bool IsZero(const std::string& number) {
    return std::atof(number.c_str()) == 0.0;
}

// The side in its colour: buy 181, sell 182.
int SideColor(const std::string& side) {
    // Compares the text to be shown, not the side code, so the colour depends on the wording the
    // code table returns. A text that is neither gets -1, which sets no colour of its own.
    if (side == "買")
        return kBuyColor;
    if (side == "売")
        return kSellColor;
    return -1;
}

// The eight rows, from their values (empty texts: the labels alone).
struct Values {
    std::string orderNo, orderDate, pair, side, newSettle, condition, trigger, price, quantity,
        trail, trailWidth, expiry;
    int sideColor = -1;
    int triggerColor = -1, priceColor = -1, quantityColor = -1, expiryColor = -1;
};

// Each row has a label and up to three values across the four columns. valueTextColors runs
// parallel to values, so the side's colour stands third, after the pair and the inner label.
LabelValueTableBuilder Rows(const Values& v, HiddenRows hidden) {
    LabelValueTableBuilder table({kColumnWidth, kColumnWidth, kColumnWidth, kColumnWidth});
    // A bit mask over the values: bit 1 marks the second one, such as "売買", to be shown as a
    // label.
    constexpr uint32_t kMiddleLabel = 1u << 1;
    // A row left out here is still counted by the builder's HiddenRows, from which the form works
    // out the height to remove.
    table.AddUnless(hidden.orderNo, {.label = "注文受付番号", .values = {v.orderNo}})
        .AddUnless(hidden.orderDate, {.label = "注文受付日時", .values = {v.orderDate}})
        .Add({.label = "商品",
              .values = {v.pair, "売買", v.side},
              .labelValues = kMiddleLabel,
              .valueTextColors = {-1, -1, v.sideColor}})
        .Add({.label = "新規決済", .values = {v.newSettle}})
        .Add({.label = "執行条件",
              .values = {v.condition, "トリガ価格", v.trigger},
              .labelValues = kMiddleLabel,
              .valueTextColors = {-1, -1, v.triggerColor}})
        .Add({.label = "価格",
              .values = {v.price, "数量", v.quantity},
              .labelValues = kMiddleLabel,
              .valueTextColors = {v.priceColor, -1, v.quantityColor}})
        .Add({.label = "トレール",
              .values = {v.trail, "トレール値幅", v.trailWidth},
              .labelValues = kMiddleLabel})
        .Add({.label = "有効期限", .values = {v.expiry}, .valueTextColors = {v.expiryColor}});
    return table;
}

}  // namespace

// Mode "1" with confirm "1" hides both rows and leaves six; confirm "2" hides only the date-time
// and leaves seven in either mode; a change with confirm "1" keeps all eight.
HiddenRows HiddenRowsFor(const std::string& mode, const std::string& confirm) {
    HiddenRows hidden;
    hidden.orderNo = mode == "1" && confirm == "1";
    hidden.orderDate = hidden.orderNo || confirm == "2";
    return hidden;
}

LabelValueTableBuilder NewOrderTable(const CLinkRegisterOrderInfo* block, const std::string& format,
                                     HiddenRows hidden, const CodeText& code) {
    Values v;
    if (block) {
        // The register block carries the order number in tailText3 and the date-time in tailText2.
        // They are filled in every case; the hidden flags alone decide whether they are seen.
        v.orderNo = block->tailText3;
        v.orderDate = toViewDate(block->tailText2);
        v.pair = block->currencyPair;
        v.side = code("売買", block->buySellType);
        v.sideColor = SideColor(v.side);
        v.newSettle = code("新規決済", block->isCloseOrder);
        v.condition = code("執行条件", block->orderType);
        v.trigger = toViewPrice(format, block->triggerPrice, false);
        v.price = toViewPrice(format, block->orderPrice, false);
        v.quantity = block->orderQty + "枚";
        v.trail = code("トレール注文有無", block->trailFlg);
        // The code table may have no text for the flag; "-" then keeps the cell from being blank.
        if (v.trail.empty())
            v.trail = "-";
        v.trailWidth = toViewPrice(format, block->trailDistance, false);
        // A market order has no expiry of its own: it shows as the type "0".
        const std::string expiryType = block->orderType == "2" ? "0" : block->expirationType;
        v.expiry = toViewYuukokigen(expiryType, block->expirationYmd, block->expirationHm);
    }
    return Rows(v, hidden);
}

LabelValueTableBuilder ChangeTable(const CLinkOrderInfo* order, const CLinkModifyOrderInfo* change,
                                   const std::string& format, bool confirmation, HiddenRows hidden,
                                   const CodeText& code) {
    Values v;
    if (order && change) {
        v.orderNo = order->cOrderId;
        // Left empty unless confirming, as the receipt, confirm "2", hides this row anyway.
        v.orderDate = confirmation ? toViewDate(order->orderDatetime) : std::string();
        v.pair = order->currencyPair;
        // sideColor is not set here, so in this table only new values carry a colour.
        v.side = code("売買", order->buySellType);
        v.newSettle = code("新規決済", order->isCloseOrder);
        v.condition = code("執行条件", order->orderType);
        // An order without a trigger (a limit order) holds a trigger price of 0, which shows
        // as "-" as on the order list and the change form, not as "0.000".
        const bool newTrigger = !change->changeTriggerPrice.empty();
        // A new trigger counts as given when its text is not empty: "162.5" over an old "163"
        // shows 162.500 in the changed colour. A given "0" still shows as "-" and uncoloured.
        const std::string& trigger = newTrigger ? change->changeTriggerPrice : change->triggerPrice;
        v.trigger = IsZero(trigger) ? "-" : toViewPrice(format, trigger, false);
        v.triggerColor = newTrigger && !IsZero(trigger) ? kChangedColor : -1;
        // Unlike the trigger, a new price counts only when it is not zero; both "0" and an empty
        // text keep the old price.
        const bool newPrice = !IsZero(change->changeOrderPrice);
        v.price =
            toViewPrice(format, newPrice ? change->changeOrderPrice : change->orderPrice, false);
        v.priceColor = newPrice ? kChangedColor : -1;
        const bool newQuantity = change->changeOrderQty != 0;
        v.quantity = std::to_string(newQuantity ? change->changeOrderQty : change->orderQty) + "枚";
        // With positions to settle, a new quantity equal to the old one is not coloured: 4 over 4
        // stays plain, 5 over 4 is coloured. Without positions, each new quantity other than 0 is
        // coloured, even an equal one.
        if (newQuantity &&
            (change->closeConditions.empty() || change->changeOrderQty != change->orderQty))
            v.quantityColor = kChangedColor;
        const bool trailing = !IsZero(order->trailDistance);
        // Without a trail width, order type "1" shows "無" and the other types "-".
        v.trail = trailing ? "有" : (change->orderType == "1" ? "無" : "-");
        // The width is shown as the order holds it, not passed through toViewPrice as in
        // NewOrderTable.
        v.trailWidth = trailing ? order->trailDistance : "-";
        const bool newExpiry = !change->changeExpirationType.empty();
        // Type, date and time switch together, so a new expiry type is never combined with the old
        // date.
        v.expiry = newExpiry
                       ? toViewYuukokigen(change->changeExpirationType, change->changeExpirationYmd,
                                          change->changeExpirationHm)
                       : toViewYuukokigen(change->expirationType, change->expirationYmd,
                                          change->expirationHm);
        v.expiryColor = newExpiry ? kChangedColor : -1;
    }
    return Rows(v, hidden);
}

// Null entries are skipped, so the rows have no gaps and a row's index can differ from its index
// in closeConditions.
std::vector<PositionRow> NewOrderPositions(const CLinkRegisterOrderInfo& block) {
    std::vector<PositionRow> rows;
    for (const auto& position : block.closeConditions) {
        if (!position)
            continue;
        // The order of the three texts is the column order, as the form writes them by index. The
        // price text is passed on unformatted.
        rows.push_back({toViewDate(position->conditionText4), std::to_string(position->closeQty),
                        position->conditionText6});
    }
    return rows;
}

// Entries with a new quantity of 0 or less are dropped: of two positions with 0 and 2, only the
// second is listed, in the first row. The result may be empty even for a settling order.
std::vector<PositionRow> ChangePositions(const CLinkModifyOrderInfo& change) {
    std::vector<PositionRow> rows;
    for (const auto& position : change.closeConditions) {
        // The current quantity is closeQty, the new one closeValue2.
        if (!position || position->closeValue2 <= 0)
            continue;
        rows.push_back({toViewDate(position->conditionText4), std::to_string(position->closeValue2),
                        position->conditionText6});
    }
    return rows;
}

}  // namespace scr2008
