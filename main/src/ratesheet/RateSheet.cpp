#include "ratesheet/RateSheet.h"

#include <cstdint>

#include "KXCommonLib/workbook/WorkbookWriter.h"
#include "dde/CKXDDEServer.h"
#include "platform/sheet/FunctionCall.h"

namespace {

constexpr int32_t kPairColumnWidth = 11;
// The spreadsheet add-in's rate function as Calc writes and reads it in .xlsx: the add-in's
// service and the function's name in capitals.
constexpr const char* kRateFunction = "COM.ZENTIQ.RSS.FUNCTIONS.FXRATESERVER";
// Two letters reach "ZZ": the pair column and 701 items.
constexpr std::size_t kMaxItems = 701;
// The rate server's item that holds the pair's code (text, not a price).
constexpr const char* kPairCodeItem = "symbolCode";
// More decimals than any price has: a master record's count past it is not used.
constexpr int32_t kMaxPriceDecimals = 10;

CellLook Bold() {
    CellLook look;
    look.bold = true;
    return look;
}

}  // namespace

std::string RateSheetColumnLetters(int32_t column) {
    return WorkbookColumnName(column);
}

std::string RateSheetFormula(std::string_view pair, std::string_view item) {
    using platform::sheet::CallArgument;
    return platform::sheet::FormulaAsTyped(
        {kRateFunction,
         {CallArgument::Literal(CKXDDEServer::kService),
          CallArgument::Literal(CKXDDEServer::kTopic),
          CallArgument::Literal(std::string(pair) + "." + std::string(item))}});
}

std::string RateSheetNumberFormat(const RateSheetItem& item, int32_t pairDecimals) {
    const bool hasDecimals = item.decimals != "-" && !item.decimals.empty();
    if (item.numeric) {
        return hasDecimals ? "#,##0." + item.decimals : "#,##0";
    }
    if (hasDecimals) {
        return "0." + item.decimals;
    }
    if (item.itemName == kPairCodeItem || pairDecimals < 0 || pairDecimals > kMaxPriceDecimals) {
        return {};
    }
    return pairDecimals == 0 ? "0" : "0." + std::string(static_cast<size_t>(pairDecimals), '0');
}

namespace {

void FillRateSheet(WorkbookWriter& sheet, const RateSheetInput& input) {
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
    const auto columns = static_cast<uint16_t>(items.size() + 1);
    const auto lastRow = static_cast<uint32_t>(pairs.size() + 1);  // 0-based row of the last pair

    sheet.WriteText(0, 0, "レート一覧", Bold());
    sheet.WriteMerged(0, 1, 2, input.date);

    // Headers and column widths.
    CellLook header = Bold();
    header.align = CellAlign::Center;
    header.Boxed();
    sheet.WriteText(1, 0, "商品", header);
    sheet.SetColumnWidth(0, kPairColumnWidth);
    for (uint16_t c = 1; c < columns; ++c) {
        const RateSheetItem& item = items[c - 1];
        sheet.WriteText(1, c, item.displayName, header);
        sheet.SetColumnWidth(c, item.width);
    }

    // One row per product; each column's block of rows is boxed.
    for (uint32_t row = 2; row <= lastRow; ++row) {
        const std::string& pair = pairs[row - 2];
        CellLook look;
        look.top = row == 2;
        look.bottom = row == lastRow;
        look.left = look.right = true;
        CellLook pairLook = look;
        pairLook.align = CellAlign::Center;
        pairLook.numberFormat = "@";
        sheet.WriteText(row, 0, pair, pairLook);
        const int32_t decimals = input.decimalsOf ? input.decimalsOf(pair) : -1;
        for (uint16_t c = 1; c < columns; ++c) {
            const RateSheetItem& item = items[c - 1];
            CellLook valueLook = look;
            valueLook.align = CellAlign::Right;
            valueLook.numberFormat = RateSheetNumberFormat(item, decimals);
            const std::string value =
                input.valueOf ? input.valueOf(pair + "." + item.itemName) : std::string();
            sheet.WriteFormula(row, c, RateSheetFormula(pair, item.itemName), value, valueLook);
        }
    }
}

}  // namespace

platform::Result<void> WriteRateSheet(const std::string& path, const RateSheetInput& input) {
    return WriteWorkbookFile(path,
                             [&input](WorkbookWriter& sheet) { FillRateSheet(sheet, input); });
}
