#pragma once
// The chooser's inquiry pages that write one formula per item (RSSZentiq/core ItemExpansion.h):
// the filters of the function (combos, number edits, date pickers, each with "セル参照"), the
// item selection (a list of item names, or cells that hold item names), and the display start
// cell or the direction. On 登録 every formula is computed first and all go to the host in one
// request; a refusal (no item, no item cell, another workbook, the sheet's edge, a formula the
// host does not take) writes nothing and keeps the chooser open with the page as it was.
//
// Item selection: the 取得項目 radio enables the list (and the direction radios) and empties and
// disables the item-cell edit and its "セル参照"; the 取得項目セル radio clears the list's
// selection and disables it (and the direction radios) and enables the edit and its button.
//
// Quoting as on the other pages (FunctionPage.h): a value picked from cells is a reference while
// its flag holds; a combo loses it when the user chooses an entry, an edit when its text changes,
// a date picker when its date changes (which also brings back its date display: a picked
// reference shows there as text). Dates are written "%d/%02d/%02d" between quotes. The
// refreshing forms refuse an empty update interval, then an empty display start cell.
//
// UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "RSSZentiq/core/ItemExpansion.h"
#include "input/FunctionPage.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace rss::input {

enum class FieldKind {
    List,    // editable combo: the chosen entry's text or the typed text
    Digits,  // edit, digits only, at most 10 characters
    Date,    // date picker, today at first
};

enum class FieldList {
    None,
    Symbol,       // an empty entry, then the products
    Product,      // the products, the first chosen
    SummaryType,  // TICK, 1分足, ... 月足
    RateType,     // 買気配, 約定値
    Interval,     // 10秒, 30秒, 60秒 (chosen)
    BuySell,      // "", 買, 売
    NewClose,     // "", 新規, 決済
    OrderStatus,  // "", 待機中, 有効, 取消済, 約定済, 取消中, 変更中, 注文中
    Category,  // 決済相手情報, 親注文情報, 子注文情報, 履歴: chooses the item list
};

struct FormField {
    const char* caption;   // the row's label; a date's first label ("注文受付日付", "～")
    const char* sublabel;  // beside a date picker ("FROM", "TO"); null for none
    FieldKind kind;
    int32_t control;
    int32_t button;  // its "セル参照"
    FieldList list = FieldList::None;
};

// The item-selection controls of a page; the direction radios only under DirectionPlacement.
struct ItemSelectionIds {
    int32_t listRadio;
    int32_t list;
    int32_t cellRadio;
    int32_t cellEdit;
    int32_t cellButton;
    int32_t horizontalRadio = 0;  // 横方向
    int32_t verticalRadio = 0;    // 縦方向
};

struct ItemFormSpec {
    int32_t entry;  // the chooser's entry (1-based)
    int32_t templateId;
    const char* function;
    int32_t cx, cy;                 // dialog units
    std::vector<FormField> fields;  // the arguments before the item, in formula order
    ItemSelectionIds items;
    // The item list: FunctionList.ini's list of this entry, else (a Category field) the list of
    // the chosen category, else fixedItems.
    bool iniItems = true;
    std::vector<std::string> fixedItems = {};
    ItemPlacement placement = ItemPlacement::TablePlacement;
    int32_t displayEdit = 0;  // TablePlacement: 表示開始セル and its "セル参照"
    int32_t displayButton = 0;
    bool displayUpper = true;     // the display-start edit shows input in upper case
    bool startHorizontal = true;  // DirectionPlacement: 横方向 checked at first
    // A refreshing (AUTO) form: its last field is the update interval, and 登録 needs it and the
    // display start cell.
    bool refreshing = false;
};

// The item names of a detail category (its position in 決済相手情報, 親注文情報, 子注文情報,
// 履歴); none for any other position.
std::vector<std::string> CategoryItems(int32_t category);

// The item-form page of a chooser entry; null for other entries.
const ItemFormSpec* ItemFormOfEntry(int32_t entry);
// The entries that have item-form pages, in entry order.
std::vector<int32_t> ItemFormEntries();
platform::ui::DialogTemplate TemplateOf(const ItemFormSpec& spec);

class ItemFormPage : public ChooserPage {
public:
    ItemFormPage(const ItemFormSpec& spec, PageContext& context, QWidget* host);
    ~ItemFormPage() override;

    const ItemFormSpec& spec() const { return spec_; }
    // The head (the function and the arguments before the item); nullopt after a message.
    std::optional<platform::sheet::FunctionCall> buildHead();
    // What 登録 hands to the expansion (head built, target set); nullopt after a message.
    std::optional<ItemRequest> buildRequest();
    bool WriteFormula() override;
    // A field's cell-reference flag (tests).
    bool flag(size_t field) const { return flags_.at(field); }

protected:
    void onInitDialog() override;
    void onCommand(int32_t id) override;

private:
    QListWidget* itemList() const;
    QLineEdit* itemCellEdit() const;
    void setListMode(bool list);
    void fillItems(const std::vector<std::string>& names);
    void pickFor(size_t field);
    std::string text(size_t field) const;

    const ItemFormSpec& spec_;
    std::vector<bool> flags_;
    std::vector<std::string> picked_;  // a date field's picked reference text
};

}  // namespace rss::input
