// History loads of the chart screen against the simulated broker's chart files: the agent stack
// made as the program makes it, with the chart service on the broker's history base.

#include "ChartEngineEx/series/CTimeDataCell.h"
#include "ChartScreenOnBroker.h"

namespace {

class ChartHistoryOnBroker : public scr3002test::ChartScreenOnBroker {
protected:
    void SetUp() override { Start(false); }
};

// One-minute charts come in pages "4" to "1"; the bars of page "4", the oldest, end at the
// highest indexes, so the time axis runs oldest to newest without a step back.
TEST_F(ChartHistoryOnBroker, OneMinuteChartJoinsFourPages) {
    ASSERT_TRUE(Load(1));
    EXPECT_EQ((std::vector<std::string>{"4", "3", "2", "1"}), form_->SentPages());
    ASSERT_GT(form_->HeldBars(), 480 * 3);
    EXPECT_EQ(form_->HeldBars(), form_->Chart().MainTimeDataCell_GetDataCnt());
    EXPECT_FALSE(form_->FromDate().empty());
    EXPECT_TRUE(form_->PeriodCombo()->isEnabled());
}

TEST_F(ChartHistoryOnBroker, DailyChartIsOnePage) {
    ASSERT_TRUE(Load(101));
    EXPECT_EQ(std::vector<std::string>{""}, form_->SentPages());
    EXPECT_GT(form_->HeldBars(), 0);
    EXPECT_EQ(2, form_->Chart().GetRegionCount());
}

// A last one-minute page without bars: the chart is built from the bars of the pages before it
// and the load ends, with the inputs back.
TEST_F(ChartHistoryOnBroker, EmptyLastMinutePageBuildsFromTheHeldBars) {
    std::string failure;
    ASSERT_NE("", broker_.Admin("chart-history", R"({"code": "", "mode": "empty", "page": "1"})",
                                &failure))
        << failure;
    ASSERT_TRUE(Load(1));
    EXPECT_EQ((std::vector<std::string>{"4", "3", "2", "1"}), form_->SentPages());
    EXPECT_EQ(480 * 3, form_->HeldBars());
    EXPECT_EQ(form_->HeldBars(), form_->Chart().MainTimeDataCell_GetDataCnt());
    EXPECT_TRUE(InputsEnabled());
}

}  // namespace
