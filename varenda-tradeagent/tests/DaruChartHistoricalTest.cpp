// Historical chart files: records per file, errors, cancel, time-out and listener checks, with
// the transfers running on a worker pool against the local history server.

#include <gtest/gtest.h>

#include <fstream>

#include "ChartFeedTestSupport.h"
#include "chart/DaruChartAsyncRequestOperation.h"
#include "platform/core/MessageWindow.h"
#include "tradeagent-api/SimplePropertySet.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/DaruChartService.h"
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"

using namespace std::chrono_literals;

namespace {

using kxtest::RecordingChartListener;

class ChartHistoryTest : public ::testing::Test {
protected:
    ChartHistoryTest()
        : eventWindow_([](platform::Message& m) {
              kxl::AsyncUrlLoaderImpl::handleUrlLoadingMessage(m);
              return 0;
          }),
          listenerWindow_([](platform::Message&) { return 0; }) {
        kxl::AsyncUrlLoaderImpl::initializeProcessState();
        pool_.initialize(4);
        kxl::VodavoZeverContainer::instance()->setThreadPool(&pool_);
        kxl::AsyncUrlLoaderImpl::setUrlLoadingEventWindow(eventWindow_.handle());
        writeFile("QJ0101_01.dat", 309);
        writeFile("QJ0101_05.dat", 309);
        writeFile("QJ0101_DY.dat", 0);
        writeFile("QJ0101_TK4.dat", 103);
        writeFile("_01.dat", 103);
        server_ = std::make_unique<kxtest::PeerProcess>(
            "chart_history_server.py",
            std::vector<std::string>{"--root", dir_.path(), "--lifetime", "30"});
        listener.setWindowHandle(listenerWindow_.handle());
    }
    ~ChartHistoryTest() override {
        loop.runUntil([] { return kxl::AsyncUrlLoaderImpl::registeredCount() == 0; }, 10s);
        service = nullptr;
        pool_.shutdown();
        kxl::AsyncUrlLoaderImpl::cleanupProcessState();
        kxl::VodavoZeverContainer::instance()->setThreadPool(nullptr);
        kxl::AsyncUrlLoaderImpl::setUrlLoadingEventWindow(0);
    }

    void writeFile(const std::string& name, size_t size) {
        std::string bar = "20240105093000";
        bar.resize(102, '1');
        bar += "\n";
        std::string content;
        while (content.size() < size) {
            content += bar;
        }
        content.resize(size);
        std::ofstream(dir_.file(name), std::ios::binary) << content;
    }

    // A service whose historical base URL is the server's path `mount` ("files", "hang", ...).
    void makeService(const std::string& mount, const char* timeout = "5") {
        ASSERT_NE(server_->port(), 0);
        kxl::RefCountedPtr<kxl::SimplePropertySet> properties(new kxl::SimplePropertySet());
        properties->setProperty(
            "chart_request_base_url",
            "http://127.0.0.1:" + std::to_string(server_->port()) + "/" + mount);
        properties->setProperty("chart_request_timeout", timeout);
        service = new kxl::DaruChartService();
        service->setChartProductFilePath(std::string(KX_RESOURCES_DIR) + "/Data/ChartProduct.ini");
        service->initialize(kxl::RefCountedPtr<kxl::PropertySet>(properties.get()));
        service->addChartListener(&listener);
    }

    bool waitIdle() {
        return loop.runUntil([] { return kxl::AsyncUrlLoaderImpl::registeredCount() == 0; }, 10s);
    }

    kxtest::QtLoop loop;
    kxtest::TempDir dir_;
    kxl::SimpleWindowsThreadPool pool_;
    platform::MessageWindow eventWindow_;
    platform::MessageWindow listenerWindow_;
    std::unique_ptr<kxtest::PeerProcess> server_;
    RecordingChartListener listener;
    kxl::RefCountedPtr<kxl::DaruChartService> service;
};

TEST_F(ChartHistoryTest, WholeRecordsOfEachFile) {
    makeService("files");
    struct Case {
        const char* period;
        const char* suffix;
        const char* expected;
    };
    const Case cases[] = {
        {"01", "", "L history QJ0101 01  3"},  // 309 bytes
        {"DY", "", "L history QJ0101 DY  0"},  // an empty file is an empty list
        {"TK", "4", "L history QJ0101 TK 4 1"},
    };
    for (const auto& c : cases) {
        listener.events.clear();
        auto operation =
            service->asyncRequestHistoricalData(&listener, "QJ0101", c.period, c.suffix, nullptr);
        ASSERT_TRUE(operation);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(listener.events, std::vector<std::string>{c.expected}) << listener.dump();
    }
}

// One history record as the chart service writes it: date, time, open, high, low, close, ask,
// ask volume, bid, bid volume, volume, current volume and filler, padded with spaces, and a
// line feed.
std::string HistoryRecord(const std::string& date, const std::string& time,
                          const std::string& open = "15012300") {
    const std::vector<std::pair<std::string, std::size_t>> fields{
        {date, 8},       {time, 6},       {open, 8},       {"15019900", 8}, {"15001100", 8},
        {"15015500", 8}, {"15016000", 8}, {"99999999", 8}, {"15015500", 8}, {"99999999", 8},
        {"1200", 8},     {"1200", 8},     {"99999999", 8}};
    std::string out;
    for (const auto& [value, width] : fields) {
        std::string field = value.substr(0, width);
        field.resize(width, ' ');
        out += field;
    }
    return out + "\n";
}

// Guards against a history body that is not whole records: 50 extra bytes were dropped without
// a word, and 102- or 104-byte records were read from the wrong columns until the chart showed no
// bars. A body that is not whole records, a record whose date, time or price does not parse, and
// dates that go backwards each end the request with the chart service's error and no records.
TEST_F(ChartHistoryTest, HistoryThatIsNotWholeRecordsIsRefusedWithTheServicesError) {
    std::string good;
    for (int minute = 0; minute < 3; ++minute)
        good += HistoryRecord("20240105", "09" + std::to_string(10 + minute) + "00");
    ASSERT_EQ(good.size(), 309u);
    std::string shorter;  // 102-byte records
    std::string longer;   // 104-byte records
    for (int i = 0; i < 100; ++i) {
        const std::string record = HistoryRecord("20240105", "093000");
        shorter += record.substr(0, 101) + "\n";
        longer += record.substr(0, 102) + " \n";
    }
    struct Case {
        const char* period;
        std::string body;
        int error;
        const char* why;
    };
    const Case cases[] = {
        {"02", good + std::string(50, ' '), 2, "50 bytes past the last record"},
        {"03", shorter, 2, "102-byte records"},
        {"04", longer, 2, "104-byte records"},
        {"06", good + HistoryRecord("2024O105", "093000"), 7, "a date with a letter"},
        {"07", good + HistoryRecord("20241305", "093000"), 7, "month 13"},
        {"08", good + HistoryRecord("20240105", "09:30"), 7, "a time with a colon"},
        {"09", good + HistoryRecord("20240105", "093000", "-"), 7,
         "an open price that is no number"},
        {"10", good + HistoryRecord("20240104", "235900"), 7, "a date before the one before"},
        {"12", good + HistoryRecord("ZZZZZZZZ", "093000", "20240105"), 7, "a marker last"},
    };
    makeService("files");
    for (const auto& c : cases) {
        std::ofstream(dir_.file(std::string("QJ0101_") + c.period + ".dat"), std::ios::binary)
            << c.body;
        listener.errors.clear();
        listener.events.clear();
        service->asyncRequestHistoricalData(&listener, "QJ0101", c.period, "", nullptr);
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(listener.errors.size(), 1u) << c.why << " " << listener.dump();
        EXPECT_EQ(listener.errors[0].getErrorCode(), c.error)
            << c.why << " " << listener.errors[0].toString();
        EXPECT_NE(listener.errors[0].getErrorMessage().find("QJ0101_"), std::string::npos)
            << c.why << " " << listener.errors[0].toString();
        EXPECT_FALSE(listener.has("L history")) << c.why;
    }
    // The same records whole and in order are read, after the marker that may open a file.
    std::ofstream(dir_.file("QJ0101_11.dat"), std::ios::binary)
        << HistoryRecord("ZZZZZZZZ", "093000", "20240105") + good;
    listener.events.clear();
    service->asyncRequestHistoricalData(&listener, "QJ0101", "11", "", nullptr);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(listener.events, std::vector<std::string>{"L history QJ0101 11  4"})
        << listener.dump();
}

TEST_F(ChartHistoryTest, FailuresReachTheListenerAsErrors) {
    struct Case {
        const char* mount;
        const char* code;
        int component;
        std::string domain;
        int error;
        std::string hint;
    };
    const Case cases[] = {
        {"files", "", 1, "System", 2, ""},  // the file "_01.dat" arrives, its name is too short
        {"redirect", "QJ0101", 6, "http", 302, "1"},
        {"files", "QJ0199", 6, "http", 404, ""},
        // Refused by the transfer from its declared length, before the 64 MB are read.
        {"huge/70000000", "QJ0101", 6, "System", 2, ""},
    };
    for (const auto& c : cases) {
        listener.errors.clear();
        listener.events.clear();
        makeService(c.mount);
        service->asyncRequestHistoricalData(&listener, c.code, "01", "", nullptr);
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(listener.errors.size(), 1u) << c.mount << " " << listener.dump();
        const kxl::ErrorInfo& e = listener.errors[0];
        EXPECT_EQ(e.getComponentCode(), c.component) << c.mount;
        EXPECT_EQ(e.getDomain(), c.domain) << c.mount;
        EXPECT_EQ(e.getErrorCode(), c.error) << c.mount << " " << e.toString();
        const auto hint = e.getUserInfo(kxl::ErrorInfo::KxKey_ErrorTypeHint);
        EXPECT_EQ(hint ? static_cast<kxl::StringData*>(hint.get())->asString() : "", c.hint);
        EXPECT_FALSE(listener.has("L history"));
    }
}

// The service's one-second timer decides the time-out: the transfer's own limit runs later, so
// the hanging request always ends as a time-out, never as a transfer error (they used to race).
TEST_F(ChartHistoryTest, CancelAndTimeOutFireOnce) {
    makeService("slow/400");
    auto canceled = service->asyncRequestHistoricalData(&listener, "QJ0101", "01", "", nullptr);
    canceled->cancel();
    canceled->cancel();
    ASSERT_TRUE(waitIdle()) << listener.dump();
    EXPECT_EQ(listener.events, std::vector<std::string>{"L canceled QJ0101"}) << listener.dump();
    canceled->cancel();  // after the transfer has ended: nothing, and no deleted loader touched

    listener.events.clear();
    makeService("hang", "1");
    auto timedOut = service->asyncRequestHistoricalData(&listener, "QJ0101", "01", "", nullptr);
    ASSERT_TRUE(loop.runUntil([&] { return !listener.events.empty(); }, 5s)) << listener.dump();
    EXPECT_EQ(listener.events, std::vector<std::string>{"L timeout QJ0101_01.dat"})
        << listener.dump();
    timedOut->cancel();
    ASSERT_TRUE(waitIdle()) << listener.dump();
    EXPECT_EQ(listener.events, std::vector<std::string>{"L timeout QJ0101_01.dat"})
        << listener.dump();
}

// Guards against a destroyed service being used by its running transfers: the operations called
// back into the freed service when their transfers ended, and a transfer that started later read
// the freed service's proxy and CA settings. Run it in the sanitizer build.
TEST_F(ChartHistoryTest, DestroyingTheServiceCutsItsTransfersLoose) {
    makeService("slow/300");
    kxl::SimpleWindowsThreadPool idle;  // keeps one transfer queued until the service is gone
    idle.initialize(0);
    kxl::VodavoZeverContainer::instance()->setThreadPool(&idle);
    auto queued = service->asyncRequestHistoricalData(&listener, "QJ0101", "01", "", nullptr);
    kxl::VodavoZeverContainer::instance()->setThreadPool(&pool_);
    auto running = service->asyncRequestHistoricalData(&listener, "QJ0101", "05", "", nullptr);
    auto* queuedLoader = static_cast<kxl::AsyncUrlLoaderImpl*>(
        static_cast<kxl::DaruChartAsyncRequestOperation*>(queued.get())->getLoader());
    ASSERT_NE(queuedLoader, nullptr);

    service = nullptr;
    ASSERT_TRUE(idle.removeTask(queuedLoader));
    pool_.submitTask(queuedLoader);
    ASSERT_TRUE(waitIdle());
    queued->cancel();  // the handles outlive the service: harmless
    running->cancel();
    EXPECT_TRUE(listener.events.empty()) << listener.dump();
}

// Guards against transfers reading the service's settings while they run: a proxy set after the
// request was made applies to later requests only.
TEST_F(ChartHistoryTest, ProxyChangedDuringATransferAppliesToLaterOnes) {
    makeService("files");
    kxl::SimpleWindowsThreadPool idle;
    idle.initialize(0);
    kxl::VodavoZeverContainer::instance()->setThreadPool(&idle);
    auto operation = service->asyncRequestHistoricalData(&listener, "QJ0101", "01", "", nullptr);
    kxl::VodavoZeverContainer::instance()->setThreadPool(&pool_);
    auto* loader = static_cast<kxl::AsyncUrlLoaderImpl*>(
        static_cast<kxl::DaruChartAsyncRequestOperation*>(operation.get())->getLoader());
    service->setProxy("127.0.0.1:9");  // nothing listens there
    ASSERT_TRUE(idle.removeTask(loader));
    pool_.submitTask(loader);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(listener.events, std::vector<std::string>{"L history QJ0101 01  3"})
        << listener.dump();

    listener.events.clear();
    service->asyncRequestHistoricalData(&listener, "QJ0101", "01", "", nullptr);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(listener.errors.size(), 1u) << listener.dump();
    EXPECT_EQ(listener.errors[0].getDomain(), "curl") << listener.dump();
}

TEST_F(ChartHistoryTest, ListenerChecksAndCancelByHandler) {
    makeService("slow/200");
    RecordingChartListener other("O");
    other.setWindowHandle(listenerWindow_.handle());  // not a registered chart listener
    RecordingChartListener gone("G");                 // its window does not exist
    gone.setWindowHandle(0x7fffffff);
    service->addChartListener(&gone);
    service->asyncRequestHistoricalData(&listener, "QJ0101", "01", "", nullptr);
    service->asyncRequestHistoricalData(&other, "QJ0101", "05", "", nullptr);
    service->asyncRequestHistoricalData(&other, "QJ0199", "05", "", nullptr);  // 404
    service->asyncRequestHistoricalData(&gone, "QJ0101", "01", "", nullptr);
    service->cancelAsyncHistoricalRequestsByHandler(&listener);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(listener.events, std::vector<std::string>{"L canceled QJ0101"});
    EXPECT_EQ(other.events, std::vector<std::string>{"O history QJ0101 05  3"});  // no error
    EXPECT_TRUE(gone.events.empty()) << gone.dump();

    // Forgotten by the registry while the transfer runs: still delivered, nothing freed early.
    service->asyncRequestHistoricalData(&listener, "QJ0101", "05", "", nullptr);
    service->cancelAllHistoricalRequests();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(listener.has("L history QJ0101 05"));
}

}  // namespace
