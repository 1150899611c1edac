// The chart screen opened from the rate board's chart button against the simulated broker: the
// board leaves its row's pair in the link item "LINK_CURRENCY" and opens the screen with that
// parameter; the first open loads that pair's history and its candles follow the feed.

#include "ChartScreenOnBroker.h"

namespace {

using scr3002test::ChartScreenOnBroker;
using namespace std::chrono_literals;

class ChartFirstOpenOnBroker : public ChartScreenOnBroker {
protected:
    void SetUp() override { Start(true); }
};

TEST_F(ChartFirstOpenOnBroker, TheRateBoardsPairIsLoadedAndFollowsTheFeed) {
    form_->SetLinkDataItem("LINK_CURRENCY", "EUR/JPY", 1, 0);
    form_->SetScreenParameter("LINK_CURRENCY");
    ASSERT_TRUE(form_->LoadScreenData("", "DATA"));
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ("EUR/JPY", form_->Pair());
    ASSERT_GT(form_->HeldBars(), 0);
    EXPECT_EQ(form_->HeldBars(), form_->Chart().MainTimeDataCell_GetDataCnt());
    EXPECT_TRUE(Boxes().empty());
    Admin("step", R"({"seconds": 1})");
    ASSERT_TRUE(loop_.runUntil([&] { return form_->AppliedRealData() > 0; }, 15s));
    EXPECT_FALSE(form_->RealCode().empty());
}

}  // namespace
