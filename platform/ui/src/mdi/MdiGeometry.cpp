/*
 * Computes the geometry of MDI frames from plain values, without touching a widget: styles,
 * borders, caption, hit codes, drags, snapping and placement. The border widths feed both the
 * caption rectangles and the hit test, so what is drawn and what is hit share one source. A hit
 * code from FrameHitTest is what DragRect needs to decide which edges move. Right and bottom edges
 * are exclusive throughout.
 */
#include "platform/ui/MdiGeometry.h"

#include <algorithm>

namespace platform::ui {

FrameStyle FrameStyle::fromWindowStyle(uint32_t style, bool toolWindow) {
    FrameStyle out;
    // The caption counts only when every bit of its mask is set, while for the other styles any
    // bit of the mask is enough.
    out.caption = (style & kStyleCaption) == kStyleCaption;
    out.systemMenu = (style & kStyleSystemMenu) != 0;
    out.sizingBorder = (style & kStyleSizingBorder) != 0;
    out.minimizeBox = (style & kStyleMinimizeBox) != 0;
    out.maximizeBox = (style & kStyleMaximizeBox) != 0;
    out.toolWindow = toolWindow;
    return out;
}

// The inverse of fromWindowStyle for the five style flags. toolWindow has no bit here, so a caller
// converting there and back must carry it separately.
uint32_t FrameStyle::windowStyle() const {
    uint32_t style = 0;
    if (caption)
        style |= kStyleCaption;
    if (systemMenu)
        style |= kStyleSystemMenu;
    if (sizingBorder)
        style |= kStyleSizingBorder;
    if (minimizeBox)
        style |= kStyleMinimizeBox;
    if (maximizeBox)
        style |= kStyleMaximizeBox;
    return style;
}

namespace {

int32_t FrameWidth(const FrameStyle& style, const SystemMetrics& m) {
    return style.sizingBorder ? m.sizingFrame : m.fixedFrame;
}

int32_t CaptionHeight(const FrameStyle& style, const SystemMetrics& m) {
    if (!style.caption)
        return 0;
    return style.toolWindow ? m.smallCaptionHeight : m.captionHeight;
}

}  // namespace

// The top border includes the caption. With a frame of 4 and a caption of 20 the result is 4, 24,
// 4, 4; without a caption all four are 4.
FrameBorders FrameBordersOf(const FrameStyle& style, const SystemMetrics& m) {
    const int32_t frame = FrameWidth(style, m);
    return {frame, frame + CaptionHeight(style, m), frame, frame};
}

// The band runs from the outer edge over the full width and takes in the top frame strip, whereas
// CaptionRectOf leaves the frame out on the left, top and right. Both are empty without a caption.
Rect CaptionBandOf(const FrameStyle& style, Size frameSize, const SystemMetrics& m) {
    if (!style.caption)
        return {};
    return {0, 0, frameSize.cx, FrameBordersOf(style, m).top};
}

Rect CaptionRectOf(const FrameStyle& style, Size frameSize, const SystemMetrics& m) {
    if (!style.caption)
        return {};
    const int32_t frame = FrameWidth(style, m);
    return {frame, frame, frameSize.cx - frame, frame + CaptionHeight(style, m)};
}

int32_t FrameHitTest(const FrameStyle& style, Size frameSize, Point point, const SystemMetrics& m) {
    const Rect window{0, 0, frameSize.cx, frameSize.cy};
    if (!window.contains(point))
        return hit::kNowhere;
    const FrameBorders b = FrameBordersOf(style, m);
    const int32_t frame = FrameWidth(style, m);
    // The frame is tested before the caption, so the topmost strip of a captioned window gives a
    // border or sizing code, not kCaption.
    const bool inFrame = point.x < frame || point.x >= frameSize.cx - frame || point.y < frame ||
                         point.y >= frameSize.cy - frame;
    if (inFrame) {
        if (!style.sizingBorder)
            return hit::kBorder;
        // Corners reach along each edge as far as a caption is high, as the window system's do.
        const int32_t corner = m.captionHeight;
        // With a corner of 20, a frame of 4 and a width of 200, the points (10, 2) and (2, 10)
        // both give kTopLeft, while (100, 2) gives kTop. In a frame so narrow that both corners
        // overlap, left wins over right and top over bottom.
        const bool left = point.x < corner;
        const bool right = point.x >= frameSize.cx - corner;
        const bool top = point.y < corner;
        const bool bottom = point.y >= frameSize.cy - corner;
        if (point.y < frame)
            return left ? hit::kTopLeft : right ? hit::kTopRight : hit::kTop;
        if (point.y >= frameSize.cy - frame)
            return left ? hit::kBottomLeft : right ? hit::kBottomRight : hit::kBottom;
        if (point.x < frame)
            return top ? hit::kTopLeft : bottom ? hit::kBottomLeft : hit::kLeft;
        return top ? hit::kTopRight : bottom ? hit::kBottomRight : hit::kRight;
    }
    // Frame points have returned by now, so with a frame of 4 and a top border of 24 this matches
    // y from 4 to 23.
    if (style.caption && point.y < b.top)
        return hit::kCaption;
    return hit::kClient;
}

// The result depends only on the rectangle at the start of the drag and the whole movement since
// then. Passing the previous result with a small step instead would lose the pointer's offset once
// the minimum size had stopped an edge.
Rect DragRect(int32_t hitCode, const Rect& start, Point delta, Size minimum) {
    if (hitCode == hit::kCaption)
        return start.offsetBy(delta.x, delta.y);
    if (!IsSizingHit(hitCode) || hitCode == hit::kBorder)
        return start;
    Rect r = start;
    const bool left =
        hitCode == hit::kLeft || hitCode == hit::kTopLeft || hitCode == hit::kBottomLeft;
    const bool right =
        hitCode == hit::kRight || hitCode == hit::kTopRight || hitCode == hit::kBottomRight;
    const bool top = hitCode == hit::kTop || hitCode == hit::kTopLeft || hitCode == hit::kTopRight;
    const bool bottom =
        hitCode == hit::kBottom || hitCode == hit::kBottomLeft || hitCode == hit::kBottomRight;
    // The opposite edge stays fixed and the moving one stops at the minimum size. From left 100
    // and right 300 with a minimum of 120, a delta of 150 gives min(250, 180) = 180.
    if (left)
        r.left = std::min(start.left + delta.x, start.right - minimum.cx);
    if (right)
        r.right = std::max(start.right + delta.x, start.left + minimum.cx);
    if (top)
        r.top = std::min(start.top + delta.y, start.bottom - minimum.cy);
    if (bottom)
        r.bottom = std::max(start.bottom + delta.y, start.top + minimum.cy);
    return r;
}

// Moves the rectangle flush against neighbours 1 to 5 pixels away and returns its new corner, or
// nothing if no neighbour was near. A gap of 0 already touches and a negative one overlaps, so
// neither counts as a snap.
std::optional<Point> SnapPosition(const Rect& self, const std::vector<Rect>& others) {
    constexpr int32_t kReach = 5;
    const auto near = [](int32_t gap) { return gap >= 1 && gap <= kReach; };
    Rect r = self;
    bool snapped = false;
    for (const Rect& o : others) {
        // Neighbours snap sideways only if their rows overlap, and up or down only if their
        // columns do; rectangles that merely meet at a corner share neither.
        const bool vertical = r.top < o.bottom && o.top < r.bottom;
        const bool horizontal = r.left < o.right && o.left < r.right;
        // A right edge at 97 and a neighbour starting at 100 leave a gap of 3, so the rectangle
        // moves right by 3. Later neighbours are tested against the moved rectangle, so one can
        // settle x and another y; the order of the list therefore matters.
        if (vertical && near(o.left - r.right)) {
            r = r.offsetBy(o.left - r.right, 0);
        } else if (vertical && near(r.left - o.right)) {
            r = r.offsetBy(o.right - r.left, 0);
        } else if (horizontal && near(o.top - r.bottom)) {
            r = r.offsetBy(0, o.top - r.bottom);
        } else if (horizontal && near(r.top - o.bottom)) {
            r = r.offsetBy(0, o.bottom - r.top);
        } else {
            continue;
        }
        snapped = true;
    }
    if (!snapped)
        return std::nullopt;
    return r.topLeft();
}

// Clamps to the far edge first and the near edge last, so a frame larger than the area keeps its
// top-left corner in view: a width of 150 in an area from 0 to 100 gives max(0, min(x, -50)) = 0.
Point PositionInside(const Rect& frame, const Rect& area) {
    Point at = frame.topLeft();
    at.x = std::max(area.left, std::min(at.x, area.right - frame.width()));
    at.y = std::max(area.top, std::min(at.y, area.bottom - frame.height()));
    return at;
}

}  // namespace platform::ui
