// The price feed against the simulated broker: the notices the push channel really delivers,
// with two bridge objects subscribed to the same pair as screens are, become one tick each (the
// process's one price-notice handler feeds the feed; nothing else passes notices on), with the
// channel's amounts and volume ("12,345.00") read by the feed's rules, and the main frame's
// latest-price table updated.

#include <gtest/gtest.h>

#include <set>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "master/MasterDataBrokerFixture.h"

namespace {

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

// A screen's part at the agent: it subscribes the pair's notices through the bridge, and only
// notes which notices the agent delivered to it.
class NoticeRecorder : public CVodavoZeverWnd {
public:
    explicit NoticeRecorder(std::set<const kxl::VodavoZeverMessage*>& received)
        : received_(received) {}
    void onNoticeMessage(const MessagePtr& notice) override {
        received_.insert(notice.get());
        notices_.push_back(notice);  // kept, so no address is used twice
    }

private:
    std::set<const kxl::VodavoZeverMessage*>& received_;
    std::vector<MessagePtr> notices_;
};

class PriceFeedBrokerTest : public masterdatatest::MasterDataBrokerTest {
protected:
    void SetUp() override {
        MasterDataBrokerTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
    }
};

TEST_F(PriceFeedBrokerTest, PushedNoticesBecomeOneTickEach) {
    std::vector<PriceTick> quotes;
    std::vector<PriceTick> trades;
    PriceSubscription sub =
        PriceFeed().Subscribe("USD/JPY", PriceTopics::Both, [&](const PriceTick& tick) {
            (tick.topic == PriceTopic::Quote ? quotes : trades).push_back(tick);
        });
    std::set<const kxl::VodavoZeverMessage*> received;
    NoticeRecorder board(received);
    NoticeRecorder panel(received);
    board.subscribe("*", "USD/JPY");
    panel.subscribe("*", "USD/JPY");

    std::string failure;
    for (int i = 0; i < 50 && (trades.empty() || quotes.empty()); ++i) {
        ASSERT_NE("", broker_->Admin("price",
                                     R"({"product": "USD/JPY", "bid": "150.200", "volume": 12345})",
                                     &failure))
            << failure;
        kxtest::PumpUntil([&] { return !trades.empty() && !quotes.empty(); }, 500);
    }
    ASSERT_FALSE(quotes.empty());
    ASSERT_FALSE(trades.empty());
    // Let whatever else is on its way arrive, then count.
    kxtest::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(received.size(), quotes.size() + trades.size())
        << "each notice that reached both handlers became one tick";

    const PriceTick& quote = quotes.back();
    EXPECT_EQ("150.200", quote.bid.text);
    EXPECT_TRUE(quote.ask.IsNonZero());
    EXPECT_GT(quote.ask.value, quote.bid.value);
    EXPECT_EQ(CalcMidPrice("USD/JPY", quote.bid.text, quote.ask.text), quote.mid);
    EXPECT_TRUE(quote.bidAmount.present);
    EXPECT_EQ(std::string::npos, quote.bidAmount.digits.find_first_of(",.")) << quote.bidAmount.raw;

    const PriceTick& trade = trades.back();
    EXPECT_EQ("12,345.00", trade.volume.raw) << "as the channel writes amounts";
    EXPECT_EQ("12,345", trade.volume.whole);
    EXPECT_EQ("12345", trade.volume.digits);
    EXPECT_TRUE(trade.last.IsNonZero());
    EXPECT_EQ(3u, trade.last.text.size() - trade.last.text.find('.') - 1) << trade.last.text;

    ASSERT_TRUE(prices_.count("USD/JPY"));
    EXPECT_EQ(quote.bid.text, prices_["USD/JPY"]->bidStreamingPrice);
    EXPECT_EQ(quote.mid, prices_["USD/JPY"]->priceText7);
    EXPECT_EQ("12345", prices_["USD/JPY"]->tradeVolum);

    board.unsubscribe("*", "USD/JPY");
    panel.unsubscribe("*", "USD/JPY");
}

}  // namespace
