// The add table per indicator kind, as the chart window receives it.

#include <gtest/gtest.h>

#include "Scr3002/settings/ChartSettings.h"
#include "Scr3002/settings/JipyoAddPlan.h"

namespace {

using namespace scr3002;

TEST(JipyoAddPlan, EveryKindOfTheTable) {
    struct Row {
        int32_t kind;
        JipyoCall call;
        int32_t style;
        JipyoSource source;
        JipyoPane pane;
    };
    const Row rows[] = {
        {8, JipyoCall::AddJipyo, 4, JipyoSource::Price, JipyoPane::Main},
        {74, JipyoCall::AddJipyo, 4, JipyoSource::Price, JipyoPane::Main},
        {28, JipyoCall::AddJipyo, 0, JipyoSource::Price, JipyoPane::New},
        {33, JipyoCall::AddJipyo, 0, JipyoSource::Price, JipyoPane::New},
        {72, JipyoCall::AddJipyo, 0, JipyoSource::Price, JipyoPane::New},
        {14, JipyoCall::AddJipyo, 1, JipyoSource::Price, JipyoPane::Main},
        {75, JipyoCall::AddJipyo, 1, JipyoSource::Price, JipyoPane::Main},
        {16, JipyoCall::AddJipyo, 0, JipyoSource::Volume, JipyoPane::New},
        {19, JipyoCall::AddJipyoEx, 0, JipyoSource::Price, JipyoPane::New},
        {60, JipyoCall::AddJipyoEx, 0, JipyoSource::Price, JipyoPane::New},
        {21, JipyoCall::AddJipyoEx, 1, JipyoSource::Price, JipyoPane::Main},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        const JipyoAddPlan plan = AddPlanOf(r.kind);
        EXPECT_EQ(r.call, plan.call);
        EXPECT_EQ(r.style, plan.style);
        EXPECT_EQ(r.source, plan.source);
        EXPECT_EQ(r.pane, plan.pane);
    }
    // The series kinds and the families have adders of their own; unknown kinds are not added.
    for (int32_t kind : {0, 1, 2, 13, 37, 70, 71, 73, 99})
        EXPECT_EQ(JipyoCall::None, AddPlanOf(kind).call) << kind;
    // Every indicator of the table that is no family or series has a row.
    int withRow = 0;
    for (const IndicatorSpec& spec : IndicatorTable())
        withRow += AddPlanOf(spec.kind).call != JipyoCall::None ? 1 : 0;
    EXPECT_EQ(38, withRow);
}

TEST(JipyoAddPlan, VolumeAveragesNeverOnTickOrBidCharts) {
    EXPECT_TRUE(VolumeAveragesAllowed(101, true));
    EXPECT_TRUE(VolumeAveragesAllowed(1, true));
    EXPECT_FALSE(VolumeAveragesAllowed(200, true));
    EXPECT_FALSE(VolumeAveragesAllowed(101, false));
    EXPECT_FALSE(VolumeAveragesAllowed(200, false));
}

}  // namespace
