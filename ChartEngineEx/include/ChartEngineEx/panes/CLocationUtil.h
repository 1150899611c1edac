#pragma once
// CLocationUtil: conversions between a pane's pixels and its data, shared by the pane, the
// drawing tools and the scale pass: a pixel column and a bar index, a pixel row and a value, on
// linear or logarithmic scales, on normal or upside-down panes, with bars of equal width or with
// individual widths (the volume-proportional layouts, where each bar has its own edges).
//
// Rules:
// - Bars: first is the first bar shown, spacing the pixels per bar. With individual widths the
//   edge arrays (not owned) run in the series' array order, newest bar first, and hold each
//   bar's x relative to the rectangle's left; the bars that have edges are those up to array
//   position count - blanks - 1.
// - With individual widths but no edge arrays, the bar conversions answer kNoLayout (0 when the
//   spacing is 0).
// - Linear rows: base is the rectangle's bottom (its top upside down) and the scale is negated
//   upside down; a row is (int)((float)(min - value) * s - 0.5) + base.
// - Logarithmic rows spread ln(max) .. ln(min) (0 counted as 1) over 400 integer steps, the same
//   mapping the price scale draws with. Values at or below 0 have no logarithm: callers keep them
//   out of logarithmic panes.
//
// GetWinVersion: the version class the XP-style menus measure by. This system always answers 5
// (an NT version other than 4.0, 5.0 and 5.1), so the menus use their pre-XP measurements.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>

#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

class CLocationUtil {
public:
    static constexpr int32_t kNoLayout = 99999999;

    CLocationUtil() = default;
    explicit CLocationUtil(const platform::ui::Rect& rect) : m_rcRegion(rect) {}
    virtual ~CLocationUtil() = default;

    // The bar layout of the volume-proportional styles (edge arrays not owned).
    void SetEquiVolInfo(int32_t count, int32_t blanks, int32_t equiVolume, int32_t* rightEdges,
                        int32_t* leftEdges);

    // The bar under column x.
    int32_t XToIndex(int32_t x, int32_t first, int32_t last, float spacing) const;
    // The column of the bar's centre.
    int32_t IndexToX(int32_t index, int32_t first, int32_t last, float spacing) const;
    // The column of the centre of bar first + offset.
    int32_t OffsetToX(int32_t offset, int32_t first, int32_t last, float spacing) const;
    // The row of a value and the value of a row (see the header comment).
    int32_t ValueToY(int32_t value, int32_t max, int32_t min, float yScale, int32_t log,
                     int32_t reverse) const;
    int32_t YToValue(int32_t y, int32_t max, int32_t min, float yScale, int32_t log,
                     int32_t reverse) const;

private:
    // The last bar that has edges: the smaller of last and count - blanks - 1.
    int32_t LastWithEdges(int32_t last) const;
    bool HasEdges() const { return m_pRight != nullptr && m_pLeft != nullptr; }

    int32_t m_nCount = 0;
    int32_t m_nBlank = 0;
    platform::ui::Rect m_rcRegion;
    int32_t m_bEquiVolume = 0;
    int32_t* m_pRight = nullptr;
    int32_t* m_pLeft = nullptr;
};

// The version class of the running system (see the header comment): always 5.
int32_t GetWinVersion();

#pragma GCC visibility pop
