/*
 * Holds the drawing state (pen, brush, font, colours, modes, clip and position) and turns line,
 * polygon and text calls into calls on hooks such as drawLine, doPolygon and drawTextLayout.
 * Selecting a pen, brush, font, colour or mode returns the one it replaces, so a caller can put it
 * back; ScopedDrawingState does this for the whole state. Text is converted to UTF-16 and laid out
 * with a measurer cached for the current font before a hook draws it.
 */
#include "platform/ui/DrawingContext.h"

#include <utility>

#include "platform/core/Text.h"

namespace platform::ui {

DrawingContext::DrawingContext(const Rect& surface) : surface_(surface) {}

Pen DrawingContext::selectPen(const Pen& pen) {
    return std::exchange(pen_, pen);
}

Brush DrawingContext::selectBrush(const Brush& brush) {
    return std::exchange(brush_, brush);
}

LogicalFont DrawingContext::selectFont(const LogicalFont& font) {
    if (font == font_) {
        return font;
    }
    // The cached measurer belongs to the old font; if it were kept, later text would be laid out
    // with the wrong widths. Selecting an equal font returns above and keeps it.
    measurer_ = nullptr;
    return std::exchange(font_, font);
}

ColorRef DrawingContext::setTextColor(ColorRef color) {
    return std::exchange(textColor_, color);
}

ColorRef DrawingContext::setBackgroundColor(ColorRef color) {
    return std::exchange(backgroundColor_, color);
}

BackgroundMode DrawingContext::setBackgroundMode(BackgroundMode mode) {
    return std::exchange(backgroundMode_, mode);
}

RasterOp DrawingContext::setRasterOp(RasterOp op) {
    return std::exchange(rasterOp_, op);
}

void DrawingContext::polygon(const Point* points, std::size_t count) {
    if (points != nullptr && count >= 2) {
        doPolygon(points, count);
    }
}

void DrawingContext::intersectClip(const Rect& rect) {
    clip_ = clip_ ? clip_->intersectedWith(rect) : rect.intersectedWith(rect);
    ++clipVersion_;
}

void DrawingContext::setClip(const std::optional<Rect>& clip) {
    // The version rises only on a real change, so restoring an unchanged clip leaves it alone.
    if (clip == clip_) {
        return;
    }
    clip_ = clip;
    ++clipVersion_;
}

Rect DrawingContext::clipBox() const {
    // The clip may reach beyond the surface, so it is cut to the surface here; with no clip the
    // whole surface counts.
    return clip_ ? clip_->intersectedWith(surface_) : surface_;
}

Point DrawingContext::moveTo(Point to) {
    return std::exchange(position_, to);
}

void DrawingContext::lineTo(Point to) {
    if (pen_.style != PenStyle::Null && to != position_) {
        drawLine(position_, to);
    }
    // The position advances even when nothing is drawn, so a run of lines with a null pen still
    // ends in the right place.
    position_ = to;
}

const TextMeasurer& DrawingContext::currentMeasurer() {
    if (measurer_ == nullptr) {
        // Only the address is kept, so the measurer must stay alive until another font is
        // selected.
        measurer_ = &measurerFor(font_);
    }
    return *measurer_;
}

DrawTextResult DrawingContext::drawText(std::string_view utf8, const Rect& rect,
                                        TextFormat format) {
    const std::u16string text = platform::Utf8ToUtf16Lossy(utf8);
    const TextLayout layout = LayoutText(text, rect, format, currentMeasurer());
    // CalcRect only measures: the height and bounds are returned and nothing is drawn.
    if (!HasFlag(format, TextFormat::CalcRect)) {
        drawTextLayout(utf8, rect, format, layout);
    }
    return {layout.height, layout.bounds};
}

DrawTextResult DrawingContext::drawTextOnGround(std::string_view utf8, const Rect& rect,
                                                TextFormat format, ColorRef groundColor,
                                                const Rect& ground) {
    // The ground colour matters only for transparent text that is really drawn; other cases take
    // the plain path.
    if (backgroundMode_ != BackgroundMode::Transparent || HasFlag(format, TextFormat::CalcRect)) {
        return drawText(utf8, rect, format);
    }
    const std::u16string text = platform::Utf8ToUtf16Lossy(utf8);
    const TextLayout layout = LayoutText(text, rect, format, currentMeasurer());
    drawTextLayoutOnGround(utf8, rect, format, layout, groundColor, ground);
    return {layout.height, layout.bounds};
}

// The default ignores the ground and draws as usual.
void DrawingContext::drawTextLayoutOnGround(std::string_view utf8, const Rect& rect,
                                            TextFormat format, const TextLayout& layout, ColorRef,
                                            const Rect&) {
    drawTextLayout(utf8, rect, format, layout);
}

void DrawingContext::invertText(std::string_view utf8, const Rect& rect, TextFormat format) {
    if (rect.isEmpty() || HasFlag(format, TextFormat::CalcRect)) {
        return;
    }
    const std::u16string text = platform::Utf8ToUtf16Lossy(utf8);
    const TextLayout layout = LayoutText(text, rect, format, currentMeasurer());
    invertTextLayout(utf8, rect, format, layout);
}

Size DrawingContext::textExtent(std::string_view utf8) {
    const TextMeasurer& measurer = currentMeasurer();
    return {measurer.width(platform::Utf8ToUtf16Lossy(utf8)), measurer.metrics().height};
}

const TextMetrics& DrawingContext::textMetrics() {
    return currentMeasurer().metrics();
}

ScopedDrawingState::ScopedDrawingState(DrawingContext& dc)
    : dc_(dc),
      pen_(dc.pen()),
      brush_(dc.brush()),
      font_(dc.font()),
      textColor_(dc.textColor()),
      backgroundColor_(dc.backgroundColor()),
      backgroundMode_(dc.backgroundMode()),
      rasterOp_(dc.rasterOp()),
      clip_(dc.clip()),
      position_(dc.currentPosition()) {}

// Restores through the setters so that the cached measurer and clip version stay in step. setClip
// replaces the clip, so one narrowed inside the scope widens again. The context must outlive this
// object.
ScopedDrawingState::~ScopedDrawingState() {
    dc_.selectPen(pen_);
    dc_.selectBrush(brush_);
    dc_.selectFont(font_);
    dc_.setTextColor(textColor_);
    dc_.setBackgroundColor(backgroundColor_);
    dc_.setBackgroundMode(backgroundMode_);
    dc_.setRasterOp(rasterOp_);
    dc_.setClip(clip_);
    dc_.moveTo(position_);
}

}  // namespace platform::ui
