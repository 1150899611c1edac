// The chart's picture cursors come from the install's pictures with their hot spots; the blank
// cursor shows nothing; other ids and missing pictures give the arrow.
#include "ChartEngineEx/canvas/ChartCursors.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "platform/core/AppPath.h"

namespace {

class ChartCursorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = platform::GetAppPath();
        platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    }
    void TearDown() override { platform::SetAppPathForTesting(saved_); }

private:
    std::string saved_;
};

int OpaquePixels(const QCursor& cursor) {
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

TEST_F(ChartCursorsTest, PicturesCarryTheirHotSpots) {
    struct Case {
        int32_t id;
        QPoint hotSpot;
        bool blank;
    };
    const Case cases[] = {{chartcursors::kHand, {12, 1}, false},
                          {chartcursors::kSplit, {9, 9}, false},
                          {chartcursors::kResizeHorizontal, {9, 6}, false},
                          {chartcursors::kMove, {9, 9}, false},
                          {chartcursors::kBlank, {15, 16}, true}};
    for (const Case& c : cases) {
        const QCursor cursor = ChartCursor(c.id);
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << c.id;
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot) << c.id;
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32)) << c.id;
        if (c.blank) {
            EXPECT_EQ(OpaquePixels(cursor), 0) << c.id;
        } else {
            EXPECT_GT(OpaquePixels(cursor), 30) << c.id;
        }
    }
    // The hand's hot spot is its finger tip: drawn, not a clear pixel beside it.
    const QImage hand = ChartCursor(chartcursors::kHand).pixmap().toImage();
    EXPECT_GT(qAlpha(hand.pixel(12, 1)), 0);
}

TEST_F(ChartCursorsTest, OtherIdsAndMissingPicturesGiveTheArrow) {
    EXPECT_EQ(ChartCursor(131).shape(), Qt::ArrowCursor);
    platform::SetAppPathForTesting("/nonexistent-install");
    EXPECT_EQ(ChartCursor(chartcursors::kSplit).shape(), Qt::ArrowCursor);
}

}  // namespace
