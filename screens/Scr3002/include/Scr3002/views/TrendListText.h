// The drawing tools of a view as text: after the toolbar section of the trend-list text, one
// section per tool, named by the tool's kind ("[TREND_NORMAL]", ...), with one key per field.
//
// Texts (a text tool's text, its font's face, the points' date-time texts) are written with
// "\" , "[" , CR and LF escaped as "\x5C", "\x5B", "\x0D" and "\x0A": the reader cuts the
// trend-list text into sections at every "[", and a value ends at its line's end, so a text
// written verbatim would lose everything from its first "[" or line break on. The reader turns
// "\x" and two hex digits back into the byte; any other backslash stays as it is.
//
// Reading checks every tool before it is placed: its kind is a placed tool's (1 to 28), the
// points its kind needs lie on the chart's bars (a horizontal line, which needs only its row,
// is moved onto the chart's slots instead), its price multiplier (0 to 1,000,000,000) and
// decimals (0 to 9) are in range, and its scales are finite. A section that fails is skipped and
// counted; the others are read.
//
// Qt-free; no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ChartEngineEx/tools/CTrendInfo.h"

namespace scr3002 {

// The section name of a kind 0-28 ("TREND_NONE" .. "TREND_CROSS"); empty for any other id.
std::string_view GetTrendEnglishName(int32_t id);
// The kind of an exact section name; -1 for any other text.
int32_t GetTrendID(std::string_view name);

std::string EscapeTrendText(std::string_view text);
std::string UnescapeTrendText(std::string_view text);

// Appends one tool's section (the lines its kind writes), then an empty line.
void SaveTrend(const CTrendInfo& tool, std::string& text);

// Fills a tool from its section text (the text from its "[" on): the kind from the section
// name, then every key present. A missing key, or an empty number, leaves the field as it is.
void InitialTrend(CTrendInfo& tool, std::string_view section);

// Why a tool read from a file is not placed.
enum class TrendCheck { Ok, Kind, Index, Mask, Decimals, Scale };
// Checks a tool against a chart of barCount bars.
TrendCheck CheckTrend(const CTrendInfo& tool, int32_t barCount);

struct TrendListRead {
    std::vector<CTrendInfo> tools;  // in text order, never selected
    int32_t skipped = 0;            // sections that failed their check
};
// The tools of a trend-list text (the toolbar section skipped) for a chart of barCount bars.
TrendListRead ReadTrendList(std::string_view text, int32_t barCount);

}  // namespace scr3002
