/*
 * Reads the first sheet of a workbook with openpyxl in a Python process and turns what it prints
 * into a ReadBackSheet for tests to compare. The script reports each fact on a line that starts
 * with a letter for its kind, and ReadWorkbookBack sorts the lines into the sheet's fields by that
 * letter. The script and the parser must change together, since the fields are known only by their
 * position.
 */
#include "kxtest/WorkbookReadBack.h"

#include <sstream>

#include "kxtest/PythonRunner.h"

namespace kxtest {

namespace {

// One line per fact, fields separated by TABs; cell texts travel as hexadecimal UTF-8 so that a
// TAB or a line break inside a cell reaches the test unchanged.
constexpr const char* kReadBack = R"PY(
import sys
import openpyxl
from openpyxl.utils import get_column_letter
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
out = []
for row in sheet.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        b = c.border
        number = isinstance(c.value, (int, float)) and not isinstance(c.value, bool)
        if c.value is None:
            text = ""
        elif number:
            text = repr(c.value)
            if text.endswith(".0"):
                text = text[:-2]
        else:
            text = str(c.value)
        sides = "".join(s for s, side in (("T", b.top), ("B", b.bottom), ("L", b.left),
                                           ("R", b.right)) if side.style)
        out.append("\t".join(["C", c.coordinate, text.encode("utf-8").hex(), "1" if number else "0",
                              c.number_format, "1" if c.font.b else "0",
                              c.alignment.horizontal or "", sides or "-",
                              "1" if c.alignment.wrap_text else "0"]))
for r in sheet.merged_cells.ranges:
    out.append("M\t" + str(r))
for letters, dim in sheet.column_dimensions.items():
    if dim.width is not None and dim.customWidth:
        out.append("W\t%s\t%r" % (letters, dim.width))
    if dim.hidden:
        out.append("H\t" + letters)
    # A dimension may stand for a run of columns.
    for i in range(dim.min or 0, (dim.max or 0) + 1):
        if i and get_column_letter(i) != letters:
            if dim.width is not None and dim.customWidth:
                out.append("W\t%s\t%r" % (get_column_letter(i), dim.width))
            if dim.hidden:
                out.append("H\t" + get_column_letter(i))
for number, dim in sheet.row_dimensions.items():
    if dim.ht is not None:
        out.append("R\t%d\t%r" % (number, dim.ht))
out.append("S\t%d\t%d" % (sheet.max_row, sheet.max_column))
print("\n".join(out))
)PY";

// An empty field between two TABs is kept, so a cell without text or alignment does not shift the
// fields after it. An empty field after the last TAB would be dropped, which cannot happen to a C
// line because it ends in 0 or 1.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) {
        fields.push_back(field);
    }
    return fields;
}

// Turns two digits at a time into one byte: "3132" becomes "12", and "e38182" becomes the three
// UTF-8 bytes of one Japanese letter. A single digit left at the end is ignored, and stoi throws
// when a pair does not start with a hexadecimal digit.
std::string FromHex(const std::string& hex) {
    std::string text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return text;
}

}  // namespace

// The script skips cells with neither value nor style, so a name that is not found gives a default
// cell instead of an error.
ReadBackCell ReadBackSheet::at(const std::string& name) const {
    const auto it = cells.find(name);
    return it == cells.end() ? ReadBackCell{} : it->second;
}

ReadBackSheet ReadWorkbookBack(const std::string& path) {
    ReadBackSheet sheet;
    const PythonResult result = runPython({"-c", kReadBack, path}, "");
    // Covers a workbook that cannot be loaded as well as a Python without openpyxl. The sheet is
    // otherwise empty then, so a test should look at error before it trusts a missing cell.
    if (result.exitCode != 0) {
        sheet.error = "openpyxl could not read " + path + ": " + result.errors;
        return sheet;
    }
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = SplitTabs(line);
        if (f.empty()) {
            continue;
        }
        // A line with the fields C, B2, 3132, 1, General, 0, nothing, TB, 0 becomes cells["B2"]
        // with the text "12", marked as a number, not bold, no alignment, borders at top and
        // bottom, no wrapping.
        if (f[0] == "C" && f.size() >= 8) {
            ReadBackCell cell;
            cell.text = FromHex(f[2]);
            // Tells the number 1500 from the text "1500", which look the same in text: the script
            // cuts the ".0" off whole floating-point values. A boolean counts as text and arrives
            // as "True" or "False".
            cell.number = f[3] == "1";
            cell.format = f[4];
            cell.bold = f[5] == "1";
            cell.align = f[6];
            // The script writes "-" for a cell without borders; it is turned back into an empty
            // string here. Otherwise the letters keep the order T, B, L, R.
            cell.border = f[7] == "-" ? "" : f[7];
            cell.wrap = f.size() >= 9 && f[8] == "1";
            sheet.cells[f[1]] = cell;
        } else if (f[0] == "M" && f.size() >= 2) {
            sheet.merged.push_back(f[1]);
        } else if (f[0] == "W" && f.size() >= 3) {
            // The key is a single column's letters. Where openpyxl keeps one width for a run of
            // columns, the script prints a line for each of them, so a test can ask for any column
            // in the run.
            sheet.widths[f[1]] = std::stod(f[2]);
        } else if (f[0] == "R" && f.size() >= 3) {
            sheet.heights[std::stoi(f[1])] = std::stod(f[2]);
        } else if (f[0] == "H" && f.size() >= 2) {
            sheet.hidden.insert(f[1]);
        } else if (f[0] == "S" && f.size() >= 3) {
            sheet.maxRow = std::stoi(f[1]);
            sheet.maxColumn = std::stoi(f[2]);
        }
    }
    return sheet;
}

}  // namespace kxtest
