// The chart service, the news service and the URL loader refuse to be driven from a worker
// thread: each entry point checks that it runs on the UI thread. The sanitizer build aborts there;
// other builds write one line naming the entry point and go on.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChartFeedTestSupport.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/DaruChartService.h"
#include "varenda-tradeagent/DaruNewsService.h"

namespace {

using kxl::RefCountedPtr;

// Everything a case may call, made on the UI thread; calls that change nothing when made from
// the right thread, so that release builds can go on after the log line.
struct Targets {
    RefCountedPtr<kxl::DaruChartService> chart = new kxl::DaruChartService();
    RefCountedPtr<kxl::DaruNewsService> news = new kxl::DaruNewsService();
    kxl::InetClientInfo clientInfo;
    std::unique_ptr<kxl::AsyncUrlLoaderImpl> loader =
        std::make_unique<kxl::AsyncUrlLoaderImpl>(&clientInfo);  // never started: ours to free
    kxtest::RecordingChartListener listener;
};

struct Case {
    const char* entryPoint;
    std::function<void(Targets&)> call;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"addChartListener", [](Targets& t) { t.chart->addChartListener(&t.listener); }},
        {"removeChartListener", [](Targets& t) { t.chart->removeChartListener(&t.listener); }},
        {"addChartNoticeListener",
         [](Targets& t) { t.chart->addChartNoticeListener(&t.listener, "*", ""); }},
        {"cancelAllHistoricalRequests", [](Targets& t) { t.chart->cancelAllHistoricalRequests(); }},
        {"stop", [](Targets& t) { t.chart->stop(); }},
        {"setNewsListener", [](Targets& t) { t.news->setNewsListener(nullptr); }},
        {"cancelAllPendingAsyncRequests",
         [](Targets& t) { t.news->cancelAllPendingAsyncRequests(); }},
        {"cancel", [](Targets& t) { t.loader->cancel(); }},
        {"detachListener", [](Targets& t) { t.loader->detachListener(); }},
    };
    return cases;
}

void CallFromWorker(Targets& targets, const Case& c) {
    std::thread worker([&] { c.call(targets); });
    worker.join();
}

#ifdef KX_UI_THREAD_CHECK_ABORTS
TEST(ServiceUiThreadCheckDeathTest, EntryPointsAbortOffTheUiThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    kxtest::QtLoop loop;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.entryPoint);
        Targets targets;
        EXPECT_DEATH(CallFromWorker(targets, c),
                     std::string(c.entryPoint) + " called off the UI thread");
    }
}
#else
TEST(ServiceUiThreadCheckTest, EntryPointsLogOffTheUiThread) {
    kxtest::QtLoop loop;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.entryPoint);
        Targets targets;
        testing::internal::CaptureStderr();
        CallFromWorker(targets, c);
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find(std::string(c.entryPoint) + " called off the UI thread\n"),
                  std::string::npos)
            << logged;
        // The same call on the UI thread passes without a word.
        testing::internal::CaptureStderr();
        c.call(targets);
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("called off the UI thread"),
                  std::string::npos);
    }
}
#endif

}  // namespace
