// Picture cursors: the hot spot comes from the picture's "HotSpot" text, a missing or unusable
// one gives the top-left pixel, and a file that is not a picture gives no cursor and names why.
#include <gtest/gtest.h>

#include <QImage>

#include "kxtest/TempDir.h"
#include "platform/ui/Cursors.h"

namespace {

using platform::ui::LoadPictureCursor;
using platform::ui::PictureCursorHotSpot;
using platform::ui::Point;

// Writes a 32 x 32 transparent PNG with a single black pixel at (5, 7) and returns its path. A
// null hotSpot leaves the text out altogether, which differs from writing an empty one.
std::string WriteCursor(const std::string& folder, const std::string& name, const char* hotSpot) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(5, 7, qRgba(0, 0, 0, 255));
    if (hotSpot != nullptr) {
        image.setText("HotSpot", hotSpot);
    }
    const std::string path = folder + "/" + name + ".png";
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
}

TEST(CursorPictureTest, HotSpotComesFromThePictureText) {
    kxtest::TempDir dir;
    struct Case {
        const char* name;
        const char* text;
        Point hotSpot;
    };
    // Columns run from 0 to 31, so "32,4" is one past the edge. The whole spot then falls back to
    // (0, 0) instead of being clamped to (31, 4), and "five,7" does not keep its valid 7 either.
    // Blanks around the numbers are accepted.
    const Case cases[] = {{"given", "5,7", {5, 7}},     {"spaced", " 12 , 1 ", {12, 1}},
                          {"none", nullptr, {0, 0}},    {"outside", "32,4", {0, 0}},
                          {"negative", "-1,4", {0, 0}}, {"garbled", "five,7", {0, 0}}};
    for (const Case& c : cases) {
        const std::string path = WriteCursor(dir.path(), c.name, c.text);
        const auto cursor = LoadPictureCursor(path);
        ASSERT_TRUE(cursor.has_value()) << c.name;
        EXPECT_EQ(cursor->hotSpot(), QPoint(c.hotSpot.x, c.hotSpot.y)) << c.name;
        EXPECT_EQ(PictureCursorHotSpot(path), c.hotSpot) << c.name;
        EXPECT_EQ(cursor->pixmap().size(), QSize(32, 32)) << c.name;
    }
}

TEST(CursorPictureTest, MissingOrBrokenFileGivesNoCursorAndSaysWhy) {
    kxtest::TempDir dir;
    std::string error;
    EXPECT_FALSE(LoadPictureCursor(dir.path() + "/absent.png", &error).has_value());
    EXPECT_NE(error.find("absent.png"), std::string::npos) << error;
    const std::string broken = dir.path() + "/broken.png";
    FILE* file = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not a picture", file);
    std::fclose(file);
    // Cleared so that the message checked next can only come from the second load.
    error.clear();
    EXPECT_FALSE(LoadPictureCursor(broken, &error).has_value());
    EXPECT_NE(error.find("broken.png"), std::string::npos) << error;
    // An unreadable picture gives no hot spot at all, whereas a readable one without the text
    // gives (0, 0).
    EXPECT_FALSE(PictureCursorHotSpot(broken).has_value());
}

}  // namespace
