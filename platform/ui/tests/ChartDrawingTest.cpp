// The drawing habits of the chart: raster operations (XOR marks drawn twice vanish), blits with
// copy, invert, AND and OR, alternate-fill polygons that agree with their hit test, regions,
// arcs, styled pens, the focus outline, pixels, text at a point, silhouettes, and the memory and
// window surfaces that let code draw outside a paint event.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <random>

#include "base/PolygonGolden.h"
#include "kxtest/TestApp.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/PolygonRegion.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/Surfaces.h"

namespace {

using namespace platform::ui;

// An image of random pixels, so every bit of a raster operation shows.
QImage Noise(int width, int height, uint32_t seed) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = 0xFF000000u | (random() & 0xFFFFFFu);
        }
    }
    return image;
}

int DifferentPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            count += (a.pixel(x, y) & 0xFFFFFFu) != (b.pixel(x, y) & 0xFFFFFFu) ? 1 : 0;
        }
    }
    return count;
}

struct XorCase {
    const char* name;
    std::function<void(DrawingContext&)> draw;
};

const Point kStar[] = {{40, 4}, {61, 69}, {6, 29}, {74, 29}, {19, 69}};

std::vector<XorCase> XorCases() {
    std::vector<XorCase> cases;
    const PenStyle styles[] = {PenStyle::Solid, PenStyle::Dot, PenStyle::Dash, PenStyle::DashDot,
                               PenStyle::DashDotDot};
    for (PenStyle style : styles) {
        for (int32_t width : {1, 3}) {
            const Pen pen{style, width, Rgb(200, 200, 200)};
            cases.push_back({"lines", [pen](DrawingContext& dc) {
                                 ScopedPen scoped(dc, pen);
                                 dc.moveTo({3, 3});
                                 dc.lineTo({70, 9});
                                 dc.lineTo({12, 60});
                                 dc.lineTo({12, 5});
                                 dc.lineTo({75, 5});
                                 dc.moveTo({70, 70});
                                 dc.lineTo({2, 40});
                             }});
            cases.push_back({"rectangle", [pen](DrawingContext& dc) {
                                 ScopedPen p(dc, pen);
                                 ScopedBrush b(dc, Brush::solid(Rgb(200, 200, 200)));
                                 dc.rectangle({5, 6, 50, 40});
                             }});
            cases.push_back({"ellipse", [pen](DrawingContext& dc) {
                                 ScopedPen p(dc, pen);
                                 ScopedBrush b(dc, Brush::solid(Rgb(0, 128, 255)));
                                 dc.ellipse({8, 4, 70, 50});
                             }});
            cases.push_back({"arc", [pen](DrawingContext& dc) {
                                 ScopedPen p(dc, pen);
                                 dc.arc({8, 4, 70, 50}, {70, 10}, {8, 60});
                             }});
            cases.push_back({"polygon", [pen](DrawingContext& dc) {
                                 ScopedPen p(dc, pen);
                                 ScopedBrush b(dc, Brush::solid(Rgb(255, 0, 255)));
                                 dc.polygon(kStar, std::size(kStar));
                             }});
        }
    }
    cases.push_back({"inverted text", [](DrawingContext& dc) {
                         dc.setTextColor(Rgb(255, 128, 0));
                         dc.invertText("Zentiq 123", {4, 10, 70, 40}, TextFormat::Center);
                     }});
    cases.push_back({"region fill and frame", [](DrawingContext& dc) {
                         const PolygonRegion region =
                             PolygonRegion::FromPolygon(kStar, std::size(kStar), dc.surface());
                         dc.fillRegion(region, Brush::solid(Rgb(20, 40, 60)));
                         dc.frameRegion(region, Brush::solid(Rgb(255, 255, 255)), 2, 1);
                     }});
    return cases;
}

TEST(ChartDrawingTest, XorDrawnTwiceRestoresEveryPixel) {
    const QImage before = Noise(80, 72, 7);
    for (const XorCase& c : XorCases()) {
        QImage image = before;
        {
            PainterContext dc(image);
            ScopedRasterOp xorMode(dc, RasterOp::XorPen);
            c.draw(dc);
        }
        const int changed = DifferentPixels(before, image);
        EXPECT_GT(changed, 0) << c.name << ": the first pass drew nothing";
        {
            PainterContext dc(image);
            ScopedRasterOp xorMode(dc, RasterOp::XorPen);
            c.draw(dc);
        }
        EXPECT_EQ(DifferentPixels(before, image), 0) << c.name;
        EXPECT_EQ(image, before) << c.name;
    }
}

TEST(ChartDrawingTest, XorOnAWidgetPainterRestoresToo) {
    // The painter of a paint event has no pixels of its own to write: the context falls back to
    // Qt's raster operations, which must agree.
    const QImage before = Noise(80, 72, 11);
    QImage image = before;
    for (int pass = 0; pass < 2; ++pass) {
        QPainter painter(&image);
        PainterContext dc(painter, {0, 0, 80, 72});
        ScopedRasterOp xorMode(dc, RasterOp::XorPen);
        for (const XorCase& c : XorCases()) {
            c.draw(dc);
        }
        dc.focusRect({3, 3, 40, 30});
    }
    EXPECT_EQ(DifferentPixels(before, image), 0);
}

// On its own image the context writes the pixels of lines, rectangles and polygons itself, a run
// of a row several pixels at a time; on a paint event's painter the same shapes go through Qt's
// fills and raster operations. Both must lay the same pixels for every raster operation, every
// run length and start within a row, and random polygons under a clip.
TEST(ChartDrawingTest, OwnPixelRunsLayWhatThePainterLays) {
    const QImage before = Noise(64, 48, 5);
    const RasterOp ops[] = {RasterOp::CopyPen, RasterOp::XorPen, RasterOp::NotXorPen,
                            RasterOp::Not};
    const auto both = [&before](RasterOp op, const std::function<void(DrawingContext&)>& draw) {
        QImage own = before;
        {
            PainterContext dc(own);
            ScopedRasterOp rop(dc, op);
            draw(dc);
        }
        QImage painted = before;
        {
            QPainter painter(&painted);
            PainterContext dc(painter, {0, 0, before.width(), before.height()});
            ScopedRasterOp rop(dc, op);
            draw(dc);
        }
        return DifferentPixels(own, painted);
    };
    for (const RasterOp op : ops) {
        for (int32_t length = 0; length <= 40; ++length) {
            for (int32_t start = 0; start < 9; ++start) {
                ASSERT_EQ(both(op,
                               [&](DrawingContext& dc) {
                                   ScopedPen pen(dc, Pen::solid(Rgb(200, 120, 40)));
                                   ScopedBrush brush(dc, Brush::solid(Rgb(30, 90, 250)));
                                   dc.line({start, start + 1}, {start + length, start + 1});
                                   dc.rectangle({start, 20, start + length + 2, 20 + 4});
                                   const Point quad[] = {{start, 30},
                                                         {start + length, 30},
                                                         {start + length, 36},
                                                         {start, 36}};
                                   dc.polygon(quad, std::size(quad));
                               }),
                          0)
                    << "operation " << static_cast<int>(op) << ", length " << length << ", start "
                    << start;
            }
        }
    }
    std::mt19937 random(17);
    const auto between = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<Point> points(static_cast<std::size_t>(between(3, round % 4 == 0 ? 30 : 8)));
        for (Point& p : points) {
            p = {between(-20, 84), between(-20, 68)};
        }
        const Rect clip{between(0, 12), between(0, 12), between(40, 64), between(30, 48)};
        const RasterOp op = ops[round % std::size(ops)];
        ASSERT_EQ(both(op,
                       [&](DrawingContext& dc) {
                           dc.intersectClip(clip);
                           ScopedPen pen(dc, Pen::none());
                           ScopedBrush brush(dc, Brush::solid(Rgb(250, 20, 120)));
                           dc.polygon(points.data(), points.size());
                       }),
                  0)
            << "round " << round;
    }
}

TEST(ChartDrawingTest, InvertedTextTouchesOnlyItsRectangleAndIsRecordedAsSuch) {
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    const QImage before = image;
    {
        PainterContext dc(image);
        dc.setTextColor(Rgb(255, 255, 255));
        dc.invertText("WWW", {10, 5, 40, 25}, TextFormat::Left);
    }
    int inside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool changed = image.pixel(x, y) != before.pixel(x, y);
            if (x < 10 || x >= 40 || y < 5 || y >= 25) {
                ASSERT_FALSE(changed) << x << "," << y;
            } else {
                inside += changed ? 1 : 0;
            }
        }
    }
    EXPECT_GT(inside, 0);
    static const FixedPitchMeasurer measure(7, 14);
    RecordingContext recorder({0, 0, 80, 40}, measure);
    recorder.invertText("ab", {1, 2, 30, 20}, TextFormat::Left);
    const auto calls = recorder.callsOf<TextCall>();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].inverted);
    EXPECT_EQ(calls[0].text, "ab");
}

TEST(ChartDrawingTest, XorPixelIsColourXorPixel) {
    QImage image(4, 1, QImage::Format_RGB32);
    image.fill(QColor(0x12, 0x34, 0x56));
    {
        PainterContext dc(image);
        ScopedRasterOp xorMode(dc, RasterOp::XorPen);
        ScopedPen pen(dc, Pen::solid(0xC8C8C8));
        dc.moveTo({0, 0});
        dc.lineTo({2, 0});
    }
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFFu, (0x123456u ^ 0xC8C8C8u));
    EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFFu, (0x123456u ^ 0xC8C8C8u));
    EXPECT_EQ(image.pixel(2, 0) & 0xFFFFFFu, 0x123456u);  // the end point is not drawn
}

TEST(ChartDrawingTest, BlitsCopyInvertAndOr) {
    MemorySurface source({40, 30});
    source.dc().bitBlt({0, 0, 40, 30}, static_cast<const MemorySurface*>(nullptr), Point{},
                       BlitOp::Copy);
    const QImage pattern = Noise(40, 30, 3);
    const auto patternPicture = Bitmap::fromImage(pattern);
    source.dc().bitBlt({0, 0, 40, 30}, patternPicture.get(), {0, 0}, BlitOp::Copy);
    ASSERT_EQ(source.image(), pattern);
    const QImage background = Noise(60, 50, 4);

    // Copy lands the source's pixels at the destination.
    MemorySurface copy({60, 50});
    copy.dc().bitBlt({10, 5, 50, 35}, &source, {0, 0}, BlitOp::Copy);
    EXPECT_EQ(copy.image().pixel(10, 5), pattern.pixel(0, 0));
    EXPECT_EQ(copy.image().pixel(49, 34), pattern.pixel(39, 29));

    // Invert twice restores.
    QImage image = background;
    for (int pass = 0; pass < 2; ++pass) {
        PainterContext dc(image);
        dc.bitBlt({10, 5, 50, 35}, &source, {0, 0}, BlitOp::Invert);
        if (pass == 0) {
            EXPECT_GT(DifferentPixels(background, image), 1000);
        }
    }
    EXPECT_EQ(DifferentPixels(background, image), 0);

    // AND with a mask, then OR with a picture: dest & mask | picture, pixel by pixel.
    MemorySurface mask({40, 30});
    const QImage maskPattern = Noise(40, 30, 5);
    const auto maskPicture = Bitmap::fromImage(maskPattern);
    mask.dc().bitBlt({0, 0, 40, 30}, maskPicture.get(), {0, 0}, BlitOp::Copy);
    image = background;
    {
        PainterContext dc(image);
        dc.bitBlt({10, 5, 50, 35}, &mask, {0, 0}, BlitOp::And);
        dc.bitBlt({10, 5, 50, 35}, &source, {0, 0}, BlitOp::Or);
    }
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 60; ++x) {
            uint32_t expected = background.pixel(x, y) & 0xFFFFFFu;
            if (x >= 10 && x < 50 && y >= 5 && y < 35) {
                expected = (expected & (maskPattern.pixel(x - 10, y - 5) & 0xFFFFFFu)) |
                           (pattern.pixel(x - 10, y - 5) & 0xFFFFFFu);
            }
            ASSERT_EQ(image.pixel(x, y) & 0xFFFFFFu, expected) << x << ',' << y;
        }
    }

    // The destination's clip holds, and a source origin near its edge blits only what exists.
    image = background;
    {
        PainterContext dc(image);
        dc.intersectClip({20, 10, 30, 20});
        dc.bitBlt({10, 5, 50, 35}, &source, {0, 0}, BlitOp::Invert);
        dc.setClip(std::nullopt);
        dc.bitBlt({0, 40, 20, 50}, &source, {35, 25}, BlitOp::Copy);
    }
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 60; ++x) {
            const bool clipped = x >= 20 && x < 30 && y >= 10 && y < 20;
            const bool edge = x < 5 && y >= 40 && y < 45;
            if (!clipped && !edge) {
                ASSERT_EQ(image.pixel(x, y), background.pixel(x, y)) << x << ',' << y;
            }
        }
    }
    EXPECT_EQ(image.pixel(4, 44), pattern.pixel(39, 29));
    EXPECT_EQ(image.pixel(5, 44), background.pixel(5, 44));
}

// The fill of a polygon, on an image and on a paint event's painter, equals the golden mask,
// and the hit test agrees at every pixel centre.
TEST(ChartDrawingTest, PolygonFillEqualsGoldenAndHitTest) {
    for (const char* name : polygontest::kGoldenNames) {
        const polygontest::Golden golden = polygontest::LoadGolden(name);
        for (bool viaPainter : {false, true}) {
            QImage image(golden.width, golden.height, QImage::Format_RGB32);
            image.fill(Qt::black);
            {
                std::optional<QPainter> painter;
                std::unique_ptr<PainterContext> dc;
                if (viaPainter) {
                    painter.emplace(&image);
                    dc = std::make_unique<PainterContext>(*painter,
                                                          Rect{0, 0, golden.width, golden.height});
                } else {
                    dc = std::make_unique<PainterContext>(image);
                }
                ScopedPen pen(*dc, Pen::none());
                ScopedBrush brush(*dc, Brush::solid(Rgb(255, 255, 255)));
                dc->polygon(golden.points.data(), golden.points.size());
            }
            const PolygonRegion region =
                PolygonRegion::FromPolygon(golden.points, {0, 0, golden.width, golden.height});
            std::string diff;
            for (int32_t y = 0; y < golden.height; ++y) {
                for (int32_t x = 0; x < golden.width; ++x) {
                    const bool painted = (image.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
                    if (painted != golden.inside(x, y) || region.contains({x, y}) != painted) {
                        diff += std::to_string(x) + ',' + std::to_string(y) + ' ';
                    }
                }
            }
            EXPECT_TRUE(diff.empty()) << name << (viaPainter ? " (painter)" : "") << ": " << diff;
        }
    }
}

TEST(ChartDrawingTest, OutlineArcDashDotFocusPixelTextAndSilhouette) {
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(Qt::black);
    const auto lit = [&image](int x, int y) { return (image.pixel(x, y) & 0xFFFFFFu) != 0; };
    {
        PainterContext dc(image);
        // A quarter arc from 3 o'clock counter-clockwise to 12 o'clock: only the top-right.
        ScopedPen pen(dc, Pen::solid(Rgb(255, 255, 255)));
        dc.arc({0, 0, 41, 41}, {40, 20}, {20, 0});
    }
    int topRight = 0;
    int elsewhere = 0;
    for (int y = 0; y <= 40; ++y) {
        for (int x = 0; x <= 40; ++x) {
            if (lit(x, y)) {
                (x >= 20 && y <= 20 ? topRight : elsewhere) += 1;
            }
        }
    }
    EXPECT_GT(topRight, 20);
    EXPECT_LE(elsewhere, 2);  // at most the end pixels where the quarter meets its neighbours

    image.fill(Qt::black);
    {
        PainterContext dc(image);
        ScopedPen pen(dc, Pen{PenStyle::DashDot, 1, Rgb(255, 255, 255)});
        dc.moveTo({0, 5});
        dc.lineTo({99, 5});
    }
    // Dash, gap, dot, gap: runs of two lengths, and gaps.
    std::vector<int> runs;
    int run = 0;
    for (int x = 0; x < 99; ++x) {
        if (lit(x, 5)) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    ASSERT_GE(runs.size(), 6u);
    EXPECT_GT(runs[0], runs[1]);
    EXPECT_EQ(runs[0], runs[2]);
    EXPECT_EQ(runs[1], runs[3]);

    image.fill(Qt::black);
    {
        PainterContext dc(image);
        dc.focusRect({10, 10, 20, 16});
        dc.setPixel({50, 50}, Rgb(1, 2, 3));
    }
    EXPECT_TRUE(lit(10, 10));
    EXPECT_FALSE(lit(11, 10));
    EXPECT_TRUE(lit(12, 10));
    EXPECT_TRUE(lit(19, 11));   // x + y even on the right side
    EXPECT_FALSE(lit(15, 12));  // inside stays
    EXPECT_EQ(image.pixel(50, 50) & 0xFFFFFFu, 0x010203u);
    {
        PainterContext dc(image);
        dc.focusRect({10, 10, 20, 16});
    }
    EXPECT_FALSE(lit(10, 10));
    EXPECT_FALSE(lit(19, 11));

    // Text at a point runs past any rectangle, cut only by the clip.
    image.fill(Qt::black);
    {
        PainterContext dc(image);
        dc.setTextColor(Rgb(255, 255, 255));
        dc.setBackgroundMode(BackgroundMode::Transparent);
        dc.intersectClip({0, 0, 60, 60});
        dc.textOut({2, 2}, "WWWWWWWWWWWWWWWWWWWW");
    }
    bool nearEnd = false;
    for (int y = 0; y < 30; ++y) {
        for (int x = 50; x < 60; ++x) {
            nearEnd = nearEnd || lit(x, y);
        }
        for (int x = 60; x < 100; ++x) {
            ASSERT_FALSE(lit(x, y)) << x << ',' << y;
        }
    }
    EXPECT_TRUE(nearEnd);

    // A silhouette paints the picture's opaque pixels in one colour and leaves the rest.
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixel(1, 1, qRgba(10, 200, 30, 255));
    picture.setPixel(2, 3, qRgba(90, 20, 30, 128));
    const auto bitmap = Bitmap::fromImage(picture);
    image.fill(Qt::black);
    {
        PainterContext dc(image);
        dc.drawSilhouette(bitmap.get(), {20, 20}, Rgb(160, 160, 160));
    }
    EXPECT_EQ(image.pixel(21, 21) & 0xFFFFFFu, 0xA0A0A0u);
    EXPECT_EQ(image.pixel(22, 23) & 0xFFFFFFu, 0xA0A0A0u);
    EXPECT_EQ(image.pixel(20, 20) & 0xFFFFFFu, 0u);
}

// Styled lines along an axis drawn with an XOR pen on our own image (written pixel by pixel)
// light the same pixels as the same lines copied through the painter, in every direction and
// with a clip that cuts them inside a dash.
TEST(ChartDrawingTest, XorStyledAxisLinesLightThePixelsTheCopiedOnesDo) {
    struct Line {
        Point from, to;
    };
    const Line lines[] = {
        {{2, 10}, {97, 10}}, {{97, 20}, {2, 20}}, {{30, 1}, {30, 58}}, {{60, 58}, {60, 1}}};
    for (PenStyle style :
         {PenStyle::Dot, PenStyle::Dash, PenStyle::DashDot, PenStyle::DashDotDot}) {
        for (const Line& line : lines) {
            for (const bool clipped : {false, true}) {
                auto draw = [&](RasterOp op) {
                    QImage image(100, 60, QImage::Format_RGB32);
                    image.fill(Qt::black);
                    PainterContext dc(image);
                    if (clipped) {
                        dc.intersectClip({7, 5, 93, 55});
                    }
                    ScopedRasterOp rop(dc, op);
                    ScopedPen pen(dc, Pen{style, 1, Rgb(255, 255, 255)});
                    dc.moveTo(line.from);
                    dc.lineTo(line.to);
                    return image;
                };
                EXPECT_EQ(DifferentPixels(draw(RasterOp::XorPen), draw(RasterOp::CopyPen)), 0)
                    << static_cast<int>(style) << " from " << line.from.x << "," << line.from.y
                    << (clipped ? " clipped" : "");
            }
        }
    }
}

// A widget that shows its window surface.
class SurfaceWidget : public QWidget {
public:
    SurfaceWidget() : surface(*this, Rgb(0, 0, 0)) { resize(120, 80); }
    WindowSurface surface;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        surface.paint(*event);
    }
};

TEST(WindowSurfaceTest, RubberBandOutsidePaintShowsOnceFlushedAndGoesOnTheSecondPass) {
    SurfaceWidget widget;
    widget.show();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return widget.paints > 0; }));
    EXPECT_TRUE(widget.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(widget.surface.image().size(), QSize(120, 80));

    // The chart's content, drawn into the front image.
    widget.surface.dc().fillRect({0, 0, 120, 80}, Rgb(30, 32, 36));
    widget.surface.dc().fillRect({20, 20, 60, 50}, Rgb(200, 40, 40));
    widget.surface.flush({0, 0, 120, 80});
    ASSERT_TRUE(kxtest::PumpUntil([&] { return widget.paints > 1; }));
    const QImage before = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(before.pixel(30, 30) & 0xFFFFFFu, 0xC82828u);

    auto band = [&widget] {
        DrawingContext& dc = widget.surface.dc();
        ScopedRasterOp xorMode(dc, RasterOp::XorPen);
        ScopedPen pen(dc, Pen{PenStyle::Dot, 1, Rgb(255, 255, 255)});
        ScopedBrush brush(dc, Brush::none());
        dc.rectangle({10, 10, 90, 60});
        widget.surface.flush({10, 10, 90, 60});
    };
    const int paintsBefore = widget.paints;
    band();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return widget.paints > paintsBefore; }));
    const QImage banded = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(DifferentPixels(before, banded), 50);
    // The dotted outline starts with a dot at the top-left corner.
    EXPECT_NE(banded.pixel(10, 10), before.pixel(10, 10));
    EXPECT_EQ(banded.pixel(11, 10), before.pixel(11, 10));
    EXPECT_NE(banded.pixel(12, 10), before.pixel(12, 10));

    band();
    const QImage after = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(DifferentPixels(before, after), 0);

    // A repaint that draws nothing new shows the image as it is: nothing erased the window.
    widget.repaint();
    EXPECT_EQ(
        DifferentPixels(before, widget.grab().toImage().convertToFormat(QImage::Format_RGB32)), 0);

    // Growing keeps the image at the top-left.
    widget.resize(160, 100);
    EXPECT_EQ(widget.surface.image().size(), QSize(160, 100));
    EXPECT_EQ(widget.surface.image().pixel(30, 30) & 0xFFFFFFu, 0xC82828u);
    EXPECT_EQ(widget.surface.image().pixel(150, 90) & 0xFFFFFFu, 0u);
}

// The screen shows the surface's image where the widget stands in its window, a widget off the
// window's corner included: the strips flushed after drawing (a row and a column, as a pointer
// move flushes them) reach the window's picture at the widget's place and nothing around it.
TEST(WindowSurfaceTest, FlushedStripsReachTheWindowAtTheWidgetsPlace) {
    kxtest::TestApp();
    QWidget window;
    window.resize(200, 150);
    window.setAutoFillBackground(true);
    QPalette ground = window.palette();
    ground.setColor(QPalette::Window, QColor(0, 0, 255));
    window.setPalette(ground);
    SurfaceWidget widget;
    widget.setParent(&window);
    widget.move(30, 20);
    window.show();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return widget.paints > 0; }));
    const auto shown = [&] {
        return window.screen()
            ->grabWindow(window.winId(), 0, 0, window.width(), window.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    widget.surface.dc().fillRect({0, 0, 120, 80}, Rgb(30, 32, 36));
    widget.surface.flush({0, 0, 120, 80});
    int paints = widget.paints;
    ASSERT_TRUE(kxtest::PumpUntil([&] { return widget.paints > paints; }));
    for (const Rect& strip : {Rect{0, 37, 120, 38}, Rect{71, 0, 72, 80}}) {
        widget.surface.dc().fillRect(strip, Rgb(250, 200, 10));
        widget.surface.flush(strip);
    }
    paints = widget.paints;
    ASSERT_TRUE(kxtest::PumpUntil([&] { return widget.paints > paints; }));
    const QImage screen = shown();
    EXPECT_EQ(DifferentPixels(screen.copy(30, 20, 120, 80), widget.surface.image()), 0);
    EXPECT_EQ(screen.pixel(30 + 71, 20 + 5) & 0xFFFFFFu, 0xFAC80Au);
    EXPECT_EQ(screen.pixel(5, 20 + 37) & 0xFFFFFFu, 0x0000FFu);        // left of the widget
    EXPECT_EQ(screen.pixel(30 + 71, 10) & 0xFFFFFFu, 0x0000FFu);       // above it
    EXPECT_EQ(screen.pixel(30 + 71, 20 + 85) & 0xFFFFFFu, 0x0000FFu);  // below it
}

}  // namespace
