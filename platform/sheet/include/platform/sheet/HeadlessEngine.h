#pragma once
// A spreadsheet without a window: one workbook of sheets whose cells hold constants or formulas
// that call registered functions (see SheetHost.h for the contract it keeps). It is the add-in's
// test double and the contract's reference: what passes here must pass in Calc.
//
// Rules:
// - A cell's formula is parsed when it is entered (the grammar is in src/Formula.h: numbers,
//   "texts", TRUE/FALSE, references A1, $A$1, Sheet2!A1, 'A sheet'!A1:B3, and calls NAME(a, b)).
//   A formula that does not parse is refused and the cell keeps what it held.
// - In automatic mode entering a cell recalculates the cells that depend on it, directly or
//   through others, each once, precedents first; cells calling a volatile function are
//   recalculated by every calculation. In manual mode nothing is recalculated until calculate().
// - A function body may queue writes (deferWrite) and publish topics; both wait until the
//   calculation has ended, then run in order, each recalculating what it changed. Writes that keep
//   causing writes stop after kMaxDeferredRounds rounds (the rest is dropped), so two functions
//   that write each other's inputs cannot run for ever.
// - A circular reference gives #VALUE! in the cell that closes the circle.
// - Events go to the one handler after the calculation they caused has ended; they name their
//   workbook as their document.
// - More workbooks may be added (addWorkbook). A cell, a call's caller and references name the
//   first workbook by an empty document and any other by its name; a formula's sheet names
//   stand for sheets of its own workbook. A write goes to the workbook its cell names; one for a
//   workbook that is closed (closeWorkbook until openWorkbook) or unknown is dropped. The active
//   sheet, the visible sheets and reenterFormulas are those of the workbook last activated.
//
// One thread: the caller's. Layer: model.

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Result.h"
#include "platform/sheet/SheetHost.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform::sheet {

struct FormulaNode;

class HeadlessEngine final : public SheetHost {
public:
    static constexpr size_t kMaxDeferredRounds = 64;

    explicit HeadlessEngine(std::string workbook = "Book1",
                            std::vector<std::string> sheets = {"Sheet1"});
    ~HeadlessEngine() override;

    // What a user does. enter: "=..." is a formula, a text that reads wholly as a number is a
    // number, "" clears the cell, anything else is a text. Fails for a sheet that does not exist or
    // a formula that does not parse; the cell is then unchanged.
    platform::Result<void> enter(const CellRef& cell, std::string_view input);
    void calculate();  // recalculates every formula (F9)
    bool addSheet(std::string name, std::string_view workbook = {});
    // Another workbook with its sheets; false when the name is taken or empty.
    bool addWorkbook(std::string name, std::vector<std::string> sheets);
    // Makes the sheet of the workbook (empty: the first) active and raises SheetActivate.
    bool activateSheet(std::string_view name, std::string_view workbook = {});
    // Raise WorkbookOpen (the load has finished) and WorkbookBeforeClose (later writes for the
    // workbook are dropped) for the workbook (empty: the first).
    void openWorkbook(std::string_view workbook = {});
    void closeWorkbook(std::string_view workbook = {});
    // A protected sheet refuses every entry and write (as a spreadsheet program's protected
    // sheet refuses input), until unprotected.
    void protectSheet(std::string_view name, bool on, std::string_view workbook = {});
    // Runs the command of the bar's button at position (from 1); false when there is none.
    bool pressButton(size_t position);

    CellValue value(const CellRef& cell) const;
    std::string workbook() const { return workbook_; }
    const std::vector<CommandButton>& commandBar() const { return commandBar_; }
    // The state last shown for a command's button; nullopt when none was.
    std::optional<bool> commandState(const std::string& command) const;
    ScreenUpdating screenUpdating() const { return screenUpdating_; }
    // How many formula evaluations ran since the engine was made (a test's measure of work).
    size_t evaluations() const { return evaluations_; }
    bool calculating() const { return calculating_; }

    // SheetHost
    bool registerFunction(FunctionSpec spec, FunctionBody body) override;
    bool registerCommand(std::string name, std::function<void()> command) override;
    void setCommandBar(std::vector<CommandButton> buttons) override;
    void setCommandState(const std::string& command, bool checked) override;
    size_t reenterFormulas(const std::vector<std::string>& texts,
                           std::vector<CellRef>* entered = nullptr) override;
    void deferWrite(CellWrite write) override;
    std::optional<CellContents> readCell(const CellRef& cell) const override;
    std::optional<std::vector<std::vector<CellValue>>> readBlock(const CellRef& first, int32_t rows,
                                                                 int32_t columns) const override;
    std::vector<CellRef> findFormulas(std::string_view text) const override;
    std::optional<CellRef> findCall(std::string_view function,
                                    const std::vector<Argument>& arguments) const override;
    std::string activeSheet() const override;
    // The workbook last activated (empty for the first).
    std::string activeDocument() const override;
    std::vector<std::string> visibleSheets() const override;
    // The engine has one view: the active sheet's workbook shows it, other workbooks show none.
    std::optional<std::string> shownSheet(std::string_view document) const override;
    void setCalculationMode(CalculationMode mode) override;
    CalculationMode calculationMode() const override { return mode_; }
    void setScreenUpdating(ScreenUpdating updating) override { screenUpdating_ = updating; }
    void setEventHandler(std::function<void(const SheetEvent&)> handler) override;
    CellValue listenTopic(const std::string& topic) override;
    void publishTopic(const std::string& topic, CellValue value) override;
    void publishTopics(std::vector<std::pair<std::string, CellValue>> values) override;
    void setTopicHandlers(TopicHandlers handlers) override;
    // A sheet's selection starts as its cell A1; selectRange is also how a test selects as a
    // user does (the watcher hears it). A document given empty is the workbook last activated.
    // The workbook's name: the first's for an empty document.
    std::string workbookTitle(std::string_view document) const override;
    std::optional<CellRef> activeCell(std::string_view document) const override;
    std::optional<RangeRef> selection(std::string_view document) const override;
    bool selectRange(const RangeRef& range) override;
    void watchSelection(std::function<void(const RangeRef&)> handler) override;
    // Enters FormulaAsTyped of the call; false when it does not parse or the sheet is unknown.
    bool writeFormulaNow(const CellRef& cell, const FunctionCall& call) override;
    bool writeFormulasNow(const std::vector<FormulaEntry>& entries) override;

private:
    struct Cell;
    struct Function;

    // Sheets of other workbooks than the first are kept under "[book]sheet".
    std::string canonicalSheet(std::string_view name) const;
    std::string canonicalSheetIn(std::string_view name, std::string_view contextSheet) const;
    std::string internalName(std::string_view workbook, std::string_view sheet) const;
    std::string bookOf(std::string_view internal) const;
    CellRef external(CellRef internal) const;
    CellRef internal(CellRef external) const;
    SheetEvent event(SheetEvent::Kind kind, const std::string& internalSheet,
                     std::optional<CellRef> cell) const;
    Cell* findCell(const CellRef& cell);
    Cell* findCell(const std::string& sheet, int32_t column, int32_t row);
    const Cell* findCell(const CellRef& cell) const;
    platform::Result<void> store(const CellRef& cell, CellContents contents);
    void linkPrecedents(Cell& cell, bool add);
    void markDirty(Cell& cell);
    void markDependents(const CellRef& changed);
    void recalculate(std::set<CellRef> roots);
    void evaluateCell(Cell& cell);
    CellValue evaluate(const FormulaNode& node, const std::string& ownSheet);
    CellValue callFunction(const FormulaNode& node, const std::string& ownSheet);
    // The value of a cell a formula reads, calculated first when it is dirty.
    const CellValue& valueAt(const std::string& sheet, int32_t column, int32_t row);
    void setListenedTopics(Cell& cell, std::vector<std::string> topics);
    void finishCalculation();
    void raise(SheetEvent event);

    std::string workbook_;
    std::vector<std::string> sheetOrder_;
    std::string activeSheet_;
    // Cells by sheet, each sheet hashed by CellKey (row-major, so sorting keys walks by rows).
    std::map<std::string, std::unordered_map<int64_t, std::unique_ptr<Cell>>> sheets_;
    // Single-cell precedents: cell -> the formula cells that read it; ranges kept apart. A formula
    // cell is linked here exactly while it is stored, so the pointers stay valid.
    std::map<CellRef, std::vector<Cell*>> dependents_;
    std::vector<std::pair<RangeRef, Cell*>> rangeDependents_;
    std::set<CellRef> volatileCells_;
    std::map<std::string, std::unique_ptr<Function>> functions_;  // by upper-case name
    std::map<std::string, std::function<void()>> commands_;       // by upper-case name
    std::vector<CommandButton> commandBar_;
    std::map<std::string, bool> commandStates_;  // by upper-case name
    std::vector<std::string> workbooks_;         // after the first, in order added
    std::set<std::string> closed_;               // closed workbooks
    std::map<std::string, CellValue> topicValues_;
    std::map<std::string, std::set<CellRef>> topicListeners_;
    TopicHandlers topicHandlers_;
    std::function<void(const SheetEvent&)> eventHandler_;
    CalculationMode mode_ = CalculationMode::Automatic;
    ScreenUpdating screenUpdating_ = ScreenUpdating::On;

    bool calculating_ = false;
    std::vector<Cell*> dirty_;  // cells marked dirty, in marking order (flag on the cell)
    const CellRef* caller_ = nullptr;
    std::vector<std::string> callerTopics_;
    std::vector<std::unique_ptr<CallContext>> contexts_;  // by call depth
    size_t callDepth_ = 0;
    std::vector<CellWrite> deferred_;
    std::vector<std::pair<std::string, CellValue>> deferredPublishes_;
    std::vector<SheetEvent> deferredEvents_;
    size_t evaluations_ = 0;
    std::map<std::string, RangeRef> selections_;  // by internal sheet name, sheets internal
    std::function<void(const RangeRef&)> selectionWatcher_;
    std::set<std::string> protected_;  // internal sheet names
};

}  // namespace platform::sheet

#pragma GCC visibility pop
