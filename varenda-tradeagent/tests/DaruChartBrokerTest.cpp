// The chart-data service against the simulated broker (testing/peers/sim_broker.py): history files
// over HTTPS verified against the install's authority, and the real-time feed of the same market
// that the broker's clock steps.

#include <gtest/gtest.h>

#include <set>

#include "ChartFeedTestSupport.h"
#include "kxtest/SimBroker.h"
#include "platform/core/MessageWindow.h"
#include "tradeagent-api/SimplePropertySet.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverMessage.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/DaruChartMessageUtil.h"
#include "varenda-tradeagent/DaruChartService.h"
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"

using namespace std::chrono_literals;

namespace {

// One bar in comparable form. History bars leave type empty, and real-time bars put the current
// volume in volume. The defaulted tail lets a test build a Bar from four values when it needs no
// more than Moment.
struct Bar {
    std::string type, period, date, time, open = {}, close = {}, volume = {};
};

// A field as read, without the padding the fixed-width records give it.
std::string Trimmed(std::string text) {
    // For a text of spaces alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Keeps every history record and every real-time record it receives.
class BarListener : public kxtest::RecordingChartListener {
public:
    void onHistoricalDataReceived(
        kxl::ChartService* service,
        std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>>& records,
        const std::string& requestCode, const std::string& period, const std::string& suffix,
        void* user) override {
        std::vector<Bar> page;
        for (const auto& r : records)
            page.push_back({"", r->getPeriodType(), r->getDataDate(), r->getDataTime(),
                            Trimmed(r->getOpenPrice()), Trimmed(r->getClosePrice()),
                            Trimmed(r->getVolume())});
        pages.push_back(std::move(page));
        // The base class adds the line to events that fetch waits for. The page is stored before
        // that, so it is there once the wait ends.
        RecordingChartListener::onHistoricalDataReceived(service, records, requestCode, period,
                                                         suffix, user);
    }
    void onRealDataReceived(kxl::ChartService* service,
                            const kxl::RefCountedPtr<kxl::ChartRealDataRecImpl>& r) override {
        live.push_back({r->getMessageType(), r->getPeriodType(), r->getDataDate(), r->getDataTime(),
                        Trimmed(r->getOpenPrice()), Trimmed(r->getClosePrice()),
                        Trimmed(r->getCurrVolume())});
        RecordingChartListener::onRealDataReceived(service, r);
    }
    void onServerNotice(kxl::ChartService* service,
                        const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message) override {
        // The message type and its infoNum are joined by a space, so an error notice reads "ERR
        // ERR00201".
        notices.push_back(message->header().getMessageTypeId() + " " +
                          kxl::DaruChartMessageUtil::GetStringValue(message, "infoNum"));
        RecordingChartListener::onServerNotice(service, message);
    }

    std::vector<std::vector<Bar>> pages;
    std::vector<Bar> live;
    std::vector<std::string> notices;
};

// Seconds since midnight of a "HHMMSS" text, with the date's day count in front.
long long Moment(const Bar& bar) {
    // std::stoi throws on letters, so the marker record with its "ZZZZZZZZ" date must not be
    // passed in. Callers remove it first or build a Bar with a real date.
    const int y = std::stoi(bar.date.substr(0, 4)), m = std::stoi(bar.date.substr(4, 2)),
              d = std::stoi(bar.date.substr(6, 2));
    // Days from a civil date (proleptic Gregorian), so consecutive dates differ by one.
    const int yy = y - (m <= 2);
    // An era is 400 years. Subtracting 399 first makes the division round down for negative years,
    // which keeps yoe within 0 to 399.
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const int yoe = yy - era * 400;
    // The year is counted from March, so a leap day comes last and shifts no other day: 1 March
    // gives 0 and 29 February gives 365.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // 400 years have 146097 days. For 20240229 this is 730485 + 8395 + 5 - 0 + 365 = 739250, and
    // for 20240301 it is 730485 + 8760 + 6 - 0 + 0 = 739251, one more.
    const long long days = era * 146097LL + yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return days * 86400 + std::stoi(bar.time.substr(0, 2)) * 3600 +
           std::stoi(bar.time.substr(2, 2)) * 60 + std::stoi(bar.time.substr(4, 2));
}

// Runs a real chart service against a simulated broker. Transfers go through pool_, their events
// arrive as messages at eventWindow_, and loop delivers them, so a test has to run the loop before
// it can see an outcome.
class ChartOnBroker : public ::testing::Test {
protected:
    ChartOnBroker()
        : broker_(app_, {}),
          eventWindow_([](platform::Message& m) {
              kxl::AsyncUrlLoaderImpl::handleUrlLoadingMessage(m);
              return 0;
          }),
          listenerWindow_([](platform::Message&) { return 0; }) {
        kxl::AsyncUrlLoaderImpl::initializeProcessState();
        pool_.initialize(4);
        kxl::VodavoZeverContainer::instance()->setThreadPool(&pool_);
        // The loaders post their events to this window, whose procedure passes them to
        // handleUrlLoadingMessage. The destructor takes the handle out again because the setting
        // outlives the fixture.
        kxl::AsyncUrlLoaderImpl::setUrlLoadingEventWindow(eventWindow_.handle());
        listener.setWindowHandle(listenerWindow_.handle());
    }
    ~ChartOnBroker() override {
        // The service is stopped and its listeners are removed first, so that the pumping below
        // can't call into a test that is over.
        if (service) {
            service->stop();
            service->removeAllChartListeners();
            service->removeAllChartNoticeListeners();
        }
        // Loaders end through window messages, so the loop has to keep running until none is
        // registered. Only then may the pool and the loader state be taken down; the wait is
        // limited to ten seconds.
        loop.runUntil([] { return kxl::AsyncUrlLoaderImpl::registeredCount() == 0; }, 10s);
        service = nullptr;
        pool_.shutdown();
        kxl::AsyncUrlLoaderImpl::cleanupProcessState();
        kxl::VodavoZeverContainer::instance()->setThreadPool(nullptr);
        kxl::AsyncUrlLoaderImpl::setUrlLoadingEventWindow(0);
    }

    // A service configured as the program configures it against the broker: the history base on
    // the broker's port, the install's authority, the feed on its own port.
    void makeService(bool withAuthority = true) {
        ASSERT_EQ("", broker_.error());
        kxl::RefCountedPtr<kxl::SimplePropertySet> p(new kxl::SimplePropertySet());
        p->setProperty("chart_request_base_url",
                       "https://localhost:" + std::to_string(broker_.port()) + "/hist");
        if (withAuthority)
            p->setProperty("cacert-file", app_.file("Data/g-cacert.pem"));
        p->setProperty("chart_real_server", "localhost");
        p->setProperty("chart_real_port", std::to_string(broker_.feedPort()));
        p->setProperty("chart_request_timeout", "20");
        service = new kxl::DaruChartService();
        service->setChartProductFilePath(std::string(KX_RESOURCES_DIR) + "/Data/ChartProduct.ini");
        service->initialize(kxl::RefCountedPtr<kxl::PropertySet>(p.get()));
        service->addChartListener(&listener);
    }

    // One history file; false when no outcome came.
    bool fetch(const std::string& code, const std::string& period, const std::string& page) {
        // A new event line of whatever kind ends the wait, an error or timeout as well as a page,
        // so callers still have to check pages or errors.
        const std::size_t before = listener.events.size();
        service->asyncRequestHistoricalData(&listener, code, period, page, nullptr);
        return loop.runUntil([&] { return listener.events.size() > before; }, 20s);
    }

    std::string frontDate() { return kxtest::JsonText(broker_.Admin("clock", "{}"), "frontDate"); }

    kxtest::QtLoop loop;
    // The order of these members matters: broker_ is built from app_, so app_ has to be declared
    // before it and is destroyed after it.
    kxtest::TempDir app_;
    kxtest::SimBrokerInstall broker_;
    kxl::SimpleWindowsThreadPool pool_;
    platform::MessageWindow eventWindow_;
    platform::MessageWindow listenerWindow_;
    BarListener listener;
    kxl::RefCountedPtr<kxl::DaruChartService> service;
};

// Guards the chart properties' authority: without it the broker's certificate is checked against
// the system's store, which does not hold the install's authority, and no history arrives.
TEST_F(ChartOnBroker, HistoryIsVerifiedAgainstTheInstallAuthority) {
    // Both rounds ask the same broker for the same file and differ only in cacert-file, so the
    // authority alone decides the outcome.
    for (const bool withAuthority : {false, true}) {
        SCOPED_TRACE(withAuthority ? "with cacert-file" : "without");
        listener.events.clear();
        listener.pages.clear();
        makeService(withAuthority);
        ASSERT_TRUE(fetch("QJ0101", "DY", "")) << listener.dump();
        EXPECT_EQ(withAuthority ? 1u : 0u, listener.pages.size()) << listener.dump();
        EXPECT_EQ(withAuthority ? 0u : 1u, listener.errors.size()) << listener.dump();
        // The top of the loop clears events and pages but not errors, so the expected error of the
        // first round is removed here, before the second round expects none.
        listener.errors.clear();
        service = nullptr;
    }
}

// The one-minute chart in pages "4" to "1" as the chart screen loads it, and the daily file.
TEST_F(ChartOnBroker, MinutePagesJoinAndTheDailyFileHasItsMarker) {
    makeService();
    broker_.Admin("step", R"({"seconds": 90})");
    std::vector<Bar> minutes;
    // Page "4" is the oldest and "1" the newest, so appending them in this order gives one rising
    // series.
    for (const char* page : {"4", "3", "2", "1"}) {
        ASSERT_TRUE(fetch("QJ0101", "01", page)) << listener.dump();
        ASSERT_EQ(1u, listener.pages.size()) << listener.dump();
        std::vector<Bar> bars = listener.pages.back();
        listener.pages.clear();
        ASSERT_FALSE(bars.empty());
        // The marker record may open page "1" and no other page. It is no bar, so it is taken out
        // before the times are compared.
        EXPECT_EQ(std::string(page) == "1", bars.front().date == "ZZZZZZZZ") << page;
        if (bars.front().date == "ZZZZZZZZ")
            bars.erase(bars.begin());
        minutes.insert(minutes.end(), bars.begin(), bars.end());
    }
    ASSERT_GT(minutes.size(), 1000u);
    // Each step has to be exactly 60 seconds, so a gap, a repeated minute or pages in the wrong
    // order all fail, also where two pages meet. Moment counts days, which keeps the step at 60
    // across midnight.
    for (std::size_t i = 1; i < minutes.size(); ++i)
        ASSERT_EQ(60, Moment(minutes[i]) - Moment(minutes[i - 1]))
            << i << ": " << minutes[i - 1].date << minutes[i - 1].time << " then "
            << minutes[i].date << minutes[i].time;

    ASSERT_TRUE(fetch("QJ0201", "DY", "")) << listener.dump();
    ASSERT_EQ(1u, listener.pages.size());
    const std::vector<Bar>& days = listener.pages[0];
    // The marker comes first, followed by 3000 daily bars.
    ASSERT_EQ(3001u, days.size());
    EXPECT_EQ("ZZZZZZZZ", days[0].date);
    // In the marker the open field holds the market's front date and not a price.
    EXPECT_EQ(frontDate(), days[0].open);
    EXPECT_EQ("DY.dat", days[1].period);
    EXPECT_EQ("999999", days[1].time);
    // Dates are eight digits with the year first, so comparing them as text orders them by time.
    // The last daily bar lies before the front date.
    EXPECT_LT(days.back().date, frontDate());
}

// Real time from the history's marker: the five-minute bar rolls after 300 stepped seconds, each
// tick's close is the gateway's price, and an error notice of the server reaches the listeners.
TEST_F(ChartOnBroker, FeedReplaysStepsRollsAndReportsServerNotices) {
    makeService();
    // Data notices are registered by type and product, while the server's errors are registered
    // under "ERR" with an empty product.
    service->addChartNoticeListener(&listener, "241", "QJ0201");
    service->addChartNoticeListener(&listener, "211", "QJ0201");
    service->addChartNoticeListener(&listener, "ERR", "");
    service->start("demo0001");
    ASSERT_TRUE(loop.runUntil([&] { return service->connected(); }, 20s)) << listener.dump();

    ASSERT_TRUE(fetch("QJ0201", "05", "")) << listener.dump();
    const Bar marker = listener.pages.at(0).at(0);
    ASSERT_EQ("ZZZZZZZZ", marker.date);
    // The marker joins history and feed: its open field gives the date and its time the start of
    // the current bar, and the feed continues from there.
    ASSERT_TRUE(service->requestRealData("QJ0201", "05", marker.open, marker.time));

    broker_.Admin("step", R"({"seconds": 300})");
    // live also holds records of other types such as "211", so the five-minute bars have to be
    // picked out before they are counted.
    const auto bars = [&] {
        std::vector<Bar> out;
        for (const Bar& b : listener.live)
            if (b.type == "241")
                out.push_back(b);
        return out;
    };
    // The 300 stepped seconds have to yield at least one "241" record each.
    ASSERT_TRUE(loop.runUntil([&] { return bars().size() >= 300; }, 20s)) << bars().size() << "\n"
                                                                          << listener.dump();
    std::set<std::string> starts;
    for (const Bar& b : bars())
        starts.insert(b.time);
    EXPECT_EQ(2u, starts.size()) << "one bar from the marker, one rolled";
    EXPECT_EQ(marker.time, *starts.begin());
    // The set is sorted, so its last entry is the rolled bar. With a marker at 101000 it has to
    // start at 101500, which is 300 seconds later.
    EXPECT_EQ(300, Moment(Bar{"", "", marker.open, *starts.rbegin()}) -
                       Moment(Bar{"", "", marker.open, marker.time}));

    // The bid the gateway shows is the next tick's close.
    std::string failure;
    ASSERT_NE("", broker_.Admin("price", R"({"product": "USD/JPY", "bid": "151.234"})", &failure))
        << failure;
    // The feed writes the price without its decimal point, so 151.234 arrives as "151234". Waiting
    // for that close lets earlier ticks pass first.
    ASSERT_TRUE(loop.runUntil(
        [&] { return !listener.live.empty() && listener.live.back().close == "151234"; }, 20s))
        << (listener.live.empty() ? "none" : listener.live.back().close);
    // The record just before the last one has to be a "211" with the same close, since one tick
    // reaches the listener as several records.
    EXPECT_EQ("211", listener.live.at(listener.live.size() - 2).type);
    EXPECT_EQ("151234", listener.live.at(listener.live.size() - 2).close);

    EXPECT_TRUE(listener.notices.empty());
    broker_.Admin("chart-error", R"({"infoNum": "ERR00201"})");
    ASSERT_TRUE(loop.runUntil([&] { return !listener.notices.empty(); }, 20s)) << listener.dump();
    EXPECT_EQ("ERR ERR00201", listener.notices[0]);
    // An error notice is passed on as information and must not end the connection.
    EXPECT_TRUE(service->connected());
}

}  // namespace
