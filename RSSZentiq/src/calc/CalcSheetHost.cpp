/*
 * Turns spreadsheet operations into JSON messages for Calc, and Calc's messages into function
 * calls, commands, events and topic subscriptions. Messages from Calc enter through handle(),
 * which dispatches on "op". Outgoing traffic takes one of two roads: broadcasts that wait for no
 * answer, and requests that wait in a nested event loop and are refused while calcWaits_ says Calc
 * is itself waiting. Both may fall back on document_, the document named last by a message from
 * Calc. Live values pass through three shared maps: topicValues_ holds the latest value, while
 * calcTopics_ and topicResults_ tie Calc's result keys to topics in both directions and must
 * change together.
 */
#include "calc/CalcSheetHost.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>

namespace rss::calc {

using platform::sheet::Argument;
using platform::sheet::ArgumentKind;
using platform::sheet::CellRef;
using platform::sheet::CellValue;
using platform::sheet::SheetError;

namespace {

// Function and command names are stored and looked up in this form, so "Quote" and "QUOTE" are one
// key. The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 can be.
std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// Reads "sheet" and "address" into a range in the given document. "B2:D5" gives first cell B2 with
// last column and row from D5; "B2" alone gives a range whose last cell is its first. If either
// corner cannot be parsed there is no range at all. The corners are kept in the order they were
// sent.
std::optional<platform::sheet::RangeRef> RangeFromWire(const QJsonObject& value,
                                                       const std::string& document) {
    const std::string address = value.value("address").toString().toStdString();
    const size_t colon = address.find(':');
    // Without a colon the position is npos, and substr then takes the whole address, so a single
    // cell needs no branch here.
    auto first = platform::sheet::ParseA1(address.substr(0, colon));
    if (!first) {
        return std::nullopt;
    }
    first->sheet = value.value("sheet").toString().toStdString();
    first->document = document;
    platform::sheet::RangeRef range{*first, first->column, first->row};
    if (colon != std::string::npos) {
        auto last = platform::sheet::ParseA1(address.substr(colon + 1));
        if (!last) {
            return std::nullopt;
        }
        range.lastColumn = last->column;
        range.lastRow = last->row;
    }
    return range;
}

}  // namespace

// Errors leave the switch and are sent as their text. The way back is coarser: CellValueFromWire
// does not read that text, so an error does not survive a round trip with its own code.
QJsonObject ToWire(const CellValue& value) {
    switch (value.kind) {
        case CellValue::Kind::Empty:
            return {{"kind", "empty"}};
        case CellValue::Kind::Number:
            return {{"kind", "number"}, {"value", value.number}};
        case CellValue::Kind::Text:
            return {{"kind", "text"}, {"value", QString::fromStdString(value.text)}};
        case CellValue::Kind::Error:
            break;
    }
    return {{"kind", "error"},
            {"value", QString::fromUtf8(platform::sheet::ErrorText(value.error).data())}};
}

// Reads the typed form of a value. An error from Calc becomes SheetError::Value whatever its text
// was, and a kind not handled here, such as "missing" or "table", becomes an empty cell.
CellValue CellValueFromWire(const QJsonObject& value) {
    const QString kind = value.value("kind").toString();
    if (kind == "number") {
        return CellValue::Number(value.value("value").toDouble());
    }
    if (kind == "text") {
        return CellValue::Text(value.value("value").toString().toStdString());
    }
    // A reference carries the value of its cell nested inside, so
    // {"kind":"reference","value":{"kind":"number","value":5}} yields the number 5.
    if (kind == "reference") {
        return CellValueFromWire(value.value("value").toObject());
    }
    if (kind == "error") {
        return CellValue::Error(SheetError::Value);
    }
    return CellValue::Empty();
}

// Shapes one value from Calc into the kind the function declared for that position. What does not
// fit the declared kind is passed on as a plain Value instead of failing the call, so a function
// body has to look at the argument's kind before it uses the matching field.
Argument ArgumentFromWire(const QJsonObject& value, ArgumentKind kind,
                          const std::string& document) {
    Argument argument;
    const QString wireKind = value.value("kind").toString();
    // A position Calc did not send arrives here as an empty object, so its kind is empty and it is
    // treated like an explicit "missing": the argument stays as constructed.
    if (wireKind.isEmpty() || wireKind == "missing") {
        return argument;
    }
    // A table on the wire wins over the declared kind, whatever that is. The other way round, a
    // single value given where a table is declared becomes a table of one row with one text.
    if (kind == ArgumentKind::Table || wireKind == "table") {
        argument.kind = Argument::Kind::Table;
        if (wireKind == "table") {
            for (const QJsonValue& row : value.value("rows").toArray()) {
                auto& line = argument.rows.emplace_back();
                for (const QJsonValue& cell : row.toArray()) {
                    line.push_back(cell.toString().toStdString());
                }
            }
        } else {
            argument.rows.push_back({CellValueFromWire(value).asText()});
        }
        return argument;
    }
    const CellValue cell = CellValueFromWire(value);
    switch (kind) {
        case ArgumentKind::Reference:
            // The range is parsed before the kind is tested, but it counts only for a "reference".
            // With another kind or an unreadable address the argument falls back to Value; in both
            // branches the cell's value is filled in below.
            if (auto range = RangeFromWire(value, document); wireKind == "reference" && range) {
                argument.kind = Argument::Kind::Reference;
                argument.reference = *range;
            } else {
                argument.kind = Argument::Kind::Value;
            }
            argument.value = cell;
            break;
        case ArgumentKind::Text:
            argument.kind = Argument::Kind::Text;
            argument.text = cell.asText();
            break;
        case ArgumentKind::Number:
        case ArgumentKind::Date: {
            double number = cell.number;
            // A text is accepted as a number only when from_chars consumes it to the end: "12.5"
            // becomes 12.5, while "12 pcs", " 12" and an empty text stay text and are handed over
            // as a Value. from_chars ignores the locale, so the decimal sign is a point whatever
            // the user's settings are.
            if (cell.kind == CellValue::Kind::Text) {
                const auto [end, ec] =
                    std::from_chars(cell.text.data(), cell.text.data() + cell.text.size(), number);
                if (ec != std::errc() || end != cell.text.data() + cell.text.size()) {
                    argument.kind = Argument::Kind::Value;
                    argument.value = cell;
                    break;
                }
            }
            argument.kind =
                kind == ArgumentKind::Date ? Argument::Kind::Date : Argument::Kind::Number;
            argument.number = number;
            break;
        }
        default:
            argument.kind = Argument::Kind::Value;
            argument.value = cell;
            break;
    }
    return argument;
}

CalcSheetHost::CalcSheetHost()
    : link_(std::make_unique<CalcLink>(
          [this](const QJsonObject& message, std::function<void(QJsonObject)> reply) {
              handle(message, std::move(reply));
          })) {
    link_->setDropped([this] {
        // The trace line is written for each ended connection, but the ties are released only
        // after the last one: calcTopics_ does not record which connection a result belongs to.
        if (trace_) {
            trace_(R"({"ended":"link"})");
        }
        // The Calc that subscribed is gone: its results no longer listen.
        if (link_->connectionCount() == 0) {
            // The keys are copied first because unsubscribe() erases from calcTopics_, which would
            // invalidate the iterator of a loop running over it.
            std::vector<QString> keys;
            for (const auto& [key, topic] : calcTopics_) {
                keys.push_back(key);
            }
            for (const QString& key : keys) {
                unsubscribe(key);
            }
        }
    });
}

CalcSheetHost::~CalcSheetHost() = default;

bool CalcSheetHost::listen(const std::string& socketPath, std::string* error) {
    return link_->listen(socketPath, error);
}

// Refuses an empty name, an empty body and a name already taken in any letter case; the earlier
// registration then stays in force. The key is built before spec is moved into the map, as the
// name would be gone afterwards.
bool CalcSheetHost::registerFunction(platform::sheet::FunctionSpec spec,
                                     platform::sheet::FunctionBody body) {
    const std::string key = Upper(spec.name);
    if (key.empty() || !body || functions_.count(key) != 0) {
        return false;
    }
    functions_[key] = Function{std::move(spec), std::move(body)};
    return true;
}

// Follows the same rules as registerFunction: no empty name, no empty command, and the first
// registration of a name wins regardless of letter case.
bool CalcSheetHost::registerCommand(std::string name, std::function<void()> command) {
    const std::string key = Upper(name);
    if (key.empty() || !command || commands_.count(key) != 0) {
        return false;
    }
    commands_[key] = std::move(command);
    return true;
}

void CalcSheetHost::setCommandBar(std::vector<platform::sheet::CommandButton> buttons) {
    // Calc's toolbar, its buttons' order and pictures, is declared by the extension; a button's
    // caption (its text and tool tip) goes to Calc with the button's state.
    commandBar_ = std::move(buttons);
}

// The state is remembered as well as sent, because handle() replays commandStates_ when Calc asks
// with "states". A state set while no Calc is connected therefore still reaches one that asks
// later.
void CalcSheetHost::setCommandState(const std::string& command, bool checked) {
    commandStates_[command] = checked;
    sendState(command, checked);
}

// The caption is added only if a button of the command bar has exactly this command name, letter
// case included. Otherwise the message goes out with the checked state alone.
void CalcSheetHost::sendState(const std::string& command, bool checked) {
    QJsonObject message{
        {"op", "state"}, {"command", QString::fromStdString(command)}, {"checked", checked}};
    for (const platform::sheet::CommandButton& button : commandBar_) {
        if (button.command == command) {
            message.insert("caption", QString::fromStdString(button.caption));
        }
    }
    link_->broadcast(message);
}

// A document counts as open unless its closing was reported, so one that Calc has not mentioned
// yet passes. handle() keeps the set: a close event adds the document, and a later message naming
// it takes it out again.
bool CalcSheetHost::documentOpen(const std::string& document) const {
    return !document.empty() && closedDocuments_.count(document) == 0;
}

// Sends a write without waiting for a result, so it also works while Calc waits for one of our
// answers, when ask() would refuse. A single cell travels as one message, a block as one or more
// messages of whole rows.
void CalcSheetHost::deferWrite(platform::sheet::CellWrite write) {
    using Kind = platform::sheet::CellWrite::Kind;
    // A write goes to the document its cell names; one that names none, or a document Calc has
    // closed since, has nowhere to go.
    if (!documentOpen(write.cell.document)) {
        if (trace_) {
            trace_("dropped a write for the closed document \"" + write.cell.document + "\"");
        }
        return;
    }
    const QString document = QString::fromStdString(write.cell.document);
    // Builds the part common to a single write and each piece of a block. For a piece the cell is
    // the first one of that piece, not of the whole block.
    auto message = [&document](const CellRef& cell) {
        return QJsonObject{
            {"op", "write"},
            {"document", document},
            {"sheet", QString::fromStdString(cell.sheet)},
            {"address", QString::fromStdString(platform::sheet::FormatA1(cell.column, cell.row))}};
    };
    if (write.kind != Kind::Block) {
        QJsonObject single = message(write.cell);
        if (write.kind == Kind::Value) {
            single.insert("value", ToWire(write.value));
        } else {
            single.insert("formula", QString::fromStdString(write.formula));
            single.insert("array", write.kind == Kind::ArrayFormula);
        }
        link_->broadcast(single);
        return;
    }
    // A block travels as plain numbers and texts (an empty cell as "", an error as its text),
    // which Calc takes as they stand with setDataArray, in pieces of whole rows that each stay
    // well below the line limit Calc's side keeps.
    QJsonArray rows;
    qint64 bytes = 0;
    int32_t firstRow = write.cell.row;
    // Sends the rows gathered so far, addressed from firstRow, and starts the next piece at
    // nextRow. With no rows gathered it sends nothing, so a block without rows causes no message.
    auto flush = [&](int32_t nextRow) {
        if (!rows.isEmpty()) {
            QJsonObject piece = message(
                CellRef{write.cell.sheet, write.cell.column, firstRow, write.cell.document});
            piece.insert("rows", rows);
            link_->broadcast(piece);
        }
        rows = QJsonArray();
        bytes = 0;
        firstRow = nextRow;
    };
    for (size_t r = 0; r < write.rows.size(); ++r) {
        QJsonArray line;
        for (const CellValue& cell : write.rows[r]) {
            // The byte count is an estimate on the high side, made without serialising the line. A
            // number counts as 24; a text of 3 bytes counts as 3 * 6 + 3 = 21, the 3 covering its
            // quotes and a comma.
            if (cell.kind == CellValue::Kind::Number) {
                line.append(cell.number);
                bytes += 24;
            } else {
                const std::string text = cell.asText();
                line.append(QString::fromStdString(text));
                bytes += static_cast<qint64>(text.size()) * 6 + 3;  // escapes at worst
            }
        }
        rows.append(line);
        // The size is tested after a whole row was added, so a piece can exceed
        // kMaxBlockPieceBytes by up to one row, and a row is not split. For a block at row 10 that
        // passes the limit with r = 2, the next piece starts at 10 + 2 + 1 = 13.
        if (bytes > kMaxBlockPieceBytes) {
            flush(write.cell.row + static_cast<int32_t>(r) + 1);
        }
    }
    // Sends the remainder. The next row given here has no effect, as nothing is gathered after it.
    flush(0);
}

void CalcSheetHost::afterEarlierCalls(std::function<void()> step) {
    link_->afterPending(std::move(step));
}

// The common way to put a question to Calc and wait for the answer. nullopt stands for three cases
// that callers do not tell apart: Calc is waiting for us, there is no connection, or the time ran
// out. Other messages may be handled during the wait, so members such as document_ can differ
// afterwards.
std::optional<QJsonObject> CalcSheetHost::ask(QJsonObject message) const {
    // While Calc waits for a function's result its main thread cannot answer. Without this test
    // the request would block both sides until the time-out.
    if (calcWaits_) {
        return std::nullopt;
    }
    // A request that names no document is about the one Calc mentioned last. A caller that means a
    // particular document has to insert it beforehand.
    if (!message.contains("document")) {
        message.insert("document", document_);
    }
    if (trace_) {
        // What Calc is asked, for the process's log (one line a request).
        trace_(QJsonDocument(QJsonObject{{"asked", message}})
                   .toJson(QJsonDocument::Compact)
                   .toStdString());
    }
    // Copied now because the message is moved into the request on the next line, and the trace of
    // an unanswered request still needs its name.
    const QString op = message.value("op").toString();
    auto answer = link_->request(std::move(message), kRequestTimeoutMs);
    if (!answer && trace_) {
        // One line a request Calc did not answer (time-out or link ended), JSON as the others.
        trace_(QJsonDocument(QJsonObject{{"unanswered", op}})
                   .toJson(QJsonDocument::Compact)
                   .toStdString());
    }
    return answer;
}

namespace {

// Carries sheet and address but not the cell's document. Callers that need a certain document add
// "document" to the message themselves; otherwise ask() fills it in.
QJsonObject WireCell(const CellRef& cell) {
    return {{"sheet", QString::fromStdString(cell.sheet)},
            {"address", QString::fromStdString(platform::sheet::FormatA1(cell.column, cell.row))}};
}

// The cell comes back without a document, since Calc's lists do not repeat it for each cell. A
// caller that knows the document sets it, as reenterFormulas does.
std::optional<CellRef> CellFromWire(const QJsonObject& wire) {
    auto cell = platform::sheet::ParseA1(wire.value("address").toString().toStdString());
    if (cell) {
        cell->sheet = wire.value("sheet").toString().toStdString();
    }
    return cell;
}

}  // namespace

std::optional<platform::sheet::CellContents> CalcSheetHost::readCell(const CellRef& cell) const {
    QJsonObject message = WireCell(cell);
    message.insert("op", "read");
    auto answer = ask(std::move(message));
    // No answer and an answer without "found" look the same to the caller. A cell that exists but
    // is empty is different: it returns contents holding an empty value.
    if (!answer || !answer->value("found").toBool()) {
        return std::nullopt;
    }
    platform::sheet::CellContents contents;
    contents.value = CellValueFromWire(answer->value("value").toObject());
    contents.formula = answer->value("formula").toString().toStdString();
    contents.arrayFormula = answer->value("array").toBool();
    return contents;
}

namespace {

// Calc sends a block's cells as plain numbers and texts ("" for an empty cell); an error, or a
// value in the typed form, comes as an object.
CellValue BlockCellFromWire(const QJsonValue& wire) {
    if (wire.isDouble()) {
        return CellValue::Number(wire.toDouble());
    }
    if (wire.isString()) {
        const QString text = wire.toString();
        // Calc writes an empty cell as "", so a cell whose value really is an empty text also
        // reads as empty here.
        return text.isEmpty() ? CellValue::Empty() : CellValue::Text(text.toStdString());
    }
    // Whatever is neither number, text nor object, such as null or a boolean, counts as an empty
    // cell. That keeps the later cells of the line in their columns.
    return wire.isObject() ? CellValueFromWire(wire.toObject()) : CellValue::Empty();
}

// A block one column wide, sent as the column's values.
std::vector<std::vector<CellValue>> ColumnFromWire(const QJsonArray& values, int32_t rows) {
    std::vector<std::vector<CellValue>> block;
    block.reserve(static_cast<size_t>(std::min<qsizetype>(values.size(), rows)));
    for (const QJsonValue& wire : values) {
        // Values beyond the rows asked for are ignored. Fewer values give a shorter block, which
        // readMany recognises by its size and completes.
        if (static_cast<int32_t>(block.size()) == rows) {
            break;
        }
        block.push_back({BlockCellFromWire(wire)});
    }
    return block;
}

// Brings Calc's lines into a rectangle. Lines beyond rows are dropped, and each line is cut or
// padded to exactly columns cells: with columns = 3, a line of two values gets one default cell
// and a line of five loses two. Missing lines are not padded, because the short count tells the
// callers where to read on.
std::vector<std::vector<CellValue>> BlockFromWire(const QJsonArray& lines, int32_t rows,
                                                  int32_t columns) {
    std::vector<std::vector<CellValue>> block;
    for (const QJsonValue& wireLine : lines) {
        if (static_cast<int32_t>(block.size()) == rows) {
            break;
        }
        auto& line = block.emplace_back();
        line.reserve(static_cast<size_t>(columns));
        for (const QJsonValue& wire : wireLine.toArray()) {
            if (static_cast<int32_t>(line.size()) < columns) {
                line.push_back(BlockCellFromWire(wire));
            }
        }
        line.resize(static_cast<size_t>(columns));
    }
    return block;
}

}  // namespace

platform::sheet::SheetHost::ManyRead CalcSheetHost::readMany(
    const std::vector<CellRef>& cells, const std::vector<BlockRead>& blocks) const {
    // One request when everything is in one document (a table rewrite's cells are); Calc answers
    // each block with as many rows as its share of the line limit holds, and a block cut short
    // is read on from its first missing row.
    if (cells.size() + blocks.size() < 2) {
        return SheetHost::readMany(cells, blocks);
    }
    const std::string document =
        cells.empty() ? blocks.front().first.document : cells.front().document;
    const bool oneDocument =
        std::all_of(cells.begin(), cells.end(),
                    [&](const CellRef& cell) { return cell.document == document; }) &&
        std::all_of(blocks.begin(), blocks.end(),
                    [&](const BlockRead& block) { return block.first.document == document; });
    if (!oneDocument) {
        return SheetHost::readMany(cells, blocks);
    }
    QJsonArray wireCells;
    for (const CellRef& cell : cells) {
        wireCells.append(WireCell(cell));
    }
    QJsonArray wireBlocks;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (const BlockRead& block : blocks) {
        // Clips the block at the edge of the sheet. kMaxRow is the last valid row, hence the + 1:
        // ten rows asked from kMaxRow - 1 become two. A start beyond the edge gives 0 instead of a
        // negative count. The clipped size is kept in sizes, because the answer is measured
        // against it and not against the size asked for.
        const int32_t rows =
            std::max(0, std::min(block.rows, platform::sheet::kMaxRow - block.first.row + 1));
        const int32_t columns = std::max(
            0, std::min(block.columns, platform::sheet::kMaxColumn - block.first.column + 1));
        sizes.emplace_back(rows, columns);
        QJsonObject wire = WireCell(block.first);
        wire.insert("rows", rows);
        wire.insert("columns", columns);
        wireBlocks.append(wire);
    }
    QJsonObject message{{"op", "readmany"}, {"cells", wireCells}, {"blocks", wireBlocks}};
    if (!document.empty()) {
        message.insert("document", QString::fromStdString(document));
    }
    ManyRead read;
    const std::optional<QJsonObject> answer = ask(std::move(message));
    const QJsonArray cellAnswers = answer ? answer->value("cells").toArray() : QJsonArray();
    const QJsonArray blockAnswers = answer ? answer->value("blocks").toArray() : QJsonArray();
    // Answers are matched to cells by position. Reading past the end of a QJsonArray with at()
    // gives an undefined value and so an object without "found", which means that a short or
    // absent answer still leaves one entry per cell, in the caller's order.
    for (size_t i = 0; i < cells.size(); ++i) {
        const QJsonObject one = cellAnswers.at(static_cast<qsizetype>(i)).toObject();
        if (!one.value("found").toBool()) {
            read.cells.emplace_back();
            continue;
        }
        platform::sheet::CellContents contents;
        contents.value = CellValueFromWire(one.value("value").toObject());
        contents.formula = one.value("formula").toString().toStdString();
        contents.arrayFormula = one.value("array").toBool();
        read.cells.emplace_back(std::move(contents));
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const QJsonObject one = blockAnswers.at(static_cast<qsizetype>(i)).toObject();
        const auto [rows, columns] = sizes[i];
        if (!one.value("found").toBool()) {
            read.blocks.emplace_back();
            continue;
        }
        // For a block one column wide Calc may send a flat "column" list instead of "rows" with
        // one-element lines. The width is tested too, as the flat form cannot describe a wider
        // block.
        auto block = columns == 1 && one.contains("column")
                         ? ColumnFromWire(one.value("column").toArray(), rows)
                         : BlockFromWire(one.value("rows").toArray(), rows, columns);
        // The answer was cut short. If 600 of 1000 rows came, the rest is read from first.row +
        // 600 with 400 rows. When that fails the entire block is reported as unread, so the caller
        // does not mistake a part for the whole.
        if (static_cast<int32_t>(block.size()) < rows) {
            CellRef rest = blocks[i].first;
            rest.row += static_cast<int32_t>(block.size());
            auto more = readBlock(rest, rows - static_cast<int32_t>(block.size()), columns);
            if (!more) {
                read.blocks.emplace_back();
                continue;
            }
            std::move(more->begin(), more->end(), std::back_inserter(block));
        }
        read.blocks.emplace_back(std::move(block));
    }
    return read;
}

// Reads a rectangle in as many requests as it takes and returns it complete or not at all. The
// result can have fewer rows or columns than asked, since the size is clipped to the sheet, but
// within that size each line has the full width.
std::optional<std::vector<std::vector<CellValue>>> CalcSheetHost::readBlock(const CellRef& first,
                                                                            int32_t rows,
                                                                            int32_t columns) const {
    if (first.row < 0 || first.column < 0) {
        return std::nullopt;
    }
    rows = std::max(0, std::min(rows, platform::sheet::kMaxRow - first.row + 1));
    columns = std::max(0, std::min(columns, platform::sheet::kMaxColumn - first.column + 1));
    std::vector<std::vector<CellValue>> block;
    block.reserve(static_cast<size_t>(rows));
    // One request for the rectangle; Calc answers with as many whole rows as stay below the line
    // limit, so a further request is made only for a block too large for one answer.
    do {
        // Each round starts at the first row not yet received and asks for what is still missing,
        // so the rows already in block are not fetched again.
        CellRef at = first;
        at.row = first.row + static_cast<int32_t>(block.size());
        QJsonObject message = WireCell(at);
        message.insert("op", "readblock");
        message.insert("rows", rows - static_cast<int32_t>(block.size()));
        message.insert("columns", columns);
        if (!first.document.empty()) {
            message.insert("document", QString::fromStdString(first.document));
        }
        auto answer = ask(std::move(message));
        if (!answer || !answer->value("found").toBool()) {
            return std::nullopt;
        }
        const QJsonArray lines = answer->value("rows").toArray();
        // Without this exit the next round would send the identical request, and the loop would
        // not end. An empty answer to a request for zero rows is not a failure and passes.
        if (lines.isEmpty() && rows > static_cast<int32_t>(block.size())) {
            return std::nullopt;  // no progress: a row alone is larger than an answer may be
        }
        auto more = BlockFromWire(lines, rows - static_cast<int32_t>(block.size()), columns);
        std::move(more.begin(), more.end(), std::back_inserter(block));
    } while (static_cast<int32_t>(block.size()) < rows);
    return block;
}

// Asks Calc to enter again the formulas that contain the given texts, and returns the count Calc
// reports. 0 can mean that nothing matched or that Calc did not answer. The cells are appended to
// entered, which is not cleared first and may be null.
size_t CalcSheetHost::reenterFormulas(const std::vector<std::string>& texts,
                                      std::vector<CellRef>* entered) {
    QJsonArray wire;
    for (const std::string& text : texts) {
        wire.append(QString::fromStdString(text));
    }
    // Calc does the walk and the entries in one pass on its side and calls the re-entered
    // functions meanwhile; their calls arrive while this waits.
    // The answer lists the cells entered (of the current document); Calc may call their
    // functions after it.
    const std::string document = currentDocument();
    auto answer = ask(QJsonObject{{"op", "refresh"}, {"texts", wire}});
    if (!answer) {
        return 0;
    }
    if (entered != nullptr) {
        for (const QJsonValue& wireCell : answer->value("cells").toArray()) {
            if (auto cell = CellFromWire(wireCell.toObject())) {
                cell->document = document;
                entered->push_back(*cell);
            }
        }
    }
    // A negative count would turn into a huge number when converted to size_t, so it is raised to
    // 0 first. The count comes from Calc and is independent of how many addresses could be parsed
    // above.
    return static_cast<size_t>(std::max(0, answer->value("count").toInt()));
}

// An empty list means either no match or no answer. The text is passed with its length because a
// string_view need not end in a null character. The cells returned carry a sheet but no document.
std::vector<CellRef> CalcSheetHost::findFormulas(std::string_view text) const {
    auto answer = ask(
        QJsonObject{{"op", "find"},
                    {"text", QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))}});
    std::vector<CellRef> cells;
    if (answer) {
        for (const QJsonValue& wire : answer->value("cells").toArray()) {
            if (auto cell = CellFromWire(wire.toObject())) {
                cells.push_back(*cell);
            }
        }
    }
    return cells;
}

std::optional<CellRef> CalcSheetHost::findCall(std::string_view function,
                                               const std::vector<Argument>& arguments) const {
    // Each argument as the extension's caller search compares it: a reference by its cells, a
    // value by what the formula writes, a table as anything.
    QJsonArray wire;
    // Each argument adds one entry, so positions on the wire match those of the call. That is why
    // a table, which cannot be compared, still sends "any", and a missing argument is sent as an
    // empty value.
    for (const Argument& argument : arguments) {
        switch (argument.kind) {
            case Argument::Kind::Reference:
                wire.append(QJsonObject{
                    {"kind", "reference"},
                    {"sheet", QString::fromStdString(argument.reference.first.sheet)},
                    {"address",
                     QString::fromStdString(platform::sheet::FormatRange(argument.reference))}});
                break;
            case Argument::Kind::Text:
                wire.append(QJsonObject{{"kind", "value"},
                                        {"value", ToWire(CellValue::Text(argument.text))}});
                break;
            case Argument::Kind::Number:
            case Argument::Kind::Date:
                wire.append(QJsonObject{{"kind", "value"},
                                        {"value", ToWire(CellValue::Number(argument.number))}});
                break;
            case Argument::Kind::Value:
                wire.append(QJsonObject{{"kind", "value"}, {"value", ToWire(argument.value)}});
                break;
            case Argument::Kind::Missing:
                wire.append(QJsonObject{{"kind", "value"}, {"value", ToWire(CellValue::Empty())}});
                break;
            case Argument::Kind::Table:
                wire.append(QJsonObject{{"kind", "any"}});
                break;
        }
    }
    auto answer = ask(QJsonObject{
        {"op", "findcall"},
        {"function", QString::fromUtf8(function.data(), static_cast<qsizetype>(function.size()))},
        {"arguments", wire}});
    if (!answer || !answer->value("cell").isObject()) {
        return std::nullopt;
    }
    return CellFromWire(answer->value("cell").toObject());
}

// An empty name means that Calc did not answer. Each call is a request with its own wait, so a
// caller that needs the name repeatedly does better to keep it.
std::string CalcSheetHost::activeSheet() const {
    auto answer = ask(QJsonObject{{"op", "sheets"}});
    return answer ? answer->value("active").toString().toStdString() : std::string();
}

// Comes from the same kind of answer as activeSheet(), but from "current", which names a document,
// and not from "active", which names a sheet.
std::string CalcSheetHost::activeDocument() const {
    auto answer = ask(QJsonObject{{"op", "sheets"}});
    return answer ? answer->value("current").toString().toStdString() : std::string();
}

std::optional<std::string> CalcSheetHost::shownSheet(std::string_view document) const {
    // The document's own "sheets" answer: empty for a document that is not open, "viewed"
    // false for one without a view.
    auto answer = ask(QJsonObject{
        {"op", "sheets"},
        {"document", QString::fromUtf8(document.data(), static_cast<qsizetype>(document.size()))}});
    if (!answer || !answer->value("viewed").toBool()) {
        return std::nullopt;
    }
    return answer->value("active").toString().toStdString();
}

uint64_t CalcSheetHost::frameWindow() const {
    auto answer = ask(QJsonObject{{"op", "frame"}});
    const double window = answer ? answer->value("window").toDouble() : 0;
    // An X11 window id has at most 32 bits; anything else is no window.
    return window >= 1 && window <= 4294967295.0 ? static_cast<uint64_t>(window) : 0;
}

std::vector<std::string> CalcSheetHost::visibleSheets() const {
    std::vector<std::string> sheets;
    if (auto answer = ask(QJsonObject{{"op", "sheets"}})) {
        for (const QJsonValue& name : answer->value("visible").toArray()) {
            sheets.push_back(name.toString().toStdString());
        }
    }
    return sheets;
}

// Goes out as a broadcast like the writes of deferWrite, so holding the calculation, writing and
// letting go reach Calc in the order of the calls. mode_ records what was last asked for, not a
// confirmation from Calc.
void CalcSheetHost::setCalculationMode(platform::sheet::CalculationMode mode) {
    mode_ = mode;
    link_->broadcast(
        QJsonObject{{"op", "calculation"},
                    {"document", document_},
                    {"automatic", mode == platform::sheet::CalculationMode::Automatic}});
}

void CalcSheetHost::setScreenUpdating(platform::sheet::ScreenUpdating updating) {
    link_->broadcast(QJsonObject{{"op", "screen"},
                                 {"document", document_},
                                 {"on", updating == platform::sheet::ScreenUpdating::On}});
}

void CalcSheetHost::setEventHandler(
    std::function<void(const platform::sheet::SheetEvent&)> handler) {
    eventHandler_ = std::move(handler);
}

// Returns the latest value of the topic, or NotAvailable until one was published. During
// subscribe() listening_ points to a list, and the topic is noted there; this is how a
// subscription learns which topic its function depends on. In an ordinary call the value is read
// and no tie is made.
CellValue CalcSheetHost::listenTopic(const std::string& topic) {
    if (listening_ != nullptr) {
        listening_->push_back(topic);
    }
    auto value = topicValues_.find(topic);
    return value == topicValues_.end() ? CellValue::Error(SheetError::NotAvailable) : value->second;
}

// The value is stored even when nobody listens, so that a result subscribing later starts from it.
// Several results can depend on one topic, and each gets its own update under its Calc key, which
// is not the topic's name.
void CalcSheetHost::publishTopic(const std::string& topic, CellValue value) {
    topicValues_[topic] = value;
    auto results = topicResults_.find(topic);
    if (results == topicResults_.end()) {
        return;
    }
    // The keys are taken first: a connection that ends meanwhile lets go of its results.
    const std::vector<QString> keys(results->second.begin(), results->second.end());
    const QJsonObject wireValue = ToWire(value);
    for (const QString& key : keys) {
        link_->broadcast(QJsonObject{{"op", "update"}, {"topic", key}, {"value", wireValue}});
    }
}

void CalcSheetHost::setTopicHandlers(platform::sheet::TopicHandlers handlers) {
    topicHandlers_ = std::move(handlers);
}

// Receives each message of Calc and answers through reply where an answer belongs to the
// operation. The flag calcWaits_ is raised around the branches that run function bodies, which
// makes ask() refuse in them; commands and events run without it and may put questions to Calc.
void CalcSheetHost::handle(const QJsonObject& message, std::function<void(QJsonObject)> reply) {
    const QString op = message.value("op").toString();
    if (const QString document = message.value("document").toString(); !document.isEmpty()) {
        document_ = document;
        closedDocuments_.erase(document.toStdString());  // it speaks: it is open
    }
    if (trace_) {
        trace_(QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString());
    }
    if (op == "call") {
        // A value function's call is waited for by Calc; an order function's is not.
        calcWaits_ = message.contains("id");
        const CellValue result = call(message);
        calcWaits_ = false;
        reply(QJsonObject{{"value", ToWire(result)}});
    } else if (op == "subscribe") {
        // Besides the function's body, this covers the topic handlers that subscribe() calls:
        // during them ask() returns nullopt at once, and they can use broadcasts only.
        calcWaits_ = true;
        subscribe(message.value("topic").toString(), std::move(reply), message);
        calcWaits_ = false;
    } else if (op == "states") {
        // The states go out as separate broadcasts, one for each remembered command, and not as a
        // reply.
        for (const auto& [command, checked] : commandStates_) {
            sendState(command, checked);
        }
    } else if (op == "unsubscribe") {
        unsubscribe(message.value("topic").toString());
    } else if (op == "command") {
        auto command = commands_.find(Upper(message.value("name").toString().toStdString()));
        if (command != commands_.end()) {
            command->second();
        }
        // Sent after the command has returned. The value is 1 if a command of that name was found
        // and 0 if not.
        reply(QJsonObject{{"value", ToWire(CellValue::Number(command != commands_.end()))}});
    } else if (op == "selection") {
        if (selectionWatcher_) {
            if (auto range =
                    RangeFromWire(message, message.value("document").toString().toStdString())) {
                selectionWatcher_(*range);
            }
        }
    } else if (op == "event") {
        const QString name = message.value("name").toString();
        platform::sheet::SheetEvent event;
        using Kind = platform::sheet::SheetEvent::Kind;
        if (name == "WorkbookOpen") {
            event.kind = Kind::WorkbookOpen;
        } else if (name == "WorkbookBeforeClose") {
            event.kind = Kind::WorkbookBeforeClose;
        } else if (name == "SheetChange") {
            event.kind = Kind::SheetChange;
        } else if (name == "SheetActivate") {
            event.kind = Kind::SheetActivate;
        } else {
            return;
        }
        event.workbook = message.value("url").toString().toStdString();
        event.sheet = message.value("sheet").toString().toStdString();
        event.document = message.value("document").toString().toStdString();
        // The top of this method has just marked the document as open, because the close message
        // names it too, so the entry must be made here, afterwards. It is in place before the
        // event handler runs, which means that deferWrite drops a write the handler makes to this
        // document.
        if (event.kind == Kind::WorkbookBeforeClose && !event.document.empty()) {
            closedDocuments_.insert(event.document);
        }
        if (event.kind == Kind::SheetChange) {
            // A changed range is reported by its first cell.
            const std::string address = message.value("address").toString().toStdString();
            // For "B2:D5" the cell is B2. If the address cannot be parsed the event is still
            // delivered, with its cell left as constructed.
            if (auto cell = platform::sheet::ParseA1(address.substr(0, address.find(':')))) {
                cell->sheet = event.sheet;
                cell->document = event.document;
                event.cell = *cell;
            }
        }
        if (eventHandler_) {
            eventHandler_(event);
        }
    }
}

// Runs a registered function for Calc and turns failures into values: an unknown name gives the
// Name error, an exception the Value error. handle() uses it for direct calls and subscribe() to
// compute a first value.
CellValue CalcSheetHost::call(const QJsonObject& message) {
    auto found = functions_.find(Upper(message.value("function").toString().toStdString()));
    if (found == functions_.end()) {
        return CellValue::Error(SheetError::Name);
    }
    const Function& function = found->second;
    platform::sheet::CallContext context;
    const std::string document = message.value("document").toString().toStdString();
    const QJsonObject caller = message.value("caller").toObject();
    // The caller is optional on the wire. Without a readable address context.caller stays as
    // constructed, which is also the case for calls made by subscribe(), as those carry no caller.
    if (auto cell = platform::sheet::ParseA1(caller.value("address").toString().toStdString())) {
        cell->sheet = caller.value("sheet").toString().toStdString();
        cell->document = document;
        context.caller = *cell;
    }
    const QJsonArray args = message.value("args").toArray();
    // The declared arguments set the count, not the ones sent. For three declared and two sent,
    // the third is built from an empty object and becomes a missing argument; anything sent beyond
    // the declared ones is ignored. The body can therefore index its arguments up to the declared
    // number.
    for (size_t i = 0; i < function.spec.arguments.size(); ++i) {
        const QJsonObject wire = i < static_cast<size_t>(args.size())
                                     ? args[static_cast<qsizetype>(i)].toObject()
                                     : QJsonObject{};
        context.arguments.push_back(ArgumentFromWire(wire, function.spec.arguments[i], document));
    }
    // An exception must not leave this method, as it would pass through the event loop that
    // delivered the message, and Calc would get no answer.
    try {
        return function.body(context);
    } catch (const std::exception&) {
        return CellValue::Error(SheetError::Value);
    }
}

// Computes a live result and ties it to the topic its function listens to. The Calc key is taken
// apart and run as an ordinary call. A key that is not a JSON array gives an empty function name,
// hence the Name error as the answer and no tie.
void CalcSheetHost::subscribe(const QString& calcTopic, std::function<void(QJsonObject)> reply,
                              const QJsonObject& message) {
    // Calc's result key is the function and its arguments: [name, value, ...].
    const QJsonArray key = QJsonDocument::fromJson(calcTopic.toUtf8()).array();
    QJsonArray args;
    for (qsizetype i = 1; i < key.size(); ++i) {
        args.append(key[i]);
    }
    QJsonObject asCall;
    asCall.insert("op", "call");
    asCall.insert("function", key.isEmpty() ? QString() : key.first().toString());
    asCall.insert("args", args);
    asCall.insert("document", message.value("document"));
    std::vector<std::string> topics;
    // listenTopic() fills the local list through this pointer. It is reset right after the call,
    // because the list ends with this method and later calls must not write to it.
    listening_ = &topics;
    const CellValue value = call(asCall);
    listening_ = nullptr;
    unsubscribe(calcTopic);  // a repeated subscribe of one result replaces the old tie
    // Answered before the first listener is told: what that publishes goes to Calc after the
    // answer, which Calc applies in the order it came, so the answer never follows a newer value.
    reply(QJsonObject{{"value", ToWire(value)}});
    // The result is tied to the first topic the function listened to; further ones supply their
    // value now but cause no updates. A function that listened to none is answered once and leaves
    // no tie.
    if (!topics.empty()) {
        const std::string& topic = topics.front();
        calcTopics_[calcTopic] = topic;
        auto& results = topicResults_[topic];
        // Has to be read before the insert, which makes the set non-empty. If the same result was
        // the topic's sole listener before, unsubscribe() above has already reported the last
        // listener, so the handlers see an end followed by a new start.
        const bool first = results.empty();
        results.insert(calcTopic);
        if (first && topicHandlers_.firstListener) {
            topicHandlers_.firstListener(topic);
        }
    }
}

// Removes one result from both maps. A key that is not tied is ignored, so it does no harm when
// Calc unsubscribes a result that was already released with its connection.
void CalcSheetHost::unsubscribe(const QString& calcTopic) {
    auto tie = calcTopics_.find(calcTopic);
    if (tie == calcTopics_.end()) {
        return;
    }
    // A copy, not a reference, because the next line destroys the entry the name is stored in and
    // the name is needed until the end.
    const std::string topic = tie->second;
    calcTopics_.erase(tie);
    auto results = topicResults_.find(topic);
    if (results == topicResults_.end()) {
        return;
    }
    results->second.erase(calcTopic);
    if (results->second.empty()) {
        // The empty set is removed before the handler is told, so a value published from within
        // the handler finds no listeners, and the next subscriber counts as the first again.
        topicResults_.erase(results);
        if (topicHandlers_.lastListener) {
            topicHandlers_.lastListener(topic);
        }
    }
}

}  // namespace rss::calc

namespace rss::calc {

// Writes a function call as Calc formula text, with semicolons between the arguments. An argument
// that is neither literal nor reference adds no text but keeps its separator, so a skipped second
// argument of three leaves two semicolons in a row and the third stays in its place.
std::string ApiFormula(const platform::sheet::FunctionCall& call) {
    using Kind = platform::sheet::CallArgument::Kind;
    std::string out = "=COM.ZENTIQ.RSS.FUNCTIONS." + Upper(call.function) + "(";
    for (size_t i = 0; i < call.arguments.size(); ++i) {
        const platform::sheet::CallArgument& argument = call.arguments[i];
        if (i > 0) {
            out += ";";
        }
        if (argument.kind == Kind::Literal) {
            out += platform::sheet::QuotedText(argument.text);
        } else if (argument.kind == Kind::Reference) {
            if (!argument.sheet.empty()) {
                // The dollar sign makes the sheet absolute in Calc's notation, so the reference
                // keeps its sheet when the formula is copied to another one. A reference without a
                // sheet name means the sheet the formula stands on.
                out += "$" + platform::sheet::SheetPrefix(argument.sheet) + ".";
            }
            out += platform::sheet::ReferenceText(argument);
        }
    }
    return out + ")";
}

// This is the first cell of the selected range, and it costs one request to Calc.
std::optional<CellRef> CalcSheetHost::activeCell(std::string_view document) const {
    auto range = selection(document);
    if (!range) {
        return std::nullopt;
    }
    return range->first;
}

std::optional<platform::sheet::RangeRef> CalcSheetHost::selection(std::string_view document) const {
    QJsonObject message{{"op", "selection"}};
    if (!document.empty()) {
        message.insert("document",
                       QString::fromUtf8(document.data(), static_cast<qsizetype>(document.size())));
    }
    auto answer = ask(std::move(message));
    if (!answer || !answer->value("found").toBool()) {
        return std::nullopt;
    }
    // The document is taken from the answer, as the request may have named none. The title comes
    // along with it and is kept for workbookTitle().
    const std::string found = answer->value("document").toString().toStdString();
    titles_[found] = answer->value("title").toString().toStdString();
    return RangeFromWire(*answer, found);
}

// Answers from what selection() has stored and does not ask Calc, so the title is empty until a
// selection of that document was read, and afterwards it is as old as the last such read.
std::string CalcSheetHost::workbookTitle(std::string_view document) const {
    auto title = titles_.find(std::string(document));
    return title != titles_.end() ? title->second : std::string();
}

bool CalcSheetHost::selectRange(const platform::sheet::RangeRef& range) {
    QString address =
        QString::fromStdString(platform::sheet::FormatA1(range.first.column, range.first.row));
    // A single cell is sent as "B2" and not as "B2:B2"; a larger range gets its last corner after
    // a colon.
    if (!range.isSingleCell()) {
        address += ":" + QString::fromStdString(
                             platform::sheet::FormatA1(range.lastColumn, range.lastRow));
    }
    QJsonObject message{{"op", "select"},
                        {"sheet", QString::fromStdString(range.first.sheet)},
                        {"address", address}};
    if (!range.first.document.empty()) {
        message.insert("document", QString::fromStdString(range.first.document));
    }
    auto answer = ask(std::move(message));
    return answer && answer->value("done").toBool();
}

void CalcSheetHost::watchSelection(std::function<void(const platform::sheet::RangeRef&)> handler) {
    // Determined before the move, after which the handler parameter can no longer be relied on. An
    // empty handler switches the watching off, on this side and in Calc.
    const bool on = static_cast<bool>(handler);
    selectionWatcher_ = std::move(handler);
    link_->broadcast(QJsonObject{{"op", "watchselection"}, {"on", on}});
}

// Unlike deferWrite this waits until Calc has said whether it took the formula. It returns false
// without sending anything while Calc waits for an answer of ours.
bool CalcSheetHost::writeFormulaNow(const CellRef& cell,
                                    const platform::sheet::FunctionCall& call) {
    QJsonObject message = WireCell(cell);
    message.insert("op", "formula");
    message.insert("formula", QString::fromStdString(ApiFormula(call)));
    if (!cell.document.empty()) {
        message.insert("document", QString::fromStdString(cell.document));
    }
    auto answer = ask(std::move(message));
    return answer && answer->value("taken").toBool();
}

// Enters many formulas with one request and one common result. The message carries a single
// document, that of the first entry, so the entries have to belong to the same document. An empty
// list succeeds without a message.
bool CalcSheetHost::writeFormulasNow(const std::vector<platform::sheet::FormulaEntry>& entries) {
    if (entries.empty()) {
        return true;
    }
    QJsonArray cells;
    for (const platform::sheet::FormulaEntry& entry : entries) {
        QJsonObject cell = WireCell(entry.cell);
        cell.insert("formula", QString::fromStdString(ApiFormula(entry.call)));
        cells.append(cell);
    }
    QJsonObject message{{"op", "formulas"}, {"cells", cells}};
    if (!entries.front().cell.document.empty()) {
        message.insert("document", QString::fromStdString(entries.front().cell.document));
    }
    // This and the next step repeat what ask() does. The method calls the link directly because it
    // needs a longer time-out, and its trace gives the number of cells instead of the whole
    // message.
    if (calcWaits_) {
        return false;
    }
    if (!message.contains("document")) {
        message.insert("document", document_);
    }
    if (trace_) {
        trace_(QJsonDocument(
                   QJsonObject{{"asked", QJsonObject{{"op", "formulas"}, {"count", cells.size()}}}})
                   .toJson(QJsonDocument::Compact)
                   .toStdString());
    }
    // Calc sets and compiles each formula: allow it time by the number of cells.
    const int timeout =
        kRequestTimeoutMs + static_cast<int>(std::min<size_t>(entries.size(), 100000)) * 20;
    auto answer = link_->request(std::move(message), timeout);
    // After a time-out this is false although Calc may still work through the request, so false
    // does not prove that the cells are unchanged.
    return answer && answer->value("taken").toBool();
}

}  // namespace rss::calc
