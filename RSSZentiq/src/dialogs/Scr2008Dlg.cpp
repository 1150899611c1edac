/*
 * Builds and lays out the window that confirms one order, in three variants chosen by the
 * registerModifyCancel mode. The constructor hands a fixed template to the base class;
 * onInitDialog() then writes the labels, lets one of the fill methods put the record's texts into
 * the value cells, and closes the gaps left by hidden rows. Prices use the format stored by
 * setPriceFormatOf(), so that call comes before the fill. The layout steps measure from controls
 * that earlier steps have moved, so their order matters.
 */
#include "dialogs/Scr2008Dlg.h"

#include "RSSZentiq/core/AddinText.h"

using namespace platform::ui;

namespace rss::dialogs {

namespace {

// The hide and move helpers take spans of ids, so these values must stay consecutive and in this
// order: kChildLine1 to kBack covers both warning lines and both buttons. A new id placed inside a
// span would be hidden or moved with it.
constexpr int32_t kMessage = 1000;
constexpr int32_t kSettleTitle = 1029;
constexpr int32_t kSettleList = 1030;
constexpr int32_t kChildLine1 = 1031;
constexpr int32_t kChildLine2 = 1032;
constexpr int32_t kMain = 1033;
constexpr int32_t kBack = 1034;

// Labels have odd ids and their values the even id that follows, in rows 12 units apart. Ids do
// not run strictly from top to bottom: 1025 and 1026 sit at y 66, beside 1011 and above 1013.
DialogTemplate Template2008() {
    DialogTemplate t;
    t.id = 2008;
    t.cx = 211;
    t.cy = 283;
    // The message line, the settle section's title, the buttons and the list come first: the
    // main button is the first tab stop.
    t.items = {
        Cell(kMessage, 3, 2, 203, "下記の内容で注文を受け付けました。 "),
        Cell(kSettleTitle, 3, 148, 182, "■決済相手情報"),
        TemplateItem(kMain, ControlKind::PushButton, 3, 266, 50, 16, "閉じる", kStyleTabStop),
        TemplateItem(kBack, ControlKind::PushButton, 54, 266, 50, 16, "戻る", kStyleTabStop),
        TemplateItem(kSettleList, ControlKind::Custom, 3, 163, 203, 70, "",
                     kStyleBorder | kStyleTabStop),
        Cell(1001, 3, 18, 50),
        Cell(1002, 54, 18, 152),
        Cell(1003, 3, 30, 50),
        Cell(1004, 54, 30, 152),
        Cell(1005, 3, 42, 50),
        Cell(1006, 54, 42, 50),
        Cell(1007, 105, 42, 50),
        Cell(1008, 156, 42, 50),
        Cell(1009, 3, 54, 50),
        Cell(1010, 54, 54, 152),
        Cell(1025, 3, 66, 50),
        Cell(1026, 54, 66, 50),
        Cell(1011, 105, 66, 50),
        Cell(1012, 156, 66, 50),
        Cell(1013, 3, 78, 50),
        Cell(1014, 54, 78, 50),
        Cell(1015, 105, 78, 50),
        Cell(1016, 156, 78, 50),
        Cell(1017, 3, 90, 50),
        Cell(1018, 54, 90, 50),
        Cell(1019, 105, 90, 50),
        Cell(1020, 156, 90, 50),
        Cell(1021, 3, 102, 50),
        Cell(1022, 54, 102, 152),
        Cell(1023, 3, 114, 50, "スタティック", kStyleHidden),
        Cell(1024, 54, 114, 152, "スタティック", kStyleHidden),
        Cell(1027, 3, 126, 50, "スタティック", kStyleHidden),
        Cell(1028, 54, 126, 152, "スタティック", kStyleHidden),
        Cell(kChildLine1, 3, 240, 203, "選択された注文は連続子注文を含んでいます。"),
        Cell(kChildLine2, 3, 251, 203, "取消す場合、連続子注文も取消されます。"),
    };
    return t;
}

// The value cells: each is emptied before the record fills it, so a window without its record
// shows no template text that could read as an order's value.
constexpr int32_t kValueCells[] = {1002, 1004, 1006, 1008, 1010, 1012, 1014,
                                   1016, 1018, 1020, 1022, 1024, 1026, 1028};

}  // namespace

// kSettleTitle is made as a plain static, not a CKXStatic. kMain and kBack tell the base which
// buttons give an answer.
Scr2008Dlg::Scr2008Dlg(int32_t screen, const ScreenLinkItems& items, const WindowContext& context)
    : ScreenDialog(Template2008(), CellFactory({kSettleTitle}), screen, items, context, kMain,
                   kBack) {}

void Scr2008Dlg::onInitDialog() {
    // Must precede the moves: shorten() later takes off the window the distance the main button
    // has risen from this position.
    rememberMainButton();
    hideRange(1023, 1024);
    hideRange(1027, 1028);
    hideRange(kChildLine1, kChildLine2);
    makeWarning(kChildLine1);
    makeWarning(kChildLine2);
    // Receipt screens such as 2009 get an empty caption here and their own from showAsReceipt().
    setCaption(screen() == 2008   ? "単一注文確認"
               : screen() == 2018 ? "注文変更確認"
               : screen() == 2020 ? "注文取消確認"
                                  : "");
    addSettleColumns(kSettleList);

    const std::string mode = items().registerModifyCancel;
    // Copied before dropItems(), because the layout below still needs it. It stays empty when the
    // window is not a receipt.
    const std::string acceptedNumber = receipt() ? items().acceptedOrderNumber : std::string();
    const bool newOrder = mode == "1";
    const bool change = mode == "2";
    bool hasChild = false;
    bool settleOrder = false;
    for (int32_t id : kValueCells) {
        setCell(id, "");
    }
    setCell(1001, "注文受付番号");
    setCell(1003, "注文受付日時");
    setCell(1005, "商品");
    setCell(1007, "売買");
    setCell(1009, "新規決済");
    setCell(1025, "執行条件");
    setCell(1011, "トリガ価格");
    setCell(1013, "価格");
    setCell(1015, "数量");
    setCell(1017, "トレール");
    setCell(1019, "トレール値幅");
    setCell(1021, "有効期限");
    if (newOrder) {
        if (const tagRSS_ORDER_REQUEST* block = items().registerOrder) {
            // Without a block the value cells stay empty and settleOrder stays false, so the
            // settle section is hidden.
            setPriceFormatOf(FieldText(block->currencyPair));
            fillNewOrder(*block);
            settleOrder = FieldText(block->isCloseOrder) == "1";
            fillSettleList(kSettleList);
        }
    } else if (change) {
        // The change is shown against the listed order, so if either is null the value cells stay
        // empty.
        if (items().order != nullptr && items().modifyOrder != nullptr) {
            setPriceFormatOf(FieldText(items().order->currencyPair));
            fillChange(*items().order, *items().modifyOrder);
        }
    } else {
        setCell(1023, "子注文有無");
        if (const tagRSS_CANCEL_DISPLAY* cancel = items().cancelOrder) {
            setPriceFormatOf(FieldText(cancel->order.currencyPair));
            hasChild = cancel->hasChild != 0;
            if (hasChild) {
                showIds({kChildLine1, kChildLine2});
            }
            fillCancel(*cancel);
        }
    }
    // The records are read above this call and not below it; the layout works from the flags and
    // the number kept in locals.
    dropItems();

    if (newOrder) {
        setCell(kMessage, "下記の注文内容が正しければ、注文ボタンを押してください。");
        setButtonText(kMain, "注文");
    } else if (change) {
        setCell(kMessage, "下記の注文変更内容が正しければ、変更ボタンを押してください。");
        setButtonText(kMain, "変更");
    } else {
        setCell(kMessage, "下記の注文内容を確認の上、取消ボタンを押してください。");
        setButtonText(kMain, "取消");
    }
    // Replaces the message and button text just set, so it has to come after them.
    if (receipt()) {
        showAsReceipt(kMessage);
    }

    if (newOrder && !acceptedNumber.empty()) {
        // The receipt of a new order names the number the program gave it.
        setCell(1002, acceptedNumber);
        hideRange(1003, 1004);
        // Row 1005 takes the place of 1003, in template units 42 - 30 = 12, one row. The span ends
        // at 1028, so the settle section and the buttons wait for the next steps.
        moveUp(1005, 1028, topOf(1005) - topOf(1003));
    } else if (newOrder) {
        hideRange(1001, 1004);
        // Both receipt rows go, so the shift is 42 - 18 = 24 units, two rows.
        moveUp(1005, 1028, topOf(1005) - topOf(1001));
    }
    if (newOrder) {
        // Row 1021 is in its final place by now; measured before the shift above, the gap would
        // come out one or two rows too large.
        moveUpSoThat(kSettleTitle, kBack, kSettleTitle, 10, 1021);
        if (settleOrder) {
            moveUpSoThat(kMain, kBack, kMain, 5, kSettleList);
        } else {
            hideRange(kSettleTitle, kSettleList);
            moveUpSoThat(kMain, kBack, kMain, 5, 1021);
        }
    } else if (change) {
        moveUpSoThat(kSettleTitle, kBack, kSettleTitle, 10, 1021);
        hideRange(kSettleTitle, kSettleList);
        // The hidden warning lines travel with the buttons, but kMain is what lands 5 pixels below
        // 1021.
        moveUpSoThat(kChildLine1, kBack, kMain, 5, 1021);
    } else {
        showIds({1023, 1024});
        moveUpSoThat(kSettleTitle, kBack, kSettleTitle, 10, 1023);
        hideRange(kSettleTitle, kSettleList);
        // With child orders the first warning line goes under the row, and the buttons keep their
        // template distance of 266 - 240 = 26 units below it. Without them the main button itself
        // goes there.
        moveUpSoThat(kChildLine1, kBack, hasChild ? kChildLine1 : kMain, 5, 1023);
    }
    shorten();
    if (QWidget* main = control(kMain)) {
        main->setFocus();
    }
}

void Scr2008Dlg::fillNewOrder(const tagRSS_ORDER_REQUEST& block) {
    const int32_t condition = TextNumber(FieldText(block.orderType));
    setCell(1006, FieldText(block.currencyPair));
    setCell(1008, code("売買", FieldText(block.buySellType)));
    setCell(1010, code("新規決済", FieldText(block.isCloseOrder)));
    setCell(1026, code("執行条件", FieldText(block.orderType)));
    // Condition 1 shows the trigger price and a dash for the order price, 0 the reverse, 2 two
    // dashes and 3 both prices.
    setCell(1012, condition == 0 || condition == 2 ? "-" : price(FieldText(block.triggerPrice)));
    setCell(1014, condition == 1 || condition == 2 ? "-" : price(FieldText(block.orderPrice)));
    setCell(1016, FieldText(block.orderQty) + "枚");
    const std::string trail = code("トレール注文有無", FieldText(block.trailFlg));
    setCell(1018, trail.empty() ? "-" : trail);
    const std::string width = FieldText(block.trailDistance);
    // strtod gives 0 for an empty, zero or non-numeric width, so these become a dash; another
    // width is shown as its text stands.
    setCell(1020, std::strtod(width.c_str(), nullptr) == 0 ? "-" : width);
    setCell(1022, condition == 2
                      ? "当日"
                      : expiry(FieldText(block.expirationType), FieldText(block.expirationYmd),
                               FieldText(block.expirationHm)));
}

void Scr2008Dlg::fillChange(const _tag_OrderInfo& row, const _tag_ModifyOrderRequest& change) {
    const int32_t condition = TextNumber(FieldText(row.orderType));
    setCell(1002, FieldText(row.cOrderId));
    setCell(1004, FieldText(row.orderDatetime));
    setCell(1006, FieldText(row.currencyPair));
    setCell(1008, code("売買", FieldText(row.buySellType)));
    setCell(1010, code("新規決済", FieldText(row.isCloseOrder)));
    setCell(1026, code("執行条件", FieldText(row.orderType)));
    const std::string newPrice = price(FieldText(change.orderPrice));
    // One new price is read from the change and the listed condition decides its cell: 1 and 12
    // put it under trigger price, 0 and 3 under price. With condition 3 the trigger cell keeps the
    // listed text.
    setCell(1012, condition == 2                      ? "-"
                  : condition == 1 || condition == 12 ? newPrice
                                                      : FieldText(row.triggerPrice));
    setCell(1014, condition == 0 || condition == 3 ? newPrice : FieldText(row.orderPrice));
    setCell(1016, std::to_string(change.orderQty) + "枚");
    fillTrail(FieldText(row.trailDistance));
    setCell(1022, expiry(FieldText(change.expirationType), FieldText(change.expirationYmd),
                         FieldText(change.expirationHm), true));
}

// Prices and expiry are shown as the listed row stores them, without price() or expiry().
void Scr2008Dlg::fillCancel(const tagRSS_CANCEL_DISPLAY& cancel) {
    const _tag_OrderInfo& row = cancel.order;
    setCell(1002, FieldText(row.cOrderId));
    setCell(1004, FieldText(row.orderDatetime));
    setCell(1006, FieldText(row.currencyPair));
    setCell(1008, code("売買", FieldText(row.buySellType)));
    setCell(1010, code("新規決済", FieldText(row.isCloseOrder)));
    setCell(1026, code("執行条件", FieldText(row.orderType)));
    setCell(1012, FieldText(row.triggerPrice));
    setCell(1014, FieldText(row.orderPrice));
    setCell(1016, FieldText(row.orderAmount) + "枚");
    fillTrail(FieldText(row.trailDistance));
    setCell(1022, FieldText(row.expiryText));
    setCell(1024, cancel.hasChild != 0 ? "有" : "無");
}

// Derives the yes-or-dash cell from the width itself, where fillNewOrder() reads a separate flag.
void Scr2008Dlg::fillTrail(const std::string& width) {
    const bool none = std::strtod(width.c_str(), nullptr) == 0;
    setCell(1018, none ? "-" : "有");
    setCell(1020, none ? "-" : width);
}

}  // namespace rss::dialogs
