// Not checks: draws the rate board for a person to look at (--gtest_also_run_disabled_tests,
// KX_RENDER_DIR names the folder of the pictures).

#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>

#include "KXBizManager/kit/BoardHostedPanel.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/screens/ScreenLoader.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "RateBoardTestSupport.h"

namespace {

using namespace boardtest;

// Two disabled tests save pictures of the board, the first of the two grid displays and the second
// of the panel display. Each combination of settings gets its own BoardFixture, so no board state
// carries over from one picture to the next. The theme is set on the shared theme manager before
// the board is made and again on the board after loading. A latest-price reply then fills the
// board, notices move some prices, and the message pump runs before the grab.
TEST(RateBoardRender, DISABLED_GridDisplaysInBothThemes) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    ASSERT_NE(dir, nullptr);
    kxtest::TestApp();
    // The fixture sets the same path, but the first theme change below runs before any fixture
    // exists.
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    kxtest::FakeMasterData master;
    AddProducts(master, {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY", "EUR/USD"});
    // The lookup hands back a const entry, so the cast is needed to plant a swap point. One is
    // positive and one negative; the other three products stay as the fake made them.
    const_cast<tagMASTER_INFO*>(master.FindProductInfo("SPOT_USD/JPY"))->swapPoint = "152.5";
    const_cast<tagMASTER_INFO*>(master.FindProductInfo("SPOT_EUR/JPY"))->swapPoint = "-20.123";
    // Two displays, two themes and four font entries give 16 pictures.
    for (int display : {1, 2}) {
        for (int theme : {0, 1}) {
            for (int font = 0; font < 4; ++font) {
                ThemeManager()->ChangeTheme(theme);
                ThemeManager()->ChangeThemeImage(theme);
                BoardFixture f("[DATA]\nSELBTN=" + std::to_string(display) +
                               "\nFontIdx=" + std::to_string(font) + "\n");
                f.host.show();
                f.Load();
                TestBoard& board = *f.board;
                board.ChangeTheme(theme);
                board.onReply(LatestPriceReply({{"USD/JPY", "150.123", "150.127"},
                                                {"EUR/JPY", "160.5", "160.6"},
                                                {"GBP/JPY", "190.25", "190.3"},
                                                {"AUD/JPY", "95.1", "95.2"},
                                                {"EUR/USD", "1.08505", "1.08512"}}),
                              board.requests[0], nullptr);
                // Against the reply, the USD/JPY bid rises from 150.123 to 150.130 and its ask
                // falls from 150.127 to 150.120.
                PriceFeed().Publish(PriceNotice("USD/JPY", "150.130", "150.120"));
                // The opposite moves: the bid falls from 160.5 to 160.4 and the ask rises from
                // 160.6 to 160.9.
                PriceFeed().Publish(PriceNotice("EUR/JPY", "160.4", "160.9"));
                // A trade notice as the channel writes it: the volume with its separators.
                kxl::RefCountedPtr<kxl::MappedMessage> trade(new kxl::MappedMessage());
                // Built by hand because PriceNotice only makes messages of type "price".
                trade->header().setMessageTypeId("tradeprice");
                // The first entry spells out the pair type because the loop takes the list's
                // element type from it; bare braces have none.
                for (const auto& [name, value] :
                     {std::pair<const char*, const char*>{"symbolCode", "USD/JPY"},
                      {"lastPrice", "150.125"},
                      {"volume", "2,081.00"},
                      {"diff", "0.125"}}) {
                    trade->setFieldValue(name, std::string(value));
                }
                PriceFeed().Publish(Message(trade.get()));
                // The condition is never true, so the pump uses its whole limit of 100 to deliver
                // what is pending before the grab.
                kxtest::PumpUntil([] { return false; }, 100);
                board.grab().save(QString("%1/board-display%2-theme%3-font%4.png")
                                      .arg(dir)
                                      .arg(display)
                                      .arg(theme)
                                      .arg(font));
            }
        }
    }
}

}  // namespace

namespace {

TEST(RateBoardRender, DISABLED_PanelDisplayInBothThemes) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    ASSERT_NE(dir, nullptr);
    kxtest::TestApp();
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    // The panels use the master data manager; made first, the fake's products stay the ones
    // the helpers read.
    MasterManager();
    kxtest::FakeMasterData master;
    // CNY/JPY sits in the middle of the list and gets no panel, so these eight products give the
    // seven panels expected below.
    AddProducts(master, {"USD/JPY", "EUR/JPY", "CNY/JPY", "GBP/JPY", "AUD/JPY", "NZD/JPY",
                         "CAD/JPY", "EUR/USD"});
    // One loader for both pictures: it outlives the boards and their panels.
    ScreenLoader loader(std::string(KX_DIST_DIR) + "/Screen");
    for (int theme : {0, 1}) {
        for (int font = 0; font < 4; ++font) {
            ThemeManager()->ChangeTheme(theme);
            ThemeManager()->ChangeThemeImage(theme);
            BoardFixture f("[DATA]\nSELBTN=3\nFontIdx=" + std::to_string(font) + "\n");
            // The loader has to be in place before Load, which reads SELBTN=3 and brings up the
            // panels.
            f.board->SetPanelLoader(&loader);
            f.host.show();
            f.Load();
            TestBoard& board = *f.board;
            board.ChangeTheme(theme);
            board.onReply(LatestPriceReply({{"USD/JPY", "150.123", "150.127"},
                                            {"EUR/JPY", "160.5", "160.6"},
                                            {"GBP/JPY", "190.25", "190.3"},
                                            {"AUD/JPY", "95.1", "95.2"},
                                            {"NZD/JPY", "88.1", "88.2"},
                                            {"CAD/JPY", "108.1", "108.2"},
                                            {"EUR/USD", "1.08505", "1.08512"}}),
                          board.requests.back(), nullptr);
            // A rise and a fall, so the panels show every direction picture.
            PriceFeed().Publish(PriceNotice("USD/JPY", "150.130", "150.120"));
            PriceFeed().Publish(PriceNotice("EUR/JPY", "160.4", "160.9"));
            kxtest::PumpUntil([] { return false; }, 100);
            EXPECT_EQ(board.Panels().size(), 7u);
            // Message boxes are recorded by the fixture, so a library that fails to load would go
            // unnoticed; its text becomes a test failure here, and the picture is still saved.
            for (const auto& shown : f.boxes.shown()) {
                ADD_FAILURE() << shown.request.text;
            }
            board.grab().save(
                QString("%1/board-panels-theme%2-font%3.png").arg(dir).arg(theme).arg(font));
        }
    }
}

}  // namespace
