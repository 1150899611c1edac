// The main frame's notices: the latest-price table (kept by the process's price feed, which the
// frame attaches to the agent), the order and execution lines with their pop-up rows and sounds,
// and the system notifications that end the login.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/popup/OrderMsgPopup.h"
#include "MainFrameTestSupport.h"
#include "kxtest/Messages.h"
#include "kxtest/TestVodavoZever.h"
#include "notice/NoticeDispatcher.h"
#include "notice/OrderNotice.h"
#include "platform/sound/RecordingSoundPlayer.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace {

using kxtest::MessageFields;
using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

// What the dispatcher did to the main window.
class FakeShell : public INoticeShell {
public:
    void ShowOrderStatus(const std::string& text) override { status = text; }
    bool IsShellMinimized() const override { return minimized; }
    bool AddOrderMessage(const tagOrderMsgInfo& row, int showCommand) override {
        rows.push_back({row, showCommand});
        return true;
    }
    void EndLoginByNotice(const SystemNoticeAction& action) override { ended = action; }

    std::string status;
    bool minimized = false;
    std::vector<std::pair<tagOrderMsgInfo, int>> rows;
    std::optional<SystemNoticeAction> ended;
};

class NoticeDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        install = &shelltest::UseShellInstall();
        MasterManager();
        CLoginInfoManager* login = LoginInfoManager();
        saved = *login->GetUserSoundInfo();
        savedAccept = login->IsOrderAcceptNotUse();
        login->SetOrderAcceptNotUse(false);
    }
    void TearDown() override {
        *LoginInfoManager()->GetUserSoundInfo() = saved;
        LoginInfoManager()->SetOrderAcceptNotUse(savedAccept);
    }

    const shelltest::ShellInstall* install = nullptr;
    CSoundInfo saved;
    bool savedAccept = false;
    FakeShell shell;
    CNoticeDispatcher notices{shell};
    platform::sound::RecordingSoundPlayer player;
    platform::sound::ScopedSoundPlayer usePlayer{player};
};

// The main frame's latest-price table, with the price notices delivered by the agent to the
// process's price feed as the frame attaches it.
class FramePriceTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::UseShellInstall();
        MasterManager();
        prices["USD/JPY"] = std::make_unique<CPriceInfo>();
        prices["USD/JPY"]->currencyPair = "USD/JPY";
        saved = CVodavoZeverWnd::GetMainFrame();
        CVodavoZeverWnd::SetMainFrame(BridgeMainFrame{0, &prices, nullptr});
        AttachPriceFeed(*agent);
    }
    void TearDown() override { CVodavoZeverWnd::SetMainFrame(saved); }

    void Deliver(const std::string& type, const MessageFields& fields) {
        const auto pair = std::find_if(fields.begin(), fields.end(), [](const auto& field) {
            return field.first == "symbolCode";
        });
        agent->fireNoticeMessage(type, pair != fields.end() ? pair->second : std::string(),
                                 kxtest::NoticeMessage(type, fields));
    }
    CPriceInfo& UsdJpy() { return *prices["USD/JPY"]; }

    kxl::RefCountedPtr<kxtest::TestVodavoZever> agent{new kxtest::TestVodavoZever()};
    CPriceInfoTable prices;
    BridgeMainFrame saved;
};

// The main frame with the client agent of the container, as after the start-up load.
class FrameNoticeTest : public shelltest::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        container->setVodavoZever(agent.get());
    }
    void TearDown() override {
        container->setVodavoZever(previous.get());
        FrameFixture::TearDown();
    }

    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    kxl::RefCountedPtr<kxl::VodavoZever> previous{container->getVodavoZever()};
    kxl::RefCountedPtr<kxtest::TestVodavoZever> agent{new kxtest::TestVodavoZever()};
};

}  // namespace

// Guards against a price notice fed to the feed twice in the program: the frame attaches the
// process's feed where it registers its own notice types and takes no price notice itself, and
// the rate server's subscription attaches it again. Each notice the agent delivers reaches a
// subscriber once; an order notice still reaches the frame.
TEST_F(FrameNoticeTest, EachPriceNoticeReachesTheFeedOnce) {
    frame->OnPostStartupSetup();
    std::vector<std::string> bids;
    PriceSubscription sub = PriceFeed().Subscribe(
        "USD/JPY", PriceTopics::Both, [&](const PriceTick& tick) { bids.push_back(tick.bid.raw); });
    for (const char* bid : {"150.1", "150.2"}) {
        agent->fireNoticeMessage(
            "price", "USD/JPY",
            kxtest::NoticeMessage("price", {{"symbolCode", "USD/JPY"}, {"bidPrice", bid}}));
    }
    EXPECT_EQ((std::vector<std::string>{"150.1", "150.2"}), bids);

    agent->fireNoticeMessage("execution", "SPOT_USD/JPY",
                             kxtest::NoticeMessage("execution",
                                                   {{"timestamp", "2026/12/14 10:11:12"},
                                                    {"orderId", "A1"},
                                                    {"productId", "SPOT_USD/JPY"},
                                                    {"buySellType", "3"}},
                                                   {{"notificationType", "EXECUTION"}}));
    EXPECT_NE(std::string::npos, frame->GetOrderStatusText().find("A1"));
}

// A pair no screen subscribed to stays out of the table; a subscribed pair takes the prices
// with the pair's decimals (four for a pair the master list does not know).
TEST_F(FramePriceTableTest, PriceNoticeUpdatesOnlyCachedPairs) {
    Deliver("price", {{"symbolCode", "EUR/JPY"}, {"bidPrice", "160.1"}});
    EXPECT_EQ(1u, prices.size());

    Deliver("price", {{"symbolCode", "USD/JPY"},
                      {"bidPrice", "1,150.12"},
                      {"askPrice", "1,150.13"},
                      {"bidAmount", "1,000.00"},
                      {"askAmount", "2,500,000"}});
    EXPECT_EQ("1150.1200", UsdJpy().bidStreamingPrice);
    EXPECT_EQ("1150.1300", UsdJpy().askStreamingPrice);
    EXPECT_EQ(CalcMidPrice("USD/JPY", "1150.1200", "1150.1300"), UsdJpy().priceText7);
    EXPECT_FALSE(UsdJpy().priceText7.empty());
    EXPECT_EQ("1000", UsdJpy().bidLimit);
    EXPECT_EQ("2500000", UsdJpy().askLimit);

    // A bid of zero is stored as the formatted zero and leaves the mid price as it was; fields
    // the notice does not carry keep their values.
    const std::string mid = UsdJpy().priceText7;
    Deliver("price", {{"symbolCode", "USD/JPY"}, {"bidPrice", "0"}});
    EXPECT_EQ("0.0000", UsdJpy().bidStreamingPrice);
    EXPECT_EQ("1150.1300", UsdJpy().askStreamingPrice);
    EXPECT_EQ(mid, UsdJpy().priceText7);
    EXPECT_EQ("1000", UsdJpy().bidLimit);
}

TEST_F(FramePriceTableTest, TradePriceNoticeWithoutATradeChangesNothing) {
    const MessageFields full = {{"symbolCode", "USD/JPY"}, {"lastPrice", "150.5"},
                                {"volume", "1,200.00"},    {"diff", "-0.25"},
                                {"openPrice", "150.1"},    {"highPrice", "1,151"},
                                {"lowPrice", "149.9"},     {"prevSettPrice", "150.75"}};
    Deliver("tradeprice", full);
    const CPriceInfo expected = [&] {
        CPriceInfo p;
        p.currencyPair = "USD/JPY";
        p.tradePrice = "150.5000";
        p.tradeVolum = "1200";
        p.netChangePreviousDay = "-0.2500";
        p.openingPrice = "150.1000";
        p.tradingSessionHighPrice = "1151.0000";
        p.tradingSessionLowPrice = "149.9000";
        p.settlementPrice = "150.7500";
        return p;
    }();
    EXPECT_EQ(expected, UsdJpy());

    struct Case {
        const char* what;
        MessageFields notice;
    };
    const Case unchanged[] = {
        {"last price 0", {{"symbolCode", "USD/JPY"}, {"lastPrice", "0"}, {"openPrice", "1"}}},
        {"last price 0.000", {{"symbolCode", "USD/JPY"}, {"lastPrice", "0.000"}, {"diff", "1"}}},
        {"no last price", {{"symbolCode", "USD/JPY"}, {"highPrice", "200"}}},
        {"zero volume and settlement",
         {{"symbolCode", "USD/JPY"},
          {"lastPrice", "150.5"},
          {"volume", "0.99"},
          {"prevSettPrice", "0"}}},
    };
    for (const Case& c : unchanged) {
        Deliver("tradeprice", c.notice);
        EXPECT_EQ(expected, UsdJpy()) << c.what;
    }
}

// Order and execution notices: the status line, the pop-up row and the sound of each kind.
TEST_F(NoticeDispatchTest, OrderNoticesShowTheirLineRowAndSound) {
    const std::string sound = platform::JoinPath(install->path(), "Sound") + "/";
    std::filesystem::create_directories(sound);
    CSoundInfo& sounds = *LoginInfoManager()->GetUserSoundInfo();
    sounds = {};
    const std::pair<bool*, std::string*> entries[] = {
        {&sounds.newOrderSoundUse, &sounds.newOrderSoundFile},
        {&sounds.changeSoundUse, &sounds.changeSoundFile},
        {&sounds.cancelSoundUse, &sounds.cancelSoundFile},
        {&sounds.fillSoundUse, &sounds.fillSoundFile},
        {&sounds.rejectedSoundUse, &sounds.rejectedSoundFile}};
    int n = 0;
    for (const auto& [use, file] : entries) {
        *use = true;
        *file = sound + "entry" + std::to_string(n++) + ".wav";
        std::ofstream(*file) << "RIFF";
    }

    struct Case {
        const char* topic;
        const char* type;
        const char* word;  // empty: not shown
        const char* message;
        std::string played;  // empty: silent
    };
    const Case cases[] = {
        {"order", "ORDER_CREATED", "注文", "注文が完了しました。", sound + "entry0.wav"},
        {"order", "CHANGE_ORDER_REQUEST", "注文変更", "注文変更が完了しました。",
         sound + "entry1.wav"},
        {"order", "CANCEL_ORDER_REQUEST", "注文取消", "注文取消が完了しました。",
         sound + "entry2.wav"},
        {"execution", "EXECUTION", "約定", "注文が約定しました。", sound + "entry3.wav"},
        {"order", "ORDER_EXPIRED", "失効", "注文が失効しました。", sound + "entry4.wav"},
        {"order", "CREATE_ORDER_REJECTED", "エラー", "注文にエラーが発生しました。", ""},
        {"order", "CHANGE_ORDER_REJECTED", "エラー", "注文にエラーが発生しました。", ""},
        {"order", "CANCEL_ORDER_REJECTED", "エラー", "注文にエラーが発生しました。", ""},
        {"order", "ORDER_NEW", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        shell.rows.clear();
        shell.status.clear();
        player.played.clear();
        notices.OnNotice(kxtest::NoticeMessage(c.topic,
                                               {{"timestamp", "2026/12/14 10:11:12"},
                                                {"orderId", "A123"},
                                                {"productId", "SPOT_USD/JPY"},
                                                {"buySellType", "3"}},
                                               {{"notificationType", c.type}}));
        if (*c.word == '\0') {
            EXPECT_TRUE(shell.status.empty());
            EXPECT_TRUE(shell.rows.empty());
            EXPECT_TRUE(player.played.empty());
            continue;
        }
        const std::string line = std::string("USD/JPY 買 ") + c.message + "[注文番号] A123";
        EXPECT_EQ("2026/12/14 10:11:12 " + line, shell.status);
        ASSERT_EQ(1u, shell.rows.size());
        const tagOrderMsgInfo& row = shell.rows[0].first;
        EXPECT_EQ("2026/12/14 10:11:12", row.strDateTime);
        EXPECT_EQ(c.word, row.strKind);
        EXPECT_EQ("USD/JPY", row.strCurrencyPair);
        EXPECT_EQ("買", row.strBuySell);
        EXPECT_EQ(line, row.strMessage);
        EXPECT_EQ(kOrderMsgShowNoChange, shell.rows[0].second);
        EXPECT_EQ(
            c.played.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.played},
            player.played);
        EXPECT_EQ(c.type, notices.LastOrderNoticeType());
        EXPECT_EQ("2026/12/14 10:11:12", notices.LastOrderNoticeTime());
    }
}

// With the order-acceptance screens off, the row shows the pop-up, except while the main window
// is minimised, when nothing is added.
TEST_F(NoticeDispatchTest, ReceiptScreensOffShowThePopupUnlessMinimised) {
    LoginInfoManager()->SetOrderAcceptNotUse(true);
    const MessagePtr notice = kxtest::NoticeMessage("execution", {{"productId", "SPOT_EUR/USD"}},
                                                    {{"notificationType", "EXECUTION"}});
    notices.OnNotice(notice);
    ASSERT_EQ(1u, shell.rows.size());
    EXPECT_EQ(kOrderMsgShow, shell.rows[0].second);
    shell.minimized = true;
    notices.OnNotice(notice);
    EXPECT_EQ(1u, shell.rows.size());
    EXPECT_FALSE(shell.status.empty()) << "the status line is written all the same";
}

// Sound entries in use whose file is missing or outside the sound and user folders beep; an
// entry not in use is silent.
TEST_F(NoticeDispatchTest, SoundsOutsideTheAllowedFoldersBeep) {
    CSoundInfo& sounds = *LoginInfoManager()->GetUserSoundInfo();
    sounds = {};
    std::filesystem::create_directories(platform::JoinPath(install->path(), "other"));
    const std::string elsewhere = platform::JoinPath(install->path(), "other", "x.wav");
    std::ofstream(elsewhere) << "RIFF";
    sounds.newOrderSoundUse = true;
    sounds.newOrderSoundFile = platform::JoinPath(install->path(), "Sound", "..", "other", "x.wav");
    sounds.fillSoundUse = true;
    sounds.fillSoundFile = platform::JoinPath(install->path(), "Sound", "nothing.wav");
    sounds.cancelSoundUse = false;
    sounds.cancelSoundFile = elsewhere;
    for (const char* type : {"ORDER_CREATED", "EXECUTION", "CANCEL_ORDER_REQUEST"})
        notices.OnNotice(kxtest::NoticeMessage("order", {{"productId", "SPOT_USD/JPY"}},
                                               {{"notificationType", type}}));
    EXPECT_EQ((std::vector<std::string>{"beep", "beep"}), player.played);
}

// A product id too short to hold the "SPOT_" prefix gives an empty pair instead of a fault.
TEST(OrderNoticeTest, ShortProductIdsGiveAnEmptyPair) {
    EXPECT_EQ("USD/JPY", PairOfProductId("SPOT_USD/JPY"));
    for (const char* id : {"", "SPO", "SPOT_"})
        EXPECT_EQ("", PairOfProductId(id)) << id;
}

TEST_F(NoticeDispatchTest, SystemNotificationKindsEndTheLogin) {
    struct Case {
        const char* type;
        std::optional<std::string> text;
        int32_t lParam;
    };
    const Case cases[] = {
        {"reconnect", "サーバとの接続が無効になりました。再度ログインしてください。", 1},
        {"concurrentSocket",
         "サーバへの接続数（ユーザ数）が許容値を超えました。アプリを終了します。", 0},
        {"loginInfoExpired",
         "一定時間リクエストがなく、強制ログアウトが発生しました。アプリを終了します。", 0},
        {"concurrentLogin", "不正リクエストと検知しました。アプリを終了します。", 0},
        {"tooManyRequest",
         "同一ユーザによるリクエストが大量に滞留してしまいました。アプリを終了します。", 0},
        {"somethingNew", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        shell.ended.reset();
        notices.OnNotice(
            kxtest::NoticeMessage("system_notification", {}, {{"notificationType", c.type}}));
        ASSERT_TRUE(shell.ended) << c.type;
        EXPECT_EQ(std::string("system_notification.") + c.type, shell.ended->kind);
        EXPECT_EQ(c.text, shell.ended->text) << c.type;
        EXPECT_EQ(1, shell.ended->wParam);
        EXPECT_EQ(c.lParam, shell.ended->lParam) << c.type;
    }
    // The subject stands in for a missing notificationType; without either nothing happens.
    shell.ended.reset();
    notices.OnNotice(kxtest::NoticeMessage(
        "system_notification", {},
        {{kxl::VarendaVuzadiFxConstants::HEADER_FLDNAME_NOTICE_KEY, "concurrentLogin"}}));
    ASSERT_TRUE(shell.ended);
    EXPECT_EQ("system_notification.concurrentLogin", shell.ended->kind);
    shell.ended.reset();
    notices.OnNotice(kxtest::NoticeMessage("system_notification", {}));
    EXPECT_FALSE(shell.ended);
}
