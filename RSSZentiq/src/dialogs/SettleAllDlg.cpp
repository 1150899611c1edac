/*
 * Fills the settle-all window and the plain acceptance notice, and chooses the window class for a
 * screen number. MakeScreenDialog is the entry: a receipt number gets the window of its order kind
 * when the items carry that window's records, else the notice, and a number it does not list gets
 * null. Both windows here hand their template to ScreenDialog, which makes the controls, and put
 * in their texts in onInitDialog. The settle-all window must read its position totals there before
 * it drops the items.
 */
#include "dialogs/SettleAllDlg.h"

#include <string>

#include "dialogs/MultiLegDlg.h"
#include "dialogs/Scr2008Dlg.h"
#include "platform/ui/ListView.h"

using namespace platform::ui;

namespace rss::dialogs {

namespace {

// The template creates the controls under these ids and onInitDialog finds them again by the same
// ids, so both must change together.
constexpr int32_t kMessage2028 = 1503;
constexpr int32_t kList2028 = 1504;
constexpr int32_t kMain2028 = 1505;
constexpr int32_t kBack2028 = 1506;

// The message and the main button's caption are starting texts: onInitDialog replaces both, also
// when the window is no receipt. The custom item becomes the report list through CellFactory,
// which is what the ListView cast in onInitDialog relies on.
DialogTemplate Template2034() {
    DialogTemplate t;
    t.id = 2034;
    t.cx = 245;
    t.cy = 123;
    t.items = {
        Cell(kMessage2028, 3, 2, 228, "下記の内容で注文を受け付けました。 "),
        TemplateItem(kMain2028, ControlKind::PushButton, 3, 99, 50, 16, "閉じる", kStyleTabStop),
        TemplateItem(kBack2028, ControlKind::PushButton, 54, 99, 50, 16, "戻る", kStyleTabStop),
        TemplateItem(kList2028, ControlKind::Custom, 3, 16, 239, 77, "",
                     kStyleBorder | kStyleTabStop),
    };
    return t;
}

constexpr int32_t kMessage2099 = 1576;
constexpr int32_t kMain2099 = 1577;
constexpr int32_t kBack2099 = 1578;

DialogTemplate Template2041() {
    DialogTemplate t;
    t.id = 2041;
    t.cx = 166;
    t.cy = 67;
    // The message is written as a full TemplateItem because it is 36 units high, while Cell makes
    // cells of 12.
    t.items = {
        TemplateItem(kMessage2099, ControlKind::Static, 3, 2, 160, 36, "注文を受付ました。 "),
        TemplateItem(kMain2099, ControlKind::PushButton, 3, 47, 50, 16, "閉じる", kStyleTabStop),
        TemplateItem(kBack2099, ControlKind::PushButton, 54, 47, 50, 16, "戻る", kStyleTabStop),
    };
    return t;
}

}  // namespace

Scr2028Dlg::Scr2028Dlg(int32_t screen, const ScreenLinkItems& items, const WindowContext& context)
    : ScreenDialog(Template2034(), CellFactory({}), screen, items, context, kMain2028, kBack2028) {}

// Fills the window as a confirmation first and turns it into the receipt last, so that one path
// serves both forms.
void Scr2028Dlg::onInitDialog() {
    // A receipt number starts with an empty caption, since showAsReceipt puts in the one for its
    // screen number.
    setCaption(screen() == 2028 ? "全決済注文確認" : "");
    auto* list = dynamic_cast<ListView*>(control(kList2028));
    if (list != nullptr) {
        const std::pair<const char*, int32_t> columns[] = {
            {"商品", 64}, {"売買", 40}, {"新規決済", 60}, {"執行条件", 72},
            {"価格", 40}, {"数量", 60}, {"有効期限", 60}};
        for (const auto& [title, width] : columns) {
            list->insertColumn(-1, title, width);
        }
    }
    // With automatic netting an order is not marked as settling, so the column shows "-".
    const std::string newSettle = autoNetting() ? "-" : "決済";
    if (list != nullptr && items().positionSums != nullptr) {
        int32_t index = 0;
        for (const _tag_PositionSumInfo& sum : *items().positionSums) {
            const std::string symbol = FieldText(sum.symbol);
            // Buy positions are settled by selling, the others by buying.
            const std::pair<int32_t, const char*> sides[] = {{sum.buyTotal, "売"},
                                                             {sum.otherTotal, "買"}};
            // A total of zero or less gives no row. For example buyTotal 3 and otherTotal 0 give
            // the one row "売" with quantity 3, while 3 and 2 give "売" 3 and then "買" 2.
            for (const auto& [total, side] : sides) {
                if (total <= 0) {
                    continue;
                }
                const int32_t row = list->insertRow(-1, symbol);
                const std::string texts[] = {
                    side, newSettle, "全決済注文", "-", std::to_string(total), "-"};
                // Column 0 already holds the symbol from insertRow, so column 1 takes texts[0] and
                // column 6 takes texts[5].
                for (int32_t column = 1; column <= 6; ++column) {
                    list->setRowText(row, column, texts[column - 1]);
                }
                // The index counts symbols, not rows, so both rows of a symbol are selected or
                // unselected together: those of the first, third, fifth symbol are selected. It
                // also advances for a symbol that gave no row.
                list->setRowSelected(row, index % 2 == 0);
            }
            ++index;
        }
    }
    // Nothing below may use items() any more; receipt() still answers, as it is a flag of its own.
    dropItems();
    setCell(kMessage2028, "下記の注文内容が正しければ、注文ボタンを押してください。");
    setButtonText(kMain2028, "注文");
    // Must follow the two texts above, or they would overwrite the acceptance line and the "閉じる"
    // caption.
    if (receipt()) {
        showAsReceipt(kMessage2028);
    }
    if (QWidget* main = control(kMain2028)) {
        main->setFocus();
    }
}

// Passes empty items to the base, because the notice depends on nothing but the screen number.
Scr2099Dlg::Scr2099Dlg(int32_t screen, const WindowContext& context)
    : ScreenDialog(Template2041(), CellFactory({}), screen, {}, context, kMain2099, kBack2099) {}

void Scr2099Dlg::onInitDialog() {
    setCaption(ReceiptCaption(screen()));
    setCell(kMessage2099, kAcceptedLine);
    // The range has the same id at both ends and so hides that one button.
    hideRange(kBack2099, kBack2099);
    if (QWidget* main = control(kMain2099)) {
        main->setFocus();
    }
}

std::unique_ptr<ScreenDialog> MakeScreenDialog(std::string_view screenText,
                                               const ScreenLinkItems& items,
                                               const WindowContext& context) {
    // A text without a number gives 0, which no case below lists, so the result is null.
    const int32_t screen = TextNumber(screenText);
    // A receipt whose items carry the order: the window of its kind, in the receipt form.
    if (items.confirmAccept == "2") {
        // A case whose record is missing breaks out to the second switch, where the same number
        // opens the notice. For example 2019 needs both order and modifyOrder; with either null it
        // ends as Scr2099Dlg.
        switch (screen) {
            case 2009:
            case 2016:
            case 2017:
                if (items.registerOrder != nullptr) {
                    return std::make_unique<Scr2008Dlg>(screen, items, context);
                }
                break;
            case 2019:
                if (items.order != nullptr && items.modifyOrder != nullptr) {
                    return std::make_unique<Scr2008Dlg>(screen, items, context);
                }
                break;
            case 2021:
                if (items.cancelOrder != nullptr) {
                    return std::make_unique<Scr2008Dlg>(screen, items, context);
                }
                break;
            case 2011:
            case 2013:
                if (items.registerOrder != nullptr) {
                    return std::make_unique<Scr2010Dlg>(screen, items, context);
                }
                break;
            case 2015:
                if (items.registerOrder != nullptr) {
                    return std::make_unique<Scr2014Dlg>(screen, items, context);
                }
                break;
            case 2029:
                if (items.positionSums != nullptr) {
                    return std::make_unique<Scr2028Dlg>(screen, items, context);
                }
                break;
            default:
                break;
        }
    }
    switch (screen) {
        case 2008:
        case 2018:
        case 2020:
            return std::make_unique<Scr2008Dlg>(screen, items, context);
        case 2010:
        case 2012:
        case 2022:
        case 2024:
            return std::make_unique<Scr2010Dlg>(screen, items, context);
        case 2014:
        case 2026:
            return std::make_unique<Scr2014Dlg>(screen, items, context);
        // Opened without a check of positionSums: when they are null the window shows its columns
        // and no rows.
        case 2028:
            return std::make_unique<Scr2028Dlg>(screen, items, context);
        // Reached by receipt numbers without the accept form or without their records. 2023, 2025,
        // 2027 and 2099 have no case in the first switch and so come here in either form.
        case 2009:
        case 2011:
        case 2013:
        case 2015:
        case 2016:
        case 2017:
        case 2019:
        case 2021:
        case 2023:
        case 2025:
        case 2027:
        case 2029:
        case 2099:
            return std::make_unique<Scr2099Dlg>(screen, context);
        default:
            return nullptr;
    }
}

}  // namespace rss::dialogs
