/*
 * Turns formula text into a tree of FormulaNode values by recursive descent, and lists the
 * function calls found in such a tree. Parser moves one cursor, pos_, over the text: expression()
 * picks a rule from the next character, and call() goes back to expression() for its arguments, so
 * nesting in the text becomes nesting in the tree. The first failure is passed up unchanged as the
 * result, and no partial tree comes back. CallsIn works on a finished tree and needs no text.
 */
#include "Formula.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/sheet/SheetHost.h"

namespace platform::sheet {

// Compares byte by byte, so different lengths settle it at once. The casts to unsigned char are
// needed because std::toupper is undefined for negative values, which bytes outside ASCII can be
// where char is signed.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

namespace {

// Holds only a view of the formula, so the caller's text must outlive the parser. Nodes and errors
// copy what they keep into strings, so a result may outlive both.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    platform::Result<FormulaNode> parse() {
        if (text_.empty() || text_[0] != '=') {
            return fail("a formula starts with '='");
        }
        pos_ = 1;
        auto node = expression();
        if (!node) {
            return node;
        }
        // Spaces may follow the expression, nothing else may: "=1 2" reads the 1, skips to offset
        // 3 and fails there.
        skipSpace();
        if (pos_ != text_.size()) {
            return fail("unexpected text");
        }
        return node;
    }

private:
    // Reports pos_ as it stands, counted from 0 with the '=' included. A method that wants the
    // error to point at the start of a token must therefore leave or put pos_ there first.
    platform::Error fail(std::string_view what) const {
        return platform::Error{"cannot read the formula " + std::string(text_) + " at offset " +
                               std::to_string(pos_) + ": " + std::string(what)};
    }

    // Only the space character is skipped; outside quotes a tab or line break is an error.
    void skipSpace() {
        while (pos_ < text_.size() && text_[pos_] == ' ') {
            ++pos_;
        }
    }

    bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

    platform::Result<FormulaNode> expression() {
        skipSpace();
        if (pos_ >= text_.size()) {
            return fail("an expression is missing");
        }
        const char c = text_[pos_];
        if (c == '"') {
            return quotedText();
        }
        // A '-' is part of a number literal and not an operator, so "-5" is read but "-A1" fails
        // as "not a number".
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
            return numberLiteral();
        }
        if (c == '\'') {
            return reference();
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '$' || c == '_') {
            return nameOrReference();
        }
        return fail("unexpected character");
    }

    platform::Result<FormulaNode> quotedText() {
        ++pos_;
        std::string value;
        while (true) {
            if (pos_ >= text_.size()) {
                return fail("a text is not closed");
            }
            if (text_[pos_] == '"') {
                // Two quotes in a row stand for one, so this test has to come before the closing
                // quote is accepted: "a""b" gives a"b, and """" gives a single quote.
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                    value += '"';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            value += text_[pos_++];
        }
        FormulaNode node;
        node.kind = FormulaNode::Kind::Text;
        node.text = std::move(value);
        return node;
    }

    platform::Result<FormulaNode> numberLiteral() {
        const char* begin = text_.data() + pos_;
        double value = 0;
        const auto [end, ec] = std::from_chars(begin, text_.data() + text_.size(), value);
        // std::from_chars also accepts "-inf" and "-nan", which the leading '-' lets through to
        // here, so the isfinite test refuses them. A number too large for a double, such as 1e999,
        // is refused through ec. pos_ has not moved yet, so the error points at the number's
        // start.
        if (ec != std::errc() || !std::isfinite(value)) {
            return fail("not a number");
        }
        pos_ += static_cast<size_t>(end - begin);
        FormulaNode node;
        node.kind = FormulaNode::Kind::Number;
        node.number = value;
        return node;
    }

    // A name: letters, digits, '_', '.' and '$'.
    std::string_view word() {
        const size_t start = pos_;
        while (pos_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (!std::isalnum(c) && c != '_' && c != '.' && c != '$') {
                break;
            }
            ++pos_;
        }
        return text_.substr(start, pos_ - start);
    }

    // Reads a whole word, then decides by what follows it. The order matters: '(' comes first, so
    // LOG10(5) is a call although LOG10 is also a cell address, and '!' comes before the booleans,
    // so TRUE!A1 names a sheet called TRUE.
    platform::Result<FormulaNode> nameOrReference() {
        const size_t start = pos_;
        const std::string_view name = word();
        skipSpace();
        if (at('(')) {
            return call(name);
        }
        if (at('!')) {
            // Goes back to the start of the word because reference() reads the sheet name itself.
            pos_ = start;
            return reference();
        }
        if (EqualsNoCase(name, "TRUE") || EqualsNoCase(name, "FALSE")) {
            FormulaNode node;
            node.kind = FormulaNode::Kind::Boolean;
            node.boolean = EqualsNoCase(name, "TRUE");
            return node;
        }
        pos_ = start;
        return reference();
    }

    platform::Result<FormulaNode> call(std::string_view name) {
        ++pos_;  // '('
        FormulaNode node;
        node.kind = FormulaNode::Kind::Call;
        node.text = std::string(name);
        for (char c : name) {
            node.key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        skipSpace();
        // An empty pair of parentheses means no arguments. Without this test the loop below would
        // record one missing argument for "F()".
        if (at(')')) {
            ++pos_;
            return node;
        }
        while (true) {
            skipSpace();
            // The separator is left for the code below to consume. After a comma the loop always
            // comes back here, so "F(1,)" gets two arguments, the second missing, and "F(,)" gets
            // two missing ones.
            if (at(',') || at(')')) {
                node.arguments.push_back(FormulaNode{});  // left empty: missing
            } else {
                auto argument = expression();
                if (!argument) {
                    return argument;
                }
                node.arguments.push_back(std::move(*argument));
            }
            skipSpace();
            if (at(',')) {
                ++pos_;
                continue;
            }
            if (at(')')) {
                ++pos_;
                return node;
            }
            return fail("expected ',' or ')'");
        }
    }

    // Takes the longest run of letters, digits and '$' and lets ParseA1 judge it as a whole. On
    // failure pos_ goes back to the start of the run, so for "=A1:B" the error names offset 4,
    // where the B stands.
    platform::Result<CellRef> cell() {
        const size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '$')) {
            ++pos_;
        }
        auto parsed = ParseA1(text_.substr(start, pos_ - start));
        if (!parsed) {
            pos_ = start;
            return fail("not a cell address");
        }
        return *parsed;
    }

    // Reads an optional sheet name, then one cell or two joined by ':'. The sheet goes into
    // node.sheet and is written once, before the first corner.
    platform::Result<FormulaNode> reference() {
        FormulaNode node;
        node.kind = FormulaNode::Kind::Reference;
        const size_t start = pos_;
        if (at('\'')) {
            ++pos_;
            std::string sheet;
            while (true) {
                if (pos_ >= text_.size()) {
                    return fail("a sheet name is not closed");
                }
                if (text_[pos_] == '\'') {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                        sheet += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                sheet += text_[pos_++];
            }
            if (!at('!')) {
                return fail("expected '!' after a sheet name");
            }
            ++pos_;
            node.sheet = std::move(sheet);
        } else {
            // The word may be a sheet name or already the address; only a '!' right after it
            // tells. Without one, pos_ goes back so that cell() reads the same characters.
            const std::string_view name = word();
            if (at('!')) {
                node.sheet = std::string(name);
                ++pos_;
            } else {
                pos_ = start;
            }
        }
        auto first = cell();
        if (!first) {
            return first.error();
        }
        node.range.first = *first;
        node.range.lastColumn = first->column;
        node.range.lastRow = first->row;
        if (at(':')) {
            ++pos_;
            auto last = cell();
            if (!last) {
                return last.error();
            }
            // Puts the corners in order, since RangeRef expects the top-left first: B3:A1 becomes
            // first column 0, row 0 and last column 1, row 2.
            node.range.first.column = std::min(first->column, last->column);
            node.range.first.row = std::min(first->row, last->row);
            node.range.lastColumn = std::max(first->column, last->column);
            node.range.lastRow = std::max(first->row, last->row);
        }
        return node;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

// Adds a call before descending into its arguments, which puts outer calls first: =F(A1,G(B2))
// gives F with A1, then G with B2. A reference is listed only under the call it is written in
// directly. Arguments of other kinds leave no gap, so positions in references are not argument
// positions.
void CollectCalls(const FormulaNode& node, const std::string& ownSheet,
                  std::vector<FormulaCall>& calls) {
    if (node.kind != FormulaNode::Kind::Call) {
        return;
    }
    // Keeps a pointer into the caller's tree, so the list must not be used after the tree is
    // destroyed.
    FormulaCall call{node.text, {}, &node};
    for (const FormulaNode& argument : node.arguments) {
        if (argument.kind == FormulaNode::Kind::Reference) {
            RangeRef range = argument.range;
            range.first.sheet = argument.sheet.empty() ? ownSheet : argument.sheet;
            call.references.push_back(std::move(range));
        }
    }
    calls.push_back(std::move(call));
    for (const FormulaNode& argument : node.arguments) {
        CollectCalls(argument, ownSheet, calls);
    }
}

}  // namespace

platform::Result<FormulaNode> ParseFormula(std::string_view formula) {
    return Parser(formula).parse();
}

// A formula without a call, such as =A1, gives an empty list, even though it holds a reference.
std::vector<FormulaCall> CallsIn(const FormulaNode& root, const std::string& ownSheet) {
    std::vector<FormulaCall> calls;
    CollectCalls(root, ownSheet, calls);
    return calls;
}

}  // namespace platform::sheet
