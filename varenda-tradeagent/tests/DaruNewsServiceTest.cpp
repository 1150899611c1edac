#include "varenda-tradeagent/DaruNewsService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "XmlTreeDump.h"
#include "kxtest/FunctionRef.h"
#include "kxtest/TestSupport.h"
#include "platform/core/MessageWindow.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/SimplePropertySet.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

using namespace std::chrono_literals;

namespace kxl {
namespace {

using Constants = VarendaVuzadiFxConstants;
using kxtest::UserInfo;

// One listener callback as the service made it.
struct Call {
    std::string kind;  // "index", "headline", "detail", "error", "canceled"
    void* user = nullptr;
    RefCountedPtr<XmlDocument> document;
    std::string tree;
    std::string text;  // the date, file name or (for "canceled") date and file name
    int requestType = 0;
    std::unique_ptr<ErrorInfo> error;
    bool onUiThread = false;
};

class RecordingNewsListener : public XmlNewsListener {
public:
    void onNewsMasterIndexReceived(XmlNewsService*, void* user,
                                   const RefCountedPtr<XmlDocument>& document) override {
        add("index", user).tree = kxtest::DumpXmlTree(document);
    }
    void onNewsHeaderLineReceived(XmlNewsService*, void* user,
                                  const RefCountedPtr<XmlDocument>& document,
                                  const std::string& date) override {
        Call& call = add("headline", user);
        call.document = document;
        call.tree = kxtest::DumpXmlTree(document);
        call.text = date;
    }
    void onNewsDetailReceived(XmlNewsService*, void* user,
                              const RefCountedPtr<XmlDocument>& document,
                              const std::string& fileName) override {
        Call& call = add("detail", user);
        call.tree = kxtest::DumpXmlTree(document);
        call.text = fileName;
    }
    void onNewsError(XmlNewsService*, void* user, const ErrorInfo& error,
                     const std::string& fileName) override {
        Call& call = add("error", user);
        call.error = std::make_unique<ErrorInfo>(error);
        call.text = fileName;
    }
    void onNewsRequestCanceled(XmlNewsService*, void* user, int requestType,
                               const std::string& date, const std::string& fileName) override {
        Call& call = add("canceled", user);
        call.requestType = requestType;
        call.text = date + "|" + fileName;
    }

    std::vector<Call> calls;

private:
    Call& add(const std::string& kind, void* user) {
        Call& call = calls.emplace_back();
        call.kind = kind;
        call.user = user;
        call.onUiThread = std::this_thread::get_id() == uiThread_;
        return call;
    }
    const std::thread::id uiThread_ = std::this_thread::get_id();
};

// A transfer on the worker pool as the gateway makes one: a plain loader, outside the news
// service.
class GatewayStyleTransfer : public AsyncUrlStreamingListener {
public:
    GatewayStyleTransfer(const std::string& url, const std::string& caFile) {
        clientInfo_.setCertFile(caFile);
        auto* loader = new AsyncUrlLoaderImpl(&clientInfo_);  // deletes itself after its transfer
        loader->setCredentials(Constants::DEFAULT_NEWS_USER_NAME, Constants::DEFAULT_NEWS_PASSWORD);
        loader->setTimeout(10);
        loader->asyncLoad(url, this);
    }
    void onUrlDataReceived(AsyncUrlLoader*, const std::string&, const char*, std::size_t) override {
    }
    void onUrlLoadingFinished(AsyncUrlLoader*, const std::string&) override { finished = true; }
    void onUrlLoadingFailed(AsyncUrlLoader*, const std::string&, const ErrorInfo*) override {
        failed = true;
    }
    void onUrlLoadingCanceled(AsyncUrlLoader*, const std::string&) override {}
    void onUrlLoaderDestroyed(AsyncUrlLoader*, const std::string&) override { released = true; }

    bool finished = false;
    bool failed = false;
    bool released = false;

private:
    InetClientInfo clientInfo_;  // outlives the loader: the test waits for its release
};

// The news server with the test files, a worker pool as large as the agent's, the event window
// and an error manager in the container, as the bridge sets them up.
class DaruNewsServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        certs = new kxtest::TempDir();
        ASSERT_TRUE(kxtest::MakeTestCertificates(certs->path()));
        server = new kxtest::PeerProcess(
            "news_server.py",
            {"--cert", certs->file("localhost.pem"), "--key", certs->file("localhost.key"),
             "--root", kxtest::NewsDataDir(), "--user", Constants::DEFAULT_NEWS_USER_NAME,
             "--password", Constants::DEFAULT_NEWS_PASSWORD, "--record",
             certs->file("requests.json"), "--lifetime", "90"});
        ASSERT_NE(server->port(), 0);
        AsyncUrlLoaderImpl::initializeProcessState();
    }
    static void TearDownTestSuite() {
        delete server;
        delete certs;
    }

    DaruNewsServiceTest()
        : window_([](platform::Message& m) {
              AsyncUrlLoaderImpl::handleUrlLoadingMessage(m);
              return 0;
          }) {
        pool_.initialize(kPoolThreads);
        VodavoZeverContainer::instance()->setThreadPool(&pool_);
        VodavoZeverContainer::instance()->setErrorManager(errorManager_.get());
        AsyncUrlLoaderImpl::setUrlLoadingEventWindow(window_.handle());
        service_ = newService("varenda-i");
    }
    ~DaruNewsServiceTest() override {
        pool_.shutdown();
        service_ = nullptr;
        AsyncUrlLoaderImpl::cleanupProcessState();
        VodavoZeverContainer::instance()->setErrorManager(nullptr);
        VodavoZeverContainer::instance()->setThreadPool(nullptr);
        AsyncUrlLoaderImpl::setUrlLoadingEventWindow(0);
    }

    static std::string baseUrl(const std::string& mount) {
        return "https://localhost:" + std::to_string(server->port()) + "/" + mount;
    }
    RefCountedPtr<DaruNewsService> newService(const std::string& mount,
                                              const std::string& password = "") {
        RefCountedPtr<SimplePropertySet> properties = new SimplePropertySet();
        properties->setProperty(Constants::PROP_NEWS_SERVICE_URL, baseUrl(mount));
        properties->setProperty(Constants::PROP_NEWS_SERVICE_TIMEOUT, "10");
        properties->setProperty(Constants::PROP_CACERT_FILE, certs->file("ca.pem"));
        if (!password.empty()) {
            properties->setProperty(Constants::PROP_NEWS_PASSWORD, password);
        }
        RefCountedPtr<DaruNewsService> service = new DaruNewsService();
        service->initialize(properties);
        service->setNewsListener(&listener_);
        return service;
    }
    static constexpr unsigned kPoolThreads = 40;

    // Dispatches the transfers' events until the condition holds, looking at it at least every
    // 20 ms, also while no event comes (false at the deadline).
    bool runUntil(kxtest::FunctionRef<bool()> condition, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        platform::FilteredLoop loop(platform::MessageQueue::ui(), {window_.handle()});
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            loop.runUntil(condition, 20ms);
        }
        return true;
    }
    // Dispatches the transfers' events until every loader is released (deadline 15 s).
    bool runUntilReleased() {
        platform::FilteredLoop loop(platform::MessageQueue::ui(), {window_.handle()});
        return loop.runUntil([] { return AsyncUrlLoaderImpl::registeredCount() == 0; }, 15s) ==
               platform::LoopEnd::ConditionMet;
    }
    void runFor(std::chrono::milliseconds time) {
        platform::FilteredLoop loop(platform::MessageQueue::ui(), {window_.handle()});
        loop.runUntil([] { return false; }, time);
    }
    static std::string requestedPaths() { return kxtest::ReadFile(certs->file("requests.json")); }
    // Starts a gateway-style transfer that lives as long as the fixture, after the pool's end.
    GatewayStyleTransfer& startGatewayTransfer(const std::string& url) {
        return *gatewayTransfers_.emplace_back(
            std::make_unique<GatewayStyleTransfer>(url, certs->file("ca.pem")));
    }

    static kxtest::TempDir* certs;
    static kxtest::PeerProcess* server;
    std::vector<std::unique_ptr<GatewayStyleTransfer>> gatewayTransfers_;
    SimpleWindowsThreadPool pool_;
    platform::MessageWindow window_;
    RefCountedPtr<VodavoZeverErrorManagerImpl> errorManager_ = new VodavoZeverErrorManagerImpl();
    RecordingNewsListener listener_;
    RefCountedPtr<DaruNewsService> service_;
};

kxtest::TempDir* DaruNewsServiceTest::certs = nullptr;
kxtest::PeerProcess* DaruNewsServiceTest::server = nullptr;

std::string Tree(const std::string& file) {
    return kxtest::ReadFile(kxtest::NewsDataDir() + "/" + file + ".tree");
}

// Every kind of file arrives as the reference tree, once, on the UI thread, with the request's
// user pointer, date or file name; sent whole or in many small chunks, UTF-8 or Shift_JIS.
TEST_F(DaruNewsServiceTest, FilesArriveAsDocumentsOnTheUiThread) {
    for (const char* mount : {"varenda-i", "trickle"}) {
        SCOPED_TRACE(mount);
        listener_.calls.clear();
        service_ = newService(mount);
        int users[5];
        service_->asyncRequestMasterIndex(&users[0]);
        service_->asyncRequestHeaderLine("20261214", &users[1]);
        service_->asyncRequestHeaderLine("20261213", &users[2]);
        service_->asyncRequestNewsDetail("N2026121400001.xml", &users[3]);
        const auto detail = service_->asyncRequestNewsDetail("sjis/N2026121400002.xml", &users[4]);
        EXPECT_EQ(detail->getRequestType(), XmlNewsService::TYPE_DETAIL);
        EXPECT_EQ(detail->getFileName(), "sjis/N2026121400002.xml");
        EXPECT_TRUE(service_->hasPendingAsyncRequests());
        ASSERT_TRUE(runUntilReleased());
        EXPECT_FALSE(service_->hasPendingAsyncRequests());

        struct Expected {
            const char* kind;
            const char* text;
            const char* file;
        };
        const Expected expected[] = {
            {"index", "", "index.xml"},
            {"headline", "20261214", "index_20261214.xml"},
            {"headline", "20261213", "index_20261213.xml"},
            {"detail", "N2026121400001.xml", "N2026121400001.xml"},
            {"detail", "sjis/N2026121400002.xml", "sjis/N2026121400002.xml"},
        };
        ASSERT_EQ(listener_.calls.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            // Transfers run in parallel: find the call of each request by its user pointer.
            const Call* call = nullptr;
            for (const Call& c : listener_.calls) {
                call = c.user == &users[i] ? &c : call;
            }
            ASSERT_NE(call, nullptr) << expected[i].file;
            EXPECT_EQ(call->kind, expected[i].kind) << expected[i].file;
            EXPECT_EQ(call->text, expected[i].text) << expected[i].file;
            EXPECT_EQ(call->tree, Tree(expected[i].file)) << expected[i].file;
            EXPECT_TRUE(call->onUiThread) << expected[i].file;
            const std::string path = std::string("\"/") + mount + "/" + expected[i].file + "\"";
            EXPECT_NE(requestedPaths().find(path), std::string::npos) << path;
        }
    }
}

// Each bad outcome is one onNewsError of component 5 with the file name, never a document.
// The bodies of the 404 and 401 replies are not XML: the HTTP error is what gets reported, also
// for an error body beyond the document bound (which once gave the XML error instead), XML or
// not. A 200 reply beyond the bound is the XML error.
TEST_F(DaruNewsServiceTest, EveryFailureIsExactlyOneError) {
    struct Case {
        const char* mount;
        const char* file;
        const char* password;
        const char* domain;
        int code;
        const char* line;
    };
    const std::string xmlDomain = VodavoZeverConstants::ErrorDomain_VodavoZever;
    const Case cases[] = {
        {"trickle", "malformed.xml", "", xmlDomain.c_str(), 4, "6"},
        {"varenda-i", "malformed.xml", "", xmlDomain.c_str(), 4, "6"},
        {"trickle", "truncated.xml", "", xmlDomain.c_str(), 4, "4"},
        {"varenda-i", "missing.xml", "", "http", 404, nullptr},
        {"varenda-i", "index.xml", "wrong-password", "http", 401, nullptr},
        {"oversized-503", "N2026121400001.xml", "", "http", 503, nullptr},
        {"oversized-503", "missing.xml", "", "http", 503, nullptr},
        {"oversized-404", "missing.xml", "", "http", 404, nullptr},
        {"oversized-200", "N2026121400001.xml", "", xmlDomain.c_str(), 4, nullptr},
        {"oversized-200", "missing.xml", "", xmlDomain.c_str(), 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mount) + "/" + c.file);
        listener_.calls.clear();
        service_ = newService(c.mount, c.password);
        int user = 0;
        service_->asyncRequestNewsDetail(c.file, &user);
        ASSERT_TRUE(runUntilReleased());
        ASSERT_EQ(listener_.calls.size(), 1u);
        const Call& call = listener_.calls[0];
        ASSERT_EQ(call.kind, "error");
        EXPECT_EQ(call.user, &user);
        EXPECT_EQ(call.text, c.file);
        EXPECT_TRUE(call.onUiThread);
        EXPECT_EQ(call.error->getComponentCode(), Constants::ComponentCode_NewsService);
        EXPECT_EQ(call.error->getDomain(), c.domain);
        EXPECT_EQ(call.error->getErrorCode(), c.code);
        if (c.line != nullptr) {
            EXPECT_EQ(UserInfo(*call.error, "line"), c.line);
            EXPECT_NE(UserInfo(*call.error, "underlineErrorCode"), "(none)");
        }
        EXPECT_EQ(call.error->toString().find(Constants::DEFAULT_NEWS_PASSWORD), std::string::npos);
        EXPECT_FALSE(service_->hasPendingAsyncRequests());
    }
}

// A hostile server's headline file names files outside the news folder ("../", "\\", empty
// parts, control characters, escapes). Each name is checked part by part before it goes into
// a URL: a part that is not a plain name is refused at once, before any request; escapes and
// URL syntax reach the server as written; plain paths are fetched.
TEST_F(DaruNewsServiceTest, FileNamesFromTheServerStayInTheNewsFolder) {
    const std::string mount = "trickle";
    service_ = newService(mount);
    service_->asyncRequestHeaderLine("20261215", nullptr);
    ASSERT_TRUE(runUntilReleased());
    ASSERT_EQ(listener_.calls.size(), 1u);
    ASSERT_EQ(listener_.calls[0].kind, "headline");
    const auto items =
        listener_.calls[0].document->getRootElement()->getSubElementsWithName("item");
    ASSERT_EQ(items.size(), 12u);

    listener_.calls.clear();
    std::vector<int> users(items.size());
    size_t refused = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        service_->asyncRequestNewsDetail(items[i]->getAttribute("filenm"), &users[i]);
        refused += items[i]->getAttribute("expect") == "refused" ? 1 : 0;
    }
    EXPECT_EQ(listener_.calls.size(), refused);  // told before the request call returned
    ASSERT_TRUE(runUntilReleased());

    ASSERT_EQ(listener_.calls.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string fileName = items[i]->getAttribute("filenm");
        const std::string expect = items[i]->getAttribute("expect");
        SCOPED_TRACE(fileName + " (" + expect + ")");
        const Call* call = nullptr;
        for (const Call& c : listener_.calls) {
            call = c.user == &users[i] ? &c : call;
        }
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->text, fileName);
        if (expect == "detail") {
            EXPECT_EQ(call->kind, "detail");
            EXPECT_EQ(call->tree, Tree(fileName));
            continue;
        }
        ASSERT_EQ(call->kind, "error");
        EXPECT_EQ(call->error->getComponentCode(), Constants::ComponentCode_NewsService);
        if (expect == "refused") {
            EXPECT_EQ(call->error->getDomain(), VodavoZeverConstants::ErrorDomain_VodavoZever);
            EXPECT_EQ(call->error->getErrorCode(), VodavoZeverConstants::ERR_InvalidMessageData);
            EXPECT_NE(call->error->getErrorMessage().find("is not a path of plain names"),
                      std::string::npos)
                << call->error->getErrorMessage();
        } else {
            EXPECT_EQ(call->error->getDomain(), ErrorInfo::ErrorDomain_UrlLoading);
            EXPECT_EQ(call->error->getErrorCode(), 404);
            const std::string path = "\"/" + mount + items[i]->getAttribute("path") + "\"";
            EXPECT_NE(requestedPaths().find(path), std::string::npos) << path;
        }
    }
    EXPECT_FALSE(service_->hasPendingAsyncRequests());
}

// A file with external entities and a DOCTYPE on the network arrives without their content,
// and the only request the server sees is the file itself.
TEST_F(DaruNewsServiceTest, ExternalEntitiesAndDtdsAreNeverFetched) {
    service_->asyncRequestNewsDetail("external-entity.xml", nullptr);
    ASSERT_TRUE(runUntilReleased());
    ASSERT_EQ(listener_.calls.size(), 1u);
    ASSERT_EQ(listener_.calls[0].kind, "detail");
    EXPECT_NE(listener_.calls[0].tree.find("\"before  middle  after\""), std::string::npos)
        << listener_.calls[0].tree;
    EXPECT_NE(requestedPaths().find("external-entity.xml"), std::string::npos);
    EXPECT_EQ(requestedPaths().find("fetched-by-parser"), std::string::npos);
}

TEST_F(DaruNewsServiceTest, CancelTellsTheListenerAtOnceAndNothingFollows) {
    // Right after the request, and while the body is arriving.
    for (const auto wait : {0ms, 300ms}) {
        SCOPED_TRACE(wait.count());
        listener_.calls.clear();
        service_ = newService("slow");
        int user = 0;
        const auto operation = service_->asyncRequestHeaderLine("20261214", &user);
        if (wait > 0ms) {
            runFor(wait);
            ASSERT_TRUE(listener_.calls.empty());
        }
        operation->cancel();
        ASSERT_EQ(listener_.calls.size(), 1u);
        EXPECT_EQ(listener_.calls[0].kind, "canceled");
        EXPECT_EQ(listener_.calls[0].requestType, XmlNewsService::TYPE_HEADER_LINE);
        EXPECT_EQ(listener_.calls[0].text, "20261214|index_20261214.xml");
        EXPECT_TRUE(operation->isCanceled());
        EXPECT_TRUE(service_->hasPendingAsyncRequests());  // until the loader lets go
        operation->cancel();
        service_->cancelAllPendingAsyncRequests();
        ASSERT_TRUE(runUntilReleased());
        EXPECT_EQ(listener_.calls.size(), 1u);
        EXPECT_FALSE(service_->hasPendingAsyncRequests());
    }

    // Cancel after the result, and cancel-all over several requests in their order.
    listener_.calls.clear();
    service_ = newService("varenda-i");
    const auto done = service_->asyncRequestMasterIndex(nullptr);
    ASSERT_TRUE(runUntilReleased());
    done->cancel();
    ASSERT_EQ(listener_.calls.size(), 1u);
    EXPECT_FALSE(done->isCanceled());

    listener_.calls.clear();
    service_ = newService("slow");
    service_->asyncRequestMasterIndex(nullptr);
    service_->asyncRequestNewsDetail("N2026121400001.xml", nullptr);
    service_->cancelAllPendingAsyncRequests();
    ASSERT_EQ(listener_.calls.size(), 2u);
    EXPECT_EQ(listener_.calls[0].text, "|index.xml");
    EXPECT_EQ(listener_.calls[1].text, "|N2026121400001.xml");
    ASSERT_TRUE(runUntilReleased());
    EXPECT_EQ(listener_.calls.size(), 2u);
}

// A service released while its requests run: their events reach no one and nothing dangles.
TEST_F(DaruNewsServiceTest, ReleasedServiceLeavesNoCallbackBehind) {
    service_ = newService("slow");
    const auto operation = service_->asyncRequestMasterIndex(nullptr);
    service_->asyncRequestNewsDetail("N2026121400001.xml", nullptr);
    service_ = nullptr;
    ASSERT_TRUE(runUntilReleased());
    operation->cancel();
    EXPECT_TRUE(listener_.calls.empty());
}

// A finished transfer clears the news service's network-failure flag.
TEST_F(DaruNewsServiceTest, FinishedTransferClearsTheNetworkFailureFlag) {
    errorManager_->setErrorOfType(ERRTYPE_NETWORK_FAILURE, Constants::ComponentCode_NewsService);
    service_->asyncRequestNewsDetail("N2026121400001.xml", nullptr);
    ASSERT_TRUE(runUntilReleased());
    EXPECT_FALSE(errorManager_->hasErrorOfType(ERRTYPE_NETWORK_FAILURE,
                                               Constants::ComponentCode_NewsService));
}

// Lines of the record file with the given text.
std::vector<std::string> RecordLines(const std::string& record, const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find('\n', start);
        end = end == std::string::npos ? record.size() : end;
        const std::string line = record.substr(start, end - start);
        if (line.find(text) != std::string::npos) {
            lines.push_back(line);
        }
        start = end + 1;
    }
    return lines;
}

// News transfers have a cap of their own on the worker pool they share with the gateway: once
// stalled news servers took all 40 workers, and every gateway request waited behind them. With
// the cap's worth of stalled transfers and more news waiting, a gateway transfer still runs. A
// waiting request that is canceled is told once and never reaches the server; the others start
// as transfers end, never more than the cap at once.
TEST_F(DaruNewsServiceTest, StalledNewsLeavesWorkersForTheGateway) {
    const size_t cap = DaruNewsService::MAX_TRANSFERS_IN_FLIGHT;
    const std::string stalled = "\"ev\": \"stall\", \"key\": \"cap\"";
    service_ = newService("stall-cap");
    std::vector<int> users(kPoolThreads + 2);  // without the cap: every worker, and more
    std::vector<RefCountedPtr<AsyncNewsRequestOperation>> operations;
    for (size_t i = 0; i < users.size(); ++i) {
        const bool last = i + 1 == users.size();
        operations.push_back(service_->asyncRequestNewsDetail(
            last ? "sjis/N2026121400002.xml" : "N2026121400001.xml", &users[i]));
    }
    ASSERT_TRUE(
        runUntil([&] { return RecordLines(requestedPaths(), stalled).size() >= cap; }, 10000ms));

    const GatewayStyleTransfer& gateway = startGatewayTransfer(baseUrl("varenda-i") + "/index.xml");
    EXPECT_TRUE(runUntil([&] { return gateway.finished || gateway.failed; }, 5000ms));
    EXPECT_TRUE(gateway.finished);
    EXPECT_EQ(RecordLines(requestedPaths(), stalled).size(), cap);

    operations.back()->cancel();
    ASSERT_EQ(listener_.calls.size(), 1u);
    EXPECT_EQ(listener_.calls[0].kind, "canceled");
    EXPECT_EQ(listener_.calls[0].user, &users.back());

    startGatewayTransfer(baseUrl("release-cap") + "/");
    ASSERT_TRUE(runUntilReleased());
    EXPECT_FALSE(service_->hasPendingAsyncRequests());
    ASSERT_EQ(listener_.calls.size(), users.size());
    for (size_t i = 1; i < listener_.calls.size(); ++i) {
        const Call& call = listener_.calls[i];
        EXPECT_NE(call.user, &users.back());
        if (call.kind != "detail") {
            ADD_FAILURE() << "call " << i << ": " << call.kind << " "
                          << (call.error ? call.error->toString() : "");
            continue;
        }
        EXPECT_EQ(call.tree, Tree("N2026121400001.xml")) << "call " << i;
    }
    const std::string record = requestedPaths();
    EXPECT_EQ(record.find("/stall-cap/sjis/"), std::string::npos);
    const auto stalls = RecordLines(record, stalled);
    EXPECT_EQ(stalls.size(), users.size() - 1);
    const std::string active = "\"active\": ";
    for (const std::string& line : stalls) {
        const size_t at = line.find(active);
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_LE(std::stoul(line.substr(at + active.size())), cap) << line;
    }
}

TEST(DaruNewsServiceSettingsTest, InitializeReadsSettingsWithDefaults) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> properties;
        std::string userAgent, proxy, certFile, userName;
        int32_t timeout;
    };
    const Case cases[] = {
        {{}, Constants::DEFAULT_USER_AGENT, "", "", Constants::DEFAULT_NEWS_USER_NAME, 60},
        {{{Constants::PROP_CLIENT_USER_AGENT, "Agent/2"},
          {Constants::PROP_PROXY_INFO, "proxy.example:8080"},
          {Constants::PROP_NEWS_SERVICE_TIMEOUT, "30"},
          {Constants::PROP_NEWS_USER_NAME, "other"},
          {Constants::PROP_CACERT_FILE, "Data/g-cacert.pem"}},
         "Agent/2",
         "proxy.example:8080",
         "Data/g-cacert.pem",
         "other",
         30},
        {{{Constants::PROP_PROXY_INFO, "."}, {Constants::PROP_NEWS_SERVICE_TIMEOUT, ""}},
         Constants::DEFAULT_USER_AGENT,
         "",
         "",
         Constants::DEFAULT_NEWS_USER_NAME,
         60},
    };
    for (const Case& c : cases) {
        RefCountedPtr<SimplePropertySet> properties = new SimplePropertySet();
        for (const auto& [name, value] : c.properties) {
            properties->setProperty(name, value);
        }
        RefCountedPtr<DaruNewsService> service = new DaruNewsService();
        service->initialize(properties);
        EXPECT_EQ(service->getClientInfo().getUserAgent(), c.userAgent);
        EXPECT_EQ(service->getClientInfo().getProxy(), c.proxy);
        EXPECT_EQ(service->getClientInfo().getCertFile(), c.certFile);
        EXPECT_EQ(service->getUserName(), c.userName);
        EXPECT_EQ(service->getTimeout(), c.timeout);
    }
}

TEST(DaruNewsServiceSettingsTest, FileNames) {
    RefCountedPtr<DaruNewsService> service = new DaruNewsService();
    EXPECT_EQ(service->getMasterIndexFileName(), "index.xml");
    EXPECT_EQ(service->getNewsHeaderLineNameForDate("20261214"), "index_20261214.xml");
    // The date is text, never a format.
    EXPECT_EQ(service->getNewsHeaderLineNameForDate("%s%d%n"), "index_%s%d%n.xml");
}

}  // namespace
}  // namespace kxl
