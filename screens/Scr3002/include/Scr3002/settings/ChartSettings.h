// The chart screen's settings as records: the built-in defaults, the parser that fills them from
// a chart settings text (ChartSettingsText.h), the writer that puts them back, the list of series
// shown on the chart, and the table of the 44 technical indicators with their keys.
//
// Three copies exist in the screen: the loaded settings (filled by the defaults and every parse,
// the staging area of each load), the current records the chart uses (copied from the loaded
// ones by the loaders and edited by the dialogs) and the reserve copies the dialogs offer as
// defaults. This header holds the loaded record (ChartSettings) and the current one
// (CurrentChartSettings); the form keeps them.
//
// Format versions: a text without "Chart_Config_Version" is version 0. Below version 2 the volume
// bar colour is RGB(106,106,117) whatever "BarColor" says; at version 0 the order-line display
// and item words read 414 and 511. The writer always writes version 2.
//
// Indicator keys live in section "JipyoProperty": "Param_" + word (+ n), "LineColor_",
// "LineThick_", the labels "ParamLabel_", "LineLabel_", "JipyoName_" (read only with the label
// flag, written never) and "Show_" + word (the display position). Deviations of single indicators
// are in the table's flags; the Bollinger band's value keys 2 and 3 are crossed (parameter and line
// 3 are stored under suffix 2 and the other way round).
//
// Qt-free; no state of its own; UI thread only where the records belong to a form.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ChartEngineEx/records/StyleRecords.h"

namespace scr3002 {

constexpr int kIndicatorCount = 44;

// One row of the indicator table.
struct IndicatorSpec {
    int32_t kind;
    std::string_view word;                        // the key word
    std::string_view name;                        // the display name
    int32_t params;                               // parameter count
    std::array<std::string_view, 5> paramLabels;  // empty: the record's constructor label
    std::array<int32_t, 5> paramValues;
    int32_t lines;  // line count
    std::array<std::string_view, 5> lineLabels;
    std::array<COLORREF, 5> lineColors;  // 0xFFFFFFFF: the palette's colour
    std::array<int32_t, 5> lineWidths;   // 0: width 1
};

// The 44 indicators in list order.
const std::array<IndicatorSpec, kIndicatorCount>& IndicatorTable();
// The row of a kind, or null.
const IndicatorSpec* IndicatorOfKind(int32_t kind);

// The chart screen's settings record: price and volume styles, the moving-average line records,
// the chart options (the second the background colour, the eighth the indicator option) and
// the exponential line records.
class DATASTRUCTURE {
public:
    DATASTRUCTURE() = default;
    DATASTRUCTURE(const DATASTRUCTURE&) = default;
    DATASTRUCTURE& operator=(const DATASTRUCTURE&) = default;
    virtual ~DATASTRUCTURE() = default;

    DALLPROP m_PriceProp;
    DALLPROP m_VolumeProp;
    std::array<DJIPYOPROP, 12> m_MaProp;
    std::array<int32_t, 8> m_nOption{};
    std::array<DJIPYOPROP, 12> m_EmaProp;
};

// The twelve lines of one moving-average family.
struct MaFamily {
    std::array<int32_t, 12> used{};
    std::array<int32_t, 12> period{};
    std::array<int32_t, 12> width{};
    std::array<COLORREF, 12> color{};
};

// The loaded settings.
struct ChartSettings {
    int32_t version = 0;
    // Show_Tooltip, Show_SearchDataWnd, Show_SearchDataList, Show_CrossCursor, Show_Reverse,
    // Style_RegionMinMax, Style_View.
    std::array<int32_t, 7> display = {0, 0, 0, 0, 0, 1, 0};
    int32_t chartStyle = 1;
    std::string chartName;
    DATASTRUCTURE data;
    int32_t curPriceLineShow = 1;
    COLORREF curPriceLineColor = 0;
    std::array<DALLPROPNPARAM, 4> derived;  // engine ids 1005, 1007, 1008, 1006
    DORDERLINEPROP order;
    DCONTRACTLINEPROP contract;
    MaFamily ma;
    MaFamily ema;
    std::string maName;
    std::array<DJIPYOPROP, kIndicatorCount> jipyo;
    std::array<int32_t, 4> bollingerUsed = {1, 1, 1, 1};
    // The kinds shown on the chart, in display order (InitialJipyoList).
    std::vector<int32_t> shown;
};

// The records the chart uses, which the writer saves.
struct CurrentChartSettings {
    std::array<int32_t, 7> display{};
    DATASTRUCTURE data;
    DORDERLINEPROP order;
    DCONTRACTLINEPROP contract;
    std::array<DALLPROPNPARAM, 4> derived;
    std::array<DJIPYOPROP, kIndicatorCount> items;  // the indicator item list's records
    std::vector<int32_t> shown;
};

// The colour of the price series' title on a chart of that background, for the styles that draw
// no line (candles, bars): light on a dark background, dark on a light one. The line colour of
// the settings stays the title of a line chart, whose line it names.
COLORREF PriceTitleColor(COLORREF background);

// The starting record of a derived chart the settings hold no record for (1009 to 1012): the
// price series' look, and for the zigzag a turn of 0, which has the engine choose the turn with
// which the loaded history reads (Renko, Kagi and swing make their step from the history).
DALLPROPNPARAM OtherDerivedRecord(int32_t style, const CurrentChartSettings& current);

// The built-in defaults; the shown list is price, moving average, volume, volume by price.
void InitChartTecProp(ChartSettings& settings);
// Parses a settings text into the loaded settings (fields the text lacks keep their values).
// With labels, the label keys are read too and each indicator's lines start from the palette.
// Ends with InitialJipyoList. Returns the format version.
int32_t InitChartTecProp(std::string_view text, bool labels, ChartSettings& settings);
// The current records as the loaders copy them from the loaded settings.
CurrentChartSettings CurrentOf(const ChartSettings& settings);
// The kinds shown on the chart from the "Show_" keys: price first, the moving-average set when
// shown, then the indicators by position (equal positions in table order; volume only from
// version 2 on).
std::vector<int32_t> InitialJipyoList(int32_t version, std::string_view text);

// The parameter and line keys of one indicator record into section "JipyoProperty".
void SaveChartTecProperty(const DJIPYOPROP& prop, std::string& text);
// Every current setting into the text, in place: existing keys keep their lines, new ones are
// added at the end of their section.
void SaveChartTecPropertyToString(const ChartSettings& loaded, const CurrentChartSettings& current,
                                  std::string& text);

// The label font keys of one prefix (GetFontKeyString) in section "PositionDisp". The face name
// is cut to 31 CP932 bytes at a character boundary.
void GetFontValue(std::string_view text, int orderLine, int side, CHARTLOGFONT& font);
void SetFontValue(std::string_view section, std::string& text, int orderLine, int side,
                  const CHARTLOGFONT& font);

// A named technical set saved into the user's set file: the block "[name_Start]" ..
// "[name_End]" replaced in place (or appended), its old body updated by the writer so keys it no
// longer writes stay. A missing user file starts as a copy of the default file. The file is
// replaced through a temporary file. Empty on success, else the cause.
std::string SaveTechnicalSet(const std::string& userFile, const std::string& defaultFile,
                             const std::string& name, const ChartSettings& loaded,
                             const CurrentChartSettings& current);

}  // namespace scr3002
