#pragma once
// CBaseLine: the base lines and shaded zones of a series, a style base of the series object
// (CDrawObject). Up to four horizontal levels with their colours, widths and labels, and the zones
// where one of the series' lines runs above the upper or below the lower level. The levels and
// colours live in the DBASELINE of the owner's style record.
//
// Rules:
// - A level v (displayed units) sits at y = trunc(b - (v * mask - min) * s): b the pane's bottom
//   and s the owner's y scale, or b the top and s negated upside down. Nothing is drawn or hit
//   while the owner's range is unset (its minimum or maximum 2147483647 / -2147483648).
// - Selection marks are drawn in exclusive-or mode, so a second drawing removes them.
// - A hit within 4 pixels of a line selects the first such line (owner's part 1000 + i).
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {
class DrawingContext;
struct Brush;
}  // namespace platform::ui

#pragma GCC visibility push(default)

class CDrawObject;

class CBaseLine {
public:
    CBaseLine() = default;
    CBaseLine(const CBaseLine&) = default;
    CBaseLine& operator=(const CBaseLine&) = default;
    virtual ~CBaseLine() = default;

    void SetBaseLineInit(CDrawObject* owner) { m_pOwner = owner; }
    CDrawObject* GetDrawObject() const { return m_pOwner; }

    // The base lines; their names come after the series (DrawBaseLineLabels), on boxes of the
    // chart's ground, so no line of the series crosses them.
    void DrawBaseLine(const platform::ui::Rect& pane, platform::ui::DrawingContext* dc,
                      int32_t log);
    void DrawBaseLineLabels(const platform::ui::Rect& pane, platform::ui::DrawingContext* dc,
                            uint32_t ground);
    void ActivateBaseLine(platform::ui::DrawingContext* dc, const platform::ui::Rect& pane,
                          int32_t log);
    // 1 and the line selected when pt is within 4 pixels of a line, else 0.
    int32_t IsSelectedBaseLine(const platform::ui::Rect& pane, platform::ui::Point pt, int32_t log);
    // Shades the zones: 0 when the volume-proportional layout is on without its time axis, else 1.
    int32_t DrawBullBear(const platform::ui::Rect& pane, platform::ui::DrawingContext* dc);
    // Fills the polygon of the points (alternate rule) with the brush and empties the list.
    static void FillRect(platform::ui::DrawingContext* dc, std::vector<platform::ui::Point>& points,
                         const platform::ui::Brush& brush);
    // The point at height y on the line through a and b; a's x when a and b are level.
    static platform::ui::Point GetCrossPoint(platform::ui::Point a, platform::ui::Point b,
                                             int32_t y);

private:
    bool RangeValid() const;
    // The row of a level in displayed units.
    int32_t LevelRow(const platform::ui::Rect& pane, float level) const;

    CDrawObject* m_pOwner = nullptr;
};

#pragma GCC visibility pop
