// A chart's history from the simulated broker: a one-minute chart in its four pages ("4" to "1",
// each asked for when the one before has arrived, as the chart screen asks) and the 3,000-bar
// daily file, through the chart service (HTTPS on the worker pool, every file parsed into its
// records and handed to the listener on the UI thread) up to the last onHistoricalDataReceived,
// against libcurl's easy interface fetching the same five files one after another into memory.
// Both sides verify the broker against the same authority and run interleaved round by round
// after a warm-up round of each; wall time per chart is compared.
//
// Environment: KX_BENCH_BASE_URL (https://localhost:<port>/hist), KX_BENCH_CA (the CA file).

#include <curl/curl.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Rounds.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "tradeagent-api/SimplePropertySet.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/DaruChartService.h"
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"

namespace {

constexpr int kWorkers = 40;  // the program's pool
constexpr int kRounds = 15;
const char* const kMinuteCode = "QJ0101";
const char* const kDailyCode = "QJ0201";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The five files in the order both sides fetch them.
std::vector<std::string> Files() {
    return {std::string(kMinuteCode) + "_014.dat", std::string(kMinuteCode) + "_013.dat",
            std::string(kMinuteCode) + "_012.dat", std::string(kMinuteCode) + "_011.dat",
            std::string(kDailyCode) + "_DY.dat"};
}

// Loads the chart as its screen does: page "4" of the one-minute chart, each further page when
// the one before arrived, then the daily file.
class ChartLoader : public kxl::ChartListener {
public:
    explicit ChartLoader(kxl::DaruChartService& service) : service_(service) {}

    void onHistoricalDataReceived(
        kxl::ChartService*, std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>>& records,
        const std::string&, const std::string& period, const std::string& page, void*) override {
        bars += records.size();
        if (period == "01" && page != "1")
            service_.asyncRequestHistoricalData(
                this, kMinuteCode, "01", std::to_string(std::atoi(page.c_str()) - 1), nullptr);
        else if (period == "01")
            service_.asyncRequestHistoricalData(this, kDailyCode, "DY", "", nullptr);
        else
            done = true;
    }
    void onHistoricalDataRequestCanceled(kxl::ChartService*, kxl::AsyncChartRequestOperation*,
                                         const std::string&, const std::string&, const std::string&,
                                         void*) override {
        failed = done = true;
    }
    void onChartError(kxl::ChartService*, const kxl::ErrorInfo& error, void*) override {
        std::fprintf(stderr, "chart error: %s\n", error.getErrorMessage().c_str());
        failed = done = true;
    }
    void onTimeout(const std::string&, void*) override { failed = done = true; }
    void onChartServiceStarted(kxl::ChartService*,
                               const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&) override {}
    void onChartServiceStopped(kxl::ChartService*, const kxl::ErrorInfo&) override {}

    void start() {
        bars = 0;
        done = failed = false;
        service_.asyncRequestHistoricalData(this, kMinuteCode, "01", "4", nullptr);
    }

    std::size_t bars = 0;
    bool done = false;
    bool failed = false;

private:
    kxl::DaruChartService& service_;
};

std::size_t Append(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string base = Env("KX_BENCH_BASE_URL");
    const std::string ca = Env("KX_BENCH_CA");
    if (base.empty() || ca.empty()) {
        std::fprintf(stderr, "run bench/chart_history/run.sh: it starts the broker\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    platform::QtMessagePump pump;

    // The process's transfer wiring, as the agent's start-up makes it.
    platform::MessageWindow events([](platform::Message& m) {
        kxl::AsyncUrlLoaderImpl::handleUrlLoadingMessage(m);
        return 0;
    });
    platform::MessageWindow listenerWindow([](platform::Message&) { return 0; });
    kxl::AsyncUrlLoaderImpl::initializeProcessState();
    kxl::SimpleWindowsThreadPool pool;
    pool.initialize(kWorkers);
    kxl::VodavoZeverContainer::instance()->setThreadPool(&pool);
    kxl::AsyncUrlLoaderImpl::setUrlLoadingEventWindow(events.handle());

    kxl::RefCountedPtr<kxl::SimplePropertySet> properties(new kxl::SimplePropertySet());
    properties->setProperty("chart_request_base_url", base);
    properties->setProperty("cacert-file", ca);
    properties->setProperty("chart_request_timeout", "60");
    kxl::RefCountedPtr<kxl::DaruChartService> service(new kxl::DaruChartService());
    service->setChartProductFilePath(std::string(KX_RESOURCES_DIR) + "/Data/ChartProduct.ini");
    service->initialize(kxl::RefCountedPtr<kxl::PropertySet>(properties.get()));
    ChartLoader loader(*service);
    loader.setWindowHandle(listenerWindow.handle());
    service->addChartListener(&loader);

    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);

    std::size_t ourBars = 0, curlBytes = 0;
    bool failed = false;
    kxbench::Rounds rounds("one-minute chart in four pages and a 3,000-bar daily file", "ms", 1e3);
    rounds.add("chart service", [&] {
        const auto start = std::chrono::steady_clock::now();
        loader.start();
        platform::RunEventLoopUntil([&] { return loader.done; }, std::chrono::seconds(60));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        failed = failed || loader.failed || !loader.done;
        ourBars = loader.bars;
        return seconds;
    });
    rounds.add("libcurl easy", [&] {
        const auto start = std::chrono::steady_clock::now();
        curlBytes = 0;
        for (const std::string& file : Files()) {
            body.clear();
            curl_easy_setopt(curl, CURLOPT_URL, (base + "/" + file).c_str());
            long status = 0;
            if (curl_easy_perform(curl) != CURLE_OK ||
                curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
                status != 200)
                failed = true;
            curlBytes += body.size();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    rounds.run(kRounds);
    rounds.print();
    std::printf("  records per chart: %zu (chart service); bytes per chart: %zu (libcurl)\n",
                ourBars, curlBytes);
    const double ratio = rounds.printRatio("chart service", "libcurl easy", "(goal: at most 2)");

    curl_easy_cleanup(curl);
    curl_global_cleanup();
    service->removeAllChartListeners();
    platform::RunEventLoopUntil([] { return kxl::AsyncUrlLoaderImpl::registeredCount() == 0; },
                                std::chrono::seconds(10));
    service = nullptr;
    pool.shutdown();
    kxl::AsyncUrlLoaderImpl::cleanupProcessState();
    kxl::VodavoZeverContainer::instance()->setThreadPool(nullptr);
    if (failed || ourBars * 103 != curlBytes) {
        std::fprintf(stderr, "a transfer failed or the sides fetched different files\n");
        return 1;
    }
    return ratio > 0 ? 0 : 1;
}
