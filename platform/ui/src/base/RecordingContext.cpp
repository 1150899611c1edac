/*
 * Implements a drawing context that stores calls as data instead of painting, and can print them
 * as text. The drawing methods pack their arguments and the current pen, brush, font or colours
 * into a DrawCall and pass it to record(), which adds the clip and raster op in force. dump()
 * later writes one line per stored call through the DrawCall output operator. Bitmaps, icons and
 * surfaces are held as plain pointers, which printing shows as addresses without reading what they
 * point to.
 */
#include "platform/ui/RecordingContext.h"

#include <ios>
#include <ostream>
#include <sstream>
#include <utility>

#include "platform/core/Text.h"

namespace platform::ui {

namespace {

std::ostream& operator<<(std::ostream& out, const Pen& pen) {
    // Indexed by the numeric value of PenStyle without a range check, so the names must follow the
    // enumerators' order and a new style needs a name here.
    static constexpr const char* kStyles[] = {"solid", "dash",    "dot",
                                              "null",  "dashdot", "dashdotdot"};
    // std::hex stays set on a stream until changed, so every colour is followed by std::dec;
    // otherwise later coordinates would come out in hex.
    return out << "pen(" << kStyles[static_cast<int>(pen.style)] << ' ' << pen.width << " #"
               << std::hex << pen.color << std::dec << ')';
}

std::ostream& operator<<(std::ostream& out, const Brush& brush) {
    if (brush.style == BrushStyle::Null) {
        return out << "brush(null)";
    }
    return out << "brush(#" << std::hex << brush.color << std::dec << ')';
}

// Bits 0-1 describe the outer line and bits 2-3 the inner one. A value of 5 sets both groups and
// gives 2, while 1 gives 1.
int LineCount(Edge edge) {
    const auto bits = static_cast<uint8_t>(edge);
    const int outer = (bits & 3) != 0 ? 1 : 0;
    const int inner = (bits & 12) != 0 ? 1 : 0;
    return outer + inner;
}

}  // namespace

// Moves in only the sides that are drawn, by one pixel per line. Two lines on left and top turn
// (0, 0, 20, 20) into (2, 2, 20, 20).
Rect EdgeInterior(const Rect& rect, Edge edge, EdgeSides sides) {
    const int32_t n = LineCount(edge);
    const auto s = static_cast<uint8_t>(sides);
    Rect inner = rect;
    if (s & static_cast<uint8_t>(EdgeSides::Left)) {
        inner.left += n;
    }
    if (s & static_cast<uint8_t>(EdgeSides::Top)) {
        inner.top += n;
    }
    if (s & static_cast<uint8_t>(EdgeSides::Right)) {
        inner.right -= n;
    }
    if (s & static_cast<uint8_t>(EdgeSides::Bottom)) {
        inner.bottom -= n;
    }
    return inner;
}

std::ostream& operator<<(std::ostream& out, const DrawCall& call) {
    std::visit(
        [&out](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            // The branch is picked at compile time for each call type. A new type needs a branch
            // of its own, since without one the code still compiles but prints nothing for it.
            if constexpr (std::is_same_v<T, FillRectCall>) {
                out << "fillRect " << c.rect << " #" << std::hex << c.color << std::dec;
            } else if constexpr (std::is_same_v<T, FrameRectCall>) {
                out << "frameRect " << c.rect << " #" << std::hex << c.color << std::dec;
            } else if constexpr (std::is_same_v<T, RectangleCall>) {
                out << "rectangle " << c.rect << ' ' << c.pen << ' ' << c.brush;
            } else if constexpr (std::is_same_v<T, EllipseCall>) {
                out << "ellipse " << c.rect << ' ' << c.pen << ' ' << c.brush;
            } else if constexpr (std::is_same_v<T, EdgeCall>) {
                out << "edge " << c.rect << " edge " << static_cast<int>(c.edge) << " sides "
                    << static_cast<int>(c.sides);
            } else if constexpr (std::is_same_v<T, LineCall>) {
                out << "line " << c.from << " -> " << c.to << ' ' << c.pen;
            } else if constexpr (std::is_same_v<T, TextCall>) {
                // The background mode, background colour and inversion mark are not printed, so
                // calls that differ only in those give the same text.
                out << "text \"" << c.text << "\" " << c.rect << " format "
                    << static_cast<uint32_t>(c.format) << " font " << c.font.face << ' '
                    << c.font.height << " colour #" << std::hex << c.textColor << std::dec;
                // Laid-out lines hold UTF-16 text and are converted back for the UTF-8 output.
                for (const TextLine& line : c.lines) {
                    out << " [\"" << platform::Utf16ToUtf8Lossy(line.text) << "\" at "
                        << line.origin << " w " << line.width << ']';
                }
            } else if constexpr (std::is_same_v<T, BitmapCall>) {
                // The address can differ from run to run, so dumps with bitmaps may not compare
                // equal across runs.
                out << "bitmap " << static_cast<const void*>(c.bitmap) << ' ' << c.dest
                    << (c.ownSize ? " own size" : " stretched")
                    << (c.state == ImageState::Grayed ? " grayed" : "");
            } else if constexpr (std::is_same_v<T, IconCall>) {
                out << "icon " << static_cast<const void*>(c.icon) << " standard "
                    << static_cast<int>(c.standard) << ' ' << c.dest;
            } else if constexpr (std::is_same_v<T, ArcCall>) {
                out << "arc " << c.rect << ' ' << c.start << " -> " << c.end << ' ' << c.pen;
            } else if constexpr (std::is_same_v<T, PolygonCall>) {
                out << "polygon";
                for (const Point& p : c.points) {
                    out << ' ' << p;
                }
                out << ' ' << c.pen << ' ' << c.brush;
            } else if constexpr (std::is_same_v<T, RegionCall>) {
                out << (c.frameWidth > 0 ? "frameRegion " : "fillRegion ") << c.spans.size()
                    << " runs " << c.brush;
                if (c.frameWidth > 0) {
                    out << " frame " << c.frameWidth << 'x' << c.frameHeight;
                }
            } else if constexpr (std::is_same_v<T, FocusRectCall>) {
                out << "focusRect " << c.rect;
            } else if constexpr (std::is_same_v<T, PixelCall>) {
                out << "pixel " << c.at << " #" << std::hex << c.color << std::dec;
            } else if constexpr (std::is_same_v<T, TextOutCall>) {
                out << "textOut \"" << c.text << "\" at " << c.origin << " font " << c.font.face
                    << ' ' << c.font.height << " colour #" << std::hex << c.textColor << std::dec;
            } else if constexpr (std::is_same_v<T, SilhouetteCall>) {
                out << "silhouette " << static_cast<const void*>(c.bitmap) << " at " << c.origin
                    << " #" << std::hex << c.color << std::dec;
            } else if constexpr (std::is_same_v<T, BlitCall>) {
                // Must follow the order of BlitOp, whose value is the index.
                static constexpr const char* kOps[] = {"copy", "invert", "and", "or"};
                // When both sources are given, only the surface is shown.
                out << "blit " << c.dest << " from "
                    << (c.surface != nullptr ? static_cast<const void*>(c.surface)
                                             : static_cast<const void*>(c.bitmap))
                    << " at " << c.sourceOrigin << ' ' << kOps[static_cast<int>(c.op)];
            }
        },
        call);
    return out;
}

RecordingContext::RecordingContext(const Rect& surface, const TextMeasurer& measurer)
    : RecordingContext(
          surface, [&measurer](const LogicalFont&) -> const TextMeasurer& { return measurer; }) {}

RecordingContext::RecordingContext(const Rect& surface, MeasurerSource source)
    : DrawingContext(surface), source_(std::move(source)) {}

std::string RecordingContext::dump() const {
    std::ostringstream out;
    for (const RecordedCall& recorded : calls_) {
        out << recorded.call;
        if (recorded.clip) {
            out << " clip " << *recorded.clip;
        }
        static constexpr const char* kRops[] = {"copy", "xor", "notxor", "not"};
        // The default op is left out to keep ordinary lines short. Its "copy" entry still has to
        // stand first so that the other names line up with their values.
        if (recorded.rasterOp != RasterOp::CopyPen) {
            out << " rop " << kRops[static_cast<int>(recorded.rasterOp)];
        }
        out << '\n';
    }
    return out.str();
}

void RecordingContext::record(DrawCall call) {
    // Clip and raster op are read now, at recording time, so changing them later affects only
    // later calls.
    calls_.push_back({std::move(call), clip(), rasterOp()});
}

void RecordingContext::doFillRect(const Rect& rect, ColorRef color) {
    record(FillRectCall{rect, color});
}

void RecordingContext::doFrameRect(const Rect& rect, ColorRef color) {
    record(FrameRectCall{rect, color});
}

void RecordingContext::doRectangle(const Rect& rect) {
    record(RectangleCall{rect, pen(), brush()});
}

void RecordingContext::doEllipse(const Rect& rect) {
    record(EllipseCall{rect, pen(), brush()});
}

Rect RecordingContext::doDrawEdge(const Rect& rect, Edge edge, EdgeSides sides) {
    record(EdgeCall{rect, edge, sides});
    // Nothing is painted, but the caller still gets the area left inside the edge to go on laying
    // out.
    return EdgeInterior(rect, edge, sides);
}

void RecordingContext::doDrawBitmap(const Bitmap* bitmap, const Rect& dest, ImageState state) {
    if (bitmap != nullptr) {
        record(BitmapCall{bitmap, dest, false, state});
    }
}

void RecordingContext::doDrawBitmapAt(const Bitmap* bitmap, Point origin, ImageState state) {
    if (bitmap != nullptr) {
        // The size is left empty and the ownSize flag set, because the bitmap's dimensions are not
        // looked up here; only the origin of dest carries meaning.
        record(BitmapCall{bitmap, Rect::fromPointSize(origin, {}), true, state});
    }
}

void RecordingContext::doDrawIcon(const Icon* icon, const Rect& dest) {
    if (icon != nullptr) {
        // The standard icon value is just a filler here; the non-null pointer marks the call as
        // using a caller's icon.
        record(IconCall{icon, StandardIcon::Exclamation, dest});
    }
}

void RecordingContext::doDrawStandardIcon(StandardIcon icon, const Rect& dest) {
    // The null pointer marks a standard icon, the reverse of doDrawIcon.
    record(IconCall{nullptr, icon, dest});
}

const TextMeasurer& RecordingContext::measurerFor(const LogicalFont& font) {
    // Passes on the source's own reference, so the measurer it returns must stay alive while the
    // result is in use.
    return source_(font);
}

void RecordingContext::drawLine(Point from, Point to) {
    record(LineCall{from, to, pen()});
}

void RecordingContext::drawTextLayout(std::string_view utf8, const Rect& rect, TextFormat format,
                                      const TextLayout& layout) {
    // The view is copied into a string, since the caller's buffer may be gone by the time of
    // dump(). The layout's lines are kept too, so the record shows where each one was placed.
    record(TextCall{std::string(utf8), rect, format, font(), textColor(), backgroundMode(),
                    backgroundColor(), layout.lines});
}

void RecordingContext::invertTextLayout(std::string_view utf8, const Rect& rect, TextFormat format,
                                        const TextLayout& layout) {
    // The final true marks the text as inverted. The background is fixed to transparent and 0
    // instead of taken from the context's state.
    record(TextCall{std::string(utf8), rect, format, font(), textColor(),
                    BackgroundMode::Transparent, 0, layout.lines, true});
}

void RecordingContext::doArc(const Rect& rect, Point start, Point end) {
    // An arc has no fill, so a null pen would draw nothing and no call is recorded. Rectangles,
    // ellipses and polygons are recorded even then, as their brush can still paint.
    if (pen().style != PenStyle::Null) {
        record(ArcCall{rect, start, end, pen()});
    }
}

void RecordingContext::doPolygon(const Point* points, std::size_t count) {
    // Copies the points, so the caller's array need not outlive the call; points must hold at
    // least count entries.
    record(PolygonCall{std::vector<Point>(points, points + count), pen(), brush()});
}

void RecordingContext::doFillRegion(const PolygonRegion& region, const Brush& brush) {
    // The parameter hides brush(), so the brush recorded is the one passed in, not the selected
    // one. The zero sizes mark a fill.
    record(RegionCall{region.spans(), brush, 0, 0});
}

void RecordingContext::doFrameRegion(const PolygonRegion& region, const Brush& brush, int32_t width,
                                     int32_t height) {
    // Besides dropping frames with no thickness, this keeps a recorded frame's width above 0,
    // which is how printing tells it from a fill.
    if (width >= 1 && height >= 1) {
        record(RegionCall{region.spans(), brush, width, height});
    }
}

void RecordingContext::doFocusRect(const Rect& rect) {
    record(FocusRectCall{rect});
}

void RecordingContext::doSetPixel(Point at, ColorRef color) {
    record(PixelCall{at, color});
}

void RecordingContext::doTextOut(Point origin, std::string_view utf8) {
    record(TextOutCall{std::string(utf8), origin, font(), textColor(), backgroundMode(),
                       backgroundColor()});
}

void RecordingContext::doDrawSilhouette(const Bitmap* bitmap, Point origin, ColorRef color) {
    if (bitmap != nullptr) {
        record(SilhouetteCall{bitmap, origin, color});
    }
}

void RecordingContext::doBitBlt(const Rect& dest, const MemorySurface* surface,
                                const Bitmap* bitmap, Point sourceOrigin, BlitOp op) {
    // One source is enough; the call is dropped only when both are null.
    if (surface != nullptr || bitmap != nullptr) {
        record(BlitCall{dest, surface, bitmap, sourceOrigin, op});
    }
}

}  // namespace platform::ui
