// The cross cursor: two lines through the pointer across the plot area, drawn with XOR on the
// window's front image so that drawing them again removes them; the picture is never recomposed
// for it.

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "platform/ui/DrawingContext.h"

using platform::ui::Point;
using platform::ui::Rect;

void CCanvasBase::SetChartCrossCursor(int32_t on) {
    m_bCrossCursor = on;
    BarSetButtonState(2007, on);
}

Rect CCanvasBase::CrossArea(int32_t area) const {
    const Rect& c = m_rcChart;
    const int32_t w = LeftWidth(1);
    const int32_t rw = RightWidth();
    const int32_t lg = m_Properties.m_nLeftIndexGap;
    const int32_t rg = m_Properties.m_nRightIndexGap;
    if (area == 2) {
        return {c.right + w - lg, c.top, 2 * c.right - c.left - rw + rg, c.bottom};
    }
    return {c.left + w - lg, c.top + m_Properties.m_nTopMargin, c.right + rg - rw, c.bottom};
}

void CCanvasBase::DrawCrossCursor(Point pt, int32_t tips, int32_t area) {
    if (m_bCrossCursor == 0 || area <= 0) {
        return;
    }
    if (tips == 0) {
        HideValueTips();
    }
    platform::ui::DrawingContext* dc = CrossContext();
    if (dc == nullptr) {
        return;
    }
    const Rect& c = m_rcChart;
    const bool second = area % 2 == 0;
    const int32_t xl = second ? c.right : c.left;
    const int32_t xr = second ? 2 * c.right - c.left : c.right;
    const int32_t lg = m_Properties.m_nLeftIndexGap;
    const int32_t rg = m_Properties.m_nRightIndexGap;
    const Point h0{xl - lg + LeftWidth(1), pt.y};
    const Point h1{xr - RightWidth() + rg, pt.y};
    const Point v0{pt.x, c.top};
    const Point v1{pt.x, c.bottom};
    platform::ui::ScopedRasterOp rop(*dc, platform::ui::RasterOp::XorPen);
    const Point saved = dc->currentPosition();
    // A white XOR pen: every pixel under the lines is inverted once.
    {
        platform::ui::ScopedPen pen(*dc,
                                    platform::ui::Pen::solid(platform::ui::Rgb(255, 255, 255)));
        dc->moveTo(h0);
        dc->lineTo(h1);
        dc->moveTo(v0);
        dc->lineTo(v1);
    }
    dc->moveTo(saved);
    CrossFlush({h0.x, pt.y, h1.x + 1, pt.y + 1});
    CrossFlush({pt.x, c.top, pt.x + 1, c.bottom + 1});
    // The values under the pointer on both price scales and the time axis (areas 3 and 4 are
    // the lines only).
    if (tips != 1 || area > 2) {
        return;
    }
    // The tips of the cross before stay up until here and are replaced in place; those this
    // cross has none for are taken down.
    CrossTips texts;
    if (!PointerOverCanvas(pt) || !MakeCrossTips(pt, area, &texts) || !ChartActive()) {
        HideValueTips();
        return;
    }
    m_CrossTips = texts;
    if (!texts.time.empty()) {
        ShowValueTip(2, texts.timeRect, texts.time, 2);
    } else {
        ShowValueTip(2, {}, {}, 2);
    }
    ShowValueTip(0, texts.leftRect, texts.left, 1);
    ShowValueTip(1, texts.rightRect, texts.right, 0);
}

void CCanvasBase::CrossOnMove(Point pt) {
    if ((m_bCrossCursor == 0 && !m_Properties.m_bSimpleMode) || pt == m_ptCross) {
        return;
    }
    const bool hadCross = m_ptCross.x > 0 && m_ptCross.y > 0;
    if (CrossArea(1).contains(pt)) {
        m_nCrossArea = 1;
    } else if (m_nDisplayStyle == 1 && CrossArea(2).contains(pt)) {
        m_nCrossArea = 2;
    } else {
        m_nCrossArea = 0;
    }
    if (m_nCrossArea == 0) {
        if (hadCross) {
            m_ptCross = {-1, -1};
            Invalidate();
            m_bCrossOut = 1;
        }
        return;
    }
    if (hadCross) {
        // Removed with the extent it was drawn with, even when the pointer changed views; only
        // the lines (the area beyond 2), the tips go with the new cross.
        DrawCrossCursor(m_ptCross, 1, m_nCrossDrawnArea + 2);
    }
    const int32_t tips = m_bViewDragging == 0 && m_bExclusive == 0 ? 1 : 0;
    DrawCrossCursor(pt, tips, m_nCrossArea);
    m_nCrossDrawnArea = m_nCrossArea;
    m_ptCross = pt;
    m_bCrossOut = 0;
}
