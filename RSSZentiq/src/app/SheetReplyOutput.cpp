/*
 * Serves the reply handling directly from the sheet host, keeping no values between calls. Locate
 * turns a task's sheet text and address into a cell, and the column and formula methods give up
 * when it fails. Reads go to the host at once, while a column write is handed over as one deferred
 * block, so a read straight after a write may still see the old cells. Live values go through the
 * feed if there is one and otherwise straight into the topic table.
 */
#include "app/SheetReplyOutput.h"

#include <cstdio>

#include "RSSZentiq/core/CallerTasks.h"
#include "RSSZentiq/core/CellQueue.h"
#include "RSSZentiq/core/RtdTopicTable.h"
#include "app/LiveFeed.h"

namespace rss {

using platform::sheet::CellRef;
using platform::sheet::CellWrite;

// Builds the form Locate takes apart; the two must change together.
std::string SheetRefOf(const CellRef& cell) {
    return "[" + cell.document + "]" + cell.sheet;
}

SheetReplyOutput::SheetReplyOutput(platform::sheet::SheetHost& host, RtdTopicTable& topics,
                                   LiveFeed* feed, Hooks hooks)
    : host_(host), topics_(topics), feed_(feed), hooks_(std::move(hooks)) {}

// Accepts only the bracketed form: "[Book1]Sheet1" gives document Book1 and sheet Sheet1, while a
// bare "Sheet1" gives nullopt.
std::optional<CellRef> SheetReplyOutput::Locate(const std::string& sheetRef,
                                                const std::string& address) const {
    const std::size_t close = sheetRef.find(']');
    if (!sheetRef.starts_with('[') || close == std::string::npos) {
        return std::nullopt;
    }
    std::optional<CellRef> cell = platform::sheet::ParseA1(address);
    if (!cell) {
        return std::nullopt;
    }
    cell->document = sheetRef.substr(1, close - 1);
    cell->sheet = sheetRef.substr(close + 1);
    return cell;
}

void SheetReplyOutput::Publish(std::string_view keyText, int32_t itemNo, int32_t dataKind,
                               std::string_view text) {
    if (feed_ != nullptr) {
        feed_->publish(keyText, itemNo, dataKind, text);
    } else {
        // Without a feed the value is still stored, so HasTopicValue can find it.
        topics_.SetValue(keyText, itemNo, dataKind, text);
    }
}

bool SheetReplyOutput::HasTopicValue(std::string_view keyText, int32_t itemNo) const {
    RtdValue value;
    // A topic can exist while still holding the not-available value, which counts here as having
    // none.
    return topics_.GetValue(keyText, itemNo, &value) && !(value == RtdValue::NotAvailable());
}

bool SheetReplyOutput::CellHoldsFunction(const CApiRequestTask& task) {
    const std::optional<CellRef> cell = Locate(task.sheetRef, task.callerAddress);
    if (!cell) {
        return false;
    }
    const auto contents = host_.readCell(*cell);
    return contents && FormulaContains(contents->formula, task.functionName);
}

void SheetReplyOutput::WithCalculationHeld(const std::function<void()>& writes) {
    // Saved before the switch to manual, since both ways out below restore this mode.
    const platform::sheet::CalculationMode mode = host_.calculationMode();
    host_.setCalculationMode(platform::sheet::CalculationMode::Manual);
    try {
        writes();
    } catch (...) {
        // Restored before the exception goes on; otherwise a failed write would leave the sheet in
        // manual calculation.
        host_.setCalculationMode(mode);
        throw;
    }
    host_.setCalculationMode(mode);
}

void SheetReplyOutput::BrokerClosed() {
    if (hooks_.brokerClosed) {
        hooks_.brokerClosed();
    }
}

void SheetReplyOutput::RunRefreshCommand() {
    if (hooks_.refresh) {
        hooks_.refresh();
    }
}

void SheetReplyOutput::Log(std::string_view line) {
    if (hooks_.log) {
        // Without a log hook the line goes to stderr, with its length given because a string_view
        // need not be null-terminated.
        hooks_.log(line);
    } else {
        std::fprintf(stderr, "RSSZentiq: %.*s\n", static_cast<int>(line.size()), line.data());
    }
}

std::optional<std::vector<CellValue>> SheetReplyOutput::ReadColumn(const std::string& sheetRef,
                                                                   const std::string& address,
                                                                   std::size_t rows,
                                                                   bool activeOnly) {
    const std::optional<CellRef> start = Locate(sheetRef, address);
    if (!start || (activeOnly && host_.activeSheet() != start->sheet)) {
        return std::nullopt;
    }
    std::vector<CellValue> values;
    values.reserve(rows);
    // Reads down from the start cell, one host call per row: from row 10, 3 rows are 10, 11 and
    // 12. One unreadable cell discards the whole column, so a result always has exactly rows
    // values; zero rows give an empty vector, not nullopt.
    for (std::size_t i = 0; i < rows; ++i) {
        CellRef cell = *start;
        cell.row += static_cast<int32_t>(i);
        const auto contents = host_.readCell(cell);
        if (!contents) {
            return std::nullopt;  // the sheet is not there
        }
        values.push_back(contents->value);
    }
    return values;
}

void SheetReplyOutput::WriteColumn(const std::string& sheetRef, const std::string& address,
                                   std::vector<CellValue> values) {
    const std::optional<CellRef> start = Locate(sheetRef, address);
    if (!start) {
        return;
    }
    std::vector<std::vector<CellValue>> block;
    block.reserve(values.size());
    for (CellValue& value : values) {
        // One value per row, so the block is a single column running down from the start cell.
        block.push_back({std::move(value)});
    }
    host_.deferWrite(CellWrite::Block(*start, std::move(block)));
}

}  // namespace rss
