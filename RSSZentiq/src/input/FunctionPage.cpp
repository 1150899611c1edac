/*
 * Builds the input page of an order function from one table entry and turns what the user enters
 * into a spreadsheet formula. A PageSpec supplies the rows, TemplateOf() lays them out as a dialog
 * template, PageFactory() supplies the special controls, and onInitDialog() fills and connects
 * them once the controls exist. A list choice goes through chosen() to couple(), which opens,
 * closes or resets dependent rows; a cell pick goes through pickFor(), which marks the row in
 * flags_. WriteFormula() has buildCall() read the rows in table order, marked ones as references,
 * and hands the result to the sheet host. Row numbers tie the table, flags_ and couple() together.
 */
#include "input/FunctionPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXCommonLib/controls/CKXMaskedEdit.h"
#include "RSSZentiq/core/AddinText.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "input/TypedCharacters.h"
#include "platform/sheet/SheetHost.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SpinButton.h"

namespace rss::input {

using platform::sheet::CallArgument;
using platform::sheet::FunctionCall;
using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::DialogTemplate;

namespace {

// Shared by the masked edit and the typed-character filter, so both accept the same set;
// onInitDialog() also uses it to restore the mask after a picked reference has been replaced by a
// plain price.
constexpr const char* kPriceCharacters = "1234567890.";
constexpr const char* kDigitCharacters = "1234567890";
// Limits the price box and is also passed to GetSpinPriceText(), so typing and stepping work with
// the same length.
constexpr size_t kPriceLimit = 8;
constexpr int32_t kRowPitch = 20;    // dialog units from one row to the next
constexpr int32_t kHostWidth = 220;  // the chooser's host area, dialog units
constexpr int32_t kButtonWidth = 45;
constexpr int32_t kSpinWidth = 10;
// Both a list item in FillerItems() and the text couple() compares with to open the date-time box;
// sharing the constant keeps the two from drifting apart.
constexpr const char* kDateTimeChoice = "日時指定";

using R = PageRow;
using K = RowKind;
using F = Filler;

// Row order is the order on screen, the argument order in buildCall() and the numbering couple()
// uses: moving or inserting a row means changing the formula's arguments and the row numbers there
// as well. Control ids need to be distinct only within one page; 1193, for instance, occurs in
// entries 7 and 9. The vector is static and is not changed after it is built, so pointers to its
// elements stay valid.
const std::vector<PageSpec>& Specs() {
    static const std::vector<PageSpec> specs = {
        {7,
         2014,
         "FXONEORDER",
         220,
         306,
         60,
         Coupling::OneOrder,
         {R{"商品", K::List, 1186, 1185, 0, F::Symbol},
          R{"売買", K::List, 1176, 1193, 0, F::BuySell},
          R{"新規決済", K::List, 1181, 1194, 0, F::NewClose},
          R{"執行条件", K::List, 1175, 1195, 0, F::OrderTypeAll},
          R{"注文価格", K::Price, 1182, 1196, 15033},
          R{"トリガ価格", K::Price, 1184, 1201, 15036, F::None, 0, true},
          R{"トレール注文有無", K::List, 1183, 1197, 0, F::YesNo, -1, true},
          R{"トレール値幅", K::Price, 1177, 1198, 15034, F::None, 0, true},
          R{"有効期限", K::List, 1178, 1199, 0, F::Expiry},
          R{"有効日時", K::DateTime, 1574, 1575, 0, F::None, 0, true},
          R{"注文数量", K::Amount, 1179, 1200, 15035},
          R{"確認画面の表示", K::Show, 1187, 1371, 0, F::Display},
          R{"受付画面の表示", K::Show, 1188, 1372, 0, F::Display},
          R{"決済条件セル", K::CloseCell, 1189, 1190}, R{"入力完了セル", K::DoneCell, 1191, 1192}}},
        {8,
         2016,
         "FXIFDONEORDER",
         240,
         348,
         90,
         Coupling::IfDone,
         {R{"商品", K::List, 1209, 1210, 0, F::Symbol},
          R{"If注文の売買", K::List, 1211, 1224, 0, F::BuySell},
          R{"If注文の執行条件", K::List, 1213, 1226, 0, F::OrderType3},
          R{"If注文の注文価格", K::Price, 1214, 1228, 1333},
          R{"If注文のトリガ価格", K::Price, 1579, 1581, 1580, F::None, 0, true},
          R{"If注文の有効期限", K::List, 1215, 1230, 0, F::Expiry},
          R{"If注文の有効日時", K::DateTime, 1582, 1583, 0, F::None, 0, true},
          R{"Done注文の売買", K::List, 1212, 1225, 0, F::BuySell, 1},
          R{"Done注文の執行条件", K::List, 1216, 1227, 0, F::OrderType3},
          R{"Done注文の注文価格", K::Price, 1217, 1229, 1334},
          R{"Done注文のトリガ価格", K::Price, 1584, 1586, 1585, F::None, 0, true},
          R{"Done注文の有効期限", K::List, 1218, 1231, 0, F::Expiry},
          R{"Done注文の有効日時", K::DateTime, 1587, 1588, 0, F::None, 0, true},
          R{"注文数量", K::Amount, 1219, 1232, 1335},
          R{"確認画面の表示", K::Show, 1379, 1377, 0, F::Display},
          R{"受付画面の表示", K::Show, 1380, 1378, 0, F::Display},
          R{"入力完了セル", K::DoneCell, 1294, 1293}}},
        {9,
         2015,
         "FXOCOORDER",
         240,
         287,
         84,
         Coupling::Oco,
         {R{"商品", K::List, 1192, 1193, 0, F::Symbol},
          R{"売買", K::List, 1194, 1209, 0, F::BuySell},
          R{"新規決済", K::List, 1195, 1210, 0, F::NewClose},
          R{"OCO1注文の執行条件", K::List, 1196, 1211, 0, F::OrderType2, 0, true, true},
          R{"OCO1注文の注文価格", K::Price, 1197, 1212, 1336},
          R{"OCO2注文の執行条件", K::List, 1199, 1213, 0, F::OrderType2, 1, true, true},
          R{"OCO2注文の注文価格", K::Price, 1198, 1214, 1337},
          R{"有効期限", K::List, 1200, 1381, 0, F::Expiry},
          R{"有効日時", K::DateTime, 1584, 1585, 0, F::None, 0, true},
          R{"注文数量", K::Amount, 1201, 1382, 1338},
          R{"確認画面の表示", K::Show, 1385, 1386, 0, F::Display},
          R{"受付画面の表示", K::Show, 1387, 1388, 0, F::Display},
          R{"決済条件セル", K::CloseCell, 1206, 1207}, R{"入力完了セル", K::DoneCell, 1295, 1208}}},
        {10,
         2017,
         "FXIFDONEOCOORDER",
         240,
         366,
         90,
         Coupling::IfDoneOco,
         {R{"商品", K::List, 1225, 1226, 0, F::Symbol},
          R{"If注文の売買", K::List, 1227, 1241, 0, F::BuySell},
          R{"If注文の執行条件", K::List, 1228, 1243, 0, F::OrderType3},
          R{"If注文の注文価格", K::Price, 1229, 1244, 1339},
          R{"If注文のトリガ価格", K::Price, 1586, 1588, 1587, F::None, 0, true},
          R{"If注文の有効期限", K::List, 1230, 1245, 0, F::Expiry},
          R{"If注文の有効日時", K::DateTime, 1589, 1590, 0, F::None, 0, true},
          R{"DoneOCO注文の売買", K::List, 1242, 1246, 0, F::BuySell, 1},
          R{"OCO1注文の執行条件", K::List, 1231, 1247, 0, F::OrderType2, 0, true, true},
          R{"OCO2注文の執行条件", K::List, 1232, 1248, 0, F::OrderType2, 1, true, true},
          R{"OCO1注文の注文価格", K::Price, 1233, 1249, 1340},
          R{"OCO2注文の注文価格", K::Price, 1234, 1250, 1341},
          R{"DoneOCO注文の有効期限", K::List, 1235, 1251, 0, F::Expiry},
          R{"DoneOCO注文の有効日時", K::DateTime, 1593, 1594, 0, F::None, 0, true},
          R{"注文数量", K::Amount, 1236, 1252, 1342},
          R{"確認画面の表示", K::Show, 1389, 1391, 0, F::Display},
          R{"受付画面の表示", K::Show, 1390, 1392, 0, F::Display},
          R{"入力完了セル", K::DoneCell, 1296, 1297}}},
        {11,
         2018,
         "FXSTREAMINGORDER",
         220,
         167,
         60,
         Coupling::None,
         {R{"商品", K::List, 1243, 1244, 0, F::Symbol},
          R{"売買", K::List, 1245, 1250, 0, F::BuySell},
          R{"新規決済", K::List, 1246, 1254, 0, F::NewClose},
          R{"注文数量", K::Amount, 1247, 1255, 1343}, R{"注文価格", K::Price, 1249, 1257, 1345},
          R{"受付画面の表示", K::Show, 1393, 1394, 0, F::Display},
          R{"決済条件セル", K::CloseCell, 1252, 1253}, R{"入力完了セル", K::DoneCell, 1298, 1299}}},
        {12,
         2028,
         "FXQUICKORDER",
         220,
         127,
         60,
         Coupling::None,
         {R{"商品", K::List, 1348, 1349, 0, F::Symbol},
          R{"売買", K::List, 1350, 1357, 0, F::BuySell},
          R{"新規決済", K::List, 1351, 1358, 0, F::NewClose},
          R{"注文数量", K::Amount, 1352, 1359, 1353},
          R{"受付画面の表示", K::Show, 1395, 1396, 0, F::Display},
          R{"入力完了セル", K::DoneCell, 1355, 1356}}},
        {13,
         2019,
         "FXMODIFYORDER",
         220,
         212,
         60,
         Coupling::Modify,
         {R{"変更内容", K::List, 1255, 1264, 0, F::Modification},
          R{"注文受付番号", K::Digits, 1257, 1266, 0, F::None, 0, false, false, 10},
          R{"バージョン", K::Digits, 1260, 1269, 0, F::None, 0, false, false, 18},
          R{"変更後注文価格/\n変更後トリガ価格", K::Price, 1258, 1267, 1346},
          R{"変更後数量", K::Amount, 1259, 1268, 1347, F::None, 0, true},
          R{"変更後有効期限", K::List, 1591, 1592, 0, F::Expiry, 0, true},
          R{"変更後有効日時", K::DateTime, 1593, 1594, 0, F::None, 0, true},
          R{"確認画面の表示", K::Show, 1397, 1399, 0, F::Display},
          R{"受付画面の表示", K::Show, 1398, 1400, 0, F::Display},
          R{"入力完了セル", K::DoneCell, 1300, 1301}}},
        {14,
         2020,
         "FXCANCELORDER",
         220,
         107,
         60,
         Coupling::None,
         {R{"注文受付番号", K::Digits, 1266, 1305, 0, F::None, 0, false, false, 10},
          R{"バージョン", K::Digits, 1595, 1596, 0, F::None, 0, false, false, 18},
          R{"確認画面の表示", K::Show, 1401, 1306, 0, F::Display},
          R{"受付画面の表示", K::Show, 1402, 1307, 0, F::Display},
          R{"入力完了セル", K::DoneCell, 1302, 1303}}},
        {15,
         2036,
         "FXCLOSEALLPOSITION",
         220,
         86,
         84,
         Coupling::None,
         {R{"確認メッセージの表示", K::Show, 1546, 1547, 0, F::Display},
          R{"確認画面の表示", K::Show, 1540, 1542, 0, F::Display},
          R{"受付画面の表示", K::Show, 1541, 1543, 0, F::Display},
          R{"入力完了セル", K::DoneCell, 1544, 1545}}},
        {23, 2021, "FXGETOPENCLOSEINFO", 220, 30, 60, Coupling::None, {}},
        {24,
         2022,
         "FXSETOPENCLOSEINFO",
         240,
         47,
         60,
         Coupling::None,
         {R{"決済指定区分", K::List, 1270, 1333, 0, F::CloseType},
          R{"入力完了セル", K::DoneCell, 1331, 1332}}},
        {25, 2035, "FXREFRESH", 220, 30, 60, Coupling::None, {}},
    };
    return specs;
}

// The position of an item carries meaning: buildCall() writes index 0 of 表示/非表示 as "1", and
// couple() takes index 0, 1 and 2 of OrderType3 as limit, trigger and both. Reordering a list
// changes those results. Symbol yields nothing here because fill() takes its items from
// SymbolChoices().
std::vector<std::string> FillerItems(Filler filler) {
    switch (filler) {
        case F::BuySell:
            return {"買", "売"};
        case F::NewClose:
            return {"新規", "決済"};
        case F::OrderType2:
            return {"指値", "トリガ"};
        case F::OrderType3:
            return {"指値", "トリガ", "トリガ(指値)"};
        case F::OrderTypeAll:
            // 成行 at position 1 shifts the trigger kinds by one against OrderType3, which is why
            // the OneOrder rules compare the text instead of the index.
            return {"指値", "成行", "トリガ", "トリガ(指値)"};
        case F::Expiry:
            return {"当日", "今週末", "無期限", kDateTimeChoice};
        case F::YesNo:
            return {"有", "無"};
        case F::Display:
            return {"表示", "非表示"};
        case F::Modification:
            return {"価格", "数量", "価格&数量", "有効期限"};
        case F::CloseType:
            return {"不可(オートネッティング)", "可能(建玉指定決済)"};
        case F::None:
        case F::Symbol:
            break;
    }
    return {};
}

// The text limit of an edit row; 0 for none.
int LimitOf(const PageRow& row) {
    switch (row.kind) {
        case K::Price:
            return static_cast<int>(kPriceLimit);
        case K::Amount:
            // Five digits, matching the upper end 99999 that onInitDialog() gives the amount's
            // spin button.
            return 5;
        case K::DateTime:
            return 12;
        case K::Digits:
            return row.limit;
        default:
            // Zero makes onInitDialog() leave the length alone; among the edit boxes this applies
            // to the two cell-reference kinds, whose text may include a sheet name.
            return 0;
    }
}

// Show rows are lists too, so they take part in selected(), which buildCall() needs to turn the
// choice into "1" or "0".
bool IsCombo(RowKind kind) {
    return kind == K::List || kind == K::Show;
}

void ShowPageMessage(QWidget* owner, const std::string& text) {
    platform::ui::ShowMessageBox(
        owner, text, "関数入力",
        platform::ui::kMessageBoxOk | platform::ui::kMessageBoxIconExclamation);
}

}  // namespace

// The symbols in the context are used only while the master is absent or has no currency records.
// Once it has records, they alone decide: those with an empty showFlag are left out, so the result
// can be empty even though context.symbols is not.
std::vector<std::string> SymbolChoices(const PageContext& context) {
    if (context.master == nullptr || context.master->GetAllCurrencyInfo().empty()) {
        return context.symbols;
    }
    std::vector<std::string> items;
    for (const auto& record : context.master->GetAllCurrencyInfo()) {
        if (!GetRssText(record->showFlag).empty()) {
            items.push_back(GetRssText(record->currencyPair));
        }
    }
    return items;
}

// Returns null for an entry without a row in the table, such as 16, so the caller has to check. A
// found pointer refers to the static table and need not be freed.
const PageSpec* PageOfEntry(int32_t entry) {
    for (const PageSpec& spec : Specs()) {
        if (spec.entry == entry) {
            return &spec;
        }
    }
    return nullptr;
}

std::vector<int32_t> EntriesWithPages() {
    std::vector<int32_t> entries;
    for (const PageSpec& spec : Specs()) {
        entries.push_back(spec.entry);
    }
    return entries;
}

// Positions follow from the caption width and the row number. With a caption width of 60 the
// control starts at 5 + 60 + 3 = 68, the button at 220 - 2 - 45 = 173, and the control gets 173 -
// 4 - 68 = 101 units. With a width of 90 the control starts at 98 and gets 71.
DialogTemplate TemplateOf(const PageSpec& spec) {
    DialogTemplate page;
    page.id = spec.templateId;
    page.cx = spec.cx;
    page.cy = spec.cy;
    page.fontFace = "MS Shell Dlg";
    page.fontPoints = 8;
    // Every control stays within the chooser's host area, which keeps its width (a wider page
    // is cut off at its right edge): caption, control and "セル参照" share kHostWidth.
    const int32_t controlX = 5 + spec.captionWidth + 3;
    const int32_t buttonX = kHostWidth - 2 - kButtonWidth;
    const int32_t controlWidth = buttonX - 4 - controlX;
    for (size_t i = 0; i < spec.rows.size(); ++i) {
        const PageRow& row = spec.rows[i];
        // Row 0 stands at 3, row 1 at 23 and row 14 at 283; a page with more rows needs a larger
        // cy in its table entry, since the height is not computed from the rows.
        const int32_t y = 3 + static_cast<int32_t>(i) * kRowPitch;
        // A caption with a line break gets 18 units instead of 10 and starts 3 above the row
        // instead of 2 below it. For row 3, at y 63, it covers 60 to 78 and stays clear of the
        // next caption at 85.
        const bool twoLines = std::string(row.caption).find('\n') != std::string::npos;
        page.items.push_back(platform::ui::TemplateItem(-1, ControlKind::Static, 5,
                                                        twoLines ? y - 3 : y + 2, spec.captionWidth,
                                                        twoLines ? 18 : 10, row.caption));
        // The spin button takes its 10 units out of the control's width, so a 101-unit box becomes
        // 91 and the pair still ends before the reference button.
        const int32_t width = row.spin != 0 ? controlWidth - kSpinWidth : controlWidth;
        uint32_t style = platform::ui::kStyleTabStop |
                         (row.disabled ? platform::ui::kStyleDisabled : platform::ui::kStyleNone);
        if (IsCombo(row.kind)) {
            page.items.push_back(platform::ui::TemplateItem(row.control, ControlKind::ComboBox,
                                                            controlX, y, width, 100, style, ""));
        } else {
            if (row.kind == K::Price || row.kind == K::Amount) {
                style |= platform::ui::kStyleRight;
            }
            // Price is left out because its box must accept a decimal point; its characters are
            // restricted by the masked edit instead.
            if (row.kind == K::Amount || row.kind == K::DateTime || row.kind == K::Digits) {
                style |= platform::ui::kStyleNumber;
            }
            page.items.push_back(platform::ui::TemplateItem(row.control, ControlKind::Edit,
                                                            controlX, y, width, 14, style, ""));
        }
        // The spin keeps only the disabled bit of its box's style: both start closed together, and
        // the spin is not a tab stop.
        if (row.spin != 0) {
            DialogItem spin = platform::ui::TemplateItem(row.spin, ControlKind::Custom,
                                                         controlX + width, y, kSpinWidth, 14,
                                                         style & platform::ui::kStyleDisabled, "");
            spin.className = "SpinButton";
            page.items.push_back(spin);
        }
        page.items.push_back(platform::ui::TemplateItem(
            row.button, ControlKind::PushButton, buttonX, y, kButtonWidth, 14,
            platform::ui::kStyleTabStop |
                (row.buttonDisabled ? platform::ui::kStyleDisabled : platform::ui::kStyleNone),
            "セル参照"));
    }
    return page;
}

namespace {

// Creators are registered by control id, so the template and this factory must be built from the
// same spec. The lambdas capture nothing, so the factory does not depend on the spec's lifetime.
// They set the enabled state from the item's style themselves, which lets a row marked disabled in
// the table start closed.
platform::ui::ControlFactory PageFactory(const PageSpec& spec) {
    platform::ui::ControlFactory factory;
    for (const PageRow& row : spec.rows) {
        if (row.kind == K::Price) {
            factory.setCreator(row.control, [](QWidget* parent, const DialogItem& item) {
                auto* edit = new CKXMaskedEdit(parent);
                edit->SetValidChars(std::string_view(kPriceCharacters));
                edit->setMaxLength(static_cast<int>(kPriceLimit));
                edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                edit->setEnabled(!(item.style & platform::ui::kStyleDisabled));
                return edit;
            });
        }
        if (row.spin != 0) {
            factory.setCreator(row.spin, [](QWidget* parent, const DialogItem& item) {
                auto* spin = new platform::ui::SpinButton(parent);
                spin->setEnabled(!(item.style & platform::ui::kStyleDisabled));
                return spin;
            });
        }
    }
    return factory;
}

}  // namespace

ChooserPage::ChooserPage(DialogTemplate page, PageContext& context, QWidget* host,
                         const platform::ui::ControlFactory& factory)
    : TemplateDialog(std::move(page), host, factory), context_(context) {
    makeChildPage(host);
    // The target is read once, at construction, so later selection changes do not move it. Without
    // a host it stays empty, and then pickReference() gives nothing and WriteFormula() returns
    // false.
    if (context_.host != nullptr) {
        target_ = context_.host->activeCell(context_.document);
    }
}

// Gives nothing when there is no picker or target, when the pick is abandoned, or when its text is
// empty; the caller then leaves the row as it was.
std::optional<PickedReference> ChooserPage::pickReference() {
    if (context_.picker == nullptr || !target_) {
        return std::nullopt;
    }
    // The chooser runs modally, and a dialog's hide() ends its modal run: it is hidden as a
    // plain window instead, so that it comes back, still running, with its inputs.
    QWidget* chooser = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (chooser != nullptr) {
        // The qualified call bypasses QDialog's override of setVisible(), which would end the
        // modal loop. A plain hide() or setVisible() would be dispatched to that override.
        chooser->QWidget::setVisible(false);
    }
    std::optional<PickedReference> picked = context_.picker->pick(*target_);
    // The chooser is brought back before the result is examined, so an abandoned pick restores it
    // as well.
    if (chooser != nullptr) {
        chooser->QWidget::setVisible(true);
        chooser->raise();
        chooser->activateWindow();
    }
    if (!picked || picked->text.empty()) {
        return std::nullopt;
    }
    return picked;
}

void ChooserPage::showMessage(const std::string& text) {
    ShowPageMessage(this, text);
}

FunctionPage::FunctionPage(const PageSpec& spec, PageContext& context, QWidget* host)
    : ChooserPage(TemplateOf(spec), context, host, PageFactory(spec)),
      spec_(spec),
      flags_(spec.rows.size(), false) {
    // Called here and not from the base constructor, because a virtual call there would not reach
    // this class, and because the setup needs spec_ and the handlers index flags_, which exist
    // only by now.
    onInitDialog();
}

FunctionPage::~FunctionPage() = default;

QWidget* FunctionPage::widget(size_t row) const {
    return control(spec_.rows[row].control);
}

// For a list this is the text in its edit field, whether chosen, typed or picked; use selected()
// to learn whether it is really a list entry.
std::string FunctionPage::text(size_t row) const {
    QWidget* w = widget(row);
    if (auto* combo = dynamic_cast<QComboBox*>(w)) {
        return combo->currentText().toStdString();
    }
    if (auto* edit = dynamic_cast<QLineEdit*>(w)) {
        return edit->text().toStdString();
    }
    return {};
}

// The masked edit is tested before QLineEdit because it also matches that type, and its text has
// to go through its own setter. Changing an edit's text runs the change handler set up in
// onInitDialog(), which clears the row's reference mark.
void FunctionPage::setText(size_t row, const std::string& value) {
    QWidget* w = widget(row);
    if (auto* combo = dynamic_cast<QComboBox*>(w)) {
        combo->setEditText(QString::fromStdString(value));
    } else if (auto* masked = dynamic_cast<CKXMaskedEdit*>(w)) {
        masked->SetWindowText(value);
    } else if (auto* edit = dynamic_cast<QLineEdit*>(w)) {
        edit->setText(QString::fromStdString(value));
    }
}

// A list loses both its index and its text, so afterwards selected() gives -1 and text() gives an
// empty string.
void FunctionPage::empty(size_t row) {
    if (auto* combo = dynamic_cast<QComboBox*>(widget(row))) {
        combo->setCurrentIndex(-1);
        combo->setEditText({});
    } else {
        setText(row, {});
    }
}

// Use this instead of enabling the control directly; otherwise the spin button could still step a
// closed box.
void FunctionPage::enable(size_t row, bool on) {
    widget(row)->setEnabled(on);
    if (spec_.rows[row].spin != 0) {
        control(spec_.rows[row].spin)->setEnabled(on);
    }
}

// Setting the index from code does not emit QComboBox::activated, so chosen() and couple() do not
// run for this row. That lets couple() set a partner row without the partner setting the first one
// back.
void FunctionPage::select(size_t row, int32_t index) {
    if (auto* combo = dynamic_cast<QComboBox*>(widget(row))) {
        combo->setCurrentIndex(index);
        if (index < 0) {
            combo->setEditText({});
        }
    }
}

int32_t FunctionPage::selected(size_t row) const {
    auto* combo = dynamic_cast<QComboBox*>(widget(row));
    // setEditText() changes the text but leaves the index, so the index alone is not enough. With
    // 買 chosen and B3 picked over it, the index is still 0, yet the texts differ and the result is
    // -1.
    if (combo == nullptr || combo->currentIndex() < 0 ||
        combo->itemText(combo->currentIndex()) != combo->currentText()) {
        return -1;  // nothing chosen, or the user typed over the entry
    }
    return combo->currentIndex();
}

void FunctionPage::fill(size_t row, Filler filler, int32_t initial) {
    auto* combo = dynamic_cast<QComboBox*>(widget(row));
    if (combo == nullptr) {
        return;
    }
    combo->clear();
    std::vector<std::string> items =
        filler == F::Symbol ? SymbolChoices(context_) : FillerItems(filler);
    for (const std::string& item : items) {
        combo->addItem(QString::fromStdString(item));
    }
    // A start position beyond the list becomes -1, no choice. An empty symbol list with start 0
    // therefore stays blank, while 買/売 with start 1 begins at 売.
    select(row, initial < static_cast<int32_t>(items.size()) ? initial : -1);
}

void FunctionPage::onInitDialog() {
    for (size_t i = 0; i < spec_.rows.size(); ++i) {
        const PageRow& row = spec_.rows[i];
        QWidget* w = widget(i);
        if (auto* combo = dynamic_cast<QComboBox*>(w)) {
            combo->setEditable(true);
            // The lists are editable so that a cell reference can stand in them. NoInsert keeps
            // Enter from adding the typed text as an item, which would upset the positions that
            // couple() and buildCall() rely on.
            combo->setInsertPolicy(QComboBox::NoInsert);
            fill(i, row.filler, row.initial);
            // Only a list entry the user chooses clears the flag; typing over the text keeps it.
            connect(combo, &QComboBox::activated, this, [this, i] { chosen(i); });
        } else if (auto* edit = dynamic_cast<QLineEdit*>(w)) {
            const int limit = LimitOf(row);
            if (limit > 0) {
                edit->setMaxLength(limit);
            }
            if (row.kind == K::CloseCell || row.kind == K::DoneCell) {
                // textEdited is emitted for the user's typing but not for setText(), so the
                // handler does not trigger itself. The cursor is put back because setText() moves
                // it to the end, which would disturb typing in the middle of a reference.
                connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
                    const int at = edit->cursorPosition();
                    edit->setText(typed.toUpper());
                    edit->setCursorPosition(at);
                });
            } else {
                // A picked reference lifts the box's input rules (characters, validator,
                // length) so that it can stand there and be edited; they come back once the
                // text keeps them again. What the user adds keeps them all along.
                TypedCharacters::Install(
                    edit, row.kind == K::Price ? kPriceCharacters : kDigitCharacters);
                auto* masked = dynamic_cast<CKXMaskedEdit*>(edit);
                // Remembered now because pickFor() removes the validator from the box;
                // setValidator(nullptr) does not delete it, so the handler can put this same one
                // back.
                const QValidator* validator = edit->validator();
                connect(edit, &QLineEdit::textChanged, this,
                        [this, i, edit, masked, validator, limit] {
                            // Whatever changes the text ends its standing as a picked reference:
                            // editing B3 to B4 by hand makes buildCall() treat the row as literal
                            // text. pickFor() therefore sets the mark only after it has set the
                            // text.
                            flags_[i] = false;
                            const QString now = edit->text();
                            // isDigit() also accepts digits of other scripts, such as full-width
                            // ones, hence the ASCII test. Empty text passes this check and the
                            // price check, so clearing the box restores its rules.
                            const bool digits = std::all_of(now.begin(), now.end(), [](QChar c) {
                                return c.isDigit() && c.unicode() < 128;
                            });
                            const bool price = std::all_of(now.begin(), now.end(), [](QChar c) {
                                return (c.isDigit() && c.unicode() < 128) || c == '.';
                            });
                            if (masked != nullptr && price) {
                                masked->SetValidChars(std::string_view(kPriceCharacters));
                            }
                            if (validator != nullptr && digits && edit->validator() == nullptr) {
                                edit->setValidator(validator);
                            }
                            // setMaxLength() cuts text that is too long, so the limit returns only
                            // once the text fits. In a price box, limited to 8, Sheet2!B3 has 9
                            // characters and is left whole.
                            if (limit > 0 && now.size() <= limit) {
                                edit->setMaxLength(limit);
                            }
                        });
            }
        }
        if (row.spin != 0) {
            auto* spin = dynamic_cast<platform::ui::SpinButton*>(control(row.spin));
            if (spin != nullptr) {
                spin->setRange(0, row.kind == K::Price ? 1215752191 : 99999);
                // The spin's own position is ignored: the new value is worked out from the text in
                // the box, so a step starts from whatever was last typed there.
                spin->setOnDelta([this, i](int32_t, int32_t delta) {
                    stepPrice(i, delta);
                    return true;
                });
            }
        }
    }
    if (spec_.coupling == Coupling::Modify) {
        // fill() has already selected the first item, 価格, but without emitting activated, so the
        // rule has to be run by hand. The other pages start from the disabled flags in their table
        // rows.
        couple(0);  // the modification's rule holds from the start
    }
}

void FunctionPage::stepPrice(size_t row, int32_t delta) {
    const PageRow& spec = spec_.rows[row];
    if (spec.kind == K::Amount) {
        setText(row, GetSpinAmountText(text(row), delta));
        return;
    }
    std::string product;
    if (!spec_.rows.empty() && spec_.rows[0].filler == F::Symbol) {
        // A picked symbol shows a reference such as B3, which names no product, so the cell value
        // remembered at the pick is used instead. It is not read again if the cell changes later.
        // Pages whose first row is not a symbol list, such as FXMODIFYORDER, pass an empty
        // product.
        product = flags_[0] ? productValue_ : text(0);
    }
    // An empty master stands in when the context has none, so the price step can still be called
    // with a valid reference.
    static const CMasterManager noMaster;
    const CMasterManager& master = context_.master != nullptr ? *context_.master : noMaster;
    setText(row, GetSpinPriceText(master, product, text(row), delta, kPriceLimit));
}

void FunctionPage::onCommand(int32_t id) {
    for (size_t i = 0; i < spec_.rows.size(); ++i) {
        if (spec_.rows[i].button == id) {
            pickFor(i);
            return;
        }
    }
    // Enter and Esc inside a page do nothing: only the chooser's buttons act.
}

// couple() is not run here: a reference in a list gives no index to decide by, so the dependent
// rows keep their state.
void FunctionPage::pickFor(size_t row) {
    std::optional<PickedReference> picked = pickReference();
    if (!picked) {
        return;
    }
    const PageRow& spec = spec_.rows[row];
    std::string text = picked->text;
    // The completion cell is kept without a sheet name: Sheet2!B3 becomes B3. The other kinds,
    // including the close-condition cell, keep it.
    if (spec.kind == K::DoneCell) {
        if (const size_t bang = text.find('!'); bang != std::string::npos) {
            text.erase(0, bang + 1);
        }
    }
    if (auto* edit = dynamic_cast<QLineEdit*>(widget(row));
        edit != nullptr && spec.kind != K::CloseCell && spec.kind != K::DoneCell) {
        // A reference may stand in a price, number or date box: its input rules are lifted
        // until the text keeps them again (the text-change handler).
        if (auto* masked = dynamic_cast<CKXMaskedEdit*>(edit)) {
            // The mask, validator and length must be lifted before setText() below, or a reference
            // such as Sheet2!B3 could be refused or cut. 32767 is QLineEdit's default maximum
            // length.
            masked->SetValidChars(std::nullopt);
        }
        edit->setValidator(nullptr);
        edit->setMaxLength(32767);
    }
    setText(row, text);
    // The mark has to follow setText(), whose change handler clears it. The two cell kinds need no
    // mark, since buildCall() parses them as references in any case.
    if (spec.kind != K::CloseCell && spec.kind != K::DoneCell) {
        flags_[row] = true;
    }
    if (spec.filler == F::Symbol) {
        // Kept for stepPrice(), which needs the product itself and not the address of its cell.
        productValue_ = picked->value;
    }
}

// Runs when the user picks an item from a list. Such an item is literal text, so an earlier
// reference mark is dropped before the dependent rows are adjusted.
void FunctionPage::chosen(size_t row) {
    flags_[row] = false;
    couple(row);
}

// The row numbers below are positions in the page's table entry. The index is read once at the
// start, before other rows change, and is -1 when the text is not the selected item. Closed boxes
// matter too: buildCall() reads them like open ones, so emptying a box is what makes its argument
// blank.
void FunctionPage::couple(size_t row) {
    const PageRow& spec = spec_.rows[row];
    const int32_t index = selected(row);
    // Serves lists of two items that must differ: 0 sets the other to 1, and 1 sets it to 0. Both
    // marks are cleared because both rows now hold list text, even if the other one held a picked
    // reference.
    auto opposite = [&](size_t other) {
        if (index >= 0) {
            select(other, index == 0 ? 1 : 0);
        }
        flags_[row] = false;
        flags_[other] = false;
    };
    // An expiry list: 日時指定 opens the date-time box below it; any other kind empties and
    // closes it (the If leg of the IfDone page keeps its text while closed).
    if (spec.filler == F::Expiry && row + 1 < spec_.rows.size() &&
        spec_.rows[row + 1].kind == K::DateTime) {
        // The index test makes sure that the text is the chosen entry and was not typed over
        // another one. The branch returns before the switch, so expiry rows followed by a
        // date-time row behave alike under the different couplings, apart from the exception
        // below.
        const bool dated = text(row) == kDateTimeChoice && index >= 0;
        enable(row + 1, dated);
        if (!dated && !(spec_.coupling == Coupling::IfDone && row == 5)) {
            empty(row + 1);
        }
        return;
    }
    // A leg's execution condition: price, trigger, expiry (two or four kinds) and date-time.
    auto leg = [&](size_t price, size_t trigger, size_t expiry, size_t dateTime) {
        if (index < 0) {
            return;
        }
        // Index 0 opens the price only, 1 the trigger only, and 2, トリガ(指値), both. A box that
        // closes is emptied, so no old price is left in the formula.
        const bool limit = index == 0 || index == 2;
        const bool stop = index == 1 || index == 2;
        enable(price, limit);
        if (!limit) {
            empty(price);
        }
        enable(trigger, stop);
        if (!stop) {
            empty(trigger);
        }
        enable(expiry, true);
        // With both prices in use the expiry list shrinks to 当日 and 今週末, so 日時指定 cannot be chosen.
        // The other kinds get the full four items back through fill().
        if (index == 2) {
            auto* combo = dynamic_cast<QComboBox*>(widget(expiry));
            combo->clear();
            combo->addItems({"当日", "今週末"});
            select(expiry, 0);
        } else {
            fill(expiry, F::Expiry, 0);
        }
        // The expiry has just been set back to its first item, 当日, so a date entered earlier no
        // longer applies and its box closes.
        empty(dateTime);
        enable(dateTime, false);
    };
    switch (spec_.coupling) {
        case Coupling::OneOrder:
            if (row == 3 && index >= 0) {
                // Traced by choice: 指値 opens the price only; 成行 closes both prices and the expiry;
                // トリガ opens the trigger price and the trailing choice; トリガ(指値) opens both prices
                // and offers two expiry kinds.
                const std::string chosen = text(3);
                const bool market = chosen == "成行";
                const bool trigger = chosen == "トリガ";
                const bool stopLimit = chosen == "トリガ(指値)";
                enable(4, !market && !trigger);  // 注文価格
                if (market || trigger) {
                    empty(4);
                }
                enable(5, trigger || stopLimit);  // トリガ価格
                if (!(trigger || stopLimit)) {
                    empty(5);
                }
                if (trigger) {  // トレール: 無 chosen, 値幅 closed with its text
                    // Index 1 is 無, so the width in row 7 stays closed until the user chooses 有,
                    // which the branch for row 6 handles.
                    select(6, 1);
                    enable(6, true);
                    enable(7, false);
                } else {
                    select(6, -1);
                    enable(6, false);
                    empty(7);
                    enable(7, false);
                }
                if (market) {
                    // Index -1 also clears the text, so the closed expiry of a market order gives
                    // a blank argument and not the last choice.
                    select(8, -1);
                    enable(8, false);
                } else if (stopLimit) {
                    auto* combo = dynamic_cast<QComboBox*>(widget(8));
                    combo->clear();
                    combo->addItems({"当日", "今週末"});
                    select(8, 0);
                    enable(8, true);
                } else {
                    fill(8, F::Expiry, 0);
                    enable(8, true);
                }
                empty(9);
                enable(9, false);
            } else if (row == 6 && index >= 0) {
                // Index 0 is 有. Choosing 無 closes the width and empties it.
                const bool trail = index == 0;
                enable(7, trail);
                if (!trail) {
                    empty(7);
                }
            }
            break;
        case Coupling::Oco:
            if (row == 3 || row == 5) {
                // The two OCO legs must have different conditions: choosing 指値 for OCO1 sets OCO2
                // to トリガ, and the other way round.
                opposite(row == 3 ? 5 : 3);
            }
            break;
        case Coupling::IfDone:
            if (row == 1 || row == 7) {
                // Rows 1 and 7 are the sides of the If and Done orders; 買 for one sets 売 for the
                // other, since the second order closes what the first one opens.
                opposite(row == 1 ? 7 : 1);
            } else if (row == 2) {
                leg(3, 4, 5, 6);
            } else if (row == 8) {
                leg(9, 10, 11, 12);
            }
            break;
        case Coupling::IfDoneOco:
            // The first eight rows match the IfDone page, so the sides and the If leg use the same
            // numbers. Rows 8 and 9 differ: here they are the two OCO conditions, which exclude
            // each other.
            if (row == 1 || row == 7) {
                opposite(row == 1 ? 7 : 1);
            } else if (row == 8 || row == 9) {
                opposite(row == 8 ? 9 : 8);
            } else if (row == 2) {
                leg(3, 4, 5, 6);
            }
            break;
        case Coupling::Modify:
            if (row == 0 && index >= 0) {
                // The items are 価格, 数量, 価格&数量 and 有効期限. Index 2 opens both price and amount, while
                // 3 closes and empties both and opens the expiry alone.
                const bool price = index == 0 || index == 2;
                const bool amount = index == 1 || index == 2;
                enable(3, price);
                if (!price) {
                    empty(3);
                }
                enable(4, amount);
                if (!amount) {
                    empty(4);
                }
                // Each change of the modification sets the expiry back to 当日. This does not run
                // the expiry rule above, so the date-time box is closed separately.
                select(5, 0);
                enable(5, index == 3);
                enable(6, false);  // closed without emptying
            }
            break;
        case Coupling::None:
            break;
    }
}

// Each row gives one argument in table order, blank ones included, so later arguments keep their
// places; a page without rows, such as FXREFRESH, gives a call with none. The first reference that
// cannot be read shows a message and ends the build without a result, so nothing is written.
std::optional<FunctionCall> FunctionPage::buildCall() {
    FunctionCall call{spec_.function, {}};
    for (size_t i = 0; i < spec_.rows.size(); ++i) {
        const PageRow& row = spec_.rows[i];
        const std::string value = text(i);
        std::string caption = row.caption;
        // Messages use the caption up to its line break, so the name stays on one line with the
        // rest of the sentence.
        if (const size_t cut = caption.find('\n'); cut != std::string::npos) {
            caption = caption.substr(0, cut);
        }
        if (row.kind == K::CloseCell || row.kind == K::DoneCell) {
            // Spaces and tabs count as blank here, and a blank cell row becomes an empty argument.
            // Other unmarked rows pass an empty literal instead.
            if (value.find_first_not_of(" \t") == std::string::npos) {
                call.arguments.push_back(CallArgument::Empty());
                continue;
            }
            auto reference = platform::sheet::ParseReferenceText(value);
            if (!reference) {
                ShowPageMessage(this, caption + "にはセルまたはセル範囲を入力してください。");
                return std::nullopt;
            }
            call.arguments.push_back(*reference);
            continue;
        }
        // The text is parsed again because a list keeps its mark while the user types over it, so
        // it may no longer be the reference that was picked.
        if (flags_[i]) {
            auto reference = platform::sheet::ParseReferenceText(value);
            if (!reference) {
                ShowPageMessage(this,
                                caption + "のセル参照を読めません。セルを選び直してください。");
                return std::nullopt;
            }
            call.arguments.push_back(*reference);
            continue;
        }
        const int32_t index = selected(i);
        // 表示 is written as "1" and 非表示 as "0". Text typed over the list has index -1 and is passed
        // on as it stands.
        if (row.kind == K::Show && index >= 0) {
            call.arguments.push_back(CallArgument::Literal(index == 0 ? "1" : "0"));
        } else {
            call.arguments.push_back(CallArgument::Literal(value));
        }
    }
    return call;
}

// Returns true only when the host has accepted the formula; after false the page keeps its inputs
// for another try. A missing target or host fails without a message, an unreadable reference has
// already been reported by buildCall(), and a refusal by the host is reported here.
bool FunctionPage::WriteFormula() {
    if (!target_ || context_.host == nullptr) {
        return false;
    }
    auto call = buildCall();
    if (!call) {
        return false;
    }
    if (!context_.host->writeFormulaNow(*target_, *call)) {
        ShowPageMessage(this,
                        "数式をセルに入力できませんでした。セルが保護されていないか、"
                        "シートが残っているかを確認してください。");
        return false;
    }
    return true;
}

}  // namespace rss::input
