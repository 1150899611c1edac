/*
 * Maps between pane pixels and chart data: x to bar index and back, value to y and back, relative
 * to the stored region rectangle. With equal widths every bar takes the same spacing. In the
 * volume-proportional layout bars are found in edge tables, which SetEquiVolInfo must supply
 * before the horizontal conversions can answer. Vertical conversions run linearly or through 400
 * logarithmic steps, counted from the bottom, or from the top when reversed.
 */
#include "ChartEngineEx/panes/CLocationUtil.h"

#include "ChartEngineEx/panes/PixelMath.h"

#include <algorithm>
#include <cmath>

namespace locationutil {

// ln of a scale bound, 0 counted as 1.
double LogBound(int32_t bound) {
    return std::log(static_cast<double>(bound == 0 ? 1 : bound));
}

// The 400-step logarithmic mapping of a range: k, and the steps of min and max.
struct LogSteps {
    double k = 0.0;
    int32_t lo = 0;
    int32_t hi = 0;
};

// k stretches the ln distance of the bounds to 400 steps. For max 1000 and min 10, f is about
// 4.605 and k about 86.9, so lo is about 200 and hi about 600.
LogSteps MakeLogSteps(int32_t max, int32_t min) {
    const double a = LogBound(max);
    const double b = LogBound(min);
    const float f = static_cast<float>(a - b);
    LogSteps steps;
    // Bounds whose logarithms coincide would divide by zero; k then ends as zero or close to it,
    // which the callers catch.
    steps.k = f == 0.0f ? (a - b) * 1000.0 : 400.0 / static_cast<double>(f);
    steps.lo = chartpx::ToInt32(b * steps.k);
    steps.hi = chartpx::ToInt32(a * steps.k);
    return steps;
}

}  // namespace locationutil

void CLocationUtil::SetEquiVolInfo(int32_t count, int32_t blanks, int32_t equiVolume,
                                   int32_t* rightEdges, int32_t* leftEdges) {
    m_nCount = count;
    m_nBlank = blanks;
    m_bEquiVolume = equiVolume;
    // The tables are kept by pointer, not copied, so they must outlive the conversions and hold
    // one entry per bar.
    m_pRight = rightEdges;
    m_pLeft = leftEdges;
}

// The newest blank bars have no edges: of 100 bars with 5 blanks, the last usable index is 94.
int32_t CLocationUtil::LastWithEdges(int32_t last) const {
    return std::min(last, m_nCount - m_nBlank - 1);
}

int32_t CLocationUtil::XToIndex(int32_t x, int32_t first, int32_t last, float spacing) const {
    const int32_t d = x - m_rcRegion.left;
    if (m_bEquiVolume == 0) {
        return chartpx::ToPixel(static_cast<float>(d) / spacing) + first;
    }
    if (!HasEdges()) {
        return spacing == 0.0f ? 0 : kNoLayout;
    }
    // Outside the bars with edges, on either side, positions go on in equal steps of spacing.
    if (d < 0) {
        return first - 1 + chartpx::ToPixel(static_cast<float>(d) / spacing);
    }
    const int32_t lastBar = LastWithEdges(last);
    if (lastBar >= 0 && lastBar < m_nCount) {
        const int32_t edge = m_pRight[m_nCount - 1 - lastBar];
        if (d > edge) {
            return lastBar + 1 + chartpx::ToPixel(static_cast<float>(d - edge) / spacing);
        }
    }
    // The tables start at the newest bar, so bar i sits at count - 1 - i. The first right edge
    // reaching d wins, which relies on edges growing from left to right.
    for (int32_t i = std::max(first, 0); i <= lastBar && i < m_nCount; ++i) {
        if (m_pRight[m_nCount - 1 - i] >= d) {
            return i;
        }
    }
    return kNoLayout;
}

int32_t CLocationUtil::IndexToX(int32_t index, int32_t first, int32_t last, float spacing) const {
    const auto equalWidth = [&](int32_t offset) {
        return chartpx::ToPixel((static_cast<double>(static_cast<float>(offset)) + 0.5) * spacing) +
               m_rcRegion.left;
    };
    if (m_bEquiVolume == 0) {
        return equalWidth(index - first);
    }
    if (!HasEdges()) {
        return spacing == 0.0f ? 0 : kNoLayout;
    }
    if (index < first) {
        return equalWidth(index - first);
    }
    const int32_t lastBar = LastWithEdges(last);
    if (index <= lastBar && index < m_nCount) {
        const int32_t p = m_nCount - 1 - index;
        return m_rcRegion.left + m_pLeft[p] + (m_pRight[p] - m_pLeft[p]) / 2;
    }
    // Without a usable last bar the equal steps start at the region's left side.
    const int32_t edge = lastBar >= 0 && lastBar < m_nCount ? m_pRight[m_nCount - 1 - lastBar] : 0;
    return chartpx::ToPixel((static_cast<double>(static_cast<float>(index - lastBar - 1)) + 0.5) *
                            spacing) +
           edge + m_rcRegion.left;
}

int32_t CLocationUtil::OffsetToX(int32_t offset, int32_t first, int32_t last, float spacing) const {
    if (m_bEquiVolume == 0) {
        if (spacing == 0.0f) {
            return 0;
        }
        return chartpx::ToPixel((static_cast<double>(static_cast<float>(offset)) + 0.5) * spacing) +
               m_rcRegion.left;
    }
    return IndexToX(first + offset, first, last, spacing);
}

int32_t CLocationUtil::ValueToY(int32_t value, int32_t max, int32_t min, float yScale, int32_t log,
                                int32_t reverse) const {
    const int32_t base = reverse != 0 ? m_rcRegion.top : m_rcRegion.bottom;
    if (log != 0) {
        const locationutil::LogSteps steps = locationutil::MakeLogSteps(max, min);
        // Reversed, the range is negative, which turns the offset downward from the top.
        const int64_t range =
            reverse != 0 ? int64_t{steps.lo} - steps.hi : int64_t{steps.hi} - steps.lo;
        if (range == 0) {
            return base;
        }
        const int32_t h = m_rcRegion.bottom - m_rcRegion.top;
        const int64_t step =
            chartpx::ToInt32(std::log(static_cast<double>(value)) * steps.k) - int64_t{steps.lo};
        return base - chartpx::ToPixel(static_cast<float>(step) * static_cast<float>(h) /
                                       static_cast<float>(range));
    }
    const float s = reverse != 0 ? -yScale : yScale;
    // With bottom 200, min 100 and scale 2, value 150 lies 100 pixels up, near row 100. The 64-bit
    // subtraction keeps far-apart values from overflowing.
    return chartpx::ToPixel(
               static_cast<double>(static_cast<float>(static_cast<int64_t>(min) - value) * s) -
               0.5) +
           base;
}

int32_t CLocationUtil::YToValue(int32_t y, int32_t max, int32_t min, float yScale, int32_t log,
                                int32_t reverse) const {
    const int32_t base = reverse != 0 ? m_rcRegion.top : m_rcRegion.bottom;
    if (log != 0) {
        const locationutil::LogSteps steps = locationutil::MakeLogSteps(max, min);
        const int64_t range =
            reverse != 0 ? int64_t{steps.lo} - steps.hi : int64_t{steps.hi} - steps.lo;
        const int32_t h = m_rcRegion.bottom - m_rcRegion.top;
        // Either zero would end up as a divisor below.
        if (h == 0 || steps.k == 0.0) {
            return min;
        }
        const float step = static_cast<float>(range * (base - y)) / static_cast<float>(h) +
                           static_cast<float>(steps.lo);
        return chartpx::ToInt32(std::exp(static_cast<double>(step) / steps.k));
    }
    const float s = reverse != 0 ? -yScale : yScale;
    if (s == 0.0f) {
        return 0;
    }
    // Undoes the linear case: bottom 200, y 100, scale 2 and min 100 give 50 + 100 = 150.
    return chartpx::Int32Of(int64_t{chartpx::ToInt32(static_cast<float>(base - y) / s)} + min);
}

int32_t GetWinVersion() {
    // There is no Windows version to classify; the answer the menus get on every NT system after
    // XP is the one that fits.
    return 5;
}
