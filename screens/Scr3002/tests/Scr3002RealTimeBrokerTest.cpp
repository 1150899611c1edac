// Real time and the ends of a load against the simulated broker: the feed's records move the
// newest bar or roll a new one, a tick chart fills its view with its first ticks, every end of a
// load gives the inputs back, the chart server's notices and a dropped feed connection.

#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstdlib>

#include "ChartEngineEx/series/CDataCell.h"
#include "ChartScreenOnBroker.h"

namespace {

using scr3002test::ChartScreenOnBroker;
using namespace std::chrono_literals;

class ChartRealTimeOnBroker : public ChartScreenOnBroker {
protected:
    void SetUp() override { Start(true); }
    bool WaitRealData() {
        return loop_.runUntil([&] { return form_->RealReceived() && form_->AppliedRealData() > 0; },
                              15s);
    }
    // The newest close of the price series, as the chart draws it.
    int32_t NewestClose() {
        CDataCell* cell = form_->Chart().GetDataCell(form_->PriceSeries());
        return cell != nullptr && cell->GetCloseData() != nullptr
                   ? cell->GetCloseData()[cell->GetFeedBlankCnt()]
                   : -1;
    }
};

// A daily chart's newest bar takes the feed's prices as they move.
TEST_F(ChartRealTimeOnBroker, DailyNewestBarFollowsTheFeed) {
    ASSERT_TRUE(Load(101));
    ASSERT_TRUE(WaitRealData());
    const int32_t bars = form_->Chart().MainTimeDataCell_GetDataCnt();
    // The broker's next price step starts from 151.234, which travels as "151234": times 100,
    // exact.
    Admin("price", R"({"product": "USD/JPY", "bid": "151.234"})");
    Admin("step", R"({"seconds": 1})");
    ASSERT_TRUE(
        loop_.runUntil([&] { return std::abs(form_->LastClose() - 15123400) < 100000; }, 15s))
        << form_->LastClose();
    EXPECT_EQ(form_->LastClose(), NewestClose());
    EXPECT_EQ(bars, form_->Chart().MainTimeDataCell_GetDataCnt());
}

// A five-minute chart opens a new bar when the clock passes the bar's end.
TEST_F(ChartRealTimeOnBroker, FiveMinuteBarRollsOver) {
    ASSERT_TRUE(Load(5));
    ASSERT_GT(form_->HeldBars(), 0);
    const int32_t before = form_->Chart().MainTimeDataCell_GetDataCnt();
    Admin("step", R"({"seconds": 300})");
    ASSERT_TRUE(
        loop_.runUntil([&] { return form_->Chart().MainTimeDataCell_GetDataCnt() > before; }, 20s))
        << before;
    EXPECT_EQ(form_->LastClose(), NewestClose());
}

// A tick chart draws no history: its first tick makes a chart of one bar and the display count
// follows each new tick until the view holds 21.
TEST_F(ChartRealTimeOnBroker, TickChartGrowsItsDisplayCountWithTheFirstTicks) {
    ASSERT_TRUE(Load(200));
    EXPECT_TRUE(InputsEnabled());
    Admin("step", R"({"seconds": 5})");
    ASSERT_TRUE(loop_.runUntil([&] { return form_->DisplayCount() >= 5; }, 15s))
        << form_->DisplayCount();
    EXPECT_EQ(form_->DisplayCount(), form_->CountEdit()->text().toInt());
    Admin("step", R"({"seconds": 40})");
    ASSERT_TRUE(loop_.runUntil([&] { return form_->AppliedRealData() >= 40; }, 15s));
    Settle(300ms);
    EXPECT_EQ(21, form_->DisplayCount());
    EXPECT_EQ("21", form_->CountEdit()->text().toStdString());
}

// Every end of a load gives the inputs back: data, no data, an HTTP error, a time-out. A failed
// transfer reaches the form because it is a registered chart listener; it shows "99994".
TEST_F(ChartRealTimeOnBroker, InputsComeBackAfterEveryEndOfALoad) {
    struct Case {
        const char* mode;
        int32_t data;
        bool message;  // the "99994" text is shown
    };
    const Case cases[] = {{"", 101, false},   {"empty", 101, false}, {"empty", 1, false},
                          {"500", 101, true}, {"404", 1, true},      {"", 200, false}};
    const std::string text = MasterManager()->GetErrorMessage("99994");
    ASSERT_FALSE(text.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.data));
        Admin("chart-history", std::string(R"({"code": "", "mode": ")") + c.mode + "\"}");
        const size_t boxes = Boxes().size();
        form_->SetChartData(c.data);
        EXPECT_FALSE(InputsEnabled());
        ASSERT_TRUE(WaitLoaded());
        EXPECT_TRUE(InputsEnabled());
        EXPECT_EQ(c.message ? boxes + 1 : boxes, Boxes().size());
        if (c.message) {
            EXPECT_EQ(text, Boxes().back());
        }
    }
    Admin("chart-history", R"({"code": "", "mode": ""})");
}

// "ERR00201" before the first real-time record shows the "99994" text; once records flow it is
// silent.
TEST_F(ChartRealTimeOnBroker, Err00201IsShownOnlyBeforeTheFirstRecord) {
    // "ERR00203" is never shown.
    Admin("chart-error", R"({"infoNum": "ERR00203"})");
    Settle(500ms);
    EXPECT_TRUE(Boxes().empty());
    Admin("chart-error", R"({"infoNum": "ERR00201"})");
    ASSERT_TRUE(loop_.runUntil([&] { return !Boxes().empty(); }, 10s));
    EXPECT_EQ(MasterManager()->GetErrorMessage("99994"), Boxes().back());
    ASSERT_TRUE(Load(101));
    ASSERT_TRUE(WaitRealData());
    const size_t boxes = Boxes().size();
    Admin("chart-error", R"({"infoNum": "ERR00201"})");
    Settle(800ms);
    EXPECT_EQ(boxes, Boxes().size());
}

// A feed connection cut without a word: the service reconnects and the chart reloads, with real
// time running again.
TEST_F(ChartRealTimeOnBroker, ChartDropReloadsAfterTheReconnect) {
    ASSERT_TRUE(Load(101));
    ASSERT_TRUE(WaitRealData());
    const size_t loads = form_->SentPages().size();
    Admin("chart-drop", "{}");
    ASSERT_TRUE(loop_.runUntil(
        [&] { return form_->SentPages().size() > loads && !form_->IsLoading(); }, 20s));
    ASSERT_TRUE(WaitRealData());
    EXPECT_FALSE(form_->RealCode().empty());
    EXPECT_TRUE(InputsEnabled());
    // The new subscription's records reach the form once each.
    for (const char* type : {"211", "241"}) {
        const auto listeners =
            Service()->getChartNoticeListenersForMessage(type, form_->RealCode());
        EXPECT_EQ(1, std::count(listeners.begin(), listeners.end(),
                                static_cast<kxl::ChartNoticeMessageListener*>(form_)))
            << type;
    }
}

// A feed that goes silent with its connection open (no heartbeat, no record): from the first
// heartbeat it owes (every 200 ms here) the chart says its prices are not current, and the notice
// goes when the feed speaks again, long before the service's own heartbeat check would end the
// connection.
class ChartSilenceOnBroker : public ChartScreenOnBroker {
protected:
    void SetUp() override {
        Admin("chart-heartbeat", R"({"seconds": 0.2})");
        Start(true);
    }
};

TEST_F(ChartSilenceOnBroker, ASilentFeedShowsTheChartNotCurrentUntilItSpeaks) {
    ASSERT_TRUE(Load(101));
    ASSERT_TRUE(loop_.runUntil([&] { return form_->RealReceived(); }, 15s));
    Settle(1000ms);  // a few heartbeats: the feed's interval is known
    const auto shown = [&] {
        return form_->NotCurrentNotice() != nullptr && form_->NotCurrentNotice()->isVisible();
    };
    EXPECT_FALSE(shown());
    Admin("chart-silence", R"({"on": true})");
    ASSERT_TRUE(loop_.runUntil(shown, 15s));
    EXPECT_EQ(Scr3002Form::kDataNotCurrentText, form_->NotCurrentNotice()->text().toStdString());
    if (const char* dir = std::getenv("KX_RENDER_DIR")) {
        for (int theme : {0, 1}) {
            ThemeManager()->ChangeTheme(theme);
            form_->ChangeTheme(theme);
            Settle(300ms);
            host_.grab().save(QString("%1/chart-not-current-theme%2.png").arg(dir).arg(theme));
        }
    }
    Admin("chart-silence", R"({"on": false})");
    ASSERT_TRUE(loop_.runUntil([&] { return !shown(); }, 15s));
    EXPECT_TRUE(Service()->connected());
}

// A history request the broker never answers ends at the chart service's time-out: the "99994"
// text, and the inputs come back.
class ChartTimeoutOnBroker : public ChartScreenOnBroker {
protected:
    void SetUp() override {
        requestTimeout_ = "2";
        Start(false);
    }
};

TEST_F(ChartTimeoutOnBroker, InputsComeBackAfterATimeOut) {
    Admin("chart-history", R"({"code": "", "mode": "hang"})");
    form_->SetChartData(101);
    EXPECT_FALSE(InputsEnabled());
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(InputsEnabled());
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ(MasterManager()->GetErrorMessage("99994"), Boxes().back());
}

}  // namespace
