// The library's dialog runner: loading the library makes it the default, a registered runner
// edits the members of its own type only, and an id without a runner answers Cancel.
#include <gtest/gtest.h>

#include "ChartEngineEx/seams/DialogKitChartDialogs.h"

namespace {

struct BrickMembers {
    int32_t size = 0;
};

TEST(DialogKitChartDialogsTest, IsTheDefaultAndRunsRegisteredDialogsByType) {
    EXPECT_EQ(&CurrentChartDialogs(), &DialogKitChartDialogs::Instance());

    DialogKitChartDialogs dialogs;
    dialogs.Register<BrickMembers>(chartdialogs::kRenkoSet, [](BrickMembers& m) {
        m.size = 50;
        return chartdialogs::kIdOk;
    });
    BrickMembers members{10};
    EXPECT_EQ(dialogs.DoModal(chartdialogs::kRenkoSet, members), chartdialogs::kIdOk);
    EXPECT_EQ(members.size, 50);

    int32_t wrongType = 7;
    EXPECT_EQ(dialogs.DoModal(chartdialogs::kRenkoSet, wrongType), chartdialogs::kIdCancel);
    EXPECT_EQ(wrongType, 7);
    EXPECT_EQ(dialogs.DoModal(chartdialogs::kSamsun, members), chartdialogs::kIdCancel);
}

}  // namespace
