/*
 * Converts between zero-based cell coordinates and A1 text, and turns values, errors and call
 * arguments into display strings. ArgumentText leans on CellValue::asText, which leans on
 * ErrorText, so an error reads the same wherever it is shown. None of the functions keeps state.
 * ParseA1 drops "$" markers and leaves the sheet name empty, so a caller that needs either must
 * supply it.
 */
#include "platform/sheet/SheetValue.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace platform::sheet {

// Both ends are inclusive.
bool RangeRef::contains(const CellRef& cell) const {
    return cell.sheet == first.sheet && cell.column >= first.column && cell.column <= lastColumn &&
           cell.row >= first.row && cell.row <= lastRow;
}

std::string FormatA1(int32_t column, int32_t row, bool absolute) {
    std::string letters;
    // Column letters have no zero digit, hence the n - 1 in both places. Column 27: n = 28 gives
    // 27 % 26 = 1, "B"; then n = 27 / 26 = 1 gives "A", so "AB".
    for (int32_t n = column + 1; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    const std::string digits = std::to_string(row + 1);
    return absolute ? "$" + letters + "$" + digits : letters + digits;
}

std::string FormatRange(const RangeRef& range) {
    std::string text = FormatA1(range.first.column, range.first.row);
    if (!range.isSingleCell()) {
        text += ":" + FormatA1(range.lastColumn, range.lastRow);
    }
    return text;
}

std::optional<CellRef> ParseA1(std::string_view text) {
    size_t pos = 0;
    if (pos < text.size() && text[pos] == '$') {
        ++pos;
    }
    int64_t column = 0;
    size_t letters = 0;
    while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos]))) {
        column = column * 26 + (std::toupper(static_cast<unsigned char>(text[pos])) - 'A' + 1);
        ++pos;
        if (++letters > 3) {
            return std::nullopt;
        }
    }
    if (letters == 0) {
        return std::nullopt;
    }
    if (pos < text.size() && text[pos] == '$') {
        ++pos;
    }
    // A row starts at 1 and has no leading zero, so "A0" and "A01" stop here, as does text that
    // ends after its letters.
    if (pos >= text.size() || text[pos] == '0') {
        return std::nullopt;
    }
    int64_t row = 0;
    size_t digits = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        row = row * 10 + (text[pos] - '0');
        ++pos;
        if (++digits > 7) {
            return std::nullopt;
        }
    }
    // Unread characters refuse "A1B". The - 1 turns the written one-based position into the stored
    // zero-based one.
    if (digits == 0 || pos != text.size() || column - 1 > kMaxColumn || row - 1 > kMaxRow) {
        return std::nullopt;
    }
    return CellRef{{}, static_cast<int32_t>(column - 1), static_cast<int32_t>(row - 1)};
}

std::string_view ErrorText(SheetError error) {
    switch (error) {
        case SheetError::NotAvailable:
            return "#N/A";
        case SheetError::Value:
            return "#VALUE!";
        case SheetError::Name:
            return "#NAME?";
        case SheetError::Reference:
            return "#REF!";
        case SheetError::DivideByZero:
            return "#DIV/0!";
    }
    return "#N/A";
}

std::string CellValue::asText() const {
    switch (kind) {
        case Kind::Empty:
            return {};
        case Kind::Text:
            return text;
        case Kind::Error:
            return std::string(ErrorText(error));
        case Kind::Number:
            break;
    }
    char buffer[32];
    // Without a format argument to_chars writes the shortest text that reads back as the same
    // double, whatever the locale: 12.5 gives "12.5", 100 gives "100".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// An index past the end reads as empty text, just like a missing or table argument.
std::string ArgumentText(const std::vector<Argument>& arguments, std::size_t index) {
    if (index >= arguments.size()) {
        return {};
    }
    const Argument& argument = arguments[index];
    switch (argument.kind) {
        case Argument::Kind::Text:
            return argument.text;
        case Argument::Kind::Value:
        case Argument::Kind::Reference:
            return argument.value.asText();
        case Argument::Kind::Number:
        case Argument::Kind::Date:
            return CellValue::Number(argument.number).asText();
        default:
            return {};
    }
}

}  // namespace platform::sheet
