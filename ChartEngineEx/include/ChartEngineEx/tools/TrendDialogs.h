#pragma once
// The dialogs of the drawing tools, run through the chart dialogs' door (seams/ChartDialogs.h):
// the text tool's input dialog and the settings sheet of one tool. Each takes a members record
// and, on OK, hands back what the person edited.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <string>

#include "ChartEngineEx/tools/CTrendInfo.h"

#pragma GCC visibility push(default)

class CTimeDataCell;

namespace chartdialogs {
inline constexpr int32_t kTextInput = 157;    // "TEXT INPUT"
inline constexpr int32_t kTrendSheet = 5100;  // "トレンドライン 設定"
}  // namespace chartdialogs

// The text dialog's members: the text, its font and colour.
struct TrendTextMembers {
    std::string text;
    CHARTLOGFONT font;
    COLORREF colour = 0x000000FF;
};

// The settings sheet's members: an editable copy of the tool (its information page and Gann
// page edit it), its style (the style page) and which pages it shows.
struct TrendSheetMembers {
    CTrendInfo info;
    CTrendAttribute style;
    bool gannPage = false;
    bool infoPage = false;
    bool stylePage = false;
    const CTimeDataCell* timeCell = nullptr;  // the bars the information page's dates step through
};

// Runs the text dialog for a text tool, pre-filled with its text, the current font and the
// current colour (which the record takes first). On OK the record and the current font and
// colour take the dialog's values: 1. Any other end, or a null record: 0, nothing changed.
int32_t InputTrendText(CTrendInfo* info, CHARTLOGFONT* currentFont, COLORREF* currentColour);

// The settings of one tool: the text dialog for kind 5, else the sheet. On OK the record takes
// the edits and the style page's colour, width and style become the current ones (when given).
// timeCell: the chart's bars, through which the information page steps the dates (may be null).
// The result is the record's value-label flag when the information page was shown, else
// displayOption.
int32_t RunTrendSettings(CTrendInfo* info, int32_t displayOption, CHARTLOGFONT* currentFont,
                         COLORREF* currentTextColour, COLORREF* currentColour,
                         int32_t* currentWidth, int32_t* currentStyle,
                         const CTimeDataCell* timeCell = nullptr);

#pragma GCC visibility pop
