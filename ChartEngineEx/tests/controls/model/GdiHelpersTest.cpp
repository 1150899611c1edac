// The colour shades of the owner-drawn controls against Python's colorsys, and the selectors that
// put back what they replaced.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChartEngineEx/controls/GdiHelpers.h"
#include "platform/ui/RecordingContext.h"

using namespace platform::ui;

namespace {

// Compares computed shades with a table of expected ones, and checks that scoped selectors leave a
// drawing context as they found it. Each line of the data file becomes one record: a colour, two
// percentages and the expected colour. The selector test sets a font, pen, brush and text colour,
// stacks selectors over them in an inner block, and looks at the context again after the block has
// ended.
struct ShadeCase {
    int32_t r, g, b, light, sat, outR, outG, outB;
};

// A file that cannot be opened yields an empty list rather than an error; the caller's check on
// the number of cases turns that into a failure.
std::vector<ShadeCase> ReadShadeCases() {
    std::ifstream in(std::string(KX_CHART_TEST_DATA) + "/hls_cases.csv");
    std::vector<ShadeCase> cases;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        // With the commas turned into blanks, operator>> can read the eight numbers one after
        // another.
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream fields(line);
        ShadeCase c{};
        fields >> c.r >> c.g >> c.b >> c.light >> c.sat >> c.outR >> c.outG >> c.outB;
        cases.push_back(c);
    }
    return cases;
}

TEST(AdjustColorHLS, StaysWithinOneOfColorsysOnEveryGoldenCase) {
    const std::vector<ShadeCase> cases = ReadShadeCases();
    ASSERT_GT(cases.size(), 2000u);
    int32_t failures = 0;
    for (const ShadeCase& c : cases) {
        const ColorRef in =
            Rgb(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b));
        const ColorRef out = AdjustColorHLS(in, c.light, c.sat);
        // One step of difference per component is allowed for rounding; all three components must
        // be close.
        const bool close = std::abs(RedOf(out) - c.outR) <= 1 &&
                           std::abs(GreenOf(out) - c.outG) <= 1 &&
                           std::abs(BlueOf(out) - c.outB) <= 1;
        // The count goes up for each case that is off, but just the first ten are printed: 25 bad
        // cases give ten messages and a final count of 25.
        if (!close && ++failures <= 10)
            ADD_FAILURE() << "rgb(" << c.r << "," << c.g << "," << c.b << ") " << c.light << "% "
                          << c.sat << "%: got " << int(RedOf(out)) << "," << int(GreenOf(out))
                          << "," << int(BlueOf(out)) << " colorsys " << c.outR << "," << c.outG
                          << "," << c.outB;
    }
    EXPECT_EQ(0, failures);
}

TEST(AdjustColorHLS, GreyStaysGreyAndZeroPercentagesKeepTheColour) {
    for (int32_t v = 0; v <= 255; v += 15) {
        const ColorRef grey = Rgb(uint8_t(v), uint8_t(v), uint8_t(v));
        // Saturation is 0 in a grey, so darkening or lightening it must not bring in a hue.
        for (int32_t pct : {-100, -27, -18, 20, 73, 100}) {
            const ColorRef out = AdjustColorHLS(grey, pct, 0);
            EXPECT_EQ(RedOf(out), GreenOf(out)) << v << " " << pct;
            EXPECT_EQ(GreenOf(out), BlueOf(out)) << v << " " << pct;
        }
        EXPECT_EQ(grey, AdjustColorHLS(grey, 0, 0));
    }
    // Colours come back up to the bytes the hue, lightness and saturation are kept in: one
    // hue step is 360/255 degrees, at most 6 of 255 in a fully saturated component.
    for (ColorRef c : {Rgb(0, 120, 215), Rgb(255, 104, 32), Rgb(75, 0, 130)}) {
        // Percentages of 0 still send the colour to HLS and back. A component runs through 255
        // steps in 60 degrees of hue, 4.25 per degree, so one hue step of about 1.41 degrees moves
        // it by 6.
        const ColorRef out = AdjustColorHLS(c, 0, 0);
        EXPECT_LE(std::abs(RedOf(out) - RedOf(c)), 6);
        EXPECT_LE(std::abs(GreenOf(out) - GreenOf(c)), 6);
        EXPECT_LE(std::abs(BlueOf(out) - BlueOf(c)), 6);
    }
}

TEST(Selectors, EachPutsBackWhatItReplaced) {
    const FixedPitchMeasurer measure(6, 12);
    RecordingContext dc({0, 0, 100, 100}, measure);
    LogicalFont bold = LogicalFont::fromPoints("MS UI Gothic", 9, kWeightBold);
    dc.selectFont(bold);
    dc.selectPen(Pen::solid(Rgb(1, 2, 3)));
    dc.selectBrush(Brush::solid(Rgb(4, 5, 6)));
    dc.setTextColor(Rgb(7, 8, 9));
    {
        // The selectors live to the end of the block and are destroyed in reverse order, so each
        // finds the state that it replaced.
        CFontWeightSelector already(dc, true);  // bold already: nothing selected
        EXPECT_FALSE(already.changed());
        CFontWeightSelector normal(dc, false);
        EXPECT_TRUE(normal.changed());
        EXPECT_EQ(kWeightNormal, dc.font().weight);
        CPenSelector pen(dc, Rgb(10, 10, 10));
        EXPECT_EQ(Pen::solid(Rgb(10, 10, 10), 1), dc.pen());
        // This value asks for no brush at all, not for a white one.
        CBrushSelector none(dc, 0xFFFFFFFF);
        EXPECT_EQ(BrushStyle::Null, dc.brush().style);
        dc.rectangle({0, 0, 10, 10});
        // Called without a colour, this selector changes the font and leaves the text colour
        // alone.
        CTextSelector keep(dc, DEFAULT_GUI_FONT);
        EXPECT_EQ(Rgb(7, 8, 9), dc.textColor());
        EXPECT_EQ(StockFont(DEFAULT_GUI_FONT), dc.font());
        CTextSelector text(dc, DEFAULT_GUI_FONT, Rgb(20, 20, 20));
        // A second colour set through the same selector must not become the one it goes back to:
        // after the block 7, 8, 9 is expected again, not 20, 20, 20.
        text.SetTextColor(Rgb(30, 30, 30));
        EXPECT_EQ(Rgb(30, 30, 30), dc.textColor());
    }
    EXPECT_EQ(bold, dc.font());
    EXPECT_EQ(Pen::solid(Rgb(1, 2, 3)), dc.pen());
    EXPECT_EQ(Brush::solid(Rgb(4, 5, 6)), dc.brush());
    EXPECT_EQ(Rgb(7, 8, 9), dc.textColor());
    const auto rectangles = dc.callsOf<RectangleCall>();
    ASSERT_EQ(1u, rectangles.size());
    EXPECT_EQ(BrushStyle::Null, rectangles[0].brush.style);  // left unfilled
}

}  // namespace
