#pragma once
// A worksheet-function call to be written into a cell (the add-in's function chooser builds one):
// the function name and, per argument, a literal text, a reference (a cell or range, with its
// sheet when it is not the formula's own) or nothing. Each host renders the call in its own
// syntax (SheetHost::writeFormulaNow), so a literal holding a double quote or a sheet name that
// needs quoting never breaks the formula; FormulaAsTyped is the form a user types (and the
// headless engine's grammar).
//
// Plain values, any thread. Layer: model.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sheet/SheetValue.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform::sheet {

struct CallArgument {
    enum class Kind { Literal, Reference, Empty };
    Kind kind = Kind::Empty;
    std::string text;    // Literal: the value as chosen or typed
    std::string sheet;   // Reference: empty for the formula's own sheet
    RangeRef reference;  // Reference (reference.first.sheet stays empty)
    // Reference: "$" before the column letters / the row digits of each corner, as the user
    // wrote them ($B$5 stays $B$5 in the formula).
    bool absoluteColumn = false;
    bool absoluteRow = false;

    static CallArgument Literal(std::string text) {
        CallArgument argument;
        argument.kind = Kind::Literal;
        argument.text = std::move(text);
        return argument;
    }
    static CallArgument Empty() { return {}; }
    friend bool operator==(const CallArgument&, const CallArgument&) = default;
};

struct FunctionCall {
    std::string function;  // as users write it, "FXONEORDER"
    std::vector<CallArgument> arguments;
    friend bool operator==(const FunctionCall&, const FunctionCall&) = default;
};

// A text between double quotes, each double quote inside doubled.
std::string QuotedText(std::string_view text);
// A sheet name as a reference writes it: bare when it is a plain name (ASCII letters, digits and
// "_", not starting with a digit, not readable as a cell address or TRUE/FALSE), else between
// single quotes with each single quote doubled.
std::string SheetPrefix(std::string_view sheet);
// "B3" or "B3:D9" (relative, without sheet).
std::string RangeText(const RangeRef& range);
// A Reference argument's cells without sheet, with its "$" markers: "B3", "$B$3:$D$9".
std::string ReferenceText(const CallArgument& argument);
// The formula as a user types it: =NAME("literal",B3,Sheet2!B3:D9,'My sheet'!B3,).
std::string FormulaAsTyped(const FunctionCall& call);

// Reads "B3", "$B$3", "B3:D9", "Sheet2!B3" or "'My sheet'!B3:D9" (surrounding blanks allowed)
// into a Reference argument; nullopt for anything else, or an address past the sheet's last
// column or row.
std::optional<CallArgument> ParseReferenceText(std::string_view text);

}  // namespace platform::sheet

#pragma GCC visibility pop
