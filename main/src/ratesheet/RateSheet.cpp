#include "ratesheet/RateSheet.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "dde/CKXDDEServer.h"
#include "platform/core/Files.h"

namespace {

constexpr int32_t kPairColumnWidth = 11;
// Two letters reach "ZZ": the pair column and 701 items.
constexpr std::size_t kMaxItems = 701;

// A cell's look; each distinct one is one format of the workbook.
struct CellLook {
    bool bold = false;
    uint8_t align = LXW_ALIGN_NONE;
    std::string numberFormat;
    bool top = false, bottom = false, left = false, right = false;
    auto key() const { return std::tie(bold, align, numberFormat, top, bottom, left, right); }
    bool operator<(const CellLook& other) const { return key() < other.key(); }
};

CellLook Bold() {
    CellLook look;
    look.bold = true;
    return look;
}

class Formats {
public:
    explicit Formats(lxw_workbook* workbook) : workbook_(workbook) {}
    lxw_format* get(const CellLook& look) {
        auto it = formats_.find(look);
        if (it != formats_.end()) {
            return it->second;
        }
        lxw_format* format = workbook_add_format(workbook_);
        if (look.bold) {
            format_set_bold(format);
        }
        if (look.align != LXW_ALIGN_NONE) {
            format_set_align(format, look.align);
        }
        if (!look.numberFormat.empty()) {
            format_set_num_format(format, look.numberFormat.c_str());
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
        formats_.emplace(look, format);
        return format;
    }

private:
    lxw_workbook* workbook_;
    std::map<CellLook, lxw_format*> formats_;
};

// The value text as a number when all of it is one (thousands separators allowed).
bool AsNumber(const std::string& text, double* value) {
    std::string digits;
    for (char c : text) {
        if (c != ',') {
            digits.push_back(c);
        }
    }
    if (digits.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    *value = std::strtod(digits.c_str(), &end);
    return errno == 0 && end == digits.c_str() + digits.size();
}

}  // namespace

std::string RateSheetColumnLetters(int32_t column) {
    if (column < 1 || column > 702) {
        return {};
    }
    if (column <= 26) {
        return std::string(1, static_cast<char>('A' + (column - 1)));
    }
    return {static_cast<char>('@' + (column - 1) / 26), static_cast<char>('A' + (column - 1) % 26)};
}

std::string RateSheetFormula(std::string_view pair, std::string_view item) {
    std::string formula = "=";
    formula += CKXDDEServer::kService;
    formula += "|";
    formula += CKXDDEServer::kTopic;
    formula += "!'";
    formula.append(pair).push_back('.');
    formula.append(item);
    formula += "'";
    return formula;
}

std::string RateSheetNumberFormat(const RateSheetItem& item) {
    const bool hasDecimals = item.decimals != "-" && !item.decimals.empty();
    if (item.numeric) {
        return hasDecimals ? "#,##0." + item.decimals : "#,##0";
    }
    return hasDecimals ? "0." + item.decimals : std::string();
}

namespace {

// Writes the workbook to file, which libxlsxwriter opens by its name.
platform::Result<void> WriteWorkbook(const std::string& file, const RateSheetInput& input) {
    lxw_workbook* workbook = workbook_new(file.c_str());
    if (workbook == nullptr) {
        return platform::Error{"cannot create " + file};
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    Formats formats(workbook);

    std::vector<RateSheetItem> items = input.items;
    if (items.size() > kMaxItems) {
        items.resize(kMaxItems);
    }
    std::vector<std::string> pairs;
    for (const std::string& pair : input.pairs) {
        if (!IsDdeExcludedPair(pair)) {
            pairs.push_back(pair);
        }
    }
    const auto columns = static_cast<lxw_col_t>(items.size() + 1);
    const auto lastRow = static_cast<lxw_row_t>(pairs.size() + 1);  // 0-based row of the last pair

    worksheet_write_string(sheet, 0, 0, "レート一覧", formats.get(Bold()));
    worksheet_merge_range(sheet, 0, 1, 0, 2, input.date.c_str(), nullptr);

    // Headers and column widths.
    CellLook header = Bold();
    header.align = LXW_ALIGN_CENTER;
    header.top = header.bottom = header.left = header.right = true;
    worksheet_write_string(sheet, 1, 0, "商品", formats.get(header));
    worksheet_set_column(sheet, 0, 0, kPairColumnWidth, nullptr);
    for (lxw_col_t c = 1; c < columns; ++c) {
        const RateSheetItem& item = items[c - 1];
        worksheet_write_string(sheet, 1, c, item.displayName.c_str(), formats.get(header));
        worksheet_set_column(sheet, c, c, item.width, nullptr);
    }

    // One row per product; each column's block of rows is boxed.
    lxw_error status = LXW_NO_ERROR;
    for (lxw_row_t row = 2; row <= lastRow && status == LXW_NO_ERROR; ++row) {
        const std::string& pair = pairs[row - 2];
        CellLook look;
        look.top = row == 2;
        look.bottom = row == lastRow;
        look.left = look.right = true;
        CellLook pairLook = look;
        pairLook.align = LXW_ALIGN_CENTER;
        pairLook.numberFormat = "@";
        status = worksheet_write_string(sheet, row, 0, pair.c_str(), formats.get(pairLook));
        for (lxw_col_t c = 1; c < columns && status == LXW_NO_ERROR; ++c) {
            const RateSheetItem& item = items[c - 1];
            CellLook valueLook = look;
            valueLook.align = LXW_ALIGN_RIGHT;
            valueLook.numberFormat = RateSheetNumberFormat(item);
            const std::string formula = RateSheetFormula(pair, item.itemName);
            const std::string value =
                input.valueOf ? input.valueOf(pair + "." + item.itemName) : std::string();
            double number = 0;
            lxw_format* format = formats.get(valueLook);
            status =
                AsNumber(value, &number)
                    ? worksheet_write_formula_num(sheet, row, c, formula.c_str(), format, number)
                    : worksheet_write_formula_str(sheet, row, c, formula.c_str(), format,
                                                  value.c_str());
        }
    }
    // A failure among the rows ends the writing; what was written is kept.
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        return platform::Error{std::string("cannot write ") + file + ": " + lxw_strerror(closed)};
    }
    return {};
}

}  // namespace

platform::Result<void> WriteRateSheet(const std::string& path, const RateSheetInput& input) {
    return platform::WriteFileAtomicallyWith(
        path, [&input](const std::string& temporary) { return WriteWorkbook(temporary, input); });
}
