// The drawing tools' dialogs through the chart dialogs' door.

#include "ChartEngineEx/tools/TrendDialogs.h"

#include "ChartEngineEx/seams/ChartDialogs.h"

// Runs the modal dialogs that edit one drawing record and carries accepted values back to the
// record and to the caller's current settings. Both functions fill a members struct, pass it to
// DoModal and read it back only on kIdOk. RunTrendSettings sends text records to InputTrendText
// and shows the property sheet for the other kinds. A null record ends either call early, and a
// null settings pointer is skipped.
int32_t InputTrendText(CTrendInfo* info, CHARTLOGFONT* currentFont, COLORREF* currentColour) {
    if (info == nullptr)
        return 0;
    if (currentColour != nullptr)
        info->attribute.colour = *currentColour;
    TrendTextMembers members;
    members.text = info->text;
    members.font = currentFont != nullptr ? *currentFont : info->attribute.font;
    members.colour = info->attribute.colour;
    if (CurrentChartDialogs().DoModal(chartdialogs::kTextInput, members) != chartdialogs::kIdOk) {
        return 0;
    }
    info->text = members.text;
    info->attribute.colour = members.colour;
    info->attribute.font = members.font;
    if (currentFont != nullptr)
        *currentFont = members.font;
    if (currentColour != nullptr)
        *currentColour = members.colour;
    return 1;
}

// Returns the display option to use from now on: the record's showInfo after an accepted sheet
// that had an info page, otherwise displayOption unchanged.
int32_t RunTrendSettings(CTrendInfo* info, int32_t displayOption, CHARTLOGFONT* currentFont,
                         COLORREF* currentTextColour, COLORREF* currentColour,
                         int32_t* currentWidth, int32_t* currentStyle,
                         const CTimeDataCell* timeCell) {
    if (info == nullptr)
        return displayOption;
    const int32_t kind = info->kind;
    if (kind == trendkind::kText) {
        // The text dialog edits the record's own text, font and colour.
        COLORREF colour = info->attribute.colour;
        // With local copies seeded from the record, the caller's font and colour change only after
        // the text dialog returns 1.
        CHARTLOGFONT font = info->attribute.font;
        if (InputTrendText(info, &font, &colour) == 1) {
            if (currentFont != nullptr)
                *currentFont = font;
            if (currentTextColour != nullptr)
                *currentTextColour = colour;
        }
        return displayOption;
    }
    TrendSheetMembers members;
    members.info = *info;
    members.style = info->attribute;
    members.gannPage = kind == trendkind::kGannFanUp || kind == trendkind::kGannFanDown;
    members.infoPage = kind != 5 && kind != 23 && kind != 24 && kind != 25 && kind != 26;
    members.stylePage = kind != trendkind::kSymbol;
    members.timeCell = timeCell;
    if (CurrentChartDialogs().DoModal(chartdialogs::kTrendSheet, members) != chartdialogs::kIdOk) {
        return displayOption;
    }
    // The attribute is kept across CopyTrendInfo, so style changes come only from members.style
    // and a kSymbol record, which has no style page, keeps its own.
    const CTrendAttribute attribute = info->attribute;
    info->CopyTrendInfo(members.info);
    info->attribute = attribute;
    if (members.stylePage) {
        info->attribute = members.style;
        if (currentColour != nullptr)
            *currentColour = members.style.colour;
        if (currentWidth != nullptr)
            *currentWidth = members.style.width;
        if (currentStyle != nullptr)
            *currentStyle = members.style.penStyle;
    }
    return members.infoPage ? info->showInfo : displayOption;
}
