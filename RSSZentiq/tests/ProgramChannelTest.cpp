// The process's channel to the program with the core's reply handling attached: the order-reply
// step carried out through the window port and message boxes, the settle-all that follows an
// accepted cancel of the group's orders, and the columns and calculation guard of the process's
// reply output on the headless engine; when the process ends by itself.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "BrokerStandIn.h"
#include "RSSZentiq/core/OrderReplies.h"
#include "app/AddinLifetime.h"
#include "app/ProgramChannel.h"
#include "app/ReplyOutput.h"
#include "kxtest/QtLoop.h"
#include "platform/sheet/HeadlessEngine.h"

namespace program_channel_test {

using namespace std::chrono_literals;
using namespace rss;
using platform::sheet::CalculationMode;
using platform::sheet::CellValue;

// Live values and columns are not what these tests look at.
struct QuietOutput : IReplyOutput {
    void Publish(std::string_view, int32_t, int32_t, std::string_view) override {}
    bool HasTopicValue(std::string_view, int32_t) const override { return false; }
    bool CellHoldsFunction(const CApiRequestTask&) override { return true; }
    std::optional<std::vector<CellValue>> ReadColumn(const std::string&, const std::string&,
                                                     std::size_t, bool) override {
        return std::nullopt;
    }
    void WriteColumn(const std::string&, const std::string&, std::vector<CellValue>) override {}
};

class ProgramChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(process.channel(), nullptr) << process.error();
        broker = std::make_unique<rsstest::BrokerStandIn>(*process.channel(), KX_RESOURCES_DIR);
        broker->account.loginId = "demo001";
        channel = std::make_unique<ProgramChannel>(*process.channel());
        channel->attachReplies(dictionary, output,
                               {[this] { return messageShow; },
                                [this](const std::string& text) { shown.push_back("box " + text); },
                                [this](const std::string& screen) {
                                    shown.push_back("window " + screen);
                                    return windowAnswer;
                                },
                                [this] { shown.push_back("disconnect"); }});
        ASSERT_TRUE(channel->OpenChannel()) << channel->lastError();
        channel->master().ReloadMasterFiles();  // the program's error texts
    }
    // A request as the order functions send it; its sequence number.
    uint32_t Send(uint32_t kind, bool receipt, bool confirm, std::vector<unsigned char> payload) {
        CCommWnd::Request request;
        request.kind = kind;
        request.receipt = receipt;
        request.confirm = confirm;
        request.part1 = payload;
        const platform::Result<uint32_t> sent = channel->window().SendRequest(request);
        EXPECT_TRUE(sent.ok()) << (sent.ok() ? "" : sent.error().message);
        return sent.ok() ? *sent : 0;
    }
    // The program's answer written into the reply area and delivered; true once the request is
    // gone (the order-reply step ends it).
    bool Answer(uint32_t sequence, const char* status, const std::string& code = {}) {
        std::memset(broker->reply().data(), 0, broker->reply().size());
        std::memcpy(broker->reply().data(), status, std::strlen(status));
        std::memcpy(broker->reply().data() + 12, code.data(), code.size());
        broker->DeliverReply(channel->window().Handle(), sequence);
        return platform::RunEventLoopUntil(
            [&] { return channel->window().FindRequest(sequence) == nullptr; }, 5s);
    }
    static std::vector<unsigned char> OrderBlock(const char* method) {
        tagRSS_ORDER_REQUEST block{};
        std::memcpy(block.compositeType, method, 1);
        std::memcpy(block.orderType, "0", 1);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
        return {bytes, bytes + sizeof block};
    }
    static std::vector<unsigned char> CancelList() {
        return std::vector<unsigned char>(sizeof(RssCancelListHead) +
                                          sizeof(_tag_CancelOrderRequestUnit));
    }
    std::vector<RssRequest> Taken(uint32_t kind) const {
        std::vector<RssRequest> taken;
        for (const RssRequest& request : broker->received) {
            if (request.kind() == kind) {
                taken.push_back(request);
            }
        }
        return taken;
    }

    rsstest::ChannelTestProcess process;
    std::unique_ptr<rsstest::BrokerStandIn> broker;
    DataDictionary dictionary;
    QuietOutput output;
    std::unique_ptr<ProgramChannel> channel;
    bool messageShow = true;
    int windowAnswer = AddinWindows::kNotConfirmed;
    std::vector<std::string> shown;
};

TEST_F(ProgramChannelTest, OrderRepliesShowTheirWindowsAndBoxesAndEndTheRequest) {
    // An accepted single order with a receipt: its receipt window.
    ASSERT_TRUE(Answer(Send(RSS_REQ_NEW_ORDER, true, false, OrderBlock("0")), "OK"));
    // A refused order with message display off: silent; a refused table request: its error text
    // whatever the switch says; an order answered neither "OK" nor "NG": its result is unknown.
    messageShow = false;
    ASSERT_TRUE(Answer(Send(RSS_REQ_NEW_ORDER, true, false, OrderBlock("0")), "NG", "CG-1001   "));
    const RssCloseDesignationRequest designation{{'1', '\0'}};
    const auto* bytes = reinterpret_cast<const unsigned char*>(&designation);
    ASSERT_TRUE(Answer(Send(RSS_REQ_CLOSE_DESIGNATION, false, false, {bytes, bytes + 2}), "NG",
                       "CG-1001   "));
    ASSERT_TRUE(Answer(Send(RSS_REQ_NEW_ORDER, true, false, OrderBlock("1")), "??"));
    const std::string known = channel->master().GetErrorMessage("1001");
    ASSERT_FALSE(known.empty());
    EXPECT_EQ(shown, (std::vector<std::string>{"window 2009", "box " + known,
                                               "box " + std::string(kUnknownOrderResult)}));
    EXPECT_TRUE(channel->window().Pending().empty());
}

TEST_F(ProgramChannelTest, AnAcceptedGroupCancelSettlesAllAfterItsWaitOrItsConfirmation) {
    // Without the confirm flag: the settle-all goes out from the window's timer once the cancel's
    // handling has ended (the cancel is no longer pending when the program takes it), not from a
    // wait inside it, and no sooner than the wait; with the cancel's receipt flag.
    const uint32_t cancel = Send(RSS_REQ_SETTLE_CANCEL, true, false, CancelList());
    std::optional<bool> cancelPendingAtSettle;
    broker->beforeTake = [&] {
        cancelPendingAtSettle = channel->window().FindRequest(cancel) != nullptr;
    };
    const auto answered = std::chrono::steady_clock::now();
    ASSERT_TRUE(Answer(cancel, "OK"));
    ASSERT_TRUE(
        platform::RunEventLoopUntil([&] { return !Taken(RSS_REQ_SETTLE_ALL).empty(); }, 5s));
    EXPECT_GE(std::chrono::steady_clock::now() - answered, kSettleAllWait * 5 / 6);
    EXPECT_EQ(cancelPendingAtSettle, false);
    const RssRequest settle = Taken(RSS_REQ_SETTLE_ALL).front();
    EXPECT_EQ(settle.record.receiptFlag, 1);
    EXPECT_EQ(settle.record.confirmFlag, 0);
    EXPECT_TRUE(shown.empty());

    // With it: the confirmation window; closed without confirming, nothing is settled.
    ASSERT_TRUE(Answer(Send(RSS_REQ_SETTLE_CANCEL, false, true, CancelList()), "OK"));
    EXPECT_EQ(shown, (std::vector<std::string>{"window 2028"}));
    EXPECT_EQ(Taken(RSS_REQ_SETTLE_ALL).size(), 1u);
    // Confirmed: the settle-all goes out at once with the same flags.
    windowAnswer = AddinWindows::kConfirmed;
    ASSERT_TRUE(Answer(Send(RSS_REQ_SETTLE_CANCEL, false, true, CancelList()), "OK"));
    ASSERT_EQ(Taken(RSS_REQ_SETTLE_ALL).size(), 2u);
    EXPECT_EQ(Taken(RSS_REQ_SETTLE_ALL).back().record.receiptFlag, 0);
    EXPECT_EQ(Taken(RSS_REQ_SETTLE_ALL).back().record.confirmFlag, 1);
    // A refused cancel settles nothing.
    ASSERT_TRUE(Answer(Send(RSS_REQ_SETTLE_CANCEL, false, false, CancelList()), "NG"));
    EXPECT_FALSE(platform::RunEventLoopUntil([&] { return Taken(RSS_REQ_SETTLE_ALL).size() > 2; },
                                             kSettleAllWait * 3));
}

TEST_F(ProgramChannelTest, ARefusedLogInDisconnectsBeforeItsBox) {
    broker->loggedIn = false;
    CCommWnd::Request request;
    request.kind = RSS_REQ_REGISTER;
    request.wParam = 1;
    request.lParam = static_cast<int64_t>(channel->window().Handle());
    const platform::Result<uint32_t> sent = channel->window().SendRequest(request);
    ASSERT_TRUE(sent.ok());
    ASSERT_TRUE(Answer(*sent, "NG"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "disconnect");
    EXPECT_EQ(shown.size(), 2u);
}

// The process's output: a column read and written as one block on its sheet, read only on the
// active sheet when asked, and the calculation set back after the writes even when they throw.
TEST(ReplyOutputTest, ColumnsAndTheCalculationGuard) {
    platform::sheet::HeadlessEngine engine("Book1", {"Sheet1", "Sheet2"});
    RtdTopicTable topics;
    LiveFeed feed(engine, topics);
    ReplyOutput output(engine, feed, topics, {});
    ASSERT_TRUE(engine.enter({"Sheet1", 1, 1}, "old").ok());  // B2
    const std::optional<std::vector<CellValue>> read =
        output.ReadColumn("[Book1]Sheet1", "$B$2", 3, true);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (std::vector<CellValue>{CellValue::Text("old"), {}, {}}));
    EXPECT_FALSE(output.ReadColumn("[Book1]Sheet2", "$B$2", 3, true));
    EXPECT_TRUE(output.ReadColumn("[Book1]Sheet2", "$B$2", 3, false));
    EXPECT_FALSE(output.ReadColumn("[Book1", "$B$2", 3, false));

    output.WithCalculationHeld([&] {
        EXPECT_EQ(engine.calculationMode(), CalculationMode::Manual);
        output.WriteColumn("[Book1]Sheet1", "$B$2",
                           {CellValue::Number(110.25), CellValue::Text("=1+1"), {}});
    });
    EXPECT_EQ(engine.calculationMode(), CalculationMode::Automatic);
    EXPECT_EQ(engine.value({"Sheet1", 1, 1}), CellValue::Number(110.25));
    EXPECT_EQ(engine.value({"Sheet1", 1, 2}), CellValue::Text("=1+1"));
    EXPECT_EQ(engine.readCell({"Sheet1", 1, 2})->formula, "");

    EXPECT_THROW(output.WithCalculationHeld([] { throw std::runtime_error("write failed"); }),
                 std::runtime_error);
    EXPECT_EQ(engine.calculationMode(), CalculationMode::Automatic);
    engine.setCalculationMode(CalculationMode::Manual);
    output.WithCalculationHeld([] {});
    EXPECT_EQ(engine.calculationMode(), CalculationMode::Manual);
}

}  // namespace program_channel_test

namespace addin_lifetime_test {

using namespace std::chrono_literals;

// When the process ends by itself: the program gone ends it at once only without a Calc link;
// with neither a link nor a connection it ends after its idle limit, unless a Calc links first.
TEST(AddinLifetimeTest, ItEndsOnlyWhenItServesNeitherCalcNorTheProgram) {
    kxtest::QtLoop loop;
    bool linked = false;
    bool connected = true;
    int ended = 0;
    rss::AddinLifetime lifetime(
        {[&] { return linked; }, [&] { return connected; }, [&] { ++ended; }}, 50ms);
    // Opened connected: it waits for nothing.
    lifetime.Changed();
    EXPECT_FALSE(lifetime.waiting());

    // The program goes while Calc is linked: it stays, and Calc's going later starts the wait.
    linked = true;
    connected = false;
    lifetime.ProgramGone();
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(lifetime.waiting());
    linked = false;
    lifetime.Changed();
    EXPECT_TRUE(lifetime.waiting());
    // A Calc that links within the limit keeps it.
    linked = true;
    lifetime.Changed();
    EXPECT_FALSE(loop.runUntil([&] { return ended > 0; }, 200ms));
    // Unlinked again: it ends after the limit, once.
    linked = false;
    lifetime.Changed();
    EXPECT_TRUE(loop.runUntil([&] { return ended > 0; }, 10s));
    loop.runFor(150ms);
    EXPECT_EQ(ended, 1);

    // The program gone without a Calc link: at once.
    ended = 0;
    connected = true;
    lifetime.Changed();
    connected = false;
    lifetime.ProgramGone();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(lifetime.waiting());
}

}  // namespace addin_lifetime_test
