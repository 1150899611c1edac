#pragma once
// The rate sheet: a spreadsheet (.xlsx) whose cells link to the program's rate server, so a
// spreadsheet program keeps them current while the program runs.
//
// Layout of the first worksheet:
//   A1 "レート一覧" (bold); B1:C1 merged, the server date "YYYY/MM/DD";
//   row 2 the headers: "商品", then each DDE item's display name (bold, centred, each boxed);
//   rows 3 onward one row per product (but "CNY/JPY", "KRW/JPY", "INR/JPY"): column A the pair as
//   text (centred), then per DDE item a formula reading "<pair>.<item>" of the rate server
//   (RateSheetFormula) holding the item's current value, right-aligned, with the item's number
//   format (a price with its pair's decimals); each column's block of rows is boxed. Column A is 11
//   wide, the others take their item's width.
//
// The formula calls the spreadsheet add-in's rate function by the name Calc stores an add-in
// function under in .xlsx (its service and name in capitals), so Calc with the add-in's extension
// shows the live values; Calc shows Err:509 for the link syntax of Windows spreadsheets
// ("=VarendaDDESvr|Rate!'USD/JPY.bidPrice'"), which this sheet once used.
//
// The file is written beside its final name and renamed over it, so a reader never sees half a
// file. Plain logic over the program's workbook writer (KXCommonLib/workbook), no Qt; any thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

// One column of values.
struct RateSheetItem {
    std::string displayName;  // the header
    std::string itemName;     // the rate server's item suffix
    int32_t width = 0;
    bool numeric = false;
    std::string decimals;  // "-" none, else a run of zeros
};

struct RateSheetInput {
    std::vector<std::string> pairs;  // the user's products in display order
    std::vector<RateSheetItem> items;
    std::string date;  // "YYYY/MM/DD"
    // The current value text of a rate server item ("" when unknown).
    std::function<std::string(const std::string& item)> valueOf;
    // The price decimals of a pair (the master data's); -1 when unknown.
    std::function<int32_t(const std::string& pair)> decimalsOf;
};

// "A" to "Z" for 1 to 26, then two letters ("AA" for 27) up to "ZZ" for 702; empty outside.
std::string RateSheetColumnLetters(int32_t column);
// "=COM.ZENTIQ.RSS.FUNCTIONS.FXRATESERVER("VarendaDDESvr","Rate","<pair>.<item>")", a double
// quote in pair or item doubled.
std::string RateSheetFormula(std::string_view pair, std::string_view item);
// The number format of an item's values in the row of a pair with pairDecimals price decimals
// (-1: unknown); "" for none. An item with decimals of its own keeps them; a price (an item that
// is neither numeric nor has decimals, the pair code "symbolCode" aside) shows its pair's
// decimals ("0.000" for three), so that 150.000 does not show as 150.
std::string RateSheetNumberFormat(const RateSheetItem& item, int32_t pairDecimals = -1);

// Writes the sheet to path (through a temporary file beside it). An error with the reason when
// it cannot; an old file at path is then untouched.
platform::Result<void> WriteRateSheet(const std::string& path, const RateSheetInput& input);
