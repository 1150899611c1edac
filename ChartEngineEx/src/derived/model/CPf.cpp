// The point-and-figure chart: the left price scale, an information block with the reversal count
// and the box size, the X and O columns and the date of the first mark; the data window answers
// the column under the cursor from the same column walk.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ChartEngineEx/derived/DerivedCharts.h"
#include "ChartEngineEx/derived/DerivedFrame.h"
#include "ChartEngineEx/derived/DerivedWalks.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/DerivedPages.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/text/ChartTexts.h"

using platform::ui::Brush;
using platform::ui::Pen;
using platform::ui::Point;
using platform::ui::Rect;

void CPf::SetPfInfo(int32_t reversal, int32_t boxSize) {
    m_nReversal = reversal;
    m_nBoxSize = boxSize;
}

int32_t CPf::DrawChart(Rect rc, platform::ui::DrawingContext* dc) {
    derived::DerivedLayout l;
    if (dc == nullptr || !derived::MakeLayout(m_pDataCell.get(), rc, l)) {
        return 0;
    }
    derived::DrawFrame(*dc, rc, l, rc.top - 7);
    if (l.hi == l.lo) {
        return 0;
    }
    derived::DrawScales(*dc, l, m_nScaleOpt, m_clrIndicator1, m_clrIndicator2, m_nIndicatorOption,
                        false);
    // A box setting of 0 asks for the automatic box: one that reads whole in the pair's
    // decimals and leaves the history a readable number of columns.
    const int32_t box =
        m_nBoxSize > 0 ? m_nBoxSize
                       : derived::PointFigureReadableBox(
                             l.close, l.count, l.newest, l.hi, l.lo, m_nReversal,
                             derived::PriceStep(l.source->m_nMultiplier, l.source->m_nDecimal));
    m_nBox = box;
    m_nBoxSize = box;
    const std::vector<derived::PointFigureColumn> columns =
        derived::PointFigureColumns(l.close, l.count, l.newest, box, m_nReversal);
    m_nColumnCnt = derived::PointFigureWidths(static_cast<int32_t>(columns.size()));
    const auto cw =
        static_cast<int32_t>(static_cast<float>(l.Rt - l.L) / static_cast<float>(m_nColumnCnt));
    const int64_t range = static_cast<int64_t>(l.hi) - l.lo;
    const auto bh = static_cast<int32_t>(
        static_cast<float>(static_cast<int64_t>(box) * (l.B - l.Tp)) / static_cast<float>(range));
    const auto y = [&](int64_t v) {
        return l.B -
               static_cast<int32_t>(static_cast<float>(v - l.lo) * static_cast<float>(l.B - l.Tp) /
                                    static_cast<float>(range));
    };

    platform::ui::LogicalFont font = derived::LabelFont(l);
    font.charSet = 0;
    platform::ui::ScopedFont scopedFont(*dc, font);
    const auto oldMode = dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    // The information block and the date are written in the price scales' label colour, which
    // the chart window's theme sets, so they read on a dark canvas as well as on a light one
    // (the second indicator colour is a grid colour: dark grey on the dark canvas).
    const auto oldColour =
        dc->setTextColor(l.options != nullptr ? l.options->m_crIndex : m_clrIndicator2);
    {
        const platform::ui::Size extent = dc->textExtent("轉換間数");
        // 15 pixels right of the plot, moved left as far as needed to stay inside the right
        // scale's area.
        const int32_t width = extent.cx + 5;
        const int32_t left = std::min(l.Rt + 15, l.Rt + l.R - width);
        Rect line{left, l.Tp, left + width, l.Tp + extent.cy};
        char reversal[16];
        std::snprintf(reversal, sizeof reversal, "%2d", m_nReversal);
        const uint32_t multiplier = static_cast<uint32_t>(l.source->m_nMultiplier);
        const std::string boxText =
            m_nScaleOpt[0] == 32 || m_nScaleOpt[0] == 8
                ? Gl_Format32String(m_nScaleOpt[4] * box, m_nScaleOpt[0], m_nScaleOpt[1],
                                    m_nScaleOpt[2], multiplier)
                : Gl_GetMaskedString(box, "", multiplier, l.source->m_nDecimal);
        for (const std::string& text :
             {std::string("轉換間数"), std::string(reversal), std::string("枠値"), boxText}) {
            dc->drawText(text, line, platform::ui::TextFormat::Right);
            line.top += extent.cy;
            line.bottom += extent.cy;
        }
    }
    const Pen xPen = Pen::solid(m_AllProp.m_JapanProp.m_crUp);
    const Pen oPen = Pen::solid(m_AllProp.m_JapanProp.m_crDown);
    platform::ui::ScopedPen scopedPen(*dc, xPen);
    platform::ui::ScopedBrush scopedBrush(*dc, Brush::solid(m_AllProp.m_JapanProp.m_crDown));
    bool marked = false;
    int32_t markSlot = 0;
    Point markAt{};
    int32_t x0 = l.L;
    for (size_t c = 0; c < columns.size(); ++c, x0 += cw) {
        const derived::PointFigureColumn& column = columns[c];
        if (column.low > column.high) {
            continue;
        }
        dc->selectPen(column.rising ? xPen : oPen);
        for (int64_t p = column.low; p <= column.high; p += box) {
            if (column.rising) {
                const int32_t bottom = y(p);
                dc->moveTo({x0, bottom});
                dc->lineTo({x0 + cw, bottom - bh});
                dc->moveTo({x0, bottom - bh});
                dc->lineTo({x0 + cw, bottom});
            } else {
                const int32_t top = y(p + box);
                dc->ellipse({x0, top, x0 + cw, top + bh});
            }
        }
        if (!marked) {
            marked = true;
            markSlot = c == 0 ? column.lastSlot : column.firstSlot;
            markAt = {x0 + 5, column.rising ? y(column.low) : y(column.high + box) + 12};
        }
    }
    if (marked && m_pTimeData != nullptr) {
        dc->setTextColor(derived::TextColourOn(m_clrPlotBack));  // on the plot's background
        const int32_t t = m_pTimeData[markSlot];
        char date[40];
        std::snprintf(date, sizeof date, "%2d/%d/%d", t / 10000, t % 10000 / 100, t % 100);
        dc->textOut(markAt, date);
    }
    dc->setTextColor(oldColour);
    dc->setBackgroundMode(oldMode);
    return 1;
}

int32_t CPf::GetSearchInfo(CSearchDataList* rows, Point pt, Rect rc) {
    derived::DerivedLayout l;
    if (rows == nullptr || !derived::MakeLayout(m_pDataCell.get(), rc, l)) {
        return 0;
    }
    if (l.hi == l.lo || m_nBox < 1) {
        return -1;
    }
    // The columns of the last drawing, from the same walk.
    const std::vector<derived::PointFigureColumn> columns =
        derived::PointFigureColumns(l.close, l.count, l.newest, m_nBox, m_nReversal);
    const int32_t x0 = rc.left - 6 + l.W;
    const auto cw = static_cast<int32_t>(static_cast<float>(rc.right - x0 - l.R - 6) /
                                         static_cast<float>(m_nColumnCnt));
    if (cw <= 0 || pt.x < x0) {
        return -1;
    }
    const auto c = static_cast<size_t>((pt.x - x0) / cw);
    if (c >= columns.size()) {
        return -1;
    }
    const derived::PointFigureColumn& column = columns[c];
    const int32_t slot = column.lastSlot;
    if (slot < 0 || slot >= l.count) {
        return -1;
    }
    auto date = std::make_unique<CSearchData>();
    date->SetLabel("PF日付");
    date->value = m_pTimeData != nullptr ? m_pTimeData[slot] : 0;
    date->timeKind = m_nTimeKind;
    rows->push_back(std::move(date));
    auto price = std::make_unique<CSearchData>();
    price->SetLabel(column.rising ? "上昇点" : "下落点");
    price->value = l.close[slot];
    price->unit = l.source->m_nMultiplier;
    price->decimals = l.source->m_nDecimal;
    price->dataKind = 7;
    price->formatKind = m_nScaleOpt[0];
    price->fractionParam1 = m_nScaleOpt[1];
    price->fractionParam2 = m_nScaleOpt[2];
    price->multiplier = m_nScaleOpt[4];
    rows->push_back(std::move(price));
    return slot;
}

DALLPROPNPARAM CPf::GetAllPropNParam() {
    if (m_pDataCell != nullptr) {
        m_pDataCell->m_Param.m_nValue[0] = m_nReversal;
        m_pDataCell->m_Param.m_nValue[1] = 0;
    }
    return CDerivedChart::GetAllPropNParam();
}

int32_t CPf::DoDlgProp() {
    DPFSet members;
    members.m_nChangeCnt = m_nReversal;
    members.m_nUnit = m_nBoxSize;
    members.m_AllProp = m_AllProp;
    if (CurrentChartDialogs().DoModal(chartdialogs::kPfSet, members) != chartdialogs::kIdOk) {
        return 0;
    }
    m_nReversal = members.m_nChangeCnt;
    m_nBoxSize = members.m_nUnit;
    m_AllProp = members.m_AllProp;
    return 1;
}
