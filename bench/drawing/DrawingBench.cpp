// One scene drawn two ways on the same 1024 x 768 image: through the drawing context
// (PainterContext) and with bare QPainter calls that paint the same fills, frames and straight
// lines (checked pixel for pixel before timing), the same diagonal lines (whose pixels differ a
// little: ours step as the Windows design's lines do, QPainter's sample pixel centres) and cut the
// same texts to the same boxes. The scene is 2,000
// solid fills, 2,000 one-pixel frames and 2,000 one-pixel lines in 16 colours, plus 200 single-line
// texts cut with an ellipsis to boxes narrower than the text (Japanese and Latin, MS UI Gothic
// 9 pt, drawn with its substitute). Both sides use the same resolved font and the same image,
// allocated and touched before any timing. After a warm-up the sides run interleaved round by
// round; prints min, median and max of each and the ratio of the medians (our time over
// QPainter's: below 1.3 is the goal).

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Rounds.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/PainterContext.h"

namespace {

using platform::ui::ColorRef;
using platform::ui::Point;
using platform::ui::Rect;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kShapes = 2000;
constexpr int kTexts = 200;

struct Shape {
    Rect rect;
    ColorRef color;
    QColor qcolor;
};

struct Line {
    Point from;
    Point to;
    ColorRef color;
    QColor qcolor;
};

struct Text {
    std::string utf8;
    QString qtext;
    Rect rect;
};

struct Scene {
    std::vector<Shape> fills;
    std::vector<Shape> frames;
    std::vector<Line> lines;
    std::vector<Text> texts;
    platform::ui::LogicalFont font = platform::ui::LogicalFont::fromPoints("MS UI Gothic", 9);
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};

    Scene() {
        std::mt19937 rng(7);
        auto between = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        std::vector<ColorRef> palette;
        for (int i = 0; i < 16; ++i) {
            palette.push_back(platform::ui::Rgb(static_cast<uint8_t>(between(0, 255)),
                                                static_cast<uint8_t>(between(0, 255)),
                                                static_cast<uint8_t>(between(0, 255))));
        }
        auto color = [&](int i) {
            const ColorRef c = palette[static_cast<std::size_t>(i % 16)];
            return std::make_pair(c, QColor(platform::ui::RedOf(c), platform::ui::GreenOf(c),
                                            platform::ui::BlueOf(c)));
        };
        auto rect = [&] {
            const int x = between(0, kWidth - 120);
            const int y = between(0, kHeight - 40);
            return Rect{x, y, x + between(8, 120), y + between(8, 40)};
        };
        for (int i = 0; i < kShapes; ++i) {
            auto [c, q] = color(i);
            fills.push_back({rect(), c, q});
            auto [fc, fq] = color(i + 5);
            frames.push_back({rect(), fc, fq});
            auto [lc, lq] = color(i + 11);
            Point from{between(0, kWidth - 1), between(0, kHeight - 1)};
            // Grid-like lines: mostly horizontal and vertical, some diagonal; all run left to
            // right or downwards, the direction in which QPainter's straight lines also leave out
            // the end point.
            Point to = from;
            if (i % 3 == 0) {
                to.x = between(0, kWidth - 1);
            } else if (i % 3 == 1) {
                to.y = between(0, kHeight - 1);
            } else {
                to = {between(0, kWidth - 1), between(0, kHeight - 1)};
            }
            if (to.x < from.x || (to.x == from.x && to.y < from.y)) {
                std::swap(from, to);
            }
            lines.push_back({from, to, lc, lq});
        }
        const char* samples[] = {
            "USD/JPY 米ドル/円 買 112.345 売 112.340",
            "注文を受け付けました。約定結果は約定一覧でご確認ください。",
            "EUR/USD Euro / US Dollar streaming order 1.08452",
            "建玉一覧 決済注文 成行 指値 逆指値 IFD OCO IFD-OCO",
        };
        for (int i = 0; i < kTexts; ++i) {
            Text t;
            t.utf8 = samples[i % 4];
            t.qtext = QString::fromUtf8(t.utf8.c_str());
            const int x = between(0, kWidth - 200);
            const int y = between(0, kHeight - 20);
            t.rect = {x, y, x + between(60, 180), y + 18};
            texts.push_back(std::move(t));
        }
        image.fill(Qt::white);  // first touch before timing
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

enum class Part { SamePixels, Everything };

void DrawOurs(Scene& s, Part part = Part::Everything) {
    platform::ui::PainterContext dc(s.image);
    for (const Shape& f : s.fills) {
        dc.fillRect(f.rect, f.color);
    }
    for (const Shape& f : s.frames) {
        dc.frameRect(f.rect, f.color);
    }
    for (const Line& l : s.lines) {
        if (part == Part::SamePixels && l.from.x != l.to.x && l.from.y != l.to.y) {
            continue;
        }
        platform::ui::ScopedPen pen(dc, platform::ui::Pen::solid(l.color));
        dc.moveTo(l.from);
        dc.lineTo(l.to);
    }
    if (part == Part::SamePixels) {
        return;
    }
    platform::ui::ScopedFont font(dc, s.font);
    dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    dc.setTextColor(0);
    for (const Text& t : s.texts) {
        dc.drawText(t.utf8, t.rect,
                    platform::ui::TextFormat::SingleLine | platform::ui::TextFormat::VCenter |
                        platform::ui::TextFormat::EndEllipsis);
    }
}

QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

// The same pixels with QPainter alone: fills with fillRect, frames with a cosmetic pen around the
// rectangle one pixel smaller, lines with a cosmetic flat-capped pen (which leaves the end point
// out), text cut by QFontMetrics::elidedText and drawn vertically centred in its box.
void DrawBare(Scene& s, const QFont& qfont, Part part = Part::Everything) {
    QPainter p(&s.image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Shape& f : s.fills) {
        p.fillRect(ToQRect(f.rect), f.qcolor);
    }
    p.setBrush(Qt::NoBrush);
    for (const Shape& f : s.frames) {
        p.setPen(QPen(f.qcolor, 0));
        p.drawRect(QRect(f.rect.left, f.rect.top, f.rect.width() - 1, f.rect.height() - 1));
    }
    for (const Line& l : s.lines) {
        if (part == Part::SamePixels && l.from.x != l.to.x && l.from.y != l.to.y) {
            continue;
        }
        QPen pen(l.qcolor, 0);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(QPoint(l.from.x, l.from.y), QPoint(l.to.x, l.to.y));
    }
    if (part == Part::SamePixels) {
        return;
    }
    p.setFont(qfont);
    p.setPen(Qt::black);
    const QFontMetrics metrics(qfont);
    for (const Text& t : s.texts) {
        const QRect box = ToQRect(t.rect);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   metrics.elidedText(t.qtext, Qt::ElideRight, box.width()));
    }
}

void WarmUp() {
    Scene& s = scene();
    const QFont qfont = platform::ui::ResolveFont(s.font).font;
    // Both sides must paint the same shapes, or the comparison is meaningless.
    s.image.fill(Qt::white);
    DrawOurs(s, Part::SamePixels);
    const QImage ours = s.image.copy();
    s.image.fill(Qt::white);
    DrawBare(s, qfont, Part::SamePixels);
    if (ours != s.image) {
        std::fprintf(stderr,
                     "the drawing context and QPainter paint different fills, frames or lines\n");
        std::exit(1);
    }
    for (int i = 0; i < 5; ++i) {
        DrawOurs(s);
        DrawBare(s, qfont);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    WarmUp();
    Scene& s = scene();
    const QFont qfont = platform::ui::ResolveFont(s.font).font;
    constexpr int kScenes = 20;  // per side and round
    kxbench::Rounds rounds("time per scene", "ms", 1e3);
    rounds.add("drawing context", kxbench::Timed(kScenes, [&s] {
                   DrawOurs(s);
                   kxbench::Keep(s.image.constBits());
               }));
    rounds.add("bare QPainter", kxbench::Timed(kScenes, [&s, &qfont] {
                   DrawBare(s, qfont);
                   kxbench::Keep(s.image.constBits());
               }));
    rounds.run(9);
    rounds.print();
    const double ratio = rounds.printRatio("drawing context", "bare QPainter");
    std::printf("  goal: at most 1.3 -> %s\n", ratio <= 1.3 ? "met" : "NOT met");
    return 0;
}
