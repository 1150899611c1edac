// Taking a band of hidden rows out of a form's layout.
#include "KXCommonLib/kit/FormBandCut.h"

#include <gtest/gtest.h>

namespace formbandcuttest {

using platform::ui::Rect;

// A y-coordinate above the band stays, one inside it collapses to the band's top, and one below it
// moves up by the band's height. The cases apply this to the top and bottom edges.
TEST(FormBandCut, ControlsBelowMoveUpAndTheTableLosesItsHiddenRows) {
    const FormBand band{100, 40};  // rows at 100..140 are hidden
    struct Case {
        const char* what;
        Rect control;
        std::optional<Rect> expected;
    };
    const Case cases[] = {
        {"above", {10, 20, 80, 40}, Rect{10, 20, 80, 40}},
        {"touching the top", {10, 80, 80, 100}, Rect{10, 80, 80, 100}},
        {"below", {10, 150, 80, 170}, Rect{10, 110, 80, 130}},
        {"right at the bottom", {10, 140, 80, 160}, Rect{10, 100, 80, 120}},
        {"inside", {10, 105, 80, 135}, std::nullopt},
        {"the table over the band", {0, 40, 300, 200}, Rect{0, 40, 300, 160}},
        {"from inside to below", {10, 120, 80, 160}, Rect{10, 100, 80, 120}},
    };
    // "From inside to below" runs 120..160: the top collapses to 100 and the bottom becomes 160 -
    // 40 = 120. "Inside" would collapse to no height, so nullopt is expected.
    for (const Case& c : cases) {
        const std::optional<Rect> cut = CutFormBand(c.control, band);
        ASSERT_EQ(c.expected.has_value(), cut.has_value()) << c.what;
        if (cut) {
            EXPECT_EQ(*c.expected, *cut) << c.what;
        }
    }
    // A band of zero height cuts nothing, so the rectangle comes back unchanged.
    EXPECT_EQ(CutFormBand({10, 150, 80, 170}, FormBand{100, 0}), (Rect{10, 150, 80, 170}));
    EXPECT_EQ(60, CutFormBandY(60, band));
    EXPECT_EQ(100, CutFormBandY(120, band));
    EXPECT_EQ(110, CutFormBandY(150, band));
}

}  // namespace formbandcuttest
