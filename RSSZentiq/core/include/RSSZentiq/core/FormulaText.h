#pragma once
// The formula an input page of the function chooser writes: a function name and, per argument, a
// literal (a value chosen or typed), a reference (a cell or range picked with "セル参照", or the
// address typed into a cell field) or nothing (an empty cell field). The page builds the call;
// each spreadsheet host renders it in its own syntax (SheetHost::writeFormulaNow), so a literal
// holding a double quote or a sheet name that needs quoting never breaks the formula.
//
// Also the address arithmetic of the pages: the next cell to the right or below, "$" forms, and
// reading a reference text ("B3", "B3:D9", "Sheet2!B3", "'My sheet'!B3").
//
// Plain values, any thread. Layer: model.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sheet/SheetValue.h"

namespace rss {

struct FormulaArgument {
    enum class Kind { Literal, Reference, Empty };
    Kind kind = Kind::Empty;
    std::string text;                     // Literal: the value as chosen or typed
    std::string sheet;                    // Reference: empty for the formula's own sheet
    platform::sheet::RangeRef reference;  // Reference (reference.first.sheet stays empty)

    static FormulaArgument Literal(std::string text) {
        return {Kind::Literal, std::move(text), {}, {}};
    }
    static FormulaArgument Empty() { return {}; }
    friend bool operator==(const FormulaArgument&, const FormulaArgument&) = default;
};

struct FormulaCall {
    std::string function;  // "FXONEORDER"
    std::vector<FormulaArgument> arguments;
    friend bool operator==(const FormulaCall&, const FormulaCall&) = default;
};

// A text between double quotes, each double quote inside doubled.
std::string QuotedText(std::string_view text);
// A sheet name as a reference writes it: bare when it is a plain name (letters, digits and "_",
// not starting with a digit, not readable as a cell address), else between single quotes with
// each single quote doubled.
std::string SheetPrefix(std::string_view sheet);
// "B3" or "B3:D9" (relative, without sheet).
std::string RangeText(const platform::sheet::RangeRef& range);
// The formula as a user types it: "=NAME("literal",B3,Sheet2!B3:D9,'My sheet'!B3,)".
std::string FormulaAsTyped(const FormulaCall& call);

// Reads "B3", "$B$3", "B3:D9", "Sheet2!B3" or "'My sheet'!B3:D9" (surrounding blanks allowed)
// into a Reference argument; nullopt for anything else, or an address past the sheet's last
// column or row.
std::optional<FormulaArgument> ParseReferenceText(std::string_view text);

// The address of the next cell right of (horizontal) or below an address written without "$"
// and sheet ("AZ12" -> "BA12", "C99" -> "C100"); nullopt when that cell would lie past the
// sheet's last column (XFD) or row (1048576), or the address is none.
std::optional<std::string> NextCellAddress(std::string_view address, bool horizontal);
// True when anything follows the address's leading column letters.
bool HasRowNumber(std::string_view address);
// The address with "$" before the column letters and/or before the row digits.
std::string MakeAbsoluteAddress(std::string_view address, bool absoluteColumn, bool absoluteRow);

}  // namespace rss
