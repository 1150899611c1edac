/*
 * Registers five small spreadsheet functions on the host, through which a sheet can check the path
 * between its cells and this process. Three answer from the call itself or from a live topic. The
 * two probes act only while their flag cell is set: they read the sheet back through the host,
 * pass what they saw to the report callback and queue a write of 0 to the flag. No state is kept
 * here between calls; the flag cell in the sheet is what arms a probe.
 */
#include "selfcheck/SelfCheckFunctions.h"

namespace rss::selfcheck {

using platform::sheet::Argument;
using platform::sheet::ArgumentKind;
using platform::sheet::CallContext;
using platform::sheet::CellValue;

// The bodies keep host by reference, so it must outlive every call to them, while each probe holds
// its own copy of report. Pass a callable report: the probes invoke it without a check, and an
// empty std::function throws.
void RegisterSelfCheckFunctions(platform::sheet::SheetHost& host,
                                std::function<void(const std::string&)> report) {
    host.registerFunction({"RSSECHO", {ArgumentKind::Any}}, [](const CallContext& call) {
        const Argument& value = call.arguments[0];
        if (value.kind == Argument::Kind::Table) {
            // A table is reduced to its top-left entry; the test for no rows must come before
            // rows[0] is touched.
            return CellValue::Text(value.rows.empty() || value.rows[0].empty() ? ""
                                                                               : value.rows[0][0]);
        }
        return value.isMissing() ? CellValue::Empty() : value.value;
    });
    host.registerFunction({"RSSCALLER", {ArgumentKind::Reference}}, [](const CallContext& call) {
        if (!call.caller) {
            return CellValue::Error(platform::sheet::SheetError::NotAvailable);
        }
        return CellValue::Text(call.caller->sheet + "!" +
                               platform::sheet::FormatA1(call.caller->column, call.caller->row));
    });
    host.registerFunction({"RSSLIVE", {ArgumentKind::Text}}, [&host](const CallContext& call) {
        return host.listenTopic(call.arguments[0].text);
    });
    host.registerFunction(
        {"RSSORDERPROBE", {ArgumentKind::Text, ArgumentKind::Reference}},
        [&host, report](const CallContext& call) {
            const Argument& orderOk = call.arguments[1];
            // Any nonzero number sets the flag, but among texts only exactly "1" does: 2 and "1"
            // pass, 0 and "yes" do not.
            const bool set =
                orderOk.kind == Argument::Kind::Reference &&
                ((orderOk.value.kind == CellValue::Kind::Number && orderOk.value.number != 0) ||
                 (orderOk.value.kind == CellValue::Kind::Text && orderOk.value.text == "1"));
            if (set) {
                // The body runs after Calc's calculation, so it may look at the sheet: what its
                // own cell holds and how many cells call it.
                std::string seen = "order " + call.arguments[0].text;
                if (call.caller) {
                    if (auto own = host.readCell(*call.caller)) {
                        seen += " formula " + own->formula;
                    }
                }
                // The opening parenthesis is part of the search text, so a longer name that merely
                // begins the same way does not count.
                seen += " cells " + std::to_string(host.findFormulas("RSSORDERPROBE(").size());
                report(seen);
                // With the flag back at 0, a later call finds set false and reports nothing, so
                // one setting of the cell gives one order.
                host.deferWrite(platform::sheet::CellWrite::Value(orderOk.reference.first,
                                                                  CellValue::Number(0)));
            }
            // The result is the same whether or not the flag was set, so the cell's value never
            // shows that the probe ran.
            return CellValue::Text("RSSORDERPROBE()");
        });
    host.registerFunction(
        {"RSSBLOCKPROBE", {ArgumentKind::Reference, ArgumentKind::Reference}},
        [&host, report](const CallContext& call) {
            const Argument& range = call.arguments[0];
            const Argument& orderOk = call.arguments[1];
            // The flag must be a nonzero number here; a text "1" does not start this probe.
            if (range.kind == Argument::Kind::Reference &&
                orderOk.kind == Argument::Kind::Reference &&
                orderOk.value.kind == CellValue::Kind::Number && orderOk.value.number != 0) {
                const platform::sheet::RangeRef& cells = range.reference;
                // Both ends are inclusive, hence the + 1: B2:C4 gives 4 - 2 + 1 = 3 rows and 2
                // columns.
                const int32_t rows = cells.lastRow - cells.first.row + 1;
                const int32_t columns = cells.lastColumn - cells.first.column + 1;
                // Both reads go through this one formatter, so their reports differ only where the
                // values do. Rows {1, text a} and {empty, 2} become " 1|'a/-|2".
                const auto shown = [](const std::vector<std::vector<CellValue>>& block) {
                    std::string seen;
                    for (const auto& row : block) {
                        // The first row is recognised by its storage address, which works because
                        // the loop takes rows by reference; a copy would never match.
                        seen += row.data() == block.front().data() ? " " : "/";
                        for (const CellValue& value : row) {
                            seen += &value == row.data() ? "" : "|";
                            switch (value.kind) {
                                case CellValue::Kind::Empty:
                                    seen += "-";
                                    break;
                                case CellValue::Kind::Text:
                                    // The quote keeps a text 5 apart from the number 5, and a text
                                    // "-" apart from an empty cell.
                                    seen += "'" + value.text;
                                    break;
                                case CellValue::Kind::Error:
                                    seen += platform::sheet::ErrorText(value.error);
                                    break;
                                case CellValue::Kind::Number:
                                    seen += value.asText();
                                    break;
                            }
                        }
                    }
                    return seen;
                };
                const auto block = host.readBlock(cells.first, rows, columns);
                report("block" + (block ? shown(*block) : std::string(" none")));
                // The same cells as their columns, each a block of its own, in one many-read.
                std::vector<platform::sheet::SheetHost::BlockRead> parts;
                for (int32_t c = 0; c < columns; ++c) {
                    // Copying the first cell keeps its sheet and row, so only the column moves:
                    // B2:C4 yields blocks starting at B2 and C2, each 3 by 1.
                    platform::sheet::CellRef top = cells.first;
                    top.column += c;
                    parts.push_back({top, rows, 1});
                }
                const platform::sheet::SheetHost::ManyRead many = host.readMany({}, parts);
                // The rows exist up front because the values arrive column by column; appending in
                // column order restores each row from left to right.
                std::vector<std::vector<CellValue>> joined(static_cast<size_t>(rows));
                bool whole = many.blocks.size() == parts.size();
                for (size_t c = 0; whole && c < parts.size(); ++c) {
                    // Presence is tested before the size, since a block that was not read cannot
                    // be dereferenced. One failed column ends both loops and the report says none
                    // rather than showing part of the range.
                    whole = many.blocks[c] && many.blocks[c]->size() == joined.size();
                    for (size_t r = 0; whole && r < joined.size(); ++r) {
                        joined[r].push_back((*many.blocks[c])[r].at(0));
                    }
                }
                report("columns" + (whole ? shown(joined) : std::string(" none")));
                host.deferWrite(platform::sheet::CellWrite::Value(orderOk.reference.first,
                                                                  CellValue::Number(0)));
            }
            return CellValue::Text("RSSBLOCKPROBE()");
        });
}

}  // namespace rss::selfcheck
