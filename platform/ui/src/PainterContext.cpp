#include "platform/ui/PainterContext.h"

#include <QColor>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cstdlib>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Icon.h"

namespace platform::ui {

namespace {

QColor ToQColor(ColorRef c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

Rect ImageRect(const QImage& image) {
    return {0, 0, image.width(), image.height()};
}

QString LineText(const std::u16string& text) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()),
                                static_cast<qsizetype>(text.size()));
}

}  // namespace

PainterContext::PainterContext(QImage& image)
    : DrawingContext(ImageRect(image)), owned_(std::in_place, &image), painter_(&*owned_) {
    setUp();
}

PainterContext::PainterContext(QPainter& painter, const Rect& surface)
    : DrawingContext(surface), painter_(&painter) {
    painter_->save();
    setUp();
}

PainterContext::~PainterContext() {
    if (!owned_) {
        painter_->restore();
    }
}

void PainterContext::setUp() {
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    painter_->setClipping(false);
    appliedClipVersion_ = clipVersion();
}

void PainterContext::syncClip() {
    if (appliedClipVersion_ == clipVersion()) {
        return;
    }
    appliedClipVersion_ = clipVersion();
    if (clip()) {
        painter_->setClipRect(ToQRect(*clip()), Qt::ReplaceClip);
    } else {
        painter_->setClipping(false);
    }
}

void PainterContext::usePen(const Pen& pen) {
    if (appliedPen_ == pen) {
        return;
    }
    appliedPen_ = pen;
    if (pen.style == PenStyle::Null) {
        painter_->setPen(Qt::NoPen);
        return;
    }
    // One-pixel pens are cosmetic with flat ends, so the end point is left out; wider pens have
    // round ends and joins as the Windows design's geometric pens do.
    QPen qpen(ToQColor(pen.color));
    if (pen.width <= 1) {
        qpen.setWidth(0);
        qpen.setCapStyle(Qt::FlatCap);
    } else {
        qpen.setWidth(pen.width);
        qpen.setCapStyle(Qt::RoundCap);
        qpen.setJoinStyle(Qt::RoundJoin);
    }
    if (pen.style == PenStyle::Dash) {
        qpen.setDashPattern({6.0, 2.0});
    } else if (pen.style == PenStyle::Dot) {
        qpen.setDashPattern({1.0, 1.0});
    }
    painter_->setPen(qpen);
}

void PainterContext::useBrush(const Brush& brush) {
    if (appliedBrush_ == brush) {
        return;
    }
    appliedBrush_ = brush;
    if (brush.style == BrushStyle::Null) {
        painter_->setBrush(Qt::NoBrush);
    } else {
        painter_->setBrush(ToQColor(brush.color));
    }
}

void PainterContext::solidFill(const Rect& rect, ColorRef color) {
    if (!rect.isEmpty()) {
        painter_->fillRect(ToQRect(rect), ToQColor(color));
    }
}

void PainterContext::doFillRect(const Rect& rect, ColorRef color) {
    syncClip();
    solidFill(rect, color);
}

void PainterContext::doFrameRect(const Rect& rect, ColorRef color) {
    if (rect.isEmpty()) {
        return;
    }
    syncClip();
    const QColor c = ToQColor(color);
    const int w = rect.width();
    const int h = rect.height();
    painter_->fillRect(rect.left, rect.top, w, 1, c);
    if (h > 1) {
        painter_->fillRect(rect.left, rect.bottom - 1, w, 1, c);
    }
    if (h > 2) {
        painter_->fillRect(rect.left, rect.top + 1, 1, h - 2, c);
        if (w > 1) {
            painter_->fillRect(rect.right - 1, rect.top + 1, 1, h - 2, c);
        }
    }
}

void PainterContext::doRectangle(const Rect& rect) {
    if (rect.isEmpty()) {
        return;
    }
    syncClip();
    const Pen& p = pen();
    const Brush& b = brush();
    if (p.style == PenStyle::Null) {
        if (b.style == BrushStyle::Solid) {
            solidFill({rect.left, rect.top, rect.right - 1, rect.bottom - 1}, b.color);
        }
        return;
    }
    if (p.style == PenStyle::Solid) {
        const int32_t w = std::max<int32_t>(1, p.width);
        if (b.style == BrushStyle::Solid) {
            solidFill(rect.deflatedBy(w, w), b.color);
        }
        for (int32_t i = 0; i < w; ++i) {
            const Rect ring = rect.deflatedBy(i, i);
            if (ring.isEmpty()) {
                break;
            }
            frameRect(ring, p.color);
        }
        return;
    }
    usePen(p);
    useBrush(b);
    painter_->drawRect(QRect(rect.left, rect.top, rect.width() - 1, rect.height() - 1));
}

void PainterContext::doEllipse(const Rect& rect) {
    if (rect.isEmpty()) {
        return;
    }
    syncClip();
    usePen(pen());
    useBrush(brush());
    painter_->drawEllipse(QRect(rect.left, rect.top, rect.width() - 1, rect.height() - 1));
}

Rect PainterContext::doDrawEdge(const Rect& rect, Edge edge, EdgeSides sides) {
    syncClip();
    const auto bits = static_cast<uint8_t>(edge);
    const auto s = static_cast<uint8_t>(sides);
    const bool left = s & static_cast<uint8_t>(EdgeSides::Left);
    const bool top = s & static_cast<uint8_t>(EdgeSides::Top);
    const bool right = s & static_cast<uint8_t>(EdgeSides::Right);
    const bool bottom = s & static_cast<uint8_t>(EdgeSides::Bottom);
    Rect r = rect;
    // One ring: the top-left colour first, then the bottom-right colour, which takes the corners
    // it shares (top-right and bottom-left) as GDI's edges do.
    auto ring = [&](ColorRef topLeft, ColorRef bottomRight) {
        if (r.isEmpty()) {
            return;
        }
        if (top) {
            solidFill({r.left, r.top, r.right - (right ? 1 : 0), r.top + 1}, topLeft);
        }
        if (left) {
            solidFill({r.left, r.top, r.left + 1, r.bottom - (bottom ? 1 : 0)}, topLeft);
        }
        if (bottom) {
            solidFill({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
        }
        if (right) {
            solidFill({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
        }
        r = {r.left + (left ? 1 : 0), r.top + (top ? 1 : 0), r.right - (right ? 1 : 0),
             r.bottom - (bottom ? 1 : 0)};
    };
    if (bits & static_cast<uint8_t>(Edge::RaisedOuter)) {
        ring(GetSystemColor(SystemColor::ButtonLight), GetSystemColor(SystemColor::DarkShadow));
    } else if (bits & static_cast<uint8_t>(Edge::SunkenOuter)) {
        ring(GetSystemColor(SystemColor::ButtonShadow),
             GetSystemColor(SystemColor::ButtonHighlight));
    }
    if (bits & static_cast<uint8_t>(Edge::RaisedInner)) {
        ring(GetSystemColor(SystemColor::ButtonHighlight),
             GetSystemColor(SystemColor::ButtonShadow));
    } else if (bits & static_cast<uint8_t>(Edge::SunkenInner)) {
        ring(GetSystemColor(SystemColor::DarkShadow), GetSystemColor(SystemColor::ButtonLight));
    }
    return EdgeInterior(rect, edge, sides);
}

void PainterContext::doDrawBitmap(const Bitmap* bitmap, const Rect& dest, ImageState state) {
    if (bitmap == nullptr || dest.isEmpty()) {
        return;
    }
    syncClip();
    const QImage& image = state == ImageState::Grayed ? bitmap->grayedImage() : bitmap->image();
    painter_->drawImage(ToQRect(dest), image);
}

void PainterContext::doDrawBitmapAt(const Bitmap* bitmap, Point origin, ImageState state) {
    if (bitmap == nullptr) {
        return;
    }
    syncClip();
    const QImage& image = state == ImageState::Grayed ? bitmap->grayedImage() : bitmap->image();
    painter_->drawImage(QPoint(origin.x, origin.y), image);
}

void PainterContext::doDrawIcon(const Icon* icon, const Rect& dest) {
    if (icon == nullptr || dest.isEmpty()) {
        return;
    }
    syncClip();
    const QImage& image = icon->image();
    if (image.width() == dest.width() && image.height() == dest.height()) {
        painter_->drawImage(QPoint(dest.left, dest.top), image);
    } else {
        painter_->drawImage(ToQRect(dest),
                            image.scaled(dest.width(), dest.height(), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation));
    }
}

void PainterContext::doDrawStandardIcon(StandardIcon icon, const Rect& dest) {
    if (dest.isEmpty()) {
        return;
    }
    syncClip();
    const int32_t size = std::min(dest.width(), dest.height());
    const Point origin{dest.left + (dest.width() - size) / 2,
                       dest.top + (dest.height() - size) / 2};
    painter_->drawImage(QPoint(origin.x, origin.y), StandardIconImage(icon, size));
}

const TextMeasurer& PainterContext::measurerFor(const LogicalFont& font) {
    resolved_ = &ResolveFont(font);
    return resolved_->measurer;
}

void PainterContext::drawLine(Point from, Point to) {
    syncClip();
    const Pen& p = pen();
    if (p.style != PenStyle::Solid || p.width > 1) {
        usePen(p);
        painter_->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
        return;
    }
    if (from.x == to.x || from.y == to.y) {
        // Horizontal and vertical one-pixel lines are pixel runs without their end point.
        Rect run;
        if (from.y == to.y) {
            run = from.x < to.x ? Rect{from.x, from.y, to.x, from.y + 1}
                                : Rect{to.x + 1, from.y, from.x + 1, from.y + 1};
        } else {
            run = from.y < to.y ? Rect{from.x, from.y, from.x + 1, to.y}
                                : Rect{from.x, to.y + 1, from.x + 1, from.y + 1};
        }
        solidFill(run, p.color);
        return;
    }
    // Other one-pixel lines. QPainter's flat-ended line leaves out the end point only when the
    // line runs towards larger x (lines that are at least as wide as high) or larger y (steeper
    // ones); otherwise it leaves out the start point, which would open a gap at the corners of a
    // line chain. Those lines are drawn with both ends and the end's column (or row), which holds
    // no other pixel of the line, clipped away.
    const int32_t dx = to.x - from.x;
    const int32_t dy = to.y - from.y;
    const bool wide = std::abs(dx) >= std::abs(dy);
    if ((wide && dx > 0) || (!wide && dy > 0)) {
        usePen(p);
        painter_->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
        return;
    }
    constexpr int32_t kFar = 1 << 24;
    const Rect beforeEnd =
        wide ? Rect{to.x + 1, -kFar, kFar, kFar} : Rect{-kFar, to.y + 1, kFar, kFar};
    const Rect limit = clip() ? clip()->intersectedWith(beforeEnd) : beforeEnd;
    painter_->setClipRect(ToQRect(limit), Qt::ReplaceClip);
    appliedClipVersion_ = ~uint64_t{0};
    QPen both(ToQColor(p.color), 0);
    both.setCapStyle(Qt::SquareCap);
    painter_->setPen(both);
    appliedPen_.reset();
    painter_->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

void PainterContext::drawTextLayout(std::string_view, const Rect& rect, TextFormat,
                                    const TextLayout& layout) {
    if (resolved_ == nullptr || resolved_->logical != font()) {
        resolved_ = &ResolveFont(font());
    }
    const ResolvedFont& resolved = *resolved_;
    const TextMetrics& metrics = resolved.measurer.metrics();
    syncClip();
    if (layout.overflows) {
        // Text never paints outside its rectangle.
        const Rect limit = clip() ? clip()->intersectedWith(rect) : rect;
        painter_->setClipRect(ToQRect(limit), Qt::ReplaceClip);
        appliedClipVersion_ = ~uint64_t{0};
    }
    if (appliedFont_ != &resolved) {
        painter_->setFont(resolved.font);
        appliedFont_ = &resolved;
    }
    const bool opaque = backgroundMode() == BackgroundMode::Opaque;
    painter_->setPen(ToQColor(textColor()));
    appliedPen_.reset();
    for (const TextLine& line : layout.lines) {
        if (opaque && line.width > 0) {
            solidFill(Rect::fromPointSize(line.origin, {line.width, metrics.height}),
                      backgroundColor());
        }
        if (line.text.empty()) {
            continue;
        }
        const int baseline = line.origin.y + metrics.ascent;
        painter_->drawText(QPoint(line.origin.x, baseline), LineText(line.text));
        if (line.underline >= 0 && static_cast<std::size_t>(line.underline) < line.text.size()) {
            const auto index = static_cast<std::size_t>(line.underline);
            const std::u16string_view text = line.text;
            const int32_t x0 = resolved.measurer.width(text.substr(0, index));
            const int32_t x1 = resolved.measurer.width(text.substr(0, index + 1));
            solidFill({line.origin.x + x0, baseline + 1, line.origin.x + x1, baseline + 2},
                      textColor());
        }
    }
}

}  // namespace platform::ui
