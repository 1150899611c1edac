/*
 * Draws the choices for line thickness and line style, both as single list items and as rows of a
 * popup, and finds the popup row under a point. Items go through DrawLineStyleItem, which picks a
 * thickness or a dash pattern from the option and value. Popup rows go through
 * LineStyleRowSampleOf, which turns a row number into a width and pattern for DrawLineStyleSample.
 * Dashes are mostly laid out segment by segment here, so their lengths and gaps are set by the
 * numbers in the code.
 */
#include "ChartEngineEx/controls/LineStyleDrawing.h"

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr ColorRef kBlack = Rgb(0, 0, 0);
constexpr ColorRef kWhite = Rgb(255, 255, 255);

void Segment(DrawingContext& dc, int32_t x0, int32_t x1, int32_t y) {
    dc.moveTo({x0, y});
    dc.lineTo({x1, y});
}

// Horizontal lines of v + 1 rows centred in the rectangle: a line v + 1 pixels thick.
void DrawWidth(DrawingContext& dc, const Rect& r, int32_t v) {
    ScopedPen pen(dc, Pen::solid(kBlack, 1));
    // With top 0, bottom 20 and v 3 this gives y0 = 9, so rows 9 to 12 are drawn.
    const int32_t y0 = (r.top + 1 + r.bottom - v) / 2;
    for (int32_t y = y0; y <= y0 + v; ++y)
        Segment(dc, r.left + 5, r.right - 5, y);
}

// Segments `length` long every `step` pixels from x0 while they end within end, then the last
// partial one up to end.
int32_t Dashes(DrawingContext& dc, int32_t x0, int32_t end, int32_t length, int32_t step, int32_t y,
               int32_t rows) {
    // From 5 to 45 with length 11 and step 15, full dashes start at 5 and 20. The one at 35 would
    // end at 46, so the loop stops and the rest is drawn from 35 to 45.
    int32_t x = x0;
    for (; x + length <= end; x += step)
        for (int32_t row = 0; row < rows; ++row)
            Segment(dc, x, x + length, y + row);
    if (x < end)
        for (int32_t row = 0; row < rows; ++row)
            Segment(dc, x, end, y + row);
    return x;
}

void DrawPenStyle(DrawingContext& dc, const Rect& r, int32_t s) {
    const int32_t mid = (r.top + r.bottom) / 2;
    const int32_t start = r.left + 5;
    const int32_t end = r.right - 5;
    const PenStyle styles[] = {PenStyle::Solid, PenStyle::Dash, PenStyle::Dot, PenStyle::Dash};
    // This test has to come before styles[s] is read, as s is used directly as the index.
    if (s < 0 || s > 3)
        return;
    ScopedPen pen(dc, Pen{styles[s], 2, kBlack});
    switch (s) {
        case 0:
            Segment(dc, start, end, mid);
            break;
        case 1:
            Dashes(dc, start, end, 11, 15, mid, 1);
            break;
        case 2:
            Dashes(dc, start, end, 4, 8, mid, 1);
            break;
        case 3: {
            // Long and short segments alternate with gaps of 4: from 5 they run 5 to 16, 20 to 24,
            // 28 to 39. Whatever does not fit is cut at end.
            int32_t x = start;
            bool longOne = true;
            while (true) {
                const int32_t length = longOne ? 11 : 4;
                const int32_t step = longOne ? 15 : 8;
                if (x + length > end)
                    break;
                Segment(dc, x, x + length, mid);
                x += step;
                longOne = !longOne;
            }
            if (x < end)
                Segment(dc, x, end, mid);
            break;
        }
    }
}

}  // namespace

// The index is only checked against the number of items; the value decides what is drawn. Options
// 0 and 1 show thicknesses, 2 shows pen styles, and other options show four thicknesses followed
// by a dotted line at value 4.
void DrawLineStyleItem(DrawingContext& dc, const Rect& rect, int32_t option, int32_t index,
                       int32_t value, bool selected) {
    const bool widths = option == 0 || option == 1;
    if ((option == 0 || option == 1 || option == 2) && (index < 0 || index > 3))
        return;
    if (!widths && option != 2 && (index < 0 || index > 4))
        return;  // a cleared selection (-1) or an index past the items: nothing to draw
    dc.fillRect(rect, kWhite);
    if (widths) {
        DrawWidth(dc, rect, value);
    } else if (option == 2) {
        DrawPenStyle(dc, rect, value);
    } else if (value >= 0 && value < 4) {
        DrawWidth(dc, rect, value);
    } else if (value == 4) {
        ScopedPen pen(dc, Pen{PenStyle::Dot, 1, kBlack});
        const int32_t mid = (rect.top + rect.bottom) / 2;
        // Two rows of one pixel make the dotted line two pixels thick.
        Dashes(dc, rect.left + 5, rect.right - 5, 4, 8, mid, 2);
    }
    if (selected)
        dc.focusRect(rect);
    dc.frameRect(rect, kBlack);
}

LineStyleRowSample LineStyleRowSampleOf(int32_t row) {
    switch (row) {
        case 4:
            return {1, PenStyle::Dash, false};
        case 5:
            return {1, PenStyle::Dot, false};
        case 6:
            return {1, PenStyle::Dash, true};
        default:
            return {std::clamp(row, 0, 3) + 1, PenStyle::Solid, false};
    }
}

void DrawLineStyleSample(DrawingContext& dc, Point origin, int32_t row) {
    const LineStyleRowSample sample = LineStyleRowSampleOf(row);
    const Rect box = Rect::fromPointSize(origin, kLineStyleSampleSize);
    const int32_t left = box.left + 2;
    const int32_t right = box.right - 2;
    const int32_t top = box.top + (box.height() - sample.width) / 2;
    if (sample.style == PenStyle::Solid) {
        // A filled rectangle gives the exact thickness without depending on how a wide pen is
        // centred.
        dc.fillRect({left, top, right, top + sample.width}, kBlack);
        return;
    }
    ScopedPen pen(dc, Pen::solid(kBlack, 1));
    if (sample.dashDot) {
        // Dash, gap, dot, gap: 7 + 3 + 1 + 3 pixels.
        for (int32_t x = left; x < right; x += 14) {
            Segment(dc, x, std::min(x + 7, right), top);
            // The dot is left out when it would start at or past the right edge.
            if (x + 10 < right)
                Segment(dc, x + 10, x + 11, top);
        }
    } else if (sample.style == PenStyle::Dash) {
        for (int32_t x = left; x < right; x += 10)
            Segment(dc, x, std::min(x + 6, right), top);
    } else {
        for (int32_t x = left; x < right; x += 3)
            Segment(dc, x, x + 1, top);
    }
}

void DrawLineStylePopup(DrawingContext& dc, const Rect& client, int32_t selected) {
    dc.fillRect(client, GetSystemColor(SystemColor::ButtonFace));
    for (int32_t i = 0; i < kLineStyleRows; ++i) {
        const int32_t y = 5 + kLineStyleRowPitch * i;
        DrawLineStyleSample(dc, {6, y}, i);
        // A selected value that matches no row leaves the popup without a raised frame.
        if (i == selected)
            dc.drawEdge({0, y - 5, 66, y + 13}, Edge::Raised, EdgeSides::All);
    }
}

int32_t LineStyleRowAt(Point client, const Rect& clientRect) {
    if (!clientRect.contains(client))
        return -1;
    const int32_t pitch = clientRect.height() / kLineStyleRows;
    if (pitch <= 0)
        return -1;
    // The division can leave spare pixels below the last row, and the cap gives them to it. With 7
    // rows and a height of 130 the pitch is 18, so y = 128 yields 7 and is cut to 6. The y is used
    // as it is, so clientRect is expected to start at 0.
    return std::min(client.y / pitch, kLineStyleRows - 1);
}
