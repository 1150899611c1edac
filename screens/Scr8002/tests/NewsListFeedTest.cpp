// The news list's feed source against the news peer: which files are asked for, how the
// headline files merge refresh after refresh, the categories, switching sources, the article
// hand-over with a cancelled first request, file names that are never asked for, and the news
// service left without the list once it closes.

#include <set>

#include "KXCommonLib/theme/CThemeManager.h"
#include "NewsListFixture.h"

namespace newstest {
namespace {

std::string Item(const char* action, const char* ldate, const char* ltime, const char* refcd,
                 const char* headline, const char* filenm) {
    return std::string("<item action=\"") + action + "\" ldate=\"" + ldate + "\" ltime=\"" + ltime +
           "\" refcd=\"" + refcd + "\" headline=\"" + headline + "\" filenm=\"" + filenm + "\"/>";
}

class NewsFeedTest : public NewsListTest {
protected:
    void SetUp() override {
        NewsListTest::SetUp();
        if (HasFatalFailure())
            return;
        // Three days; the index lists them out of order.
        WriteFeedFile("index.xml",
                      "<newsindex>"
                      "<file updateDate=\"2026-12-14\" updateTime=\"18:00:00\">20261214</file>"
                      "<file updateDate=\"2026-12-15\" updateTime=\"10:00:00\">20261215</file>"
                      "<file updateDate=\"2026-12-13\" updateTime=\"23:00:00\">20261213</file>"
                      "</newsindex>");
        WriteFeedFile("index_20261213.xml",
                      "<headlines>" +
                          Item("add", "2026-12-13", "09:00:00", "1FX", "三日前", "D1.xml") +
                          "</headlines>");
        WriteFeedFile(
            "index_20261214.xml",
            "<headlines>" + Item("add", "2026-12-14", "09:00:00", "1GA0101", "市況A", "A.xml") +
                Item("del", "2026-12-14", "09:30:00", "1FX", "取消", "X.xml") +
                Item("add", "2026-12-14", "11:00:00", "0MM1", "金融B", "B.xml") +
                Item("add", "2026-12-14", "12:00:00", "../x", "外へ", "../x") + "</headlines>");
        WriteFeedFile(
            "index_20261215.xml",
            "<headlines>" + Item("add", "2026-12-15", "08:00:00", "1SQ9", "株式C", "C.xml") +
                Item("add", "2026-12-15", "08:30:00", "", "経済D", "a/b") +
                Item("add", "2026-12-15", "09:00:00", "1MM", "金融E", kSlowFile) + "</headlines>");
        for (const char* name : {"A", "B", "C", "E-slow"}) {
            WriteFeedFile(std::string(name) + ".xml", std::string("<news><headline>見出し") + name +
                                                          "</headline><comment>本文" + name +
                                                          "</comment></news>");
        }
        ASSERT_NO_FATAL_FAILURE(OpenScreen());
        ASSERT_TRUE(WaitForFills(1));
    }

    void ChooseFeed() {
        const int32_t fills = form_->FillCount();
        kxtest::MouseClick(form_->SourceButton(Scr8002Form::kSourceFeed), QPoint(10, 10));
        ASSERT_EQ(Scr8002Form::kSourceFeed, form_->GetSource());
        ASSERT_TRUE(WaitForFills(fills + 1))
            << kxtest::ReadFile(app_.file("news.jsonl")) << " pending "
            << form_->PendingFiles().size() << " boxes " << boxes_.shown().size();
    }
    std::vector<std::string> Column(uint32_t col) {
        std::vector<std::string> texts;
        for (int row = 0; row < Grid().GetDataCount(0); ++row)
            texts.push_back(Cell(static_cast<uint32_t>(row), col));
        return texts;
    }
};

TEST_F(NewsFeedTest, TheTwoNewestDaysFirstThenOnlyTheNewestOnARefresh) {
    ASSERT_NO_FATAL_FAILURE(ChooseFeed());
    // The index, then the two newest days' files, which travel side by side.
    std::vector<std::string> asked = FeedRequests();
    ASSERT_EQ(3u, asked.size());
    EXPECT_EQ("index.xml", asked[0]);
    EXPECT_EQ((std::set<std::string>{"index_20261215.xml", "index_20261214.xml"}),
              std::set<std::string>(asked.begin() + 1, asked.end()));
    // Newest first; only "add" elements; ldate with "/"; the category of each code.
    EXPECT_EQ((std::vector<std::string>{"金融E", "経済D", "株式C", "外へ", "金融B", "市況A"}),
              Column(2));
    EXPECT_EQ((std::vector<std::string>{"2026/12/15 09:00:00", "2026/12/15 08:30:00",
                                        "2026/12/15 08:00:00", "2026/12/14 12:00:00",
                                        "2026/12/14 11:00:00", "2026/12/14 09:00:00"}),
              Column(0));
    EXPECT_EQ((std::vector<std::string>{"金融市場", "金融経済", "株式", "金融経済", "金融市場",
                                        "市況ニュース"}),
              Column(1));
    EXPECT_TRUE(form_->IsRefreshRunning());
    EXPECT_TRUE(form_->PendingFiles().empty());

    // The day's file again, with a repeat, an older latecomer, one more at the newest stamp and
    // a newer one.
    WriteFeedFile("index_20261215.xml",
                  "<headlines>" + Item("add", "2026-12-15", "08:00:00", "1SQ9", "株式C", "C.xml") +
                      Item("add", "2026-12-15", "08:45:00", "1FX", "遅れ", "L.xml") +
                      Item("add", "2026-12-15", "09:00:00", "1MM", "金融E", kSlowFile) +
                      Item("add", "2026-12-15", "09:00:00", "1EN", "同時刻F", "F.xml") +
                      Item("add", "2026-12-15", "10:00:00", "1PT", "原油G", "G.xml") +
                      "</headlines>");
    ASSERT_NO_FATAL_FAILURE(TickRefresh());
    ASSERT_TRUE(WaitForFills(3));
    asked = FeedRequests();
    EXPECT_EQ((std::vector<std::string>{"index.xml", "index_20261215.xml"}),
              std::vector<std::string>(asked.begin() + 3, asked.end()));
    EXPECT_EQ(8u, form_->FeedItems().size());
    EXPECT_EQ("原油G", Cell(0, 2));
    EXPECT_EQ("原油", Cell(0, 1));
    const std::vector<std::string> titles = Column(2);
    EXPECT_EQ(1, std::count(titles.begin(), titles.end(), "同時刻F"));
    EXPECT_EQ(1, std::count(titles.begin(), titles.end(), "金融E"));
    EXPECT_EQ(0, std::count(titles.begin(), titles.end(), "遅れ"));
    // Nothing of the merged files is kept for the next merge.
    EXPECT_EQ(0u, form_->PendingHeadlineElements());

    // The same file once more adds nothing, whatever was shown at the newest stamp.
    ASSERT_NO_FATAL_FAILURE(TickRefresh());
    ASSERT_TRUE(WaitForFills(4));
    EXPECT_EQ(8u, form_->FeedItems().size());
}

// A day the index dates years ahead is not taken for the newest day, and an item dated so is
// not shown: they used to head the list for good, and the refresh then asked only for that day's
// file, so no later item ever came.
TEST_F(NewsFeedTest, AFileOrItemDatedYearsAheadNeverHoldsTheListBack) {
    WriteFeedFile("index.xml",
                  "<newsindex>"
                  "<file updateDate=\"2026-12-14\" updateTime=\"18:00:00\">20261214</file>"
                  "<file updateDate=\"6220-01-01\" updateTime=\"00:00:00\">62200101</file>"
                  "<file updateDate=\"2026-12-15\" updateTime=\"10:00:00\">20261215</file>"
                  "</newsindex>");
    const std::string farAhead = Item("add", "6220-01-01", "00:00:00", "1FX", "遠い先", "Z.xml");
    WriteFeedFile("index_62200101.xml", "<headlines>" + farAhead + "</headlines>");
    const std::string day15 = Item("add", "2026-12-15", "08:00:00", "1SQ9", "株式C", "C.xml") +
                              farAhead +
                              Item("add", "2026-12-15", "09:00:00", "1MM", "金融E", kSlowFile);
    WriteFeedFile("index_20261215.xml", "<headlines>" + day15 + "</headlines>");
    ASSERT_NO_FATAL_FAILURE(ChooseFeed());
    std::vector<std::string> asked = FeedRequests();
    ASSERT_EQ(3u, asked.size());
    EXPECT_EQ((std::set<std::string>{"index_20261215.xml", "index_20261214.xml"}),
              std::set<std::string>(asked.begin() + 1, asked.end()));
    EXPECT_EQ((std::vector<std::string>{"金融E", "株式C", "外へ", "金融B", "市況A"}), Column(2));

    // A new item of the newest day shows after the refresh, at the top.
    WriteFeedFile("index_20261215.xml",
                  "<headlines>" + day15 +
                      Item("add", "2026-12-15", "10:00:00", "1PT", "原油G", "G.xml") +
                      "</headlines>");
    ASSERT_NO_FATAL_FAILURE(TickRefresh());
    ASSERT_TRUE(WaitForFills(3));
    asked = FeedRequests();
    EXPECT_EQ((std::vector<std::string>{"index.xml", "index_20261215.xml"}),
              std::vector<std::string>(asked.begin() + 3, asked.end()));
    EXPECT_EQ("原油G", Cell(0, 2));
    EXPECT_EQ("2026/12/15 10:00:00", Cell(0, 0));
}

TEST_F(NewsFeedTest, SwitchingSourcesAndBackShowsTheFeedItemsAfterTheNextMerge) {
    ASSERT_NO_FATAL_FAILURE(ChooseFeed());
    ASSERT_EQ(6, Grid().GetDataCount(0));
    const int32_t fills = form_->FillCount();
    kxtest::MouseClick(form_->SourceButton(Scr8002Form::kSourceGateway), QPoint(10, 10));
    ASSERT_TRUE(WaitForFills(fills + 1));
    EXPECT_EQ("DOd24ニュース", Cell(0, 1));
    ASSERT_NO_FATAL_FAILURE(ChooseFeed());
    EXPECT_EQ(6, Grid().GetDataCount(0));
    EXPECT_EQ("金融E", Cell(0, 2));
}

TEST_F(NewsFeedTest, TwoQuickDoubleClicksHandOverOnlyTheSecondArticle) {
    ASSERT_NO_FATAL_FAILURE(ChooseFeed());
    // Row 0 "金融E" (its file held back by the peer), then row 4 "金融B" (B.xml).
    ASSERT_NO_FATAL_FAILURE(DoubleClickRow(0));
    ASSERT_NO_FATAL_FAILURE(DoubleClickRow(4));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 15000));
    kxtest::PumpUntil([] { return false; }, 600);
    std::string titles;
    for (const Opened& open : opened_)
        titles += open.article.title + " " + open.article.dateTime + "; ";
    ASSERT_EQ(1u, opened_.size()) << titles << kxtest::ReadFile(app_.file("news.jsonl"));
    EXPECT_EQ("8004", opened_[0].screenNo);
    ASSERT_TRUE(opened_[0].handedOver);
    EXPECT_EQ("見出しB", opened_[0].article.title);
    EXPECT_EQ("本文B", opened_[0].article.body);
    EXPECT_EQ("2026/12/14 11:00:00", opened_[0].article.dateTime);
    EXPECT_EQ("金融市場", opened_[0].article.category);
    EXPECT_EQ("", opened_[0].article.key);
}

TEST_F(NewsFeedTest, AFileNameThatIsNoPlainNameIsNeverAskedFor) {
    ASSERT_NO_FATAL_FAILURE(ChooseFeed());
    const std::size_t asked = FeedRequests().size();
    // Row 1 names "a/b", row 3 "../x".
    ASSERT_EQ("a/b", Cell(1, 3));
    ASSERT_EQ("../x", Cell(3, 3));
    ASSERT_NO_FATAL_FAILURE(DoubleClickRow(1));
    ASSERT_NO_FATAL_FAILURE(DoubleClickRow(3));
    kxtest::PumpUntil([] { return false; }, 600);
    EXPECT_EQ(asked, FeedRequests().size());
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(NewsFeedTest, ClosingTheListTakesItOffTheNewsService) {
    ASSERT_NO_FATAL_FAILURE(ChooseFeed());
    EXPECT_EQ(form_, dynamic_cast<Scr8002Form*>(News()->getNewsListener()));
    // A refresh is on its way when the list closes.
    ASSERT_NO_FATAL_FAILURE(TickRefresh());
    ASSERT_FALSE(form_->PendingFiles().empty());
    CloseScreen();
    EXPECT_EQ(nullptr, News()->getNewsListener());
    // What the service still hears goes nowhere.
    News()->asyncRequestMasterIndex(nullptr);
    kxtest::PumpUntil([] { return false; }, 600);
}

TEST_F(NewsFeedTest, PicturesOfBothSourcesInBothThemes) {
    const auto shoot = [&](const char* source) {
        for (int32_t theme : {0, 1}) {
            SCOPED_TRACE(std::string(source) + " theme " + std::to_string(theme));
            ThemeManager()->ChangeTheme(theme);
            ThemeManager()->ChangeThemeImage(theme);
            form_->ChangeTheme(theme);
            kxtest::PumpUntil([] { return false; }, 50);
            const QImage shot = form_->grab().toImage();
            // The form's background beside the source buttons, in the theme's colour.
            const platform::ui::ColorRef back = ThemeManager()->GetColor(11, theme);
            EXPECT_EQ(QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF),
                      shot.pixelColor(form_->width() - 4, 10));
            if (const char* dir = std::getenv("KX_RENDER_DIR"))
                shot.save(QString("%1/news-list-%2-theme%3.png").arg(dir, source).arg(theme));
        }
        ThemeManager()->ChangeTheme(0);
        ThemeManager()->ChangeThemeImage(0);
        form_->ChangeTheme(0);
    };
    shoot("gateway");
    ASSERT_NO_FATAL_FAILURE(ChooseFeed());
    shoot("feed");
}

}  // namespace
}  // namespace newstest
