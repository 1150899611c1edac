/*
 * Runs an in-memory spreadsheet: cells hold values or formulas, and a change recalculates the
 * formulas that depend on it. Input passes through enter() or deferWrite() to store(), which
 * parses a formula, links the cell to its precedents and replaces the old cell. recalculate() then
 * marks the affected cells dirty and evaluates them, pulling in dirty precedents on demand.
 * Writes, topic values and events raised while calculating_ is set are queued, and
 * finishCalculation() works them off in rounds before it delivers events. Inside the engine a
 * sheet is named by one string that includes its workbook, and internal() and external() convert
 * at the public boundary.
 */
#include "platform/sheet/HeadlessEngine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <exception>

#include "Formula.h"

namespace platform::sheet {

namespace {

// Works byte by byte and serves as the case-insensitive key for sheets, functions and commands.
// The cast to unsigned char matters because std::toupper is undefined for negative char values.
std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// Accepts the text only if all of it is one finite number: "1e3" gives 1000, while "12 " and
// "1.5x" give nothing because parsing stops before the end. The finite check is needed because
// from_chars also reads "inf" and "nan".
std::optional<double> ReadNumber(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Row-major key of a cell within its sheet.
int64_t CellKey(int32_t column, int32_t row) {
    // The row is widened before the multiplication so the product is computed in 64 bits. Keys are
    // unique while the column stays within 0..kMaxColumn; if kMaxColumn were 9, column 2 of row 3
    // would give 3 * 10 + 2 = 32.
    return static_cast<int64_t>(row) * (kMaxColumn + 1) + column;
}

}  // namespace

// One non-empty cell. dependents_, rangeDependents_ and dirty_ hold raw pointers to it, so it must
// be unlinked from all three before it is destroyed, as store() does.
struct HeadlessEngine::Cell {
    // Uses the internal sheet name and an empty document, the form in which the engine's maps are
    // keyed.
    CellRef ref;
    CellContents contents;
    std::optional<FormulaNode> parsed;
    std::vector<RangeRef> precedents;  // sheets filled in
    std::vector<std::string> topics;   // listened to by the last calculation
    // Decided in store() from the functions registered at that moment, so a function registered
    // later counts only once the formula is entered again.
    bool callsVolatile = false;
    // Set through markDirty(), which also queues the cell in dirty_; the two must change together.
    bool dirty = false;
    // True while the formula is being evaluated, which is how a circular reference is noticed.
    bool inProgress = false;
};

// Formula nodes cache a pointer to this object after their first call, so it must keep its address
// once registered.
struct HeadlessEngine::Function {
    FunctionSpec spec;
    FunctionBody body;
};

// Names that addSheet() refuses are skipped, so the active sheet is the first one accepted. With
// none accepted, activeSheet_ stays empty.
HeadlessEngine::HeadlessEngine(std::string workbook, std::vector<std::string> sheets)
    : workbook_(std::move(workbook)) {
    for (std::string& name : sheets) {
        addSheet(std::move(name));
    }
    if (!sheetOrder_.empty()) {
        activeSheet_ = sheetOrder_.front();
    }
}

// Defined here, where Cell and Function are complete types, because destroying a unique_ptr to
// them needs their definitions.
HeadlessEngine::~HeadlessEngine() = default;

// An empty workbook means the engine's own. Any other must already have been added through
// addWorkbook().
bool HeadlessEngine::addSheet(std::string name, std::string_view workbook) {
    if (!workbook.empty() && workbook != workbook_ &&
        std::find(workbooks_.begin(), workbooks_.end(), workbook) == workbooks_.end()) {
        return false;
    }
    std::string internal = internalName(workbook, name);
    // A leading '[' is refused because bookOf() would read it as a workbook prefix. Uniqueness
    // ignores case but includes the workbook, so "Data" clashes with "data" yet not with
    // "[B2]Data".
    if (name.empty() || name.front() == '[' || !canonicalSheet(internal).empty()) {
        return false;
    }
    // Creates the empty cell map at once; findFormulas() looks up each listed sheet with at(),
    // which throws if the entry is absent.
    sheets_[internal];
    sheetOrder_.push_back(std::move(internal));
    return true;
}

// A ']' in the name is refused because bookOf() ends the workbook prefix at the first one. The
// name is recorded before its sheets are added, since addSheet() checks that the workbook is
// known.
bool HeadlessEngine::addWorkbook(std::string name, std::vector<std::string> sheets) {
    if (name.empty() || Upper(name) == Upper(workbook_) ||
        std::find(workbooks_.begin(), workbooks_.end(), name) != workbooks_.end() ||
        name.find(']') != std::string::npos) {
        return false;
    }
    workbooks_.push_back(name);
    for (std::string& sheet : sheets) {
        addSheet(std::move(sheet), name);
    }
    return true;
}

// Builds the engine-wide sheet name: the bare name for the engine's own workbook, "[B2]Data" for
// sheet Data of workbook B2. It does not check that either exists; canonicalSheet() does that.
std::string HeadlessEngine::internalName(std::string_view workbook, std::string_view sheet) const {
    if (workbook.empty() || workbook == workbook_) {
        return std::string(sheet);
    }
    return "[" + std::string(workbook) + "]" + std::string(sheet);
}

// Reverses the prefix of internalName(). For "[B2]Data" the ']' is at index 3, so substr(1, 2)
// gives "B2"; a name without a prefix belongs to the engine's own workbook.
std::string HeadlessEngine::bookOf(std::string_view internal) const {
    if (!internal.empty() && internal.front() == '[') {
        const size_t end = internal.find(']');
        if (end != std::string_view::npos) {
            return std::string(internal.substr(1, end - 1));
        }
    }
    return workbook_;
}

// Resolves a sheet name written in a formula within the workbook of the formula's own sheet:
// "Data" written on "[B2]Main" means "[B2]Data". The result is empty if that workbook has no such
// sheet.
std::string HeadlessEngine::canonicalSheetIn(std::string_view name,
                                             std::string_view contextSheet) const {
    return canonicalSheet(internalName(bookOf(contextSheet), name));
}

// Splits the prefix off into the document field. A sheet of the engine's own workbook passes
// through unchanged, which leaves its document as it was, normally empty.
CellRef HeadlessEngine::external(CellRef internal) const {
    if (!internal.sheet.empty() && internal.sheet.front() == '[') {
        const std::string book = bookOf(internal.sheet);
        // The 2 counts the brackets: for "[B2]Data", 2 + 2 characters go and "Data" remains.
        internal.sheet.erase(0, book.size() + 2);
        internal.document = book;
    }
    return internal;
}

// An unknown sheet comes back with an empty sheet name, which callers must test before they use
// the result. The document is cleared because the sheet name now carries it and lookups compare
// whole references.
CellRef HeadlessEngine::internal(CellRef external) const {
    external.sheet = canonicalSheet(internalName(external.document, external.sheet));
    external.document.clear();
    return external;
}

// Takes internal names and turns them into the form shown to handlers. Unlike external(), it also
// names the engine's own workbook explicitly.
SheetEvent HeadlessEngine::event(SheetEvent::Kind kind, const std::string& internalSheet,
                                 std::optional<CellRef> cell) const {
    const std::string book = bookOf(internalSheet);
    const CellRef shown = external(CellRef{internalSheet, 0, 0});
    return SheetEvent{kind, book, shown.sheet,
                      cell ? std::optional<CellRef>(external(*cell)) : std::nullopt, book};
}

std::string HeadlessEngine::activeSheet() const {
    return external(CellRef{activeSheet_, 0, 0}).sheet;
}

std::string HeadlessEngine::activeDocument() const {
    return external(CellRef{activeSheet_, 0, 0}).document;
}

// Lists the sheets of the active sheet's workbook only, in the order they were added.
std::vector<std::string> HeadlessEngine::visibleSheets() const {
    std::vector<std::string> sheets;
    const std::string book = bookOf(activeSheet_);
    for (const std::string& sheet : sheetOrder_) {
        if (bookOf(sheet) == book) {
            sheets.push_back(external(CellRef{sheet, 0, 0}).sheet);
        }
    }
    return sheets;
}

// Answers only if the document is the one on show. The engine's own workbook is asked for with an
// empty document, because external() leaves it empty there.
std::optional<std::string> HeadlessEngine::shownSheet(std::string_view document) const {
    const CellRef active = external(CellRef{activeSheet_, 0, 0});
    if (active.document != document) {
        return std::nullopt;
    }
    return active.sheet;
}

// Finds a sheet regardless of case and returns the spelling it was added with, the only spelling
// that matches the keys of sheets_. Returns an empty string if there is none.
std::string HeadlessEngine::canonicalSheet(std::string_view name) const {
    const std::string upper = Upper(name);
    for (const std::string& sheet : sheetOrder_) {
        if (Upper(sheet) == upper) {
            return sheet;
        }
    }
    return {};
}

HeadlessEngine::Cell* HeadlessEngine::findCell(const CellRef& cell) {
    return findCell(cell.sheet, cell.column, cell.row);
}

// Expects a canonical internal sheet name, since the map lookup is case-sensitive. Null means an
// unknown sheet or an empty cell; the two are not told apart here.
HeadlessEngine::Cell* HeadlessEngine::findCell(const std::string& sheetName, int32_t column,
                                               int32_t row) {
    auto sheet = sheets_.find(sheetName);
    if (sheet == sheets_.end()) {
        return nullptr;
    }
    auto found = sheet->second.find(CellKey(column, row));
    return found == sheet->second.end() ? nullptr : found->second.get();
}

// The cast lets both overloads share one lookup, which itself changes nothing.
const HeadlessEngine::Cell* HeadlessEngine::findCell(const CellRef& cell) const {
    return const_cast<HeadlessEngine*>(this)->findCell(cell);
}

// Treats the input as if typed: a leading '=' makes a formula, a complete number a number,
// anything else text, and empty input clears the cell. It is refused during a calculation because
// store() may destroy a cell that is being evaluated.
platform::Result<void> HeadlessEngine::enter(const CellRef& cell, std::string_view input) {
    if (calculating_) {
        return platform::Error{
            "a cell cannot be entered while the workbook calculates; a "
            "function writes through deferWrite"};
    }
    CellContents contents;
    if (!input.empty() && input.front() == '=') {
        contents.formula = std::string(input);
    } else if (auto number = ReadNumber(input)) {
        contents.value = CellValue::Number(*number);
    } else if (!input.empty()) {
        contents.value = CellValue::Text(std::string(input));
    }
    return store(cell, std::move(contents));
}

// Replaces a cell as a whole. All checks and the parsing come before the old cell is touched, so a
// refused write leaves the sheet as it was. When called with calculating_ set, it records the
// change only and leaves recalculation and the change event to finishCalculation().
platform::Result<void> HeadlessEngine::store(const CellRef& target, CellContents contents) {
    CellRef cell = internal(target);
    if (cell.sheet.empty()) {
        return platform::Error{"there is no sheet " + target.sheet + " in " + workbook_};
    }
    if (protected_.count(cell.sheet) != 0) {
        return platform::Error{"the sheet " + target.sheet + " is protected"};
    }
    if (cell.column < 0 || cell.column > kMaxColumn || cell.row < 0 || cell.row > kMaxRow) {
        return platform::Error{"the cell " + std::to_string(cell.column) + "," +
                               std::to_string(cell.row) + " lies outside the sheet"};
    }
    auto fresh = std::make_unique<Cell>();
    // From here to the end of the block only the new Cell is filled in, so a formula that does not
    // parse can still be refused without undoing anything.
    if (!contents.formula.empty()) {
        auto parsed = ParseFormula(contents.formula);
        if (!parsed) {
            return parsed.error();
        }
        for (const FormulaCall& call : CallsIn(*parsed, cell.sheet)) {
            auto function = functions_.find(Upper(call.function));
            if (function != functions_.end() &&
                function->second->spec.volatility == Volatility::Volatile) {
                fresh->callsVolatile = true;
            }
        }
        // Every reference in the tree is a precedent, wherever it stands.
        std::vector<const FormulaNode*> walk{&*parsed};
        while (!walk.empty()) {
            const FormulaNode* node = walk.back();
            walk.pop_back();
            if (node->kind == FormulaNode::Kind::Reference) {
                RangeRef range = node->range;
                const std::string sheet =
                    node->sheet.empty() ? cell.sheet : canonicalSheetIn(node->sheet, cell.sheet);
                // The sheet is stored in canonical form because dependents are looked up by exact
                // reference. An unknown sheet keeps the name as written.
                range.first.sheet = sheet.empty() ? node->sheet : sheet;
                fresh->precedents.push_back(std::move(range));
            }
            for (const FormulaNode& argument : node->arguments) {
                walk.push_back(&argument);
            }
        }
        fresh->parsed = std::move(*parsed);
        // What the cell shows until it is first calculated, which in manual mode can be some time
        // after entry.
        contents.value = CellValue::Error(SheetError::NotAvailable);
    }
    fresh->contents = std::move(contents);

    fresh->ref = cell;
    auto& sheet = sheets_[cell.sheet];
    auto slot = sheet.find(CellKey(cell.column, cell.row));
    if (slot != sheet.end()) {
        Cell& old = *slot->second;
        // Everything that points to the old cell has to go before it is freed below: precedent
        // links, the volatile entry, topic subscriptions and its place in dirty_.
        linkPrecedents(old, false);
        volatileCells_.erase(cell);
        if (!old.topics.empty()) {
            setListenedTopics(old, {});
        }
        if (old.dirty) {
            dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), &old), dirty_.end());
        }
    }
    // Empty cells are not kept: clearing a cell erases its entry, so a missing entry and an empty
    // cell mean the same to readers.
    const bool empty =
        fresh->contents.formula.empty() && fresh->contents.value.kind == CellValue::Kind::Empty;
    Cell* stored = nullptr;
    if (empty) {
        if (slot != sheet.end()) {
            sheet.erase(slot);
        }
    } else {
        stored = fresh.get();
        // Links are made with the address of the heap object, which stays the same when the
        // unique_ptr moves into the map below.
        linkPrecedents(*stored, true);
        if (stored->callsVolatile) {
            volatileCells_.insert(cell);
        }
        sheet[CellKey(cell.column, cell.row)] = std::move(fresh);
    }
    if (!calculating_) {
        if (mode_ == CalculationMode::Automatic) {
            recalculate({cell});
        } else {
            // In manual mode nothing is evaluated; the cell and its dependents are only marked,
            // and the marks wait for the next recalculation.
            if (stored != nullptr && stored->parsed) {
                markDirty(*stored);
            }
            markDependents(cell);
        }
        // Queued after the recalculation, so handlers that finishCalculation() calls see the new
        // results in automatic mode.
        deferredEvents_.push_back(event(SheetEvent::Kind::SheetChange, cell.sheet, cell));
        finishCalculation();
    }
    return {};
}

// Adds or removes the cell in the reverse indexes that markDependents() follows. Single cells go
// into a map for direct lookup, larger ranges into a list that has to be scanned.
void HeadlessEngine::linkPrecedents(Cell& cell, bool add) {
    for (const RangeRef& range : cell.precedents) {
        if (range.isSingleCell()) {
            auto& list = dependents_[range.first];
            if (add) {
                list.push_back(&cell);
            } else {
                // Removes every entry of this cell at once. For "=A1+A1" the cell is listed twice:
                // the first pass clears both, and the second recreates an empty list that is
                // dropped again just below.
                list.erase(std::remove(list.begin(), list.end(), &cell), list.end());
                if (list.empty()) {
                    dependents_.erase(range.first);
                }
            }
        } else if (add) {
            rangeDependents_.emplace_back(range, &cell);
        } else {
            std::erase_if(rangeDependents_,
                          [&](const auto& entry) { return entry.second == &cell; });
        }
    }
}

// The flag keeps a cell from being queued twice.
void HeadlessEngine::markDirty(Cell& cell) {
    if (!cell.dirty) {
        cell.dirty = true;
        dirty_.push_back(&cell);
    }
}

// Walks outwards from the changed cell and marks everything that depends on it, directly or
// through other cells. Cells already dirty are not followed again, which also ends the walk on a
// circular chain. The changed cell itself is not marked unless it depends on itself.
void HeadlessEngine::markDependents(const CellRef& changed) {
    std::vector<const CellRef*> work{&changed};
    while (!work.empty()) {
        const CellRef& cell = *work.back();
        work.pop_back();
        auto direct = dependents_.find(cell);
        if (direct != dependents_.end()) {
            for (Cell* dependent : direct->second) {
                if (!dependent->dirty) {
                    markDirty(*dependent);
                    // Pointing at the dependent's own ref avoids a copy and is sound because no
                    // cell is created or destroyed during the walk.
                    work.push_back(&dependent->ref);
                }
            }
        }
        for (const auto& [range, dependent] : rangeDependents_) {
            if (!dependent->dirty && range.contains(cell)) {
                markDirty(*dependent);
                work.push_back(&dependent->ref);
            }
        }
    }
}

// Evaluates everything affected by the roots, plus whatever manual mode left in dirty_. Cells that
// call volatile functions are added as roots each time, so they and their dependents recalculate
// whatever changed. It does not handle queued writes or events; callers follow with
// finishCalculation().
void HeadlessEngine::recalculate(std::set<CellRef> roots) {
    for (const CellRef& cell : volatileCells_) {
        roots.insert(cell);
    }
    for (const CellRef& root : roots) {
        if (Cell* cell = findCell(root); cell != nullptr && cell->parsed) {
            markDirty(*cell);
        }
        // Runs even if the root has no cell, because a cell that was just cleared still has
        // dependents to update.
        markDependents(root);
    }
    calculating_ = true;
    // Precedents are evaluated on demand (valueAt), so the order here does not matter.
    for (size_t i = 0; i < dirty_.size(); ++i) {
        // A cell may already have been evaluated as the precedent of an earlier one; its flag is
        // then clear and it is skipped.
        if (dirty_[i]->dirty) {
            evaluateCell(*dirty_[i]);
        }
    }
    dirty_.clear();
    calculating_ = false;
}

// Takes every formula as a root, so all are evaluated whether or not anything changed, in manual
// mode too.
void HeadlessEngine::calculate() {
    std::set<CellRef> all;
    for (const auto& [sheet, cells] : sheets_) {
        for (const auto& [key, cell] : cells) {
            if (cell->parsed) {
                all.insert(cell->ref);
            }
        }
    }
    recalculate(std::move(all));
    finishCalculation();
}

// Evaluates one formula, stores its result and renews its topic subscriptions. Calls nest:
// evaluating A1 may evaluate a dirty B1 on the way, so the caller's state is saved first and put
// back afterwards.
void HeadlessEngine::evaluateCell(Cell& cell) {
    if (cell.inProgress) {
        cell.contents.value = CellValue::Error(SheetError::Value);  // circular
        cell.dirty = false;
        return;
    }
    cell.inProgress = true;
    const CellRef* outerCaller = caller_;
    // Topics are gathered per cell. Without this swap, topics requested while a precedent is
    // evaluated would be credited to the outer cell.
    std::vector<std::string> outerTopics = std::move(callerTopics_);
    callerTopics_.clear();
    caller_ = &cell.ref;
    ++evaluations_;
    CellValue result = evaluate(*cell.parsed, cell.ref.sheet);
    std::vector<std::string> topics = std::move(callerTopics_);
    caller_ = outerCaller;
    callerTopics_ = std::move(outerTopics);
    cell.inProgress = false;
    if (result.kind == CellValue::Kind::Empty) {
        result = CellValue::Number(0);  // a formula shows 0 for an empty result
    }
    cell.contents.value = std::move(result);
    // Also runs when the new list is empty but the old one was not, so a formula that no longer
    // asks for a topic stops listening to it.
    if (!topics.empty() || !cell.topics.empty()) {
        setListenedTopics(cell, std::move(topics));
    }
    cell.dirty = false;
}

// Gives a cell's current value, evaluating it first if it is dirty; this is what puts precedents
// before dependents. The reference points into the cell or to a static, so it holds only while the
// cell is not replaced.
const CellValue& HeadlessEngine::valueAt(const std::string& sheet, int32_t column, int32_t row) {
    static const CellValue kEmpty;
    static const CellValue kCircular = CellValue::Error(SheetError::Value);
    Cell* cell = findCell(sheet, column, row);
    if (cell == nullptr) {
        return kEmpty;
    }
    // Breaks circular references. With A1 "=B1" and B1 "=A1", evaluating A1 evaluates B1, which
    // finds A1 in progress and gets the error; B1 and then A1 take it as their result.
    if (cell->inProgress) {
        return kCircular;
    }
    if (cell->dirty) {
        evaluateCell(*cell);
    }
    return cell->contents.value;
}

// Computes a node as a plain value. ownSheet is the internal name of the sheet the formula stands
// on, used for references without a sheet and to find the workbook for those with one.
CellValue HeadlessEngine::evaluate(const FormulaNode& node, const std::string& ownSheet) {
    switch (node.kind) {
        case FormulaNode::Kind::Missing:
            return CellValue::Empty();
        case FormulaNode::Kind::Number:
            return CellValue::Number(node.number);
        case FormulaNode::Kind::Text:
            return CellValue::Text(node.text);
        case FormulaNode::Kind::Boolean:
            return CellValue::Number(node.boolean ? 1 : 0);
        case FormulaNode::Kind::Reference: {
            // A range has no single value here. Only callFunction() gives ranges a meaning, as
            // arguments.
            if (!node.range.isSingleCell()) {
                return CellValue::Error(SheetError::Value);
            }
            if (node.sheet.empty()) {
                return valueAt(ownSheet, node.range.first.column, node.range.first.row);
            }
            const std::string sheet = canonicalSheetIn(node.sheet, ownSheet);
            if (sheet.empty()) {
                return CellValue::Error(SheetError::Reference);
            }
            return valueAt(sheet, node.range.first.column, node.range.first.row);
        }
        case FormulaNode::Kind::Call:
            return callFunction(node, ownSheet);
    }
    return CellValue::Error(SheetError::Value);
}

// Looks up the function, converts each written argument to the kind its spec asks for and runs the
// body. Failures become error values in the cell: unknown name, too many arguments, unknown sheet,
// text that is not a number, or an exception from the body.
CellValue HeadlessEngine::callFunction(const FormulaNode& node, const std::string& ownSheet) {
    // The lookup is cached in the node. A failed one is not, so a formula entered before its
    // function was registered finds it at a later evaluation. Keys in functions_ are upper case,
    // and node.key must be too.
    if (node.resolved == nullptr) {
        auto found = functions_.find(node.key);
        if (found == functions_.end()) {
            return CellValue::Error(SheetError::Name);
        }
        node.resolved = found->second.get();
    }
    const Function& function = *static_cast<const Function*>(node.resolved);
    if (node.arguments.size() > function.spec.arguments.size()) {
        return CellValue::Error(SheetError::Value);
    }
    // One context per nesting depth, kept between calls: a body only borrows it for the call, so
    // its argument buffers are reused instead of made anew for every cell.
    if (callDepth_ == contexts_.size()) {
        contexts_.push_back(std::make_unique<CallContext>());
    }
    // The reference survives growth of contexts_ during nested calls because the vector holds
    // pointers. For F(G(1)), F fills contexts_[0] while G uses contexts_[1].
    CallContext& context = *contexts_[callDepth_];
    // Lowers the depth on every way out, including the early returns below and exceptions, so the
    // next call at this level reuses the right context.
    struct Depth {
        size_t& depth;
        explicit Depth(size_t& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(callDepth_);
    if (caller_ == nullptr) {
        context.caller.reset();
    } else if (context.caller && context.caller->document.empty() &&
               context.caller->sheet == caller_->sheet) {
        context.caller->column = caller_->column;
        context.caller->row = caller_->row;
    } else {
        context.caller = external(*caller_);
    }
    // Sized by the spec rather than by what was written, so a body can index every declared
    // argument; those left out stay Missing.
    context.arguments.resize(function.spec.arguments.size());
    for (Argument& argument : context.arguments) {
        switch (argument.kind) {  // clear what the last call filled in
            case Argument::Kind::Text:
                argument.text.clear();
                break;
            case Argument::Kind::Reference:
                argument.reference = RangeRef{};
                argument.value = CellValue{};
                break;
            case Argument::Kind::Value:
                argument.value = CellValue{};
                break;
            case Argument::Kind::Table:
                argument.rows.clear();
                break;
            default:
                break;
        }
        argument.kind = Argument::Kind::Missing;
        argument.number = 0;
    }
    std::string namedSheet;
    for (size_t i = 0; i < node.arguments.size(); ++i) {
        const FormulaNode& written = node.arguments[i];
        if (written.kind == FormulaNode::Kind::Missing) {
            continue;
        }
        Argument& argument = context.arguments[i];
        const ArgumentKind kind = function.spec.arguments[i];
        const bool isReference = written.kind == FormulaNode::Kind::Reference;
        const std::string* sheet = &ownSheet;
        if (isReference && !written.sheet.empty()) {
            namedSheet = canonicalSheetIn(written.sheet, ownSheet);
            if (namedSheet.empty()) {
                return CellValue::Error(SheetError::Reference);
            }
            sheet = &namedSheet;
        }
        // A table is passed as text, row by row, with each cell evaluated if it is dirty. Errors
        // inside it arrive as their text and do not stop the call. A single expression becomes a
        // table of one row and one column.
        if (kind == ArgumentKind::Table) {
            argument.kind = Argument::Kind::Table;
            if (isReference) {
                const RangeRef& range = written.range;
                for (int32_t row = range.first.row; row <= range.lastRow; ++row) {
                    auto& line = argument.rows.emplace_back();
                    for (int32_t column = range.first.column; column <= range.lastColumn;
                         ++column) {
                        line.push_back(valueAt(*sheet, column, row).asText());
                    }
                }
            } else {
                argument.rows.push_back({evaluate(written, ownSheet).asText()});
            }
            continue;
        }
        CellValue computed;
        // A range given where one value is expected counts as its top-left cell. The reference
        // avoids copying a cell's value; computed only keeps an expression's result alive for as
        // long as value is used.
        const CellValue& value =
            isReference ? valueAt(*sheet, written.range.first.column, written.range.first.row)
                        : (computed = evaluate(written, ownSheet));
        // The body receives both the location, in external form, and the value of its first cell.
        // This comes before the error check, so a reference to a cell holding an error is still
        // passed on.
        if (kind == ArgumentKind::Reference) {
            argument.kind = isReference ? Argument::Kind::Reference : Argument::Kind::Value;
            if (isReference) {
                argument.reference = written.range;
                argument.reference.first.sheet = *sheet;
                argument.reference.first = external(std::move(argument.reference.first));
            }
            argument.value = value;
            continue;
        }
        if (value.isError()) {
            return value;  // an error argument is not passed to a body
        }
        switch (kind) {
            case ArgumentKind::Text:
                argument.kind = Argument::Kind::Text;
                argument.text = value.asText();
                break;
            case ArgumentKind::Number:
            case ArgumentKind::Date: {
                std::optional<double> number;
                if (value.kind == CellValue::Kind::Number) {
                    number = value.number;
                } else if (value.kind == CellValue::Kind::Empty) {
                    // An empty cell counts as 0, whereas empty text is no number and makes the
                    // call fail with SheetError::Value.
                    number = 0;
                } else {
                    number = ReadNumber(value.text);
                }
                if (!number) {
                    return CellValue::Error(SheetError::Value);
                }
                argument.kind =
                    kind == ArgumentKind::Date ? Argument::Kind::Date : Argument::Kind::Number;
                argument.number = *number;
                break;
            }
            default:
                argument.kind = Argument::Kind::Value;
                argument.value = value;
                break;
        }
    }
    try {
        return function.body(context);
    } catch (const std::exception&) {
        return CellValue::Error(SheetError::Value);
    }
}

// Makes the given topics the cell's whole subscription and reports topics that gain their first or
// lose their last listener. With old {a, b} and new {b, c}, a is dropped, c is added and b is left
// alone, so a topic that stays does not trigger either handler.
void HeadlessEngine::setListenedTopics(Cell& cell, std::vector<std::string> topics) {
    // Sorted for the binary_search below; duplicates go because a formula may ask for one topic
    // several times.
    std::sort(topics.begin(), topics.end());
    topics.erase(std::unique(topics.begin(), topics.end()), topics.end());
    const std::vector<std::string> old = std::move(cell.topics);
    for (const std::string& topic : old) {
        if (std::binary_search(topics.begin(), topics.end(), topic)) {
            continue;
        }
        auto listeners = topicListeners_.find(topic);
        if (listeners == topicListeners_.end()) {
            continue;
        }
        listeners->second.erase(cell.ref);
        if (listeners->second.empty()) {
            topicListeners_.erase(listeners);
            if (topicHandlers_.lastListener) {
                topicHandlers_.lastListener(topic);
            }
        }
    }
    for (const std::string& topic : topics) {
        auto& listeners = topicListeners_[topic];
        // Has to be read before the insert, which would make the set non-empty.
        const bool first = listeners.empty();
        if (listeners.insert(cell.ref).second && first && topicHandlers_.firstListener) {
            topicHandlers_.firstListener(topic);
        }
    }
    cell.topics = std::move(topics);
}

// Applies queued writes and topic values, recalculates, and repeats while the recalculation queues
// more. Events go out last, when the sheet has settled.
void HeadlessEngine::finishCalculation() {
    // The limit ends formulas that keep triggering themselves, such as one whose function writes
    // to a cell it depends on. Whatever is still queued after the last round is discarded below.
    for (size_t round = 0; round < kMaxDeferredRounds; ++round) {
        if (deferred_.empty() && deferredPublishes_.empty()) {
            break;
        }
        // The queues are emptied before any work so that what is queued during this round lands in
        // the next.
        std::vector<CellWrite> writes = std::move(deferred_);
        deferred_.clear();
        std::vector<std::pair<std::string, CellValue>> publishes = std::move(deferredPublishes_);
        deferredPublishes_.clear();
        std::set<CellRef> changed;
        calculating_ = true;  // store() only records; one recalculation per round
        // A block is its cells' writes, row by row.
        std::vector<CellWrite> expanded;
        // Rows may differ in length, since each contributes as many cells as it has. Every
        // resulting cell is then checked by store() separately, so one that is refused does not
        // hold back the others.
        for (CellWrite& write : writes) {
            if (write.kind != CellWrite::Kind::Block) {
                expanded.push_back(std::move(write));
                continue;
            }
            for (size_t row = 0; row < write.rows.size(); ++row) {
                for (size_t column = 0; column < write.rows[row].size(); ++column) {
                    CellRef cell{write.cell.sheet, write.cell.column + static_cast<int32_t>(column),
                                 write.cell.row + static_cast<int32_t>(row), write.cell.document};
                    expanded.push_back(CellWrite::Value(cell, std::move(write.rows[row][column])));
                }
            }
        }
        writes = std::move(expanded);
        for (CellWrite& write : writes) {
            CellContents contents;
            if (write.kind == CellWrite::Kind::Value) {
                contents.value = std::move(write.value);
            } else {
                contents.formula = std::move(write.formula);
                contents.arrayFormula = write.kind == CellWrite::Kind::ArrayFormula;
            }
            const CellRef cell = internal(write.cell);
            // Refused writes, for instance to a protected sheet, are passed over: no recalculation
            // and no event for them.
            if (!cell.sheet.empty() && store(write.cell, std::move(contents))) {
                changed.insert(cell);
                deferredEvents_.push_back(event(SheetEvent::Kind::SheetChange, cell.sheet, cell));
            }
        }
        // Comes after the writes, so a cell replaced in this round is no longer a listener. Each
        // value is kept even without listeners, for a later listenTopic().
        for (auto& [topic, value] : publishes) {
            topicValues_[topic] = std::move(value);
            auto listeners = topicListeners_.find(topic);
            if (listeners != topicListeners_.end()) {
                changed.insert(listeners->second.begin(), listeners->second.end());
            }
        }
        calculating_ = false;
        if (mode_ == CalculationMode::Automatic) {
            recalculate(std::move(changed));
        } else {
            for (const CellRef& cell : changed) {
                if (Cell* stored = findCell(cell); stored != nullptr && stored->parsed) {
                    markDirty(*stored);
                }
                markDependents(cell);
            }
        }
    }
    deferred_.clear();
    deferredPublishes_.clear();
    // Taken out of the member first because a handler may write cells or raise events, which leads
    // back into this method.
    std::vector<SheetEvent> events = std::move(deferredEvents_);
    deferredEvents_.clear();
    for (const SheetEvent& event : events) {
        if (eventHandler_) {
            eventHandler_(event);
        }
    }
}

// During a calculation the event waits in the queue, so handlers do not run halfway through it.
void HeadlessEngine::raise(SheetEvent event) {
    if (calculating_) {
        deferredEvents_.push_back(std::move(event));
        return;
    }
    deferredEvents_.push_back(std::move(event));
    finishCalculation();
}

// Raises the event even if the sheet was already active, unlike selectRange(), which raises it
// only on a change.
bool HeadlessEngine::activateSheet(std::string_view name, std::string_view workbook) {
    const std::string sheet = canonicalSheet(internalName(workbook, name));
    if (sheet.empty()) {
        return false;
    }
    activeSheet_ = sheet;
    raise(event(SheetEvent::Kind::SheetActivate, sheet, std::nullopt));
    return true;
}

void HeadlessEngine::openWorkbook(std::string_view workbook) {
    const std::string book = workbook.empty() ? workbook_ : std::string(workbook);
    closed_.erase(book);
    // The event carries the active sheet if that belongs to this workbook; otherwise a name is
    // built that still leads bookOf() to the right workbook.
    const std::string sheet = bookOf(activeSheet_) == book ? activeSheet_ : internalName(book, "");
    raise(event(SheetEvent::Kind::WorkbookOpen, sheet, std::nullopt));
}

void HeadlessEngine::closeWorkbook(std::string_view workbook) {
    const std::string book = workbook.empty() ? workbook_ : std::string(workbook);
    const std::string sheet = bookOf(activeSheet_) == book ? activeSheet_ : internalName(book, "");
    // Raised before the workbook is recorded as closed. Outside a calculation the handler runs at
    // once, so its deferred writes to this workbook are still accepted by deferWrite().
    raise(event(SheetEvent::Kind::WorkbookBeforeClose, sheet, std::nullopt));
    closed_.insert(book);
}

// Positions count from 1. Returns false for a position outside the bar and for a button whose
// command is not registered.
bool HeadlessEngine::pressButton(size_t position) {
    if (position == 0 || position > commandBar_.size()) {
        return false;
    }
    auto command = commands_.find(Upper(commandBar_[position - 1].command));
    if (command == commands_.end()) {
        return false;
    }
    command->second();
    // Works off whatever the command left queued before the caller goes on.
    finishCalculation();
    return true;
}

// Returns what is stored without calculating, so in manual mode a dirty formula gives its previous
// result. An unknown sheet reads as empty; readCell() tells the two apart.
CellValue HeadlessEngine::value(const CellRef& cell) const {
    const Cell* stored = findCell(internal(cell));
    return stored == nullptr ? CellValue::Empty() : stored->contents.value;
}

// Refuses a name already taken in any case, so an existing entry is not replaced and the pointers
// cached in formula nodes stay valid.
bool HeadlessEngine::registerFunction(FunctionSpec spec, FunctionBody body) {
    const std::string key = Upper(spec.name);
    if (key.empty() || functions_.count(key) != 0 || !body) {
        return false;
    }
    functions_[key] = std::make_unique<Function>(Function{std::move(spec), std::move(body)});
    return true;
}

bool HeadlessEngine::registerCommand(std::string name, std::function<void()> command) {
    const std::string key = Upper(name);
    if (key.empty() || commands_.count(key) != 0 || !command) {
        return false;
    }
    commands_[key] = std::move(command);
    return true;
}

void HeadlessEngine::setCommandBar(std::vector<CommandButton> buttons) {
    commandBar_ = std::move(buttons);
}

// Kept apart from commands_, so a state can be set for a command that is not registered.
void HeadlessEngine::setCommandState(const std::string& command, bool checked) {
    commandStates_[Upper(command)] = checked;
}

std::optional<bool> HeadlessEngine::commandState(const std::string& command) const {
    auto found = commandStates_.find(Upper(command));
    return found == commandStates_.end() ? std::nullopt : std::optional<bool>(found->second);
}

// Enters again the formulas on the active sheet that contain any of the given texts, ignoring
// case, which parses them anew and checks their functions again. Returns how many were accepted
// and, if asked, adds those cells to entered.
size_t HeadlessEngine::reenterFormulas(const std::vector<std::string>& texts,
                                       std::vector<CellRef>* entered) {
    std::vector<std::string> wanted;
    for (const std::string& text : texts) {
        // An empty text would be found in every formula, so it is left out.
        if (!text.empty()) {
            wanted.push_back(Upper(text));
        }
    }
    // The cells first, then the entries: entering one cell must not change which others match.
    std::vector<std::pair<CellRef, std::string>> found;
    for (const CellRef& cell : findFormulas("")) {
        const Cell* stored = findCell(internal(cell));
        // Array formulas are skipped: enter() takes only the text and would store them without
        // their array mark.
        if (stored == nullptr || stored->ref.sheet != activeSheet_ ||
            stored->contents.arrayFormula) {
            continue;
        }
        const std::string formula = Upper(stored->contents.formula);
        if (std::any_of(wanted.begin(), wanted.end(), [&](const std::string& text) {
                return formula.find(text) != std::string::npos;
            })) {
            found.emplace_back(cell, stored->contents.formula);
        }
    }
    const ScreenUpdating before = screenUpdating_;
    screenUpdating_ = ScreenUpdating::Off;
    size_t count = 0;
    for (const auto& [cell, formula] : found) {
        if (enter(cell, formula)) {
            ++count;
            if (entered != nullptr) {
                entered->push_back(cell);
            }
        }
    }
    screenUpdating_ = before;
    return count;
}

// The way for functions to write during a calculation: the write is queued and applied once the
// calculation ends. Outside one it is applied before this returns. Writes to closed or unknown
// workbooks are dropped without an error.
void HeadlessEngine::deferWrite(CellWrite write) {
    const std::string& book = write.cell.document.empty() ? workbook_ : write.cell.document;
    if (closed_.count(book) != 0 ||
        (book != workbook_ &&
         std::find(workbooks_.begin(), workbooks_.end(), book) == workbooks_.end())) {
        return;  // the workbook it was meant for is not open
    }
    deferred_.push_back(std::move(write));
    if (!calculating_) {
        finishCalculation();
    }
}

// No result means the sheet is unknown, while an empty cell gives default contents. Like value(),
// it does not calculate.
std::optional<CellContents> HeadlessEngine::readCell(const CellRef& cell) const {
    const CellRef ref = internal(cell);
    if (ref.sheet.empty()) {
        return std::nullopt;
    }
    const Cell* stored = findCell(ref);
    return stored == nullptr ? CellContents{} : stored->contents;
}

// Reads stored values without calculating. The block is cut at the sheet's edge, so it may be
// smaller than requested and callers must go by its actual size.
std::optional<std::vector<std::vector<CellValue>>> HeadlessEngine::readBlock(
    const CellRef& first, int32_t rows, int32_t columns) const {
    CellRef ref = internal(first);
    if (ref.sheet.empty()) {
        return std::nullopt;
    }
    if (ref.row < 0 || ref.column < 0) {
        rows = 0;
    }
    // With kMaxRow at 99, asking for 5 rows from row 98 leaves 99 - 98 + 1 = 2. A start beyond the
    // edge or a negative count ends up as 0.
    rows = std::max(0, std::min(rows, kMaxRow - ref.row + 1));
    columns = std::max(0, std::min(columns, kMaxColumn - ref.column + 1));
    std::vector<std::vector<CellValue>> block(static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r) {
        auto& line = block[static_cast<size_t>(r)];
        line.reserve(static_cast<size_t>(columns));
        for (int32_t c = 0; c < columns; ++c) {
            const Cell* stored =
                findCell(CellRef{ref.sheet, ref.column + c, ref.row + r, ref.document});
            line.push_back(stored == nullptr ? CellValue::Empty() : stored->contents.value);
        }
    }
    return block;
}

// Searches the formula text without regard to case and returns external references, sheet by sheet
// in the order they were added.
std::vector<CellRef> HeadlessEngine::findFormulas(std::string_view text) const {
    const std::string needle = Upper(text);
    std::vector<CellRef> found;
    for (const std::string& sheet : sheetOrder_) {
        std::vector<std::pair<int64_t, const Cell*>> matches;
        for (const auto& [key, cell] : sheets_.at(sheet)) {
            if (cell->parsed && Upper(cell->contents.formula).find(needle) != std::string::npos) {
                matches.emplace_back(key, cell.get());
            }
        }
        // Sorting by key puts matches in row order, then by column, however the map happens to
        // store them.
        std::sort(matches.begin(), matches.end());
        for (const auto& [key, cell] : matches) {
            found.push_back(external(cell->ref));
        }
    }
    return found;
}

namespace {

// Whether a literal written in a formula is the value an argument was given.
bool SameLiteral(const FormulaNode& written, const Argument& argument) {
    // Booleans are compared as 1 and 0, the same way evaluate() passes them to functions.
    CellValue literal;
    switch (written.kind) {
        case FormulaNode::Kind::Number:
            literal = CellValue::Number(written.number);
            break;
        case FormulaNode::Kind::Text:
            literal = CellValue::Text(written.text);
            break;
        case FormulaNode::Kind::Boolean:
            literal = CellValue::Number(written.boolean ? 1 : 0);
            break;
        default:
            return true;  // an expression: its value is what the host computed
    }
    switch (argument.kind) {
        case Argument::Kind::Text:
            return literal.asText() == argument.text;
        case Argument::Kind::Number:
        case Argument::Kind::Date:
            // A text literal may have been converted for a numeric argument, so "3" matches 3.
            // Text that is no number gives nullopt, which never equals the argument.
            return literal.kind == CellValue::Kind::Number
                       ? literal.number == argument.number
                       : ReadNumber(literal.text) == std::optional<double>(argument.number);
        case Argument::Kind::Value:
            return literal == argument.value;
        default:
            return true;
    }
}

}  // namespace

// Finds the first cell whose formula calls the function with the given arguments, comparing what
// is written with what the function received. Only the arguments given are compared, and
// expressions and tables count as matching.
std::optional<CellRef> HeadlessEngine::findCall(std::string_view function,
                                                const std::vector<Argument>& arguments) const {
    const std::string name = Upper(function);
    const FormulaNode missing;
    // The text search only narrows the candidates: looking for "SUM(" also finds "MYSUM(", so the
    // name of each parsed call is compared below.
    for (const CellRef& cell : findFormulas(name + "(")) {
        const Cell* stored = findCell(internal(cell));
        const std::string& ownSheet = stored->ref.sheet;
        for (const FormulaCall& call : CallsIn(*stored->parsed, ownSheet)) {
            if (Upper(call.function) != name) {
                continue;
            }
            bool same = true;
            for (size_t i = 0; same && i < arguments.size(); ++i) {
                const Argument& argument = arguments[i];
                const FormulaNode& written =
                    i < call.node->arguments.size() ? call.node->arguments[i] : missing;
                if (argument.kind == Argument::Kind::Reference) {
                    // Both sides are brought to internal sheet names before comparing, so a
                    // reference without a sheet equals one that names the formula's own sheet.
                    RangeRef mine = written.range;
                    mine.first.sheet = written.sheet.empty()
                                           ? ownSheet
                                           : canonicalSheetIn(written.sheet, ownSheet);
                    RangeRef theirs = argument.reference;
                    theirs.first = internal(theirs.first);
                    same = written.kind == FormulaNode::Kind::Reference &&
                           !mine.first.sheet.empty() && mine == theirs;
                } else if (argument.kind == Argument::Kind::Table) {
                    same = true;
                } else if (written.kind == FormulaNode::Kind::Missing) {
                    // Nothing written and empty text count as the same, here and in the reverse
                    // case below, because a text argument does not show which of the two was used.
                    same = argument.kind == Argument::Kind::Missing ||
                           (argument.kind == Argument::Kind::Text && argument.text.empty());
                } else if (argument.kind == Argument::Kind::Missing) {
                    same = written.kind == FormulaNode::Kind::Text && written.text.empty();
                } else {
                    same = SameLiteral(written, argument);
                }
            }
            if (same) {
                return cell;
            }
        }
    }
    return std::nullopt;
}

// Switching to automatic catches up on cells marked dirty in manual mode. During a calculation
// only the mode changes.
void HeadlessEngine::setCalculationMode(CalculationMode mode) {
    mode_ = mode;
    if (mode == CalculationMode::Automatic && !calculating_ && !dirty_.empty()) {
        recalculate({});
        finishCalculation();
    }
}

void HeadlessEngine::setEventHandler(std::function<void(const SheetEvent&)> handler) {
    eventHandler_ = std::move(handler);
}

// Called from a function body, it subscribes the cell being evaluated. The topic is only noted
// here; evaluateCell() registers it once the formula is done. Outside an evaluation it just reads
// the latest value, which is NotAvailable until something is published.
CellValue HeadlessEngine::listenTopic(const std::string& topic) {
    if (caller_ != nullptr) {
        callerTopics_.push_back(topic);
    }
    auto value = topicValues_.find(topic);
    return value == topicValues_.end() ? CellValue::Error(SheetError::NotAvailable) : value->second;
}

// During a calculation the value is queued, and listeners see it only in the round that follows.
void HeadlessEngine::publishTopic(const std::string& topic, CellValue value) {
    deferredPublishes_.emplace_back(topic, std::move(value));
    if (!calculating_) {
        finishCalculation();
    }
}

void HeadlessEngine::publishTopics(std::vector<std::pair<std::string, CellValue>> values) {
    // One round of the deferred work takes them all: one recalculation.
    for (auto& [topic, value] : values) {
        deferredPublishes_.emplace_back(std::move(topic), std::move(value));
    }
    if (!calculating_) {
        finishCalculation();
    }
}

void HeadlessEngine::setTopicHandlers(TopicHandlers handlers) {
    topicHandlers_ = std::move(handlers);
}

}  // namespace platform::sheet

namespace platform::sheet {

// Each sheet keeps its own selection. For a document that is not on show, the first of its sheets
// stands for it; an unknown document gives nothing.
std::optional<RangeRef> HeadlessEngine::selection(std::string_view document) const {
    std::string sheet = activeSheet_;
    if (!document.empty() && document != bookOf(activeSheet_)) {
        auto first = std::find_if(sheetOrder_.begin(), sheetOrder_.end(),
                                  [&](const std::string& s) { return bookOf(s) == document; });
        if (first == sheetOrder_.end()) {
            return std::nullopt;
        }
        sheet = *first;
    }
    if (sheet.empty()) {
        return std::nullopt;
    }
    RangeRef range;
    if (auto found = selections_.find(sheet); found != selections_.end()) {
        range = found->second;
    } else {
        // Nothing has been selected on this sheet yet, so the default range is returned with the
        // sheet filled in.
        range.first.sheet = sheet;
    }
    const CellRef shown = external(range.first);
    range.first = shown;
    return range;
}

std::string HeadlessEngine::workbookTitle(std::string_view document) const {
    if (document.empty()) {
        return workbook_;
    }
    return std::find(workbooks_.begin(), workbooks_.end(), document) != workbooks_.end()
               ? std::string(document)
               : std::string();
}

std::optional<CellRef> HeadlessEngine::activeCell(std::string_view document) const {
    auto range = selection(document);
    if (!range) {
        return std::nullopt;
    }
    return range->first;
}

// Also makes the sheet active. Fails for an unknown sheet or a workbook that has been closed.
bool HeadlessEngine::selectRange(const RangeRef& range) {
    const CellRef first = internal(range.first);
    if (first.sheet.empty() ||
        (!range.first.document.empty() && closed_.count(range.first.document))) {
        return false;
    }
    RangeRef stored = range;
    stored.first = first;
    // Stored before the event is raised, so a handler that asks for the selection already gets the
    // new one.
    selections_[first.sheet] = stored;
    if (activeSheet_ != first.sheet) {
        activeSheet_ = first.sheet;
        raise(event(SheetEvent::Kind::SheetActivate, first.sheet, std::nullopt));
    }
    if (selectionWatcher_) {
        RangeRef shown = stored;
        shown.first = external(first);
        selectionWatcher_(shown);
    }
    return true;
}

// Protection stops every write that goes through store(), queued ones included. Formulas on the
// sheet still recalculate, because evaluateCell() sets results directly.
void HeadlessEngine::protectSheet(std::string_view name, bool on, std::string_view workbook) {
    const std::string sheet = canonicalSheet(internalName(workbook, name));
    if (on) {
        protected_.insert(sheet);
    } else {
        protected_.erase(sheet);
    }
}

void HeadlessEngine::watchSelection(std::function<void(const RangeRef&)> handler) {
    selectionWatcher_ = std::move(handler);
}

// Goes through enter(), so it fails during a calculation.
bool HeadlessEngine::writeFormulaNow(const CellRef& cell, const FunctionCall& call) {
    return enter(cell, FormulaAsTyped(call)).ok();
}

// All entries are written or none stay. Each entry, and each restoration after a refusal, is a
// separate change with its own recalculation in automatic mode and its own event, so handlers can
// see the steps in between.
bool HeadlessEngine::writeFormulasNow(const std::vector<FormulaEntry>& entries) {
    std::vector<std::pair<CellRef, CellContents>> held;
    held.reserve(entries.size());
    for (const FormulaEntry& entry : entries) {
        // Read before the write, since enter() replaces the contents. Restoring them through
        // store() rather than enter() keeps text that looks like a number as text, and an array
        // formula as one. Going backwards matters if a cell is listed twice: its original contents
        // are put back last.
        auto before = readCell(entry.cell);
        if (before && enter(entry.cell, FormulaAsTyped(entry.call)).ok()) {
            held.emplace_back(entry.cell, std::move(*before));
            continue;
        }
        // One refused: the cells written so far get back what they held, latest first.
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
            (void)store(it->first, std::move(it->second));
        }
        return false;
    }
    return true;
}

}  // namespace platform::sheet
