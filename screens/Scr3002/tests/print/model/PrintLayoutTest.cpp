// The printed size of the chart's picture: the screen-to-printer factor and the fit to the page.
#include "Scr3002/print/PrintLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintLayoutTest, TheFactorIsWholeAndAtLeastOne) {
    EXPECT_EQ(scr3002::PrintScale(600), 6);
    EXPECT_EQ(scr3002::PrintScale(300), 3);
    EXPECT_EQ(scr3002::PrintScale(200), 2);
    // A printer coarser than the screen still prints the picture at its own size.
    EXPECT_EQ(scr3002::PrintScale(72), 1);
    EXPECT_EQ(scr3002::PrintScale(0), 1);
    EXPECT_EQ(scr3002::PrintScale(600, 0), 1);
}

TEST(PrintLayoutTest, ThePictureIsShrunkToThePage) {
    struct Case {
        int32_t w, h, k, pageWidth, pageHeight;
        scr3002::PrintSize printed;
    };
    const Case cases[] = {
        // Too wide: the page's width, the height cut in proportion.
        {1000, 500, 6, 4800, 6600, {4800, 2400}},
        // Too wide and too high: the whole page.
        {1000, 1500, 6, 4800, 6600, {4800, 6600}},
        // Too high only: the page's height, the width cut in proportion.
        {500, 1200, 6, 4800, 6600, {2750, 6600}},
        // Fits: k times its size.
        {700, 500, 6, 4800, 6600, {4200, 3000}},
        {700, 500, 1, 4800, 6600, {700, 500}},
        // A factor below 1 counts as 1.
        {700, 500, 0, 4800, 6600, {700, 500}},
        {1600, 1000, 6, 4800, 6600, {4800, 3000}},
        {0, 500, 6, 4800, 6600, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " k" + std::to_string(c.k));
        EXPECT_EQ(scr3002::PrintedSize(c.w, c.h, c.k, c.pageWidth, c.pageHeight), c.printed);
    }
}

}  // namespace
