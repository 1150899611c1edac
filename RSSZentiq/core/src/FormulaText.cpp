/*
 * Works on cell addresses as text: steps to the neighbouring cell, tells whether a row part is
 * present and puts in dollar signs. The two text helpers split an address after its leading
 * letters, so they expect it without "$".
 */
#include "RSSZentiq/core/FormulaText.h"

#include <cctype>

#include "platform/sheet/SheetValue.h"

namespace rss {

using platform::sheet::FormatA1;
using platform::sheet::ParseA1;

namespace {

bool IsAsciiLetter(char c) {
    // The cast is needed because std::isalpha is undefined for negative char values.
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

// "B3" gives "C3" when horizontal and "B4" otherwise. Absolute addresses, unreadable ones and
// steps past the sheet's last column or row give nullopt.
std::optional<std::string> NextCellAddress(std::string_view address, bool horizontal) {
    const auto cell = ParseA1(address);
    if (!cell || address.find('$') != std::string_view::npos) {
        return std::nullopt;
    }
    int32_t column = cell->column;
    int32_t row = cell->row;
    if (horizontal) {
        ++column;
    } else {
        ++row;
    }
    if (column > platform::sheet::kMaxColumn || row > platform::sheet::kMaxRow) {
        return std::nullopt;
    }
    return FormatA1(column, row, false);
}

bool HasRowNumber(std::string_view address) {
    size_t letters = 0;
    while (letters < address.size() && IsAsciiLetter(address[letters])) {
        ++letters;
    }
    return letters < address.size();
}

std::string MakeAbsoluteAddress(std::string_view address, bool absoluteColumn, bool absoluteRow) {
    size_t letters = 0;
    while (letters < address.size() && IsAsciiLetter(address[letters])) {
        ++letters;
    }
    std::string out;
    if (absoluteColumn) {
        out += '$';
    }
    // With both flags "AB12" becomes "$AB$12", with the row flag alone "AB$12".
    out += address.substr(0, letters);
    if (absoluteRow) {
        out += '$';
    }
    out += address.substr(letters);
    return out;
}

}  // namespace rss
