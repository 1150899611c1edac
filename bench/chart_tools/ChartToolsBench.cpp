// The drawing tools on one 1,280 x 800 chart, two ways. Ours: a price pane's tool holder paints
// 300 stored tools of mixed kinds (lines, trend lines, horizontal lines, speed lines,
// pitchforks, regression lines and channels, division lines, Fibonacci retracements, texts,
// arrows; every third with its value labels) through the drawing context over the image, as
// the pane's paint does. The reference: bare QPainter replays the same segments, texts and
// fills, recorded once from the tools beforehand. After a warm-up the sides run interleaved
// round by round. Prints min, median and max per picture of each side and the ratio of the
// medians (ours over the reference: at most 1.5 is the goal).

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <map>
#include <variant>
#include <vector>

#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "Rounds.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/Surfaces.h"

namespace {

using namespace platform::ui;

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 800;
// The drawing spans the whole loaded history: bar indexes 0 to kBars - 1 are passed both when the
// tools are placed and when they are painted, so the pane never has a partly shown range to deal
// with.
constexpr int32_t kBars = 400;
constexpr int32_t kTools = 300;
constexpr ColorRef kBack = Rgb(16, 24, 64);

// A price pane over 400 daily bars filling the image, values 100.00 to 200.00.
struct Chart {
    // The options point to the axis, and the pane points to both. They are declared before the
    // pane so that they are destroyed after it. Copying a Chart would leave the copied pointers
    // aimed at the members of the source.
    CProperties options;
    CTimeDataCell axis;
    CRegionCanvas pane;
    float xScale = 0.0f;

    Chart() {
        std::vector<int32_t> dates;
        for (int32_t i = 0; i < kBars; ++i) {
            // Dates run from newest to oldest, so index 0 holds the latest day. Each month counts
            // 28 days: day 27 gives 20000128 and day 28 gives 20000201, which keeps the numbers
            // strictly falling as i rises.
            const int32_t day = kBars - 1 - i;
            dates.push_back(20000000 + (day / 28) * 100 + 101 + day % 28);
        }
        axis.AddData(dates.data(), kBars, 1, kBars);
        axis.SetTimeKind(2);
        options.m_pMainTimeData = &axis;
        options.m_nLeftIndexWidth = 0;
        options.m_nLeftIndexGap = 0;
        pane.m_pProperties = &options;
        pane.m_pMainTimeData = &axis;
        pane.SetRegionRect({0, 0, kWidth - 70, kHeight});
        pane.m_lMaxR = 20000;
        pane.m_lMinR = 10000;
        // Prices are held as whole numbers in hundredths, so 10000 to 20000 with this mask of 100
        // stands for 100.00 to 200.00.
        pane.m_nMaskR = 100;
        pane.m_nValidPointR = 2;
        pane.m_bScaleSetR = 1;
        const Rect plot = pane.GetRealRegionRect();
        // Pixels per raw price unit. The divisor is the span m_lMaxR - m_lMinR, so it has to
        // change along with those two limits.
        pane.m_fYScaleR = static_cast<float>(plot.height()) / 10000.0f;
        xScale = static_cast<float>(plot.width()) / kBars;
        pane.m_fDrawXScale = xScale;
        static constexpr int32_t kKinds[] = {1, 2, 3, 14, 15, 17, 18, 19, 21, 22, 10, 5, 25, 26};
        // The seed is fixed, so every run places the same tools and timings can be compared
        // between runs. Adding or removing a call to next() shifts every value drawn after it.
        uint32_t seed = 12345;
        auto next = [&](int32_t range) {
            seed = seed * 1103515245u + 12345u;
            // Gives 0 to range - 1, so range must be above zero. The lowest 8 bits are dropped
            // because in a generator that wraps at a power of two they repeat after very few
            // steps.
            return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(range));
        };
        for (int32_t i = 0; i < kTools; ++i) {
            // The 14 kinds are taken in turn, so tool 14 starts again at kind 1. Labels go to
            // every third tool, and as 3 and 14 share no factor, they move through all the kinds
            // instead of staying with a few.
            const int32_t kind = kKinds[i % (sizeof kKinds / sizeof kKinds[0])];
            // The margins keep the first two points inside the plot: x1 ends at most 196 pixels
            // short of the plot's right edge, and x2, 20 to 169 pixels further on, at most 27
            // short. The y values stay at least 10 pixels below the top.
            const int32_t x1 = plot.left + 5 + next(plot.width() - 200);
            const int32_t x2 = x1 + 20 + next(150);
            const int32_t y1 = plot.top + 10 + next(plot.height() - 20);
            const int32_t y2 = plot.top + 10 + next(plot.height() - 20);
            const int32_t y3 = plot.top + 10 + next(plot.height() - 20);
            CTrendInfo* info =
                pane.AddTrendInfo(x1, y1, x2, y2, (x1 + x2) / 2, y3, kind, 0, kBars - 1, xScale, 0,
                                  i % 3 == 0 ? 1 : 0, nullptr, -1);
            // A refused tool is skipped and draws no colour, so the pane may hold fewer than
            // kTools. The report therefore prints the pane's own count.
            if (info == nullptr)
                continue;
            // Each channel lies between 80 and 249, well above the dark background, so the tools
            // stay visible.
            info->attribute.colour = Rgb(80 + next(170), 80 + next(170), 80 + next(170));
            if (kind == 5)
                info->text = "memo " + std::to_string(i);
        }
    }

    void Draw(DrawingContext& dc) {
        // The whole picture is cleared first because value labels are combined by XOR: painted
        // over the previous picture, they would come out differently from one repetition to the
        // next.
        dc.fillRect({0, 0, kWidth, kHeight}, kBack);
        pane.DrawTrend(dc, 0, kBars - 1, xScale, kBack, nullptr);
    }
};

QColor Q(ColorRef c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

Qt::PenStyle QtStyle(PenStyle style) {
    switch (style) {
        case PenStyle::Dash:
            return Qt::DashLine;
        case PenStyle::Dot:
            return Qt::DotLine;
        case PenStyle::DashDot:
            return Qt::DashDotLine;
        case PenStyle::DashDotDot:
            return Qt::DashDotDotLine;
        case PenStyle::Null:
            return Qt::NoPen;
        default:
            return Qt::SolidLine;
    }
}

// The recorded picture replayed with bare QPainter: segments with their pens, filled rectangles,
// region spans, texts in rectangles and at points with their fonts, and value labels combined
// with the picture by XOR.
class Reference {
public:
    // Flattens the recorded calls into plain operations in their original order, which matters
    // because later fills cover earlier ones and XOR depends on what lies beneath. Colours, pens,
    // fonts and strings are converted here, so Draw spends no timed work on that.
    explicit Reference(const std::vector<RecordedCall>& calls) {
        for (const RecordedCall& recorded : calls) {
            std::visit(
                [this](const auto& call) {
                    using T = std::decay_t<decltype(call)>;
                    if constexpr (std::is_same_v<T, FillRectCall>) {
                        ops_.push_back({Op::Fill, call.rect, {}, {}, Q(call.color), {}, {}, {}});
                    } else if constexpr (std::is_same_v<T, LineCall>) {
                        // Qt treats width 0 as a cosmetic pen, one pixel wide under any transform,
                        // so recorded widths of 1 or less all become that.
                        QPen pen(Q(call.pen.color), call.pen.width > 1 ? call.pen.width : 0,
                                 QtStyle(call.pen.style));
                        ops_.push_back({Op::Line, {}, call.from, call.to, {}, pen, {}, {}});
                    } else if constexpr (std::is_same_v<T, RegionCall>) {
                        // Each span turns into a fill one pixel high: a span at y = 40 covers rows
                        // 40 up to but not including 41.
                        for (const auto& span : call.spans) {
                            ops_.push_back({Op::Fill,
                                            {span.left, span.y, span.right, span.y + 1},
                                            {},
                                            {},
                                            Q(call.brush.color),
                                            {},
                                            {},
                                            {}});
                        }
                    } else if constexpr (std::is_same_v<T, TextCall>) {
                        ops_.push_back({call.inverted ? Op::InvertedText : Op::Text,
                                        call.rect,
                                        {},
                                        {},
                                        Q(call.textColor),
                                        {},
                                        FontOf(call.font),
                                        QString::fromStdString(call.text)});
                    } else if constexpr (std::is_same_v<T, TextOutCall>) {
                        ops_.push_back({Op::TextAt,
                                        {},
                                        call.origin,
                                        {},
                                        Q(call.textColor),
                                        {},
                                        FontOf(call.font),
                                        QString::fromStdString(call.text)});
                    } else {
                        // Any other kind of call is counted and left out of the replay.
                        ++unsupported_;
                    }
                },
                recorded.call);
        }
    }

    void Draw(QImage& image) const {
        QPainter p(&image);
        p.fillRect(0, 0, kWidth, kHeight, Q(kBack));
        for (const OpRecord& op : ops_) {
            switch (op.kind) {
                case Op::Fill:
                    p.fillRect(op.rect.left, op.rect.top, op.rect.width(), op.rect.height(),
                               op.color);
                    break;
                case Op::Line:
                    p.setPen(op.pen);
                    p.drawLine(op.from.x, op.from.y, op.to.x, op.to.y);
                    break;
                case Op::Text:
                    p.setFont(*op.font);
                    p.setPen(op.color);
                    p.drawText(QRect(op.rect.left, op.rect.top, op.rect.width(), op.rect.height()),
                               Qt::AlignLeft | Qt::AlignTop, op.text);
                    break;
                case Op::InvertedText: {
                    // A value label: the text on black in a block of its own, combined with
                    // the picture by XOR.
                    QImage block(op.rect.width(), op.rect.height(), QImage::Format_RGB32);
                    block.fill(Qt::black);
                    {
                        // This painter lives in its own scope because it must have finished with
                        // the block before the block is drawn into the picture.
                        QPainter b(&block);
                        b.setFont(*op.font);
                        b.setPen(op.color);
                        b.drawText(QRect(0, 0, op.rect.width(), op.rect.height()),
                                   Qt::AlignHCenter | Qt::AlignTop, op.text);
                    }
                    // Black has all colour bits zero, so XOR leaves the picture's colours
                    // unchanged around the glyphs and alters them only where text was drawn.
                    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                    p.drawImage(QPoint(op.rect.left, op.rect.top), block);
                    // The mode stays set on the painter, so without this reset the lines and texts
                    // that follow would be XORed too.
                    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                    break;
                }
                case Op::TextAt:
                    p.setFont(*op.font);
                    p.setPen(op.color);
                    // Qt places text drawn at a point by its baseline, while the recorded origin
                    // is treated as the top. The fixed 10 pixels bridge the two: an origin at y =
                    // 50 puts the baseline at 60.
                    p.drawText(QPoint(op.from.x, op.from.y + 10), op.text);
                    break;
            }
        }
    }

    int unsupported() const { return unsupported_; }
    size_t size() const { return ops_.size(); }

private:
    enum class Op { Fill, Line, Text, InvertedText, TextAt };
    struct OpRecord {
        Op kind;
        Rect rect;
        Point from, to;
        QColor color;
        QPen pen;
        // Points into fonts_ and is set for the three text operations only; fills and lines leave
        // it null and never read it.
        const QFont* font;
        QString text;
    };
    // Returns one shared font per face and height. The pointer stays valid as more fonts are
    // added, because std::map does not move its elements on insertion; a vector in its place would
    // break the stored operations.
    const QFont* FontOf(const LogicalFont& font) {
        auto it = fonts_.find(font.face + std::to_string(font.height));
        if (it == fonts_.end()) {
            QFont q(QString::fromStdString(font.face));
            // Qt needs a positive pixel size, so the sign is dropped and 0 falls back to 12.
            // Heights of -12, 0 and 12 thus give three entries of equal size.
            q.setPixelSize(font.height < 0 ? -font.height : (font.height == 0 ? 12 : font.height));
            it = fonts_.emplace(font.face + std::to_string(font.height), q).first;
        }
        return &it->second;
    }

    std::vector<OpRecord> ops_;
    std::map<std::string, QFont> fonts_;
    int unsupported_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    Chart chart;

    // The tools are recorded once through the same Chart::Draw that is timed later, so the
    // reference follows what the tools really draw.
    FixedPitchMeasurer measurer{6, 12};
    RecordingContext recorder({0, 0, kWidth, kHeight}, measurer);
    chart.Draw(recorder);
    const Reference reference(recorder.calls());

    MemorySurface ours({kWidth, kHeight}, kBack);
    // Taking the format from our surface makes both sides write the same kind of pixels, so no
    // difference in conversion cost enters the ratio.
    QImage theirs(kWidth, kHeight, ours.image().format());
    // One untimed picture per side, so that first-use costs such as Qt loading fonts fall outside
    // the rounds.
    chart.Draw(ours.dc());
    reference.Draw(theirs);
    // The last figure shows how far the ratio can be relied on: above zero, the reference does
    // less work than the tools.
    std::printf("%d tools on %d x %d: %zu primitives replayed, %d not replayable\n",
                chart.pane.GetTrendCount(), kWidth, kHeight, reference.size(),
                reference.unsupported());

    kxbench::Rounds rounds("time per picture", "ms", 1e3);
    // Each sample covers ten pictures, which evens out timer noise. The lambdas hold references,
    // so the chart, both images and the reference must outlive the run.
    rounds.add("drawing tools", kxbench::Timed(10, [&] { chart.Draw(ours.dc()); }));
    rounds.add("bare QPainter", kxbench::Timed(10, [&] { reference.Draw(theirs); }));
    rounds.run(9);
    rounds.print();
    const double ratio = rounds.printRatio("drawing tools", "bare QPainter");
    std::printf("goal: at most 1.5 -> %s\n", ratio <= 1.5 ? "met" : "NOT met");
    // The exit code is 0 whether or not the goal is met; the result is only in the printed line.
    return 0;
}
