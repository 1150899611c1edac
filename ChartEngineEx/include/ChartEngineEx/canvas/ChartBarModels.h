#pragma once
// The plain parts of the chart window's bottom bar: the lengths of the scroll bar and the slider
// in the bar, and the state, geometry, hit tests and steps of the scroll bar and the zoom slider.
// The windows (canvas/CChartToolBar.h, canvas/CChartScrollBar.h) hold one model each, feed it
// the mouse and the timer ticks and send what it answers.
//
// Scroll bar: parts 0 none, 1 right arrow, 2 left arrow, 3 thumb, 5 page-left area, 6 page-right
// area. Its range is (min, max) with page = bars shown, position = first bar.
// Slider: parts 0 none, 3 thumb, 5 left of the thumb, 6 right of it. It is reversed: the left end
// stands for its maximum (many bars), the right end for its minimum.
//
// An action answers what the control sends to its parent: the position and the scroll code, or
// nothing (a page step while the pointer is over the thumb, or a pressed part no longer under
// the pointer).
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <optional>

#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

namespace chartbar {

struct BarLengths {
    int32_t scroll = 150;
    int32_t slider = 100;
};

// The scroll bar's and slider's lengths in a self-resizing bar of width barWidth holding the
// counted push/check buttons, separators and split buttons (which simple mode leaves out).
BarLengths ComputeLengths(int32_t barWidth, int32_t pushCount, int32_t separatorCount,
                          int32_t splitCount, bool simpleMode);

struct Step {
    int32_t position = 0;
    uint32_t code = 0;
};

class ScrollModel {
public:
    // Places the control in a rectangle of the bar (left, top, right, bottom).
    void SetRect(const platform::ui::Rect& rc);
    void SetInfo(int32_t min, int32_t max, int32_t page, int32_t position);
    void SetPos(int32_t position);
    int32_t Pos() const { return m_nPos; }
    int32_t Min() const { return m_nMin; }
    int32_t Max() const { return m_nMax; }
    int32_t Page() const { return m_nPage; }
    int32_t HitTest(platform::ui::Point p) const;
    // The action of the pressed part at the last point.
    std::optional<Step> Action();
    // A thumb drag from x0 to x1: true when not clamped.
    bool ThumbDrag(int32_t x0, int32_t x1);
    void LayoutThumb();

    platform::ui::Rect m_rcElement;
    platform::ui::Rect m_rcRight;
    platform::ui::Rect m_rcLeft;
    platform::ui::Rect m_rcThumb;
    int32_t m_nPressed = 0;
    int32_t m_nHover = 0;
    int32_t m_nPrevHover = 0;
    platform::ui::Point m_ptLast;
    platform::ui::Point m_ptDown;

private:
    int32_t m_nMin = 0;
    int32_t m_nMax = 100;
    int32_t m_nPage = 10;
    int32_t m_nPos = 0;
};

class SliderModel {
public:
    void SetRect(const platform::ui::Rect& rc);
    void SetPos(int32_t position);
    void SetMax(int32_t max);
    int32_t Pos() const { return m_nPos; }
    int32_t Max() const { return m_nMax; }
    int32_t Min() const { return m_nMin; }
    int32_t HitTest(platform::ui::Point p) const;
    // The page step: maximum / 20 from a maximum of 40 on, else 1.
    int32_t PageStep() const { return m_nMax >= 40 ? m_nMax / 20 : 1; }
    std::optional<Step> Action();
    bool ThumbDrag(int32_t x0, int32_t x1);
    // A wheel turn: the thumb dragged by delta / divisor pixels; the position to send.
    int32_t Wheel(int32_t delta);
    void LayoutThumb();

    platform::ui::Rect m_rcElement;
    platform::ui::Rect m_rcGroove;
    platform::ui::Rect m_rcThumb;
    int32_t m_nPressed = 0;
    int32_t m_nHover = 0;
    int32_t m_nPrevHover = 0;
    platform::ui::Point m_ptLast;
    platform::ui::Point m_ptDown;

private:
    int32_t m_nPos = 2000;
    int32_t m_nMin = 1;
    int32_t m_nMax = 2000;
};

}  // namespace chartbar

#pragma GCC visibility pop
