// The technical settings dialog's window-free rules: display names of kinds and back, and the
// shown list made from the marks of the dialog's two pages.

#include "Scr3002/settings/TecSetup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using scr3002::MergeShownMarks;
using Kinds = std::vector<int32_t>;

// Each case: the list before, the marks of the first page, those of the second (or none when it
// was never opened), and the list after.
TEST(Scr3002TecSetup, MarksOfBothPagesMakeTheShownList) {
    struct Case {
        const char* what;
        Kinds shown;
        Kinds marked1;
        std::optional<Kinds> marked2;
        Kinds expected;
    };
    const Case cases[] = {
        {"nothing changed", {0, 2, 1, 21}, {0, 2, 21}, Kinds{1}, {0, 2, 21, 1}},
        {"first page's kinds lead in list order",
         {1, 21, 0, 28, 2},
         {0, 2, 21},
         Kinds{28, 1},
         {0, 2, 21, 1, 28}},
        {"an unmarked pane indicator leaves, the others keep their order",
         {0, 2, 28, 1, 33},
         {0, 2},
         Kinds{1, 33},
         {0, 2, 1, 33}},
        {"newly marked ones go last in list order",
         {0, 2, 1, 33},
         {0, 2},
         Kinds{36, 32, 33, 1},
         {0, 2, 1, 33, 36, 32}},
        {"second page never opened: its kinds stay",
         {0, 2, 28, 1},
         {0, 13},
         std::nullopt,
         {0, 13, 28, 1}},
        {"a kind neither page lists stays", {0, 47, 28}, {0}, Kinds{}, {0, 47}},
        {"unmarking a first-page kind", {0, 2, 13, 1}, {0, 13}, Kinds{1}, {0, 13, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, MergeShownMarks(c.shown, c.marked1, c.marked2));
    }
}

TEST(Scr3002TecSetup, DisplayNamesAndTheirKinds) {
    scr3002::ChartSettings loaded;
    scr3002::InitChartTecProp(loaded);
    loaded.chartName = "価格チャート";
    loaded.maName = "移動平均";
    loaded.jipyo[0].m_nTag = 36;
    loaded.jipyo[0].m_strName = "CCI";
    loaded.jipyo[1].m_nTag = 41;
    loaded.jipyo[1].m_strName = "CCI";  // a second record of that name: the first wins
    EXPECT_EQ("価格チャート", scr3002::GetJipyoName(loaded, 0));
    EXPECT_EQ("移動平均", scr3002::GetJipyoName(loaded, 2));
    EXPECT_EQ("CCI", scr3002::GetJipyoName(loaded, 36));
    EXPECT_EQ("", scr3002::GetJipyoName(loaded, 9999));
    EXPECT_EQ(0, scr3002::KindOfJipyoName(loaded, "価格チャート"));
    EXPECT_EQ(2, scr3002::KindOfJipyoName(loaded, "移動平均"));
    EXPECT_EQ(36, scr3002::KindOfJipyoName(loaded, "CCI"));
    EXPECT_EQ(-1, scr3002::KindOfJipyoName(loaded, "no such"));
    // Every kind of the two pages has a name in the built-in records.
    scr3002::ChartSettings builtIn;
    scr3002::InitChartTecProp(builtIn);
    for (int32_t kind : scr3002::kIndicator1Kinds)
        EXPECT_FALSE(scr3002::GetJipyoName(builtIn, kind).empty()) << kind;
    for (int32_t kind : scr3002::kIndicator2Kinds)
        EXPECT_FALSE(scr3002::GetJipyoName(builtIn, kind).empty()) << kind;
}

}  // namespace
