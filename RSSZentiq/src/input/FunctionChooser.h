#pragma once
// The function chooser "関数入力" that the toolbar's 関数入力 (the FunctionInput command) opens:
// a list of the worksheet functions read from FunctionList.ini, the input page of the chosen
// entry below it (FunctionPage.h), and 登録, which has the page write its formula into the cell
// that was active when the page was made and closes the chooser when the formula was taken.
// The entries are bound by position (entry n is the n-th "Function_%02d"), never by their text.
//
// Also the "Reference" window behind the pages' "セル参照" buttons: the chooser hides, the window
// follows what the user selects in the spreadsheet, OK takes it relative to the target cell
// (B3, B3:D9, Sheet2!B3 on another sheet), and the selection returns to the target. A cell of
// another document is refused with a message: a formula names the sheets of its own document.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AddinWindows.h"
#include "input/FunctionPage.h"

class QComboBox;

namespace rss::input {

// FunctionList.ini's entries ("ListCount", "Function_%02d", texts as written) and Symbol.ini's
// symbols ("CNT", at most 1,000, "00", "01", ...), from the add-in's folder; missing files or
// keys give empty lists.
std::vector<std::string> ReadFunctionList(const std::string& folder);
std::vector<std::string> ReadSymbols(const std::string& folder);
// The item names of chooser entry n: FunctionList.ini's [PARAMETER] "Parameter_ret_%02d", split at
// every "," (empty pieces kept: "a,,b," gives a, "", b, ""); an empty value gives none.
std::vector<std::string> ReadItemList(const std::string& folder, int32_t entry);

class FunctionChooser : public platform::ui::TemplateDialog {
public:
    static constexpr int32_t kTemplateId = 106;
    static constexpr int32_t kFunctionList = 1141;
    static constexpr int32_t kHostArea = 1140;
    static constexpr int32_t kMaxEntries = 25;

    FunctionChooser(PageContext& context, std::vector<std::string> entries,
                    QWidget* parent = nullptr);
    ~FunctionChooser() override;

    // The page shown; null when none.
    ChooserPage* shownPage() const { return page_.get(); }
    // The page shown when it is one of the row-table pages (FunctionPage.h); else null.
    FunctionPage* page() const { return dynamic_cast<FunctionPage*>(page_.get()); }
    QComboBox* functionList() const;
    QWidget* hostArea() const { return control(kHostArea); }

protected:
    void onInitDialog() override;
    void onCommand(int32_t id) override;

private:
    void onSelChangeFunction();
    void onRegist();

    PageContext& context_;
    std::vector<std::string> entries_;
    std::string shown_;  // the trimmed text of the entry whose page is shown
    int frameHeight_ = 0;
    std::unique_ptr<ChooserPage> page_;
};

// The "Reference" window as a picker: the host's selection, followed while the window is up.
class WindowReferencePicker final : public ReferencePicker {
public:
    explicit WindowReferencePicker(platform::sheet::SheetHost& host, uint64_t calcFrame = 0)
        : host_(host), calcFrame_(calcFrame) {}
    std::optional<PickedReference> pick(const platform::sheet::CellRef& target) override;

private:
    platform::sheet::SheetHost& host_;
    uint64_t calcFrame_;
};

// The reference text of a range as the picker writes it for a target: without the sheet on the
// target's own sheet, else with it (quoted where a formula needs it).
std::string ReferenceTextFor(const platform::sheet::RangeRef& range,
                             const platform::sheet::CellRef& target);

// Runs the chooser modally for the document whose command ran it: a top-level window over Calc,
// transient for Calc's frame window (calcFrame, X11; 0 when unknown), modal for this process
// only; the Reference window stands over the same frame.
void RunFunctionChooser(platform::sheet::SheetHost& host, const CMasterManager* master,
                        const std::string& addinFolder, uint64_t calcFrame = 0);

// The process's windows with the chooser: FunctionInput runs chooser, the screens go to inner.
class ChooserWindows final : public AddinWindows {
public:
    ChooserWindows(AddinWindows& inner, std::function<void()> chooser)
        : inner_(inner), chooser_(std::move(chooser)) {}
    int OpenScreenDialog(const std::string& screen, const ScreenLinkItems& items = {}) override {
        return inner_.OpenScreenDialog(screen, items);
    }
    void FunctionInput() override { chooser_(); }

private:
    AddinWindows& inner_;
    std::function<void()> chooser_;
};

}  // namespace rss::input
