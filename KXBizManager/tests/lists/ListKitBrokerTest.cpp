// The list kit's paged search against the simulated broker: the pages the broker serves for
// 0, 2,000 and 2,500 orders, and a search started while an older one is still paging.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/kit/PagedListSearch.h"
#include "kxtest/Messages.h"
#include "kxtest/SimBroker.h"
#include "master/MasterDataBrokerFixture.h"
#include "platform/core/MessageWindow.h"
#include "tradeagent-api/ListData.h"

namespace listkitbrokertest {

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;
constexpr const char* kOrders = "reference/GetOrderList";

// A list screen's request side: its window and the search's results.
class ListScreen : public CVodavoZeverWnd {
public:
    ListScreen()
        : search(PagedListChannel::Of(*this),
                 {.onPage =
                      [this](const MessagePtr& reply, bool first) {
                          if (first)
                              rows.clear();
                          pages.push_back(GetStringValue(reply, "pageNo", true));
                          const auto list = reply->getFieldValue("orderList");
                          for (int32_t i = 0; list && i < list->asList().getCount(); ++i)
                              rows.push_back(GetStringValue(
                                  list->asList().getElement(i)->asRecord(), "productId", true));
                      },
                  .onDone = [this] { ++done; },
                  .onFailed =
                      [this](const ReplyOutcome& outcome) {
                          failures.push_back(outcome.code + " " + outcome.text);
                          failureKinds.push_back(outcome.kind);
                      }}) {}
    platform::WindowHandle GetOwnWindowHandle() const override { return window.handle(); }

    void Search(const kxtest::MessageFields& fields = {}) {
        pages.clear();
        search.Start(kxtest::RequestMessage(kOrders, fields));
    }

    platform::MessageWindow window{[](platform::Message&) { return platform::MessageResult(0); }};
    std::vector<std::string> pages;  // the pageNo of each page the screen was given
    std::vector<std::string> rows;   // the productId of each row of the current search
    std::vector<std::string> failures;
    std::vector<ReplyKind> failureKinds;
    int done = 0;
    PagedListSearch search;
};

class ListKitBrokerTest : public masterdatatest::MasterDataBrokerTest {
protected:
    void AddOrders(int count, const char* product = "USD/JPY") {
        std::string failure;
        broker_->Admin("bulk",
                       std::string(R"({"loginId": "tr01", "kind": "orders", "count": )") +
                           std::to_string(count) + R"(, "product": ")" + product + R"("})",
                       &failure);
        ASSERT_EQ("", failure);
    }
    // Searches and waits (bounded) for the series to end.
    void SearchAll(ListScreen& screen) {
        const int before = screen.done;
        screen.Search();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return screen.done > before; }, 15000))
            << "pages so far: " << screen.pages.size();
    }
};

TEST_F(ListKitBrokerTest, TheBrokersOrdersComeInTheirPages) {
    ListScreen screen;
    struct Step {
        int add;  // orders added before the search
        std::vector<std::string> pages;
        std::size_t rows;
    };
    const Step steps[] = {
        {0, {"0"}, 0},
        {2000, {"0", "1"}, 2000},
        {500, {"0", "1", "2"}, 2500},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.rows);
        if (step.add > 0) {
            ASSERT_NO_FATAL_FAILURE(AddOrders(step.add));
        }
        const std::size_t asked = broker_->RequestedPages(kOrders).size();
        ASSERT_NO_FATAL_FAILURE(SearchAll(screen));
        EXPECT_EQ(step.pages, screen.pages);
        EXPECT_EQ(step.rows, screen.rows.size());
        const std::vector<std::string> recorded = broker_->RequestedPages(kOrders);
        EXPECT_EQ(step.pages, std::vector<std::string>(recorded.begin() + asked, recorded.end()));
    }
    EXPECT_TRUE(screen.failures.empty());
}

// Guards: rows of an older search mixed into a newer one's list, and the older series going on
// paging after the user searched again.
TEST_F(ListKitBrokerTest, ASearchStartedWhilePagingShowsOnlyItsOwnRows) {
    ASSERT_NO_FATAL_FAILURE(AddOrders(2500));
    ASSERT_NO_FATAL_FAILURE(AddOrders(3, "EUR/JPY"));
    ListScreen screen;
    screen.Search();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !screen.pages.empty(); }, 15000));
    ASSERT_EQ(1000u, screen.rows.size());
    screen.Search({{"productId", "SPOT_EUR/JPY"}});
    ASSERT_TRUE(kxtest::PumpUntil([&] { return screen.done > 0; }, 15000));
    kxtest::PumpUntil([] { return false; }, 1500);  // room for a stray page of the older search

    EXPECT_EQ(std::vector<std::string>{"0"}, screen.pages);
    EXPECT_EQ(std::vector<std::string>(3, "SPOT_EUR/JPY"), screen.rows);
    EXPECT_EQ(1, screen.done);
    EXPECT_TRUE(screen.failures.empty());
    // The older search asked for no page after its first, or was dropped if it did.
    const std::vector<std::string> recorded = broker_->RequestedPages(kOrders);
    EXPECT_LE(recorded.size(), 3u);
}

// Guards: the search followed the page number the reply names, so a peer that sends none, or
// "0" on every page, was asked for page 1 for ever (a request every 0.6 s while the screen stayed
// open) and each reply's rows were added again. The broker's own pages of 1,500 orders, with the
// page number taken out of each reply or set to "0".
TEST_F(ListKitBrokerTest, APageNumberTheReplyLacksOrEchoesEndsTheSeries) {
    ASSERT_NO_FATAL_FAILURE(AddOrders(1500));
    struct Case {
        const char* edit;  // what the broker's replies carry as "pageNo"
        std::vector<std::string> asked;
        std::size_t rows;
        int done;
        std::vector<ReplyKind> failures;
    };
    const Case cases[] = {
        {R"({"pageNo": null})", {"0", "1"}, 1500, 1, {}},
        {R"({"pageNo": "0"})", {"0", "1"}, 1000, 0, {ReplyKind::Timeout}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        std::string failure;
        ASSERT_NE("", broker_->Admin("script",
                                     std::string(R"({"replies": {")") + kOrders +
                                         R"(": [{"simulate": true, "edit": )" + c.edit + "}]}}",
                                     &failure))
            << failure;
        ListScreen screen;
        const std::size_t before = broker_->RequestedPages(kOrders).size();
        screen.Search();
        ASSERT_TRUE(
            kxtest::PumpUntil([&] { return screen.done > 0 || !screen.failures.empty(); }, 15000))
            << "requests: " << broker_->RequestedPages(kOrders).size() - before;
        kxtest::PumpUntil([] { return false; }, 1500);  // room for a request that should not go
        const std::vector<std::string> recorded = broker_->RequestedPages(kOrders);
        EXPECT_EQ(c.asked, std::vector<std::string>(recorded.begin() + before, recorded.end()));
        EXPECT_EQ(c.rows, screen.rows.size()) << "no page's rows twice";
        EXPECT_EQ(c.done, screen.done);
        EXPECT_EQ(c.failures, screen.failureKinds);
        EXPECT_FALSE(screen.search.IsRunning());
    }
}

}  // namespace listkitbrokertest
