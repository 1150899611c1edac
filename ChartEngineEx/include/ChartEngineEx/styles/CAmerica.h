#pragma once
// CAmerica: the OHLC bar style of a series (chart style id 2): a stroke from the high to the low
// of every bar and a tick to the right at the close, with selection squares and a hit test.
//
// Rules:
// - Every bar is as wide (w) as the first one drawn. Strokes are 1 pixel wide for w 6-10, 2 for
//   15-19, 3 from 20 on and 1 otherwise; extra strokes lie 1 and 2 pixels left of (or above)
//   the first. The close tick ends at x1 - trunc(w / 4).
// - Each bar shows its own signal mark and its corporate-action mark.
// - A bar with a high, low or close of 99999999 is skipped, as is the newest bar before its
//   first update.
//
// Layer: model. Qt-free, built into ChartEngineEx-base; draws only through DrawingContext.

#include <cstdint>

#include "platform/ui/DrawingContext.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

class CDrawObject;

class CAmerica {
public:
    CAmerica() = default;
    CAmerica(const CAmerica&) = default;
    CAmerica& operator=(const CAmerica&) = default;
    virtual ~CAmerica() = default;

    void SetAmericaInit(CDrawObject* owner) { m_pDrawObject = owner; }
    CDrawObject* GetDrawObject() const { return m_pDrawObject; }

    void DrawAmerica(const platform::ui::Rect& pane, platform::ui::DrawingContext* dc);
    // One stroke n pixels wide in the selected pen.
    static void DrawAmericaLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t n,
                                platform::ui::DrawingContext* dc);
    void ActivateAmerica(platform::ui::DrawingContext* dc, const platform::ui::Rect& pane);
    // 0 no hit, 1 the bar, 2 its corporate-action mark.
    int32_t IsSelectedAmerica(const platform::ui::Rect& pane, platform::ui::Point pt);

    static int32_t StrokeWidth(int32_t w);

private:
    int32_t RightValue(int32_t k) const;

    CDrawObject* m_pDrawObject = nullptr;
};

#pragma GCC visibility pop
