#pragma once
// The formulas the headless engine understands, parsed once when a cell's formula is set:
//   =<expression>
//   expression: number | "text" (a doubled quote inside is one quote) | TRUE | FALSE
//             | reference: A1, $A$1, Sheet2!A1, 'My sheet'!A1, or a range A1:B3
//             | NAME(argument, argument, ...), an argument may be left empty (missing)
// Names and sheet names are compared without regard to case where the host looks them up; the
// text is kept as written. Anything else is a parse error naming the place it stopped.
//
// Layer: model.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/sheet/SheetValue.h"

namespace platform::sheet {

struct FormulaNode {
    enum class Kind { Missing, Number, Text, Boolean, Reference, Call };
    Kind kind = Kind::Missing;
    double number = 0;
    std::string text;  // Text; Call: the function name as written
    std::string key;   // Call: the name in capitals, as functions are looked up
    // Call: the host's function once found (functions are never removed), so a formula looks its
    // function up once; opaque here.
    mutable const void* resolved = nullptr;
    bool boolean = false;
    std::string sheet;                   // Reference: "" for the formula's own sheet
    RangeRef range;                      // Reference (range.first.sheet is left empty here)
    std::vector<FormulaNode> arguments;  // Call
};

// Parses "=..." (the "=" is required). The error names the offset where parsing stopped.
platform::Result<FormulaNode> ParseFormula(std::string_view formula);

// One call in a formula and the references written as its direct arguments, in order, with the
// sheet filled in (ownSheet where none is written).
struct FormulaCall {
    std::string function;
    std::vector<RangeRef> references;
    const FormulaNode* node = nullptr;  // the call in the tree (valid while the tree is)
};
// Every call in the tree, outer calls before the calls in their arguments.
std::vector<FormulaCall> CallsIn(const FormulaNode& root, const std::string& ownSheet);

}  // namespace platform::sheet
