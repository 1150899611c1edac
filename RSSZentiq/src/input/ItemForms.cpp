/*
 * Runs the chooser pages whose functions return named items: a form is a row of the static table
 * in Forms(), and its dialog layout, control creators and behaviour all come from that row. The
 * constructor builds the controls and fills them; after that, picks and edits keep flags_ and
 * picked_ in step with what the controls show, both indexed like the spec's fields. On writing,
 * the controls are read into head values, the head goes into an ItemRequest, the request is
 * expanded into formulas, and the host receives them in one call. A step that fails ends the write
 * with false.
 */
#include "input/ItemForms.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cstdio>

#include "KXBizManager/addin/AddinChannel.h"
#include "RSSZentiq/core/AddinText.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/MarketFormHeads.h"
#include "input/FunctionChooser.h"
#include "platform/sheet/SheetHost.h"

namespace rss::input {

using platform::sheet::CallArgument;
using platform::sheet::FunctionCall;
using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::DialogTemplate;
using platform::ui::TemplateItem;

namespace {

constexpr int32_t kFormRowPitch = 20;  // dialog units from one row to the next
// The column layout uses this width, not the spec's cx. Entries 18 and 20 are wider (230 and 240),
// so their extra units stay empty on the right.
constexpr int32_t kFormWidth = 220;
constexpr int32_t kFormCaptionX = 5;
constexpr int32_t kFormCaptionWidth = 64;
// The columns follow from each other: controls start at 5 + 64 + 3 = 72, buttons at 220 - 2 - 45 =
// 173, which leaves 173 - 4 - 72 = 97 units for a control. Changing the caption width therefore
// moves and resizes the controls.
constexpr int32_t kFormControlX = kFormCaptionX + kFormCaptionWidth + 3;
constexpr int32_t kFormButtonWidth = 45;
constexpr int32_t kFormButtonX = kFormWidth - 2 - kFormButtonWidth;
constexpr int32_t kFormControlWidth = kFormButtonX - 4 - kFormControlX;
constexpr int32_t kSublabelWidth = 22;
// Counts characters, not a numeric maximum. It is both the text limit of a Digits field and the
// test for when that limit may return after a picked reference.
constexpr int kFormNumberLimit = 10;
constexpr const char* kFormDateFormat = "yyyy/MM/dd";
constexpr const char* kListClass = "ItemList";
constexpr const char* kDateClass = "DatePicker";

using FF = FormField;
using FK = FieldKind;
using FL = FieldList;

// The table is built on first use and lives until the program ends, so pointers and references
// into it stay valid. Control ids repeat between forms (1316 is a button in entry 20 and a combo
// in entry 21), which works because they are looked up within one page; inside a form they must be
// unique. The order of fields is both the row order on the page and the order of the head values.
const std::vector<ItemFormSpec>& Forms() {
    static const std::vector<ItemFormSpec> forms = {
        {1,
         107,
         "FXPRODUCTINFO",
         220,
         157,
         {FF{"商品", nullptr, FK::List, 1146, 1145, FL::Product}},
         {1360, 1142, 1361, 1403, 1404, 1358, 1359},
         true,
         {},
         ItemPlacement::DirectionPlacement},
        {2,
         2012,
         "FXMARKETINFO",
         220,
         196,
         {FF{"商品", nullptr, FK::List, 1164, 1166, FL::Product}},
         {1405, 1165, 1406, 1407, 1408, 1162, 1163},
         true,
         {},
         ItemPlacement::DirectionPlacement},
        {3,
         2013,
         "FXHISTORICALRATEDATA",
         220,
         204,
         {FF{"商品", nullptr, FK::List, 1169, 1170, FL::Product},
          FF{"サマリ種別", nullptr, FK::List, 1172, 1175, FL::SummaryType},
          FF{"レート種別", nullptr, FK::List, 1173, 1176, FL::RateType}},
         {1409, 1171, 1410, 1411, 1412},
         true,
         {},
         ItemPlacement::TablePlacement,
         1167,
         1168},
        {4,
         2037,
         "FXHISTORICALRATEDATAAUTO",
         220,
         225,
         {FF{"商品", nullptr, FK::List, 1507, 1508, FL::Product},
          FF{"サマリ種別", nullptr, FK::List, 1509, 1510, FL::SummaryType},
          FF{"レート種別", nullptr, FK::List, 1511, 1512, FL::RateType},
          FF{"更新間隔", nullptr, FK::List, 1179, 1180, FL::Interval}},
         {1518, 1519, 1520, 1521, 1522},
         true,
         {},
         ItemPlacement::TablePlacement,
         1523,
         1524,
         true,
         true,
         true},
        {5,
         2029,
         "FXMARKETINFO2",
         220,
         209,
         {FF{"商品", nullptr, FK::List, 1362, 1363, FL::Symbol},
          FF{"対象日付", "FROM", FK::Date, 1364, 1369}, FF{"～", "TO", FK::Date, 1365, 1370}},
         {1413, 1366, 1414, 1415, 1416},
         true,
         {},
         ItemPlacement::TablePlacement,
         1367,
         1368},
        {6,
         2038,
         "FXMARKETINFO2AUTO",
         220,
         225,
         {FF{"商品", nullptr, FK::List, 1525, 1526, FL::Symbol},
          FF{"対象日付", "FROM", FK::Date, 1527, 1528}, FF{"～", "TO", FK::Date, 1529, 1530},
          FF{"更新間隔", nullptr, FK::List, 1538, 1539, FL::Interval}},
         {1531, 1532, 1533, 1534, 1535},
         true,
         {},
         ItemPlacement::TablePlacement,
         1536,
         1537,
         true,
         true,
         true},
        {16,
         109,
         "FXORDERINFO",
         220,
         320,
         {FF{"商品", nullptr, FK::List, 1148, 1152, FL::Symbol},
          FF{"注文受付番号", nullptr, FK::Digits, 1149, 1153},
          FF{"新規決済", nullptr, FK::List, 1559, 1560, FL::NewClose},
          FF{"売買", nullptr, FK::List, 1557, 1558, FL::BuySell}},
         {1417, 1150, 1418, 1419, 1420},
         true,
         {},
         ItemPlacement::TablePlacement,
         1151,
         1154},
        {17,
         2040,
         "FXRELAYORDERINFO",
         220,
         234,
         {FF{"商品", nullptr, FK::List, 1563, 1564, FL::Symbol},
          FF{"連続注文番号", nullptr, FK::Digits, 1561, 1562},
          FF{"売買", nullptr, FK::List, 1572, 1573, FL::BuySell}},
         {1565, 1566, 1567, 1568, 1569},
         true,
         {},
         ItemPlacement::TablePlacement,
         1570,
         1571},
        {18,
         2039,
         "FXORDERINFODETAIL",
         230,
         226,
         {FF{"注文受付番号", nullptr, FK::Digits, 1548, 1549},
          FF{"表示区分", nullptr, FK::List, 1546, 1547, FL::Category}},
         {1550, 1551, 1552, 1553, 1554},
         false,
         {},
         ItemPlacement::TablePlacement,
         1555,
         1556},
        {19,
         110,
         "FXPOSITIONINFO",
         220,
         203,
         {FF{"商品", nullptr, FK::List, 1155, 1159, FL::Symbol},
          FF{"売買", nullptr, FK::List, 1156, 1160, FL::BuySell}},
         {1421, 1157, 1422, 1423, 1424},
         true,
         {},
         ItemPlacement::TablePlacement,
         1158,
         1161,
         false},
        {20,
         111,
         "FXORDERHISTORYINFO",
         240,
         367,
         {FF{"商品", nullptr, FK::List, 1305, 1312, FL::Symbol},
          FF{"注文状況", nullptr, FK::List, 1306, 1313, FL::OrderStatus},
          FF{"新規決済", nullptr, FK::List, 1561, 1562, FL::NewClose},
          FF{"売買", nullptr, FK::List, 1559, 1560, FL::BuySell},
          FF{"注文受付日付", "FROM", FK::Date, 1308, 1316}, FF{"～", "TO", FK::Date, 1309, 1317}},
         {1425, 1310, 1426, 1427, 1428},
         true,
         {},
         ItemPlacement::TablePlacement,
         1311,
         1315},
        {21,
         112,
         "FXEXECUTIONHISTORYINFO",
         220,
         291,
         {FF{"商品", nullptr, FK::List, 1316, 1323, FL::Symbol},
          FF{"新規決済", nullptr, FK::List, 1317, 1324, FL::NewClose},
          FF{"売買", nullptr, FK::List, 1318, 1325, FL::BuySell},
          FF{"約定日付", "FROM", FK::Date, 1319, 1327}, FF{"～", "TO", FK::Date, 1320, 1328}},
         {1429, 1321, 1430, 1431, 1432},
         true,
         {},
         ItemPlacement::TablePlacement,
         1322,
         1326},
        {22,
         2027,
         "FXMARGININFO",
         220,
         190,
         {},
         {1433, 1290, 1434, 1435, 1436, 1291, 1292},
         true,
         {},
         ItemPlacement::DirectionPlacement},
    };
    return forms;
}

// The position of a name here is the category number given to CategoryItems, so the two must be
// reordered together.
const std::vector<std::string> kCategories = {"決済相手情報", "親注文情報", "子注文情報", "履歴"};

// The fixed entries of a combo. A leading blank entry lets the field be left empty, and as entry 0
// it is also the one selected at open. Symbol and Product return nothing here because their
// entries depend on the page context; onInitDialog gets them from SymbolChoices.
std::vector<std::string> FieldEntries(FieldList list) {
    switch (list) {
        case FL::BuySell:
            return {"", "買", "売"};
        case FL::NewClose:
            return {"", "新規", "決済"};
        case FL::OrderStatus:
            return {"", "待機中", "有効", "取消済", "約定済", "取消中", "変更中", "注文中"};
        case FL::Category:
            return kCategories;
        case FL::SummaryType:
            return {kSummaryTypes.begin(), kSummaryTypes.end()};
        case FL::RateType:
            return {kRateTypes.begin(), kRateTypes.end()};
        case FL::Interval:
            return {kUpdateIntervals.begin(), kUpdateIntervals.end()};
        case FL::None:
        case FL::Symbol:
        case FL::Product:
            break;
    }
    return {};
}

// The rows below the fields: the item-cell row, the direction radios, the display start.
int32_t RowsBelowList(const ItemFormSpec& spec) {
    // Must agree with the rows TemplateOf really places under the list, since the list's height is
    // what remains after them. Entry 3 has no direction row but a display start, so 1 + 0 + 1 = 2.
    return 1 + (spec.placement == ItemPlacement::DirectionPlacement ? 1 : 0) +
           (spec.displayEdit != 0 ? 1 : 0);
}

int32_t ItemListTop(const ItemFormSpec& spec) {
    return 3 + static_cast<int32_t>(spec.fields.size()) * kFormRowPitch;
}

int32_t ItemListHeight(const ItemFormSpec& spec) {
    // The list takes the height left between the fields and the rows below. For entry 3, with
    // three fields and cy 204, the top is 3 + 3 * 20 = 63 and the height 204 - 63 - 2 * 20 - 4 =
    // 97. The floor of 36 is not reached by the forms in the table; a form that did reach it would
    // have its lower rows pushed down past this calculation.
    return std::max(36, spec.cy - ItemListTop(spec) - RowsBelowList(spec) * kFormRowPitch - 4);
}

}  // namespace

// Takes the index of the chosen category entry. An index outside 0 to 3 gives no items, and
// fillItems then hides the list.
std::vector<std::string> CategoryItems(int32_t category) {
    switch (category) {
        case 0:
            return {"決済相手約定日時", "決済相手売買", "当初建玉数量",
                    "決済済数量",       "未発注残",     "決済相手約定価格"};
        case 1:
        // Parent and child orders offer the same items.
        case 2:
            return {"注文受付日時", "注文受付番号", "注文状況", "注文手法", "商品",
                    "売買",         "新規決済",     "執行条件", "価格",     "発注中数量",
                    "トレール値幅", "トリガ価格",   "期限",     "約定数量"};
        case 3:
            return {"注文受付番号", "更新日時", "イベント", "注文状況", "価格",
                    "発注数量",     "約定累計", "約定価格", "失効数量", "期限"};
        default:
            return {};
    }
}

// Null means the entry has no form here, as with 7 to 15. The pointer refers to the static table,
// so the caller must not free it.
const ItemFormSpec* ItemFormOfEntry(int32_t entry) {
    for (const ItemFormSpec& spec : Forms()) {
        if (spec.entry == entry) {
            return &spec;
        }
    }
    return nullptr;
}

std::vector<int32_t> ItemFormEntries() {
    std::vector<int32_t> entries;
    for (const ItemFormSpec& spec : Forms()) {
        entries.push_back(spec.entry);
    }
    return entries;
}

// Computes the page from the spec instead of storing coordinates. Items are appended in tab order,
// so moving a push_back changes the keyboard order and can also change which radio buttons belong
// together.
DialogTemplate TemplateOf(const ItemFormSpec& spec) {
    DialogTemplate page;
    page.id = spec.templateId;
    page.cx = spec.cx;
    page.cy = spec.cy;
    page.fontFace = "MS Shell Dlg";
    page.fontPoints = 8;
    const uint32_t tab = platform::ui::kStyleTabStop;
    // Puts a reference button into the right-hand column at the given row; extra styles, such as
    // disabled, are added to the tab stop.
    auto button = [&](int32_t id, int32_t y, uint32_t style = 0) {
        page.items.push_back(TemplateItem(id, ControlKind::PushButton, kFormButtonX, y,
                                          kFormButtonWidth, 14, tab | style, "セル参照"));
    };
    for (size_t i = 0; i < spec.fields.size(); ++i) {
        const FormField& field = spec.fields[i];
        const int32_t y = 3 + static_cast<int32_t>(i) * kFormRowPitch;
        page.items.push_back(TemplateItem(-1, ControlKind::Static, kFormCaptionX, y + 2,
                                          kFormCaptionWidth, 10, field.caption));
        switch (field.kind) {
            case FK::List:
                page.items.push_back(TemplateItem(field.control, ControlKind::ComboBox,
                                                  kFormControlX, y, kFormControlWidth, 100, tab,
                                                  ""));
                break;
            case FK::Digits:
                page.items.push_back(TemplateItem(field.control, ControlKind::Edit, kFormControlX,
                                                  y, kFormControlWidth, 14,
                                                  tab | platform::ui::kStyleNumber, ""));
                break;
            case FK::Date: {
                int32_t x = kFormControlX;
                int32_t width = kFormControlWidth;
                // The sublabel takes its room from the date control, not from the caption: the
                // control moves from 72 to 96 and shrinks from 97 to 73 units, so its right edge
                // stays in line with the other rows.
                if (field.sublabel != nullptr) {
                    page.items.push_back(TemplateItem(-1, ControlKind::Static, x, y + 2,
                                                      kSublabelWidth, 10, field.sublabel));
                    x += kSublabelWidth + 2;
                    width -= kSublabelWidth + 2;
                }
                // A custom item has no built-in control kind; the creator that FormFactory
                // registers under the same id makes the widget.
                DialogItem date =
                    TemplateItem(field.control, ControlKind::Custom, x, y, width, 14, tab, "");
                date.className = kDateClass;
                page.items.push_back(date);
                break;
            }
        }
        button(field.button, y);
    }
    const ItemSelectionIds& ids = spec.items;
    const int32_t listTop = ItemListTop(spec);
    const int32_t listHeight = ItemListHeight(spec);
    // The group style opens the item radios' group, which runs on to the next item with that
    // style. The item-cell radio has to be added before the direction radios for this reason.
    page.items.push_back(TemplateItem(ids.listRadio, ControlKind::RadioButton, kFormCaptionX,
                                      listTop + 1, kFormCaptionWidth, 12,
                                      tab | platform::ui::kStyleGroup, "取得項目"));
    // No button stands beside the list, so it runs on through the button column: 220 - 2 - 72 =
    // 146 units wide.
    DialogItem list = TemplateItem(ids.list, ControlKind::Custom, kFormControlX, listTop,
                                   kFormWidth - 2 - kFormControlX, listHeight, tab, "");
    list.className = kListClass;
    page.items.push_back(list);
    // The direction radios go with the list, right below it; the item-cell row follows. In the
    // tab order they come after the item-cell radio, which stays in the item radios' group.
    const bool direction = spec.placement == ItemPlacement::DirectionPlacement;
    const int32_t directionY = listTop + listHeight + 4;
    // The direction row, where there is one, pushes the item-cell row down by one pitch. In entry
    // 1 the list starts at 23 and is 90 high, so the directions are at 117 and the item-cell row
    // at 137.
    int32_t y = directionY + (direction ? kFormRowPitch : 0);
    page.items.push_back(TemplateItem(ids.cellRadio, ControlKind::RadioButton, kFormCaptionX, y + 1,
                                      kFormCaptionWidth, 12, tab, "取得項目セル"));
    if (direction) {
        page.items.push_back(TemplateItem(ids.horizontalRadio, ControlKind::RadioButton,
                                          kFormControlX, directionY + 1, 50, 12,
                                          tab | platform::ui::kStyleGroup, "横方向"));
        page.items.push_back(TemplateItem(ids.verticalRadio, ControlKind::RadioButton,
                                          kFormControlX + 55, directionY + 1, 50, 12, tab,
                                          "縦方向"));
    }
    // Starts disabled together with its button because the page opens in list mode; setListMode
    // switches both from then on.
    page.items.push_back(TemplateItem(ids.cellEdit, ControlKind::Edit, kFormControlX, y,
                                      kFormControlWidth, 14, tab | platform::ui::kStyleDisabled,
                                      ""));
    button(ids.cellButton, y, platform::ui::kStyleDisabled);
    if (spec.displayEdit != 0) {
        y += kFormRowPitch;
        page.items.push_back(TemplateItem(-1, ControlKind::Static, kFormCaptionX, y + 2,
                                          kFormCaptionWidth, 10, "表示開始セル"));
        page.items.push_back(TemplateItem(spec.displayEdit, ControlKind::Edit, kFormControlX, y,
                                          kFormControlWidth, 14, tab, ""));
        button(spec.displayButton, y);
    }
    return page;
}

namespace {

// A date picker that can show a picked reference as its text until a date is chosen.
class DatePicker final : public QDateEdit {
public:
    explicit DatePicker(QWidget* parent) : QDateEdit(QDate::currentDate(), parent) {
        setCalendarPopup(true);
        setDisplayFormat(kFormDateFormat);
    }
    // Shows text in place of the date; an empty text shows the date again.
    void showText(const QString& text) {
        // The text is stored before the line edit is set, because textFromDateTime reads it: with
        // an empty text the call below yields the formatted date again.
        shown_ = text;
        lineEdit()->setText(shown_.isEmpty() ? textFromDateTime(dateTime()) : shown_);
    }

protected:
    // Qt asks this function for the text whenever it redraws the date, so without the override a
    // redraw would replace the shown reference with the date.
    QString textFromDateTime(const QDateTime& value) const override {
        return shown_.isEmpty() ? QDateEdit::textFromDateTime(value) : shown_;
    }

private:
    QString shown_;
};

// Supplies the widgets that the template's control kinds can't: the item list and the date
// pickers. It goes into the base class constructor, since the page looks its controls up right
// after that constructor returns.
platform::ui::ControlFactory FormFactory(const ItemFormSpec& spec) {
    platform::ui::ControlFactory factory;
    factory.setCreator(spec.items.list, [](QWidget* parent, const DialogItem&) {
        auto* list = new QListWidget(parent);
        // Several items can be selected at once; buildRequest collects all the selected rows.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return list;
    });
    for (const FormField& field : spec.fields) {
        if (field.kind == FK::Date) {
            factory.setCreator(field.control, [](QWidget* parent, const DialogItem&) {
                return new DatePicker(parent);
            });
        }
    }
    return factory;
}

// Uses textEdited, which Qt emits for user input but not for setText, so the setText inside does
// not call the handler again and text set by a pick is not converted. setText moves the cursor to
// the end, hence the saved position; without it, typing in the middle of a text would jump.
void UpperCaseAsTyped(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
        const int at = edit->cursorPosition();
        edit->setText(typed.toUpper());
        edit->setCursorPosition(at);
    });
}

}  // namespace

ItemFormPage::ItemFormPage(const ItemFormSpec& spec, PageContext& context, QWidget* host)
    : ChooserPage(TemplateOf(spec), context, host, FormFactory(spec)),
      spec_(spec),
      flags_(spec.fields.size(), false),
      picked_(spec.fields.size()) {
    // Called here and not from the base class: the controls exist by now, flags_ and picked_ have
    // their size, and the virtual call reaches this class. The handlers connected inside index
    // both vectors.
    onInitDialog();
}

ItemFormPage::~ItemFormPage() = default;

QListWidget* ItemFormPage::itemList() const {
    return dynamic_cast<QListWidget*>(control(spec_.items.list));
}

QLineEdit* ItemFormPage::itemCellEdit() const {
    return dynamic_cast<QLineEdit*>(control(spec_.items.cellEdit));
}

// Replaces the whole list. The names are also the values: buildRequest puts the row texts into the
// request just as they are shown.
void ItemFormPage::fillItems(const std::vector<std::string>& names) {
    QListWidget* list = itemList();
    list->clear();
    for (const std::string& name : names) {
        list->addItem(QString::fromStdString(name));
    }
    // An empty list is hidden: only the item-cell mode can give formulas then.
    list->setVisible(!names.empty());
}

// Gives each field the behaviour of its widget type, then fills the item list and sets the
// starting mode. The central rule is when a field's reference flag ends: a combo loses it on a
// chosen entry, a date on a date change, an edit on any text change.
void ItemFormPage::onInitDialog() {
    for (size_t i = 0; i < spec_.fields.size(); ++i) {
        const FormField& field = spec_.fields[i];
        QWidget* w = control(field.control);
        if (auto* combo = dynamic_cast<QComboBox*>(w)) {
            combo->setEditable(true);
            // By default Qt adds typed text to an editable combo's list on Enter; this keeps the
            // list to its given entries.
            combo->setInsertPolicy(QComboBox::NoInsert);
            std::vector<std::string> entries = FieldEntries(field.list);
            if (field.list == FL::Symbol || field.list == FL::Product) {
                entries = SymbolChoices(context_);
                // Symbol fields may be left blank and open on the blank entry; Product fields have
                // no blank and open on the first product.
                if (field.list == FL::Symbol) {
                    entries.insert(entries.begin(), "");
                }
            }
            for (const std::string& entry : entries) {
                combo->addItem(QString::fromStdString(entry));
            }
            const int chosen = field.list == FL::Interval ? kInitialUpdateInterval : 0;
            // With no entries there is nothing to select, and -1 leaves the combo empty for typing
            // or picking.
            combo->setCurrentIndex(entries.empty() ? -1 : chosen);
            // Only an entry the user chooses clears the flag; typing over the text keeps it.
            connect(combo, &QComboBox::activated, this, [this, i, field](int index) {
                flags_[i] = false;
                if (field.list == FL::Category) {
                    fillItems(CategoryItems(index));  // the selection goes with the old list
                }
            });
        } else if (auto* date = dynamic_cast<DatePicker*>(w)) {
            // A new date ends the reference altogether: the flag, the stored text and the text
            // shown over the date go together, so that text() and the display agree.
            connect(date, &QDateEdit::dateChanged, this, [this, i, date] {
                flags_[i] = false;
                picked_[i].clear();
                date->showText({});
            });
        } else if (auto* edit = dynamic_cast<QLineEdit*>(w)) {
            auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit);
            edit->setValidator(digits);
            edit->setMaxLength(kFormNumberLimit);
            // Runs for typed text and for setText alike. After "B3" is picked the rules are off;
            // once the user deletes it, the empty text counts as all digits and they return, so a
            // following "12" is checked again. While "B" remains, they stay off.
            connect(edit, &QLineEdit::textChanged, this, [this, i, edit, digits] {
                flags_[i] = false;
                // A picked reference lifted the digits rule; it comes back once the text keeps it.
                const QString now = edit->text();
                // The limit of 128 shuts out full-width and other non-ASCII digits, which isDigit
                // accepts but the validator's pattern does not.
                const bool allDigits = std::all_of(now.begin(), now.end(), [](QChar c) {
                    return c.isDigit() && c.unicode() < 128;
                });
                // The length is tested too because setMaxLength cuts a longer text.
                if (allDigits && now.size() <= kFormNumberLimit) {
                    edit->setValidator(digits);
                    edit->setMaxLength(kFormNumberLimit);
                }
            });
        }
    }
    // The item list comes from the first source that applies: the list read from the add-in's
    // folder, the spec's fixed items, or the category items. Entry 18 uses the last one, and
    // category 0 matches the combo's entry selected at open.
    if (spec_.iniItems) {
        fillItems(ReadItemList(context_.folder, spec_.entry));
    } else if (!spec_.fixedItems.empty()) {
        fillItems(spec_.fixedItems);
    } else {
        fillItems(CategoryItems(0));
    }
    UpperCaseAsTyped(itemCellEdit());
    if (spec_.displayEdit != 0 && spec_.displayUpper) {
        UpperCaseAsTyped(dynamic_cast<QLineEdit*>(control(spec_.displayEdit)));
    }
    auto* listRadio = dynamic_cast<QRadioButton*>(control(spec_.items.listRadio));
    auto* cellRadio = dynamic_cast<QRadioButton*>(control(spec_.items.cellRadio));
    listRadio->setChecked(true);
    connect(listRadio, &QRadioButton::clicked, this, [this] { setListMode(true); });
    connect(cellRadio, &QRadioButton::clicked, this, [this] { setListMode(false); });
    if (spec_.placement == ItemPlacement::DirectionPlacement) {
        dynamic_cast<QRadioButton*>(control(spec_.startHorizontal ? spec_.items.horizontalRadio
                                                                  : spec_.items.verticalRadio))
            ->setChecked(true);
    }
    // The clicked signal is not emitted by setChecked, so the mode has to be applied explicitly
    // for the controls to match the checked radio.
    setListMode(true);
}

// Exactly one side is usable at a time. The side being left is also emptied, so switching back and
// forth does not bring an old selection or cell text back. The direction radios go with the list
// and are disabled in item-cell mode.
void ItemFormPage::setListMode(bool list) {
    const ItemSelectionIds& ids = spec_.items;
    if (list) {
        itemCellEdit()->clear();
    } else {
        itemList()->clearSelection();
    }
    itemList()->setEnabled(list);
    if (spec_.placement == ItemPlacement::DirectionPlacement) {
        control(ids.horizontalRadio)->setEnabled(list);
        control(ids.verticalRadio)->setEnabled(list);
    }
    itemCellEdit()->setEnabled(!list);
    control(ids.cellButton)->setEnabled(!list);
}

void ItemFormPage::onCommand(int32_t id) {
    for (size_t i = 0; i < spec_.fields.size(); ++i) {
        if (spec_.fields[i].button == id) {
            pickFor(i);
            return;
        }
    }
    // A form without a display start has 0 as its button id; the test against 0 keeps a command
    // with id 0 from being taken for that button.
    if (id == spec_.items.cellButton || (id == spec_.displayButton && id != 0)) {
        std::optional<PickedReference> picked = pickReference();
        if (!picked) {
            return;
        }
        std::string text = picked->text;
        // The item cell keeps its sheet name, while the display start loses it: a pick of
        // "Sheet2!B3" is entered as "B3".
        if (id == spec_.displayButton) {
            // The display start is written as it reads on the target's sheet.
            if (const size_t bang = text.find('!'); bang != std::string::npos) {
                text.erase(0, bang + 1);
            }
        }
        dynamic_cast<QLineEdit*>(
            control(id == spec_.displayButton ? spec_.displayEdit : spec_.items.cellEdit))
            ->setText(QString::fromStdString(text));
    }
    // Enter and Esc inside a page do nothing: only the chooser's buttons act.
}

// A cancelled pick leaves the text and the flag as they were. Otherwise the reference replaces the
// field's content, in the way each widget type needs.
void ItemFormPage::pickFor(size_t field) {
    std::optional<PickedReference> picked = pickReference();
    if (!picked) {
        return;
    }
    QWidget* w = control(spec_.fields[field].control);
    const QString text = QString::fromStdString(picked->text);
    if (auto* combo = dynamic_cast<QComboBox*>(w)) {
        combo->setEditText(text);
    } else if (auto* date = dynamic_cast<DatePicker*>(w)) {
        date->showText(text);
        // Kept separately because the picker still holds a date underneath; text() returns this
        // string while the flag is set.
        picked_[field] = picked->text;
    } else if (auto* edit = dynamic_cast<QLineEdit*>(w)) {
        // A reference breaks both rules of a digits field: "Sheet2!B3:D9" has letters and is 12
        // characters long, over the limit of 10. They have to be lifted before setText, or the
        // text would be cut.
        edit->setValidator(nullptr);
        edit->setMaxLength(32767);
        edit->setText(text);
    }
    flags_[field] = true;  // after the text, whose change notice clears it
}

// What the field contributes to the head. Combos and edits give their visible text, whether
// chosen, typed or picked; a date gives the picked reference while flagged, else its date through
// FormDateText.
std::string ItemFormPage::text(size_t field) const {
    QWidget* w = control(spec_.fields[field].control);
    if (auto* combo = dynamic_cast<QComboBox*>(w)) {
        return combo->currentText().toStdString();
    }
    if (auto* date = dynamic_cast<QDateEdit*>(w)) {
        if (flags_[field]) {
            return picked_[field];
        }
        const QDate day = date->date();
        return FormDateText(day.year(), day.month(), day.day());
    }
    if (auto* edit = dynamic_cast<QLineEdit*>(w)) {
        return edit->text().toStdString();
    }
    return {};
}

// Passes caption, text and reference flag of the fields, in table order, to BuildFormHead. The
// flag travels with the text since the text alone does not tell a picked reference from a typed
// literal. A refusal is shown here, so callers only need to stop.
std::optional<FunctionCall> ItemFormPage::buildHead() {
    std::vector<HeadValue> values;
    for (size_t i = 0; i < spec_.fields.size(); ++i) {
        values.push_back({spec_.fields[i].caption, text(i), flags_[i]});
    }
    auto head = BuildFormHead(spec_.function, values);
    if (!head) {
        showMessage(head.error().message);
        return std::nullopt;
    }
    return std::move(*head);
}

// Gathers the page's state into one request, or gives nullopt. Without a target that happens
// silently; the other failures have already shown their message, so the caller must not add
// another.
std::optional<ItemRequest> ItemFormPage::buildRequest() {
    if (!target_) {
        return std::nullopt;
    }
    const std::string displayStart =
        spec_.displayEdit != 0
            ? dynamic_cast<QLineEdit*>(control(spec_.displayEdit))->text().toStdString()
            : std::string();
    if (spec_.refreshing) {
        // The last field is taken as the update interval, as it is in entries 4 and 6 (index 3 of
        // four), so a new field in such a form must go before it. This check comes ahead of the
        // head, so its message is the one shown when both would fail.
        if (auto refusal = CheckRefreshingForm(text(spec_.fields.size() - 1), displayStart)) {
            showMessage(*refusal);
            return std::nullopt;
        }
    }
    auto head = buildHead();
    if (!head) {
        return std::nullopt;
    }
    ItemRequest request;
    request.head = std::move(*head);
    request.placement = spec_.placement;
    request.target = *target_;
    request.workbook =
        context_.host != nullptr ? context_.host->workbookTitle(target_->document) : std::string();
    request.itemCellMode =
        !dynamic_cast<QRadioButton*>(control(spec_.items.listRadio))->isChecked();
    if (request.itemCellMode) {
        request.itemCells = itemCellEdit()->text().toStdString();
    } else {
        QListWidget* list = itemList();
        // Walks the rows from top to bottom, so the items are in list order and not in the order
        // the user clicked them.
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->isSelected()) {
                request.items.push_back(list->item(row)->text().toStdString());
            }
        }
    }
    request.displayStart = displayStart;
    if (spec_.placement == ItemPlacement::DirectionPlacement) {
        request.horizontal =
            dynamic_cast<QRadioButton*>(control(spec_.items.horizontalRadio))->isChecked();
    }
    return request;
}

// Stops at the first step that fails, and false keeps the chooser open with the user's input
// intact. A missing target or host gives no message.
bool ItemFormPage::WriteFormula() {
    if (!target_ || context_.host == nullptr) {
        return false;
    }
    auto request = buildRequest();
    if (!request) {
        return false;
    }
    auto formulas = ExpandItemFormulas(*request);
    if (!formulas) {
        showMessage(formulas.error().message);
        return false;
    }
    // One call hands over the formulas of all the chosen items, and true is returned only when the
    // host reports success for it.
    if (!context_.host->writeFormulasNow(*formulas)) {
        showMessage(
            "数式をセルに入力できませんでした。セルが保護されていないか、"
            "シートが残っているかを確認してください。");
        return false;
    }
    return true;
}

}  // namespace rss::input
