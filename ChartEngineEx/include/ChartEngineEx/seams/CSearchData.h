#pragma once
// CSearchData: one row of the chart window's data window, or one column of its data list.
//
// The time axis, the series and the derived charts append rows to a CSearchDataList that the
// data window owns; the window formats each row's value and frees the rows when it clears.
// A row is a plain record: the producers fill its fields directly.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

class CSearchData {
public:
    // 2147483647 (also -2147483648 and 99999999) in value: the row shows no value. Title rows
    // always carry it.
    static constexpr int32_t kNoValue = 2147483647;

    CSearchData() = default;
    virtual ~CSearchData() = default;

    // Stores the label (the argument is taken by value and moved in).
    void SetLabel(std::string text) { label = std::move(text); }

    std::string label;  // UTF-8: "日付", "時間", "終値", an indicator line's name, ...
    // The value at the bar: a fixed-point series value, a date yyyymmdd, a time hhmmss, or for
    // minute bars with dates mmdd * 1000000 + hhmmss.
    int32_t value = 0;
    // The price unit (multiplier) of a series row; for the data window's time row the number of
    // slots the asked position lies beyond the newest bar (0 inside the data); for the data
    // list's time column the series' has-dates flag.
    int32_t unit = 0;
    int32_t decimals = 0;
    int32_t reserved = 0;  // stays 0
    std::string suffix;    // UTF-8 unit text appended to the formatted value
    int32_t timeKind = 0;  // time rows: the axis's time kind (0 ticks ... 5 numbered bars)
    int32_t dataKind = 0;  // series rows: the series' data kind
    // The item codes of the price scale: the multiplier of the fraction formats, the format kind
    // (8 or 32: the fraction formats; anything else the masked decimal format) and its two
    // parameters.
    int32_t multiplier = 0;
    int32_t formatKind = 0;
    int32_t fractionParam1 = 0;
    int32_t fractionParam2 = 0;
    // Data-list columns: the series' own array (newest bar first, not owned) and its slot count.
    const int32_t* values = nullptr;
    int32_t valueCount = 0;
    int32_t date = 0;  // minute bars with dates: the bar's date modulo 1000000
};

// The rows a producer appends to; the holder owns them.
using CSearchDataList = std::vector<std::unique_ptr<CSearchData>>;

#pragma GCC visibility pop
