#pragma once
// A written .xlsx read back with openpyxl (the configured Python), for the tests of the workbook
// writer, the list exports and the rate sheet: each used cell's value and look, the merged
// ranges and the column widths of the first worksheet. Qt-free.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kxtest {

struct ReadBackCell {
    std::string text;     // a text as stored; a number as Python prints it ("1234", "-5.5")
    bool number = false;  // stored as a number
    std::string format;   // number format ("General", "@", "#,##0")
    bool bold = false;
    std::string align;   // "", "center", "right", "left"
    std::string border;  // the lined sides among "TBLR", in that order
    bool wrap = false;   // the text wraps inside the cell
};

struct ReadBackSheet {
    std::string error;                          // empty when the file was read
    std::map<std::string, ReadBackCell> cells;  // by name ("A1"); cells with a value or a look
    std::vector<std::string> merged;            // "B1:C1"
    std::map<std::string, double> widths;       // by column letters, columns given a width
    std::set<std::string> hidden;               // hidden columns' letters
    std::map<int, double> heights;              // by row number (1-based), rows given a height
    int maxRow = 0;
    int maxColumn = 0;

    // The cell, or an empty one when it is not used.
    ReadBackCell at(const std::string& name) const;
};

ReadBackSheet ReadWorkbookBack(const std::string& path);

}  // namespace kxtest
