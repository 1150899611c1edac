// Icons from .ico files at the wanted size, and the standard message glyphs.

#include <gtest/gtest.h>

#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include "kxtest/TestApp.h"
#include "platform/ui/Icon.h"
#include "platform/ui/PainterContext.h"

namespace platform::ui {
namespace {

// Checks icon loading and the standard message glyphs by reading pixels back. The first test
// assembles a two-image .ico on disk, loads it at several sizes and tells from the centre colour
// which image was used. The second expects a failed load to name its path, and the third inspects
// the glyph image directly and then as painted onto a canvas. The fixture gives each test its own
// temporary directory.
QImage Solid(int size, QColor color) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

class IconTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        ASSERT_TRUE(dir_.isValid());
    }
    QTemporaryDir dir_;
};

TEST_F(IconTest, PicksTheImageOfTheWantedSizeOrScalesTheNearest) {
    // Qt writes one image per icon file, so the file with a red 16 x 16 and a blue 32 x 32 image
    // is put together from two single-image files.
    QImageWriter small(dir_.filePath("small.ico"), "ico");
    ASSERT_TRUE(small.write(Solid(16, Qt::red)));
    QImageWriter large(dir_.filePath("single.ico"), "ico");
    ASSERT_TRUE(large.write(Solid(32, Qt::blue)));
    QFile a(dir_.filePath("small.ico"));
    QFile b(dir_.filePath("single.ico"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray one = a.readAll();
    const QByteArray two = b.readAll();
    // ICONDIR (6 bytes) + one 16-byte entry each, then the image data.
    QByteArray both;
    // Keeps the reserved and type words of the header; the count that follows is rewritten as a
    // little-endian 2.
    both.append(one.left(4));
    both.append(char(2)).append(char(0));
    QByteArray entry1 = one.mid(6, 16);
    QByteArray entry2 = two.mid(6, 16);
    // Offsets count from the start of the file. Two entries push the first image to 6 + 32 = 38,
    // and the second follows its data, whose length is the single file less its 22 header bytes.
    const quint32 data1 = 6 + 32;
    const quint32 data2 = data1 + static_cast<quint32>(one.size() - 22);
    // Overwrites the last four bytes of an entry, its data offset, lowest byte first. The copied
    // entries still say 22, which is right only in a file with one image.
    auto put32 = [](QByteArray& e, quint32 v) {
        for (int i = 0; i < 4; ++i) {
            e[12 + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    put32(entry1, data1);
    put32(entry2, data2);
    both.append(entry1).append(entry2).append(one.mid(22)).append(two.mid(22));
    const QString twoSizes = dir_.filePath("two.ico");
    QFile out(twoSizes);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(both);
    out.close();

    struct Case {
        Size wanted;
        QColor color;
    };
    // 24 lies 8 from both stored sizes, and blue shows that the larger wins the tie; 48 has to be
    // scaled up from 32.
    const Case cases[] = {
        {{16, 16}, Qt::red}, {{32, 32}, Qt::blue}, {{24, 24}, Qt::blue}, {{48, 48}, Qt::blue}};
    for (const Case& c : cases) {
        std::string error;
        const auto icon = Icon::load(twoSizes.toStdString(), c.wanted, &error);
        ASSERT_TRUE(icon) << error;
        EXPECT_EQ(icon->size(), c.wanted);
        EXPECT_EQ(QColor(icon->image().pixel(c.wanted.cx / 2, c.wanted.cy / 2)), c.color)
            << c.wanted;
    }
}

TEST_F(IconTest, AMissingFileNamesItselfInTheError) {
    std::string error;
    EXPECT_FALSE(Icon::load("/no/such/varenda.ico", kSmallIconSize, &error));
    EXPECT_NE(error.find("/no/such/varenda.ico"), std::string::npos) << error;
}

TEST_F(IconTest, StandardGlyphsAreDrawnCentredWithTransparentCorners) {
    struct Case {
        StandardIcon icon;
        bool (*tint)(QColor);
    };
    const Case cases[] = {
        {StandardIcon::Exclamation, [](QColor c) { return c.red() > 200 && c.blue() < 120; }},
        {StandardIcon::Question, [](QColor c) { return c.blue() > 150 && c.red() < 120; }},
    };
    for (const Case& c : cases) {
        // Held by reference because the address is compared below; a copy would never match.
        const QImage& image = StandardIconImage(c.icon, 32);
        ASSERT_EQ(image.size(), QSize(32, 32));
        EXPECT_EQ(&StandardIconImage(c.icon, 32), &image);  // made once
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(31, 0)), 0);
        // Somewhere on the glyph's body, its colour.
        EXPECT_TRUE(c.tint(QColor(image.pixel(10, 26))) || c.tint(QColor(image.pixel(8, 16))))
            << static_cast<int>(c.icon);

        QImage canvas(40, 36, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            // The inner scope ends the painter before the canvas is read.
            PainterContext dc(canvas);
            dc.drawStandardIcon(c.icon, {0, 0, 40, 36});  // a 36 x 36 glyph, 2 px in
        }
        // The glyph covers columns 2 to 37, so 1 and 38 are the nearest that must stay white.
        EXPECT_EQ(QColor(canvas.pixel(1, 18)), QColor(Qt::white));
        EXPECT_EQ(QColor(canvas.pixel(38, 18)), QColor(Qt::white));
        int painted = 0;
        for (int y = 0; y < 36; ++y) {
            for (int x = 2; x < 38; ++x) {
                painted += QColor(canvas.pixel(x, y)) != QColor(Qt::white) ? 1 : 0;
            }
        }
        // More than 432 of the 1296 pixels must differ from white; white parts of the glyph count
        // as unpainted.
        EXPECT_GT(painted, 36 * 36 / 3) << static_cast<int>(c.icon);
    }
}

}  // namespace
}  // namespace platform::ui
