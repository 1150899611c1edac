/*
 * Lays out and fills the confirmation dialogs for orders of two legs (IfDone or OCO) and of three
 * legs (IfDoneOCO), both for a new order and for a cancellation, and can turn either into a
 * receipt. The templates number the cells of a row consecutively, and the layout code relies on
 * this when it hides or shifts rows by id range. On initialisation a dialog writes its labels,
 * fills the values from registerOrder or cancelOrder, drops the items, sets the message and button
 * text, and only then hides unused rows and closes the gaps. The moves measure controls where they
 * stand at that moment, so their order matters.
 */
#include "dialogs/MultiLegDlg.h"

#include <string>

using namespace platform::ui;

namespace rss::dialogs {

namespace {

// A cancel's first order whose number is "-" is no longer listed: its values show "-".
bool Unlisted(const _tag_OrderInfo& order) {
    return FieldText(order.cOrderId) == "-";
}

// Takes a count that is already a number. The new-order fills append the same suffix to the
// field's text instead, so there the quantity appears exactly as the request holds it.
std::string Lots(int32_t amount) {
    return std::to_string(amount) + "枚";
}

// ---- template 2009: two legs ----
constexpr int32_t kMessage2 = 1631;
// The ids from here to kBack2 run without a gap in screen order: title, list, two child lines, two
// buttons. hideRange and moveUpSoThat take the first and last id of a block, so a control inserted
// or renumbered here changes what those calls reach.
constexpr int32_t kSettleTitle2 = 1668;
constexpr int32_t kSettleList2 = 1669;
constexpr int32_t kChildLine2a = 1670;
constexpr int32_t kChildLine2b = 1671;
constexpr int32_t kMain2 = 1672;
constexpr int32_t kBack2 = 1673;

// The rows are not in id order on screen: the heading row 1640 stands above 1632 and 1635, while
// 1638 and 1639 form the product line at the top. That is why the two rows 1632 to 1637 can be
// hidden as one range without touching the heading.
DialogTemplate Template2009() {
    DialogTemplate t;
    t.id = 2009;
    t.cx = 199;
    t.cy = 319;
    t.items = {
        TemplateItem(kMain2, ControlKind::PushButton, 3, 301, 50, 16, "閉じる", kStyleTabStop),
        TemplateItem(kBack2, ControlKind::PushButton, 54, 301, 50, 16, "戻る", kStyleTabStop),
        Cell(kMessage2, 3, 2, 193, "下記の内容で注文を受け付けました。 "),
        Cell(1638, 3, 18, 50),
        Cell(1639, 54, 18, 141),
    };
    // Label, first leg, second leg per row.
    const int32_t rows[][2] = {{1640, 30}, {1632, 42},  {1635, 54},  {1643, 66},  {1646, 78},
                               {1649, 90}, {1652, 102}, {1655, 114}, {1658, 126}, {1661, 138}};
    // A row's three ids follow from its label: 1643 at y 66 gives the label at x 3, 1644 at x 54
    // for the first leg and 1645 at x 125 for the second. Only the leg cells of row 1640 are
    // centred, since they hold the column headings.
    for (const auto& [label, y] : rows) {
        const uint32_t header = label == 1640 ? uint32_t{kStyleCenter} : 0u;
        t.items.push_back(Cell(label, 3, y, 50));
        t.items.push_back(Cell(label + 1, 54, y, 70, "スタティック", header));
        t.items.push_back(Cell(label + 2, 125, y, 70, "スタティック", header));
    }
    // One value for the whole order, not one per leg, so 1665 spans both leg columns: 54 + 141
    // reaches the same right edge as 125 + 70.
    t.items.push_back(Cell(1664, 3, 150, 50));
    t.items.push_back(Cell(1665, 54, 150, 141));
    t.items.push_back(Cell(1666, 3, 162, 50, "スタティック", kStyleHidden));
    t.items.push_back(Cell(1667, 54, 162, 141, "スタティック", kStyleHidden));
    t.items.push_back(Cell(kSettleTitle2, 3, 185, 70, "■決済相手情報"));
    t.items.push_back(TemplateItem(kSettleList2, ControlKind::Custom, 3, 200, 192, 70, "",
                                   kStyleBorder | kStyleTabStop));
    t.items.push_back(
        Cell(kChildLine2a, 3, 275, 172, "選択された注文は連続子注文を含んでいます。"));
    t.items.push_back(Cell(kChildLine2b, 3, 286, 172, "取消す場合、連続子注文も取消されます。"));
    return t;
}

// The value cells of template 2009, blanked before filling so that placeholder text does not show
// when there is no order data. The headings 1641 and 1642 are left out because they are given a
// text of their own. A new value cell has to be added here as well as in the template.
constexpr int32_t kValues2[] = {1639, 1633, 1634, 1636, 1637, 1644, 1645, 1647, 1648, 1650,
                                1651, 1653, 1654, 1656, 1657, 1659, 1660, 1662, 1663, 1665};

// ---- template 2010: three legs ----
constexpr int32_t kMessage3 = 1071;
// Consecutive up to kBack3 for the same reason as in template 2009: the range from kChildLine3a to
// kBack3 is moved as one block.
constexpr int32_t kChildLine3a = 1117;
constexpr int32_t kChildLine3b = 1118;
constexpr int32_t kMain3 = 1119;
constexpr int32_t kBack3 = 1120;

// The heading takes two lines: 1082 and 1083 are 24 high, while 1084 lies over 1085 and 1086, its
// right edge at 120 + 131 = 186 + 65. The heading ids 1082 to 1086 sit between the rows 1078 and
// 1087, so a range that crosses them would take the headings along.
DialogTemplate Template2010() {
    DialogTemplate t;
    t.id = 2010;
    t.cx = 258;
    t.cy = 227;
    t.items = {
        TemplateItem(kMain3, ControlKind::PushButton, 3, 208, 50, 16, "閉じる", kStyleTabStop),
        TemplateItem(kBack3, ControlKind::PushButton, 54, 208, 50, 16, "戻る", kStyleTabStop),
        Cell(kMessage3, 3, 2, 249, "下記の内容で注文を受け付けました。 "),
        Cell(1072, 3, 18, 50),
        Cell(1073, 54, 18, 197),
        TemplateItem(1082, ControlKind::Static, 3, 30, 50, 24, "スタティック"),
        TemplateItem(1083, ControlKind::Static, 54, 30, 65, 24, "スタティック", kStyleCenter),
        Cell(1084, 120, 30, 131, "スタティック", kStyleCenter),
        Cell(1085, 120, 42, 65, "スタティック", kStyleCenter),
        Cell(1086, 186, 42, 65, "スタティック", kStyleCenter),
    };
    // Four ids per row: label, If leg, first OCO leg, second OCO leg. Label 1087 at y 78 gives
    // 1088 at x 54, 1089 at x 120 and 1090 at x 186.
    const int32_t rows[][2] = {{1074, 54},  {1078, 66},  {1087, 78},  {1091, 90}, {1095, 102},
                               {1099, 114}, {1103, 126}, {1107, 138}, {1111, 150}};
    for (const auto& [label, y] : rows) {
        t.items.push_back(Cell(label, 3, y, 50));
        t.items.push_back(Cell(label + 1, 54, y, 65));
        t.items.push_back(Cell(label + 2, 120, y, 65));
        t.items.push_back(Cell(label + 3, 186, y, 65));
    }
    t.items.push_back(Cell(1115, 3, 162, 50));
    t.items.push_back(Cell(1116, 54, 162, 197));
    t.items.push_back(
        Cell(kChildLine3a, 3, 179, 203, "選択された注文は連続子注文を含んでいます。"));
    t.items.push_back(Cell(kChildLine3b, 3, 190, 203, "取消す場合、連続子注文も取消されます。"));
    return t;
}

// The value cells of template 2010, blanked before filling; labels and headings are not among
// them.
constexpr int32_t kValues3[] = {1073, 1075, 1076, 1077, 1079, 1080, 1081, 1088, 1089, 1090,
                                1092, 1093, 1094, 1096, 1097, 1098, 1100, 1101, 1102, 1104,
                                1105, 1106, 1108, 1109, 1110, 1112, 1113, 1114, 1116};

}  // namespace

// ---------------------------------------------------------------------------------------------

Scr2010Dlg::Scr2010Dlg(int32_t screen, const ScreenLinkItems& items, const WindowContext& context)
    : ScreenDialog(Template2009(), CellFactory({kSettleTitle2}), screen, items, context, kMain2,
                   kBack2) {}

// Serves four screens with one template. Two choices shape the result: new order or cancellation,
// and IfDone or OCO. Labels, fill methods and layout each branch on the same ifDone flag, so a
// change to the row scheme has to be made in all of them.
void Scr2010Dlg::onInitDialog() {
    rememberMainButton();
    hideRange(1666, 1667);
    hideRange(kChildLine2a, kChildLine2b);
    makeWarning(kChildLine2a);
    makeWarning(kChildLine2b);
    // The caption depends on the screen number alone, whereas contents and layout follow
    // registerModifyCancel and ifDoneOco. A caller has to pass values that agree.
    setCaption(screen() == 2010                       ? "IfDone注文確認"
               : screen() == 2012                     ? "OCO注文確認"
               : screen() == 2022 || screen() == 2024 ? "注文取消確認"
                                                      : "");
    addSettleColumns(kSettleList2);

    const std::string mode = items().registerModifyCancel;
    // Anything other than "1" takes the cancellation path for data and layout, but only "3" gets
    // the cancellation message and button text further down.
    const bool newOrder = mode == "1";
    const bool ifDone = items().ifDoneOco == "IfDone";
    bool hasChild = false;
    bool settleOrder = false;
    for (int32_t id : kValues2) {
        setCell(id, "");
    }
    setCell(kMessage2, "");
    setCell(1638, "商品");
    setCell(1640, "");
    setCell(1632, "注文受付番号");
    setCell(1635, "注文受付日時");
    setCell(1643, "売買");
    setCell(1646, "新規決済");
    setCell(1649, "執行条件");
    // An OCO order shows one price per leg, so its quantity and expiry sit one row higher than for
    // IfDone and row 1661 stays empty. Row 1655, for example, is the price for IfDone and the
    // quantity for OCO. fillNewOrder and fillCancel must place their values by the same scheme.
    setCell(1652, ifDone ? "トリガ価格" : "価格");
    setCell(1655, ifDone ? "価格" : "数量");
    setCell(1658, ifDone ? "数量" : "有効期限");
    setCell(1661, ifDone ? "有効期限" : "");
    setCell(1664, "子注文有無");
    setCell(1641, ifDone ? "-　If注文　-" : "-　OCO1　-");
    setCell(1642, ifDone ? "-　Done注文　-" : "-　OCO2　-");
    // A new order without a registerOrder block does not fall through to the cancellation data:
    // its values stay blank and settleOrder stays false, which keeps the settlement list hidden.
    if (newOrder) {
        if (const tagRSS_ORDER_REQUEST* block = items().registerOrder) {
            setPriceFormatOf(FieldText(block->currencyPair));
            fillNewOrder(*block, ifDone);
            // Taken from the first leg only, and used only by the OCO layout; for IfDone the
            // settlement list is hidden whatever this says.
            settleOrder = FieldText(block->isCloseOrder) == "1";
            if (items().ifDoneOco == "OCO") {
                fillSettleList(kSettleList2);
            }
        }
    } else if (const tagRSS_CANCEL_DISPLAY* cancel = items().cancelOrder) {
        setPriceFormatOf(FieldText(cancel->order.currencyPair));
        hasChild = cancel->hasChild != 0;
        if (hasChild) {
            showIds({kChildLine2a, kChildLine2b});
        }
        fillCancel(*cancel, ifDone);
    }
    // What follows works from locals copied beforehand (mode, newOrder, ifDone, hasChild,
    // settleOrder). Code that needs items() or the order blocks belongs above this line.
    dropItems();
    if (newOrder) {
        setCell(kMessage2, "下記の注文内容が正しければ、注文ボタンを押してください。");
        setButtonText(kMain2, "注文");
    } else if (mode == "3") {
        setCell(kMessage2, "下記の注文内容を確認の上、取消ボタンを押してください。");
        setButtonText(kMain2, "取消");
    }
    // Comes after the message and button texts, so that those do not overwrite what the receipt
    // puts there.
    if (receipt()) {
        showAsReceipt(kMessage2);
    }

    // A new order has no receipt number or time yet, so rows 1632 and 1635 go, along with the
    // child order row.
    if (newOrder) {
        hideRange(1632, 1637);
        hideRange(1664, 1665);
        // Moves the block from the first id to the second until the third stands the given gap
        // below the last one. Here everything from row 1643 to the buttons closes up under the
        // heading row.
        moveUpSoThat(1643, kBack2, 1643, 0, 1640);
        if (ifDone) {
            hideRange(kSettleTitle2, kSettleList2);
            // The child lines stay hidden for a new order, so the distance is measured from the
            // main button although the moved block starts at the child lines.
            moveUpSoThat(kChildLine2a, kBack2, kMain2, 5, 1661);
        } else {
            // Row 1661 is empty for OCO. The settlement block moves first, to 10 below the expiry
            // row 1658, because the buttons may then be placed against its list.
            hideRange(1661, 1665);
            moveUpSoThat(kSettleTitle2, kBack2, kSettleTitle2, 10, 1658);
            // The buttons follow the last visible control: the expiry row when the settlement
            // block is hidden, otherwise the list.
            if (!settleOrder) {
                hideRange(kSettleTitle2, kSettleList2);
                moveUpSoThat(kMain2, kBack2, kMain2, 5, 1658);
            } else {
                moveUpSoThat(kMain2, kBack2, kMain2, 5, kSettleList2);
            }
        }
    } else {
        showIds({1664, 1665});
        // The first visible control below the child order row decides how far the block moves. In
        // the template the child line stands at 275 and the button at 301, so without child orders
        // the block travels 26 units further and the hidden lines leave no gap.
        const int32_t above = hasChild ? kChildLine2a : kMain2;
        if (ifDone) {
            hideRange(kSettleTitle2, kSettleList2);
            moveUpSoThat(kChildLine2a, kBack2, above, 5, 1664);
        } else {
            hideRange(1661, 1663);
            // The child order row takes the place of the empty row 1661. This has to precede the
            // moves below, which measure from 1664.
            moveUp(1664, 1665, topOf(1664) - topOf(1661));
            moveUpSoThat(kSettleTitle2, kBack2, kSettleTitle2, 10, 1664);
            hideRange(kSettleTitle2, kSettleList2);
            moveUpSoThat(kChildLine2a, kBack2, above, 5, 1664);
        }
    }
    shorten();
    if (QWidget* main = control(kMain2)) {
        main->setFocus();
    }
}

// Reads both legs from one flat request, the second from the fields ending in 2. Its 新規決済 code
// comes from legOption2, while a cancellation has it in isCloseOrder2.
void Scr2010Dlg::fillNewOrder(const tagRSS_ORDER_REQUEST& block, bool ifDone) {
    const int32_t condition1 = TextNumber(FieldText(block.orderType));
    const int32_t condition2 = TextNumber(FieldText(block.orderType2));
    setCell(1639, FieldText(block.currencyPair));
    setCell(1644, code("売買", FieldText(block.buySellType)));
    setCell(1645, code("売買", FieldText(block.buySellType2)));
    setCell(1647, code("新規決済", FieldText(block.isCloseOrder)));
    setCell(1648, code("新規決済", FieldText(block.legOption2)));
    setCell(1650, code("執行条件", FieldText(block.orderType)));
    setCell(1651, code("執行条件", FieldText(block.orderType2)));
    const std::string expiry1 =
        expiry(FieldText(block.expirationType), FieldText(block.expirationYmd),
               FieldText(block.expirationHm));
    if (ifDone) {
        // The condition number decides which prices apply: 0 shows only the price, 1 only the
        // trigger, and another number such as 12 shows both.
        setCell(1653, condition1 == 0 ? "-" : price(FieldText(block.triggerPrice)));
        setCell(1654, condition2 == 0 ? "-" : price(FieldText(block.triggerPrice2)));
        setCell(1656, condition1 == 1 ? "-" : price(FieldText(block.orderPrice)));
        setCell(1657, condition2 == 1 ? "-" : price(FieldText(block.orderPrice2)));
        setCell(1659, FieldText(block.orderQty) + "枚");
        setCell(1660, FieldText(block.orderQty2) + "枚");
        setCell(1662, expiry1);
        setCell(1663, expiry(FieldText(block.expirationType2), FieldText(block.expirationYmd2),
                             FieldText(block.expirationHm2)));
    } else {
        setCell(1653, price(FieldText(block.orderPrice)));
        setCell(1654, price(FieldText(block.orderPrice2)));
        setCell(1656, FieldText(block.orderQty) + "枚");
        setCell(1657, FieldText(block.orderQty2) + "枚");
        setCell(1659, expiry1);
        setCell(1660, expiry1);  // both legs of an OCO order end together
    }
}

// The first leg comes from the embedded order, the second from the fields ending in 2 beside it.
// Expiries are made from a type and a stored text, not from the date and time fields a new order
// carries.
void Scr2010Dlg::fillCancel(const tagRSS_CANCEL_DISPLAY& cancel, bool ifDone) {
    const _tag_OrderInfo& first = cancel.order;
    const bool unlisted = Unlisted(first);
    const int32_t condition1 = TextNumber(FieldText(first.orderType));
    const int32_t condition2 = TextNumber(FieldText(cancel.orderType2));
    setCell(1639, FieldText(first.currencyPair));
    setCell(1633, FieldText(first.cOrderId));
    setCell(1634, FieldText(cancel.cOrderId2));
    setCell(1636, FieldText(first.orderDatetime));
    setCell(1637, FieldText(cancel.orderDatetime2));
    setCell(1644, code("売買", FieldText(first.buySellType)));
    setCell(1645, code("売買", FieldText(cancel.buySellType2)));
    setCell(1647, code("新規決済", FieldText(first.isCloseOrder)));
    setCell(1648, code("新規決済", FieldText(cancel.isCloseOrder2)));
    setCell(1650, code("執行条件", FieldText(first.orderType)));
    setCell(1651, code("執行条件", FieldText(cancel.orderType2)));
    const std::string expiry1 =
        unlisted ? "-" : storedExpiry(FieldText(first.expirationType), FieldText(first.expiryText));
    const std::string expiry2 =
        storedExpiry(FieldText(cancel.expirationType2), FieldText(cancel.expiryText2));
    // The first leg's amount is text and is parsed before formatting; orderAmount2 goes to Lots as
    // it is.
    const std::string amount1 = unlisted ? "-" : Lots(TextNumber(FieldText(first.orderAmount)));
    if (ifDone) {
        // Together with limit below: condition 0 gives only the price, 1 only the trigger, 12
        // both, and any other number "-" in both rows. The cancellation fills pass false to
        // price() throughout, where the new-order fills leave that argument out.
        const auto trigger = [this](int32_t condition, const std::string& text) {
            return condition == 1 || condition == 12 ? price(text, false) : std::string("-");
        };
        const auto limit = [this](int32_t condition, const std::string& text) {
            return condition == 0 || condition == 12 ? price(text, false) : std::string("-");
        };
        setCell(1653, trigger(condition1, FieldText(first.triggerPrice)));
        setCell(1654, trigger(condition2, FieldText(cancel.triggerPrice2)));
        // The unlisted check comes first because condition 0 selects the price: an unlisted order
        // whose condition reads as 0 would otherwise show a price here, while trigger already
        // answers "-" for 0.
        setCell(1656, unlisted ? "-" : limit(condition1, FieldText(first.orderPrice)));
        setCell(1657, limit(condition2, FieldText(cancel.orderPrice2)));
        setCell(1659, amount1);
        setCell(1660, Lots(cancel.orderAmount2));
        setCell(1662, expiry1);
        setCell(1663, expiry2);
    } else {
        setCell(1653, price(FieldText(first.orderPrice), false));
        setCell(1654, price(FieldText(cancel.triggerPrice2), false));
        setCell(1656, Lots(TextNumber(FieldText(first.orderAmount))));
        setCell(1657, Lots(cancel.orderAmount2));
        setCell(1659, storedExpiry(FieldText(first.expirationType), FieldText(first.expiryText)));
        setCell(1660, expiry2);
    }
    setCell(1665, cancel.hasChild != 0 ? "有" : "無");
}

// ---------------------------------------------------------------------------------------------

Scr2014Dlg::Scr2014Dlg(int32_t screen, const ScreenLinkItems& items, const WindowContext& context)
    : ScreenDialog(Template2010(), CellFactory({}), screen, items, context, kMain3, kBack3) {}

// Follows the same sequence as the two-leg dialog, but the legs are always one If order and two
// OCO orders, so there is a single row scheme and no settlement list.
void Scr2014Dlg::onInitDialog() {
    rememberMainButton();
    // 230 is a widget width in Qt pixels, not in the units of the template, where the same header
    // is 131 wide. A change to the OCO columns has to be carried over to both.
    if (QWidget* header = control(1084)) {
        header->resize(230, header->height());  // "Done注文" spans both OCO columns
    }
    hideRange(kChildLine3a, kChildLine3b);
    makeWarning(kChildLine3a);
    makeWarning(kChildLine3b);
    setCaption(screen() == 2014 ? "IfDoneOCO注文確認" : screen() == 2026 ? "注文取消確認" : "");

    const std::string mode = items().registerModifyCancel;
    const bool newOrder = mode == "1";
    bool hasChild = false;
    for (int32_t id : kValues3) {
        setCell(id, "");
    }
    setCell(kMessage3, "");
    setCell(1072, "商品");
    setCell(1082, "");
    setCell(1083, "-　If注文　-");
    setCell(1084, "-　Done注文　-");
    setCell(1085, "-　OCO1　-");
    setCell(1086, "-　OCO2　-");
    setCell(1074, "注文受付番号");
    setCell(1078, "注文受付日時");
    setCell(1087, "売買");
    setCell(1091, "新規決済");
    setCell(1095, "執行条件");
    setCell(1099, "トリガ価格");
    setCell(1103, "価格");
    setCell(1107, "数量");
    setCell(1111, "有効期限");
    setCell(1115, "子注文有無");
    if (newOrder) {
        if (const tagRSS_ORDER_REQUEST* block = items().registerOrder) {
            setPriceFormatOf(FieldText(block->currencyPair));
            fillNewOrder(*block);
        }
    } else if (const tagRSS_CANCEL_DISPLAY* cancel = items().cancelOrder) {
        setPriceFormatOf(FieldText(cancel->order.currencyPair));
        hasChild = cancel->hasChild != 0;
        if (hasChild) {
            showIds({kChildLine3a, kChildLine3b});
        }
        fillCancel(*cancel);
    }
    // From here on only mode, newOrder and hasChild are needed, all read before the items are
    // dropped.
    dropItems();
    if (newOrder) {
        setCell(kMessage3, "下記の注文内容が正しければ、注文ボタンを押してください。");
        setButtonText(kMain3, "注文");
    } else if (mode == "3") {
        setCell(kMessage3, "下記の注文内容を確認の上、取消ボタンを押してください。");
        setButtonText(kMain3, "取消");
    }
    if (receipt()) {
        showAsReceipt(kMessage3);
    }

    if (newOrder) {
        // Two rows of four ids each, the receipt number and the receipt time; the heading starts
        // at 1082 and stays.
        hideRange(1074, 1081);
        hideRange(1115, 1116);
        // Measured from 1085, the lower line of the heading, since 1084 ends one line higher. The
        // block stops at 1116, so child lines and buttons keep their place until the next call.
        moveUpSoThat(1087, 1116, 1087, 0, 1085);
        moveUpSoThat(kChildLine3a, kBack3, kMain3, 5, 1111);
    } else {
        showIds({1115, 1116});
        // The distance from the first visible control below the child order row to a point 5
        // pixels under that row. A missing 1115 counts as height 0. Only the two buttons are moved
        // by it; the child lines stay where the template puts them.
        const int32_t pixels = topOf(hasChild ? kChildLine3a : kMain3) -
                               (topOf(1115) + (control(1115) ? control(1115)->height() : 0) + 5);
        moveUp(kMain3, kBack3, pixels);
    }
    shorten();
    if (QWidget* main = control(kMain3)) {
        main->setFocus();
    }
}

// Leg 1 is the If order, and its condition decides between trigger and price as in the two-leg
// dialog. Legs 2 and 3 are the OCO pair, whose price cells are fixed by column and do not depend
// on their conditions.
void Scr2014Dlg::fillNewOrder(const tagRSS_ORDER_REQUEST& block) {
    const int32_t condition1 = TextNumber(FieldText(block.orderType));
    setCell(1073, FieldText(block.currencyPair));
    setCell(1088, code("売買", FieldText(block.buySellType)));
    setCell(1089, code("売買", FieldText(block.buySellType2)));
    setCell(1090, code("売買", FieldText(block.buySellType3)));
    setCell(1092, code("新規決済", FieldText(block.isCloseOrder)));
    setCell(1093, code("新規決済", FieldText(block.legOption2)));
    setCell(1094, code("新規決済", FieldText(block.legOption3)));
    setCell(1096, code("執行条件", FieldText(block.orderType)));
    setCell(1097, code("執行条件", FieldText(block.orderType2)));
    setCell(1098, code("執行条件", FieldText(block.orderType3)));
    setCell(1100, condition1 == 0 ? "-" : price(FieldText(block.triggerPrice)));
    // The first OCO leg shows only a price and the second only a trigger, so 1101 and 1106 are "-"
    // for every order.
    setCell(1101, "-");
    setCell(1102, price(FieldText(block.triggerPrice3)));  // OCO2's price lies in leg 3's trigger
    setCell(1104, condition1 == 1 ? "-" : price(FieldText(block.orderPrice)));
    setCell(1105, price(FieldText(block.orderPrice2)));
    setCell(1106, "-");
    setCell(1108, FieldText(block.orderQty) + "枚");
    setCell(1109, FieldText(block.orderQty2) + "枚");
    setCell(1110, FieldText(block.orderQty3) + "枚");
    setCell(1112, expiry(FieldText(block.expirationType), FieldText(block.expirationYmd),
                         FieldText(block.expirationHm)));
    // The second leg's expiry fields serve both OCO columns; a third leg's expiry is not read from
    // the request.
    const std::string expiry2 =
        expiry(FieldText(block.expirationType2), FieldText(block.expirationYmd2),
               FieldText(block.expirationHm2));
    setCell(1113, expiry2);
    setCell(1114, expiry2);  // both OCO legs end together
}

// Uses the cells of fillNewOrder plus the receipt numbers, receipt times and child order flag,
// which only an accepted order has. An unlisted first order gets "-" for price, amount and expiry.
void Scr2014Dlg::fillCancel(const tagRSS_CANCEL_DISPLAY& cancel) {
    const _tag_OrderInfo& first = cancel.order;
    const bool unlisted = Unlisted(first);
    const int32_t condition1 = TextNumber(FieldText(first.orderType));
    setCell(1073, FieldText(first.currencyPair));
    setCell(1075, FieldText(first.cOrderId));
    setCell(1076, FieldText(cancel.cOrderId2));
    setCell(1077, FieldText(cancel.cOrderId3));
    setCell(1079, FieldText(first.orderDatetime));
    setCell(1080, FieldText(cancel.orderDatetime2));
    setCell(1081, FieldText(cancel.orderDatetime3));
    setCell(1088, code("売買", FieldText(first.buySellType)));
    setCell(1089, code("売買", FieldText(cancel.buySellType2)));
    setCell(1090, code("売買", FieldText(cancel.buySellType3)));
    setCell(1092, code("新規決済", FieldText(first.isCloseOrder)));
    setCell(1093, code("新規決済", FieldText(cancel.isCloseOrder2)));
    setCell(1094, code("新規決済", FieldText(cancel.isCloseOrder3)));
    setCell(1096, code("執行条件", FieldText(first.orderType)));
    setCell(1097, code("執行条件", FieldText(cancel.orderType2)));
    setCell(1098, code("執行条件", FieldText(cancel.orderType3)));
    setCell(1100, condition1 != 0 ? price(FieldText(first.triggerPrice), false) : "-");
    setCell(1101, "-");
    setCell(1102, price(FieldText(cancel.orderPrice3), false));
    // As in the two-leg dialog, unlisted is tested before the condition, because a condition of 0
    // would select the price.
    setCell(1104, unlisted                              ? "-"
                  : condition1 == 0 || condition1 == 12 ? price(FieldText(first.orderPrice), false)
                                                        : "-");
    setCell(1105, price(FieldText(cancel.orderPrice2), false));
    setCell(1106, "-");
    // Without the check an unlisted order would show the suffix behind its placeholder. The amount
    // is used as text here, while the other legs hold numbers and go through Lots.
    setCell(1108, unlisted ? "-" : FieldText(first.orderAmount) + "枚");
    setCell(1109, Lots(cancel.orderAmount2));
    setCell(1110, Lots(cancel.orderAmount3));
    setCell(1112, unlisted
                      ? "-"
                      : storedExpiry(FieldText(first.expirationType), FieldText(first.expiryText)));
    // Each OCO leg shows its own stored expiry here, unlike a new order, where one expiry fills
    // both columns.
    setCell(1113, storedExpiry(FieldText(cancel.expirationType2), FieldText(cancel.expiryText2)));
    setCell(1114, storedExpiry(FieldText(cancel.expirationType3), FieldText(cancel.expiryText3)));
    setCell(1116, cancel.hasChild != 0 ? "有" : "無");
}

}  // namespace rss::dialogs
