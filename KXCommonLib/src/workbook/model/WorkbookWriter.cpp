/*
 * Builds a one-sheet xlsx file with libxlsxwriter, cell by cell, and reports a failure once, at
 * the end. WriteWorkbookFile creates a writer on a temporary path, lets the caller's function fill
 * it and returns what Close says. The write calls return nothing: they hand their result to
 * Impl::Note, which keeps the first error, and after an error they do nothing, so Close must be
 * called to learn of it. Sheet and formats belong to the workbook, so writes are valid only before
 * Close.
 */
#include "KXCommonLib/workbook/WorkbookWriter.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <tuple>

#include "platform/core/Files.h"

namespace {

// Two letters reach "ZZ".
constexpr int32_t kLastColumn = 702;

// The one list of fields that tell two looks apart: a field left out here would let different
// looks share a format. The tuple holds references, so it must not outlive look.
auto LookKey(const CellLook& look) {
    return std::tie(look.bold, look.align, look.numberFormat, look.top, look.bottom, look.left,
                    look.right, look.wrap);
}

struct LookLess {
    bool operator()(const CellLook& a, const CellLook& b) const { return LookKey(a) < LookKey(b); }
};

uint8_t LxwAlign(CellAlign align) {
    switch (align) {
        case CellAlign::Left:
            return LXW_ALIGN_LEFT;
        case CellAlign::Center:
            return LXW_ALIGN_CENTER;
        case CellAlign::Right:
            return LXW_ALIGN_RIGHT;
        case CellAlign::None:
            break;
    }
    return LXW_ALIGN_NONE;
}

}  // namespace

// Columns count from 1 here, while the write calls pass libxlsxwriter's zero-based columns.
// Outside 1 to 702 the name is empty.
std::string WorkbookColumnName(int32_t column) {
    if (column < 1 || column > kLastColumn) {
        return {};
    }
    if (column <= 26) {
        return std::string(1, static_cast<char>('A' + (column - 1)));
    }
    // Taking 1 off first keeps Z as the last letter of a block: 52 gives 51 / 26 = 1 and 51 % 26 =
    // 25, so AZ, and 53 gives 2 and 0, so BA. '@' stands just before 'A', as the quotient is at
    // least 1 here.
    return {static_cast<char>('@' + (column - 1) / 26), static_cast<char>('A' + (column - 1) % 26)};
}

// Commas are dropped wherever they stand, so "1,234.5" is read as 1234.5. On false, value is left
// untouched.
bool ReadWorkbookNumber(std::string_view text, double* value) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text) {
        if (c != ',') {
            digits.push_back(c);
        }
    }
    // strtod also takes blanks, "inf", "nan" and hexadecimal texts, which a list never means as
    // numbers: only a sign, digits and one point are read.
    bool seenDigit = false;
    bool seenPoint = false;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const char c = digits[i];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else if (!((c == '-' || c == '+') && i == 0)) {
            return false;
        }
    }
    if (!seenDigit) {
        return false;
    }
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old value would refuse a good
    // number.
    errno = 0;
    const double number = std::strtod(digits.c_str(), &end);
    // Refuses a number beyond double's range, such as a 1 followed by 400 zeros, and a text strtod
    // stopped short in, so a part is never taken for the whole.
    if (errno != 0 || end != digits.c_str() + digits.size()) {
        return false;
    }
    *value = number;
    return true;
}

struct WorkbookWriter::Impl {
    std::string file;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    std::map<CellLook, lxw_format*, LookLess> formats;
    lxw_error firstError = LXW_NO_ERROR;
    std::string failedStep;

    // Returns the format for a look, adding it to the workbook on first use, so many cells need
    // one format per distinct look. The workbook frees the formats, not the map.
    lxw_format* Format(const CellLook& look) {
        auto it = formats.find(look);
        if (it != formats.end()) {
            return it->second;
        }
        lxw_format* format = workbook_add_format(workbook);
        if (look.bold) {
            format_set_bold(format);
        }
        if (look.align != CellAlign::None) {
            format_set_align(format, LxwAlign(look.align));
        }
        if (!look.numberFormat.empty()) {
            format_set_num_format(format, look.numberFormat.c_str());
        }
        if (look.wrap) {
            format_set_text_wrap(format);
            // Sets the vertical alignment; libxlsxwriter keeps it apart from the horizontal one
            // set above.
            format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        }
        const auto edge = [&](bool on, void (*set)(lxw_format*, uint8_t),
                              void (*color)(lxw_format*, lxw_color_t)) {
            if (on) {
                set(format, LXW_BORDER_THIN);
                color(format, LXW_COLOR_BLACK);
            }
        };
        edge(look.top, format_set_top, format_set_top_color);
        edge(look.bottom, format_set_bottom, format_set_bottom_color);
        edge(look.left, format_set_left, format_set_left_color);
        edge(look.right, format_set_right, format_set_right_color);
        formats.emplace(look, format);
        return format;
    }

    bool Failed() const { return firstError != LXW_NO_ERROR; }
    void Note(lxw_error error, const char* step) {
        if (error != LXW_NO_ERROR && !Failed()) {
            firstError = error;
            failedStep = step;
        }
    }
};

WorkbookWriter::WorkbookWriter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

WorkbookWriter::~WorkbookWriter() {
    // The workbook is still open here when Close was not called, for example when fill throws.
    // Closing frees the library's memory; its result is lost.
    if (m_impl && m_impl->workbook != nullptr) {
        workbook_close(m_impl->workbook);
    }
}

platform::Result<std::unique_ptr<WorkbookWriter>> WorkbookWriter::Create(const std::string& file) {
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    // Each cell is kept in memory until the file is written: the list exports write their
    // columns' looks after the rows, which the constant-memory mode would refuse.
    impl->workbook = workbook_new(file.c_str());
    if (impl->workbook == nullptr) {
        return platform::Error{"cannot create the workbook " + file};
    }
    impl->sheet = workbook_add_worksheet(impl->workbook, nullptr);
    if (impl->sheet == nullptr) {
        // Impl has no destructor that frees the workbook, so it is closed here before impl goes.
        workbook_close(impl->workbook);
        return platform::Error{"cannot add a worksheet to " + file};
    }
    return std::unique_ptr<WorkbookWriter>(new WorkbookWriter(std::move(impl)));
}

void WorkbookWriter::WriteText(uint32_t row, uint16_t col, std::string_view text,
                               const CellLook& look) {
    if (m_impl->Failed()) {
        return;
    }
    const std::string value(text);
    m_impl->Note(
        worksheet_write_string(m_impl->sheet, row, col, value.c_str(), m_impl->Format(look)),
        "a text cell");
}

void WorkbookWriter::WriteNumber(uint32_t row, uint16_t col, double value, const CellLook& look) {
    if (m_impl->Failed()) {
        return;
    }
    m_impl->Note(worksheet_write_number(m_impl->sheet, row, col, value, m_impl->Format(look)),
                 "a number cell");
}

void WorkbookWriter::WriteFormula(uint32_t row, uint16_t col, std::string_view formula,
                                  std::string_view shownValue, const CellLook& look) {
    if (m_impl->Failed()) {
        return;
    }
    const std::string text(formula);
    lxw_format* format = m_impl->Format(look);
    double number = 0;
    // The shown value is stored beside the formula as its cached result, for programs that do not
    // recalculate. "1,234" is stored as the number 1234, while "n/a" or an empty text goes in as a
    // string.
    if (ReadWorkbookNumber(shownValue, &number)) {
        m_impl->Note(
            worksheet_write_formula_num(m_impl->sheet, row, col, text.c_str(), format, number),
            "a formula cell");
    } else {
        const std::string shown(shownValue);
        m_impl->Note(worksheet_write_formula_str(m_impl->sheet, row, col, text.c_str(), format,
                                                 shown.c_str()),
                     "a formula cell");
    }
}

void WorkbookWriter::WriteMerged(uint32_t row, uint16_t firstCol, uint16_t lastCol,
                                 std::string_view text, const CellLook& look) {
    if (m_impl->Failed()) {
        return;
    }
    const std::string value(text);
    // libxlsxwriter refuses to merge a single cell, so firstCol and lastCol must differ; equal
    // ones would record an error and stop later writes.
    m_impl->Note(worksheet_merge_range(m_impl->sheet, row, firstCol, row, lastCol, value.c_str(),
                                       m_impl->Format(look)),
                 "a merged cell");
}

void WorkbookWriter::SetColumnWidth(uint16_t col, double width) {
    if (m_impl->Failed()) {
        return;
    }
    // Zero or a negative width hides the column.
    if (width <= 0) {
        lxw_row_col_options hidden = {};
        hidden.hidden = LXW_TRUE;
        m_impl->Note(worksheet_set_column_opt(m_impl->sheet, col, col, 0, nullptr, &hidden),
                     "a column width");
        return;
    }
    m_impl->Note(worksheet_set_column(m_impl->sheet, col, col, width, nullptr), "a column width");
}

void WorkbookWriter::SetRowHeight(uint32_t row, double points) {
    if (m_impl->Failed()) {
        return;
    }
    m_impl->Note(worksheet_set_row(m_impl->sheet, row, points, nullptr), "a row height");
}

platform::Result<void> WorkbookWriter::Close() {
    lxw_workbook* workbook = m_impl->workbook;
    // Cleared before anything can return, so neither a second Close nor the destructor closes the
    // workbook twice.
    m_impl->workbook = nullptr;
    if (workbook == nullptr) {
        return platform::Error{"the workbook " + m_impl->file + " is closed already"};
    }
    // Closed even after a failed write, since this call also frees the workbook. The write error
    // is then reported first, as the earlier one.
    const lxw_error closed = workbook_close(workbook);
    if (m_impl->Failed()) {
        return platform::Error{"cannot write " + m_impl->failedStep + " of " + m_impl->file + ": " +
                               lxw_strerror(m_impl->firstError)};
    }
    if (closed != LXW_NO_ERROR) {
        return platform::Error{"cannot write " + m_impl->file + ": " + lxw_strerror(closed)};
    }
    return {};
}

platform::Result<void> WriteWorkbookFile(const std::string& path,
                                         const std::function<void(WorkbookWriter&)>& fill) {
    return platform::WriteFileAtomicallyWith(
        path, [&fill](const std::string& temporary) -> platform::Result<void> {
            platform::Result<std::unique_ptr<WorkbookWriter>> writer =
                WorkbookWriter::Create(temporary);
            if (!writer) {
                return writer.error();
            }
            fill(**writer);
            return (*writer)->Close();
        });
}
