// The toolbar choices of a view as the "[TrendMainProperty]" section of its trend-list text:
// pair, period, chart style, price kind, end date, display count and slider position.
//
// Qt-free; no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scr3002 {

struct ToolbarInfo {
    std::string code = "USD/JPY";
    std::string data = "日足";  // the period text
    int32_t nData = 101;        // its code
    std::string style = "ローソク足";
    std::string rate = "買気配";
    std::string endDate;  // "yyyy/mm/dd"
    int32_t count = 100;
    int32_t slider = 100;
};

// The period code of a period text ("1分足" 1 .. "TICK" 200), or -1.
int32_t PeriodCodeOf(std::string_view text);

// The chart style of a style text ("ラインチャート" 0, "ローソク足" 1, "バーチャート" 2,
// "ログチャート" 4, "平均足" 8, and the derived charts 1005 to 1012: "価格帯別",
// "逆ウォッチ", "P&F", "新値足", "ジグザグ", "カギ足", "スイング", "練行足"), or -1.
int32_t ChartStyleOf(std::string_view text);
// The style list's lines in list order.
std::vector<std::string_view> ChartStyleTexts();
// A derived chart's style (1005 to 1012).
inline bool IsDerivedChartStyle(int32_t style) {
    return style >= 1005 && style <= 1012;
}

// The data-kind text of a period code: "1" ticks, "2" minutes, "3" days, "4" weeks, "5" months.
std::string_view DataKindOf(int32_t nData);

// The section with its keys, one a line; "Date" only when the data kind ("1" tick .. "5"
// months) is above "2" and the end date is before today (day, week and month charts that end
// in the past).
std::string SaveToolbarInfo(const ToolbarInfo& info, std::string_view dataKind,
                            std::string_view today);
// Reads the section: a missing key leaves its field; an empty date becomes today; a negative
// slider position becomes 100; an unknown period text becomes "5分足" (code 5).
void InitialToolbar(std::string_view text, std::string_view today, ToolbarInfo& info);

}  // namespace scr3002
