#pragma once
// The drawing context over QPainter: on a QImage (memory drawing, tests, off-screen buffers) or on
// a painter that is already active on a widget during its paint event. The pixel rules are those
// of DrawingContext.h; fonts resolve through FontCache.h. UI thread only.

#include <QImage>
#include <QPainter>
#include <optional>
#include <vector>

#include "platform/ui/DrawingContext.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/PolygonRegion.h"

namespace platform::ui {

class PainterContext final : public DrawingContext {
public:
    // Paints on the image; the surface is the whole image. The image must outlive the context
    // and must not be painted on by anything else meanwhile.
    explicit PainterContext(QImage& image);
    // Paints with an active painter (a widget's paint event); surface is the area it may paint,
    // in the painter's coordinates. The paint event's region stays in force beneath the context's
    // clip; the painter's state is saved here and restored when the context ends.
    PainterContext(QPainter& painter, const Rect& surface);
    ~PainterContext() override;

    QPainter& painter() { return *painter_; }
    // The format of the image the painter's engine paints on (a widget's is its backing store's)
    // when pixels drawn on another image of that format and kept are the same laid down there
    // as drawn there: a 32-bit image without a colour space of its own, reached without scaling
    // or a part-pixel offset; QImage::Format_Invalid otherwise (a printer, a scaled painter).
    QImage::Format keptPixelsFormat() const;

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
    void drawTextLayoutOnGround(std::string_view utf8, const Rect& rect, TextFormat format,
                                const TextLayout& layout, ColorRef groundColor,
                                const Rect& ground) override;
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
    void setUp();
    void syncClip();
    void usePen(const Pen& pen);
    void useBrush(const Brush& brush);
    // Copy for what always copies; the raster operation for pen and brush drawing.
    void useCopy();
    void useRasterOp();
    void useComposition(QPainter::CompositionMode mode);
    void solidFill(const Rect& rect, ColorRef color);
    // Fills in the raster operation (pen and brush drawing).
    void ropFill(const Rect& rect, ColorRef color);
    void fillSpans(const std::vector<PolygonRegion::Span>& spans, ColorRef color, RasterOp op);
    // Inverts the pixels of rect whose x + y is even.
    void invertChecker(const Rect& rect);
    // The image painted on when its pixels can be written directly (32-bit, no transform).
    QImage* directImage();
    // The pixels the painter paints on, when a solid fill or a copy of opaque pixels may be
    // written to them here and lays what the painter lays: a 32-bit image without a colour
    // space reached through a whole-pixel translation at full opacity. The widget's paint event
    // area (the engine's system clip) bounds what may be written. Found once per context.
    struct PixelTarget {
        uchar* bits = nullptr;
        qsizetype bytesPerLine = 0;
        QImage::Format format = QImage::Format_Invalid;
        QPoint offset;               // the device pixel of the context's (0, 0)
        QRect bounds;                // the device's pixels
        std::vector<QRect> allowed;  // the system clip's rectangles; empty when there is none
    };
    const PixelTarget* pixelTarget();
    // The device rectangle of area (already within the context's clip) when every pixel of it may
    // be written directly; nullopt otherwise.
    std::optional<QRect> directArea(const Rect& area);
    // Fills rect within the context's clip with an opaque colour by writing the pixels, as the
    // painter fills it. False when it cannot (the caller goes through the painter).
    bool fillDirect(const Rect& rect, ColorRef color);
    // Copies the part source of an image of opaque pixels in the target's format to dest (its
    // top-left; within the context's clip) by writing the pixels. False when it cannot.
    bool copyDirect(Point dest, const QImage& image, const QRect& source);
    // Whether a mask blit from source is combined by hand: both images hold 32-bit pixels
    // without separate alpha and are not the same image.
    bool blitsByHand(const QImage& source);

    std::optional<QPainter> owned_;
    QPainter* painter_;
    QImage* image_ = nullptr;  // the image painted on, when the context made the painter
    QPainter::CompositionMode appliedComposition_ = QPainter::CompositionMode_SourceOver;
    uint64_t appliedClipVersion_ = ~uint64_t{0};
    // What the painter holds now, so unchanged state is not set again.
    std::optional<Pen> appliedPen_;
    std::optional<Brush> appliedBrush_;
    const ResolvedFont* appliedFont_ = nullptr;
    const ResolvedFont* resolved_ = nullptr;
    std::optional<PixelTarget> pixelTarget_;
    bool pixelTargetKnown_ = false;
    // The runs of the polygon being filled; kept so its room serves the next polygon.
    std::vector<PolygonRegion::Span> polygonSpans_;
};

}  // namespace platform::ui
