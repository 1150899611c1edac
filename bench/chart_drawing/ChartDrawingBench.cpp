// The chart's drawing habits on one 1,600 x 1,000 image, two ways: through the drawing context
// (PainterContext over the image, memory surfaces as blit sources) and by a reference that does
// the same pixels by hand (the XOR lines and the mask blits) and fills the polygons with bare
// QPainter calls using the same fill rule. A pass is 10,000 XOR line pairs (a horizontal
// and a vertical one-pixel line, as the cross cursor and rubber bands draw), 2,000 polygons
// filled with the alternate rule (five- to seven-pointed stars, self-crossing, so the rule
// matters) and 2,000 mask blits (a 32 x 32 mask with AND, then its picture with OR, as the chart
// draws its icons). Both sides paint the same lines and blits, checked before timing; the
// polygons differ only in a few edge pixels (counted and printed). After a warm-up the
// sides run interleaved round by round; prints min, median and max of each and the ratio of the
// medians (ours over the reference: at most 1.3 is the goal).

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "Rounds.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/Surfaces.h"

namespace {

using namespace platform::ui;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kLinePairs = 10000;
constexpr int kPolygons = 2000;
constexpr int kBlits = 2000;
constexpr int kIcon = 32;

struct LinePair {
    Point hFrom, hTo, vFrom, vTo;
    ColorRef color;
    QColor qcolor;
};

struct Polygon {
    std::vector<Point> points;
    std::vector<QPoint> qpoints;
    ColorRef color;
    QColor qcolor;
};

struct Scene {
    std::vector<LinePair> lines;
    std::vector<Polygon> polygons;
    std::vector<Point> blits;
    MemorySurface mask{{kIcon, kIcon}};
    MemorySurface picture{{kIcon, kIcon}};
    QImage image{kWidth, kHeight, QImage::Format_RGB32};

    Scene() {
        std::mt19937 rng(13);
        auto between = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        auto colour = [&] {
            const ColorRef c =
                Rgb(static_cast<uint8_t>(between(0, 255)), static_cast<uint8_t>(between(0, 255)),
                    static_cast<uint8_t>(between(0, 255)));
            return std::make_pair(c, QColor(RedOf(c), GreenOf(c), BlueOf(c)));
        };
        for (int i = 0; i < kLinePairs; ++i) {
            const int x = between(0, kWidth - 1);
            const int y = between(0, kHeight - 1);
            auto [c, q] = colour();
            lines.push_back({{between(0, x), y},
                             {between(x + 1, kWidth), y},
                             {x, between(0, y)},
                             {x, between(y + 1, kHeight)},
                             c,
                             q});
        }
        for (int i = 0; i < kPolygons; ++i) {
            const int tips = between(5, 7);
            const int r = between(20, 90);
            const int cx = between(r, kWidth - r);
            const int cy = between(r, kHeight - r);
            Polygon p;
            auto [c, q] = colour();
            p.color = c;
            p.qcolor = q;
            for (int k = 0; k < tips; ++k) {
                // Every second tip of the star, so the edges cross.
                const double angle = -M_PI / 2 + 2 * M_PI * ((2 * k) % tips) / tips;
                const Point pt{cx + static_cast<int>(std::lround(r * std::cos(angle))),
                               cy + static_cast<int>(std::lround(r * std::sin(angle)))};
                p.points.push_back(pt);
                p.qpoints.emplace_back(pt.x, pt.y);
            }
            polygons.push_back(std::move(p));
        }
        for (int i = 0; i < kBlits; ++i) {
            blits.push_back({between(0, kWidth - kIcon), between(0, kHeight - kIcon)});
        }
        // A round mark: white outside and black inside the mask, coloured inside the picture.
        mask.dc().fillRect({0, 0, kIcon, kIcon}, Rgb(255, 255, 255));
        picture.dc().fillRect({0, 0, kIcon, kIcon}, Rgb(0, 0, 0));
        for (DrawingContext* dc : {&mask.dc(), &picture.dc()}) {
            ScopedPen pen(*dc, Pen::none());
            ScopedBrush brush(*dc,
                              Brush::solid(dc == &mask.dc() ? Rgb(0, 0, 0) : Rgb(40, 160, 230)));
            dc->ellipse({2, 2, kIcon - 2, kIcon - 2});
        }
        image.fill(Qt::white);  // first touch before timing
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

// The parts of a pass, so a difference between the sides can be named.
enum Part : unsigned { kLinePart = 1, kPolygonPart = 2, kBlitPart = 4, kAll = 7 };

void DrawOurs(Scene& s, unsigned parts = kAll) {
    PainterContext dc(s.image);
    if (parts & kLinePart) {
        ScopedRasterOp xorMode(dc, RasterOp::XorPen);
        for (const LinePair& l : s.lines) {
            ScopedPen pen(dc, Pen::solid(l.color));
            dc.moveTo(l.hFrom);
            dc.lineTo(l.hTo);
            dc.moveTo(l.vFrom);
            dc.lineTo(l.vTo);
        }
    }
    if (parts & kPolygonPart) {
        ScopedPen pen(dc, Pen::none());
        for (const Polygon& p : s.polygons) {
            ScopedBrush brush(dc, Brush::solid(p.color));
            dc.polygon(p.points.data(), p.points.size());
        }
    }
    for (const Point& at : parts& kBlitPart ? s.blits : std::vector<Point>{}) {
        const Rect dest{at.x, at.y, at.x + kIcon, at.y + kIcon};
        dc.bitBlt(dest, &s.mask, {0, 0}, BlitOp::And);
        dc.bitBlt(dest, &s.picture, {0, 0}, BlitOp::Or);
    }
}

// The reference: the lines and blits done on the pixels by hand (XOR of the pen colour along
// each row or column, AND of the mask and OR of the picture per pixel), the polygons through
// QPainter with the alternate rule.
void DrawBare(Scene& s, unsigned parts = kAll) {
    const int width = s.image.width();
    const int height = s.image.height();
    auto* bits = reinterpret_cast<uint32_t*>(s.image.bits());
    const auto stride = static_cast<size_t>(s.image.bytesPerLine() / 4);
    for (const LinePair& l : parts& kLinePart ? s.lines : std::vector<LinePair>{}) {
        const uint32_t pen = l.qcolor.rgb() & 0xFFFFFFu;
        uint32_t* row = bits + static_cast<size_t>(l.hFrom.y) * stride;
        for (int x = std::max(0, l.hFrom.x); x < std::min(width, l.hTo.x); ++x) {
            row[x] ^= pen;
        }
        for (int y = std::max(0, l.vFrom.y); y < std::min(height, l.vTo.y); ++y) {
            bits[static_cast<size_t>(y) * stride + static_cast<size_t>(l.vFrom.x)] ^= pen;
        }
    }
    if (parts & kPolygonPart) {
        QPainter p(&s.image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        for (const Polygon& polygon : s.polygons) {
            p.setBrush(polygon.qcolor);
            p.drawPolygon(polygon.qpoints.data(), static_cast<int>(polygon.qpoints.size()),
                          Qt::OddEvenFill);
        }
    }
    const QImage& mask = s.mask.image();
    const QImage& picture = s.picture.image();
    for (const Point& at : parts& kBlitPart ? s.blits : std::vector<Point>{}) {
        for (int y = 0; y < kIcon; ++y) {
            uint32_t* row = bits + static_cast<size_t>(at.y + y) * stride + at.x;
            const auto* m = reinterpret_cast<const uint32_t*>(mask.constScanLine(y));
            const auto* c = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
            for (int x = 0; x < kIcon; ++x) {
                row[x] = ((row[x] & m[x]) | c[x]) | 0xFF000000u;
            }
        }
    }
}

int DifferentPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            count += (la[x] & 0xFFFFFFu) != (lb[x] & 0xFFFFFFu) ? 1 : 0;
        }
    }
    return count;
}

void WarmUp() {
    Scene& s = scene();
    for (const auto& [part, name] :
         {std::pair{kLinePart, "XOR lines"}, std::pair{kPolygonPart, "polygons"},
          std::pair{kBlitPart, "blits"}}) {
        s.image.fill(Qt::white);
        DrawOurs(s, part);
        const QImage ours = s.image.copy();
        s.image.fill(Qt::white);
        DrawBare(s, part);
        const int different = DifferentPixels(ours, s.image);
        if (part == kPolygonPart) {
            // Our fill decides every pixel by its centre with exact crossings (the rule the hit
            // test shares); Qt's rasteriser rounds crossings, so a few edge pixels differ.
            std::printf("polygons: %d of %d pixels differ on edges\n", different, kWidth * kHeight);
            if (different > kPolygons) {
                std::fprintf(stderr, "more than one pixel per polygon differs\n");
                std::exit(1);
            }
            continue;
        }
        if (different != 0) {
            std::fprintf(stderr,
                         "the drawing context and the reference paint %d different pixels (%s)\n",
                         different, name);
            std::exit(1);
        }
    }
    // The checks above drew every part once on both sides: that is the warm-up.
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    WarmUp();
    Scene& s = scene();
    constexpr int kPasses = 1;
    kxbench::Rounds rounds("time per pass", "ms", 1e3);
    rounds.add("drawing context", kxbench::Timed(kPasses, [&s] {
                   DrawOurs(s);
                   kxbench::Keep(s.image.constBits());
               }));
    rounds.add("by hand + QPainter fills", kxbench::Timed(kPasses, [&s] {
                   DrawBare(s);
                   kxbench::Keep(s.image.constBits());
               }));
    rounds.run(15);
    rounds.print();
    const double ratio = rounds.printRatio("drawing context", "by hand + QPainter fills");
    std::printf("  goal: at most 1.3 -> %s\n", ratio <= 1.3 ? "met" : "NOT met");
    return 0;
}
