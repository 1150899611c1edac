// Fonts on the Qt side: every face the system names resolves to its fixed substitute family at the
// exact pixel size, Qt's own substitution table agrees, metrics are the installed fonts' own, and
// font handles stop naming a font once it is gone.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <memory>

#include "kxtest/CpuTime.h"
#include "kxtest/TestApp.h"
#include "platform/ui/FaceSubstitution.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/RecordingContext.h"

namespace platform::ui {
namespace {

class FontCacheTest : public ::testing::Test {
protected:
    void SetUp() override { kxtest::TestApp(); }
};

TEST_F(FontCacheTest, EverySubstituteFamilyIsInstalledAndRegisteredWithQt) {
    EXPECT_TRUE(RegisterFaceSubstitutions().empty());
    for (const FaceSubstitute& entry : FaceSubstitutionTable()) {
        // Qt keeps substitutes in lower case.
        const QString substitute =
            QFont::substitute(QString::fromUtf8(entry.face.data(), entry.face.size()));
        EXPECT_EQ(
            substitute.toStdString(),
            QString::fromUtf8(entry.family.data(), entry.family.size()).toLower().toStdString())
            << entry.face;
    }
}

TEST_F(FontCacheTest, LogicalFontsResolveToTheSubstituteAtTheExactPixelSize) {
    struct Case {
        LogicalFont font;
        const char* family;
        int pixelSize;
        bool bold;
    };
    LogicalFont cell;
    cell.face = "MS UI Gothic";
    cell.height = 13;  // cell height: IPAPGothic's 12-pixel em is 13 high
    LogicalFont defaultSize;
    LogicalFont italic = LogicalFont::fromPoints("Verdana", 7);
    italic.italic = true;
    const Case cases[] = {
        {LogicalFont::fromPoints("MS UI Gothic", 9), "IPAPGothic", 12, false},
        {LogicalFont::fromPoints("MS UI Gothic", 6), "IPAPGothic", 8, false},
        {LogicalFont::fromPoints("ＭＳ Ｐゴシック", 9, kWeightBold), "IPAPGothic", 12, true},
        {LogicalFont::fromPoints("メイリオ", 11, 800), "IPAPGothic", 15, true},
        {LogicalFont::fromPoints("ＭＳ ゴシック", 10), "IPAGothic", 13, false},
        {LogicalFont::fromPoints("Tahoma", 8), "DejaVu Sans", 11, false},
        {LogicalFont::fromPoints("VIVadi", 9), "DejaVu Sans", 12, false},
        {italic, "DejaVu Sans", 9, false},
        {cell, "IPAPGothic", 12, false},
        {defaultSize, "IPAPGothic", 12, false},
    };
    for (const Case& c : cases) {
        const ResolvedFont& resolved = ResolveFont(c.font);
        const QFontInfo info(resolved.font);
        SCOPED_TRACE(c.font.face + " " + std::to_string(c.font.height));
        EXPECT_EQ(info.family().toStdString(), c.family);
        EXPECT_EQ(info.pixelSize(), c.pixelSize);
        EXPECT_EQ(info.italic(), c.font.italic);
        EXPECT_EQ(resolved.font.bold(), c.bold);
        EXPECT_FALSE(resolved.font.kerning());
        EXPECT_EQ(&ResolveFont(c.font), &resolved);  // cached
    }
}

// Heights at the ends of the int32 range (a font record read from a file) are held to the
// largest size a font is made with: the most negative one once had its sign flipped to itself
// (a 1-pixel font), and the largest cell height was walked down one pixel at a time.
TEST_F(FontCacheTest, ExtremeHeightsAreHeldToTheLargestSize) {
    for (const int32_t height : {INT32_MIN, -1000000, 1000000, INT32_MAX}) {
        LogicalFont font = LogicalFont::fromPoints("VIVadi", 9);
        font.height = height;
        int pixels = 0;
        const std::chrono::nanoseconds cpu = kxtest::ThreadCpuTimeOf(
            [&] { pixels = QFontInfo(ResolveFont(font).font).pixelSize(); });
        EXPECT_GE(pixels, 800) << height;
        EXPECT_LE(pixels, 1000) << height;
        EXPECT_LT(cpu, std::chrono::seconds(2)) << height;
    }
}

TEST_F(FontCacheTest, MetricsAreTheInstalledFontsOwnAndTheSameEveryRun) {
    struct Case {
        LogicalFont font;
        TextMetrics expected;  // height, ascent, descent, internal, external (widths not checked)
    };
    const Case cases[] = {
        {LogicalFont::fromPoints("MS UI Gothic", 9), {13, 11, 2, 1, 0}},
        {LogicalFont::fromPoints("MS UI Gothic", 6), {9, 7, 2, 1, 0}},
        {LogicalFont::fromPoints("Tahoma", 8), {13, 10, 3, 2, 0}},
    };
    for (const Case& c : cases) {
        const TextMetrics& m = ResolveFont(c.font).measurer.metrics();
        SCOPED_TRACE(c.font.face + " " + std::to_string(c.font.height));
        EXPECT_EQ(m.height, c.expected.height);
        EXPECT_EQ(m.ascent, c.expected.ascent);
        EXPECT_EQ(m.descent, c.expected.descent);
        EXPECT_EQ(m.internalLeading, c.expected.internalLeading);
        EXPECT_EQ(m.externalLeading, c.expected.externalLeading);
        EXPECT_GT(m.averageCharWidth, 0);
    }
    // Whole-pixel advances: a text is as wide as the sum of its characters.
    const QtTextMeasurer& m = ResolveFont(LogicalFont::fromPoints("MS UI Gothic", 9)).measurer;
    EXPECT_EQ(m.width(u"112.345"), m.width(u"112") + m.width(u".") + m.width(u"345"));
    EXPECT_EQ(m.width(u"日本"), 2 * m.width(u"日"));
}

// The measure sums cached character advances; it must give Qt's own width of the whole text,
// also where a shaping font would join letters (fi, ffl) and where characters combine.
TEST_F(FontCacheTest, MeasuredWidthsAreQtsWidthsOfTheWholeText) {
    const std::u16string texts[] = {
        u"office fifty fluffy affluent ffi ffl",
        u"USD/JPY 米ドル/円 買 112.345 売 112.340",
        u"AVATAR WAVE To Ta Yo LT",
        u"ﾃｽﾄ半角ｶﾅ Ｗｉｄｅ　ｆｏｒｍｓ（）",
        u"e\u0301te\u0301 か\u3099",  // combining marks
        u"tab\there",                 // a control character
        u"😀 surrogate pair",
        u"",
    };
    for (const char* face : {"MS UI Gothic", "Tahoma", "Courier New", "ＭＳ ゴシック"}) {
        for (int32_t weight : {kWeightNormal, kWeightBold}) {
            const QtTextMeasurer& m =
                ResolveFont(LogicalFont::fromPoints(face, 9, weight)).measurer;
            for (const std::u16string& text : texts) {
                const QString q =
                    QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
                EXPECT_EQ(m.width(text), m.qtMetrics().horizontalAdvance(q))
                    << face << ' ' << weight << ' ' << q.toStdString();
                EXPECT_EQ(m.width(text), m.width(text));  // the cached second answer
            }
        }
    }
}

TEST_F(FontCacheTest, HandlesNameLiveFontsOnlyAndAreNeverReused) {
    auto first = std::make_unique<Font>(LogicalFont::fromPoints("MS UI Gothic", 9));
    const FontHandle handle = first->handle();
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(Font::fromHandle(handle), first.get());
    EXPECT_EQ(first->metrics().height, 13);
    first.reset();
    EXPECT_EQ(Font::fromHandle(handle), nullptr);
    const Font second(LogicalFont::fromPoints("MS UI Gothic", 9));
    EXPECT_NE(second.handle(), handle);
    EXPECT_EQ(Font::fromHandle(handle), nullptr);
    EXPECT_EQ(Font::fromHandle(0), nullptr);
}

TEST_F(FontCacheTest, RecorderWithRealFontsPlacesTextExactlyAsThePainterDoes) {
    struct Case {
        const char* text;
        Rect rect;
        TextFormat format;
    };
    const Case cases[] = {
        {"クオルヴェクスZentiq", {0, 0, 60, 20}, TextFormat::SingleLine | TextFormat::EndEllipsis},
        {"USD/JPY",
         {0, 0, 200, 30},
         TextFormat::SingleLine | TextFormat::VCenter | TextFormat::Center},
        {"通信エラーが発生しました。しばらくしてから再度お試しください。",
         {0, 0, 120, 200},
         TextFormat::WordBreak},
        {"1,234,567", {0, 0, 100, 20}, TextFormat::SingleLine | TextFormat::Right},
    };
    QImage image(300, 300, QImage::Format_RGB32);
    PainterContext painter(image);
    RecordingContext recorder({0, 0, 300, 300}, QtMeasurerSource());
    for (DrawingContext* dc :
         {static_cast<DrawingContext*>(&painter), static_cast<DrawingContext*>(&recorder)}) {
        dc->selectFont(LogicalFont::fromPoints("MS UI Gothic", 9));
    }
    for (const Case& c : cases) {
        const DrawTextResult painted = painter.drawText(c.text, c.rect, c.format);
        const DrawTextResult recorded = recorder.drawText(c.text, c.rect, c.format);
        EXPECT_EQ(painted.bounds, recorded.bounds) << c.text;
        EXPECT_EQ(painted.height, recorded.height) << c.text;
        const DrawTextResult measured =
            painter.drawText(c.text, c.rect, c.format | TextFormat::CalcRect);
        EXPECT_EQ(measured.bounds, painted.bounds) << c.text;
    }
    const auto texts = recorder.callsOf<TextCall>();
    ASSERT_EQ(texts.size(), std::size(cases));
    EXPECT_EQ(texts[0].lines[0].text.substr(texts[0].lines[0].text.size() - 3), u"...");
    EXPECT_GT(texts[2].lines.size(), 2u);
}

}  // namespace
}  // namespace platform::ui
