#pragma once
// The drawing context: the one way windows, controls and grids draw.
//
// It keeps the pixel rules of the Windows design's GDI, so coordinates from the design mean the
// same pixels here:
//   - Rectangles are half-open: fillRect(0, 0, 4, 3) paints the 4 x 3 pixels x 0..3, y 0..2.
//   - frameRect paints the outermost ring of pixels of the rectangle.
//   - rectangle() outlines with the pen inside the rectangle and fills the rest with the brush;
//     with the null pen it fills one pixel less to the right and bottom, as GDI does.
//   - A line stops one pixel short of its end point: moveTo(0, 0), lineTo(5, 0) paints x 0..4.
//   - ellipse() fits inside the half-open rectangle.
//   - Shapes and lines are not antialiased; text is drawn with greyscale antialiasing.
//   - Polygons and regions fill with the alternate (even-odd) rule: a pixel is inside when its
//     centre is; a centre exactly on a left or top edge is inside, on a right or bottom edge
//     outside (PolygonRegion.h holds the rule, so hit tests agree with the fill).
// Raster operations: the raster operation (setRasterOp) combines what the pen and the brush draw
// with what is there: lines, rectangle(), ellipse(), arc(), polygon() and the region fills and
// frames. XorPen drawn twice leaves the pixels as they were, which is what rubber bands and
// selection marks rely on. fillRect, frameRect, text, pictures and setPixel always copy, as the
// Windows design's rectangle fills do. Blits (bitBlt) name their own operation per call.
// State is selected into the context and stays until changed: pen, brush, font, text colour,
// background colour and mode, clip rectangle, current position. The Scoped* guards below select
// a value for a scope and put the previous one back, so no caller restores by hand.
//
// Backends: PainterContext (QPainter on a QImage or a widget, platform-ui) and RecordingContext
// (keeps every call with its arguments and state, for tests). Text is UTF-8; its lines are placed
// by LayoutText (TextLayout.h) with the backend's measure, so both backends place text alike.
//
// One context belongs to one thread (the UI thread for widgets).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LogicalFont.h"
#include "platform/ui/TextLayout.h"

namespace platform::ui {

class Bitmap;         // Bitmap.h (platform-ui)
class Icon;           // Icon.h (platform-ui)
class MemorySurface;  // Surfaces.h (platform-ui)
class PolygonRegion;  // PolygonRegion.h

// Styled pens (Dash, Dot, DashDot, DashDotDot) repeat their pattern along each line.
enum class PenStyle : uint8_t { Solid, Dash, Dot, Null, DashDot, DashDotDot };

struct Pen {
    PenStyle style = PenStyle::Solid;
    int32_t width = 1;
    ColorRef color = 0;
    static constexpr Pen solid(ColorRef color, int32_t width = 1) {
        return {PenStyle::Solid, width, color};
    }
    static constexpr Pen none() { return {PenStyle::Null, 1, 0}; }
    friend constexpr bool operator==(const Pen&, const Pen&) = default;
};

enum class BrushStyle : uint8_t { Solid, Null };

struct Brush {
    BrushStyle style = BrushStyle::Solid;
    ColorRef color = Rgb(255, 255, 255);
    static constexpr Brush solid(ColorRef color) { return {BrushStyle::Solid, color}; }
    static constexpr Brush none() { return {BrushStyle::Null, 0}; }
    friend constexpr bool operator==(const Brush&, const Brush&) = default;
};

// Transparent: text paints only its glyphs. Opaque: each text line's box is first filled with the
// background colour.
enum class BackgroundMode : uint8_t { Transparent, Opaque };

// 3-D edges: each edge is an outer and an inner line of the system colours (Color.h).
enum class Edge : uint8_t {
    RaisedOuter = 1,  // light top-left, dark shadow bottom-right
    SunkenOuter = 2,  // shadow top-left, highlight bottom-right
    RaisedInner = 4,  // highlight top-left, shadow bottom-right
    SunkenInner = 8,  // dark shadow top-left, light bottom-right
    Raised = RaisedOuter | RaisedInner,
    Sunken = SunkenOuter | SunkenInner,
    Etched = SunkenOuter | RaisedInner,
    Bump = RaisedOuter | SunkenInner,
};

enum class EdgeSides : uint8_t {
    Left = 1,
    Top = 2,
    Right = 4,
    Bottom = 8,
    All = 15,
};
constexpr EdgeSides operator|(EdgeSides a, EdgeSides b) {
    return static_cast<EdgeSides>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

enum class ImageState : uint8_t {
    Normal,
    Grayed,  // desaturated and lightened: the look of a disabled picture
};

// How pen and brush drawing combines with the pixels there (see the top of this file).
enum class RasterOp : uint8_t {
    CopyPen,    // the pen or brush colour
    XorPen,     // colour XOR pixel
    NotXorPen,  // NOT (colour XOR pixel)
    Not,        // NOT pixel
};

// How a blit combines the source's pixels with the destination's.
enum class BlitOp : uint8_t {
    Copy,    // source
    Invert,  // source XOR destination
    And,     // source AND destination
    Or,      // source OR destination
};

// The standard message glyphs.
enum class StandardIcon : uint8_t { Exclamation, Question };

struct DrawTextResult {
    int32_t height = 0;  // see TextLayout.h
    Rect bounds;         // the rectangle CalcRect reports (also filled when drawing)
};

class DrawingContext {
public:
    virtual ~DrawingContext() = default;
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    // --- State. Each setter returns the previous value.
    Pen selectPen(const Pen& pen);
    Brush selectBrush(const Brush& brush);
    LogicalFont selectFont(const LogicalFont& font);
    ColorRef setTextColor(ColorRef color);
    ColorRef setBackgroundColor(ColorRef color);
    BackgroundMode setBackgroundMode(BackgroundMode mode);
    const Pen& pen() const { return pen_; }
    const Brush& brush() const { return brush_; }
    const LogicalFont& font() const { return font_; }
    ColorRef textColor() const { return textColor_; }
    ColorRef backgroundColor() const { return backgroundColor_; }
    BackgroundMode backgroundMode() const { return backgroundMode_; }
    RasterOp setRasterOp(RasterOp op);
    RasterOp rasterOp() const { return rasterOp_; }

    // --- Clip. Drawing outside the clip rectangle (when one is set) and outside the surface has
    // no effect.
    // Narrows the clip to its intersection with rect.
    void intersectClip(const Rect& rect);
    // Replaces the clip; nullopt removes it.
    void setClip(const std::optional<Rect>& clip);
    const std::optional<Rect>& clip() const { return clip_; }
    // The smallest rectangle around what can be painted: the clip within the surface, or the
    // surface when there is no clip; empty when nothing can be painted.
    Rect clipBox() const;
    // The whole drawing surface.
    const Rect& surface() const { return surface_; }

    // --- Shapes, in the current pen and brush where they use them.
    void fillRect(const Rect& rect, ColorRef color) { doFillRect(rect, color); }
    void frameRect(const Rect& rect, ColorRef color) { doFrameRect(rect, color); }
    void rectangle(const Rect& rect) { doRectangle(rect); }
    void ellipse(const Rect& rect) { doEllipse(rect); }
    // Draws the edges on the chosen sides and returns the rectangle inside them.
    Rect drawEdge(const Rect& rect, Edge edge, EdgeSides sides = EdgeSides::All) {
        return doDrawEdge(rect, edge, sides);
    }

    // Outlines the part of the ellipse fitted in rect that runs counter-clockwise from where the
    // ray from its centre through start meets it to where the ray through end does; start and
    // end on one ray draw the whole ellipse. Pen only.
    void arc(const Rect& rect, Point start, Point end) { doArc(rect, start, end); }
    // Fills the closed polygon with the brush (alternate fill) and outlines it with the pen, each
    // edge without its end point. Fewer than two points draw nothing.
    void polygon(const Point* points, std::size_t count);
    // Fills a region with a brush, in the raster operation.
    void fillRegion(const PolygonRegion& region, const Brush& brush) {
        doFillRegion(region, brush);
    }
    // Paints the region's pixels that lie within width pixels of its outside horizontally or
    // height pixels vertically, with the brush, in the raster operation. Widths below 1 draw
    // nothing.
    void frameRegion(const PolygonRegion& region, const Brush& brush, int32_t width,
                     int32_t height) {
        doFrameRegion(region, brush, width, height);
    }
    // The focus outline: the rectangle's outer ring of pixels, every other pixel inverted (those
    // whose x + y is even), so drawing it twice removes it.
    void focusRect(const Rect& rect) { doFocusRect(rect); }
    // One pixel in the colour (copied).
    void setPixel(Point at, ColorRef color) { doSetPixel(at, color); }

    // --- Lines in the current pen, from the current position; the end point is not painted and
    // becomes the current position.
    Point moveTo(Point to);
    void lineTo(Point to);
    // A line from one point to another: moveTo(from), then lineTo(to).
    void line(Point from, Point to) {
        moveTo(from);
        lineTo(to);
    }
    Point currentPosition() const { return position_; }

    // --- Text in the current font and text colour.
    // Lays the text out in rect (TextLayout.h) and draws it, clipped to rect, unless CalcRect is
    // given. Text that is not valid UTF-8 is drawn with U+FFFD in place of each bad byte.
    DrawTextResult drawText(std::string_view utf8, const Rect& rect, TextFormat format);
    // The text laid out in rect as drawText lays it out, in the text colour on black (the
    // background mode is not used), combined with the destination by XOR: what a SRCINVERT copy
    // of an off-screen block holding the text does. Drawing it twice removes it; the black
    // between the glyphs leaves the destination as it is.
    void invertText(std::string_view utf8, const Rect& rect, TextFormat format);
    // drawText for a caller that has just filled ground with the solid colour groundColor and
    // drawn nothing over it since. In the transparent background mode, with the clip within
    // ground, a backend may then lay down the pixels it kept from drawing the same line in the
    // same font and colours on that colour before: they are the pixels drawing the line again
    // leaves. Otherwise the same as drawText.
    DrawTextResult drawTextOnGround(std::string_view utf8, const Rect& rect, TextFormat format,
                                    ColorRef groundColor, const Rect& ground);
    // Width and height of one line of text, no prefix processing.
    Size textExtent(std::string_view utf8);
    const TextMetrics& textMetrics();
    // One line of text with its top-left at origin, in the current font, text colour and
    // background mode; no layout and no prefix processing, clipped only by the clip.
    void textOut(Point origin, std::string_view utf8) { doTextOut(origin, utf8); }

    // --- Pictures. A null picture draws nothing.
    // Stretched (nearest pixel) over dest.
    void drawBitmap(const Bitmap* bitmap, const Rect& dest, ImageState state = ImageState::Normal) {
        doDrawBitmap(bitmap, dest, state);
    }
    // At its own size with its top-left at origin.
    void drawBitmapAt(const Bitmap* bitmap, Point origin, ImageState state = ImageState::Normal) {
        doDrawBitmapAt(bitmap, origin, state);
    }
    // Scaled to dest when its size differs.
    void drawIcon(const Icon* icon, const Rect& dest) { doDrawIcon(icon, dest); }
    // Square, as large as fits, centred in dest.
    void drawStandardIcon(StandardIcon icon, const Rect& dest) { doDrawStandardIcon(icon, dest); }
    // The picture's silhouette at its own size: every pixel that is not fully transparent
    // painted in color (the disabled look of a menu picture).
    void drawSilhouette(const Bitmap* bitmap, Point origin, ColorRef color) {
        doDrawSilhouette(bitmap, origin, color);
    }

    // --- Blits: the source's pixels from sourceOrigin, as large as dest, combined with the
    // destination's by op. The destination's clip holds; parts outside the source are left out.
    // A null source blits nothing.
    void bitBlt(const Rect& dest, const MemorySurface* source, Point sourceOrigin, BlitOp op) {
        doBitBlt(dest, source, nullptr, sourceOrigin, op);
    }
    void bitBlt(const Rect& dest, const Bitmap* source, Point sourceOrigin, BlitOp op) {
        doBitBlt(dest, nullptr, source, sourceOrigin, op);
    }

protected:
    explicit DrawingContext(const Rect& surface);

    // Backends: the operations above, with the state read from this class.
    virtual void doFillRect(const Rect& rect, ColorRef color) = 0;
    virtual void doFrameRect(const Rect& rect, ColorRef color) = 0;
    virtual void doRectangle(const Rect& rect) = 0;
    virtual void doEllipse(const Rect& rect) = 0;
    virtual Rect doDrawEdge(const Rect& rect, Edge edge, EdgeSides sides) = 0;
    virtual void doDrawBitmap(const Bitmap* bitmap, const Rect& dest, ImageState state) = 0;
    virtual void doDrawBitmapAt(const Bitmap* bitmap, Point origin, ImageState state) = 0;
    virtual void doDrawIcon(const Icon* icon, const Rect& dest) = 0;
    virtual void doDrawStandardIcon(StandardIcon icon, const Rect& dest) = 0;
    virtual void doArc(const Rect& rect, Point start, Point end) = 0;
    // points holds at least two points.
    virtual void doPolygon(const Point* points, std::size_t count) = 0;
    virtual void doFillRegion(const PolygonRegion& region, const Brush& brush) = 0;
    virtual void doFrameRegion(const PolygonRegion& region, const Brush& brush, int32_t width,
                               int32_t height) = 0;
    virtual void doFocusRect(const Rect& rect) = 0;
    virtual void doSetPixel(Point at, ColorRef color) = 0;
    virtual void doTextOut(Point origin, std::string_view utf8) = 0;
    virtual void doDrawSilhouette(const Bitmap* bitmap, Point origin, ColorRef color) = 0;
    // Exactly one of surface and bitmap is given (or neither: nothing to blit).
    virtual void doBitBlt(const Rect& dest, const MemorySurface* surface, const Bitmap* bitmap,
                          Point sourceOrigin, BlitOp op) = 0;

    // The measure of a font, alive as long as the context.
    virtual const TextMeasurer& measurerFor(const LogicalFont& font) = 0;
    // Draws a line whose end point is excluded; called by lineTo with the pen in effect.
    virtual void drawLine(Point from, Point to) = 0;
    // Draws laid-out text lines; rect is the text rectangle (clip when layout.overflows).
    virtual void drawTextLayout(std::string_view utf8, const Rect& rect, TextFormat format,
                                const TextLayout& layout) = 0;
    // drawTextLayout on a solid ground (drawTextOnGround), in the transparent background mode; by
    // default drawTextLayout.
    virtual void drawTextLayoutOnGround(std::string_view utf8, const Rect& rect, TextFormat format,
                                        const TextLayout& layout, ColorRef groundColor,
                                        const Rect& ground);
    // The same lines combined with the destination by XOR (invertText), clipped to rect.
    virtual void invertTextLayout(std::string_view utf8, const Rect& rect, TextFormat format,
                                  const TextLayout& layout) = 0;

    // Incremented whenever the clip changes, so backends can apply it lazily.
    uint64_t clipVersion() const { return clipVersion_; }

private:
    const TextMeasurer& currentMeasurer();

    Rect surface_;
    Pen pen_;
    Brush brush_;
    LogicalFont font_;
    ColorRef textColor_ = 0;
    ColorRef backgroundColor_ = Rgb(255, 255, 255);
    BackgroundMode backgroundMode_ = BackgroundMode::Opaque;
    RasterOp rasterOp_ = RasterOp::CopyPen;
    std::optional<Rect> clip_;
    uint64_t clipVersion_ = 0;
    Point position_;
    const TextMeasurer* measurer_ = nullptr;  // of font_, looked up on first use
};

// --- Guards: select for a scope, restore on exit.

class ScopedPen {
public:
    ScopedPen(DrawingContext& dc, const Pen& pen) : dc_(dc), old_(dc.selectPen(pen)) {}
    ~ScopedPen() { dc_.selectPen(old_); }
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;

private:
    DrawingContext& dc_;
    Pen old_;
};

class ScopedBrush {
public:
    ScopedBrush(DrawingContext& dc, const Brush& brush) : dc_(dc), old_(dc.selectBrush(brush)) {}
    ~ScopedBrush() { dc_.selectBrush(old_); }
    ScopedBrush(const ScopedBrush&) = delete;
    ScopedBrush& operator=(const ScopedBrush&) = delete;

private:
    DrawingContext& dc_;
    Brush old_;
};

class ScopedFont {
public:
    ScopedFont(DrawingContext& dc, const LogicalFont& font) : dc_(dc), old_(dc.selectFont(font)) {}
    ~ScopedFont() { dc_.selectFont(old_); }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;

private:
    DrawingContext& dc_;
    LogicalFont old_;
};

// Narrows the clip to rect for a scope.
class ScopedClip {
public:
    ScopedClip(DrawingContext& dc, const Rect& rect) : dc_(dc), old_(dc.clip()) {
        dc.intersectClip(rect);
    }
    ~ScopedClip() { dc_.setClip(old_); }
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

private:
    DrawingContext& dc_;
    std::optional<Rect> old_;
};

// Sets the raster operation for a scope and puts the previous one back, on every path.
class ScopedRasterOp {
public:
    ScopedRasterOp(DrawingContext& dc, RasterOp op) : dc_(dc), old_(dc.setRasterOp(op)) {}
    ~ScopedRasterOp() { dc_.setRasterOp(old_); }
    ScopedRasterOp(const ScopedRasterOp&) = delete;
    ScopedRasterOp& operator=(const ScopedRasterOp&) = delete;

private:
    DrawingContext& dc_;
    RasterOp old_;
};

// Saves every selected value (pen, brush, font, colours, background mode, raster operation, clip,
// position) and
// restores them all on exit.
class ScopedDrawingState {
public:
    explicit ScopedDrawingState(DrawingContext& dc);
    ~ScopedDrawingState();
    ScopedDrawingState(const ScopedDrawingState&) = delete;
    ScopedDrawingState& operator=(const ScopedDrawingState&) = delete;

private:
    DrawingContext& dc_;
    Pen pen_;
    Brush brush_;
    LogicalFont font_;
    ColorRef textColor_;
    ColorRef backgroundColor_;
    BackgroundMode backgroundMode_;
    RasterOp rasterOp_;
    std::optional<Rect> clip_;
    Point position_;
};

}  // namespace platform::ui
