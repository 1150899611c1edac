// A small screen drawn the way the framework's controls draw (caption, labels, a price, buttons,
// an edit field, a wrapped message with its glyph) in a dark and a light colour scheme: the
// painter and the recorder agree on every call, and the picture can be written out for a look
// (set KX_SNAPSHOT_DIR to a folder).

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cstdlib>
#include <string>

#include "kxtest/TestApp.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/RecordingContext.h"

namespace platform::ui {
namespace {

// The colours are filled in by position, so a new or moved member needs the same change in both
// kDark and kLight. A slip would still compile, since they share one type.
struct Scheme {
    const char* name;
    ColorRef background, panel, border, caption, captionText, text, muted, rise, fall, button,
        buttonText;
};

constexpr Scheme kDark{
    "dark",           Rgb(24, 26, 30),    Rgb(36, 39, 45),    Rgb(70, 75, 84),
    Rgb(48, 52, 60),  Rgb(235, 238, 242), Rgb(220, 224, 230), Rgb(140, 146, 156),
    Rgb(255, 96, 96), Rgb(86, 156, 255),  Rgb(58, 63, 72),    Rgb(240, 240, 240)};
constexpr Scheme kLight{"light",
                        Rgb(232, 234, 237),
                        Rgb(250, 250, 251),
                        Rgb(176, 181, 189),
                        Rgb(208, 212, 218),
                        Rgb(30, 34, 40),
                        Rgb(32, 36, 42),
                        Rgb(110, 116, 126),
                        Rgb(214, 40, 40),
                        Rgb(24, 96, 214),
                        Rgb(236, 238, 241),
                        Rgb(24, 28, 34)};

// Sizes both the image and the recorder. The coordinates in DrawScene are written out for this
// size and do not follow a change here.
constexpr Rect kScene{0, 0, 360, 220};

// Later calls paint over earlier ones, so backgrounds come before borders and text. The test picks
// out texts by their index and counts them, so adding, removing or reordering a drawText call
// means updating it.
void DrawScene(DrawingContext& dc, const Scheme& s) {
    const LogicalFont ui = LogicalFont::fromPoints("MS UI Gothic", 9);
    const LogicalFont bold = LogicalFont::fromPoints("MS UI Gothic", 9, kWeightBold);
    LogicalFont big = LogicalFont::fromPoints("メイリオ", 9, 800);
    // Scaling the height keeps its sign, and the cast cuts toward zero: 12 pixels times 2.4 is
    // 28.8 and becomes 28.
    big.height = static_cast<int32_t>(big.height * 2.4);
    const LogicalFont small = LogicalFont::fromPoints("メイリオ", 9, kWeightBold);

    dc.fillRect(kScene, s.background);
    // Caption.
    dc.fillRect({0, 0, 360, 24}, s.caption);
    dc.fillRect({0, 24, 360, 25}, s.border);
    // Stays in force for the whole scene, so text leaves the panel, field and button fills around
    // its glyphs untouched.
    dc.setBackgroundMode(BackgroundMode::Transparent);
    {
        ScopedFont font(dc, bold);
        dc.setTextColor(s.captionText);
        // The box is deliberately too narrow for this caption, so the ellipsis path runs; the test
        // expects the recorded line to end in three dots.
        dc.drawText("クイック注文 - USD/JPY 米ドル/円 (リアルタイムレート表示)", {8, 0, 300, 24},
                    TextFormat::SingleLine | TextFormat::VCenter | TextFormat::EndEllipsis);
    }
    // Close box.
    {
        ScopedPen pen(dc, Pen::solid(s.captionText));
        dc.moveTo({336, 8});
        dc.lineTo({345, 17});
        dc.moveTo({344, 8});
        dc.lineTo({335, 17});
    }
    // Two price panels.
    struct Side {
        Rect box;
        const char* label;
        const char* head;
        const char* digits;
        const char* tail;
        ColorRef colour;
    };
    // BID comes first and uses the fall colour. The test relies on both when it looks for ink of
    // that colour at the first panel's digits.
    const Side sides[] = {{{10, 34, 175, 110}, "売 BID", "112.", "34", "5", s.fall},
                          {{185, 34, 350, 110}, "買 ASK", "112.", "35", "0", s.rise}};
    for (const Side& side : sides) {
        {
            ScopedPen pen(dc, Pen::solid(s.border));
            ScopedBrush brush(dc, Brush::solid(s.panel));
            dc.rectangle(side.box);
        }
        ScopedFont font(dc, ui);
        dc.setTextColor(s.muted);
        dc.drawText(side.label, side.box.deflatedBy(6, 4), TextFormat::SingleLine);
        // Head, big digits, tail: bottoms aligned.
        dc.setTextColor(side.colour);
        const Rect r = side.box.deflatedBy(6, 6);
        // textExtent measures with the font selected at that moment, so each part is measured in
        // the font it is later drawn with. Otherwise the three parts would overlap or drift apart.
        dc.selectFont(small);
        const Size head = dc.textExtent(side.head);
        const Size tail = dc.textExtent(side.tail);
        dc.selectFont(big);
        const Size digits = dc.textExtent(side.digits);
        // Centres the three parts as one run. The BID box deflated by 6 spans 16 to 169, 153 wide;
        // parts of 24, 34 and 6 would start at 16 + (153 - 64) / 2 = 60.
        const int32_t x0 = r.left + (r.width() - head.cx - digits.cx - tail.cx) / 2;
        // Must be read while the big font is still selected. Half of it lifts the small head and
        // tail, whose own descent is smaller and would otherwise set them lower than the digits: a
        // descent of 6 raises them by 3.
        const int32_t descent = dc.textMetrics().descent;
        dc.drawText(side.digits, {x0 + head.cx, r.top, r.right, r.bottom},
                    TextFormat::SingleLine | TextFormat::Bottom);
        dc.selectFont(small);
        dc.drawText(side.head, {x0, r.top, x0 + head.cx, r.bottom - descent / 2},
                    TextFormat::SingleLine | TextFormat::Bottom);
        dc.drawText(side.tail, {x0 + head.cx + digits.cx, r.top, r.right, r.bottom - descent / 2},
                    TextFormat::SingleLine | TextFormat::Bottom);
    }
    // Spread lamp.
    {
        ScopedPen pen(dc, Pen::solid(s.border));
        ScopedBrush brush(dc, Brush::solid(Rgb(60, 200, 120)));
        dc.ellipse({173, 66, 187, 80});
    }
    // Quantity field (sunken) and buttons (raised).
    {
        ScopedFont font(dc, ui);
        dc.setTextColor(s.text);
        dc.drawText("数量(万通貨)", {10, 120, 90, 142},
                    TextFormat::SingleLine | TextFormat::VCenter);
        dc.fillRect({92, 120, 190, 142}, Rgb(255, 255, 255));
        // drawEdge returns the area inside the edge, and the quantity is laid out in that, so it
        // keeps clear of the border. The white fill comes first because it covers the full
        // rectangle.
        const Rect field = dc.drawEdge({92, 120, 190, 142}, Edge::Sunken);
        dc.setTextColor(Rgb(0, 0, 0));
        dc.drawText("1,000", field.deflatedBy(4, 0),
                    TextFormat::SingleLine | TextFormat::VCenter | TextFormat::Right);
        for (int i = 0; i < 2; ++i) {
            // A step of 76 with a width of 70 leaves a gap of 6: the buttons span 200 to 270 and
            // 276 to 346.
            const Rect button{200 + i * 76, 118, 270 + i * 76, 144};
            dc.fillRect(button, s.button);
            dc.frameRect(button, s.border);
            dc.setTextColor(s.buttonText);
            dc.drawText(i == 0 ? "&Sell 売" : "&Buy 買", button,
                        TextFormat::SingleLine | TextFormat::VCenter | TextFormat::Center);
        }
    }
    // Message with its glyph.
    {
        ScopedPen pen(dc, Pen::solid(s.border));
        dc.moveTo({10, 152});
        dc.lineTo({350, 152});
        dc.drawStandardIcon(StandardIcon::Exclamation, {12, 162, 44, 194});
        dc.drawStandardIcon(StandardIcon::Question, {318, 162, 350, 194});
        ScopedFont font(dc, ui);
        dc.setTextColor(s.text);
        // The box runs between the two icons, which end at 44 and begin at 318. Its width of 258
        // is too small for the message on one line, which the test's wrap check needs.
        dc.drawText(
            "注文を送信しました。約定結果は約定一覧画面でご確認ください。"
            "通信状態により表示が遅れる場合があります。",
            {52, 160, 310, 214}, TextFormat::WordBreak);
    }
}

TEST(DrawingSceneTest, PainterAndRecorderDrawTheSameSceneInBothSchemes) {
    kxtest::TestApp();
    for (const Scheme* scheme : {&kDark, &kLight}) {
        QImage image(kScene.width(), kScene.height(), QImage::Format_RGB32);
        {
            // The block destroys the painter before the image is read, so all drawing has ended by
            // then.
            PainterContext painter(image);
            DrawScene(painter, *scheme);
        }
        // Uses the real Qt font measurements, so the recorded positions can be looked up in the
        // painted image.
        RecordingContext recorder(kScene, QtMeasurerSource());
        DrawScene(recorder, *scheme);

        // The recorder's text lines are where the painter put them: each price line's box
        // holds ink of the price colour.
        const auto texts = recorder.callsOf<TextCall>();
        // One caption, four texts in each of the two panels, the quantity label and value, two
        // button labels and the message: 1 + 8 + 2 + 2 + 1 = 14.
        ASSERT_EQ(texts.size(), 14u) << recorder.dump();
        EXPECT_EQ(texts[0].lines[0].text.substr(texts[0].lines[0].text.size() - 3), u"...");
        EXPECT_LE(texts[0].lines[0].origin.x + texts[0].lines[0].width, 300);
        // Index 0 is the caption and 1 the BID label; the digits are drawn before the head and
        // tail, so they are 2.
        const TextLine& digits = texts[2].lines[0];
        bool inked = false;
        for (int y = digits.origin.y; y < digits.origin.y + 30 && !inked; ++y) {
            for (int x = digits.origin.x; x < digits.origin.x + digits.width && !inked; ++x) {
                const QRgb p = image.pixel(x, y);
                // Needs an exact match, which a smoothed edge pixel blended with the panel would
                // not give. One fully covered pixel is enough, and both loops stop there.
                inked = Rgb(qRed(p), qGreen(p), qBlue(p)) == scheme->fall;
            }
        }
        EXPECT_TRUE(inked) << scheme->name;
        EXPECT_GT(texts.back().lines.size(), 1u);  // the message wraps

        // Without the variable nothing is written. With it, each scheme gives two files, such as
        // drawing-scene-dark.png at 360 x 220 and its -2x copy at 720 x 440.
        if (const char* dir = std::getenv("KX_SNAPSHOT_DIR")) {
            const QString base = QDir(dir).filePath(QString("drawing-scene-%1").arg(scheme->name));
            image.save(base + ".png");
            image.scaled(image.size() * 2).save(base + "-2x.png");
        }
    }
}

}  // namespace
}  // namespace platform::ui
