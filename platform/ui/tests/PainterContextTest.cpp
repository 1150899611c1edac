// Pixels the painter backend produces on a QImage: the half-open and one-short rules, frames,
// edges, ellipses, clipping, pictures and text kept inside its rectangle.

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kxtest/CpuTime.h"
#include "kxtest/TestApp.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/PainterContext.h"

namespace platform::ui {
namespace {

constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kRed = Rgb(255, 0, 0);
constexpr ColorRef kBlue = Rgb(0, 0, 255);

ColorRef PixelAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return Rgb(static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)),
               static_cast<uint8_t>(qBlue(p)));
}

// The image as rows of characters: '#' for `ink`, '.' for white, '?' for anything else.
std::string Picture(const QImage& image, ColorRef ink) {
    std::ostringstream out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const ColorRef c = PixelAt(image, x, y);
            out << (c == ink ? '#' : c == kWhite ? '.' : '?');
        }
        out << '\n';
    }
    return out.str();
}

std::string Rows(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* row : rows) {
        out += row;
        out += '\n';
    }
    return out;
}

QRect ToQRectForTest(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

QImage WhiteImage(int width, int height) {
    kxtest::TestApp();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(PainterContextTest, ShapesKeepTheHalfOpenAndOneShortRules) {
    struct Scene {
        const char* name;
        void (*draw)(DrawingContext&);
        std::string expected;
    };
    const Scene scenes[] = {
        {"fill",
         [](DrawingContext& dc) {
             dc.fillRect({1, 1, 5, 3}, kRed);
         },
         Rows({"......", ".####.", ".####.", "......"})},
        {"empty fill",
         [](DrawingContext& dc) {
             dc.fillRect({3, 1, 3, 3}, kRed);
         },
         Rows({"......", "......", "......", "......"})},
        {"frame",
         [](DrawingContext& dc) {
             dc.frameRect({0, 0, 5, 4}, kRed);
         },
         Rows({"#####.", "#...#.", "#...#.", "#####."})},
        {"frame one pixel high",
         [](DrawingContext& dc) {
             dc.frameRect({1, 2, 5, 3}, kRed);
         },
         Rows({"......", "......", ".####.", "......"})},
        {"rectangle: pen outline, brush inside",
         [](DrawingContext& dc) {
             ScopedPen pen(dc, Pen::solid(kRed));
             ScopedBrush brush(dc, Brush::solid(kBlue));
             dc.rectangle({0, 0, 5, 4});
         },
         Rows({"#####.", "#???#.", "#???#.", "#####."})},
        {"rectangle with the null pen fills one less",
         [](DrawingContext& dc) {
             ScopedPen pen(dc, Pen::none());
             ScopedBrush brush(dc, Brush::solid(kRed));
             dc.rectangle({0, 0, 5, 4});
         },
         Rows({"####..", "####..", "####..", "......"})},
        {"rectangle with a two-pixel pen",
         [](DrawingContext& dc) {
             ScopedPen pen(dc, Pen::solid(kRed, 2));
             ScopedBrush brush(dc, Brush::none());
             dc.rectangle({0, 0, 6, 5});
         },
         Rows({"######", "######", "##..##", "######", "######"})},
        {"line stops short of its end",
         [](DrawingContext& dc) {
             ScopedPen pen(dc, Pen::solid(kRed));
             dc.moveTo({0, 0});
             dc.lineTo({5, 0});
             dc.lineTo({5, 3});
         },
         Rows({"######", ".....#", ".....#", "......"})},
        {"reversed lines",
         [](DrawingContext& dc) {
             ScopedPen pen(dc, Pen::solid(kRed));
             dc.moveTo({5, 1});
             dc.lineTo({1, 1});
             dc.moveTo({0, 3});
             dc.lineTo({0, 1});
         },
         Rows({"......", "..####", "#.....", "#....."})},
        {"diagonal",
         [](DrawingContext& dc) {
             ScopedPen pen(dc, Pen::solid(kRed));
             dc.moveTo({0, 0});
             dc.lineTo({4, 4});
         },
         Rows({"#.....", ".#....", "..#...", "...#..", "......"})},
        // Lines running right to left or upwards still keep their start and drop their end,
        // so a chain of lines has no gap at its corners.
        {"reversed diagonal",
         [](DrawingContext& dc) {
             ScopedPen pen(dc, Pen::solid(kRed));
             dc.moveTo({4, 4});
             dc.lineTo({0, 0});
         },
         Rows({"......", ".#....", "..#...", "...#..", "....#."})},
        {"line chain without gaps",
         [](DrawingContext& dc) {
             ScopedPen pen(dc, Pen::solid(kRed));
             dc.moveTo({0, 0});
             dc.lineTo({4, 2});
             dc.lineTo({0, 4});
         },
         Rows({"##....", "..##..", "...##.", ".##...", "......"})},
        {"clip",
         [](DrawingContext& dc) {
             ScopedClip clip(dc, Rect{1, 1, 4, 3});
             dc.fillRect({0, 0, 6, 4}, kRed);
         },
         Rows({"......", ".###..", ".###..", "......"})},
        {"clip lifted after its scope",
         [](DrawingContext& dc) {
             {
                 ScopedClip clip(dc, Rect{1, 1, 2, 2});
                 dc.fillRect({0, 0, 6, 4}, kRed);
             }
             dc.fillRect({4, 0, 6, 1}, kRed);
         },
         Rows({"....##", ".#....", "......", "......"})},
    };
    for (const Scene& scene : scenes) {
        QImage image = WhiteImage(6, static_cast<int>(scene.expected.size() / 7));
        {
            PainterContext dc(image);
            scene.draw(dc);
        }
        EXPECT_EQ(Picture(image, kRed), scene.expected) << scene.name;
    }
}

// Styled one-pixel lines far longer than the surface (a value scaled off the chart) draw only
// what shows, with the pattern where a walk from the start point puts it, and cost no more than
// a short one: a dotted line of 2e8 px once took seconds to walk.
TEST(PainterContextTest, LongStyledLinesAreClippedBeforeTheirPatternIsWalked) {
    struct Case {
        const char* name;
        PenStyle style;
        Point from, to;
        std::string expected;
    };
    const Case cases[] = {
        // Dot: on at even steps from the start; x 0 is step 100000001.
        {"dotted, left to right",
         PenStyle::Dot,
         {-100000001, 1},
         {100000000, 1},
         Rows({"......", ".#.#.#", "......"})},
        // Dash 6 on, 2 off: x 5 is step 99999995 (phase 3 of 8), x 0 step 1e8 (phase 0).
        {"dashed, right to left",
         PenStyle::Dash,
         {100000000, 0},
         {-2000000000, 0},
         Rows({"#..###", "......", "......"})},
        // Dash-dot 6, 2, 1, 2 (period 11) upward; y 2 is step 2147483645 - 2 (phase 8: the dot),
        // y 1 phase 9, y 0 phase 10.
        {"dash-dot, upward",
         PenStyle::DashDot,
         {2, 2147483645},
         {2, -2147483647},
         Rows({"......", "......", "..#..."})},
        {"outside the surface",
         PenStyle::Dot,
         {-100000000, 7},
         {100000000, 7},
         Rows({"......", "......", "......"})},
    };
    for (const Case& c : cases) {
        QImage image = WhiteImage(6, 3);
        const std::chrono::nanoseconds cpu = kxtest::ThreadCpuTimeOf([&] {
            PainterContext dc(image);
            ScopedPen pen(dc, Pen{c.style, 1, kRed});
            dc.moveTo(c.from);
            dc.lineTo(c.to);
        });
        EXPECT_EQ(Picture(image, kRed), c.expected) << c.name;
        EXPECT_LT(cpu, std::chrono::milliseconds(50)) << c.name;
    }
}

TEST(PainterContextTest, EllipseFitsInsideItsHalfOpenRectangleAndTouchesEachSide) {
    QImage image = WhiteImage(20, 16);
    {
        PainterContext dc(image);
        ScopedPen pen(dc, Pen::solid(kRed));
        ScopedBrush brush(dc, Brush::solid(kBlue));
        dc.ellipse({3, 2, 15, 12});
    }
    bool left = false, right = false, top = false, bottom = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (PixelAt(image, x, y) == kWhite) {
                continue;
            }
            ASSERT_TRUE(Rect({3, 2, 15, 12}).contains({x, y})) << x << ',' << y << '\n'
                                                               << Picture(image, kRed);
            left |= x == 3;
            right |= x == 14;
            top |= y == 2;
            bottom |= y == 11;
        }
    }
    EXPECT_TRUE(left && right && top && bottom) << Picture(image, kRed);
    EXPECT_EQ(PixelAt(image, 9, 7), kBlue);
}

TEST(PainterContextTest, RaisedAndSunkenEdgesUseTheSystemShadesWithDarkCorners) {
    const ColorRef light = GetSystemColor(SystemColor::ButtonLight);
    const ColorRef highlight = GetSystemColor(SystemColor::ButtonHighlight);
    const ColorRef shadow = GetSystemColor(SystemColor::ButtonShadow);
    const ColorRef dark = GetSystemColor(SystemColor::DarkShadow);
    struct Case {
        Edge edge;
        ColorRef outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
    };
    const Case cases[] = {
        {Edge::Raised, light, dark, highlight, shadow},
        {Edge::Sunken, shadow, highlight, dark, light},
    };
    for (const Case& c : cases) {
        QImage image = WhiteImage(8, 8);
        image.fill(QColor(1, 2, 3));
        Rect inside;
        {
            PainterContext dc(image);
            inside = dc.drawEdge({0, 0, 8, 8}, c.edge);
        }
        SCOPED_TRACE(static_cast<int>(c.edge));
        EXPECT_EQ(inside, (Rect{2, 2, 6, 6}));
        EXPECT_EQ(PixelAt(image, 0, 0), c.outerTopLeft);
        EXPECT_EQ(PixelAt(image, 0, 6), c.outerTopLeft);
        EXPECT_EQ(PixelAt(image, 6, 0), c.outerTopLeft);
        EXPECT_EQ(PixelAt(image, 7, 0), c.outerBottomRight);  // corners go to the bottom-right
        EXPECT_EQ(PixelAt(image, 0, 7), c.outerBottomRight);
        EXPECT_EQ(PixelAt(image, 7, 7), c.outerBottomRight);
        EXPECT_EQ(PixelAt(image, 1, 1), c.innerTopLeft);
        EXPECT_EQ(PixelAt(image, 6, 1), c.innerBottomRight);
        EXPECT_EQ(PixelAt(image, 1, 6), c.innerBottomRight);
        EXPECT_EQ(PixelAt(image, 2, 2), Rgb(1, 2, 3));  // inside untouched
    }
}

TEST(PainterContextTest, BitmapsStretchByNearestPixelDrawAtOwnSizeAndGreyOut) {
    QImage source(2, 2, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(255, 0, 0));
    source.setPixel(1, 0, qRgb(0, 255, 0));
    source.setPixel(0, 1, qRgb(0, 0, 255));
    source.setPixel(1, 1, qRgb(0, 0, 0));
    const auto bitmap = Bitmap::fromImage(source);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->size(), (Size{2, 2}));

    QImage image = WhiteImage(8, 6);
    {
        PainterContext dc(image);
        dc.drawBitmap(bitmap.get(), {0, 0, 4, 4});
        dc.drawBitmapAt(bitmap.get(), {5, 0});
        dc.drawBitmap(bitmap.get(), {5, 3, 7, 5}, ImageState::Grayed);
        dc.drawBitmap(nullptr, {0, 0, 8, 6});  // nothing
    }
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(image.pixel(x, y), source.pixel(x / 2, y / 2)) << x << ',' << y;
        }
    }
    EXPECT_EQ(image.pixel(5, 0), source.pixel(0, 0));
    EXPECT_EQ(image.pixel(6, 1), source.pixel(1, 1));
    EXPECT_EQ(PixelAt(image, 7, 0), kWhite);
    EXPECT_EQ(PixelAt(image, 4, 0), kWhite);
    // Grey: luminance lightened halfway to white. Red 76 -> 165; black -> 127.
    EXPECT_EQ(PixelAt(image, 5, 3), Rgb(165, 165, 165));
    EXPECT_EQ(PixelAt(image, 6, 4), Rgb(127, 127, 127));
}

TEST(PainterContextTest, TextStaysInsideItsRectangleAndOpaqueModeFillsTheLineBox) {
    QImage image = WhiteImage(120, 40);
    const Rect box{10, 10, 50, 30};
    {
        PainterContext dc(image);
        dc.selectFont(LogicalFont::fromPoints("MS UI Gothic", 9));
        dc.setTextColor(kRed);
        dc.setBackgroundMode(BackgroundMode::Transparent);
        dc.drawText("USD/JPY 買い 112.345 売り 112.350", box, TextFormat::SingleLine);
    }
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (PixelAt(image, x, y) != kWhite) {
                ASSERT_TRUE(box.contains({x, y})) << x << ',' << y;
                ++inked;
            }
        }
    }
    EXPECT_GT(inked, 40);

    QImage opaque = WhiteImage(120, 40);
    {
        PainterContext dc(opaque);
        dc.selectFont(LogicalFont::fromPoints("MS UI Gothic", 9));
        dc.setBackgroundColor(kBlue);
        dc.setTextColor(kWhite);
        const DrawTextResult r = dc.drawText("ABC", box, TextFormat::SingleLine);
        const Size extent = dc.textExtent("ABC");
        EXPECT_EQ(r.bounds, Rect::fromPointSize(box.topLeft(), extent));
        // The line box is blue where no glyph covers it; nothing outside it changes.
        EXPECT_EQ(PixelAt(opaque, box.left, box.top), kBlue);
        EXPECT_EQ(PixelAt(opaque, box.left + extent.cx - 1, box.top + extent.cy - 1), kBlue);
        EXPECT_EQ(PixelAt(opaque, box.left + extent.cx, box.top), kWhite);
        EXPECT_EQ(PixelAt(opaque, box.left, box.top + extent.cy), kWhite);
    }
}

// Lines of text lay the pixels Qt's painter lays for the same line at the same baseline, the
// first time a line is drawn and again (its glyphs kept from the first time), in the faces and
// sizes the screens use: prices, amounts, Japanese captions, mixed scripts, a line that changes
// font part-way (a character the Latin face lacks) and a surrogate pair.
TEST(PainterContextTest, TextDrawnAgainLaysThePixelsQtLaysForTheLine) {
    const std::vector<std::string> lines = {"150.023",
                                            "1,000,000.00",
                                            "-0.5",
                                            "USD/JPY",
                                            "買気配",
                                            "売 買",
                                            "前日清算値 112.350",
                                            "EUR/USD 1.08765 ▲",
                                            "Ａｂｃ１２３",
                                            "𠮷野家",
                                            "a&b",
                                            " spaced  out ",
                                            "0"};
    const std::vector<LogicalFont> fonts = {
        LogicalFont::fromPoints("MS UI Gothic", 9), LogicalFont::fromPoints("Tahoma", 9),
        LogicalFont::fromPoints("MS Gothic", 12), LogicalFont::fromPoints("Tahoma", 16)};
    for (const LogicalFont& font : fonts) {
        for (int round = 0; round < 2; ++round) {
            for (const std::string& line : lines) {
                QImage ours = WhiteImage(220, 40);
                QImage qt = WhiteImage(220, 40);
                const TextMetrics& metrics = ResolveFont(font).measurer.metrics();
                {
                    PainterContext dc(ours);
                    dc.selectFont(font);
                    dc.setTextColor(kRed);
                    dc.setBackgroundMode(BackgroundMode::Transparent);
                    dc.drawText(line, {5, 3, 215, 37},
                                TextFormat::SingleLine | TextFormat::NoPrefix);
                    dc.textOut({7, 20}, line);
                }
                {
                    QPainter painter(&qt);
                    painter.setRenderHint(QPainter::TextAntialiasing, true);
                    painter.setFont(ResolveFont(font).font);
                    painter.setPen(QColor(255, 0, 0));
                    const QString text =
                        QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
                    painter.drawText(QPoint(5, 3 + metrics.ascent), text);
                    painter.drawText(QPoint(7, 20 + metrics.ascent), text);
                }
                EXPECT_EQ(ours, qt)
                    << font.face << ' ' << font.height << " \"" << line << "\" round " << round;
            }
        }
    }
}

// Text on a ground colour the caller filled lays the pixels drawText lays there, whether the
// line's pixels are drawn or laid down from an earlier draw: each case is drawn over the last one
// in the same place (so a kept line of another text, font, colour or width would show), twice
// over, on 32-bit images with and without alpha, with the line clipped by a narrow rectangle, by
// the clip, and by a clip that reaches past the ground.
TEST(PainterContextTest, TextOnAGroundLaysThePixelsDrawTextLays) {
    struct Case {
        std::string text;
        LogicalFont font;
        ColorRef ink;
        ColorRef ground;
        int width;  // of the text rectangle
    };
    const LogicalFont small = LogicalFont::fromPoints("MS UI Gothic", 9);
    const LogicalFont large = LogicalFont::fromPoints("Tahoma", 16);
    const std::vector<Case> cases = {
        {"150.023", small, kRed, kWhite, 80},
        {"150.024", small, kRed, kWhite, 80},
        {"150.024", large, kRed, kWhite, 80},
        {"150.024", large, kBlue, kWhite, 80},
        {"150.024", large, kBlue, Rgb(255, 255, 0), 80},
        {"150.024", large, kBlue, Rgb(255, 255, 0), 30},  // clipped by its rectangle
        {"▲", small, kRed, Rgb(0, 0, 0), 80},
        {"買気配 1,000", small, kWhite, kBlue, 80},
        {"", small, kRed, kWhite, 80},
        {"same", small, kWhite, kWhite, 80},
        {"𠮷野家", large, Rgb(10, 200, 30), Rgb(40, 40, 40), 80},
        {std::string(3000, '8'), small, kRed, kWhite, 80}};  // too long to keep
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        kxtest::TestApp();
        QImage ours(120, 40, format);
        QImage plain(120, 40, format);
        ours.fill(Qt::white);
        plain.fill(Qt::white);
        struct Clip {
            Rect clip;
            const char* what;
        };
        for (int round = 0; round < 2; ++round) {
            for (const Case& c : cases) {
                for (const Clip& clip : {Clip{{10, 5, 110, 35}, "clip on the ground"},
                                         Clip{{30, 12, 60, 30}, "clip on part of the text"},
                                         Clip{{0, 0, 120, 40}, "clip past the ground"}}) {
                    const Rect ground{10, 5, 110, 35};
                    const Rect rect{12, 8, 12 + c.width, 32};
                    const auto draw = [&](QImage& image, bool onGround) {
                        PainterContext dc(image);
                        ScopedClip scoped(dc, clip.clip);
                        dc.fillRect(ground, c.ground);
                        dc.selectFont(c.font);
                        dc.setTextColor(c.ink);
                        dc.setBackgroundMode(BackgroundMode::Transparent);
                        const TextFormat format =
                            TextFormat::SingleLine | TextFormat::NoPrefix | TextFormat::VCenter;
                        if (onGround) {
                            dc.drawTextOnGround(c.text, rect, format, c.ground, ground);
                        } else {
                            dc.drawText(c.text, rect, format);
                        }
                    };
                    draw(ours, true);
                    draw(plain, false);
                    ASSERT_EQ(plain, ours)
                        << "format " << format << ", round " << round << ", \"" << c.text << "\" "
                        << c.font.face << ", width " << c.width << ", " << clip.what;
                }
            }
        }
    }
}

// The kept lines are bounded by generations: more distinct lines than two generations hold are
// drawn, then drawn again in the opposite order, so the second pass finds lines in the newer
// generation, in the older one (moved to the newer) and gone (drawn anew), while generations turn
// over beneath it. Each draw must lay the pixels drawText lays: a line found in the wrong place,
// or a slot left pointing at another line, shows as another number.
TEST(PainterContextTest, TextOnAGroundStaysRightAsKeptLinesTurnOver) {
    kxtest::TestApp();
    const LogicalFont font = LogicalFont::fromPoints("Tahoma", 9);
    const Rect cell{0, 0, 60, 16};
    QImage ours(60, 16, QImage::Format_RGB32);
    QImage plain(60, 16, QImage::Format_RGB32);
    const auto draw = [&](QImage& image, const std::string& text, bool onGround) {
        PainterContext dc(image);
        dc.fillRect(cell, kWhite);
        dc.selectFont(font);
        dc.setTextColor(kBlue);
        dc.setBackgroundMode(BackgroundMode::Transparent);
        const TextFormat format = TextFormat::SingleLine | TextFormat::Right;
        if (onGround) {
            dc.drawTextOnGround(text, cell, format, kWhite, cell);
        } else {
            dc.drawText(text, cell, format);
        }
    };
    constexpr int kLines = 2600;  // more than two generations of kept lines
    std::vector<int> order(kLines);
    for (int i = 0; i < kLines; ++i) {
        order[static_cast<std::size_t>(i)] = i;
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (const int n : order) {
            const std::string text = std::to_string(150000 + n);
            draw(ours, text, true);
            draw(plain, text, false);
            ASSERT_EQ(plain, ours) << "pass " << pass << ", \"" << text << "\"";
        }
        std::reverse(order.begin(), order.end());
    }
}

// A widget's painter paints on its window's image through a translation, within the paint
// event's area (the engine's system clip). Fills, lines along an axis and kept text are then
// written to the pixels directly when the system clip holds them, and go through the painter when
// it does not: either way the pixels are those the painter lays with the same clips.
TEST(PainterContextTest, AWidgetsPainterLaysThePixelsThePainterLays) {
    struct Case {
        QRegion systemClip;        // in the image's pixels
        std::optional<Rect> clip;  // the context's, in the widget's pixels
        const char* what;
    };
    const QRegion wholeWidget(QRect(7, 3, 100, 50));
    const std::vector<Case> cases = {
        {wholeWidget, std::nullopt, "the whole widget"},
        {wholeWidget, Rect{5, 4, 60, 30}, "a clip in the widget"},
        {QRegion(QRect(20, 10, 40, 20)), std::nullopt, "a part of the widget"},
        {QRegion(QRect(20, 10, 40, 20)), Rect{0, 0, 30, 40}, "a part and a clip across it"},
        {QRegion(QRect(7, 3, 30, 50)).united(QRect(50, 3, 57, 50)), std::nullopt,
         "two parts with a gap"},
    };
    const LogicalFont font = LogicalFont::fromPoints("Tahoma", 12);
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const Case& c : cases) {
            kxtest::TestApp();
            QImage ours(120, 60, format);
            QImage plain(120, 60, format);
            ours.fill(Qt::white);
            plain.fill(Qt::white);
            {
                ours.paintEngine()->setSystemClip(c.systemClip);
                QPainter painter(&ours);
                painter.translate(7, 3);
                PainterContext dc(painter, {0, 0, 100, 50});
                std::optional<ScopedClip> scoped;
                if (c.clip) {
                    scoped.emplace(dc, *c.clip);
                }
                dc.fillRect({0, 0, 100, 50}, Rgb(240, 240, 200));
                dc.fillRect({10, 5, 50, 25}, kBlue);
                ScopedPen pen(dc, Pen::solid(kRed));
                dc.moveTo({2, 40});
                dc.lineTo({90, 40});
                dc.lineTo({90, 1});
                dc.setTextColor(kBlue);
                dc.setBackgroundMode(BackgroundMode::Transparent);
                dc.selectFont(font);
                const Rect cell{4, 26, 80, 46};
                dc.fillRect(cell, kWhite);
                dc.drawTextOnGround("150.025", cell, TextFormat::SingleLine | TextFormat::Right,
                                    kWhite, cell);
            }
            ours.paintEngine()->setSystemClip(QRegion());
            {
                QPainter painter(&plain);
                painter.setClipRegion(c.systemClip);
                painter.translate(7, 3);
                if (c.clip) {
                    painter.setClipRect(ToQRectForTest(*c.clip), Qt::IntersectClip);
                }
                painter.fillRect(QRect(0, 0, 100, 50), QColor(240, 240, 200));
                painter.fillRect(QRect(10, 5, 40, 20), Qt::blue);
                painter.fillRect(QRect(2, 40, 88, 1), Qt::red);
                painter.fillRect(QRect(90, 2, 1, 39), Qt::red);
                painter.fillRect(QRect(4, 26, 76, 20), Qt::white);
            }
            {
                // The text drawn by the painter on a white image, laid on the white cell.
                QImage text(100, 50, format);
                text.fill(Qt::white);
                PainterContext dc(text);
                dc.setTextColor(kBlue);
                dc.setBackgroundMode(BackgroundMode::Transparent);
                dc.selectFont(font);
                const Rect cell{4, 26, 80, 46};
                dc.drawText("150.025", cell, TextFormat::SingleLine | TextFormat::Right);
                QPainter painter(&plain);
                painter.setClipRegion(c.systemClip);
                painter.translate(7, 3);
                if (c.clip) {
                    painter.setClipRect(ToQRectForTest(*c.clip), Qt::IntersectClip);
                }
                painter.setClipRect(QRect(4, 26, 76, 20), Qt::IntersectClip);
                painter.drawImage(QPoint(0, 0), text);
            }
            ASSERT_EQ(plain, ours) << "format " << format << ", " << c.what;
        }
    }
}

TEST(PainterContextTest, ABorrowedPainterGetsItsStateBackWhenTheContextEnds) {
    QImage image = WhiteImage(10, 10);
    QPainter painter(&image);
    painter.setPen(QColor(0, 255, 0));
    painter.setClipRect(QRect(0, 0, 3, 3));
    {
        PainterContext dc(painter, {0, 0, 10, 10});
        dc.intersectClip({5, 5, 10, 10});
        dc.fillRect({0, 0, 10, 10}, kRed);  // the context's clip replaces the painter's
        EXPECT_EQ(dc.clipBox(), (Rect{5, 5, 10, 10}));
    }
    EXPECT_EQ(painter.pen().color(), QColor(0, 255, 0));
    EXPECT_EQ(painter.clipBoundingRect().toRect(), QRect(0, 0, 3, 3));
    painter.end();
    EXPECT_EQ(PixelAt(image, 6, 6), kRed);
    EXPECT_EQ(PixelAt(image, 1, 1), kWhite);
}

}  // namespace
}  // namespace platform::ui
