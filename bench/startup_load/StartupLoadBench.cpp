// The start-up data load after the login (RunStartupLoad: its ten synchronous requests through
// the managers and the gateway agent, replies parsed into the managers' records) against the
// simulated broker, and, as the reference, one libcurl easy handle POSTing the same request
// bodies one after another to the same broker over one reused connection with the same
// certificate authority. The bodies are the ones the broker recorded during a warm-up load,
// encoded again by the broker's own wire codec. The two run interleaved round by round after a
// warm-up round; prints min, median and max of the time per start-up of each and the ratio of the
// medians.

#include <curl/curl.h>

#include <QApplication>
#include <QDialog>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchLogin.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/bridge/CRequestTimerEventWnd.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "Rounds.h"
#include "frame/ShellMessages.h"
#include "kxtest/PythonRunner.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Dialog.h"
#include "startup/StartupLoad.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

const char* const kLoginId = "zq100001";
const char* const kPassword = "Zentiq2024";

// A retry window or message box during the load means the broker failed: cancel it, so the
// load ends and the benchmark stops with the cause instead of waiting for a click.
class CancelEverything final : public platform::ui::ModalRunner {
public:
    int32_t run(QDialog&) override { return platform::ui::kIdCancelButton; }
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench-startup-load: %s\n", what.c_str());
    std::exit(1);
}

size_t RecordedRequests(const kxtest::TempDir& app) {
    std::ifstream in(app.file("gateway.jsonl"));
    size_t n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"ev\": \"request\"") != std::string::npos)
            ++n;
    return n;
}

struct Request {
    std::string path;
    std::string body;
    std::vector<std::string> headers;
};

// The recorded requests from the first'th on, encoded again as the client sent them.
std::vector<Request> RecordedBodies(const kxtest::TempDir& app, size_t first) {
    const kxtest::PythonResult result = kxtest::runPython(
        {"-c",
         "import json,sys\n"
         "sys.path.insert(0, sys.argv[1])\n"
         "import gateway_server, gwwire\n"
         "defs = gwwire.Definitions.load(gateway_server.DEFAULT_DEFS)\n"
         "skip = int(sys.argv[3])\n"
         "for line in open(sys.argv[2], encoding='utf-8'):\n"
         "    r = json.loads(line)\n"
         "    if r.get('ev') != 'request':\n"
         "        continue\n"
         "    if skip > 0:\n"
         "        skip -= 1\n"
         "        continue\n"
         "    print('P ' + r['path'])\n"
         "    for k, v in r['headers']:\n"
         "        if k.lower() not in ('host', 'content-length', 'connection'):\n"
         "            print('H %s: %s' % (k, v))\n"
         "    print('B ' + gwwire.encode_request(defs, r['type'], r['head'], r['body'])"
         ".decode())\n",
         KX_PEERS_DIR, app.file("gateway.jsonl"), std::to_string(first)},
        "");
    if (result.exitCode != 0)
        Fail("cannot encode the recorded requests: " + result.errors);
    std::vector<Request> requests;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 2)
            continue;
        const std::string rest = line.substr(2);
        if (line[0] == 'P')
            requests.push_back({rest, {}, {}});
        else if (requests.empty())
            Fail("unexpected encoder output: " + line);
        else if (line[0] == 'H')
            requests.back().headers.push_back(rest);
        else if (line[0] == 'B')
            requests.back().body = rest;
    }
    return requests;
}

size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One easy handle, its connection kept between requests.
class CurlReplayer {
public:
    CurlReplayer(std::string base, const std::string& caFile, std::vector<Request> requests)
        : base_(std::move(base)), requests_(std::move(requests)) {
        curl_ = curl_easy_init();
        if (!curl_)
            Fail("curl_easy_init failed");
        curl_easy_setopt(curl_, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl_, CURLOPT_POST, 1L);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply_);
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
        for (const Request& r : requests_) {
            curl_slist* list = nullptr;
            for (const std::string& h : r.headers)
                list = curl_slist_append(list, h.c_str());
            headers_.push_back(list);
        }
    }
    ~CurlReplayer() {
        for (curl_slist* list : headers_)
            curl_slist_free_all(list);
        curl_easy_cleanup(curl_);
    }
    CurlReplayer(const CurlReplayer&) = delete;
    CurlReplayer& operator=(const CurlReplayer&) = delete;

    // Sends every request once; false, with the cause, when one is not answered with an OK.
    bool SendAll(std::string* failure) {
        for (size_t i = 0; i < requests_.size(); ++i) {
            const Request& r = requests_[i];
            const std::string url = base_ + r.path;
            reply_.clear();
            curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_[i]);
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, r.body.c_str());
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.body.size()));
            const CURLcode code = curl_easy_perform(curl_);
            long status = 0;
            curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
            if (code != CURLE_OK || status != 200 ||
                reply_.find("status%09OK") == std::string::npos) {
                *failure = r.path + ": " + curl_easy_strerror(code) + ", HTTP " +
                           std::to_string(status) + ", " + reply_.substr(0, 200);
                return false;
            }
        }
        return true;
    }
    size_t count() const { return requests_.size(); }
    size_t bytes() const {
        size_t n = 0;
        for (const Request& r : requests_)
            n += r.body.size();
        return n;
    }

private:
    CURL* curl_ = nullptr;
    std::string base_;
    std::vector<Request> requests_;
    std::vector<curl_slist*> headers_;
    std::string reply_;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    kxtest::TempDir app;
    kxtest::SimBrokerInstall broker(app, {"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat",
                                          "SoundInfo.ini", "gwmessagedef.txt", "SystemErrors.txt",
                                          "FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat"});
    if (!broker.error().empty())
        Fail(broker.error());
    platform::SetAppPathForTesting(app.path());

    platform::QtMessagePump pump;
    platform::MessageWindow frameWindow(
        [](platform::Message&) { return platform::MessageResult(0); });
    CPriceInfoTable prices;
    std::string reloginText;
    CVodavoZeverWnd::SetMainFrame({frameWindow.handle(), &prices, &reloginText});
    if (!VodavoZeverWnd()->initComm())
        Fail("the communication stack did not start");
    VodavoZeverWnd()->startComm();
    CancelEverything runner;
    const platform::ui::ScopedModalRunner scopedRunner(runner);

    if (std::string error; !BenchLogin(kLoginId, kPassword, error))
        Fail("login failed: " + error);

    StartupFrame frame;
    frame.window = frameWindow.handle();
    const auto loadOnce = [&] {
        if (RunStartupLoad(frame) != StartupLoadResult::Loaded)
            Fail("the start-up load failed");
        QCoreApplication::processEvents();
    };

    // The bridge paces requests per path: a path asked again within the pacing period waits for
    // it. The program loads once; back-to-back loads would measure the pacing, so after every
    // load the pacing timers run out (their window's ticks dispatched) outside the timing.
    const auto waitOutPacing = [&] {
        platform::FilteredLoop loop(platform::MessageQueue::ui(),
                                    {VodavoZeverWnd()->GetTimerWindow()->handle()});
        loop.runUntil([] { return false; },
                      kRequestPacingInterval + std::chrono::milliseconds(150));
    };

    // Warm-up: the first load, then one more whose requests the broker's record gives us.
    loadOnce();
    waitOutPacing();
    const size_t before = RecordedRequests(app);
    loadOnce();
    waitOutPacing();
    CurlReplayer curl("https://localhost:" + std::to_string(broker.port()), app.file("ca.pem"),
                      RecordedBodies(app, before));
    if (curl.count() == 0)
        Fail("the broker recorded no start-up request");
    std::string failure;
    for (int i = 0; i < 2; ++i)
        if (!curl.SendAll(&failure))
            Fail("curl: " + failure);
    std::printf("%zu start-up requests, %zu request bytes in all\n", curl.count(), curl.bytes());

    // The broker stops by itself after a minute: keep the whole run well inside it (each timed
    // load is followed by the pacing period, about 0.75 s).
    const int loads =
        std::getenv("KX_STARTUP_ITERATIONS") ? std::atoi(std::getenv("KX_STARTUP_ITERATIONS")) : 2;
    constexpr int kCurlPasses = 10;
    kxbench::Rounds rounds("time per start-up", "ms", 1e3);
    rounds.add("start-up load", [&] {
        double seconds = 0;
        for (int i = 0; i < loads; ++i) {
            const auto start = std::chrono::steady_clock::now();
            loadOnce();
            seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            waitOutPacing();
        }
        return seconds / loads;
    });
    rounds.add("curl, same requests", kxbench::Timed(kCurlPasses, [&] {
                   if (!curl.SendAll(&failure))
                       Fail("curl: " + failure);
               }));
    rounds.run(7);
    rounds.print();
    rounds.printRatio("start-up load", "curl, same requests");

    QCoreApplication::processEvents();
    DestroyPositionManager();
    DestroyOrderInfoManager();
    DestroyMasterManager();
    DestroyLoginInfoManager();
    CVodavoZeverWnd::DestroyVodavoZeverWnd();
    CVodavoZeverWnd::SetMainFrame({});
    curl_global_cleanup();
    return 0;
}
