// The chart screen's settings: built-in defaults, the parser and the writer of the settings text.

#include "Scr3002/settings/ChartSettings.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Scr3002/settings/ChartSettingsText.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"

namespace scr3002 {
namespace {

constexpr std::string_view kMain = "ChartMainProperty";
constexpr std::string_view kJipyoMain = "JipyoMainProperty";
constexpr std::string_view kPosition = "PositionDisp";
constexpr std::string_view kJipyo = "JipyoProperty";
// Marks a line colour in the indicator table that keeps the palette's colour. An RGB COLORREF has
// a zero top byte, so the mark cannot be mistaken for a real colour.
constexpr COLORREF kPaletteColor = 0xFFFFFFFF;
// The volume bar colour for settings text below version 2, used there in place of the stored
// BarColor.
constexpr COLORREF kOldVolumeBar = MakeRgb(106, 106, 117);

// The position of a key is its index in the display array for both reading and writing, so
// changing the order would give stored flags to other options. Index 5, Style_RegionMinMax, is the
// one that is on by default.
constexpr std::string_view kDisplayKeys[7] = {
    "Show_Tooltip", "Show_SearchDataWnd", "Show_SearchDataList", "Show_CrossCursor",
    "Show_Reverse", "Style_RegionMinMax", "Style_View"};
// The order matches the group arrays in the parser and the writer. Index + 1 is also the side
// number in the font keys, so Buy_Settle is side 4.
constexpr std::string_view kSides[4] = {"Sell", "Buy", "Sell_Settle", "Buy_Settle"};

// One row serves three lines: the price average, the volume average six places later, and the
// exponential average with its own use flag and period.
struct MaDefault {
    int32_t used, period, emaUsed, emaPeriod;
    COLORREF color;
};
constexpr MaDefault kMaDefaults[6] = {
    {1, 5, 1, 6, MakeRgb(51, 153, 255)},   {1, 15, 1, 16, MakeRgb(255, 255, 0)},
    {1, 60, 1, 61, MakeRgb(255, 51, 255)}, {1, 120, 1, 121, MakeRgb(255, 162, 255)},
    {1, 180, 1, 181, MakeRgb(155, 0, 51)}, {0, 300, 0, 301, MakeRgb(0, 0, 0)}};

std::string Numbered(std::string_view prefix, int n) {
    return std::string(prefix) + std::to_string(n);
}

// The key of item n (1-based) of a group of count: the bare key when the group has one item.
std::string GroupKey(std::string_view prefix, std::string_view word, int count, int n) {
    // A group of one item gives "Param_X", while item 2 of a group of three gives "Param_X2".
    // Reader and writer must pass the same count, or a stored value is not found again.
    std::string key = std::string(prefix) + std::string(word);
    return count == 1 ? key : key + std::to_string(n);
}

// The field changes only when GetValue reports success. That is how settings text is laid over the
// defaults: an entry that is not read leaves the earlier value in place.
void ReadInt(std::string_view section, std::string_view key, std::string_view text,
             int32_t& field) {
    int value = 0;
    if (GetValue(section, key, 0, text, value))
        field = value;
}

void ReadColor(std::string_view section, std::string_view key, std::string_view text,
               COLORREF& field) {
    ColorRef value = 0;
    if (GetColor(section, key, text, value))
        field = value;
}

void ReadText(std::string_view section, std::string_view key, std::string_view text,
              std::string& field) {
    std::string value;
    if (GetValueString(section, key, text, value))
        field = value;
}

// Takes 64 bits because the profit levels of the contract line are wider than the other numbers.
std::string IntText(int64_t value) {
    return std::to_string(value);
}

// Lines 1-6 of the palette, line 7 as constructed; widths 1, no effect, no labels.
DLINEPROPS PaletteLines() {
    DLINEPROPS lines;
    constexpr COLORREF colors[6] = {MakeRgb(255, 0, 18),  MakeRgb(45, 104, 255),
                                    MakeRgb(25, 180, 0),  MakeRgb(255, 132, 0),
                                    MakeRgb(0, 135, 135), MakeRgb(200, 200, 200)};
    for (int i = 0; i < DLINEPROPS::kMaxLines; ++i) {
        if (i < 6)
            lines.m_Line[i].m_crLine = colors[i];
        lines.m_Line[i].m_nThickness = 1;
        lines.m_Line[i].m_nEffect = 0;
        lines.m_Line[i].m_strName.clear();
    }
    return lines;
}

// The slot a Bollinger band key suffix (1-4) stands for: suffixes 2 and 3 are crossed.
int BandSlot(int suffix) {
    // Suffixes 1, 2, 3, 4 go to slots 0, 2, 1, 3. Parser and writer both use this mapping, for
    // parameters and lines alike, so a band survives being saved and loaded.
    return suffix == 2 ? 2 : suffix == 3 ? 1 : suffix - 1;
}

// Runs last in both DefaultIndicator and ParseIndicator, so these values win over the table and
// over the settings text.
void SetFixedValues(const IndicatorSpec& spec, DJIPYOPROP& prop) {
    prop.m_nTag = spec.kind;
    if (spec.kind == 37) {  // MAWEAVE: fixed parameters and colour
        prop.m_Param.m_nValue[0] = 5;
        prop.m_Param.m_nValue[1] = 2;
        prop.m_Param.m_nValue[2] = 20;
        prop.m_LineProps.m_Line[0].m_crLine = MakeRgb(200, 200, 200);
    } else if (spec.kind == 72) {  // RCI: its fixed range
        prop.m_Param.m_nFixFlag = 1;
        prop.m_Param.m_nFixMax = 100;
        prop.m_Param.m_nFixMin = -100;
    } else if (spec.kind == 20) {  // VR keeps its own line label
        prop.m_LineProps.m_Line[0].m_strName = "VR";
    }
}

// Starts from an empty record, so nothing of the old one remains. The palette goes in first and
// the table's own colours, widths and labels are laid over it.
void DefaultIndicator(const IndicatorSpec& spec, DJIPYOPROP& prop) {
    prop = DJIPYOPROP();
    prop.m_LineProps = PaletteLines();
    prop.m_strName = std::string(spec.name);
    prop.m_Param.m_nCount = spec.params;
    // No more than five entries are taken from the table's arrays, whatever the count says.
    for (int i = 0; i < spec.params && i < 5; ++i) {
        if (!spec.paramLabels[i].empty())
            prop.m_Param.m_strName[i] = std::string(spec.paramLabels[i]);
        prop.m_Param.m_nValue[i] = spec.paramValues[i];
    }
    prop.m_LineProps.m_nLineCnt = spec.lines;
    for (int i = 0; i < spec.lines && i < 5; ++i) {
        DLINEPROP& line = prop.m_LineProps.m_Line[i];
        line.m_strName = std::string(spec.lineLabels[i]);
        // A line marked with kPaletteColor keeps the colour PaletteLines gave it.
        if (spec.lineColors[i] != kPaletteColor)
            line.m_crLine = spec.lineColors[i];
        // A width of 0 or less in the table means 1.
        line.m_nThickness = spec.lineWidths[i] > 0 ? spec.lineWidths[i] : 1;
    }
    SetFixedValues(spec, prop);
}

// Lays the text over a record that already holds defaults or earlier settings. With labels the
// names are read and the lines go back to the palette first; without labels the names stay, except
// for kind 37, whose line labels and name are read either way.
void ParseIndicator(const IndicatorSpec& spec, std::string_view text, bool labels,
                    DJIPYOPROP& prop) {
    const std::string_view w = spec.word;
    const bool weave = spec.kind == 37;
    if (labels) {
        prop.m_LineProps = PaletteLines();
        // The number of labels read can differ from the number of parameters: none for kind 74,
        // three for kind 31. The key is still built with the parameter count, which decides
        // whether it carries a number.
        const int paramLabels = spec.kind == 74 ? 0 : spec.kind == 31 ? 3 : spec.params;
        for (int n = 1; n <= paramLabels; ++n)
            ReadText(kJipyo, GroupKey("ParamLabel_", w, spec.params, n), text,
                     prop.m_Param.m_strName[n - 1]);
    }
    if (labels || weave) {
        for (int n = 1; n <= spec.lines; ++n)
            ReadText(kJipyo, GroupKey("LineLabel_", w, spec.lines, n), text,
                     prop.m_LineProps.m_Line[n - 1].m_strName);
        ReadText(kJipyo, "JipyoName_" + std::string(w), text, prop.m_strName);
    }
    prop.m_Param.m_nCount = spec.params;
    // Kind 37 has fixed parameters and a fixed colour, so its values and line styles are not read
    // from the text.
    if (!weave) {
        for (int n = 1; n <= spec.params; ++n) {
            // Only the band is crossed: its second parameter goes to slot 2, while the second
            // parameter of another kind goes to slot 1.
            const int slot = spec.kind == 13 ? BandSlot(n) : n - 1;
            ReadInt(kJipyo, GroupKey("Param_", w, spec.params, n), text,
                    prop.m_Param.m_nValue[slot]);
        }
    }
    prop.m_LineProps.m_nLineCnt = spec.lines;
    // Set before the colours are read, so for these kinds the first line turns green when the text
    // gives no colour, instead of keeping the earlier one.
    if (spec.kind == 24 || spec.kind == 16 || spec.kind == 40)
        prop.m_LineProps.m_Line[0].m_crLine = MakeRgb(25, 180, 0);
    if (!weave) {
        for (int n = 1; n <= spec.lines; ++n) {
            DLINEPROP& line = prop.m_LineProps.m_Line[spec.kind == 13 ? BandSlot(n) : n - 1];
            ReadColor(kJipyo, GroupKey("LineColor_", w, spec.lines, n), text, line.m_crLine);
            // Kind 21 takes no thickness from the text. Its lines keep the width in the record,
            // which is 1 after a palette reset.
            if (spec.kind != 21)
                ReadInt(kJipyo, GroupKey("LineThick_", w, spec.lines, n), text, line.m_nThickness);
        }
    }
    SetFixedValues(spec, prop);
}

// Lines 1-6 and 7-12 of the moving averages and exponential lines 1-6 as line records.
void BuildMaRecords(ChartSettings& s, bool labels, const std::string& emaName) {
    // The records are copies of the ma and ema arrays, so this has to run again whenever those
    // arrays change. Both the defaults and the parser call it after filling them.
    char label[64];
    for (int i = 0; i < 12; ++i) {
        DJIPYOPROP& rec = s.data.m_MaProp[i];
        rec.m_Param.m_nValue[0] = s.ma.period[i];
        rec.m_Param.m_nValue[2] = 2000;
        rec.m_Param.m_nCount = 1;
        rec.m_LineProps.m_Line[0].m_crLine = s.ma.color[i];
        rec.m_LineProps.m_Line[0].m_nThickness = s.ma.width[i];
        // The period is padded to three places so that the labels line up: 5 gives "  5 MA" and
        // 120 gives "120 MA". Indexes 0-5 are price averages, 6-11 volume averages.
        std::snprintf(label, sizeof label, "%3d %s", s.ma.period[i], i < 6 ? "MA" : "VMA");
        rec.m_LineProps.m_Line[0].m_strName = label;
        // Without labels the parameter name from an earlier call is kept.
        if (labels)
            rec.m_Param.m_strName[0] = s.maName;
    }
    for (int i = 0; i < 6; ++i) {
        DJIPYOPROP& rec = s.data.m_EmaProp[i];
        rec.m_Param.m_nValue[0] = s.ema.period[i];
        rec.m_Param.m_nValue[2] = 2001;
        rec.m_Param.m_nCount = 1;
        rec.m_LineProps.m_Line[0].m_crLine = s.ema.color[i];
        rec.m_LineProps.m_Line[0].m_nThickness = s.ema.width[i];
        std::snprintf(label, sizeof label, "%3d %s", s.ema.period[i], "EMA");
        rec.m_LineProps.m_Line[0].m_strName = label;
        if (labels)
            rec.m_Param.m_strName[0] = emaName;
    }
}

// Each derived style begins as a full copy of the price style, so this must run after the price
// style is set. What the derived records held before is lost, apart from parameters not set below.
void ResetDerived(ChartSettings& s) {
    for (DALLPROPNPARAM& d : s.derived)
        d.m_AllProp = s.data.m_PriceProp;
    s.derived[0].m_Param.m_nValue[0] = 10;
    s.derived[0].m_AllProp.m_LineProps.m_Line[0].m_crLine = MakeRgb(156, 207, 40);
    s.derived[0].m_AllProp.m_LineProps.m_Line[1].m_crLine = MakeRgb(149, 86, 242);
    s.derived[0].m_AllProp.m_LineProps.m_Line[1].m_nThickness = 2;
    // Point and figure: reversal 2 and the automatic box (0). A fixed box cannot suit every
    // pair and period: 71 units of prices held with two more digits than their decimals was
    // 0.00071 yen, a solid block of marks.
    s.derived[1].m_Param.m_nValue[0] = 2;
    s.derived[1].m_Param.m_nValue[1] = 0;
    s.derived[1].m_AllProp.m_JapanProp.m_crUp = MakeRgb(255, 84, 0);
    s.derived[1].m_AllProp.m_JapanProp.m_crDown = MakeRgb(2, 145, 245);
    s.derived[2].m_Param.m_nValue[0] = 10;
    s.derived[2].m_AllProp.m_JapanProp.m_crUp = MakeRgb(234, 0, 0);
    s.derived[2].m_AllProp.m_JapanProp.m_crDown = MakeRgb(28, 142, 222);
    s.derived[3].m_Param.m_nValue[0] = 30;
}

// The style fields the keys set, for one series style.
void ApplyStyle(DALLPROP& style, COLORREF up, int32_t upFill, COLORREF down, int32_t downFill,
                COLORREF volumeBar, COLORREF bar, int32_t effect, COLORREF line1, int32_t width1,
                COLORREF barAsRead) {
    // Sets the fields in the price and volume styles alike. The second line takes the falling
    // colour and the third the bar colour.
    style.m_JapanProp.m_crUp = up;
    style.m_JapanProp.m_nUpFill = upFill;
    style.m_JapanProp.m_crDown = down;
    style.m_JapanProp.m_nDownFill = downFill;
    style.m_BarProp.m_crBar = volumeBar;
    style.m_AmericaProp.m_crBar = bar;
    DLINEPROPS& lines = style.m_LineProps;
    lines.m_Line[0].m_nEffect = effect;
    lines.m_Line[0].m_crLine = line1;
    lines.m_Line[0].m_nThickness = width1;
    lines.m_Line[0].m_strName.clear();
    lines.m_Line[1].m_crLine = down;
    lines.m_Line[1].m_nThickness = 1;
    lines.m_Line[1].m_strName.clear();
    // Takes the colour as read, which can differ from volumeBar: for text below version 2 the bars
    // get the fixed old colour, while this line keeps the stored one.
    lines.m_Line[2].m_crLine = barAsRead;
    lines.m_Line[2].m_nThickness = 1;
    lines.m_Line[2].m_strName.clear();
    lines.m_nLineCnt = 0;
}

// Builds keys such as "ContractLine_LineColorSell". The spelling "Lable" is part of the stored
// keys and is the same in WriteGroup; changing it on one side would lose saved colours. orderLine
// is 0 for contract lines and 1 for order lines, and together with sideNo it picks the font keys.
void ReadGroup(std::string_view text, std::string_view prefix, std::string_view side, int orderLine,
               int sideNo, DLINEGROUP& group) {
    const std::string p(prefix);
    const std::string s(side);
    ReadColor(kPosition, p + "_LineColor" + s, text, group.m_crLine);
    ReadInt(kPosition, p + "_LineStyle" + s, text, group.m_nStyle);
    ReadColor(kPosition, p + "_LableBackColor" + s, text, group.m_crLabelBack);
    ReadColor(kPosition, p + "_LableForeColor" + s, text, group.m_crLabelText);
    GetFontValue(text, orderLine, sideNo, group.m_Font);
}

// The counterpart of GetFontValue: both build a key from GetFontKeyString, "_lf" and the field
// name, so a field renamed here must be renamed there.
void WriteFont(std::string_view section, SettingsTextEditor& text, int orderLine, int side,
               const CHARTLOGFONT& font) {
    const std::string prefix = GetFontKeyString(orderLine, side) + "_lf";
    // Takes a 64-bit value so that one helper serves font fields of different integer types.
    const auto write = [&](const char* field, int64_t value) {
        SetValue(section, prefix + field, IntText(value), text);
    };
    write("Height", font.lfHeight);
    write("Width", font.lfWidth);
    write("Escapement", font.lfEscapement);
    write("Orientation", font.lfOrientation);
    write("Weight", font.lfWeight);
    write("Italic", font.lfItalic);
    write("Underline", font.lfUnderline);
    write("StrikeOut", font.lfStrikeOut);
    write("CharSet", font.lfCharSet);
    write("OutPrecision", font.lfOutPrecision);
    write("ClipPrecision", font.lfClipPrecision);
    write("Quality", font.lfQuality);
    write("PitchAndFamily", font.lfPitchAndFamily);
    // The name ends at its first zero byte, or at the end of the array if there is none. It is
    // kept as CP932 bytes in the font and written to the text as UTF-8.
    const std::string_view bytes(
        font.lfFaceName.data(),
        std::find(font.lfFaceName.begin(), font.lfFaceName.end(), '\0') - font.lfFaceName.begin());
    SetValue(section, prefix + "FaceName", platform::Cp932ToUtf8Lossy(bytes), text);
}

void WriteIndicator(const DJIPYOPROP& prop, SettingsTextEditor& text) {
    // A kind without an English name has no keys, so nothing is written for it.
    const std::string word(GetJipyoEnglishName(prop.m_nTag));
    if (word.empty())
        return;
    const bool band = prop.m_nTag == 13;
    // The band is written with four parameters and four lines whatever its record says. For other
    // kinds the count comes from the record and is clamped to the arrays, so a negative count
    // writes nothing and a large one cannot read past the end.
    const int params = band ? 4 : std::clamp(prop.m_Param.m_nCount, 0, DJIPYOPARAM::kSlots);
    const int lines = band ? 4 : std::clamp(prop.m_LineProps.m_nLineCnt, 0, DLINEPROPS::kMaxLines);
    for (int n = 1; n <= params; ++n) {
        const int slot = band ? BandSlot(n) : n - 1;
        SetValue(kJipyo, band ? Numbered("Param_" + word, n) : GroupKey("Param_", word, params, n),
                 IntText(prop.m_Param.m_nValue[slot]), text);
    }
    for (int n = 1; n <= lines; ++n) {
        const DLINEPROP& line = prop.m_LineProps.m_Line[band ? BandSlot(n) : n - 1];
        SetValue(kJipyo,
                 band ? Numbered("LineColor_" + word, n) : GroupKey("LineColor_", word, lines, n),
                 ConvertToString(line.m_crLine), text);
    }
    for (int n = 1; n <= lines; ++n) {
        const DLINEPROP& line = prop.m_LineProps.m_Line[band ? BandSlot(n) : n - 1];
        SetValue(kJipyo,
                 band ? Numbered("LineThick_" + word, n) : GroupKey("LineThick_", word, lines, n),
                 IntText(line.m_nThickness), text);
    }
}

// Writes the same keys ReadGroup reads, so the two have to change together.
void WriteGroup(SettingsTextEditor& text, std::string_view prefix, std::string_view side,
                int orderLine, int sideNo, const DLINEGROUP& group) {
    const std::string p(prefix);
    const std::string s(side);
    SetValue(kPosition, p + "_LineColor" + s, ConvertToString(group.m_crLine), text);
    SetValue(kPosition, p + "_LineStyle" + s, IntText(group.m_nStyle), text);
    SetValue(kPosition, p + "_LableBackColor" + s, ConvertToString(group.m_crLabelBack), text);
    SetValue(kPosition, p + "_LableForeColor" + s, ConvertToString(group.m_crLabelText), text);
    WriteFont(kPosition, text, orderLine, sideNo, group.m_Font);
}

// Gives the 1-based place in the list, or 0 for a series not shown. With {0, 2, 1, 21} kind 21
// gives 4 and kind 13 gives 0. InitialJipyoList reads any value from 1 up as shown and sorts by
// it.
int32_t ShownPosition(const std::vector<int32_t>& shown, int32_t kind) {
    const auto found = std::find(shown.begin(), shown.end(), kind);
    return found == shown.end() ? 0 : static_cast<int32_t>(found - shown.begin()) + 1;
}

// The values come from two sources. Chart style, background, current price line, use flags and
// periods are taken from loaded; display flags, colours, widths, indicator records and the shown
// list from current. A change made only in the other copy does not reach the text.
void WriteChartSettings(const ChartSettings& loaded, const CurrentChartSettings& current,
                        SettingsTextEditor& text) {
    // Text saved here is version 2, so the next load takes its bar colour, order line options and
    // volume position as stored, without the replacements made for older text.
    SetValue(kMain, "Chart_Config_Version", "2", text);
    for (int i = 0; i < 7; ++i)
        SetValue(kMain, kDisplayKeys[i], IntText(current.display[i]), text);

    const DALLPROP& price = current.data.m_PriceProp;
    SetValue(kJipyoMain, "ChartStyle", IntText(loaded.chartStyle), text);
    SetValue(kJipyoMain, "LineColor_PRICE", ConvertToString(price.m_LineProps.m_Line[0].m_crLine),
             text);
    SetValue(kJipyoMain, "3DEffect_PRICE", IntText(price.m_LineProps.m_Line[0].m_nEffect), text);
    SetValue(kJipyoMain, "LineThick_PRICE", IntText(price.m_LineProps.m_Line[0].m_nThickness),
             text);
    SetValue(kJipyoMain, "AmericaColor", ConvertToString(price.m_AmericaProp.m_crBar), text);
    SetValue(kJipyoMain, "JapanUpColor", ConvertToString(price.m_JapanProp.m_crUp), text);
    SetValue(kJipyoMain, "JapanUpFillFlag", IntText(price.m_JapanProp.m_nUpFill), text);
    SetValue(kJipyoMain, "JapanDownColor", ConvertToString(price.m_JapanProp.m_crDown), text);
    SetValue(kJipyoMain, "JapanDownFillFlag", IntText(price.m_JapanProp.m_nDownFill), text);
    SetValue(kJipyoMain, "BarColor", ConvertToString(current.data.m_VolumeProp.m_BarProp.m_crBar),
             text);
    SetValue(kJipyoMain, "BackColor",
             ConvertToString(static_cast<COLORREF>(loaded.data.m_nOption[1])), text);
    SetValue(kJipyoMain, "CurPriceLineShow", IntText(loaded.curPriceLineShow), text);
    SetValue(kJipyoMain, "CurPriceLineColor", ConvertToString(loaded.curPriceLineColor), text);

    const DCONTRACTLINEPROP& c = current.contract;
    SetValue(kPosition, "ContractLine_DispOption", IntText(c.m_nDispOption), text);
    SetValue(kPosition, "ContractLine_DispInfoItem", IntText(c.m_nDispInfoItems), text);
    SetValue(kPosition, "ContractLine_OpenScreen", IntText(c.m_nOpenScreen), text);
    for (int i = 0; i < 4; ++i)
        SetValue(kPosition, Numbered("ContractLine_Profits", i + 1), IntText(c.m_llProfitLevel[i]),
                 text);
    WriteGroup(text, "ContractLine", "Sell", 0, 1, c.m_Sell);
    WriteGroup(text, "ContractLine", "Buy", 0, 2, c.m_Buy);
    const DORDERLINEPROP& o = current.order;
    SetValue(kPosition, "OrderLine_DispOption", IntText(o.m_nDispOption), text);
    SetValue(kPosition, "OrderLine_DispInfoItem", IntText(o.m_nDispInfoItems), text);
    // Same order as kSides, so that each group is stored under its own side name.
    const DLINEGROUP* groups[4] = {&o.m_Sell, &o.m_Buy, &o.m_SellSettle, &o.m_BuySettle};
    for (int i = 0; i < 4; ++i)
        WriteGroup(text, "OrderLine", kSides[i], 1, i + 1, *groups[i]);

    for (int i = 1; i <= 12; ++i)
        SetValue("MaUsed", Numbered("MaUsed", i), IntText(loaded.ma.used[i - 1]), text);
    for (int i = 1; i <= 12; ++i)
        SetValue("MaPeriod", Numbered("MaPeriod", i), IntText(loaded.ma.period[i - 1]), text);
    // Colour and width are written from the line records in current.data, while use and period
    // above come from the loaded arrays.
    for (int i = 1; i <= 12; ++i)
        SetValue("MaColor", Numbered("MaColor", i),
                 ConvertToString(current.data.m_MaProp[i - 1].m_LineProps.m_Line[0].m_crLine),
                 text);
    for (int i = 1; i <= 12; ++i)
        SetValue("MaThick", Numbered("MaThick", i),
                 IntText(current.data.m_MaProp[i - 1].m_LineProps.m_Line[0].m_nThickness), text);

    for (const DJIPYOPROP& item : current.items) {
        WriteIndicator(item, text);
        // The position is stored beside the indicator's own values. A hidden indicator is written
        // too, with 0, so its settings are kept while it is not shown.
        const std::string_view word = GetJipyoEnglishName(item.m_nTag);
        if (!word.empty())
            SetValue(kJipyo, "Show_" + std::string(word),
                     IntText(ShownPosition(current.shown, item.m_nTag)), text);
    }
    // These two are written whether or not current.items has a record for them. With {0, 2, 1, 21}
    // shown the moving averages get 2 and the volume gets 3.
    SetValue(kJipyo, "Show_MOVINGAVARAGE", IntText(ShownPosition(current.shown, 2)), text);
    SetValue(kJipyo, "Show_GENERALVOL", IntText(ShownPosition(current.shown, 1)), text);
    for (int i = 1; i <= 4; ++i)
        SetValue(kJipyo, Numbered("Used_BOLLINGERBAND", i), IntText(loaded.bollingerUsed[i - 1]),
                 text);

    for (int i = 1; i <= 6; ++i)
        SetValue("EMAUsed", Numbered("EMAUsed", i), IntText(loaded.ema.used[i - 1]), text);
    for (int i = 1; i <= 6; ++i)
        SetValue("EMAPeriod", Numbered("EMAPeriod", i), IntText(loaded.ema.period[i - 1]), text);
    for (int i = 1; i <= 6; ++i)
        SetValue("EMAColor", Numbered("EMAColor", i),
                 ConvertToString(current.data.m_EmaProp[i - 1].m_LineProps.m_Line[0].m_crLine),
                 text);
    for (int i = 1; i <= 6; ++i)
        SetValue("EMAThick", Numbered("EMAThick", i),
                 IntText(current.data.m_EmaProp[i - 1].m_LineProps.m_Line[0].m_nThickness), text);
}

}  // namespace

// Starts from the price style in current; for style 1009 the first parameter is set to 0, for any
// other style it stays as constructed.
DALLPROPNPARAM OtherDerivedRecord(int32_t style, const CurrentChartSettings& current) {
    DALLPROPNPARAM record;
    record.m_AllProp = current.data.m_PriceProp;
    if (style == 1009)
        record.m_Param.m_nValue[0] = 0;
    return record;
}

void GetFontValue(std::string_view text, int orderLine, int side, CHARTLOGFONT& font) {
    const std::string prefix = GetFontKeyString(orderLine, side);
    // One reader for fields of different types: GetValue delivers an int, and the cast turns it
    // into the type of the target. A field is left alone when GetValue reports failure.
    const auto read = [&](const char* field, int fallback, auto& target) {
        int value = 0;
        if (GetValue(kPosition, prefix + "_lf" + field, fallback, text, value))
            target = static_cast<std::remove_reference_t<decltype(target)>>(value);
    };
    // As in a Windows LOGFONT, a negative height means the height of the characters and not of the
    // cell.
    read("Height", -15, font.lfHeight);
    read("Width", 0, font.lfWidth);
    read("Escapement", 0, font.lfEscapement);
    read("Orientation", 0, font.lfOrientation);
    read("Weight", 0, font.lfWeight);
    read("Italic", 0, font.lfItalic);
    read("Underline", 0, font.lfUnderline);
    read("StrikeOut", 0, font.lfStrikeOut);
    read("CharSet", 0, font.lfCharSet);
    read("OutPrecision", 0, font.lfOutPrecision);
    read("ClipPrecision", 0, font.lfClipPrecision);
    read("Quality", 0, font.lfQuality);
    read("PitchAndFamily", 0, font.lfPitchAndFamily);
    std::string face;
    if (GetValueString(kPosition, prefix + "_lfFaceName", text, face)) {
        // The field holds 31 CP932 bytes and the terminating zero; a longer name is cut at a
        // character boundary.
        const std::string bytes = platform::Utf8ToCp932Lossy(
            platform::TruncateToCp932Bytes(face, CHARTLOGFONT::kFaceSize - 1));
        // The whole field is cleared first. A shorter name then leaves no rest of the old one
        // behind, and the last byte stays zero because at most kFaceSize - 1 bytes are copied.
        font.lfFaceName.fill('\0');
        std::copy_n(bytes.begin(), std::min(bytes.size(), CHARTLOGFONT::kFaceSize - 1),
                    font.lfFaceName.begin());
    }
}

// Changes the font keys of one side in a settings text. The text is replaced as a whole by the
// editor's result.
void SetFontValue(std::string_view section, std::string& text, int orderLine, int side,
                  const CHARTLOGFONT& font) {
    SettingsTextEditor editor(text);
    WriteFont(section, editor, orderLine, side, font);
    text = editor.Text();
}

COLORREF PriceTitleColor(COLORREF background) {
    // A COLORREF holds red in its lowest byte, then green, then blue.
    const int red = static_cast<int>(background & 0xFF);
    const int green = static_cast<int>((background >> 8) & 0xFF);
    const int blue = static_cast<int>((background >> 16) & 0xFF);
    // Perceived brightness, 0-255 (ITU-R BT.601 weights).
    const int brightness = (red * 299 + green * 587 + blue * 114) / 1000;
    // Light text on a dark background and dark text on a light one. The default background (50,
    // 50, 50) has brightness 50, which is below 128, so the title is (235, 235, 235).
    return brightness < 128 ? MakeRgb(235, 235, 235) : MakeRgb(32, 32, 32);
}

// Fills the settings with the built-in values. It should come before the overload that parses
// text, since that one leaves many fields as they are when their key is not read.
void InitChartTecProp(ChartSettings& s) {
    s.version = 0;
    s.display = {0, 0, 0, 0, 0, 1, 0};
    s.chartStyle = 1;
    s.chartName = "価格チャート";
    s.maName = "移動平均";
    const COLORREF up = MakeRgb(255, 0, 51);
    const COLORREF down = MakeRgb(64, 224, 208);
    const COLORREF bar = MakeRgb(106, 106, 117);
    for (DALLPROP* style : {&s.data.m_PriceProp, &s.data.m_VolumeProp})
        ApplyStyle(*style, up, 0, down, 0, bar, MakeRgb(255, 51, 255), 0, MakeRgb(255, 0, 51), 1,
                   bar);
    s.data.m_nOption = {};
    // Option 1 is the chart background, stored under the key BackColor.
    s.data.m_nOption[1] = static_cast<int32_t>(MakeRgb(50, 50, 50));
    s.curPriceLineShow = 1;
    s.curPriceLineColor = MakeRgb(0, 200, 0);
    s.order = DORDERLINEPROP();
    s.contract = DCONTRACTLINEPROP();
    for (int i = 0; i < 12; ++i) {
        const MaDefault& d = kMaDefaults[i % 6];
        s.ma.used[i] = d.used;
        s.ma.period[i] = d.period;
        s.ma.color[i] = d.color;
        s.ma.width[i] = 1;
        // There are six exponential lines. The upper six places of the arrays are unused and get
        // period 0 and the use flag off.
        s.ema.used[i] = i < 6 ? d.emaUsed : 0;
        s.ema.period[i] = i < 6 ? d.emaPeriod : 0;
        s.ema.color[i] = i < 6 ? d.color : 0;
        s.ema.width[i] = 1;
    }
    // Needs the arrays filled above, just as ResetDerived after it needs the price style.
    BuildMaRecords(s, true, "指数平滑移動平均");
    ResetDerived(s);
    for (int i = 0; i < kIndicatorCount; ++i)
        DefaultIndicator(IndicatorTable()[i], s.jipyo[i]);
    s.bollingerUsed = {1, 1, 1, 1};
    // The opening list: the price chart, the moving averages, the volume and kind 21. The order is
    // the order of display positions.
    s.shown = {0, 2, 1, 21};
}

// Lays a settings text over s and returns the version found, 0 when there is none. The order of
// steps matters: the averages are read before their records are built, and the price style is set
// before the derived styles are copied from it.
int32_t InitChartTecProp(std::string_view text, bool labels, ChartSettings& s) {
    int version = 0;
    GetValue(kMain, "Chart_Config_Version", 0, text, version);
    s.version = version;
    for (int i = 0; i < 7; ++i)
        ReadInt(kMain, kDisplayKeys[i], text, s.display[i]);

    ReadInt(kJipyoMain, "ChartStyle", text, s.chartStyle);
    if (labels)
        ReadText(kJipyoMain, "ChartName", text, s.chartName);
    ColorRef up = 0, down = 0, bar = 0, america = 0;
    GetColor(kJipyoMain, "JapanUpColor", text, up);
    GetColor(kJipyoMain, "JapanDownColor", text, down);
    GetColor(kJipyoMain, "BarColor", text, bar);
    GetColor(kJipyoMain, "AmericaColor", text, america);
    // The stored BarColor counts for the volume bars from version 2 on; older text gets the fixed
    // colour. The value as read is still passed to ApplyStyle for the third line.
    const COLORREF volumeBar = version < 2 ? kOldVolumeBar : bar;
    for (DALLPROP* style : {&s.data.m_PriceProp, &s.data.m_VolumeProp}) {
        // These locals start with the style's present values, because ApplyStyle writes every one
        // of them back; a key that is not read therefore changes nothing.
        int32_t upFill = style->m_JapanProp.m_nUpFill;
        int32_t downFill = style->m_JapanProp.m_nDownFill;
        int32_t effect = style->m_LineProps.m_Line[0].m_nEffect;
        COLORREF line1 = style->m_LineProps.m_Line[0].m_crLine;
        int32_t width1 = style->m_LineProps.m_Line[0].m_nThickness;
        ReadInt(kJipyoMain, "JapanUpFillFlag", text, upFill);
        ReadInt(kJipyoMain, "JapanDownFillFlag", text, downFill);
        ReadInt(kJipyoMain, "3DEffect_PRICE", text, effect);
        ReadColor(kJipyoMain, "LineColor_PRICE", text, line1);
        ReadInt(kJipyoMain, "LineThick_PRICE", text, width1);
        ApplyStyle(*style, up, upFill, down, downFill, volumeBar, america, effect, line1, width1,
                   bar);
    }

    DCONTRACTLINEPROP& c = s.contract;
    ReadInt(kPosition, "ContractLine_DispOption", text, c.m_nDispOption);
    ReadInt(kPosition, "ContractLine_DispInfoItem", text, c.m_nDispInfoItems);
    ReadInt(kPosition, "ContractLine_OpenScreen", text, c.m_nOpenScreen);
    for (int i = 0; i < 4; ++i) {
        std::string value;
        // An empty entry keeps the present level. Levels are read as 64-bit decimal numbers, and
        // strtoll turns text without a leading number into 0.
        if (GetValueString(kPosition, Numbered("ContractLine_Profits", i + 1), text, value) &&
            !value.empty())
            c.m_llProfitLevel[i] = std::strtoll(value.c_str(), nullptr, 10);
    }
    ReadGroup(text, "ContractLine", "Sell", 0, 1, c.m_Sell);
    ReadGroup(text, "ContractLine", "Buy", 0, 2, c.m_Buy);

    DORDERLINEPROP& o = s.order;
    int value = 0;
    // For version 0 the stored number is replaced by a fixed one. If the key holds 3, version 0
    // gives 414 and version 1 gives 3; if the key is not read, the option stays as it was. The
    // info items below follow the same rule.
    if (GetValue(kPosition, "OrderLine_DispOption", 0, text, value))
        o.m_nDispOption = version == 0 ? 414 : value;
    if (GetValue(kPosition, "OrderLine_DispInfoItem", 0, text, value))
        o.m_nDispInfoItems = version == 0 ? 511 : value;
    DLINEGROUP* groups[4] = {&o.m_Sell, &o.m_Buy, &o.m_SellSettle, &o.m_BuySettle};
    for (int i = 0; i < 4; ++i)
        ReadGroup(text, "OrderLine", kSides[i], 1, i + 1, *groups[i]);

    for (int i = 1; i <= 6; ++i) {
        // Reads a price line and its volume counterpart together: i = 2 reads MaUsed2 and MaUsed8
        // into indexes 1 and 7.
        for (int line : {i, i + 6}) {
            ReadInt("MaUsed", Numbered("MaUsed", line), text, s.ma.used[line - 1]);
            ReadInt("MaPeriod", Numbered("MaPeriod", line), text, s.ma.period[line - 1]);
            ReadColor("MaColor", Numbered("MaColor", line), text, s.ma.color[line - 1]);
            ReadInt("MaThick", Numbered("MaThick", line), text, s.ma.width[line - 1]);
        }
        ReadInt("EMAUsed", Numbered("EMAUsed", i), text, s.ema.used[i - 1]);
        ReadInt("EMAPeriod", Numbered("EMAPeriod", i), text, s.ema.period[i - 1]);
        ReadColor("EMAColor", Numbered("EMAColor", i), text, s.ema.color[i - 1]);
        ReadInt("EMAThick", Numbered("EMAThick", i), text, s.ema.width[i - 1]);
        // The text has no keys for exponential lines above six, so indexes 6-11 are put back to
        // their unused values on each load.
        s.ema.used[i + 5] = 0;
        s.ema.period[i + 5] = 0;
        s.ema.width[i + 5] = 1;
        s.ema.color[i + 5] = 0;
    }
    if (labels)
        ReadText(kJipyoMain, "MovingAvarage", text, s.maName);
    // Copies the periods, colours and widths just read into the line records, which the chart data
    // and the writer use.
    BuildMaRecords(s, labels, "EMA");

    int32_t back = s.data.m_nOption[1];
    // The options are signed integers, so the background goes through a COLORREF and back to be
    // read by ReadColor.
    COLORREF backColor = static_cast<COLORREF>(back);
    ReadColor(kJipyoMain, "BackColor", text, backColor);
    s.data.m_nOption[1] = static_cast<int32_t>(backColor);
    s.data.m_nOption[7] = 0;
    ReadInt(kJipyoMain, "CurPriceLineShow", text, s.curPriceLineShow);
    ReadColor(kJipyoMain, "CurPriceLineColor", text, s.curPriceLineColor);
    // Comes after ApplyStyle so that the derived styles start from the price colours just read.
    ResetDerived(s);

    for (int i = 0; i < kIndicatorCount; ++i)
        ParseIndicator(IndicatorTable()[i], text, labels, s.jipyo[i]);
    for (int i = 0; i < 4; ++i)
        ReadInt(kJipyo, Numbered("Used_BOLLINGERBAND", i + 1), text, s.bollingerUsed[i]);
    // The shown list is built anew from the text and does not keep what s held before.
    s.shown = InitialJipyoList(version, text);
    return version;
}

// Makes the working copy that the screen can change while the loaded settings stay untouched. It
// does not take everything: the averages' use flags and periods, the chart style and the band's
// use flags remain in ChartSettings, which is why the writer asks for both.
CurrentChartSettings CurrentOf(const ChartSettings& s) {
    CurrentChartSettings current;
    current.display = s.display;
    current.data = s.data;
    current.order = s.order;
    current.contract = s.contract;
    current.derived = s.derived;
    current.items = s.jipyo;
    current.shown = s.shown;
    return current;
}

// The price chart is first in any case and the moving averages, if shown, come second whatever
// their stored position. The rest follow by position: stored positions 4 and 2 for two indicators
// put the second one ahead.
std::vector<int32_t> InitialJipyoList(int32_t version, std::string_view text) {
    std::vector<int32_t> shown = {0};
    int value = 0;
    if (GetValue(kJipyo, "Show_MOVINGAVARAGE", 0, text, value) && value >= 1)
        shown.push_back(2);
    // A stable sort keeps table order among equal positions.
    std::vector<std::pair<int32_t, int32_t>> work;
    for (const IndicatorSpec& spec : IndicatorTable()) {
        // Text below version 2 does not decide about the volume, so kind 1 is left out of the list
        // for it.
        if (spec.kind == 1 && version < 2)
            continue;
        // Starts at 0, which means hidden, so an indicator without a stored position is not shown.
        int position = 0;
        GetValue(kJipyo, "Show_" + std::string(spec.word), 0, text, position);
        if (position >= 1)
            work.emplace_back(spec.kind, position);
    }
    std::stable_sort(work.begin(), work.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [kind, position] : work)
        shown.push_back(kind);
    return shown;
}

void SaveChartTecProperty(const DJIPYOPROP& prop, std::string& text) {
    SettingsTextEditor editor(text);
    WriteIndicator(prop, editor);
    text = editor.Text();
}

// The given text is the starting point for the editor and is replaced by its result.
void SaveChartTecPropertyToString(const ChartSettings& loaded, const CurrentChartSettings& current,
                                  std::string& text) {
    // Several hundred keys go into one block: they are written through an index of the block.
    SettingsTextEditor editor(text);
    WriteChartSettings(loaded, current, editor);
    text = editor.Text();
}

// Saves the settings as one named block in the user's file, which can hold several such blocks. An
// existing block is replaced in its place and a new one is added at the end. Returns an empty
// string on success, otherwise the message of the failed write.
std::string SaveTechnicalSet(const std::string& userFile, const std::string& defaultFile,
                             const std::string& name, const ChartSettings& loaded,
                             const CurrentChartSettings& current) {
    std::error_code error;
    // The error_code form does not throw. With no user file yet, the default file is copied first,
    // so the user's file begins with its blocks. If the default file cannot be read, the save goes
    // on and the new file holds just this block.
    if (!std::filesystem::exists(userFile, error)) {
        platform::Result<std::string> shipped =
            platform::ReadFileLimited(defaultFile, platform::kMaxSettingsFileBytes);
        if (shipped.ok()) {
            platform::Result<void> copied = platform::WriteFileAtomically(userFile, *shipped);
            if (!copied.ok())
                return copied.error().message;
        }
    }
    std::string text =
        platform::ReadFileLimited(userFile, platform::kMaxSettingsFileBytes).value_or("");
    const std::string start = "[" + name + "_Start]";
    const std::string end = "[" + name + "_End]";
    // Without a start marker the block is inserted at the end of the text.
    size_t block = text.size();
    std::string body;
    const size_t at = text.find(start);
    if (at != std::string::npos) {
        block = at;
        // The body begins after the line break of the marker line. With "[A_Start]" at position 0
        // the break is found at 9 and the body starts at 11.
        size_t bodyStart = text.find("\r\n", at);
        bodyStart = bodyStart == std::string::npos ? text.size() : bodyStart + 2;
        size_t stop = text.find(end, bodyStart);
        size_t blockEnd = text.size();
        if (stop != std::string::npos) {
            blockEnd = stop + end.size();
            // The line break after the end marker belongs to the block, since the insertion below
            // writes one again. If it stayed, each save would add an empty line. At the very end
            // of the text compare finds nothing to match and the end stays.
            if (text.compare(blockEnd, 2, "\r\n") == 0)
                blockEnd += 2;
        } else {
            // Without an end marker everything up to the end of the text is taken as the body.
            stop = text.size();
        }
        // The old body is kept as the starting text for the editor, and the whole block with its
        // markers is cut out of the file text.
        body = text.substr(bodyStart, stop - bodyStart);
        text.erase(block, blockEnd - block);
    }
    SaveChartTecPropertyToString(loaded, current, body);
    // The end marker has to start on a line of its own, so a body without a closing line break
    // gets one.
    if (!body.empty() && !body.ends_with("\r\n"))
        body += "\r\n";
    // Inserted where the old block stood, so blocks before and after it keep their order.
    text.insert(block, start + "\r\n" + body + end + "\r\n");
    platform::Result<void> written = platform::WriteFileAtomically(userFile, text);
    return written.ok() ? std::string() : written.error().message;
}

}  // namespace scr3002
