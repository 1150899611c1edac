/*
 * Works out the geometry and pointer behaviour of a scroll bar and a slider, without drawing
 * either. Setting a rectangle, range or position places the thumb, while dragging goes the other
 * way and derives the position from the thumb's pixels. HitTest names the part under a point, and
 * Action turns the pressed part into a new position and a notification code for the caller. Action
 * reads m_nPressed, m_nHover, m_ptDown and m_ptLast, so these must be current before it runs. The
 * slider runs backwards: its highest position is at the left end.
 */
#include "ChartEngineEx/canvas/ChartBarModels.h"

#include <algorithm>

#include "ChartEngineEx/canvas/ChartMessages.h"

using platform::ui::Point;
using platform::ui::Rect;

namespace chartbar {

// Shares the width left after the buttons between the two bars. Below 250 the split is 60 to 40,
// so 200 gives 120 and 80; from 250 the slider stays at 100 and the scroll bar takes the rest, so
// 400 gives 300 and 100.
BarLengths ComputeLengths(int32_t barWidth, int32_t pushCount, int32_t separatorCount,
                          int32_t splitCount, bool simpleMode) {
    BarLengths lengths;
    int32_t a = barWidth;
    if (!simpleMode) {
        a -= pushCount * 19 + separatorCount * 5 + splitCount * 30;
    }
    if (4 * a < 1000) {
        lengths.scroll = 6 * a / 10;
        lengths.slider = 4 * a / 10;
    } else {
        lengths.scroll = a - 100;
        lengths.slider = 100;
    }
    // The minimum sizes win over the available room: a width of 160 would give the scroll bar 96,
    // so the pair becomes 100 and 66, which is more than 160.
    if (lengths.scroll < 100) {
        lengths.scroll = 100;
        lengths.slider = 66;
    }
    return lengths;
}

// ------------------------------------------------------------------------------- scroll bar

void ScrollModel::SetRect(const Rect& rc) {
    // Horizontal coordinates start at 0 whatever rc.left is, while top and bottom are kept as
    // given. Points passed to HitTest must use the same system.
    m_rcElement = {0, rc.top, rc.right - rc.left, rc.bottom};
    LayoutThumb();
    // The arrow boxes are squares whose side is the bar's height less 5.
    const int32_t s = (rc.bottom - 3) - (rc.top + 2);
    const int32_t W = rc.right - rc.left;
    m_rcLeft = {0, rc.top + 2, s, rc.bottom - 3};
    m_rcRight = {W - s, rc.top + 2, W, rc.bottom - 3};
}

void ScrollModel::SetInfo(int32_t min, int32_t max, int32_t page, int32_t position) {
    m_nMin = min;
    m_nMax = max;
    m_nPage = page;
    m_nPos = position;
    LayoutThumb();
}

void ScrollModel::SetPos(int32_t position) {
    m_nPos = position;
    LayoutThumb();
}

// Scales position and page to the track between the arrows. At width 300 and height 20 the track
// is 268; range 100, page 25 and position 50 put the thumb at 150 to 217.
void ScrollModel::LayoutThumb() {
    const Rect& R = m_rcElement;
    const int32_t h = R.height();
    const int32_t W = R.width();
    const float track = static_cast<float>(W - 2 * (h - 4));
    const float range = static_cast<float>(m_nMax - m_nMin);
    m_rcThumb.top = R.top + 2;
    m_rcThumb.bottom = R.bottom - 3;
    // With nothing to scroll the thumb fills the track, which also avoids dividing by zero.
    if (range <= 0.0f) {
        m_rcThumb.left = h - 4;
        m_rcThumb.right = m_rcThumb.left + static_cast<int32_t>(track);
        return;
    }
    m_rcThumb.left = static_cast<int32_t>(static_cast<float>(m_nPos) * track / range) + (h - 4);
    m_rcThumb.right =
        m_rcThumb.left + static_cast<int32_t>(static_cast<float>(m_nPage) / range * track);
}

// Returns 1 for the right arrow, 2 for the left, 3 for the thumb, 5 and 6 for the track left and
// right of it, and 0 elsewhere. The arrows are tested first, so they win where the thumb overlaps
// them.
int32_t ScrollModel::HitTest(Point p) const {
    const Rect client{0, 0, m_rcElement.width(), m_rcElement.bottom};
    if (!client.contains(p)) {
        return 0;
    }
    if (p.x >= m_rcRight.left && p.x <= m_rcRight.right) {
        return 1;
    }
    if (p.x >= m_rcLeft.left && p.x <= m_rcLeft.right) {
        return 2;
    }
    if (p.x >= m_rcThumb.left && p.x <= m_rcThumb.right) {
        return 3;
    }
    if (p.x > m_rcThumb.right && p.x < m_rcRight.left) {
        return 6;
    }
    if (p.x < m_rcThumb.left && p.x > m_rcLeft.right) {
        return 5;
    }
    return 0;
}

// Shifts the thumb by the pointer's travel, holds it between the arrows and derives the position
// from its left edge, rounding down. Returns false when the thumb was stopped at an end.
bool ScrollModel::ThumbDrag(int32_t x0, int32_t x1) {
    const Rect& R = m_rcElement;
    const int32_t h = R.height();
    const int32_t width = m_rcThumb.width();
    m_rcThumb.left += x1 - x0;
    m_rcThumb.right += x1 - x0;
    const int32_t minLeft = R.left + 1 + (h - 5);
    const int32_t maxRight = R.right - (h - 5) - 1;
    bool clamped = false;
    if (m_rcThumb.left < minLeft) {
        m_rcThumb.left = minLeft;
        m_rcThumb.right = minLeft + width;
        clamped = true;
    } else if (m_rcThumb.right > maxRight) {
        m_rcThumb.right = maxRight;
        m_rcThumb.left = maxRight - width;
        clamped = true;
    }
    const int32_t range = m_nMax - m_nMin;
    if (range > 0 && maxRight > minLeft) {
        const float unit = static_cast<float>(maxRight - minLeft) / static_cast<float>(range);
        m_nPos = static_cast<int32_t>(static_cast<float>(m_rcThumb.left - minLeft) / unit);
    }
    return !clamped;
}

std::optional<Step> ScrollModel::Action() {
    int32_t delta = 0;
    uint32_t code = 0;
    const Point inThumb{m_ptLast.x, (m_rcThumb.top + m_rcThumb.bottom) / 2};
    switch (m_nPressed) {
        case 3:
            // The anchor follows the pointer only on an unclamped drag. After running past an end,
            // the thumb therefore stays there until the pointer has come back over the anchor.
            if (ThumbDrag(m_ptDown.x, m_ptLast.x)) {
                m_ptDown.x = m_ptLast.x;
            }
            return Step{m_nPos, chartmsg::kThumbTrack};
        case 2:
            // A held arrow or track part acts only while the pointer is still over it; otherwise
            // there is no step to report.
            if (m_nHover != 2) {
                return std::nullopt;
            }
            delta = m_nPos > m_nMin ? -1 : 0;
            code = chartmsg::kLineLeft;
            break;
        case 1:
            if (m_nHover != 1) {
                return std::nullopt;
            }
            delta = m_nMax > m_nPos + m_nPage ? 1 : 0;
            code = chartmsg::kLineRight;
            break;
        case 5:
            // inThumb takes the pointer's x at the thumb's mid height, so paging stops once the
            // thumb has reached the pointer, whatever its y.
            if (m_nHover != 5 || m_rcThumb.contains(inThumb)) {
                return std::nullopt;
            }
            delta = m_nPos - m_nPage < m_nMin ? m_nMin - m_nPos : -m_nPage;
            code = chartmsg::kPageLeft;
            break;
        case 6:
            if (m_nHover != 6 || m_rcThumb.contains(inThumb)) {
                return std::nullopt;
            }
            // The last page step is shortened to end at max less page: position 60, page 25 and
            // max 100 move by 15 to 75.
            delta = m_nPos + m_nPage >= m_nMax - m_nPage ? m_nMax - m_nPage - m_nPos : m_nPage;
            code = chartmsg::kPageRight;
            break;
        default:
            return std::nullopt;
    }
    m_nPos += delta;
    if (delta != 0) {
        LayoutThumb();
    }
    return Step{m_nPos, code};
}

// ----------------------------------------------------------------------------------- slider

void SliderModel::SetRect(const Rect& rc) {
    m_rcElement = {0, rc.top, rc.right - rc.left, rc.bottom};
    const int32_t W = rc.right - rc.left;
    const int32_t H = rc.bottom - rc.top;
    m_rcGroove = {6, rc.top + 2 + H / 3, W - 6, rc.bottom - H / 3 - 2};
    LayoutThumb();
}

void SliderModel::SetPos(int32_t position) {
    m_nPos = position;
    LayoutThumb();
}

void SliderModel::SetMax(int32_t max) {
    m_nMax = max;
    LayoutThumb();
}

// Maps the highest position to the left end and 0 to the right. At width 122 and max 200, position
// 200 puts the thumb's left edge at 8, position 50 at 83 and position 0 at 108.
void SliderModel::LayoutThumb() {
    const Rect& R = m_rcElement;
    const int32_t W = R.width();
    const int32_t x =
        m_nMax > 0 ? static_cast<int32_t>(static_cast<float>(m_nMax - m_nPos) *
                                          (static_cast<float>(W - 22) / static_cast<float>(m_nMax)))
                   : 0;
    m_rcThumb = {x + 8, R.top + 2, x + 14, R.bottom - 3};
}

int32_t SliderModel::HitTest(Point p) const {
    const Rect client{0, 0, m_rcElement.width(), m_rcElement.bottom};
    if (!client.contains(p)) {
        return 0;
    }
    if (m_rcThumb.contains(p)) {
        return 3;
    }
    return p.x >= m_rcThumb.right ? 6 : 5;
}

bool SliderModel::ThumbDrag(int32_t x0, int32_t x1) {
    const Rect& R = m_rcElement;
    m_rcThumb.left += x1 - x0;
    m_rcThumb.right += x1 - x0;
    bool clamped = false;
    if (m_rcThumb.left > R.right - 14) {
        m_rcThumb.left = R.right - 14;
        m_rcThumb.right = R.right - 8;
        clamped = true;
    } else if (m_rcThumb.left < R.left + 8) {
        m_rcThumb.left = R.left + 8;
        m_rcThumb.right = R.left + 14;
        clamped = true;
    }
    // The left end sets the maximum directly, free of rounding. Elsewhere the result is at least
    // 1, so dragging to the right end gives 1, not 0.
    if (m_rcThumb.left == 8) {
        m_nPos = m_nMax;
    } else if (m_nMax > 0) {
        const float unit =
            static_cast<float>(R.right - 14 - (R.left + 8)) / static_cast<float>(m_nMax);
        m_nPos = std::max(
            1, static_cast<int32_t>(static_cast<float>(R.right - 14 - m_rcThumb.left) / unit));
    }
    return !clamped;
}

std::optional<Step> SliderModel::Action() {
    int32_t delta = 0;
    uint32_t code = chartmsg::kThumbTrack;
    const Point inThumb{m_ptLast.x, (m_rcThumb.top + m_rcThumb.bottom) / 2};
    const int32_t step = PageStep();
    switch (m_nPressed) {
        case 3:
            if (ThumbDrag(m_ptDown.x, m_ptLast.x)) {
                m_ptDown.x = m_ptLast.x;
            }
            return Step{m_nPos, chartmsg::kThumbTrack};
        case 5:
            // Leaving the pressed part still returns a step, with the position unchanged and the
            // thumb-track code, where the scroll bar returns nothing.
            if (m_nHover != 5) {
                break;
            }
            if (m_rcThumb.contains(inThumb)) {
                return std::nullopt;
            }
            // The left side raises the position, as the slider runs backwards, and the step is cut
            // at the maximum: 195 with step 10 and max 200 moves by 5.
            delta = m_nPos + step > m_nMax ? m_nMax - m_nPos : step;
            code = chartmsg::kPageLeft;
            break;
        case 6:
            if (m_nHover != 6) {
                break;
            }
            if (m_rcThumb.contains(inThumb)) {
                return std::nullopt;
            }
            delta = m_nPos - step < m_nMin ? m_nMin - m_nPos : -step;
            code = chartmsg::kPageRight;
            break;
        default:
            break;
    }
    m_nPos += delta;
    if (delta != 0) {
        LayoutThumb();
    }
    return Step{m_nPos, code};
}

// Moves the thumb by pixels, in larger strides the higher the position. With max 200, a delta of
// 120 moves it 4 pixels left from position 150 but only 1 from position 20; a positive delta
// raises the position.
int32_t SliderModel::Wheel(int32_t delta) {
    int32_t d = 120;
    if (m_nPos > m_nMax / 2) {
        d = 30;
    } else if (m_nPos > m_nMax / 4) {
        d = 40;
    } else if (m_nPos > m_nMax / 8) {
        d = 60;
    }
    ThumbDrag(m_ptLast.x, m_ptLast.x - delta / d);
    return m_nPos;
}

}  // namespace chartbar
