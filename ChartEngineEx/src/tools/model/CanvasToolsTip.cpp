// The value tips of a horizontal line being drawn or dragged: the pointer's row read on the
// pane's left and right price scales, shown beside the two scales.

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/text/ChartTexts.h"

using platform::ui::Point;
using platform::ui::Rect;

// Reads the pointer's row on the pane's left and right scales and shows the two values in
// one-pixel-high tips at the chart's edges. Old tips are hidden first, so a null pane or a pointer
// off the canvas ends with none requested.
void CCanvasBase::ToolTipHrizontalTrendLine(Point pt, CRegionCanvas* pane) {
    HideValueTips();
    if (pane == nullptr || !PointerOverCanvas(pt)) {
        return;
    }
    int32_t leftMultiplier = 1;
    int32_t leftFormat = 0;
    const int32_t left = pane->GetLPriceFromY(pt.y, leftMultiplier, leftFormat);
    int32_t multiplier = 1;
    int32_t format = 0;
    const int32_t right = pane->GetPriceFromY(pt.y, multiplier, format);
    int32_t kind = 0;
    int32_t width = 0;
    int32_t decimals = 0;
    int32_t keyMultiplier = 1;
    pane->GetRegionMainKey(kind, width, decimals, keyMultiplier);
    const auto text = [&](int32_t value) {
        if (kind == 8 || kind == 32) {
            // The product is taken in 64 bits and held to plus or minus 2147483647 before
            // narrowing: 30000000 with a keyMultiplier of 100 gives 3000000000, which becomes
            // 2147483647 instead of wrapping.
            const int64_t scaled = static_cast<int64_t>(value) * keyMultiplier;
            const int32_t v = scaled > 2147483647    ? 2147483647
                              : scaled < -2147483647 ? -2147483647
                                                     : static_cast<int32_t>(scaled);
            return Gl_Format32String(v, kind, width, decimals, static_cast<uint32_t>(format));
        }
        return Gl_GetMaskedString(value, "", static_cast<uint32_t>(multiplier), format);
    };
    const Rect& c = m_rcChart;
    const int32_t lg = m_Properties.m_nLeftIndexGap;
    const int32_t rg = m_Properties.m_nRightIndexGap;
    // With c.left 10, a left gap of 5 and LeftWidth(1) of 60, the left tip spans x 10 to 65.
    ShowValueTip(0, {c.left, pt.y, c.left - lg + LeftWidth(1), pt.y + 1}, text(left), 1);
    ShowValueTip(1, {c.right - RightWidth() + rg, pt.y, c.right, pt.y + 1}, text(right), 0);
}
