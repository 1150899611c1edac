#pragma once
// A drawing context that paints nothing and keeps every drawing call with its arguments and the
// state it was drawn in, so tests assert on what was drawn. Text is laid out exactly as the
// painter does it, with the measure the recorder was given: FixedPitchMeasurer for results that
// do not depend on fonts, or the real fonts' measure (FontCache.h, platform-ui).
//
// State changes (select, clip) are not recorded as calls; each call carries the state it used.
// Measure-only text (CalcRect) draws nothing and records nothing.

#include <functional>
#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/DrawingContext.h"
#include "platform/ui/PolygonRegion.h"

namespace platform::ui {

struct FillRectCall {
    Rect rect;
    ColorRef color = 0;
    friend bool operator==(const FillRectCall&, const FillRectCall&) = default;
};
struct FrameRectCall {
    Rect rect;
    ColorRef color = 0;
    friend bool operator==(const FrameRectCall&, const FrameRectCall&) = default;
};
struct RectangleCall {
    Rect rect;
    Pen pen;
    Brush brush;
    friend bool operator==(const RectangleCall&, const RectangleCall&) = default;
};
struct EllipseCall {
    Rect rect;
    Pen pen;
    Brush brush;
    friend bool operator==(const EllipseCall&, const EllipseCall&) = default;
};
struct EdgeCall {
    Rect rect;
    Edge edge = Edge::Raised;
    EdgeSides sides = EdgeSides::All;
    friend bool operator==(const EdgeCall&, const EdgeCall&) = default;
};
struct LineCall {
    Point from;
    Point to;  // not painted
    Pen pen;
    friend bool operator==(const LineCall&, const LineCall&) = default;
};
struct TextCall {
    std::string text;  // as given (UTF-8)
    Rect rect;
    TextFormat format = TextFormat::Left;
    LogicalFont font;
    ColorRef textColor = 0;
    BackgroundMode backgroundMode = BackgroundMode::Opaque;
    ColorRef backgroundColor = 0;
    std::vector<TextLine> lines;  // where each line went
    bool inverted = false;        // combined by XOR (invertText)
    friend bool operator==(const TextCall&, const TextCall&) = default;
};
struct BitmapCall {
    const Bitmap* bitmap = nullptr;
    Rect dest;  // for drawBitmapAt: origin and an empty size
    bool ownSize = false;
    ImageState state = ImageState::Normal;
    friend bool operator==(const BitmapCall&, const BitmapCall&) = default;
};
struct IconCall {
    const Icon* icon = nullptr;  // null for a standard glyph
    StandardIcon standard = StandardIcon::Exclamation;
    Rect dest;
    friend bool operator==(const IconCall&, const IconCall&) = default;
};

struct ArcCall {
    Rect rect;
    Point start;
    Point end;
    Pen pen;
    friend bool operator==(const ArcCall&, const ArcCall&) = default;
};
struct PolygonCall {
    std::vector<Point> points;
    Pen pen;
    Brush brush;
    friend bool operator==(const PolygonCall&, const PolygonCall&) = default;
};
struct RegionCall {
    std::vector<PolygonRegion::Span> spans;
    Brush brush;
    int32_t frameWidth = 0;  // 0 for a fill
    int32_t frameHeight = 0;
    friend bool operator==(const RegionCall&, const RegionCall&) = default;
};
struct FocusRectCall {
    Rect rect;
    friend bool operator==(const FocusRectCall&, const FocusRectCall&) = default;
};
struct PixelCall {
    Point at;
    ColorRef color = 0;
    friend bool operator==(const PixelCall&, const PixelCall&) = default;
};
struct TextOutCall {
    std::string text;
    Point origin;
    LogicalFont font;
    ColorRef textColor = 0;
    BackgroundMode backgroundMode = BackgroundMode::Opaque;
    ColorRef backgroundColor = 0;
    friend bool operator==(const TextOutCall&, const TextOutCall&) = default;
};
struct SilhouetteCall {
    const Bitmap* bitmap = nullptr;
    Point origin;
    ColorRef color = 0;
    friend bool operator==(const SilhouetteCall&, const SilhouetteCall&) = default;
};
struct BlitCall {
    Rect dest;
    const MemorySurface* surface = nullptr;  // the source: a surface or a picture
    const Bitmap* bitmap = nullptr;
    Point sourceOrigin;
    BlitOp op = BlitOp::Copy;
    friend bool operator==(const BlitCall&, const BlitCall&) = default;
};

using DrawCall =
    std::variant<FillRectCall, FrameRectCall, RectangleCall, EllipseCall, EdgeCall, LineCall,
                 TextCall, BitmapCall, IconCall, ArcCall, PolygonCall, RegionCall, FocusRectCall,
                 PixelCall, TextOutCall, SilhouetteCall, BlitCall>;

struct RecordedCall {
    DrawCall call;
    std::optional<Rect> clip;  // clip in effect
    // The raster operation in effect (what pen and brush drawing used; the calls that always
    // copy carry it too, so a test sees the state they were made in).
    RasterOp rasterOp = RasterOp::CopyPen;
};

// Gives the measure of a font; the result must outlive the recorder.
using MeasurerSource = std::function<const TextMeasurer&(const LogicalFont&)>;

class RecordingContext final : public DrawingContext {
public:
    // Every font measures with `measurer`.
    RecordingContext(const Rect& surface, const TextMeasurer& measurer);
    RecordingContext(const Rect& surface, MeasurerSource source);

    const std::vector<RecordedCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // The calls of one kind, in order.
    template <typename T>
    std::vector<T> callsOf() const {
        std::vector<T> out;
        for (const RecordedCall& recorded : calls_) {
            if (const T* call = std::get_if<T>(&recorded.call)) {
                out.push_back(*call);
            }
        }
        return out;
    }
    // One line per call, for test failure messages.
    std::string dump() const;

protected:
    void doFillRect(const Rect& rect, ColorRef color) override;
    void doFrameRect(const Rect& rect, ColorRef color) override;
    void doRectangle(const Rect& rect) override;
    void doEllipse(const Rect& rect) override;
    Rect doDrawEdge(const Rect& rect, Edge edge, EdgeSides sides) override;
    void doDrawBitmap(const Bitmap* bitmap, const Rect& dest, ImageState state) override;
    void doDrawBitmapAt(const Bitmap* bitmap, Point origin, ImageState state) override;
    void doDrawIcon(const Icon* icon, const Rect& dest) override;
    void doDrawStandardIcon(StandardIcon icon, const Rect& dest) override;
    const TextMeasurer& measurerFor(const LogicalFont& font) override;
    void drawLine(Point from, Point to) override;
    void drawTextLayout(std::string_view utf8, const Rect& rect, TextFormat format,
                        const TextLayout& layout) override;
    void invertTextLayout(std::string_view utf8, const Rect& rect, TextFormat format,
                          const TextLayout& layout) override;
    void doArc(const Rect& rect, Point start, Point end) override;
    void doPolygon(const Point* points, std::size_t count) override;
    void doFillRegion(const PolygonRegion& region, const Brush& brush) override;
    void doFrameRegion(const PolygonRegion& region, const Brush& brush, int32_t width,
                       int32_t height) override;
    void doFocusRect(const Rect& rect) override;
    void doSetPixel(Point at, ColorRef color) override;
    void doTextOut(Point origin, std::string_view utf8) override;
    void doDrawSilhouette(const Bitmap* bitmap, Point origin, ColorRef color) override;
    void doBitBlt(const Rect& dest, const MemorySurface* surface, const Bitmap* bitmap,
                  Point sourceOrigin, BlitOp op) override;

private:
    void record(DrawCall call);

    MeasurerSource source_;
    std::vector<RecordedCall> calls_;
};

// The rectangle inside the edges drawEdge paints: each chosen side loses one pixel per line drawn
// (two for Raised, Sunken, Etched and Bump, one for a single outer or inner line).
Rect EdgeInterior(const Rect& rect, Edge edge, EdgeSides sides);

std::ostream& operator<<(std::ostream& out, const DrawCall& call);

}  // namespace platform::ui
