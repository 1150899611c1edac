/*
 * Carries reply and notice handling out to the sheet host, the live feed and the topic table.
 * Sheet work starts in CellOf, which turns a task's text references into a cell; one that does not
 * parse ends the operation without touching the host. ReadAhead fills two maps from a single host
 * request, and CellHoldsFunction and ReadColumn take entries out of them before falling back to a
 * read of their own. WriteColumn drops the entry for the column it replaces, so a later read
 * cannot return values from before the write.
 */
#include "app/ReplyOutput.h"

#include <algorithm>
#include <cstdio>

#include "RSSZentiq/core/CallerTasks.h"

namespace rss {

using platform::sheet::CalculationMode;
using platform::sheet::CellRef;

ReplyOutput::ReplyOutput(platform::sheet::SheetHost& host, LiveFeed& feed,
                         const RtdTopicTable& topics, Commands commands)
    : host_(host), feed_(feed), topics_(topics), commands_(std::move(commands)) {}

// Splits "[Book1]Sheet1" with "$B$3" into document Book1, sheet Sheet1 and the parsed cell. A bare
// "Sheet1" leaves the document as ParseA1 set it. An address that does not parse, a missing
// closing bracket or an empty sheet name gives nullopt, which the methods here take as nothing to
// do.
std::optional<CellRef> ReplyOutput::CellOf(const std::string& sheetRef,
                                           const std::string& address) {
    std::optional<CellRef> cell = platform::sheet::ParseA1(address);
    if (!cell) {
        return std::nullopt;
    }
    if (!sheetRef.empty() && sheetRef.front() == '[') {
        const std::size_t close = sheetRef.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        cell->document = sheetRef.substr(1, close - 1);
        cell->sheet = sheetRef.substr(close + 1);
    } else {
        cell->sheet = sheetRef;
    }
    if (cell->sheet.empty()) {
        return std::nullopt;
    }
    return cell;
}

void ReplyOutput::Publish(std::string_view keyText, int32_t itemNo, int32_t dataKind,
                          std::string_view text) {
    feed_.publish(keyText, itemNo, dataKind, text);
}

bool ReplyOutput::TopicWaitsForValue(std::string_view keyText, int32_t itemNo) const {
    // A topic a cell has just asked for exists without a value (#N/A) until one is published.
    return topics_.WaitsForValue(keyText, itemNo);
}

bool ReplyOutput::HasTopic(std::string_view keyText, int32_t itemNo) const {
    return topics_.FindTopic(keyText, itemNo, nullptr);
}

bool ReplyOutput::SheetShown(const CApiRequestTask& task) {
    // Only the document and sheet are wanted; "A1" is there because CellOf needs an address that
    // parses.
    const std::optional<CellRef> cell = CellOf(task.sheetRef, "A1");
    if (!cell) {
        return false;
    }
    const std::optional<std::string> shown = host_.shownSheet(cell->document);
    return shown && *shown == cell->sheet;
}

// Gathers each task's caller cell and display column, with the key texts kept in parallel vectors
// so that results can be matched by index. A reference that does not parse is left out of both
// vectors, which keeps the indexes aligned.
void ReplyOutput::ReadAhead(const std::vector<ColumnAhead>& columns) {
    std::vector<CellRef> cells;
    std::vector<std::pair<std::string, std::string>> cellKeys;
    std::vector<platform::sheet::SheetHost::BlockRead> blocks;
    std::vector<std::pair<std::string, std::string>> blockKeys;
    for (const ColumnAhead& column : columns) {
        const CApiRequestTask& task = *column.task;
        if (std::optional<CellRef> cell = CellOf(task.sheetRef, task.callerAddress)) {
            cells.push_back(*cell);
            cellKeys.emplace_back(task.sheetRef, task.callerAddress);
        }
        std::optional<CellRef> first = CellOf(task.sheetRef, task.displayAddress);
        if (first && column.rows > 0) {
            // Counts the first row itself, so a column starting on kMaxRow has room for 1 row. The
            // block is cut to this, and the cut also bounds the row count before it is narrowed to
            // int32_t.
            const std::size_t room =
                static_cast<std::size_t>(platform::sheet::kMaxRow - first->row) + 1;
            blocks.push_back({*first, static_cast<int32_t>(std::min(column.rows, room)), 1});
            blockKeys.emplace_back(task.sheetRef, task.displayAddress);
        }
    }
    if (cells.size() + blocks.size() < 2) {
        return;  // nothing to gain over the reads themselves
    }
    platform::sheet::SheetHost::ManyRead read = host_.readMany(cells, blocks);
    for (std::size_t i = 0; i < cellKeys.size() && i < read.cells.size(); ++i) {
        // A cell the host could not give gets no entry, so CellHoldsFunction asks the host for it
        // again.
        if (read.cells[i]) {
            aheadCells_[cellKeys[i]] = std::move(*read.cells[i]);
        }
    }
    for (std::size_t i = 0; i < blockKeys.size() && i < read.blocks.size(); ++i) {
        if (read.blocks[i]) {
            std::vector<CellValue> values;
            values.reserve(read.blocks[i]->size());
            for (std::vector<CellValue>& line : *read.blocks[i]) {
                // The blocks are one column wide, so the first value of each line is the whole
                // line; a line without values still takes its place as Empty, which keeps later
                // rows from moving up.
                values.push_back(line.empty() ? CellValue::Empty() : std::move(line.front()));
            }
            aheadColumns_[blockKeys[i]] = std::move(values);
        }
    }
}

// Entries nobody took would otherwise answer a later read with contents from an earlier moment.
void ReplyOutput::ForgetReadAhead() {
    aheadCells_.clear();
    aheadColumns_.clear();
}

bool ReplyOutput::CellHoldsFunction(const CApiRequestTask& task) {
    const std::optional<CellRef> cell = CellOf(task.sheetRef, task.callerAddress);
    if (!cell) {
        return false;
    }
    std::optional<platform::sheet::CellContents> contents;
    // The entry is moved out and erased, so it answers one question only; asking again about the
    // same cell reads the sheet as it is then.
    if (auto ahead = aheadCells_.find({task.sheetRef, task.callerAddress});
        ahead != aheadCells_.end()) {
        contents = std::move(ahead->second);
        aheadCells_.erase(ahead);
    } else {
        contents = host_.readCell(*cell);
    }
    if (!contents) {
        return false;
    }
    std::string formula = contents->formula;
    std::string name = task.functionName;
    // Both copies are raised to upper case, ASCII letters only, so the search ignores case. The
    // "(" joined to the name keeps a longer name from matching: "abc" is found in "=ABC(1)" but
    // not in "=ABCD(1)". An empty name is refused, since "(" alone would match nearly every
    // formula with a call.
    for (std::string* text : {&formula, &name}) {
        for (char& c : *text) {
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return !name.empty() && formula.find(name + "(") != std::string::npos;
}

void ReplyOutput::WithCalculationHeld(const std::function<void()>& writes) {
    // The present mode is read while this object is built, before the switch to manual below;
    // reading it later would restore manual. The destructor puts it back when the scope ends,
    // after writes() returns or throws.
    struct Restore {
        platform::sheet::SheetHost& host;
        CalculationMode mode;
        ~Restore() { host.setCalculationMode(mode); }
    } restore{host_, host_.calculationMode()};
    if (restore.mode != CalculationMode::Manual) {
        host_.setCalculationMode(CalculationMode::Manual);
    }
    writes();
}

void ReplyOutput::ForgetLiveValues() {
    feed_.forgetValues();
}

void ReplyOutput::BrokerClosed() {
    // Calling an empty std::function throws, so a command that was not supplied is skipped.
    if (commands_.brokerClosed) {
        commands_.brokerClosed();
    }
}

void ReplyOutput::RunRefreshCommand() {
    if (commands_.refresh) {
        commands_.refresh();
    }
}

void ReplyOutput::Log(std::string_view line) {
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "RSSZentiq: %.*s\n", static_cast<int>(line.size()), line.data());
}

std::optional<std::vector<CellValue>> ReplyOutput::ReadColumn(const std::string& sheetRef,
                                                              const std::string& address,
                                                              std::size_t rows, bool activeOnly) {
    std::optional<CellRef> cell = CellOf(sheetRef, address);
    if (!cell || (activeOnly && host_.activeSheet() != cell->sheet)) {
        return std::nullopt;
    }
    // The entry is used up even when it is too short. With 100 values read ahead, a request for 40
    // gets the first 40, while one for 120 discards them and reads the block from the host.
    if (auto ahead = aheadColumns_.find({sheetRef, address}); ahead != aheadColumns_.end()) {
        std::vector<CellValue> values = std::move(ahead->second);
        aheadColumns_.erase(ahead);
        if (values.size() >= rows) {
            values.resize(rows);
            return values;
        }
    }
    // One block read for the whole column (one request to Calc), never cell by cell; rows past
    // the sheet's last row are not read.
    const std::size_t room = static_cast<std::size_t>(platform::sheet::kMaxRow - cell->row) + 1;
    // Near the sheet's end the block has fewer rows than were asked for, so the caller must go by
    // the size of the result, not by rows.
    std::optional<std::vector<std::vector<CellValue>>> block =
        host_.readBlock(*cell, static_cast<int32_t>(std::min(rows, room)), 1);
    if (!block) {
        return std::nullopt;  // the sheet is not open
    }
    std::vector<CellValue> values;
    values.reserve(block->size());
    for (std::vector<CellValue>& line : *block) {
        values.push_back(line.empty() ? CellValue::Empty() : std::move(line.front()));
    }
    return values;
}

void ReplyOutput::WriteColumn(const std::string& sheetRef, const std::string& address,
                              std::vector<CellValue> values, std::size_t fromRow) {
    std::optional<CellRef> cell = CellOf(sheetRef, address);
    if (!cell || values.empty()) {
        return;
    }
    // Done before the row checks, so the values read ahead are dropped even if the write turns out
    // to lie below the sheet.
    aheadColumns_.erase({sheetRef, address});
    // Compared before the addition, so the cast fits and the row stays within the sheet: a column
    // at row 10 with fromRow 5 starts at row 15.
    if (fromRow > static_cast<std::size_t>(platform::sheet::kMaxRow - cell->row)) {
        return;  // below the sheet's last row
    }
    cell->row += static_cast<int32_t>(fromRow);
    const std::size_t room = static_cast<std::size_t>(platform::sheet::kMaxRow - cell->row) + 1;
    if (values.size() > room) {
        values.resize(room);  // nothing is written past the sheet's last row
    }
    std::vector<std::vector<CellValue>> block;
    block.reserve(values.size());
    for (CellValue& value : values) {
        // Each value becomes a row of its own, which makes the block n rows by one column.
        block.push_back({std::move(value)});
    }
    host_.deferWrite(platform::sheet::CellWrite::Block(*cell, std::move(block)));
}

}  // namespace rss
