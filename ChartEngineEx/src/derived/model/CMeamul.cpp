// The volume-by-price chart: the band scale and band bars over the price (close line or
// candlesticks) with the overlaid moving averages and their legend, and the volume of every bar
// under it; the data window's rows of the band under the cursor.
#include <algorithm>
#include <cstdio>
#include <string>

#include "ChartEngineEx/calc/CCalculater.h"
#include "ChartEngineEx/derived/DerivedCharts.h"
#include "ChartEngineEx/derived/DerivedFrame.h"
#include "ChartEngineEx/derived/DerivedWalks.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CIndex.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/DerivedPages.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CMapIntToOb.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "ChartEngineEx/text/ChartTexts.h"

using platform::ui::Brush;
using platform::ui::Pen;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

// Bars need at least five bands, while the band scale is drawn from one band up.
constexpr int32_t kMeamulMinBars = 5;
constexpr COLORREF kMeamulShadow = 0xC8C8C8;

// The close array of a series: the fourth of four arrays, the third of three, else the first.
const int32_t* MeamulClose(CDataCell& cell) {
    const int32_t arrays = cell.m_nDataArrayCnt;
    const int32_t index = arrays == 4 ? 3 : arrays == 3 ? 2 : 0;
    return cell.GetData()[index];
}

bool MeamulGap(int32_t v) {
    // Two different values mark an empty slot, and both must be tested before a number is used as
    // a price, share or volume.
    return v == 2147483647 || v == 99999999;
}

}  // namespace

void CMeamul::ChangeData() {
    if (m_pDataCell != nullptr) {
        // The volume series may be null here, as it is set separately through SetVolumeCell.
        m_pDataCell->ChangeDataMeamul(m_pVolumeCell);
    }
}

bool CMeamul::AddDrawObject(CDrawObject* object) {
    // A null object or a full list is refused with false. Duplicates are not looked for. The list
    // holds plain pointers that are not deleted here, so an object must be removed before it is
    // destroyed.
    if (object == nullptr || m_nPriceObjCnt >= kMaxPriceObj) {
        return false;
    }
    m_arPriceObj[static_cast<size_t>(m_nPriceObjCnt++)] = object;
    return true;
}

void CMeamul::RemoveDrawObject(const CDrawObject* object) {
    const auto end = m_arPriceObj.begin() + m_nPriceObjCnt;
    const auto found = std::find(m_arPriceObj.begin(), end, object);
    if (found == end) {
        return;
    }
    // The later entries move down one place, which keeps the order in which the lines and their
    // legend entries are drawn. The freed last slot is nulled. Only the first match is removed.
    std::copy(found + 1, end, found);
    --m_nPriceObjCnt;
    m_arPriceObj[static_cast<size_t>(m_nPriceObjCnt)] = nullptr;
}

void CMeamul::CollectPriceObjects(const CMapIntToOb& drawObjects) {
    // The list is rebuilt from nothing, so objects added one by one earlier are lost unless the
    // map holds them too. The map's order becomes the drawing order, and objects beyond
    // kMaxPriceObj are dropped because the result of AddDrawObject is ignored.
    m_arPriceObj.fill(nullptr);
    m_nPriceObjCnt = 0;
    for (const int32_t key : drawObjects.GetOrder()) {
        auto* object = static_cast<CDrawObject*>(drawObjects.GetAt(key));
        const CDataCell* cell = object != nullptr ? object->GetDataCell() : nullptr;
        // Only objects whose series has data kind 2 and a first source key of 0 are overlaid on
        // the price.
        if (cell != nullptr && cell->GetDataKind() == 2 && cell->m_nSrcKey1 == 0) {
            AddDrawObject(object);
        }
    }
}

std::string CMeamul::BandLabel(int32_t share, int32_t volume) const {
    char percent[32];
    // The share is in hundredths of a percent, so 1234 becomes "12.34".
    std::snprintf(percent, sizeof percent, "%.2f", static_cast<double>(share) / 100.0);
    std::string unit;
    uint32_t multiplier = 1;
    int32_t decimals = 0;
    if (m_pVolumeCell != nullptr) {
        unit = m_pVolumeCell->m_strUnit;
        multiplier = static_cast<uint32_t>(m_pVolumeCell->m_nMultiplier);
        decimals = m_pVolumeCell->m_nDecimal;
    }
    std::string text = Gl_GetMaskedString(volume, unit, multiplier, decimals);
    // The volume's unit is not repeated in the label ("株", and "枚" for contracts).
    for (const char* strip : {"株", "枚"}) {
        // The text is cut from the unit to its end, not just at the unit itself. A text that
        // begins with the unit is left alone, since cutting it would leave nothing.
        if (const size_t at = text.find(strip); at != std::string::npos && at > 0) {
            text.erase(at);
        }
    }
    return std::string(percent) + "% (" + text + ")";
}

COLORREF CMeamul::SideColour(COLORREF colour) {
    const uint32_t r = (colour & 0xFF) / 2;
    const uint32_t g = (colour >> 8 & 0xFF) / 2;
    const uint32_t b = (colour >> 16 & 0xFF) / 2;
    // Halving cannot darken a colour that is already almost black, so there the side becomes grey
    // and stays distinct from the front. This holds for greys whose channels are at most 3; pure
    // red 0x0000FF simply becomes 0x00007F.
    if (r == g && g == b && g < 2) {
        return 0x7F7F7F;
    }
    return r | g << 8 | b << 16;
}

void CMeamul::DrawBar3D(platform::ui::DrawingContext& dc, Rect bar, COLORREF colour,
                        int32_t threeD) {
    // The front takes four fifths of the width whether or not the side is drawn, so flat bars keep
    // a gap between them. A bar 100 wide has a front of 80.
    const int32_t front = bar.left + (bar.right - bar.left) * 4 / 5;
    dc.fillRect({bar.left, bar.top, front, bar.bottom}, colour);
    if (threeD == 0) {
        return;
    }
    // The depth is half of the remaining fifth, held between 1 and 10 pixels. For a bar 10 wide
    // the front is 8 and the depth 1; from 100 wide it reaches its limit of 10. The top face rises
    // by this depth above the bar's own top.
    const int32_t d = std::clamp((bar.right - front) / 2, 1, 10);
    const Point side[7] = {{bar.left, bar.top},      {bar.left + bar.right - front, bar.top - d},
                           {bar.right, bar.top - d}, {bar.right, bar.bottom - d},
                           {front, bar.bottom},      {front, bar.top},
                           {bar.left, bar.top}};
    const COLORREF sideColour = SideColour(colour);
    platform::ui::ScopedPen pen(dc, Pen::solid(sideColour));
    platform::ui::ScopedBrush brush(dc, Brush::solid(sideColour));
    dc.polygon(side, 7);
}

int32_t CMeamul::PriceY(int64_t price) const {
    // A zero range would divide by zero below, so every price falls on the bottom edge.
    if (m_lRange == 0) {
        return m_rcPrice.bottom;
    }
    const int64_t height = m_rcPrice.bottom - m_rcPrice.top;
    // The distance is measured down from the highest price. With a maximum of 1200, a range of 200
    // and a height of 300, the price 1150 lies 50 * 300 / 200 = 75 pixels below the top.
    return m_rcPrice.top + static_cast<int32_t>(static_cast<float>((m_lRangeMax - price) * height) /
                                                static_cast<float>(m_lRange));
}

int32_t CMeamul::DrawChart(Rect rc, platform::ui::DrawingContext* dc) {
    derived::DerivedLayout l;
    if (dc == nullptr || !derived::MakeLayout(m_pDataCell.get(), rc, l)) {
        return 1;
    }
    const int32_t h = rc.bottom - rc.top;
    // The caller passes a rectangle moved by 6 pixels, and each - 6 here takes that back. The
    // price area ends near two thirds of the height and the volume area follows below it. The
    // rectangles are kept as members because the helper methods, and later GetSearchInfo, work
    // from them.
    m_rcPrice = {rc.left + l.W - 6, rc.top - 6 + l.Tm, rc.right - l.R - 6,
                 rc.top - 6 + 2 * h / 3 - l.T / 2 - l.G};
    m_rcVolume = {m_rcPrice.left, m_rcPrice.bottom + l.Tm, m_rcPrice.right,
                  m_rcPrice.bottom + h / 3 - 3 * l.G};
    m_rcVolumeScale = {m_rcVolume.right, m_rcVolume.top, m_rcVolume.right + l.R, m_rcVolume.bottom};
    {
        platform::ui::ScopedPen grey(*dc, Pen::solid(derived::kFrameGrey));
        for (const int32_t x : {rc.left + l.W - 6 - l.Lm, rc.right - l.R + l.Rm - 6}) {
            dc->moveTo({x, rc.top - 6});
            dc->lineTo({x, rc.bottom});
        }
    }
    if (l.options != nullptr) {
        m_clrScaleText = l.options->m_crIndex;
    }
    CDataCell& source = *l.source;
    const int32_t p2 = m_pDataCell->m_Param.m_nValue[1];
    const int32_t arrays = source.m_nDataArrayCnt;
    bool ranged = true;
    if (arrays == 4 || arrays == 3) {
        // The highs and lows with candlesticks, else the closes.
        const bool candles = p2 == 1;
        // With four arrays the highs are array 1 and the lows array 2; with three they are arrays
        // 0 and 1. Without candlesticks both ends come from the last array, the closes, so the
        // line fills the height.
        const int32_t hiArray = candles ? (arrays == 4 ? 1 : 0) : arrays - 1;
        const int32_t loArray = candles ? (arrays == 4 ? 2 : 1) : arrays - 1;
        m_lRangeMax = source.m_lMax[static_cast<size_t>(hiArray)];
        m_lRangeMin = source.m_lMin[static_cast<size_t>(loArray)];
    } else if (arrays == 1) {
        m_lRangeMax = source.m_lMax[0];
        m_lRangeMin = source.m_lMin[0];
    } else {
        // With any other number of arrays there is no range. The price area then stays empty, but
        // the volume is still drawn.
        ranged = false;
    }
    if (ranged) {
        // The widening has to come before the subtraction below; otherwise a series with one
        // single price would give a range of 0 and the price part would be skipped.
        derived::OpenFlatRange(m_lRangeMax, m_lRangeMin);
    }
    // Kept for DrawCloseLine, which brings overlaid series with a larger multiplier back to the
    // price's units.
    m_nPriceMultiplier = source.m_nMultiplier;
    m_lRange = ranged ? m_lRangeMax - m_lRangeMin : 0;
    if (m_lRange > 0) {
        m_fYScale =
            static_cast<float>(m_rcPrice.bottom - m_rcPrice.top) / static_cast<float>(m_lRange);
        // Later calls paint over earlier ones: grid and bands first, then the price, then the
        // averages. The scale factor set just above must be in place before any of them.
        DrawBandScale(*dc);
        DrawBandBars(*dc);
        // Candlesticks need four arrays. A three-array series with the candlestick option keeps
        // the high and low range but is drawn as a close line.
        if (p2 == 1 && arrays == 4) {
            DrawCandles(*dc);
        } else {
            DrawCloseLine(*dc, source, m_AllProp.m_LineProps.m_Line[1]);
        }
        if (m_pDataCell->m_Param.m_nValue[2] == 1) {
            // One position is shared by all the overlays, so their legend entries follow each
            // other. An x of 0 tells DrawLegend that no entry has been placed yet.
            Point legend{0, 0};
            for (int32_t k = 0; k < m_nPriceObjCnt; ++k) {
                CDrawObject* object = m_arPriceObj[static_cast<size_t>(k)];
                if (object == nullptr || object->GetDataCell() == nullptr) {
                    continue;
                }
                const DLINEPROPS& lines = object->GetAllProp()->m_LineProps;
                // Only the object's first line is drawn, whereas the legend goes through its whole
                // set of lines.
                DrawCloseLine(*dc, *object->GetDataCell(), lines.m_Line[0]);
                DrawLegend(*dc, lines, legend);
            }
        }
    }
    DrawVolumeArea(*dc);
    return 1;
}

int32_t CMeamul::BandCount() const {
    // The count set by the user is capped at the calculator's limit. The series is used without a
    // check, so callers must have made sure that it exists.
    return std::min(m_pDataCell->m_Param.m_nValue[0], CCalculater::kMaxPriceBands);
}

void CMeamul::DrawBandScale(platform::ui::DrawingContext& dc) {
    const int32_t bands = BandCount();
    // The band arrays are indexed up to bands - 1, so a series that has not yet been calculated
    // for this many bands is left alone.
    if (bands < 1 || m_pDataCell->GetDataCnt() < bands) {
        return;
    }
    const int32_t* upper = m_pDataCell->GetData()[0];
    const int32_t* lower = m_pDataCell->GetData()[1];
    derived::DerivedLayout l;
    // The rectangle is empty because only the margins, the font data and the options are wanted
    // from the layout here; the positions come from the stored rectangles.
    derived::MakeLayout(m_pDataCell.get(), {}, l);
    if (MeamulGap(upper[bands - 1])) {
        // No bands (every price equal): the plain price scale over the opened range instead,
        // so the one price still reads.
        CIndex scale;
        scale.m_nFormatKind = m_nScaleOpt[0];
        scale.m_nFraction1 = m_nScaleOpt[1];
        scale.m_nFraction2 = m_nScaleOpt[2];
        scale.m_nMultiplier = m_nScaleOpt[4];
        int32_t gridDrawn = 0;
        std::vector<uint32_t> ticks;
        scale.DrawSubIndex(
            &dc, {m_rcPrice.left - l.W, m_rcPrice.top, m_rcPrice.left - l.Lm, m_rcPrice.bottom},
            m_rcPrice, l.options, m_fYScale, m_lRangeMax, m_lRangeMin, 0, m_clrIndicator1,
            m_clrScaleText, static_cast<uint32_t>(m_pDataCell->m_nMultiplier), "",
            m_pDataCell->m_nDecimal, 0, &ticks, 1, &gridDrawn, 0, 0);
        return;
    }
    platform::ui::LogicalFont font = derived::LabelFont(l);
    font.charSet = 0;
    platform::ui::ScopedFont scopedFont(dc, font);
    const auto oldMode = dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    const auto oldColour = dc.setTextColor(m_clrScaleText);
    platform::ui::ScopedPen pen(dc, Pen::solid(m_clrIndicator1));
    std::vector<int32_t> ys;
    // A start above the area lets the topmost label pass the overlap test even when it sits close
    // to y = 0.
    int32_t lastBottom = -30;
    const auto multiplier = static_cast<uint32_t>(m_pDataCell->m_nMultiplier);
    // The bands have one more edge than their number. Three bands give upper[2], lower[2],
    // lower[1] and lower[0], from the top down. The first turn takes the upper array because
    // lower[bands] does not belong to a band.
    for (int32_t i = bands; i >= 0; --i) {
        const int32_t price = i == bands ? upper[bands - 1] : lower[i];
        const int32_t y = PriceY(price);
        // The edge is kept before the label is tested, so an edge whose label is left out for lack
        // of room still gets its line.
        ys.push_back(y);
        const std::string label =
            m_nScaleOpt[0] == 32 || m_nScaleOpt[0] == 8
                ? Gl_Format32String(m_nScaleOpt[4] * price, m_nScaleOpt[0], m_nScaleOpt[1],
                                    m_nScaleOpt[2], multiplier)
                : Gl_GetMaskedString(price, "", multiplier, m_pDataCell->m_nDecimal);
        const platform::ui::Size size = dc.textExtent(label);
        // A label is written only if its top is below the last written one's bottom. With a text
        // height of 12, an edge at y = 100 takes 94 to 106; an edge at 110 would start at 104 and
        // is skipped, one at 113 starts at 107 and is written.
        if (y + size.cy / 2 - size.cy > lastBottom) {
            lastBottom = y + size.cy / 2;
            const int32_t left = m_rcPrice.left;
            dc.drawText(label,
                        {left - size.cx - l.Lm - 8, y - size.cy / 2, left - l.Lm - 8, lastBottom},
                        platform::ui::TextFormat::Right | platform::ui::TextFormat::VCenter |
                            platform::ui::TextFormat::SingleLine);
        }
    }
    for (const int32_t y : ys) {
        dc.moveTo({m_rcPrice.left - l.Lm + 1, y});
        dc.lineTo({m_rcPrice.right + l.Rm, y});
    }
    if (l.options != nullptr && l.options->m_nIndicatorStyle[3] != 0 && m_pGridX != nullptr) {
        // Position 0 is passed over, so the first entry of the grid list draws no line.
        for (size_t i = 1; i < m_pGridX->size(); ++i) {
            const auto x = static_cast<int32_t>((*m_pGridX)[i]);
            dc.moveTo({x, m_rcPrice.bottom + l.G});
            dc.lineTo({x, m_rcPrice.top - l.Tm});
        }
    }
    dc.setTextColor(oldColour);
    dc.setBackgroundMode(oldMode);
}

void CMeamul::DrawBandBars(platform::ui::DrawingContext& dc) {
    const int32_t bands = BandCount();
    if (bands < kMeamulMinBars || m_pDataCell->GetDataCnt() < bands) {
        return;
    }
    const int32_t* upper = m_pDataCell->GetData()[0];
    const int32_t* lower = m_pDataCell->GetData()[1];
    const int32_t* share = m_pDataCell->GetData()[2];
    const int32_t* volume = m_pDataCell->GetData()[3];
    if (MeamulGap(upper[0])) {
        return;  // no bands were computed
    }
    int32_t maxShare = 0;
    for (int32_t b = 0; b < bands; ++b) {
        // Bars are scaled to the largest share and not to 100 percent, so the strongest band
        // always uses the full length available.
        if (!MeamulGap(share[b])) {
            maxShare = std::max(maxShare, share[b]);
        }
    }
    platform::ui::ScopedPen pen(dc, Pen::solid(0));
    platform::ui::ScopedBrush brush(dc, Brush::solid(m_AllProp.m_LineProps.m_Line[0].m_crLine));
    const auto oldMode = dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    // The shares are written beside their bars on the plot's background, light on a dark one
    // and dark on a light one (the record's fourth line colour, navy, vanished on the dark
    // canvas).
    const auto oldColour = dc.setTextColor(derived::TextColourOn(m_clrPlotBack));
    const int32_t width = m_rcPrice.right - m_rcPrice.left;
    // Each band starts at the y where the one before it ended, so rounding leaves no seams or
    // overlaps between the bars. This relies on the bands running from the lowest price upwards.
    int32_t bottomY = PriceY(lower[0]);
    for (int32_t b = 0; b < bands; ++b) {
        const int32_t topY = PriceY(std::max(upper[b], lower[b]));
        // Fifty pixels are held back for the label beside the longest bar. With a width of 450 and
        // a largest share of 2500, a share of 1250 gives 400 * 1250 / 2500 = 200 pixels. When all
        // shares are 0 the length is 0, which avoids the division.
        const int32_t length = maxShare == 0 ? 0
                                             : static_cast<int32_t>(static_cast<float>(width - 50) *
                                                                    static_cast<float>(share[b]) /
                                                                    static_cast<float>(maxShare));
        const int32_t barRight = m_rcPrice.left + length;
        if (length > 0) {
            dc.rectangle({m_rcPrice.left, topY, barRight, bottomY});
        }
        const std::string label = BandLabel(share[b], volume[b]);
        const platform::ui::Size size = dc.textExtent(label);
        // The label appears only if the band is taller than the text, so labels of narrow bands do
        // not run into each other. A band without a bar can still have one.
        if (bottomY - topY > size.cy) {
            dc.drawText(label, {barRight + 2, topY, barRight + 2 + size.cx, bottomY},
                        platform::ui::TextFormat::VCenter | platform::ui::TextFormat::SingleLine);
        }
        bottomY = topY;
    }
    dc.setTextColor(oldColour);
    dc.setBackgroundMode(oldMode);
}

void CMeamul::DrawCloseLine(platform::ui::DrawingContext& dc, CDataCell& series,
                            const DLINEPROP& line) {
    const int32_t n = series.m_nDataCnt;
    const int32_t* values = MeamulClose(series);
    if (n < 1 || values == nullptr) {
        return;
    }
    // An overlay may carry more decimal places than the price. With multipliers 100 and 10 the
    // ratio is 10, and a stored 12345 is placed as 1234. The inner limit prevents a division by
    // zero; the outer one leaves a series with a smaller multiplier unscaled.
    const int32_t ratio = std::max(1, series.m_nMultiplier / std::max(1, m_nPriceMultiplier));
    const float step = static_cast<float>(m_rcPrice.right - m_rcPrice.left) / static_cast<float>(n);
    const Pen pen = Pen::solid(line.m_crLine, line.m_nThickness);
    platform::ui::ScopedPen scoped(dc, pen);
    const auto y = [&](int32_t v) {
        return static_cast<int32_t>(static_cast<float>(m_rcPrice.bottom) -
                                    static_cast<float>(v / ratio - m_lRangeMin) * m_fYScale);
    };
    bool open = false;
    Point last{};
    // Slot 0 is the newest, so i runs down from the oldest while k counts the columns from the
    // left. A gap still uses up its column, which keeps the line aligned with the other series.
    for (int32_t i = n - 1, k = 0; i >= 0; --i, ++k) {
        const int32_t v = values[i];
        if (MeamulGap(v)) {
            open = false;
            continue;
        }
        const Point at{static_cast<int32_t>((static_cast<float>(k) + 0.5f) * step +
                                            static_cast<float>(m_rcPrice.left)),
                       y(v)};
        if (!open) {
            open = true;
            // If the oldest slot has a value, the line starts with a flat piece from the left edge
            // to that bar's centre. After a gap it starts at the new point and draws nothing until
            // the next value, so the gap stays open.
            last = i == n - 1 ? Point{m_rcPrice.left, at.y} : at;
            if (i != n - 1) {
                continue;
            }
        }
        if (line.m_nEffect != 0) {
            const int32_t dx = at.x - last.x;
            const float slope =
                dx == 0 ? 2.0f : static_cast<float>(at.y - last.y) / static_cast<float>(dx);
            // The shadow moves 2 pixels down under a flat piece and 2 pixels right beside a steep
            // one, because a shift along the line would be hidden by it. A vertical piece counts
            // as steep through the slope of 2. The shadow is drawn first so that the line covers
            // it.
            const Point shift = slope > -1.0f && slope < 1.0f ? Point{0, 2} : Point{2, 0};
            dc.selectPen(Pen::solid(kMeamulShadow));
            dc.moveTo({last.x + shift.x, last.y + shift.y});
            dc.lineTo({at.x + shift.x, at.y + shift.y});
            dc.selectPen(pen);
        }
        dc.moveTo(last);
        dc.lineTo(at);
        last = at;
    }
}

void CMeamul::DrawWick(int32_t x, int32_t yFrom, int32_t yTo, int32_t width,
                       platform::ui::DrawingContext& dc) {
    // A wick k pixels wide is k strokes about x: x, x + 1, x - 1, x + 2, x - 2.
    static constexpr int32_t kOffsets[5] = {0, 1, -1, 2, -2};
    for (int32_t k = 0; k < std::clamp(width, 1, 5); ++k) {
        dc.moveTo({x + kOffsets[k], yFrom});
        dc.lineTo({x + kOffsets[k], yTo});
    }
}

CMeamul::CandleShape CMeamul::ShapeCandle(int32_t x0, int32_t x1) {
    CandleShape c{x0, x1, 1, 0};
    const int32_t w = x1 - x0;
    // Wide candles give up a tenth on each side and get a thicker wick. From 0 to 40 the body
    // becomes 4 to 36 with a wick of 5; from 0 to 12 it becomes 1 to 11 with a wick of 3.
    if (w > 10) {
        c.left += w / 10;
        c.right -= w / 10;
        c.wick = w > 30 ? 5 : 3;
    } else if (w > 5 && w % 2 == 1) {
        ++c.left;
        --c.right;
    }
    // The width counted with both ends is made even by giving up the right pixel. The body from 1
    // to 11 has 11 columns and becomes 1 to 10, which puts the wick at x = 5.
    if ((c.right - c.left + 1) % 2 == 1) {
        --c.right;
    }
    c.x = (c.left + c.right) / 2;
    return c;
}

void CMeamul::DrawExtremeMark(platform::ui::DrawingContext& dc, Rect area, int32_t x, int32_t y,
                              const std::string& price, const std::string& date, int32_t low,
                              COLORREF colour) {
    const std::string text = price + "(" + date + ")";
    // The size is taken in the font selected before the mark's own.
    const platform::ui::Size size = dc.textExtent(text);
    derived::DerivedLayout l;
    derived::MakeLayout(m_pDataCell.get(), {}, l);
    platform::ui::LogicalFont font = derived::LabelFont(l);
    font.charSet = 0;
    platform::ui::ScopedFont scopedFont(dc, font);
    const auto oldMode = dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    const auto oldColour = dc.setTextColor(colour);
    // The text stands right of the mark, or left of it when it would cross the area's right edge.
    const int32_t left = x + 5 + size.cx > area.right ? x - size.cx : x + 5;
    const int32_t top = low != 0 ? y + 2 + l.G - size.cy : y - 7;
    dc.textOut({left, top}, text);
    dc.setTextColor(oldColour);
    dc.setBackgroundMode(oldMode);
}

void CMeamul::DrawCandles(platform::ui::DrawingContext& dc) {
    // The four arrays are read as open, high, low and close without a check, so the caller must
    // have tested the array count.
    CDataCell& source = *m_pDataCell->m_pSrcCell1;
    const int32_t n = source.m_nDataCnt;
    int32_t* const* data = source.GetData();
    const int32_t* open = data[0];
    const int32_t* high = data[1];
    const int32_t* low = data[2];
    const int32_t* close = data[3];
    const int32_t width = m_rcPrice.right - m_rcPrice.left;
    const float step =
        n > 0 ? static_cast<float>(width) / static_cast<float>(n) : static_cast<float>(width);
    const DJAPANPROP& candle = m_AllProp.m_JapanProp;
    m_clrCandleUp = candle.m_crUp;
    m_clrCandleDown = candle.m_crDown;
    const int32_t hiAll = source.m_lMax[1];
    const int32_t loAll = source.m_lMin[2];
    const auto y = [&](int32_t p) {
        // The half pixel rounds to the nearest row, while PriceY and the close line cut the
        // fraction off. The same price can therefore differ by one row between them.
        return static_cast<int32_t>(static_cast<float>(m_rcPrice.bottom) -
                                    static_cast<float>(p - m_lRangeMin) * m_fYScale + 0.5f);
    };
    const CTimeDataCell* axis = source.GetTimeDataCell();
    const auto dateText = [&](int32_t slot) -> std::string {
        if (axis == nullptr || axis->GetTimeData() == nullptr) {
            return {};
        }
        const int32_t t = axis->GetTimeData()[slot];
        // These two values stand for no time of day and must be caught before GetDayString is
        // asked to format them.
        if (t == CTimeDataCell::kNoTimeOfDay1 || t == CTimeDataCell::kNoTimeOfDay2) {
            return "MarketClose";
        }
        return GetDayString(t, axis->GetTimeKind());
    };
    const auto priceText = [&](int32_t p) {
        return Gl_GetMaskedString(p, source.m_strUnit, static_cast<uint32_t>(source.m_nMultiplier),
                                  source.m_nDecimal);
    };
    int32_t candleWidth = -1;
    bool highMarked = false;
    bool lowMarked = false;
    platform::ui::ScopedPen scoped(dc, Pen::solid(m_clrCandleUp));
    platform::ui::ScopedBrush scopedBrush(dc, Brush::solid(m_clrCandleUp));
    for (int32_t j = 0; j < n; ++j) {
        const int32_t i = n - 1 - j;
        // A bar with any of its four prices missing is skipped, but its column stays empty instead
        // of closing up.
        if (open[i] == 99999999 || high[i] == 99999999 || low[i] == 99999999 ||
            close[i] == 99999999) {
            continue;
        }
        const auto x0 =
            static_cast<int32_t>(static_cast<float>(j) * step + static_cast<float>(m_rcPrice.left));
        // The width is fixed by the first candle drawn and reused for the rest. With a step of 7.6
        // the columns would otherwise be 7 or 8 pixels wide in turn, and the bodies would change
        // shape with them.
        if (candleWidth < 0) {
            candleWidth = static_cast<int32_t>(static_cast<float>(j + 1) * step +
                                               static_cast<float>(m_rcPrice.left)) -
                          x0;
        }
        const CandleShape c = ShapeCandle(x0, x0 + candleWidth);
        const int32_t yOpen = y(open[i]);
        const int32_t yHigh = y(high[i]);
        const int32_t yLow = y(low[i]);
        const int32_t yClose = y(close[i]);
        if (open[i] < close[i]) {
            dc.selectPen(Pen::solid(m_clrCandleUp));
            // A rising body has the close at its top. The lower edge is kept at least one row
            // below it, so open and close that round to the same row still show a body.
            const Rect body{c.left, yClose, c.right, std::max(yOpen, yClose + 1)};
            if (candle.m_nUpFill != 0) {
                dc.fillRect(body, m_clrCandleUp);
            } else {
                dc.frameRect(body, m_clrCandleUp);
            }
            // The two wicks run only outside the body, from the open to the low and from the high
            // to the close, so a body that is only framed stays empty inside.
            DrawWick(c.x, yOpen, yLow, c.wick, dc);
            DrawWick(c.x, yHigh, yClose, c.wick, dc);
        } else if (open[i] > close[i]) {
            dc.selectPen(Pen::solid(m_clrCandleDown));
            const Rect body{c.left, yOpen, c.right, std::max(yClose + 1, yOpen + 1)};
            if (candle.m_nDownFill != 0) {
                dc.fillRect(body, m_clrCandleDown);
            } else {
                dc.frameRect(body, m_clrCandleDown);
            }
            DrawWick(c.x, yOpen, yHigh, c.wick, dc);
            DrawWick(c.x, yLow, yClose, c.wick, dc);
        } else {
            // A doji: its bar in the colour of the move from the older bar's close.
            const bool rose = i + 1 < n && close[i + 1] != 99999999 && close[i] > close[i + 1];
            dc.selectPen(Pen::solid(rose ? m_clrCandleUp : m_clrCandleDown));
            dc.moveTo({c.left, yOpen});
            dc.lineTo({c.right, yOpen});
            DrawWick(c.x, yHigh, yLow, c.wick, dc);
        }
        // The highest high and the lowest low are marked once each, on the oldest candle that
        // reaches them; a candle holding both carries only the high mark.
        const int32_t markX = x0 + candleWidth / 2;
        if (!highMarked && high[i] == hiAll) {
            highMarked = true;
            DrawExtremeMark(dc, m_rcPrice, markX, yHigh, priceText(high[i]), dateText(i), 0,
                            m_clrCandleUp);
        } else if (!lowMarked && low[i] == loAll) {
            lowMarked = true;
            DrawExtremeMark(dc, m_rcPrice, markX, yLow, priceText(low[i]), dateText(i), 1,
                            m_clrCandleDown);
        }
    }
}

void CMeamul::DrawLegend(platform::ui::DrawingContext& dc, const DLINEPROPS& lines,
                         Point& position) {
    derived::DerivedLayout l;
    derived::MakeLayout(m_pDataCell.get(), {}, l);
    platform::ui::LogicalFont font = derived::LabelFont(l);
    font.face = "VIVadi";
    font.pitchAndFamily = 0x20;
    platform::ui::ScopedFont scopedFont(dc, font);
    const auto oldMode = dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    const auto oldColour = dc.textColor();
    // At least one line is looked at even if the record's count is 0, and a count that is too
    // large cannot run past the array.
    const int32_t count = std::clamp(lines.m_nLineCnt, 1, DLINEPROPS::kMaxLines);
    for (int32_t k = 0; k < count; ++k) {
        const DLINEPROP& line = lines.m_Line[static_cast<size_t>(k)];
        if (line.m_strName.empty()) {
            continue;
        }
        // The first named line sets the start of the legend. Every later one, including those of
        // the next overlay, moves on 20 pixels from the end of the text before it.
        if (position.x == 0) {
            position = {m_rcPrice.left + 1, m_rcPrice.top - 10};
        } else {
            position.x += 20;
        }
        const platform::ui::Size size = dc.textExtent(line.m_strName);
        // An entry needs 19 pixels for its colour sample and gap, plus its text. If that crosses
        // the right edge, the entry goes to the start of a new row, text height less 10 pixels
        // further down.
        if (position.x + 19 + size.cx > m_rcPrice.right) {
            position = {m_rcPrice.left + 1, position.y + size.cy - 10};
        }
        dc.fillRect({position.x, position.y + size.cy / 2 - 2, position.x + 14,
                     position.y + size.cy / 2 + 2},
                    line.m_crLine);
        dc.setTextColor(line.m_crLine);
        dc.textOut({position.x + 19, position.y}, line.m_strName);
        position.x += 19 + size.cx;
    }
    dc.setTextColor(oldColour);
    dc.setBackgroundMode(oldMode);
}

void CMeamul::DrawVolumeArea(platform::ui::DrawingContext& dc) {
    CDataCell* volume = m_pVolumeCell;
    if (volume == nullptr) {
        return;
    }
    Rect area = m_rcVolume;
    area.right -= 1;
    const int32_t n = volume->m_nDataCnt;
    const int32_t maxVol = n > 0 ? volume->GetMax(1, n, 0) : 0;
    // A maximum of 0 or less would make the scale below meaningless or divide by zero, and
    // 2147483647 is one of the gap values, so nothing is drawn at all, not even the scale.
    if (maxVol <= 0 || maxVol == 2147483647) {
        return;
    }
    // Volume is measured from 0 and not from its smallest value, so the heights of the bars can be
    // compared directly.
    const float yscale = static_cast<float>(area.bottom - area.top) / static_cast<float>(maxVol);
    {
        CIndex scale;
        scale.m_nFormatKind = m_nScaleOpt[0];
        scale.m_nFraction1 = m_nScaleOpt[1];
        scale.m_nFraction2 = m_nScaleOpt[2];
        scale.m_nMultiplier = m_nScaleOpt[4];
        int32_t gridDrawn = 0;
        scale.DrawIndex(&dc, m_rcVolumeScale, area, m_pDataCell->GetPropSavePlace(), yscale, maxVol,
                        0, 0, m_clrIndicator1, m_clrIndicator2,
                        static_cast<uint32_t>(volume->m_nMultiplier), volume->m_strUnit,
                        volume->m_nDecimal, m_nIndicatorOption, m_pGridX, 1, &gridDrawn, 0, 0);
    }
    const int32_t* values = MeamulClose(*volume);
    if (values == nullptr) {
        return;
    }
    const float step = static_cast<float>(area.right - area.left) / static_cast<float>(n);
    const COLORREF colour = m_AllProp.m_BarProp.m_crBar;
    platform::ui::ScopedPen pen(dc, Pen::solid(colour));
    // Bars need more than 4 pixels each on average. With an area 400 wide, 99 bars are drawn as
    // blocks and 100 as single strokes.
    const bool bars = area.right - area.left > 4 * n;
    for (int32_t i = n - 1, k = 0; i >= 0; --i, ++k) {
        const int32_t v = values[i];
        // A zero volume is left out like a gap; otherwise it would still draw the raised top of a
        // bar with no height.
        if (MeamulGap(v) || v == 0) {
            continue;
        }
        const auto x0 =
            static_cast<int32_t>(static_cast<float>(k) * step + static_cast<float>(area.left));
        // The right edge uses the same formula as the next column's left edge, so neighbouring
        // columns meet exactly after rounding.
        const auto x1 =
            static_cast<int32_t>(static_cast<float>(k + 1) * step + static_cast<float>(area.left));
        const auto y =
            static_cast<int32_t>(static_cast<float>(area.bottom) - static_cast<float>(v) * yscale);
        if (bars) {
            DrawBar3D(dc, {x0, y, x1, area.bottom}, colour, m_AllProp.m_BarProp.m_n3D);
        } else {
            dc.moveTo({(x0 + x1) / 2, y});
            dc.lineTo({(x0 + x1) / 2, area.bottom});
        }
    }
}

int32_t CMeamul::GetSearchInfo(CSearchDataList* rows, Point pt, Rect /*rc*/) {
    // The search relies on the range and the price rectangle stored by the last DrawChart and
    // ignores the rectangle passed in. A chart whose price part was not drawn has a range of 0 and
    // gives no rows.
    if (rows == nullptr || m_pDataCell == nullptr || m_lRange == 0) {
        return 0;
    }
    const int32_t bands = BandCount();
    if (bands < 1 || m_pDataCell->GetDataCnt() < bands) {
        return 0;
    }
    const int32_t* upper = m_pDataCell->GetData()[0];
    const int32_t* lower = m_pDataCell->GetData()[1];
    const int32_t* share = m_pDataCell->GetData()[2];
    for (int32_t b = 0; b < bands; ++b) {
        if (MeamulGap(upper[b]) || MeamulGap(lower[b])) {
            continue;
        }
        // Both edges count as inside, so a cursor exactly on a shared edge matches two bands. The
        // first match ends the search, which makes it the band with the smaller index.
        if (pt.y < PriceY(upper[b]) || pt.y > PriceY(lower[b])) {
            continue;
        }
        const auto row = [&](const char* label, int32_t value, int32_t unit, int32_t decimals,
                             int32_t kind) {
            auto data = std::make_unique<CSearchData>();
            data->SetLabel(label);
            data->value = value;
            data->unit = unit;
            data->decimals = decimals;
            data->dataKind = kind;
            data->formatKind = m_nScaleOpt[0];
            data->fractionParam1 = m_nScaleOpt[1];
            data->fractionParam2 = m_nScaleOpt[2];
            data->multiplier = m_nScaleOpt[4];
            rows->push_back(std::move(data));
        };
        row("価格帯下限", lower[b], m_pDataCell->m_nMultiplier, m_pDataCell->m_nDecimal, 7);
        row("価格帯上限", upper[b], m_pDataCell->m_nMultiplier, m_pDataCell->m_nDecimal, 7);
        // A unit of 1 with 2 decimals fits the share's hundredths of a percent, so 1234 is shown
        // as 12.34. The prices above use the series' own multiplier and decimals instead.
        row("出来高比率", share[b], 1, 2, 1);
        return 0;
    }
    return 0;
}

int32_t CMeamul::DoDlgProp() {
    if (m_pDataCell == nullptr) {
        return 0;
    }
    // The dialog edits copies, and they are written back only after OK. The new parameters must be
    // in the series before ChangeData runs, as the bands are recalculated from it.
    DMeamulSet members;
    members.m_Param = m_pDataCell->m_Param;
    members.m_AllProp = m_AllProp;
    if (CurrentChartDialogs().DoModal(chartdialogs::kMeamulSet, members) != chartdialogs::kIdOk) {
        return 0;
    }
    m_pDataCell->m_Param = members.m_Param;
    m_AllProp = members.m_AllProp;
    ChangeData();
    return 1;
}
