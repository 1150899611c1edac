#pragma once
// What the derived charts (Kagi and swing, zigzag, point and figure, three-line break) share of
// their drawing: the areas of the pane they draw into, the grey frame, the price scales, the
// label font, the time strip with its labels, and the date and price rows of the data window.
//
// Areas of a pane rectangle rc (the 6-pixel shift is the holder's memory picture, which starts 6
// pixels left of and above rc): plot left L = rc.left + W - 6, top Tp = rc.top - 6, right
// Rt = rc.right - R - 6, bottom B = rc.bottom - G - T - 6, with the widths and margins of the
// chart options record that the derived series points at.
//
// Layer: model. Qt-free, built into ChartEngineEx-base.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ChartEngineEx/records/StyleRecords.h"
#include "ChartEngineEx/seams/CSearchData.h"
#include "platform/ui/DrawingContext.h"

#pragma GCC visibility push(default)

class CDataCell;
class CProperties;

namespace derived {

inline constexpr COLORREF kFrameGrey = 0x828080;

struct DerivedLayout {
    CProperties* options = nullptr;
    CDataCell* source = nullptr;
    const int32_t* close = nullptr;
    int32_t count = 0;   // the source's slot count
    int32_t newest = 0;  // the source's current feed-blank count (the newest bar)
    int32_t W = 80, R = 60, Lm = 10, Rm = 10, F = 9, T = 18, Tm = 20, G = 3;
    int32_t L = 0, Tp = 0, Rt = 0, B = 0;
    int32_t hi = 0, lo = 0;
    float yscale = 0.0f;
};

// Fills layout for rc from the derived series' source; false when there is no source, no close
// array or no slot (nothing is drawn then). hi and lo are the source's whole range.
// A price range of one value (every price equal) is opened by half a percent of the price each
// way (at least one unit), so the scales still have ticks and labels to draw around it.
void OpenFlatRange(int32_t& hi, int32_t& lo);
bool MakeLayout(const CDataCell* derivedSeries, platform::ui::Rect rc, DerivedLayout& layout);

// The grey frame: down the left scale's edge, along the bottom, up the right scale's edge to
// topEnd.
void DrawFrame(platform::ui::DrawingContext& dc, platform::ui::Rect rc, const DerivedLayout& l,
               int32_t topEnd);

// The price scales of hi..lo for the plot: the right one (with the horizontal grid) when
// withRight, and the left one (with the grid when the right one is left out).
void DrawScales(platform::ui::DrawingContext& dc, const DerivedLayout& l,
                const std::array<int32_t, 5>& scaleOpt, COLORREF colour1, COLORREF colour2,
                int32_t gridOption, bool withRight);

// The label font (the options' font size, Verdana, fixed pitch).
platform::ui::LogicalFont LabelFont(const DerivedLayout& l);

// A text colour that reads on the background: light on a dark one, dark on a light one, by the
// background's perceived brightness (ITU-R BT.601 weights).
COLORREF TextColourOn(COLORREF background);

// The least spacing of two time labels: the width of the template in the selected font and
// two characters of gap.
int32_t LabelSpacing(platform::ui::DrawingContext& dc, int32_t withDate);

// The text of a time label at a slot: yy/mm/dd for days and weeks, yy/mm月 for months,
// mm/dd hh:mm:ss for intraday bars with dates, hh:mm:ss otherwise. A month axis holds YYYYMM,
// or the YYYYMMDD of each month's bar as the chart screen feeds it: both read as their month.
std::string TimeLabel(int32_t timeKind, int32_t time, int32_t withDate, int32_t date);

// The time strip under the plot (filled and framed) and, for every (x, slot) in labels, a tick
// and the label centred on x, in fontColour.
struct TimeAxis {
    const int32_t* time = nullptr;
    int32_t kind = 2;
    const int32_t* date = nullptr;
    int32_t withDate = 0;
};
void DrawTimeStrip(platform::ui::DrawingContext& dc, const DerivedLayout& l, const TimeAxis& axis,
                   const std::vector<std::pair<int32_t, int32_t>>& labels, COLORREF back,
                   COLORREF fontColour);

// The data window's rows for source slot `slot`: the date row ("日付", with "(時間)" for
// intraday bars with dates) and the price row labelled priceLabel with value.
void AppendRows(CSearchDataList& rows, const DerivedLayout& l, const TimeAxis& axis, int32_t slot,
                const std::string& priceLabel, int32_t value, int32_t dataKind,
                const std::array<int32_t, 5>& scaleOpt);

}  // namespace derived

#pragma GCC visibility pop
