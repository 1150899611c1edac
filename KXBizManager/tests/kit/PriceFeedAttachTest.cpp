// Where the process's price feed is fed: the client agent hands each price notice to the feed's
// one handler, attached by the bridge's price subscriptions whatever agent runs, and never to the
// bridge objects that subscribed the pair, so every notice becomes one tick.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KXBizManager/kit/PriceFeed.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "kxtest/Messages.h"
#include "kxtest/TestApp.h"
#include "kxtest/TestVodavoZever.h"
#include "tradeagent-api/VodavoZeverContainer.h"

namespace {

using AgentPtr = kxl::RefCountedPtr<kxtest::TestVodavoZever>;

class PriceFeedAttachTest : public ::testing::Test {
protected:
    PriceFeedAttachTest() { kxtest::TestApp(); }
    ~PriceFeedAttachTest() override { container->setVodavoZever(previous.get()); }

    // A new agent in the container, as a new communication stack makes one.
    AgentPtr NewStack() {
        AgentPtr agent(new kxtest::TestVodavoZever());
        container->setVodavoZever(agent.get());
        return agent;
    }
    // A price notice of the pair as the agent delivers it.
    static void Push(kxtest::TestVodavoZever& agent, const std::string& bid) {
        agent.fireNoticeMessage(
            "price", "USD/JPY",
            kxtest::NoticeMessage("price", {{"symbolCode", "USD/JPY"}, {"bidPrice", bid}}));
    }

    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    kxl::RefCountedPtr<kxl::VodavoZever> previous{container->getVodavoZever()};
};

TEST_F(PriceFeedAttachTest, EachNoticeBecomesOneTickWhateverAgentRuns) {
    // The feed is asked for before any stack runs, as a screen made early does.
    container->setVodavoZever(nullptr);
    std::vector<std::string> bids;
    PriceSubscription ticks = PriceFeed().Subscribe(
        "USD/JPY", PriceTopics::Both, [&](const PriceTick& tick) { bids.push_back(tick.bid.raw); });

    struct Step {
        const char* what;
        bool newStack;         // a new agent runs
        bool handlersRemoved;  // stopComm took every notice handler from the agent
    };
    const Step steps[] = {
        {"first stack", true, false},
        {"same stack, subscribed again", false, false},
        {"after stopComm", false, true},
        {"a new stack", true, false},
    };
    AgentPtr agent;
    CVodavoZeverWnd board;
    CVodavoZeverWnd panel;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.newStack)
            agent = NewStack();
        if (step.handlersRemoved)
            agent->removeAllMessageHandlers();
        bids.clear();
        // Two bridge objects subscribe the pair at the agent, as the rate board and a rate
        // panel do.
        board.subscribe("*", "USD/JPY");
        panel.subscribe("*", "USD/JPY");
        Push(*agent, "150.1");
        Push(*agent, "150.2");
        EXPECT_EQ((std::vector<std::string>{"150.1", "150.2"}), bids);
        board.unsubscribe("*", "USD/JPY");
        panel.unsubscribe("*", "USD/JPY");
    }
}

}  // namespace
