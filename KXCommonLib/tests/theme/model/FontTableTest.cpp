// Reading Data/FontInfo.dat and the ratio arithmetic of the font manager.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "KXCommonLib/theme/FontTable.h"

namespace {

TEST(FontTableTest, AcceptedLinesOnlyCountAsEntries) {
    const std::vector<FontInfoLine> lines = ParseFontInfo(
        "\xEF\xBB\xBFMS UI Gothic:大:11\r\n"
        "MS UI Gothic:中\r\n"                    // two fields: skipped
        "\r\n"                                   // blank: skipped
        "  ＭＳ Ｐゴシック : やや大 : 10 pt \n"  // fields trimmed, size read like atoi
        "Tahoma:small:x8\n"                      // no leading digits: 0
        "MS UI Gothic:小:8:extra");              // extra fields ignored, no final line break
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].faceName, "MS UI Gothic");
    EXPECT_EQ(lines[0].label, "大");
    EXPECT_EQ(lines[0].pointSize, 11);
    EXPECT_EQ(lines[1].faceName, "ＭＳ Ｐゴシック");
    EXPECT_EQ(lines[1].label, "やや大");
    EXPECT_EQ(lines[1].pointSize, 10);
    EXPECT_EQ(lines[2].pointSize, 0);
    EXPECT_EQ(lines[3].label, "小");
    EXPECT_EQ(lines[3].pointSize, 8);
    EXPECT_TRUE(ParseFontInfo("").empty());
}

TEST(FontTableTest, RatiosAgainstTheReferenceNeverDivideByZero) {
    struct Case {
        int32_t height, reference;
        double ratio, rounded;
    };
    // "%.2f" rounds the binary value, as anyone reading the text back sees it: 0.625 gives 0.62.
    // An entry past the list has no height (ratio 0); without a reference entry the ratio is 1.
    const Case cases[] = {
        {12, 16, 0.75, 0.75},        {13, 16, 0.8125, 0.81}, {14, 13, 14.0 / 13.0, 1.08},
        {16, 13, 16.0 / 13.0, 1.23}, {15, 24, 0.625, 0.62},  {0, 13, 0.0, 0.0},
        {13, 0, 1.0, 1.0},           {13, -1, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(FontHeightRatio(c.height, c.reference), c.ratio)
            << c.height << " / " << c.reference;
        EXPECT_DOUBLE_EQ(RoundFontRatio(FontHeightRatio(c.height, c.reference)), c.rounded)
            << c.height << " / " << c.reference;
    }
}

TEST(FontTableTest, ShippedFileHasTheReferenceEntryAndAtLeastFourSizesLargestFirst) {
    std::ifstream file(KX_RESOURCES_DIR "/Data/FontInfo.dat", std::ios::binary);
    ASSERT_TRUE(file) << KX_RESOURCES_DIR "/Data/FontInfo.dat";
    std::stringstream text;
    text << file.rdbuf();
    const std::vector<FontInfoLine> lines = ParseFontInfo(text.str());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[kReferenceFontEntry].label, "中");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_LT(lines[i].pointSize, lines[i - 1].pointSize) << "entry " << i;
        EXPECT_FALSE(lines[i].label.empty()) << "entry " << i;
    }
}

}  // namespace
