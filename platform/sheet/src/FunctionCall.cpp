/*
 * Writes a function call out as formula text and reads a typed reference back into a call
 * argument. FormulaAsTyped joins the pieces: QuotedText for literals, SheetPrefix and
 * ReferenceText for references. ParseReferenceText goes the other way for a single reference and
 * gives nullopt for text it cannot read. Quotes inside a quoted text or sheet name are doubled on
 * writing, the form the formula parser expects.
 */
#include "platform/sheet/FunctionCall.h"

#include <algorithm>
#include <cctype>

namespace platform::sheet {

namespace {

bool IsAsciiLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsAsciiDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Strips spaces and tabs from both ends only; the result is a view into the same characters, so it
// lives no longer than they do.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// A name that a formula reads as a cell address or a boolean would be taken for one unquoted.
bool ReadsAsSomethingElse(std::string_view name) {
    // A sheet called Q1 is caught here, because Q1 is also a cell in column Q.
    if (ParseA1(name)) {
        return true;
    }
    std::string upper;
    for (char c : name) {
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper == "TRUE" || upper == "FALSE";
}

}  // namespace

std::string QuotedText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

// Returns the sheet name without the '!', which the caller adds. A name stays bare only if it has
// nothing but letters, digits and '_', does not start with a digit and cannot be read as an
// address or boolean: Sales_2024 stays as it is, while Bob's becomes 'Bob''s'.
std::string SheetPrefix(std::string_view sheet) {
    bool plain = !sheet.empty() && !IsAsciiDigit(sheet.front()) && !ReadsAsSomethingElse(sheet);
    for (char c : sheet) {
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_') {
            plain = false;
        }
    }
    if (plain) {
        return std::string(sheet);
    }
    std::string out = "'";
    for (char c : sheet) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    out += '\'';
    return out;
}

// Writes the relative form without the sheet, and a single cell without a colon: "B2" or "B2:C5".
std::string RangeText(const RangeRef& range) {
    std::string out = FormatA1(range.first.column, range.first.row, false);
    if (!range.isSingleCell()) {
        out += ":" + FormatA1(range.lastColumn, range.lastRow, false);
    }
    return out;
}

std::string ReferenceText(const CallArgument& argument) {
    auto corner = [&](int32_t column, int32_t row) {
        std::string relative = FormatA1(column, row, false);
        // The first digit is where the column letters end, which is where the row's '$' belongs.
        // AB12 splits into AB and 12, giving $AB12, AB$12 or $AB$12 by the two flags; both corners
        // of a range share them.
        const size_t digits = relative.find_first_of("0123456789");
        std::string out;
        if (argument.absoluteColumn) {
            out += '$';
        }
        out += relative.substr(0, digits);
        if (argument.absoluteRow) {
            out += '$';
        }
        return out + relative.substr(digits);
    };
    const RangeRef& range = argument.reference;
    std::string out = corner(range.first.column, range.first.row);
    if (!range.isSingleCell()) {
        out += ":" + corner(range.lastColumn, range.lastRow);
    }
    return out;
}

std::string FormulaAsTyped(const FunctionCall& call) {
    std::string out = "=" + call.function + "(";
    for (size_t i = 0; i < call.arguments.size(); ++i) {
        const CallArgument& argument = call.arguments[i];
        if (i > 0) {
            out += ",";
        }
        switch (argument.kind) {
            case CallArgument::Kind::Literal:
                out += QuotedText(argument.text);
                break;
            case CallArgument::Kind::Reference:
                if (!argument.sheet.empty()) {
                    out += SheetPrefix(argument.sheet) + "!";
                }
                out += ReferenceText(argument);
                break;
            // Nothing is written, but the comma before it already is, so later arguments keep
            // their positions: =F("a",,B2).
            case CallArgument::Kind::Empty:
                break;
        }
    }
    return out + ")";
}

// Accepts a cell or range with an optional sheet, quoted or bare, and ignores blanks around the
// whole text.
std::optional<CallArgument> ParseReferenceText(std::string_view text) {
    text = Trimmed(text);
    CallArgument argument;
    argument.kind = CallArgument::Kind::Reference;
    if (!text.empty() && text.front() == '\'') {
        size_t pos = 1;
        for (;;) {
            if (pos >= text.size()) {
                return std::nullopt;  // the quote never closes
            }
            if (text[pos] == '\'') {
                if (pos + 1 < text.size() && text[pos + 1] == '\'') {
                    argument.sheet += '\'';
                    pos += 2;
                    continue;
                }
                // Leaves pos on the closing quote. For 'My sheet'!B2 that is 9, the '!' must be at
                // 10, and removing pos + 2 = 11 characters leaves B2.
                break;
            }
            argument.sheet += text[pos++];
        }
        if (argument.sheet.empty() || pos + 1 >= text.size() || text[pos + 1] != '!') {
            return std::nullopt;
        }
        text.remove_prefix(pos + 2);
    } else if (const size_t bang = text.find('!'); bang != std::string_view::npos) {
        argument.sheet = std::string(text.substr(0, bang));
        // Characters that need quoting are refused in a bare name. The ':' also stops
        // A1:Sheet2!B3, where the text before the '!' is not a sheet name.
        if (argument.sheet.empty() || argument.sheet.find_first_of("[]:' ") != std::string::npos) {
            return std::nullopt;
        }
        text.remove_prefix(bang + 1);
    }
    // Without a colon the count is npos and substr takes the whole text. A second colon, as in
    // A1:B2:C3, stays in the last corner and makes ParseA1 refuse it.
    const size_t colon = text.find(':');
    const auto first = ParseA1(text.substr(0, colon));
    if (!first) {
        return std::nullopt;
    }
    // The sheet stays in argument.sheet; the one inside the reference is left empty.
    argument.reference.first = CellRef{{}, first->column, first->row};
    argument.reference.lastColumn = first->column;
    argument.reference.lastRow = first->row;
    if (colon != std::string_view::npos) {
        const auto last = ParseA1(text.substr(colon + 1));
        if (!last) {
            return std::nullopt;
        }
        // Corners in either order name the same rectangle.
        argument.reference.first.column = std::min(first->column, last->column);
        argument.reference.first.row = std::min(first->row, last->row);
        argument.reference.lastColumn = std::max(first->column, last->column);
        argument.reference.lastRow = std::max(first->row, last->row);
    }
    return argument;
}

}  // namespace platform::sheet
