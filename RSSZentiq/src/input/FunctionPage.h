#pragma once
// The input pages of the function chooser (FunctionChooser.h): one page per worksheet function,
// a child page made from its template, one row per argument (caption, control, "セル参照"). On
// 登録 the page builds the function's call from its controls and has the host write it into
// the target cell, the cell that was active when the page was made. The pages check nothing of
// the values: the worksheet function judges them when the sheet calculates the formula.
//
// Quoting: a value chosen or typed is a literal; a value picked from cells ("セル参照") is a
// reference while its flag holds (a combo keeps the flag while the user types over it and loses
// it when a list entry is chosen; an edit loses it on any change of its text). The cell fields
// 決済条件セル and 入力完了セル are always references (empty allowed); a text there that is no
// cell or range is refused with a message naming the field, as is a flagged text that no longer
// reads as a reference.
//
// UI thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sheet/FunctionCall.h"
#include "platform/sheet/SheetValue.h"
#include "platform/ui/TemplateDialog.h"

namespace platform::sheet {
class SheetHost;
}

namespace rss {
class CMasterManager;
}

namespace rss::input {

// What a pick gives: the reference text as the control shows it ("B3", "Sheet2!B3:D9") and the
// picked cell's text value (a single cell holding text; else empty).
struct PickedReference {
    std::string text;
    std::string value;
};

// Lets the user point at cells for the target cell's formula; nullopt when nothing was picked.
class ReferencePicker {
public:
    virtual ~ReferencePicker() = default;
    virtual std::optional<PickedReference> pick(const platform::sheet::CellRef& target) = 0;
};

// What a page reaches: the host (target cell, formula write), the master data of the product
// list (may be null), the fallback symbols and the picker.
struct PageContext {
    platform::sheet::SheetHost* host = nullptr;
    std::string document;  // the document whose command opened the chooser
    const CMasterManager* master = nullptr;
    std::vector<std::string> symbols;  // Symbol.ini's list
    ReferencePicker* picker = nullptr;
    std::string folder;  // the add-in's folder: FunctionList.ini's item lists
};

// The product list of a page: the products the master data shows (its records with a display
// flag), or Symbol.ini's list when there is no master record at all.
std::vector<std::string> SymbolChoices(const PageContext& context);

// What every page of the chooser is: a child page inside the chooser's host area that captures
// the target cell (the cell active when it is made) and writes its formula on 登録.
class ChooserPage : public platform::ui::TemplateDialog {
public:
    ChooserPage(platform::ui::DialogTemplate page, PageContext& context, QWidget* host,
                const platform::ui::ControlFactory& factory);

    const std::optional<platform::sheet::CellRef>& target() const { return target_; }
    // 登録: true when the formula (or every formula of the page) was written; false keeps the
    // chooser open (after the page's message, if any).
    virtual bool WriteFormula() = 0;

protected:
    // The "Reference" window with the chooser hidden meanwhile; nullopt when nothing was picked.
    std::optional<PickedReference> pickReference();
    // A message box over the page, titled as the chooser.
    void showMessage(const std::string& text);

    PageContext& context_;
    std::optional<platform::sheet::CellRef> target_;
};

enum class RowKind {
    List,       // editable combo: the chosen entry or the text
    Show,       // editable combo 表示/非表示: "1" or "0", or the text
    Price,      // masked edit "1234567890.", limit 8, with a price spin
    Amount,     // digits, limit 5, with an amount spin
    DateTime,   // digits, limit 12
    Digits,     // digits, limit of the row
    CloseCell,  // 決済条件セル: a cell or range, sheet kept
    DoneCell,   // 入力完了セル: a cell, without sheet
};

enum class Filler {
    None,
    Symbol,
    BuySell,
    NewClose,
    OrderType2,    // 指値, トリガ
    OrderType3,    // 指値, トリガ, トリガ(指値)
    OrderTypeAll,  // 指値, 成行, トリガ, トリガ(指値)
    Expiry,
    YesNo,
    Display,
    Modification,
    CloseType,
};

struct PageRow {
    const char* caption;
    RowKind kind;
    int32_t control;
    int32_t button;
    int32_t spin = 0;
    Filler filler = Filler::None;
    int32_t initial = 0;  // the entry selected at open; -1 none
    bool disabled = false;
    bool buttonDisabled = false;
    int32_t limit = 0;  // Digits: the text limit
};

enum class Coupling { None, OneOrder, Oco, IfDone, IfDoneOco, Modify };

struct PageSpec {
    int32_t entry;  // the chooser's entry (1-based)
    int32_t templateId;
    const char* function;
    int32_t cx, cy;        // dialog units
    int32_t captionWidth;  // dialog units
    Coupling coupling;
    std::vector<PageRow> rows;  // in formula order
};

// The page of a chooser entry; null for entries without one.
const PageSpec* PageOfEntry(int32_t entry);
// The entries that have pages, in entry order.
std::vector<int32_t> EntriesWithPages();
// The page's template (borderless child, "MS Shell Dlg" 8).
platform::ui::DialogTemplate TemplateOf(const PageSpec& spec);

class FunctionPage : public ChooserPage {
public:
    // Makes the page's controls inside host and captures the target cell.
    FunctionPage(const PageSpec& spec, PageContext& context, QWidget* host);
    ~FunctionPage() override;

    const PageSpec& spec() const { return spec_; }
    // The call the controls give; nullopt after a message naming the field at fault.
    std::optional<platform::sheet::FunctionCall> buildCall();
    // 登録: false without a target (no message), after a field's message, or when the host did
    // not take the formula (with a message); true when it was written.
    bool WriteFormula() override;
    // The row's cell-reference flag (tests).
    bool flag(size_t row) const { return flags_.at(row); }

protected:
    void onInitDialog() override;
    void onCommand(int32_t id) override;

private:
    struct Row;
    void fill(size_t row, Filler filler, int32_t selected);
    void pickFor(size_t row);
    void chosen(size_t row);  // the user chose a list entry
    void couple(size_t row);
    QWidget* widget(size_t row) const;
    std::string text(size_t row) const;
    void setText(size_t row, const std::string& text);
    void empty(size_t row);
    void enable(size_t row, bool on);
    void select(size_t row, int32_t index);
    int32_t selected(size_t row) const;
    void stepPrice(size_t row, int32_t delta);

    const PageSpec& spec_;
    std::vector<bool> flags_;
    std::string productValue_;  // the text of the cell picked for the product
};

}  // namespace rss::input
