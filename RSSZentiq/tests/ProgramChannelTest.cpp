// The process's channel to the program with the core's reply handling attached: the order-reply
// step carried out through the window port and message boxes, the settle-all that follows an
// accepted cancel of the group's orders, and the columns and calculation guard of the process's
// reply output on the headless engine; when the process ends by itself.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stdexcept>

#include "BrokerStandIn.h"
#include "RSSZentiq/core/LiveCalls.h"
#include "RSSZentiq/core/OrderReplies.h"
#include "RSSZentiq/core/TableRequests.h"
#include "app/AddinLifetime.h"
#include "app/InquiryFunctions.h"
#include "app/LiveFunctions.h"
#include "app/ProgramChannel.h"
#include "app/RefreshFunction.h"
#include "app/ReplyOutput.h"
#include "input/FunctionChooser.h"
#include "kxtest/QtLoop.h"
#include "kxtest/TempDir.h"
#include "kxtest/WindowInput.h"
#include "platform/sheet/HeadlessEngine.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace program_channel_test {

using namespace std::chrono_literals;
using namespace rss;
using platform::sheet::CalculationMode;
using platform::sheet::CellValue;

// Live values and columns are not what these tests look at.
struct QuietOutput : IReplyOutput {
    void Publish(std::string_view, int32_t, int32_t, std::string_view) override {}
    bool TopicWaitsForValue(std::string_view, int32_t) const override { return false; }
    bool HasTopic(std::string_view, int32_t) const override { return false; }
    bool CellHoldsFunction(const CApiRequestTask&) override { return true; }
    std::optional<std::vector<CellValue>> ReadColumn(const std::string&, const std::string&,
                                                     std::size_t, bool) override {
        return std::nullopt;
    }
    void WriteColumn(const std::string&, const std::string&, std::vector<CellValue>,
                     std::size_t) override {}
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
                                [this](const std::string& screen, const ScreenLinkItems& items) {
                                    shown.push_back("window " + screen);
                                    Keep(items);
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
    // What a window was handed: its texts (the records' pointers do not outlive the window),
    // and copies of the order block and the position totals it showed.
    void Keep(const ScreenLinkItems& items) {
        ScreenLinkItems texts;
        texts.registerModifyCancel = items.registerModifyCancel;
        texts.ifDoneOco = items.ifDoneOco;
        texts.confirmAccept = items.confirmAccept;
        texts.acceptedOrderNumber = items.acceptedOrderNumber;
        handed.push_back(texts);
        handedOrders.push_back(items.registerOrder ? std::optional(*items.registerOrder)
                                                   : std::nullopt);
        handedSums.push_back(items.positionSums ? std::optional(*items.positionSums)
                                                : std::nullopt);
    }

    std::vector<std::string> shown;
    std::vector<ScreenLinkItems> handed;
    std::vector<std::optional<tagRSS_ORDER_REQUEST>> handedOrders;
    std::vector<std::optional<std::vector<_tag_PositionSumInfo>>> handedSums;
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
    // The receipt is handed the order it accepted.
    ASSERT_FALSE(handedOrders.empty());
    ASSERT_TRUE(handedOrders[0].has_value()) << "the receipt shows no order";
    EXPECT_EQ(GetRssText(handedOrders[0]->compositeType), "0");
    EXPECT_EQ(handed[0].confirmAccept, "2");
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
    ASSERT_EQ(handed.size(), 1u);
    ASSERT_TRUE(handedSums[0].has_value()) << "the window shows the position totals";
    EXPECT_EQ(handedSums[0]->size(), channel->window().PositionSums().size())
        << "the window shows the position totals as they stand";
    EXPECT_EQ(handed[0].confirmAccept, "1");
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

// An order the program took but never answered (its answer lost with a program that hung or
// ended) may have been placed: when it expires the user is told its outcome is unknown. Other
// requests expire quietly.
TEST_F(ProgramChannelTest, AnOrderThatExpiresUnansweredIsReportedAsOfUnknownOutcome) {
    for (const uint32_t kind : {RSS_REQ_NEW_ORDER, RSS_REQ_CANCEL_ORDER, RSS_REQ_SETTLE_ALL,
                                RSS_REQ_ORDER_HISTORY, RSS_REQ_LATEST_PRICE}) {
        PendingRequest expired;
        expired.record.kind = kind;
        channel->OnRequestExpired(expired);
    }
    EXPECT_EQ(shown, std::vector<std::string>(3, "box " + std::string(kUnknownOrderResult)));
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

namespace inquiry_functions_test {

using namespace std::chrono_literals;
using namespace rss;
using platform::sheet::CalculationMode;
using platform::sheet::CellRef;
using platform::sheet::CellValue;

// The four inquiry functions in the headless engine, connected to the program's stand-in through
// the process's channel, reply handling and output, as the process wires them.
class InquiryFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(process.channel(), nullptr) << process.error();
        broker = std::make_unique<rsstest::BrokerStandIn>(*process.channel(), KX_RESOURCES_DIR);
        broker->account.loginId = "demo001";
        broker->AddOrder("1000000001", "USD/JPY");
        broker->AddOrder("1000000002", "EUR/JPY").buySellType = "1";
        broker->AddPosition("2000000001", "USD/JPY", "3", 2);
        broker->AddPosition("2000000002", "EUR/JPY", "1", 1);
        std::filesystem::copy_file(std::string(KX_RESOURCES_DIR) + "/RSS/DataDictionary.dat",
                                   folder.file("DataDictionary.dat"));
        channel = std::make_unique<ProgramChannel>(*process.channel());
        app = std::make_unique<CVOSRSSApp>(engine, windows, *channel,
                                           CVOSRSSApp::Options{folder.path(), folder.file("RSS")});
        feed = std::make_unique<LiveFeed>(engine, app->topics(), [this](const std::string& key) {
            ReleaseLiveKey(channel->window(), key);
        });
        output = std::make_unique<ReplyOutput>(
            engine, *feed, app->topics(), ReplyOutput::Commands{{}, [this] { app->Refresh(); }});
        channel->attachReplies(
            app->dictionary(), *output,
            {[] { return true; }, [](const std::string&) {},
             [](const std::string&, const ScreenLinkItems&) { return 0; }, [] {}});
        SetInquiryBodies(*app, engine, *channel);
        SetLiveBodies(*app, engine, *channel);
        SetRefreshBody(*app, *channel);
        ASSERT_TRUE(app->OnAddInOpen());
        ASSERT_TRUE(app->connected()) << channel->lastError();
        // The connection's lists are in.
        ASSERT_TRUE(platform::RunEventLoopUntil(
            [&] {
                return channel->window().Orders().size() == 2 &&
                       channel->window().Positions().size() == 2;
            },
            10s));
    }
    static CellRef At(const char* address, const char* sheet = "Sheet1") {
        CellRef cell = *platform::sheet::ParseA1(address);
        cell.sheet = sheet;
        return cell;
    }
    void Enter(const char* address, const std::string& formula, const char* sheet = "Sheet1") {
        ASSERT_TRUE(engine.enter(At(address, sheet), formula).ok()) << formula;
    }
    // The column from the cell down to its "***END***" (at most 20 rows), as texts.
    std::vector<std::string> Column(const char* address, const char* sheet = "Sheet1") const {
        std::vector<std::string> texts;
        CellRef cell = At(address, sheet);
        for (int i = 0; i < 20; ++i, ++cell.row) {
            texts.push_back(engine.value(cell).asText());
            if (texts.back() == "***END***" || texts.back().empty()) {
                break;
            }
        }
        return texts;
    }
    bool ColumnBecomes(const char* address, const std::vector<std::string>& expected,
                       const char* sheet = "Sheet1") {
        return platform::RunEventLoopUntil([&] { return Column(address, sheet) == expected; }, 10s);
    }
    std::size_t Taken(uint32_t kind) const {
        std::size_t taken = 0;
        for (const RssRequest& request : broker->received) {
            taken += request.kind() == kind ? 1 : 0;
        }
        return taken;
    }

    // One part of an answer in the reply area: size bytes from data, written at the offset.
    struct ReplyPart {
        std::size_t at;
        const void* data;
        std::size_t size;
    };
    // The program's answer to the newest pending request of the kind, written into the reply area
    // as the program writes it (the two-letter status first, then each part at its offset, the
    // rest zero) and delivered to the channel's window. The request's sequence number; 0, with a
    // failure and nothing delivered, when no request of the kind waits.
    uint32_t Answer(uint32_t kind, const char* status, std::initializer_list<ReplyPart> parts) {
        uint32_t sequence = 0;
        for (const auto& pending : channel->window().Pending()) {
            sequence = pending->kind() == kind ? pending->sequence() : sequence;
        }
        if (sequence == 0) {
            ADD_FAILURE() << "no request of kind " << kind << " waits";
            return 0;
        }
        std::memset(broker->reply().data(), 0, broker->reply().size());
        std::memcpy(broker->reply().data(), status, 2);
        for (const ReplyPart& part : parts) {
            if (part.size > 0)
                std::memcpy(broker->reply().data() + part.at, part.data, part.size);
        }
        broker->DeliverReply(channel->window().Handle(), sequence);
        return sequence;
    }

    rsstest::ChannelTestProcess process;
    std::unique_ptr<rsstest::BrokerStandIn> broker;
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scopedBoxes{boxes};
    kxtest::TempDir folder;
    platform::sheet::HeadlessEngine engine{"Book1", {"Sheet1", "Sheet2"}};
    ScriptedAddinWindows windows;
    std::unique_ptr<ProgramChannel> channel;
    std::unique_ptr<CVOSRSSApp> app;
    std::unique_ptr<LiveFeed> feed;
    std::unique_ptr<ReplyOutput> output;
};

// The kept-list functions write their columns from the kept rows on the active sheet, the cell
// itself showing its call text; two columns of one question are served by one task; a call from
// an inactive sheet writes nothing until its sheet is activated.
TEST_F(InquiryFunctionsTest, KeptListColumnsOnTheActiveSheetOnly) {
    const std::size_t orderRequests = Taken(RSS_REQ_WORKING_ORDERS);
    Enter("A1", R"(=FXORDERINFO("", "", "", "", "注文番号", B1))");
    Enter("A2", R"(=FXORDERINFO("", "", "", "売", "通貨ペア", C1))");
    Enter("A3", R"(=FXPOSITIONINFO("USD/JPY", "", "建玉番号", D1))");
    Enter("A4", R"(=FXPOSITIONINFO("USD/JPY", "", "通貨ペア", E1))");
    Enter("A5", R"(=FXRELAYORDERINFO("", "", "", "中継注文番号", F1))");
    Enter("A1", R"(=FXORDERINFO("", "", "", "", "注文番号", B1))", "Sheet2");
    EXPECT_EQ(engine.value(At("A1")), CellValue::Text("FXORDERINFO()"));
    EXPECT_EQ(engine.value(At("A3")), CellValue::Text("FXPOSITIONINFO()"));
    // The two position columns ask one question: one task, the other joined it.
    ASSERT_EQ(channel->tasks().Requests().size(), 4u);
    EXPECT_TRUE(ColumnBecomes("B1", {"1000000001", "1000000002", "***END***"}));
    EXPECT_TRUE(ColumnBecomes("C1", {"EUR/JPY", "***END***"}));
    EXPECT_TRUE(ColumnBecomes("D1", {"2000000001", "***END***"}));
    EXPECT_TRUE(ColumnBecomes("E1", {"USD/JPY", "***END***"}));
    EXPECT_TRUE(ColumnBecomes("F1", {"***END***"}));
    EXPECT_TRUE(channel->tasks().Requests().empty());
    // Served from the kept lists: nothing was asked of the program.
    EXPECT_EQ(Taken(RSS_REQ_WORKING_ORDERS), orderRequests);
    EXPECT_EQ(engine.value(At("A1", "Sheet2")), CellValue::Text("FXORDERINFO()"));
    EXPECT_EQ(engine.value(At("B1", "Sheet2")), CellValue::Empty());

    // Activated, its sheet's tables are refreshed and written.
    ASSERT_TRUE(engine.activateSheet("Sheet2"));
    EXPECT_TRUE(ColumnBecomes("B1", {"1000000001", "1000000002", "***END***"}, "Sheet2"));
}

// The program's orders-changed notice, as it posts it, rewrites the open order columns: a filled
// order leaves them and the old last row is blanked.
TEST_F(InquiryFunctionsTest, AnOrdersNoticeRewritesAnOpenTable) {
    Enter("A1", R"(=FXORDERINFO("", "", "", "", "注文番号", B1))");
    ASSERT_TRUE(ColumnBecomes("B1", {"1000000001", "1000000002", "***END***"}));
    broker->orders.erase(broker->orders.begin());
    ASSERT_TRUE(broker->Notify(RSS_NOTICE_DATA_CHANGED, 0));
    EXPECT_TRUE(ColumnBecomes("B1", {"1000000002", "***END***"}));
    EXPECT_EQ(engine.value(At("B3")), CellValue::Empty());
}

// FXORDERINFODETAIL: a refused order number or display type shows its box and asks nothing; two
// columns of one detail question send one request; a DisplayArea that is no reference ends the
// cell's task.
TEST_F(InquiryFunctionsTest, OrderDetailRefusalsAndItsRequest) {
    ASSERT_TRUE(channel->master().GetErrorMessage("9998", {"注文受付番号"}).size() > 0);
    struct Case {
        const char* number;
        const char* dispType;
        std::string box;
    };
    const Case cases[] = {
        {"", "注文", "注文受付番号を入力してください。"},
        {"100000000", "注文", channel->master().GetErrorMessage("9998", {"注文受付番号"}) + "\n"},
        {"1999999999", "注文", "注文状況が未約定の注文受付番号を入力してください。"},
        {" 1000000001", "注文", "注文状況が未約定の注文受付番号を入力してください。"},
        {"1000000001", "", channel->master().GetErrorMessage("7001", {"表示区分"}) + "\n"},
        {"1000000001", "どれか", channel->master().GetErrorMessage("9998", {"表示区分"}) + "\n"},
    };
    int row = 1;
    for (const Case& c : cases) {
        const std::size_t shown = boxes.shown().size();
        const std::string address = "A" + std::to_string(row++);
        Enter(address.c_str(), std::string("=FXORDERINFODETAIL(\"") + c.number + "\", \"" +
                                   c.dispType + "\", \"注文番号\", B1)");
        EXPECT_EQ(engine.value(At(address.c_str())), CellValue::Text("FXORDERINFODETAIL()"));
        ASSERT_EQ(boxes.shown().size(), shown + 1) << c.number << "/" << c.dispType;
        EXPECT_EQ(boxes.shown().back().request.text, c.box) << c.number << "/" << c.dispType;
    }
    EXPECT_EQ(Taken(RSS_REQ_ORDER_DETAIL), 0u);

    // Two columns of one working order's detail: one request.
    Enter("C1", R"(=FXORDERINFODETAIL("1000000001", "注文", "注文番号", D1))");
    Enter("C2", R"(=FXORDERINFODETAIL("1000000001", "注文", "通貨ペア", E1))");
    ASSERT_EQ(Taken(RSS_REQ_ORDER_DETAIL), 1u);
    EXPECT_EQ(channel->tasks().Requests().size(), 1u);
    const std::size_t cells = channel->tasks().Cells().size();
    // The DisplayArea cleared to a value: the cell's task goes, nothing is asked.
    Enter("C2", R"(=FXORDERINFODETAIL("1000000001", "注文", "通貨ペア", "E1"))");
    EXPECT_EQ(channel->tasks().Cells().size(), cells - 1);
    EXPECT_EQ(Taken(RSS_REQ_ORDER_DETAIL), 1u);
    EXPECT_EQ(boxes.shown().size(), std::size(cases));
}

// The Refresh command asks for the kept lists once and marks the margin invalid; each cell it
// re-entered asks for a fresh list once, also when the host calculates the cells after the
// command has ended (as Calc does); a later calculation asks nothing.
TEST_F(InquiryFunctionsTest, RefreshAsksAFreshListOncePerReenteredCell) {
    Enter("A1", R"(=FXORDERINFO("", "", "", "", "注文番号", B1))");
    Enter("A2", R"(=FXORDERINFO("", "", "", "売", "通貨ペア", C1))");
    ASSERT_TRUE(ColumnBecomes("C1", {"EUR/JPY", "***END***"}));
    for (const CalculationMode mode : {CalculationMode::Automatic, CalculationMode::Manual}) {
        engine.setCalculationMode(mode);
        // A pending identical question would serve the re-entered calls (the writes into the
        // display cells recalculate their function cells once more).
        ASSERT_TRUE(
            platform::RunEventLoopUntil([&] { return channel->tasks().Requests().empty(); }, 10s));
        const std::size_t before = Taken(RSS_REQ_WORKING_ORDERS);
        const std::size_t positions = Taken(RSS_REQ_POSITIONS);
        app->Refresh();
        if (mode == CalculationMode::Manual) {
            EXPECT_EQ(Taken(RSS_REQ_WORKING_ORDERS), before + 1);  // the command's own
            engine.calculate();  // the re-entered cells, after the command
        }
        EXPECT_EQ(Taken(RSS_REQ_WORKING_ORDERS), before + 3) << static_cast<int>(mode);
        EXPECT_EQ(Taken(RSS_REQ_POSITIONS), positions + 1);
        engine.calculate();
        EXPECT_EQ(Taken(RSS_REQ_WORKING_ORDERS), before + 3) << static_cast<int>(mode);
        EXPECT_TRUE(ColumnBecomes("B1", {"1000000001", "1000000002", "***END***"}));
    }
    engine.setCalculationMode(CalculationMode::Automatic);
}

// Live cells show #N/A until the program answers, then follow what it answers: the latest price
// asked for the pair, the margin record; an unknown item stays #N/A and asks nothing.
TEST_F(InquiryFunctionsTest, LiveCellsFollowTheProgramsAnswers) {
    broker->AddProduct("USD/JPY", 3, "0.001");
    ASSERT_TRUE(channel->window().SendRequest({.kind = RSS_REQ_PRODUCT_MASTER}).ok());
    const std::size_t prices = Taken(RSS_REQ_LATEST_PRICE);
    Enter("A1", R"(=FXMARKETINFO("USD/JPY", "Bid"))");
    Enter("A2", R"(=FXMARKETINFO(" USD/JPY", "売気配"))");
    Enter("A3", R"(=FXMARKETINFO("USD/JPY", "NoSuchItem"))");
    Enter("A4", R"(=FXMARGININFO("EffectiveMargin"))");
    const CellValue notAvailable = CellValue::Error(platform::sheet::SheetError::NotAvailable);
    for (const char* cell : {"A1", "A2", "A3", "A4"}) {
        EXPECT_EQ(engine.value(At(cell)), notAvailable) << cell;
    }
    EXPECT_EQ(Taken(RSS_REQ_LATEST_PRICE), prices + 1);
    ASSERT_EQ(Taken(RSS_REQ_MARGIN_STATUS), 1u);

    // The answers as the program writes them into the reply area.
    auto answer = [&](uint32_t kind, const void* data, std::size_t size) {
        Answer(kind, "OK", {{KX_RSS_REPLY_DATA_OFFSET, data, size}});
    };
    RssRealPriceRecord price{};
    PutRssText(price.currencyPair, "USD/JPY");
    PutRssText(price.bidPrice, "150.105");
    PutRssText(price.askPrice, "150.109");
    answer(RSS_REQ_LATEST_PRICE, &price, sizeof price);
    EXPECT_TRUE(platform::RunEventLoopUntil(
        [&] {
            return engine.value(At("A1")) == CellValue::Number(150.105) &&
                   engine.value(At("A2")) == CellValue::Number(150.109);
        },
        10s))
        << engine.value(At("A1")).asText() << " " << engine.value(At("A2")).asText();
    RssMarginRecord margin{};
    PutRssText(margin.effectiveMargin, "1234567");
    answer(RSS_REQ_MARGIN_STATUS, &margin, sizeof margin);
    EXPECT_TRUE(platform::RunEventLoopUntil(
        [&] { return engine.value(At("A4")) == CellValue::Number(1234567); }, 10s))
        << engine.value(At("A4")).asText();
    EXPECT_EQ(engine.value(At("A3")), notAvailable);
    EXPECT_EQ(Taken(RSS_REQ_LATEST_PRICE), prices + 1);

    // A product cell asks for the product data once and shows its item from the answer, which
    // holds the products as the process already holds them (it had shown #N/A for good).
    Enter("A5", R"(=FXPRODUCTINFO("USD/JPY", "TradeUnit"))");
    EXPECT_EQ(engine.value(At("A5")), notAvailable);
    ASSERT_EQ(Taken(RSS_REQ_MARGIN_MASTER), 1u);
    {
        std::memset(broker->reply().data(), 0, broker->reply().size());
        RssReplyArea area(broker->reply());
        MasterInfoList list;
        for (const auto& product : broker->products) {
            list.push_back(product.get());
        }
        WriteRssMasterList(area, 0, list);
        uint32_t sequence = 0;
        for (const auto& pending : channel->window().Pending()) {
            sequence = pending->kind() == RSS_REQ_MARGIN_MASTER ? pending->sequence() : sequence;
        }
        ASSERT_NE(sequence, 0u);
        broker->DeliverReply(channel->window().Handle(), sequence);
    }
    const double unit = std::stod(broker->products.front()->tradeRuleTradeUnit);
    EXPECT_TRUE(platform::RunEventLoopUntil(
        [&] { return engine.value(At("A5")) == CellValue::Number(unit); }, 10s))
        << engine.value(At("A5")).asText();

    // The Refresh command asks for the held prices and, a margin cell being open, the margin,
    // whether or not Calc calculates the live cells again.
    ASSERT_TRUE(platform::RunEventLoopUntil([&] { return Taken(RSS_REQ_ALL_LATEST_PRICES) == 1; },
                                            10s));  // the margin's follow-up
    answer(RSS_REQ_ALL_LATEST_PRICES, "0000", 4);
    ASSERT_TRUE(platform::RunEventLoopUntil(
        [&] { return !channel->replies()->AllPricesRequested(); }, 10s));
    const std::size_t margins = Taken(RSS_REQ_MARGIN_STATUS);
    app->Refresh();
    EXPECT_EQ(Taken(RSS_REQ_ALL_LATEST_PRICES), 2u);
    EXPECT_EQ(Taken(RSS_REQ_MARGIN_STATUS), margins + 1);
    EXPECT_EQ(Taken(RSS_REQ_LATEST_PRICE), prices + 1);

    // Disconnected, the live cells calculated again fall back to #N/A and ask nothing.
    const auto asked = [&] {
        return Taken(RSS_REQ_LATEST_PRICE) + Taken(RSS_REQ_ALL_LATEST_PRICES) +
               Taken(RSS_REQ_MARGIN_STATUS) + Taken(RSS_REQ_MARGIN_MASTER);
    };
    const std::size_t before = asked();
    app->ConnectionStatus();
    ASSERT_FALSE(app->connected());
    engine.calculate();
    for (const char* cell : {"A1", "A2", "A4"}) {
        EXPECT_EQ(engine.value(At(cell)), notAvailable) << cell;
    }
    EXPECT_EQ(asked(), before);
}

// Live cells stay live: the program's end shows them #N/A at once (nothing recalculates them in
// Calc); the next connection asks for the held prices again (kind 99), the prices of a cell
// entered meanwhile and the margin a cell shows, and the cells follow the program's prices again; a
// pair whose last cell went is asked for anew by the next cell that shows it, and follows the
// prices again.
TEST_F(InquiryFunctionsTest, LiveCellsFollowThePricesThroughAReconnectAndAPairUsedAgain) {
    broker->AddProduct("USD/JPY", 3, "0.001");
    broker->AddProduct("EUR/JPY", 3, "0.001");
    ASSERT_TRUE(channel->window().SendRequest({.kind = RSS_REQ_PRODUCT_MASTER}).ok());
    const CellValue notAvailable = CellValue::Error(platform::sheet::SheetError::NotAvailable);
    // The program's answer to the latest pending request of the kind: rows at rowsAt.
    auto answer = [&](uint32_t kind, const std::string& head, const void* rows, std::size_t size,
                      std::size_t rowsAt) {
        Answer(kind, "OK",
               {{KX_RSS_REPLY_DATA_OFFSET, head.data(), head.size()}, {rowsAt, rows, size}});
    };
    auto record = [](const char* bid, const char* ask, const char* pair = "USD/JPY") {
        RssRealPriceRecord price{};
        PutRssText(price.currencyPair, pair);
        PutRssText(price.bidPrice, bid);
        PutRssText(price.askPrice, ask);
        return price;
    };
    // A price as the program tells of it: the record in the real-time area, then its notice.
    auto notice = [&](const char* bid, const char* ask) {
        const RssRealPriceRecord price = record(bid, ask);
        std::memcpy(broker->real().data(), &price, sizeof price);
        ASSERT_TRUE(broker->Notify(RSS_NOTICE_PRICE, 1));
    };
    auto shows = [&](const char* cell, const CellValue& value) {
        return platform::RunEventLoopUntil([&] { return engine.value(At(cell)) == value; }, 10s);
    };
    auto started = [&] {
        return std::count(broker->subscriptions.begin(), broker->subscriptions.end(),
                          "start USD/JPY");
    };

    Enter("A1", R"(=FXMARKETINFO("USD/JPY", "Bid"))");
    Enter("A2", R"(=FXMARGININFO("EffectiveMargin"))");
    ASSERT_EQ(Taken(RSS_REQ_LATEST_PRICE), 1u);
    const RssRealPriceRecord first = record("150.105", "150.109");
    answer(RSS_REQ_LATEST_PRICE, {}, &first, sizeof first, KX_RSS_REPLY_DATA_OFFSET);
    ASSERT_TRUE(shows("A1", CellValue::Number(150.105))) << engine.value(At("A1")).asText();
    RssMarginRecord margin{};
    PutRssText(margin.effectiveMargin, "1234567");
    answer(RSS_REQ_MARGIN_STATUS, {}, &margin, sizeof margin, KX_RSS_REPLY_DATA_OFFSET);
    ASSERT_TRUE(shows("A2", CellValue::Number(1234567)));
    ASSERT_TRUE(platform::RunEventLoopUntil([&] { return Taken(RSS_REQ_ALL_LATEST_PRICES) == 1; },
                                            10s));  // the margin's follow-up
    answer(RSS_REQ_ALL_LATEST_PRICES, "0000", nullptr, 0, KX_RSS_REPLY_ROWS_OFFSET);
    ASSERT_TRUE(platform::RunEventLoopUntil(
        [&] { return !channel->replies()->AllPricesRequested(); }, 10s));
    notice("150.200", "150.204");
    ASSERT_TRUE(shows("A1", CellValue::Number(150.2)));
    ASSERT_EQ(started(), 1);

    // The program has gone: both cells show #N/A without being calculated again; a cell entered
    // meanwhile shows #N/A and asks nothing.
    app->ConnectionStatus();
    ASSERT_FALSE(app->connected());
    EXPECT_EQ(engine.value(At("A1")), notAvailable);
    EXPECT_EQ(engine.value(At("A2")), notAvailable);
    Enter("A3", R"(=FXMARKETINFO("EUR/JPY", "Bid"))");
    EXPECT_EQ(engine.value(At("A3")), notAvailable);
    EXPECT_EQ(Taken(RSS_REQ_LATEST_PRICE), 1u);

    // Connected again: the prices of the cells' pairs and the shown margin are asked for.
    const std::size_t margins = Taken(RSS_REQ_MARGIN_STATUS);
    app->ConnectionStatus();
    ASSERT_TRUE(app->connected());
    ASSERT_EQ(Taken(RSS_REQ_ALL_LATEST_PRICES), 2u);
    EXPECT_EQ(Taken(RSS_REQ_MARGIN_STATUS), margins + 1);
    const RssRealPriceRecord again[] = {record("150.300", "150.304"),
                                        record("160.100", "160.104", "EUR/JPY")};
    answer(RSS_REQ_ALL_LATEST_PRICES, "0002", &again, sizeof again, KX_RSS_REPLY_ROWS_OFFSET);
    EXPECT_TRUE(shows("A1", CellValue::Number(150.3))) << engine.value(At("A1")).asText();
    EXPECT_TRUE(shows("A3", CellValue::Number(160.1))) << engine.value(At("A3")).asText();
    EXPECT_EQ(started(), 2);
    notice("150.400", "150.404");
    EXPECT_TRUE(shows("A1", CellValue::Number(150.4))) << engine.value(At("A1")).asText();
    answer(RSS_REQ_MARGIN_STATUS, {}, &margin, sizeof margin, KX_RSS_REPLY_DATA_OFFSET);
    EXPECT_TRUE(shows("A2", CellValue::Number(1234567))) << engine.value(At("A2")).asText();

    // The pair's last cell goes (its prices stop), and a new cell shows it: asked for anew, it
    // follows the prices again.
    Enter("A1", "1");
    EXPECT_EQ(broker->subscriptions.back(), "stop USD/JPY");
    const std::size_t prices = Taken(RSS_REQ_LATEST_PRICE);
    Enter("B1", R"(=FXMARKETINFO("USD/JPY", "Ask"))");
    ASSERT_EQ(Taken(RSS_REQ_LATEST_PRICE), prices + 1);
    const RssRealPriceRecord later = record("150.500", "150.504");
    answer(RSS_REQ_LATEST_PRICE, {}, &later, sizeof later, KX_RSS_REPLY_DATA_OFFSET);
    EXPECT_TRUE(shows("B1", CellValue::Number(150.504))) << engine.value(At("B1")).asText();
    EXPECT_EQ(started(), 3);
    notice("150.600", "150.604");
    EXPECT_TRUE(shows("B1", CellValue::Number(150.604))) << engine.value(At("B1")).asText();
}

// The program tells of a margin change after every execution, and refuses requests past its
// queue: a margin-changed notice asks for the margin only while a cell shows a margin item, and
// never while a margin request is on its way (a burst asks once more, when the answer comes).
TEST_F(InquiryFunctionsTest, MarginNoticesAskOnlyForAShownMarginOneRequestAtATime) {
    // The notices as the program posts them, followed by an orders-changed notice: once the
    // orders are asked for again, the burst before it has been handled.
    const auto burst = [&](int notices) {
        const std::size_t orders = Taken(RSS_REQ_WORKING_ORDERS);
        for (int i = 0; i < notices; ++i) {
            ASSERT_TRUE(broker->Notify(RSS_NOTICE_DATA_CHANGED, 2));
        }
        ASSERT_TRUE(broker->Notify(RSS_NOTICE_DATA_CHANGED, 0));
        ASSERT_TRUE(platform::RunEventLoopUntil(
            [&] { return Taken(RSS_REQ_WORKING_ORDERS) > orders; }, 10s));
    };
    // The program's answer to the newest pending request of the kind.
    const auto answer = [&](uint32_t kind, const char* status, const void* data, std::size_t size) {
        const uint32_t sequence = Answer(kind, status, {{KX_RSS_REPLY_DATA_OFFSET, data, size}});
        ASSERT_NE(sequence, 0u);
        ASSERT_TRUE(platform::RunEventLoopUntil(
            [&] { return channel->window().FindRequest(sequence) == nullptr; }, 10s));
    };
    RssMarginRecord margin{};
    PutRssText(margin.effectiveMargin, "1234567");

    // Nothing shows the margin: a burst asks nothing.
    burst(20);
    EXPECT_EQ(Taken(RSS_REQ_MARGIN_STATUS), 0u);

    // A margin cell asks; a burst meanwhile adds nothing until the answer, then one request.
    Enter("A1", R"(=FXMARGININFO("EffectiveMargin"))");
    ASSERT_EQ(Taken(RSS_REQ_MARGIN_STATUS), 1u);
    burst(20);
    EXPECT_EQ(Taken(RSS_REQ_MARGIN_STATUS), 1u);
    answer(RSS_REQ_MARGIN_STATUS, "OK", &margin, sizeof margin);
    EXPECT_EQ(Taken(RSS_REQ_MARGIN_STATUS), 2u);
    EXPECT_EQ(Taken(RSS_REQ_ALL_LATEST_PRICES), 1u);  // the answer's follow-up
    answer(RSS_REQ_ALL_LATEST_PRICES, "OK", "0000", 4);
    EXPECT_TRUE(platform::RunEventLoopUntil(
        [&] { return engine.value(At("A1")) == CellValue::Number(1234567); }, 10s))
        << engine.value(At("A1")).asText();
    // Its answer, refused, asks nothing more; it ended the request, so the next notice asks.
    answer(RSS_REQ_MARGIN_STATUS, "NG", "", 0);
    burst(0);
    EXPECT_EQ(Taken(RSS_REQ_MARGIN_STATUS), 2u);
    burst(1);
    EXPECT_EQ(Taken(RSS_REQ_MARGIN_STATUS), 3u);
    PutRssText(margin.effectiveMargin, "1200000");
    answer(RSS_REQ_MARGIN_STATUS, "OK", &margin, sizeof margin);
    answer(RSS_REQ_ALL_LATEST_PRICES, "OK", "0000", 4);
    EXPECT_TRUE(platform::RunEventLoopUntil(
        [&] { return engine.value(At("A1")) == CellValue::Number(1200000); }, 10s));

    // The cell gone, notices ask nothing; a margin cell entered later asks for the margin that
    // changed meanwhile rather than showing the old one.
    Enter("A1", "");
    burst(3);
    EXPECT_EQ(Taken(RSS_REQ_MARGIN_STATUS), 3u);
    Enter("A2", R"(=FXMARGININFO("EffectiveMargin"))");
    EXPECT_EQ(Taken(RSS_REQ_MARGIN_STATUS), 4u);
    PutRssText(margin.effectiveMargin, "1100000");
    answer(RSS_REQ_MARGIN_STATUS, "OK", &margin, sizeof margin);
    EXPECT_TRUE(platform::RunEventLoopUntil(
        [&] { return engine.value(At("A2")) == CellValue::Number(1100000); }, 10s))
        << engine.value(At("A2")).asText();
    EXPECT_EQ(Taken(RSS_REQ_MARGIN_STATUS), 4u);
}

// The rate-list form of the function chooser, with 縦方向 and two items chosen, writes two live
// cells downward from the target that show the prices the program answers.
TEST_F(InquiryFunctionsTest, RateFormWritesLiveCellsThatShowThePrices) {
    broker->AddProduct("USD/JPY", 3, "0.001");
    ASSERT_TRUE(channel->window().SendRequest({.kind = RSS_REQ_PRODUCT_MASTER}).ok());
    ASSERT_TRUE(engine.selectRange({At("B2"), 1, 1}));
    input::PageContext context;
    context.host = &engine;
    context.folder = std::string(KX_RESOURCES_DIR) + "/RSS";
    context.symbols = {"USD/JPY", "EUR/JPY"};
    input::FunctionChooser chooser(context, input::ReadFunctionList(context.folder));
    auto click = [](QWidget* widget, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        const QPoint at = widget->rect().center();
        kxtest::MouseMove(widget, at);
        kxtest::MousePress(widget, at, Qt::LeftButton, keys);
        kxtest::MouseRelease(widget, at, Qt::LeftButton, keys);
    };
    platform::ui::ScriptedModalRunner modal;
    platform::ui::ScopedModalRunner modalScope(modal);
    modal.then([&](QDialog&) {
        chooser.show();
        QComboBox* functions = chooser.functionList();
        functions->setFocus(Qt::TabFocusReason);
        kxtest::KeyClick(functions, Qt::Key_Down);  // entry 2, the rate list
        EXPECT_EQ(functions->currentIndex(), 1);
        click(chooser.shownPage()->control(1163));  // 縦方向
        auto* list = dynamic_cast<QListWidget*>(chooser.shownPage()->control(1165));
        const int bid =
            static_cast<int>(list->row(list->findItems("買気配", Qt::MatchExactly).value(0)));
        const int ask =
            static_cast<int>(list->row(list->findItems("売気配", Qt::MatchExactly).value(0)));
        for (int row : {bid, ask}) {
            const QPoint at = list->visualItemRect(list->item(row)).center();
            const auto keys = row == bid ? Qt::NoModifier : Qt::ControlModifier;
            kxtest::MousePress(list->viewport(), at, Qt::LeftButton, keys);
            kxtest::MouseRelease(list->viewport(), at, Qt::LeftButton, keys);
        }
        click(chooser.control(platform::ui::kIdOkButton));
        return chooser.endCode();
    });
    const std::size_t prices = Taken(RSS_REQ_LATEST_PRICE);
    ASSERT_EQ(chooser.runModal(), platform::ui::kIdOkButton);
    EXPECT_EQ(engine.readCell(At("B2"))->formula, R"(=FXMARKETINFO("USD/JPY","買気配"))");
    EXPECT_EQ(engine.readCell(At("B3"))->formula, R"(=FXMARKETINFO("USD/JPY","売気配"))");
    EXPECT_TRUE(engine.readCell(At("C2"))->formula.empty());
    EXPECT_EQ(Taken(RSS_REQ_LATEST_PRICE), prices + 1);

    uint32_t sequence = 0;
    for (const auto& pending : channel->window().Pending()) {
        sequence = pending->kind() == RSS_REQ_LATEST_PRICE ? pending->sequence() : sequence;
    }
    ASSERT_NE(sequence, 0u);
    RssRealPriceRecord price{};
    PutRssText(price.currencyPair, "USD/JPY");
    PutRssText(price.bidPrice, "150.105");
    PutRssText(price.askPrice, "150.109");
    std::memset(broker->reply().data(), 0, broker->reply().size());
    std::memcpy(broker->reply().data(), "OK", 2);
    std::memcpy(broker->reply().data() + KX_RSS_REPLY_DATA_OFFSET, &price, sizeof price);
    broker->DeliverReply(channel->window().Handle(), sequence);
    EXPECT_TRUE(platform::RunEventLoopUntil(
        [&] {
            return engine.value(At("B2")) == CellValue::Number(150.105) &&
                   engine.value(At("B3")) == CellValue::Number(150.109);
        },
        10s))
        << engine.value(At("B2")).asText() << " " << engine.value(At("B3")).asText();
}

// FXREFRESH() shows its call text and runs the Refresh command half a second later: the kept
// lists are asked for again.
TEST_F(InquiryFunctionsTest, RefreshFunctionRunsTheRefreshCommand) {
    const std::size_t orders = Taken(RSS_REQ_WORKING_ORDERS);
    Enter("A1", "=FXREFRESH()");
    EXPECT_EQ(engine.value(At("A1")), CellValue::Text("FXREFRESH()"));
    EXPECT_TRUE(platform::RunEventLoopUntil(
        [&] { return Taken(RSS_REQ_WORKING_ORDERS) == orders + 1; }, 10s));
}

// The daily-bar and chart tables on the engine: each AUTO cell's table rewritten at every tick
// of its timer (the ticks forced as the channel window delivers them), paused while another
// sheet is active, ended at the tick after its formula is gone; a formula entered again asks
// its table again, an order detail's does not.
class MarketTablesTest : public InquiryFunctionsTest {
protected:
    void SetUp() override {
        InquiryFunctionsTest::SetUp();
        // The program lists USD/JPY among its products, as it does when asked again.
        broker->AddProduct("USD/JPY", 3, "0.001");
        CCommWnd::Request products;
        products.kind = RSS_REQ_PRODUCT_MASTER;
        ASSERT_TRUE(channel->window().SendRequest(products).ok());
        ASSERT_NE(channel->master().GetCurrencyInfo("USD/JPY"), nullptr);
    }
    // The latest daily-bar request answered with these dates, as the broker writes a kind-28
    // answer (145-byte rows, the date at its dictionary offset).
    void AnswerBars(const std::vector<std::string>& dates) {
        uint32_t sequence = 0;
        bool found = false;
        for (const auto& pending : channel->window().Pending()) {
            if (pending->kind() == RSS_REQ_DAILY_BARS) {
                sequence = pending->sequence();
                found = true;
            }
        }
        ASSERT_TRUE(found);
        const DataDictionaryItem* date = FindDictionaryItem(app->dictionary(), "Date", 28);
        ASSERT_NE(date, nullptr);
        std::vector<unsigned char> bytes(KX_RSS_REPLY_ROWS_OFFSET + dates.size() * 145);
        std::memcpy(bytes.data(), "OK", 2);
        const std::string count = (dates.size() < 10 ? "000" : "00") + std::to_string(dates.size());
        std::memcpy(bytes.data() + KX_RSS_REPLY_DATA_OFFSET, count.data(), 4);
        for (std::size_t i = 0; i < dates.size(); ++i) {
            std::memcpy(bytes.data() + KX_RSS_REPLY_ROWS_OFFSET + i * 145 + date->offset,
                        dates[i].data(), dates[i].size());
        }
        std::memset(broker->reply().data(), 0, broker->reply().size());
        std::memcpy(broker->reply().data(), bytes.data(), bytes.size());
        broker->DeliverReply(channel->window().Handle(), sequence);
        ASSERT_TRUE(platform::RunEventLoopUntil(
            [&] { return channel->window().FindRequest(sequence) == nullptr; }, 10s));
    }
    std::uintptr_t TimerOf(const char* caller) {
        for (const auto& cell : channel->tasks().Cells()) {
            if (cell->callerAddress == caller) {
                return static_cast<std::uintptr_t>(cell->timerId);
            }
        }
        return 0;
    }
};

TEST_F(MarketTablesTest, AutoTablesFollowTheirTimerWhileTheirSheetIsShown) {
    Enter("A1", R"(=FXMARKETINFO2AUTO("USD/JPY", 45352, 45354, "10秒", "日付", B1))");
    Enter("A2", R"(=FXMARKETINFO2AUTO("USD/JPY", 45352, 45354, "10秒", "Date", C1))");
    EXPECT_EQ(engine.value(At("A1")), CellValue::Text("FXMARKETINFO2AUTO()"));
    ASSERT_EQ(Taken(RSS_REQ_DAILY_BARS), 1u);
    AnswerBars({"20240301", "20240302"});
    ASSERT_TRUE(ColumnBecomes("B1", {"20240301", "20240302", ""}));
    ASSERT_TRUE(ColumnBecomes("C1", {"20240301", "20240302", ""}));
    const std::uintptr_t timer = TimerOf("$A$1");
    ASSERT_GE(timer, kAutoTimerBase);
    EXPECT_EQ(TimerOf("$A$2"), 0u);  // it rides on the first cell's timer

    // A tick asks once for both cells; the answer rewrites both tables.
    channel->OnTimer(timer);
    ASSERT_EQ(Taken(RSS_REQ_DAILY_BARS), 2u);
    AnswerBars({"20240303"});
    ASSERT_TRUE(ColumnBecomes("B1", {"20240303", ""}));
    ASSERT_TRUE(ColumnBecomes("C1", {"20240303", ""}));

    // Another sheet active: ticks ask nothing and the timer runs on.
    ASSERT_TRUE(engine.activateSheet("Sheet2"));
    const std::uintptr_t next = TimerOf("$A$1");
    ASSERT_NE(next, 0u);
    const std::size_t before = Taken(RSS_REQ_DAILY_BARS);
    channel->OnTimer(next);
    channel->OnTimer(next);
    EXPECT_EQ(Taken(RSS_REQ_DAILY_BARS), before);
    EXPECT_EQ(TimerOf("$A$1"), next);

    // The first cell's formula removed: the next tick ends its record and timer.
    Enter("A1", "0");
    channel->OnTimer(next);
    EXPECT_EQ(TimerOf("$A$1"), 0u);
    EXPECT_TRUE(std::none_of(channel->tasks().Cells().begin(), channel->tasks().Cells().end(),
                             [](const auto& cell) { return cell->callerAddress == "$A$1"; }));
    EXPECT_EQ(Taken(RSS_REQ_DAILY_BARS), before);
}

// A workbook that closes takes its tables' cell tasks along, except an AUTO cell's with its timer
// running (its next tick, finding no formula, ends it).
TEST_F(MarketTablesTest, AClosingWorkbookDropsItsCells) {
    ASSERT_TRUE(engine.addWorkbook("Book2", {"Sheet1"}));
    ASSERT_TRUE(engine.activateSheet("Sheet1", "Book2"));
    CellRef a1 = At("A1");
    a1.document = "Book2";
    CellRef a2 = At("A2");
    a2.document = "Book2";
    ASSERT_TRUE(engine.enter(a1, R"(=FXMARKETINFO2("USD/JPY", 45352, 45353, "Date", B1))").ok());
    AnswerBars({"20240301"});
    ASSERT_TRUE(
        engine.enter(a2, R"(=FXMARKETINFO2AUTO("USD/JPY", 45352, 45354, "10秒", "Date", C1))")
            .ok());
    AnswerBars({"20240301"});
    ASSERT_EQ(channel->tasks().Cells().size(), 2u);
    const std::uintptr_t timer = TimerOf("$A$2");
    ASSERT_NE(timer, 0u);
    engine.closeWorkbook("Book2");
    ASSERT_EQ(channel->tasks().Cells().size(), 1u);
    EXPECT_EQ(channel->tasks().Cells()[0]->callerAddress, "$A$2");
    EXPECT_EQ(TimerOf("$A$2"), timer);
}

TEST_F(MarketTablesTest, RefusalsAndFormulasEnteredAgain) {
    struct Case {
        const char* formula;
        std::string box;  // empty: none
    };
    CMasterManager& master = channel->master();
    const Case cases[] = {
        {R"(=FXMARKETINFO2("USD/JPY", 45353, 45352, "Date", B1))", master.GetErrorMessage("0016")},
        {R"(=FXMARKETINFO2(" XXX/YYY", 45352, 45353, "Date", B1))",
         master.GetErrorMessage("9998", {"商品"}) + "\n"},
        {R"(=FXHISTORICALRATEDATA("USD/JPY", "", "買気配", "Open", B1))",
         master.GetErrorMessage("7001", {"サマリ種別"}) + "\n"},
        {R"(=FXHISTORICALRATEDATAAUTO("USD/JPY", "日足", "買気配", "5秒", "Open", B1))",
         "更新間隔を10秒以上入力してください。"},
        {R"(=FXEXECUTIONHISTORYINFO("", "", "", 45353, 45352, "Date", B1))",
         master.GetErrorMessage("0016")},
        {R"(=FXORDERHISTORYINFO("", "", "", "", 0, 45352, "Date", B1))", ""},
    };
    for (const Case& c : cases) {
        const std::size_t shown = boxes.shown().size();
        Enter("A1", c.formula);
        EXPECT_EQ(boxes.shown().size(), shown + (c.box.empty() ? 0 : 1)) << c.formula;
        if (!c.box.empty() && boxes.shown().size() > shown) {
            EXPECT_EQ(boxes.shown().back().request.text, c.box) << c.formula;
        }
    }
    // A date that is none shows its error in the cell.
    EXPECT_EQ(engine.value(At("A1")), CellValue::Text("#ERROR: Expected date for DateFrom"));
    for (const uint32_t kind :
         {RSS_REQ_ORDER_HISTORY, RSS_REQ_EXECUTIONS, RSS_REQ_DAILY_BARS, RSS_REQ_CHART_BARS}) {
        EXPECT_EQ(Taken(kind), 0u) << kind;
    }

    // FXMARKETINFO2 shown; entered again with the same arguments it asks again.
    Enter("A2", R"(=FXMARKETINFO2("USD/JPY", 45352, 45353, "Date", C1))");
    ASSERT_EQ(Taken(RSS_REQ_DAILY_BARS), 1u);
    AnswerBars({"20240301"});
    ASSERT_TRUE(ColumnBecomes("C1", {"20240301", ""}));
    Enter("A2", R"(=FXMARKETINFO2("USD/JPY", 45352, 45353, "Date", C1))");
    EXPECT_EQ(Taken(RSS_REQ_DAILY_BARS), 2u);
    AnswerBars({"20240302"});
    ASSERT_TRUE(ColumnBecomes("C1", {"20240302", ""}));
    // Its first cell cleared (the cell reads it, so it is calculated): asked again; calculated
    // again, unchanged with its table shown: not.
    Enter("C1", "");
    ASSERT_EQ(Taken(RSS_REQ_DAILY_BARS), 3u);
    AnswerBars({"20240303"});
    ASSERT_TRUE(ColumnBecomes("C1", {"20240303", ""}));
    engine.calculate();
    EXPECT_EQ(Taken(RSS_REQ_DAILY_BARS), 3u);
    // An order detail entered again asks nothing more.
    Enter("A3", R"(=FXORDERINFODETAIL("1000000001", "注文", "注文番号", D1))");
    const std::size_t details = Taken(RSS_REQ_ORDER_DETAIL);
    Enter("A3", R"(=FXORDERINFODETAIL("1000000001", "注文", "注文番号", D1))");
    EXPECT_EQ(Taken(RSS_REQ_ORDER_DETAIL), details);
}

}  // namespace inquiry_functions_test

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
