// The seams between the series layer, the chart window and the dialogs: the data-window row,
// the time-axis drawer factory and the scripted dialogs.
#include <gtest/gtest.h>

#include "ChartEngineEx/seams/CSearchData.h"
#include "ChartEngineEx/seams/CTimeDrawerEx.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "kit/model/RecordingTimeDrawer.h"

namespace {

struct PeriodMembers {
    int32_t period = 0;
};

// Same layout as PeriodMembers but a distinct type, so the dialog test can show that members are
// matched by type and not by shape.
struct OtherMembers {
    int32_t period = 0;
};

TEST(CSearchDataTest, NewRowHasEmptyTextsAndZeroNumbers) {
    CSearchData row;
    EXPECT_TRUE(row.label.empty());
    EXPECT_TRUE(row.suffix.empty());
    EXPECT_EQ(row.value, 0);
    EXPECT_EQ(row.unit, 0);
    EXPECT_EQ(row.decimals, 0);
    EXPECT_EQ(row.timeKind, 0);
    EXPECT_EQ(row.values, nullptr);
    EXPECT_EQ(row.valueCount, 0);
    row.SetLabel("終値");
    EXPECT_EQ(row.label, "終値");
}

TEST(TimeDrawerFactoryTest, ScopedFactoryIsUsedAndRestored) {
    RecordingTimeDrawer* made = nullptr;
    {
        // Keeps a raw pointer before ownership passes to the caller. It is valid only while that
        // drawer lives, which is until the inner block ends.
        ScopedTimeDrawerFactory scoped([&made] {
            auto drawer = std::make_unique<RecordingTimeDrawer>();
            made = drawer.get();
            return drawer;
        });
        auto drawer = MakeTimeDrawer();
        ASSERT_EQ(drawer.get(), made);
        EXPECT_EQ(drawer->GetTimeDataCell(), nullptr);
        EXPECT_EQ(drawer->GetPropPoint(), nullptr);
        std::vector<uint32_t> grid;
        drawer->DrawTime({0, 0, 100, 20}, nullptr, nullptr, nullptr, 1, 2, 3, grid, nullptr);
        // Stops the test here if no call was recorded, since the lines below index the first one.
        ASSERT_EQ(made->calls.size(), 1u);
        EXPECT_EQ(made->calls[0].timeRect, (platform::ui::Rect{0, 0, 100, 20}));
        EXPECT_EQ(made->calls[0].backColor, 1u);
        EXPECT_EQ(made->calls[0].frameColor, 2u);
        EXPECT_EQ(made->calls[0].textColor, 3u);
    }
    // The recorded drawer is gone by now. Clearing the pointer also lets the check below show that
    // the scoped factory no longer runs.
    made = nullptr;
    auto silent = MakeTimeDrawer();
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(made, nullptr);
    // Starts with a 7 so that a fallback drawer that cleared or filled the grid would be noticed.
    std::vector<uint32_t> grid{7};
    silent->DrawTime({0, 0, 10, 10}, nullptr, nullptr, nullptr, 0, 0, 0, grid, nullptr);
    EXPECT_EQ(grid, std::vector<uint32_t>{7});
}

TEST(ChartDialogsTest, ScriptedAnswersEditMembersOnlyAsQueued) {
    ScriptedChartDialogs scripted;
    // Declared after the scripted runner, so it is destroyed first and the runner is still alive
    // when the previous one is put back.
    ScopedChartDialogs scope(scripted);
    // Answers queued for one id are used in order: OK with 25, then Cancel without an edit, then
    // OK with 99, which meets the wrong type and is never applied.
    scripted.Queue<PeriodMembers>(chartdialogs::kRevclkSet, chartdialogs::kIdOk,
                                  [](PeriodMembers& m) { m.period = 25; });
    scripted.Queue<PeriodMembers>(chartdialogs::kRevclkSet, chartdialogs::kIdCancel);
    scripted.Queue<PeriodMembers>(chartdialogs::kRevclkSet, chartdialogs::kIdOk,
                                  [](PeriodMembers& m) { m.period = 99; });

    PeriodMembers members{10};
    EXPECT_EQ(CurrentChartDialogs().DoModal(chartdialogs::kRevclkSet, members),
              chartdialogs::kIdOk);
    EXPECT_EQ(members.period, 25);
    EXPECT_EQ(CurrentChartDialogs().DoModal(chartdialogs::kRevclkSet, members),
              chartdialogs::kIdCancel);
    EXPECT_EQ(members.period, 25);

    // Members of another type than the script expects: Cancel, untouched.
    OtherMembers other{3};
    EXPECT_EQ(CurrentChartDialogs().DoModal(chartdialogs::kRevclkSet, other),
              chartdialogs::kIdCancel);
    EXPECT_EQ(other.period, 3);

    // Nothing queued for the id: Cancel.
    EXPECT_EQ(CurrentChartDialogs().DoModal(chartdialogs::kPfSet, members),
              chartdialogs::kIdCancel);
    // The log holds each DoModal call, including the one with the wrong type and the one with
    // nothing queued.
    EXPECT_EQ(scripted.runs(),
              (std::vector<int32_t>{chartdialogs::kRevclkSet, chartdialogs::kRevclkSet,
                                    chartdialogs::kRevclkSet, chartdialogs::kPfSet}));
    // Three answers were queued and three calls used that id, so the mismatched call used up its
    // answer too.
    EXPECT_EQ(scripted.pending(), 0u);
}

TEST(ChartDialogsTest, ScopeRestoresThePreviousRunner) {
    // Compares addresses, so the very same runner has to come back, not just an equal one.
    ChartDialogs* before = &CurrentChartDialogs();
    {
        ScriptedChartDialogs scripted;
        ScopedChartDialogs scope(scripted);
        EXPECT_EQ(&CurrentChartDialogs(), &scripted);
    }
    EXPECT_EQ(&CurrentChartDialogs(), before);
}

}  // namespace
