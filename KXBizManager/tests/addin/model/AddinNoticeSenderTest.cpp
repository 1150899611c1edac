/*
 * Checks the path from a manager event to an add-in window. The sender turns link data, price
 * messages and session statuses into WM_RSS_NOTICE messages, with price records also going to the
 * real shared area, and the process channel delivers them to the window registered in
 * RssNoticeWindows. The window sees them while the event loop runs, so the test sends a batch,
 * pumps until enough have arrived and compares the whole list in order.
 */
#include "KXBizManager/addin/AddinNoticeSender.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kxtest/FakeMasterData.h"
#include "kxtest/FunctionRef.h"
#include "kxtest/TempDir.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using Notice = std::pair<platform::WParam, platform::LParam>;

// Runs the event loop until done() holds; false after ten seconds.
bool PumpUntil(kxtest::FunctionRef<bool()> done) {
    return platform::RunEventLoopUntil(done, std::chrono::seconds(10));
}

kxl::MappedMessage PriceNotice(const char* topic, const char* last) {
    kxl::MappedMessage notice;
    notice.header().setMessageTypeId(topic);
    notice.setFieldValue("symbolCode", std::string("USD/JPY"));
    notice.setFieldValue("bidPrice", std::string("150.1"));
    notice.setFieldValue("askPrice", std::string("150.2"));
    notice.setFieldValue("lastPrice", std::string(last));
    return notice;
}

// Notices reach an add-in window through the process channel: data changes in order, price
// records readable in the real area while the window handles the notice.
TEST(AddinNoticeSender, WindowsReceiveTheNoticesOfEachSource) {
    kxtest::TempDir folder;
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    {
        int argc = 1;
        char arg0[] = "KXBizManager-base-tests";
        // Qt keeps referring to argc and argv as long as the application object lives, so both are
        // locals declared before it.
        char* argv[] = {arg0, nullptr};
        QCoreApplication app(argc, argv);
        platform::QtMessagePump pump;
        kxtest::FakeMasterData master;
        master.Add("USD/JPY", 3, 10000);
        auto areas = RssSharedAreas::Create();
        ASSERT_NE(areas->real(), nullptr);
        platform::IpcError error;
        auto channel = platform::IpcWindowChannel::Open(&error);
        ASSERT_TRUE(channel) << error.text;

        std::vector<Notice> received;
        std::vector<std::string> recordPairs;
        platform::MessageWindow window([&](platform::Message& m) -> platform::MessageResult {
            if (m.message == WM_RSS_NOTICE) {
                received.emplace_back(m.wParam, m.lParam);
                if (m.wParam == RSS_NOTICE_PRICE) {
                    // The pair is the first 8 bytes of the area; the next price record overwrites
                    // the same place.
                    recordPairs.push_back(
                        GetRssText(reinterpret_cast<const char*>(areas->real()->data()), 8));
                }
            }
            return 0;
        });
        RssNoticeWindows windows(channel.get());
        windows.add(channel->handleOf(window.handle()));
        RssNoticeSender sender(windows, areas->real());

        // With its first flag set, the position item announces both 1 and 2.
        sender.onLinkData("LINK_POSITION_INFO_REAL", true, true);
        sender.onLinkData("LINK_RESERVE_INFO_REAL", false, false);  // no position list yet
        sender.onLinkData("LINK_ORDER_INFO_REAL", false, false);
        ASSERT_TRUE(PumpUntil([&] { return received.size() >= 3; }));
        EXPECT_EQ(received, (std::vector<Notice>{{0, 1}, {0, 2}, {0, 0}}));

        received.clear();
        EXPECT_TRUE(sender.onPriceNotice(PriceNotice("price", "")));
        // A trade price of 0 and an unknown topic are refused and send nothing. The three expected
        // messages come from the two accepted prices and the session statuses, which together give
        // just (3, 27).
        EXPECT_FALSE(sender.onPriceNotice(PriceNotice("tradeprice", "0")));
        EXPECT_TRUE(sender.onPriceNotice(PriceNotice("tradeprice", "150.15")));
        EXPECT_FALSE(sender.onPriceNotice(PriceNotice("other", "1")));
        sender.onTradingSessionStatus("11");
        sender.onTradingSessionStatus("12");
        ASSERT_TRUE(PumpUntil([&] { return received.size() >= 3; }));
        EXPECT_EQ(received, (std::vector<Notice>{{1, 1}, {1, 0}, {3, 27}}));
        EXPECT_EQ(recordPairs, (std::vector<std::string>{"USD/JPY", "USD/JPY"}));

        RssNoticeSender withoutArea(windows, nullptr);
        // Without a real area there is nowhere to put the record, so the price is refused.
        EXPECT_FALSE(withoutArea.onPriceNotice(PriceNotice("price", "")));
    }
    ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
