/*
 * Checks the layout arithmetic on plain rectangles, without creating a widget. ComputeLayout takes
 * the designed rectangles, the reference area they were designed against and the present client
 * area, and returns one rectangle for each entry. CheckLayoutRules examines only the references
 * between rules and answers with a text, empty when the table is usable. ScaleDesignRect applies a
 * single factor to a rectangle.
 */
#include "KXCommonLib/controls/CtrlLayout.h"

#include <gtest/gtest.h>

#include <vector>

using platform::ui::Rect;

namespace {

// Edges are numbered 1 left, 2 top, 3 right and 4 bottom. A ref of 0 means the form itself,
// another value the id of a control.
constexpr EdgeRule Keep(int32_t edge, int32_t ref = 0) {
    return {kModeKeepDistance, ref, edge};
}
constexpr EdgeRule Prop(int32_t edge, int32_t ref = 0) {
    return {kModeProportional, ref, edge};
}

struct LayoutCase {
    const char* what;
    std::vector<LayoutEntry> entries;
    Rect reference;
    Rect client;
    std::vector<Rect> expected;
};

TEST(CtrlLayout, EdgesFollowTheirRulesInTableOrder) {
    const Rect design{0, 0, 200, 100};
    // Distances come from the design: control 2 starts 5 to the right of control 1's designed edge
    // 190, so it lands at 250 + 5 = 255. With the reference height 0 taken as 1, top 3 becomes 3 *
    // 4 / 1 = 12.
    const std::vector<LayoutCase> cases = {
        {"right edge keeps its distance to the form's right edge",
         {{{1, Keep(1), Keep(2), Keep(3), Keep(2)}, {150, 10, 190, 30}}},
         design,
         {0, 0, 300, 100},
         {{150, 10, 290, 30}}},
        {"left edge proportional: 50 of 200 is 100 of 400",
         {{{1, Prop(1), Keep(2), {kModeKeepWidth, 0, 0}, {kModeKeepHeight, 0, 0}},
           {50, 10, 70, 30}}},
         design,
         {0, 0, 400, 100},
         {{100, 10, 120, 30}}},
        {"mode 0 and unknown modes put the edge at 0",
         {{{1, {0, 0, 1}, {9, 0, 2}, Keep(3), Keep(4)}, {20, 20, 40, 40}}},
         design,
         {0, 0, 200, 100},
         {{0, 0, 40, 40}}},
        {"a rule follows an earlier control's computed rectangle",
         {{{1, Keep(1), Keep(2), Keep(3), Keep(2)}, {10, 10, 190, 30}},
          {{2, Keep(3, 1), Keep(4, 1), {kModeKeepWidth, 0, 0}, {kModeKeepHeight, 0, 0}},
           {195, 35, 205, 45}}},
         design,
         {0, 0, 260, 100},
         {{10, 10, 250, 30}, {255, 35, 265, 45}}},
        {"centre edges and a zero registered extent count as 1",
         {{{1, Keep(kEdgeCenterX), Prop(2), {kModeKeepWidth, 0, 0}, {kModeKeepHeight, 0, 0}},
           {90, 3, 110, 13}}},
         {0, 0, 200, 0},
         {0, 0, 300, 4},
         {{140, 12, 160, 22}}},
        {"proportional truncates toward zero on the negative side",
         {{{1, Prop(1), Keep(2), Keep(3), Keep(4)}, {-5, 0, 10, 10}}},
         {0, 0, 3, 10},
         {0, 0, 2, 10},
         {{-3, 0, 9, 10}}},
    };
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(c.expected, ComputeLayout(c.entries, c.reference, c.client)) << c.what;
    }
}

TEST(CtrlLayout, RulesReferringToLaterOrUnknownControlsAreRefused) {
    const BorderRule form{1, Keep(1), Keep(2), Keep(3), Keep(4)};
    const BorderRule onFirst{2, Keep(1, 1), Keep(2), Keep(3), Keep(4)};
    EXPECT_EQ("", CheckLayoutRules({form, onFirst}));
    EXPECT_EQ("layout rule 0 (control 2) refers to control 1, which has no earlier rule",
              CheckLayoutRules({onFirst, form}));
    const BorderRule onUnknown{3, Keep(1), Keep(2), Keep(3), Keep(4, 77)};
    EXPECT_EQ("layout rule 2 (control 3) refers to control 77, which has no earlier rule",
              CheckLayoutRules({form, onFirst, onUnknown}));
    // A control's own id doesn't count as earlier, so a rule can't refer to its own control.
    const BorderRule onItself{4, Keep(1, 4), Keep(2), Keep(3), Keep(4)};
    EXPECT_NE("", CheckLayoutRules({onItself}));
}

TEST(CtrlLayout, DesignRectanglesScaleByTruncation) {
    struct Case {
        Rect design;
        double ratio;
        Rect expected;
    };
    // Each edge is truncated by itself, so a size can differ from its scaled value: -1 to 3 at 1.5
    // becomes -1 to 4, a height of 5 and not 6.
    const std::vector<Case> cases = {
        {{10, 10, 90, 30}, 1.25, {12, 12, 112, 37}},
        {{10, 10, 90, 30}, 1.0, {10, 10, 90, 30}},
        {{7, 9, 33, 21}, 0.83, {5, 7, 27, 17}},
        {{-7, -1, 3, 3}, 1.5, {-10, -1, 4, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ScaleDesignRect(c.design, c.ratio)) << c.design << " x " << c.ratio;
}

}  // namespace
