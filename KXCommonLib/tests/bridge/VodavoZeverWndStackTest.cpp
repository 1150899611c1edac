// The communication stack as the program builds it: initComm from an install folder whose
// System.ini points at the local gateway, push and news peers; requests, subscriptions, news and
// the maintenance redirect through it; tear-down; and a start that cannot read its error texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/bridge/XmlNewsListenerAdapter.h"
#include "VodavoZeverWndTestAgent.h"
#include "kxtest/Messages.h"
#include "kxtest/PeerProcess.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/VodavoZever.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/XmlNewsService.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace {

using namespace bridgetest;
namespace fs = std::filesystem;
using Fx = kxl::VarendaVuzadiFxConstants;

// The message type id doubles as the request path: the gateway's record later shows this one
// behind the base, as /fxcommongw-ex/login/Login.
MessagePtr Login() {
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageTypeId("login/Login");
    m->setFieldValue("loginId", "tr07");
    m->setFieldValue("password", "pw");
    return MessagePtr(m.get());
}

// A screen that records its notices and its news (a news listener through the adapter).
struct Screen : RecordingHandler, XmlNewsListenerAdapter {
    std::vector<MessagePtr> notices;
    std::vector<std::string> news;
    void onNoticeMessage(const MessagePtr& notice) override { notices.push_back(notice); }
    void onNewsMasterIndexReceived(kxl::XmlNewsService*, void*,
                                   const kxl::RefCountedPtr<kxl::XmlDocument>&) override {
        // Only the arrival is noted; the document itself is not looked at.
        news.push_back("index");
    }
    void onNewsError(kxl::XmlNewsService*, void*, const kxl::ErrorInfo& error,
                     const std::string&) override {
        // A failed fetch also adds an entry, so a test waiting for news to fill stops at once and
        // shows the error text instead of running into its time limit.
        news.push_back("error " + error.toString());
    }
};

// The install folder and the peers it names.
class InstalledStack : public testing::Test {
protected:
    // The order matters: the certificates come before the peers that load them, the peers before
    // System.ini, which needs their ports, and the app path before a test calls initComm. A failed
    // ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(kxtest::MakeTestCertificates(certs_.path()));
        const std::string cert = certs_.file("localhost.pem");
        const std::string key = certs_.file("localhost.key");
        // Two paths answer with a redirect, to different places on the same host, so that the test
        // can tell the maintenance page from another target.
        const std::string gatewayScript =
            R"({"replies": {"info/GetComInfoMessage": [{"redirect": "/sorry/"}],)"
            R"( "util/GetCurrentFrontDate": [{"redirect": "/elsewhere/"}]}})";
        gateway_ = std::make_unique<kxtest::PeerProcess>(
            "gateway_server.py",
            std::vector<std::string>{"--cert", cert, "--key", key, "--base", "/fxcommongw-ex/",
                                     "--script", gatewayScript, "--record",
                                     certs_.file("gateway.jsonl"), "--lifetime", "60"});
        // The quotes keep their backslashes because this text is placed inside a JSON string of
        // the scenario below; once that is parsed, {\"name\" reads {"name".
        const std::string price =
            R"(5:::{\"name\":\"price\",\"args\":[{\"meta\":{\"notificationType\":\"PRICE\"},)"
            R"(\"body\":[\"SPOT_USD/JPY\",\"1\",\"150.1\",\"150.2\",\"1\",\"1\"]}]})";
        // The price goes out only after one frame has come in, not right behind the opening "1::",
        // and the final hold follows it. The raw literal is closed and reopened around price to
        // insert it.
        push_ = std::make_unique<kxtest::PeerProcess>(
            "push_server.py",
            std::vector<std::string>{"--cert", cert, "--key", key, "--base", "/fxpushgw/",
                                     "--scenario",
                                     R"({"ws": [[["send", "1::"], ["wait-frames", 1], ["send", ")" +
                                         price + R"("], ["hold"]]]})",
                                     "--record", certs_.file("push.jsonl"), "--lifetime", "60"});
        kxtest::WriteFile(news_.file("index.xml"), "<?xml version=\"1.0\"?><index/>\n");
        newsPeer_ = std::make_unique<kxtest::PeerProcess>(
            "news_server.py",
            std::vector<std::string>{"--cert", cert, "--key", key, "--root", news_.path(), "--user",
                                     Fx::DEFAULT_NEWS_USER_NAME, "--password",
                                     Fx::DEFAULT_NEWS_PASSWORD, "--record",
                                     certs_.file("news.jsonl"), "--lifetime", "60"});
        // The ports go into System.ini below, so a peer without one must end the set-up here
        // rather than show up later as a failed connection.
        ASSERT_NE(0, gateway_->port());
        ASSERT_NE(0, push_->port());
        ASSERT_NE(0, newsPeer_->port());

        const auto host = [](const std::unique_ptr<kxtest::PeerProcess>& peer) {
            return "localhost:" + std::to_string(peer->port());
        };
        // The gateway peer is named twice, as gateway and as maintenance host, which lets its own
        // redirect to /sorry/ count as one to the maintenance page. [SERVER] stays the last
        // section and ends in a newline, so a test can append a further setting to it.
        kxtest::WriteFile(
            app_.file("Config/System.ini"),
            "[SYSENV]\nTYPE=1\n[SERVER]\nNO_CA_CHECK=1\nTestGatewayHost=" + host(gateway_) +
                "\nTestPushHost=" + host(push_) + "\nNewsHost=" + host(newsPeer_) +
                "\nProductionMaintenanceHost=" + host(gateway_) + "\n");
        fs::create_directories(app_.file("Data"));
        // The peers' certificates are made for this run, so the folder gets the CA file made along
        // with them.
        fs::copy_file(certs_.file("ca.pem"), app_.file("Data/g-cacert.pem"));
        for (const char* file : {"gwmessagedef.txt", "SystemErrors.txt"})
            fs::copy_file(std::string(KX_RESOURCES_DIR) + "/Data/" + file,
                          app_.file(std::string("Data/") + file));
        platform::SetAppPathForTesting(app_.path());
        CVodavoZeverWnd::SetMainFrame({mainWindow_.handle(), nullptr, &reloginText_});
    }
    // The bridge goes first, while the window, the text and the peers it was given still exist.
    // Clearing the main frame then drops the pointers to members of this fixture, which is
    // destroyed next.
    void TearDown() override {
        CVodavoZeverWnd::DestroyVodavoZeverWnd();
        CVodavoZeverWnd::SetMainFrame({});
    }
    static kxl::VodavoZever* Agent() {
        return kxl::VodavoZeverContainer::instance()->getVodavoZever();
    }

    // Members are destroyed in reverse order, so the pump outlives the window and the peers, and
    // the folders outlive the peers that were given paths in them.
    platform::QtMessagePump pump_;
    kxtest::TempDir certs_, news_, app_;
    std::unique_ptr<kxtest::PeerProcess> gateway_, push_, newsPeer_;
    // Declared before the window because the window's callback writes to it.
    std::vector<std::pair<platform::WParam, platform::LParam>> relogins_;
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        if (m.message == WM_KX_RELOGIN)
            relogins_.emplace_back(m.wParam, m.lParam);
        return platform::MessageResult(0);
    }};
    std::string reloginText_;
};

TEST_F(InstalledStack, StartsFromTheInstallFolderAndServesTheScreens) {
    CVodavoZeverWnd* bridge = VodavoZeverWnd();
    ASSERT_TRUE(bridge->initComm());
    ASSERT_NE(nullptr, Agent());
    EXPECT_EQ("https://localhost:" + std::to_string(gateway_->port()) + "/fxcommongw-ex/",
              Agent()->getProperty(Fx::PROP_SERVICE_URL));
    // Holds even though System.ini sets NO_CA_CHECK=1.
    EXPECT_EQ("false", Agent()->getProperty(Fx::PROP_IGNORE_CERT_VERIFICATION_ERROR));
    bridge->startComm();

    Screen screen;
    EXPECT_EQ(1, screen.subscribe("price", "USD/JPY"));
    screen.asyncRequest(Login(), &screen, nullptr, true);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !screen.outcomes.empty(); }, 15000));
    // An outcome is its kind, a colon and the user text; nothing follows the colon here because
    // the request was sent with a null user.
    EXPECT_EQ("reply:", screen.outcomes[0]);
    EXPECT_EQ(0, screen.GetWaitCount());

    // The push channel came up at the configured address and its price reached the subscriber.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !screen.notices.empty(); }, 15000));

    // A synchronous request of a paced path.
    kxl::ErrorInfo error;
    EXPECT_TRUE(
        screen.request(kxtest::RequestMessage("reference/GetOrderList"), &error, true, true))
        << error.toString();

    // The news service reads its own account.
    kxl::XmlNewsService* news = kxl::VodavoZeverContainer::instance()->getXmlNewsService();
    ASSERT_NE(nullptr, news);
    // The service is handed a pointer to the local screen, so the listener is set before the
    // request and taken back below before the screen goes out of scope.
    news->setNewsListener(&screen);
    news->asyncRequestMasterIndex(nullptr);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !screen.news.empty(); }, 15000));
    EXPECT_EQ("index", screen.news[0]);
    news->setNewsListener(nullptr);

    // A redirect to the maintenance page ends the session; one elsewhere only ends the wait.
    screen.outcomes.clear();
    // Both requests carry a null user, so their outcomes read the same and the test does not
    // depend on which redirect arrives first.
    screen.asyncRequest(kxtest::RequestMessage("util/GetCurrentFrontDate"), &screen, nullptr, true);
    screen.asyncRequest(kxtest::RequestMessage("info/GetComInfoMessage"), &screen, nullptr, true);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return screen.outcomes.size() == 2; }, 15000));
    EXPECT_EQ((std::vector<std::string>{"error:", "error:"}), screen.outcomes);
    EXPECT_EQ(0, screen.GetWaitCount());
    // The relogin notice reaches the main window as a message of its own, so it is waited for
    // separately. Two redirects must give exactly one.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !relogins_.empty(); }));
    EXPECT_EQ(1u, relogins_.size());
    EXPECT_EQ(platform::WParam(1), relogins_[0].first);
    EXPECT_EQ(platform::LParam(0), relogins_[0].second);
    // The bridge writes this text through the pointer that SetUp passed to SetMainFrame.
    EXPECT_NE(std::string::npos, reloginText_.find("システムメンテナンス中です。"));

    const std::string gatewayLog = kxtest::ReadFile(certs_.file("gateway.jsonl"));
    EXPECT_NE(std::string::npos, gatewayLog.find("/fxcommongw-ex/login/Login")) << gatewayLog;
    EXPECT_NE(std::string::npos, gatewayLog.find("/fxcommongw-ex/reference/GetOrderList"));

    // Taken down in the reverse order of the start: the subscription, then the communication, then
    // the agent and thread pool, which must be gone from the container afterwards.
    screen.unsubscribe("price", "USD/JPY");
    bridge->stopComm();
    bridge->cleanupComm();
    EXPECT_EQ(nullptr, Agent());
    EXPECT_EQ(nullptr, kxl::VodavoZeverContainer::instance()->getThreadPool());
    EXPECT_FALSE(bridge->IsCommInitialized());
}

TEST_F(InstalledStack, WithoutItsErrorTextsTheStackDoesNotStart) {
    fs::remove(app_.file("Data/SystemErrors.txt"));
    platform::ui::ScriptedMessageBoxRunner boxes;
    // Dialogs go to the scripted runner while this scope lives, so no real box blocks the test. It
    // is declared after boxes and therefore ends before them.
    platform::ui::ScopedMessageBoxRunner scope(boxes);
    EXPECT_FALSE(VodavoZeverWnd()->initComm());
    ASSERT_EQ(1u, boxes.shown().size());
    // With start position 0, rfind can match only at the beginning, so a result of 0 means that
    // the text starts with this prefix.
    EXPECT_EQ(0u, boxes.shown()[0].request.text.rfind("error occurred\r\nposix\r\n", 0))
        << boxes.shown()[0].request.text;
    EXPECT_EQ(nullptr, Agent());
    EXPECT_FALSE(VodavoZeverWnd()->IsCommInitialized());
}

// A chart feed port out of range in System.ini is refused at start-up, with the setting named in
// the error dialog, instead of a connection to some other port.
TEST_F(InstalledStack, ARefusedChartFeedPortStopsTheStartNamingTheSetting) {
    // Appended to the end of the file, the line falls into [SERVER]. 70000 lies above 65535, the
    // highest TCP port. The temporary stream closes at the end of the statement, so the line is on
    // disk before initComm reads it.
    std::ofstream(app_.file("Config/System.ini"), std::ios::app)
        << "DefaultChartRealServer=localhost:70000\n";
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scope(boxes);
    EXPECT_FALSE(VodavoZeverWnd()->initComm());
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_NE(std::string::npos,
              boxes.shown()[0].request.text.find("[SERVER] DefaultChartRealServer=localhost:70000"))
        << boxes.shown()[0].request.text;
    EXPECT_EQ(nullptr, Agent());
    EXPECT_FALSE(VodavoZeverWnd()->IsCommInitialized());
}

}  // namespace
