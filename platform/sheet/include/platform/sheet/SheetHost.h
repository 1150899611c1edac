#pragma once
// The spreadsheet host the add-in (RSSZentiq) is written against. The add-in registers its
// worksheet functions and commands here, is called back for each calculated cell, and reaches the
// sheets only through this interface; two hosts implement it: HeadlessEngine (tests, no window)
// and the add-in process's link to LibreOffice Calc (RSSZentiq/src/calc/), where a small Python
// UNO extension inside Calc forwards every call over a same-user socket.
//
// What maps to what, for the add-in's Parts written against Excel's kit:
//   kit function registration (descriptor list, type texts)  -> registerFunction: a name, one
//       ArgumentKind per argument, Volatility. In Calc the names are declared by the extension's
//       function table (RSSZentiq/calc/functions.json), which the process's registrations answer.
//   kit argument conversion ("C%", "B", "U", "Q" types)       -> Argument (Text, Date, Reference
//       with address and value, Table, Missing)
//   Excel C API xlfCaller                                     -> CallContext::caller. Calc's
//       add-in interface gives no caller: the extension finds the cell whose formula calls the
//       function with the same references and literals (findCall's rule); a call that no cell
//       makes, such as the Function Wizard's preview, has no caller.
//   writes after calculation (the add-in's cell queue)        -> deferWrite: applied once the
//       running calculation has ended, never inside it
//   Range.Value2, Range.Formula, GET.CELL 49                  -> readCell / CellContents
//   Range.Value2 of a range (one call for many cells)         -> readBlock
//   FORMULA.FIND over the sheets                              -> findFormulas, findCall
//   ActiveSheet, visible sheets                               -> activeSheet, visibleSheets
//   Calculation mode, ECHO / ScreenUpdating                   -> setCalculationMode,
//       setScreenUpdating
//   SheetActivate, SheetChange, WorkbookOpen,
//       WorkbookBeforeClose                                   -> SheetEvent via setEventHandler
//   the RTD server (ConnectTopic, DisconnectTopic,
//       UpdateTopic)                                          -> listenTopic (a cell listens while
//       its function is called with the topic), TopicHandlers::firstListener and lastListener,
//       publishTopic (recalculates the listening cells). In Calc a live function returns a
//       volatile result that the extension updates when the process publishes.
//   the command bar (ADD.TOOL, button faces, Execute)         -> setCommandBar, registerCommand,
//       setCommandState; in Calc an Addons toolbar whose buttons dispatch
//       "vnd.zentiq.rss:<command>" and show a state button checked or not.
//   the Refresh command's FORMULA.FIND walk and re-entry      -> reenterFormulas: one request
//   workbooks (the [book]sheet text of the add-in's tasks)     -> CellRef::document, SheetEvent::
//       document: a write goes to the document its cell names
//   ACTIVE.CELL, Range.Select, the kit's reference dialog      -> activeCell, selectRange,
//       selection and watchSelection (the function chooser's "セル参照" window follows them)
//   Range.FormulaLocal set by the function chooser             -> writeFormulaNow: the call is
//       rendered in the host's own syntax (Calc: its API formula, with ";" and "$Sheet.B3")
//
// Gaps against Excel, which the add-in's Parts work around:
//   - argument choice lists are not offered by Calc's Function Wizard: they come from the add-in's
//     own function chooser (its input dialogs);
//   - button pictures are fixed: Calc's toolbar shows each command's picture as declared in the
//     extension; a state button (order enable, connection, message show) shows its state as
//     checked (pressed) or not, as setCommandState reports it, with the caption setCommandBar
//     last gave it as its text and tool tip;
//   - Calc shows no cut or copy mode to an extension: the add-in reads it as off;
//   - Calc shows an add-in function by its plain name (as typed); its API formula (Formula)
//     names it "COM.ZENTIQ.RSS.FUNCTIONS.<NAME>": read FormulaLocal to see what the user typed;
//   - order functions do nothing while a document loads: the extension refuses them until the
//     document's load event has passed, so a file saved with input-complete cells set does not
//     trade when it is opened.
//
// Threads: every call, callback and handler runs on the host's one thread (the add-in process's
// UI thread for Calc, the test's thread for the engine). Layer: model.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sheet/FunctionCall.h"
#include "platform/sheet/SheetValue.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform::sheet {

enum class Volatility { Stable, Volatile };

struct FunctionSpec {
    std::string name;  // as users write it, for example "FXORDERINFO"
    std::vector<ArgumentKind> arguments;
    Volatility volatility = Volatility::Stable;
};

// Whether two names are the same to a sheet, which ignores ASCII case in function names and in
// the words TRUE and FALSE ("fxorderinfo" calls FXORDERINFO).
bool EqualsNoCase(std::string_view a, std::string_view b);

// One call of a worksheet function.
struct CallContext {
    std::optional<CellRef> caller;    // the calculated cell; none when the host cannot tell
    std::vector<Argument> arguments;  // one per declared argument, Missing where not written
};

using FunctionBody = std::function<CellValue(const CallContext&)>;

struct CellWrite {
    // Block: rows of values written from cell rightwards and downwards in one go (a result table).
    enum class Kind { Value, Formula, ArrayFormula, Block };
    CellRef cell;
    Kind kind = Kind::Value;
    CellValue value;                           // Kind::Value
    std::string formula;                       // Kind::Formula and ArrayFormula, "=..."
    std::vector<std::vector<CellValue>> rows;  // Kind::Block

    static CellWrite Value(CellRef cell, CellValue value) {
        return {std::move(cell), Kind::Value, std::move(value), {}, {}};
    }
    static CellWrite Formula(CellRef cell, std::string formula) {
        return {std::move(cell), Kind::Formula, {}, std::move(formula), {}};
    }
    static CellWrite ArrayFormula(CellRef cell, std::string formula) {
        return {std::move(cell), Kind::ArrayFormula, {}, std::move(formula), {}};
    }
    static CellWrite Block(CellRef cell, std::vector<std::vector<CellValue>> rows) {
        return {std::move(cell), Kind::Block, {}, {}, std::move(rows)};
    }
};

enum class CalculationMode { Automatic, Manual };
enum class ScreenUpdating { On, Off };

struct SheetEvent {
    enum class Kind { SheetActivate, SheetChange, WorkbookOpen, WorkbookBeforeClose };
    Kind kind = Kind::SheetActivate;
    std::string workbook;
    std::string sheet;
    std::optional<CellRef> cell;  // SheetChange: the changed cell
    std::string document = {};    // the host's name of the workbook (CellRef::document)
};

// Called when the first cell starts listening to a topic and when the last one stops.
struct TopicHandlers {
    std::function<void(const std::string& topic)> firstListener;
    std::function<void(const std::string& topic)> lastListener;
};

struct CommandButton {
    std::string command;  // a registered command's name
    std::string caption;  // tool tip and status text
};

// One formula of a batch: the cell and the call it is to hold.
struct FormulaEntry {
    CellRef cell;
    FunctionCall call;
    friend bool operator==(const FormulaEntry&, const FormulaEntry&) = default;
};

class SheetHost {
public:
    virtual ~SheetHost() = default;

    // Adds a worksheet function; false (and nothing changes) when the name, compared without
    // regard to case, is already registered or is empty.
    virtual bool registerFunction(FunctionSpec spec, FunctionBody body) = 0;
    // Adds a command the command bar's buttons run; false when the name is taken or empty.
    virtual bool registerCommand(std::string name, std::function<void()> command) = 0;
    // The bar's buttons in order, replacing the ones before.
    virtual void setCommandBar(std::vector<CommandButton> buttons) = 0;
    // Shows the state of a command's button (checked: pressed), for commands that switch a state.
    virtual void setCommandState(const std::string& command, bool checked) = 0;

    // Queues a write that the host applies after the running calculation has ended (at once when
    // none runs). Writes are applied in the order queued, each to the document its cell names (a
    // host of one workbook takes an empty document as its own); a write into a document or sheet
    // that no longer exists is dropped.
    virtual void deferWrite(CellWrite write) = 0;
    // Runs step once every call, command and event the host received before now has been
    // handed to its body, and never before: a host that holds messages while it waits for an
    // answer of its own (Calc's link) runs step in their order, after them, from its event loop.
    // A host that runs each call as it comes runs step at once.
    virtual void afterEarlierCalls(std::function<void()> step) { step(); }
    // What a cell holds; nullopt when its sheet does not exist.
    virtual std::optional<CellContents> readCell(const CellRef& cell) const = 0;
    // The values of a rectangle of cells, rows of columns from first rightwards and downwards, in
    // one request to the host (a result column is compared in one read, not cell by cell). Rows
    // and columns past the sheet's edge are left out. nullopt when the sheet does not exist.
    virtual std::optional<std::vector<std::vector<CellValue>>> readBlock(const CellRef& first,
                                                                         int32_t rows,
                                                                         int32_t columns) const = 0;
    // Several cells and blocks read at once, each answer as readCell and readBlock give it, in
    // the order asked: a host that answers over a link (Calc) asks once for all of them, so the
    // columns of several tables are compared at the cost of one request. This default reads
    // them one by one.
    struct BlockRead {
        CellRef first;
        int32_t rows = 0;
        int32_t columns = 0;
    };
    struct ManyRead {
        std::vector<std::optional<CellContents>> cells;
        std::vector<std::optional<std::vector<std::vector<CellValue>>>> blocks;
    };
    virtual ManyRead readMany(const std::vector<CellRef>& cells,
                              const std::vector<BlockRead>& blocks) const {
        ManyRead read;
        for (const CellRef& cell : cells) {
            read.cells.push_back(readCell(cell));
        }
        for (const BlockRead& block : blocks) {
            read.blocks.push_back(readBlock(block.first, block.rows, block.columns));
        }
        return read;
    }
    // The cells whose formula contains text (without regard to case), sheet by sheet in the
    // workbook's order, each sheet by rows from the top.
    virtual std::vector<CellRef> findFormulas(std::string_view text) const = 0;
    // The first cell (in findFormulas order) whose formula calls function with these arguments,
    // position by position: a Reference argument where the formula names the same cells, a text
    // or number where the formula writes that literal (a Missing one where it writes nothing); a
    // written expression, or a cell given for a value, stands for any value, and a Table argument
    // matches whatever is written. nullopt when no cell does: a call that no cell makes (a
    // preview while a formula is edited) has no caller.
    virtual std::optional<CellRef> findCall(std::string_view function,
                                            const std::vector<Argument>& arguments) const = 0;

    // Enters again, in one pass with the screen not updated, every formula of the active sheet of
    // the current document that contains one of texts (without regard to case) and is not part of
    // an array formula, so that each is calculated anew once; returns how many were entered and,
    // with entered, lists their cells. A host may call the entered functions after it returned.
    virtual size_t reenterFormulas(const std::vector<std::string>& texts,
                                   std::vector<CellRef>* entered = nullptr) = 0;

    // The active sheet of the current document (the one of the call or event being handled).
    virtual std::string activeSheet() const = 0;
    // The document whose window is active, as CellRef::document names it.
    virtual std::string activeDocument() const = 0;
    virtual std::vector<std::string> visibleSheets() const = 0;
    // The active sheet of the document's view; nullopt when the document is not open or has no
    // view (a sheet that can be seen is the active sheet of a view of an open document).
    virtual std::optional<std::string> shownSheet(std::string_view document) const = 0;
    virtual void setCalculationMode(CalculationMode mode) = 0;
    virtual CalculationMode calculationMode() const = 0;
    virtual void setScreenUpdating(ScreenUpdating updating) = 0;

    // The one receiver of sheet and workbook events; called after the host has finished the
    // calculation the event caused.
    virtual void setEventHandler(std::function<void(const SheetEvent&)> handler) = 0;

    // Live topics. Called from inside a function body: ties the calling cell to topic and gives
    // the topic's latest value (#N/A until the first publishTopic). A cell listens to the topics
    // its last calculation asked for; a cell that stops asking, or is cleared, stops listening.
    virtual CellValue listenTopic(const std::string& topic) = 0;
    // Stores the topic's value and recalculates the cells listening to it (after the running
    // calculation when one runs). A topic nobody listens to keeps the value for its first cell.
    virtual void publishTopic(const std::string& topic, CellValue value) = 0;
    // Several topics' values at once, as one update: a host that recalculates on a publish
    // recalculates once for all of them (as a spreadsheet's live-data refresh takes every topic
    // that changed since the last one). By default each is published in turn.
    virtual void publishTopics(std::vector<std::pair<std::string, CellValue>> values) {
        for (auto& [topic, value] : values) {
            publishTopic(topic, std::move(value));
        }
    }
    virtual void setTopicHandlers(TopicHandlers handlers) = 0;

    // The function chooser's reach into the sheets. A document given empty is the document of
    // the call, event or command being handled (the one whose toolbar ran the chooser).
    // The workbook's name as its user sees it ("Book1.ods", "Untitled 1"), which a reference
    // typed with its workbook ("[Book1.ods]Sheet1!A1") names; empty when the host does not know.
    virtual std::string workbookTitle(std::string_view document) const { return {}; }
    // The active cell (the cell cursor) of the document's active sheet, with its document;
    // nullopt when the document is unknown or shows no sheet.
    virtual std::optional<CellRef> activeCell(std::string_view document) const = 0;
    // The range selected in the document, with its sheet and document; nullopt as above.
    virtual std::optional<RangeRef> selection(std::string_view document) const = 0;
    // Makes the range's sheet active in its document and selects the range; false when the
    // document or sheet does not exist.
    virtual bool selectRange(const RangeRef& range) = 0;
    // While a handler is set, every selection the user makes (in any document) is passed to it;
    // null stops.
    virtual void watchSelection(std::function<void(const RangeRef&)> handler) = 0;
    // Writes the call into the cell at once (not deferred), rendered in the host's own syntax,
    // and says whether the host took it; a formula the host refuses leaves the cell as it was.
    virtual bool writeFormulaNow(const CellRef& cell, const FunctionCall& call) = 0;
    // Writes each call into its cell at once, all in one request to the host (a chooser page
    // that writes one formula per item): every formula is taken, or none is and every cell keeps
    // what it held. True when all were taken (also for none given).
    virtual bool writeFormulasNow(const std::vector<FormulaEntry>& entries) = 0;
};

}  // namespace platform::sheet

#pragma GCC visibility pop
