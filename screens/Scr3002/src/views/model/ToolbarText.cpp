// The toolbar section of a view's trend-list text.

#include "Scr3002/views/ToolbarText.h"

#include <array>
#include <utility>
#include <vector>

#include "Scr3002/settings/ChartSettingsText.h"

namespace scr3002 {

// Minute charts use their length as the code. The match is exact, so surrounding spaces give -1.
int32_t PeriodCodeOf(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, int32_t>, 11> kPeriods = {{
        {"1分足", 1},
        {"5分足", 5},
        {"15分足", 15},
        {"30分足", 30},
        {"60分足", 60},
        {"120分足", 120},
        {"240分足", 240},
        {"日足", 101},
        {"週足", 107},
        {"月足", 130},
        {"TICK", 200},
    }};
    for (const auto& [name, code] : kPeriods) {
        if (name == text)
            return code;
    }
    return -1;
}

namespace {

// The style list's lines in list order: the plain styles, then the derived charts.
constexpr std::array<std::pair<std::string_view, int32_t>, 13> kStyles = {{
    {"ローソク足", 1},
    {"ラインチャート", 0},
    {"バーチャート", 2},
    {"ログチャート", 4},
    {"平均足", 8},
    {"価格帯別", 1005},
    {"逆ウォッチ", 1006},
    {"P&F", 1007},
    {"新値足", 1008},
    {"ジグザグ", 1009},
    {"カギ足", 1010},
    {"スイング", 1011},
    {"練行足", 1012},
}};

}  // namespace

int32_t ChartStyleOf(std::string_view text) {
    for (const auto& [name, style] : kStyles) {
        if (name == text)
            return style;
    }
    return -1;
}

// The views point at string literals and stay valid; their order is that of kStyles.
std::vector<std::string_view> ChartStyleTexts() {
    std::vector<std::string_view> texts;
    for (const auto& [name, style] : kStyles)
        texts.push_back(name);
    return texts;
}

std::string_view DataKindOf(int32_t nData) {
    if (nData == 200)
        return "1";
    if (nData == 101)
        return "3";
    if (nData == 107)
        return "4";
    if (nData == 130)
        return "5";
    // Whatever is not tick, day, week or month counts as minutes, a code of -1 included.
    return "2";
}

std::string SaveToolbarInfo(const ToolbarInfo& info, std::string_view dataKind,
                            std::string_view today) {
    std::string data = info.data;
    // Trims the spaces at both ends. For a text of spaces alone the first call erases it all, and
    // the second then finds npos, which plus one wraps to 0 and erases nothing.
    data.erase(0, data.find_first_not_of(' '));
    data.erase(data.find_last_not_of(' ') + 1);
    std::string text = "[TrendMainProperty]\r\n";
    text += "Code=" + info.code + "\r\n";
    text += "ChartData=" + data + "\r\n";
    text += "ChartStyle=" + info.style + "\r\n";
    text += "Rate=" + info.rate + "\r\n";
    // Kinds 3 to 5 are day, week and month. An end date of today is left out, so that
    // InitialToolbar can fill in the then current day when the view is opened later. Comparing as
    // text needs both dates in the same fixed-width, year-first form.
    if (dataKind > std::string_view("2") && std::string_view(info.endDate) < today)
        text += "Date=" + info.endDate + "\r\n";
    text += "Count=" + std::to_string(info.count) + "\r\n";
    text += "SliderBarPos=" + std::to_string(info.slider) + "\r\n";
    return text;
}

void InitialToolbar(std::string_view text, std::string_view today, ToolbarInfo& info) {
    constexpr std::string_view kSection = "TrendMainProperty";
    std::string value;
    // A failed read leaves the field as the caller set it.
    if (GetValueString(kSection, "Code", text, value))
        info.code = value;
    if (GetValueString(kSection, "ChartData", text, value))
        info.data = value;
    if (GetValueString(kSection, "Rate", text, value))
        info.rate = value;
    if (GetValueString(kSection, "ChartStyle", text, value))
        info.style = value;
    if (GetValueString(kSection, "Date", text, value))
        info.endDate = value;
    if (info.endDate.empty())
        info.endDate = std::string(today);
    int number = 0;
    if (GetValue(kSection, "Count", 0, text, number))
        info.count = number;
    if (GetValue(kSection, "SliderBarPos", 100, text, number))
        info.slider = number < 0 ? 100 : number;
    // Done after ChartData is read, because the code is derived from the text. An unknown text
    // replaces both by the 5-minute pair, so text and code agree.
    info.nData = PeriodCodeOf(info.data);
    if (info.nData < 0) {
        info.data = "5分足";
        info.nData = 5;
    }
}

}  // namespace scr3002
