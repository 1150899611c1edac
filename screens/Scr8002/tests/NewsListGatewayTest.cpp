// The news list's gateway source against the simulated broker: pages, the one fill after the
// last page, how rows show, the article hand-over, the refresh and its end, errors, and a
// refresh that starts while the pages of an earlier request still arrive.

#include <QHeaderView>

#include "NewsListFixture.h"
#include "kxtest/TextShape.h"

namespace newstest {
namespace {

constexpr const char* kListPath = "news/GetNx24NewsList";

// Adds news to the broker until the gateway's list holds total items.
void BulkNews(const kxtest::SimBrokerInstall& broker, std::size_t count) {
    if (count == 0)
        return;
    std::string failure;
    ASSERT_NE("", broker.Admin("bulk",
                               R"({"loginId": "tr01", "kind": "news", "count": )" +
                                   std::to_string(count) + "}",
                               &failure))
        << failure;
}

TEST_F(NewsListTest, PagesAreFetchedInTurnAndTheGridIsFilledOnceAfterTheLast) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    ASSERT_TRUE(WaitForFills(1));
    const std::size_t base = form_->GatewayItems().size();
    ASSERT_GT(base, 0u);
    EXPECT_EQ((std::vector<std::string>{"0"}), broker_->RequestedPages(kListPath));

    const struct {
        std::size_t total;
        std::vector<std::string> pages;
    } cases[] = {
        {2000, {"0", "1"}},
        {2500, {"0", "1", "2"}},
    };
    int32_t fills = form_->FillCount();
    std::size_t asked = broker_->RequestedPages(kListPath).size();
    std::size_t shown = base;
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(BulkNews(*broker_, c.total - shown));
        shown = c.total;
        ASSERT_NO_FATAL_FAILURE(TickRefresh());
        ASSERT_TRUE(WaitForFills(fills + 1)) << c.total;
        ++fills;
        const std::vector<std::string> pages = broker_->RequestedPages(kListPath);
        EXPECT_EQ(c.pages,
                  std::vector<std::string>(pages.begin() + static_cast<long>(asked), pages.end()))
            << c.total;
        asked = pages.size();
        // Filled once, with every item, newest first.
        EXPECT_EQ(fills, form_->FillCount());
        EXPECT_EQ(c.total, form_->GatewayItems().size());
        EXPECT_EQ(static_cast<int>(c.total), Grid().GetDataCount(0));
        for (uint32_t row = 0; row + 1 < 40; ++row)
            EXPECT_GE(Cell(row, 0), Cell(row + 1, 0)) << row;
        EXPECT_TRUE(form_->IsRefreshRunning());
    }
    // Fourteen-digit stamps with "/" and ":", the one category, the key column never shown.
    for (uint32_t row : {0u, 1u, 2499u}) {
        EXPECT_TRUE(kxtest::HasShape(Cell(row, 0), "####/##/## ##:##:##")) << Cell(row, 0);
        EXPECT_EQ("DOd24ニュース", Cell(row, 1));
        EXPECT_FALSE(Cell(row, 3).empty());
    }
    EXPECT_EQ(0, Grid().core().shownColWidth(4));
}

class ScriptedNewsList : public NewsListTest {
protected:
    std::string GatewayScript() const override {
        // A list of one page with a short and a long stamp, then the simulation.
        return R"({"replies": {"news/GetNx24NewsList": [
            {"body": {"pageNo": "0", "pageSize": "1000", "totalCount": "3", "nx24NewsList": [
                {"newsId": "S1", "newsTimestamp": "2024030408300", "newsTitle": "short"},
                {"newsId": "S2", "newsTimestamp": "20240304083001", "newsTitle": "long"},
                {"newsId": "", "newsTimestamp": "20240101000000", "newsTitle": "no key"}]}},
            {"simulate": true}]}})";
    }
};

TEST_F(ScriptedNewsList, ShortStampsShowAsReceivedAndAKeylessRowOpensNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    ASSERT_TRUE(WaitForFills(1));
    ASSERT_EQ(3, Grid().GetDataCount(0));
    // Newest first, as the grid sorts the dates.
    EXPECT_EQ("2024/03/04 08:30:01", Cell(0, 0));
    EXPECT_EQ("2024/01/01 00:00:00", Cell(1, 0));
    EXPECT_EQ("2024030408300", Cell(2, 0));
    EXPECT_EQ("short", Cell(2, 2));
    ASSERT_EQ("", Cell(1, 3));
    ASSERT_NO_FATAL_FAILURE(DoubleClickRow(1));
    kxtest::PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(broker_->Requests("news/GetNx24NewsByNewsId").empty());
    EXPECT_TRUE(opened_.empty());
}

class EmptyNewsList : public NewsListTest {
protected:
    std::string GatewayScript() const override {
        return R"({"replies": {"news/GetNx24NewsList": [{"body": {"pageNo": "0",
            "pageSize": "1000", "totalCount": "0", "nx24NewsList": []}}]}})";
    }
};

TEST_F(EmptyNewsList, NoNewsIsOnePageAndAnEmptyGrid) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    // The list is complete when its refresh starts.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->IsRefreshRunning(); }, 15000));
    EXPECT_EQ((std::vector<std::string>{"0"}), broker_->RequestedPages(kListPath));
    EXPECT_TRUE(form_->GatewayItems().empty());
    for (int row = 0; row < Grid().GetDataCount(0); ++row)
        EXPECT_EQ("", Cell(static_cast<uint32_t>(row), 2));
    EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(NewsListTest, ADoubleClickHandsTheArticleToTheViewer) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    ASSERT_TRUE(WaitForFills(1));
    const std::string key = Cell(0, 3);
    ASSERT_NO_FATAL_FAILURE(DoubleClickRow(0));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 15000));
    ASSERT_EQ(1u, opened_.size());
    EXPECT_EQ("8004", opened_[0].screenNo);
    EXPECT_EQ("LINK_NEWSUPDATE_INFO", opened_[0].parameter);
    ASSERT_TRUE(opened_[0].handedOver);
    const CNewsInfo& article = opened_[0].article;
    EXPECT_EQ("", article.key);
    EXPECT_EQ(Cell(0, 0), article.dateTime);
    EXPECT_EQ("DOd24ニュース", article.category);
    EXPECT_EQ(Cell(0, 2), article.title);
    EXPECT_FALSE(article.body.empty());
    const std::vector<std::string> asked = broker_->Requests("news/GetNx24NewsByNewsId");
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(key, kxtest::JsonText(asked[0], "newsId"));
    // Nothing of the opener's stack is left under the key.
    void* left = reinterpret_cast<void*>(1);
    DataLinkManager()->GetLinkDataItemPtr("LINK_NEWSUPDATE_INFO", left);
    EXPECT_EQ(nullptr, left);
}

TEST_F(NewsListTest, TheRefreshIsDueEveryThreeMinutesUntilTheSessionIsLost) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    EXPECT_FALSE(form_->IsRefreshRunning()) << "no refresh before the first list";
    ASSERT_TRUE(WaitForFills(1));
    ASSERT_TRUE(form_->IsRefreshRunning());
    // On the queue's clock: the list's only timer, every 180 s, next due 180 s after the list
    // came.
    const auto now = platform::MessageQueue::Clock::now();
    EXPECT_EQ(1u, platform::MessageQueue::ui().timerCount(form_->RefreshTimerWindow()));
    const auto schedule = platform::MessageQueue::ui().timerSchedule(form_->RefreshTimerWindow(),
                                                                     form_->RefreshTimerId());
    ASSERT_TRUE(schedule.has_value());
    EXPECT_EQ(std::chrono::milliseconds(180000), schedule->interval);
    EXPECT_GT(schedule->due, now + std::chrono::seconds(170));
    EXPECT_LE(schedule->due, now + std::chrono::seconds(180));

    ASSERT_NO_FATAL_FAILURE(TickRefresh());
    ASSERT_TRUE(WaitForFills(2));
    EXPECT_EQ((std::vector<std::string>{"0", "0"}), broker_->RequestedPages(kListPath));

    // The main window drops the connection: the list stops refreshing.
    DataLinkManager()->FireLinkDataEvent(mainWindow_.handle(), "LINK_RELOGIN_EVENT", nullptr);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !form_->IsRefreshRunning(); }));
    EXPECT_EQ(0u, platform::MessageQueue::ui().timerCount(form_->RefreshTimerWindow()));
}

class SlowNewsList : public NewsListTest {
protected:
    std::string GatewayScript() const override {
        return R"({"replies": {"news/GetNx24NewsList": [{"simulate": true, "delay_ms": 1000}]}})";
    }
};

TEST_F(SlowNewsList, ARefreshWhilePagesStillArriveNeverMixesWithThem) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    ASSERT_TRUE(WaitForFills(1, 30000));
    const std::size_t base = form_->GatewayItems().size();
    ASSERT_NO_FATAL_FAILURE(BulkNews(*broker_, 2500 - base));
    ASSERT_NO_FATAL_FAILURE(TickRefresh());
    // Page "1" of that series is on its way when the next refresh starts.
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return broker_->RequestedPages(kListPath).size() >= 3; }, 30000));
    ASSERT_NO_FATAL_FAILURE(TickRefresh());
    ASSERT_TRUE(WaitForFills(2, 30000));
    // Let any page of the older series arrive.
    kxtest::PumpUntil([] { return false; }, 1200);
    EXPECT_EQ(2, form_->FillCount());
    EXPECT_EQ(2500u, form_->GatewayItems().size());
    EXPECT_EQ(2500, Grid().GetDataCount(0));
    std::set<std::string> keys;
    for (const CNewsInfo& item : form_->GatewayItems())
        keys.insert(item.key);
    EXPECT_EQ(2500u, keys.size()) << "an item came twice";
}

class FailingNewsList : public NewsListTest {
protected:
    std::string GatewayScript() const override {
        // Each answer comes long after the clicks that follow its request at once.
        return R"({"replies": {"news/GetNx24NewsList": [
            {"delay_ms": 2000, "status": "NG", "errors": [{"errorLevelType": "2",
             "errorCode": "XX-9990001", "errorMessage": "ニュースを取得できません"}]},
            {"simulate": true, "delay_ms": 2000}]}})";
    }
};

TEST_F(FailingNewsList, AnErrorShowsEvenWhileTheFeedIsShownAndAGoodListThenChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    // The user chooses the feed while the gateway's list is out.
    kxtest::MouseClick(form_->SourceButton(Scr8002Form::kSourceFeed), QPoint(10, 10));
    EXPECT_EQ(Scr8002Form::kSourceFeed, form_->GetSource());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !boxes_.shown().empty(); }, 15000));
    EXPECT_EQ((std::vector<std::string>{"ニュースを取得できません"}), Boxes());

    // A good list arriving now is not shown.
    const int32_t fills = form_->FillCount();
    kxtest::MouseClick(form_->SourceButton(Scr8002Form::kSourceGateway), QPoint(10, 10));
    kxtest::MouseClick(form_->SourceButton(Scr8002Form::kSourceFeed), QPoint(10, 10));
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return broker_->RequestedPages(kListPath).size() >= 2; }, 15000));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->PendingContinuations() == 0; }, 15000));
    EXPECT_TRUE(form_->GatewayItems().empty());
    EXPECT_EQ(fills, form_->FillCount());
    EXPECT_EQ(1u, boxes_.shown().size());
}

}  // namespace
}  // namespace newstest
