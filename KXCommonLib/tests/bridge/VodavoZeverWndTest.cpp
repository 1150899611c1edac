// The bridge object: the settings the stack is built from, subscriptions and the latest-price
// table, the wait state, session loss and the error dialog.
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QLabel>
#include <fstream>

#include "KXCommonLib/bridge/CCommErrorDlg.h"
#include "VodavoZeverWndTestAgent.h"
#include "bridge/CommSettings.h"
#include "kxtest/Messages.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/VodavoZever.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace {

using namespace bridgetest;
using Fx = kxl::VarendaVuzadiFxConstants;

// Returns a std::string, so the checks below compare text by content even where the other side is
// a char pointer.
std::string Property(const kxl::PropertySet& set, const std::string& key) {
    return set.getProperty(key);
}

// Every case writes the same [SERVER] entries and the same chart entries in [SYSENV]; only the
// TYPE line varies. Both chart sources are therefore always present, and the values read back show
// which one was chosen.
TEST(CommSettings, TheEnvironmentTypeSelectsServersAndTheChartSource) {
    struct Case {
        const char* typeLine;  // the SYSENV "TYPE" line, or empty for none
        bool test;             // test servers
        bool chartFromSysenv;
    };
    // A missing or empty TYPE behaves like 2: production servers and the default chart source.
    // Text is read by its leading number, so "01x" counts as 1 and "abc" as 0. Only type 0 takes
    // the chart from SYSENV; types 0 and 1 both use the test servers.
    const Case cases[] = {
        {"", false, false},       {"TYPE=", false, false},  {"TYPE=0", true, true},
        {"TYPE=1", true, false},  {"TYPE=2", false, false}, {"TYPE=01x", true, false},
        {"TYPE=abc", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeLine);
        kxtest::TempDir app;
        mkdir(app.file("Config").c_str(), 0700);
        kxtest::WriteFile(
            app.file("Config/System.ini"),
            std::string("[SYSENV]\n") + c.typeLine +
                "\nGWRLog=2\nChartServiceUrl=https://sysenv-chart/\nChartRealServer=sysenv"
                "-feed\nChartRealPort=9443\n[SERVER]\nNO_CA_CHECK=1\n"
                "TestGatewayHost=127.0.0.1:4431\nProductionGatewayHost=gw.example:443\n"
                "TestPushHost=127.0.0.1:4432\nDefaultChartRealServer=default-feed\n");
        const platform::Result<kxbridge::CommSettings> read =
            kxbridge::ReadCommSettings(app.path());
        // The result is dereferenced just below, so a failed read has to end the test here.
        ASSERT_TRUE(read) << read.error().message;
        const kxbridge::CommSettings& s = *read;
        const kxl::PropertySet& agent = *s.agent;
        EXPECT_EQ(c.test ? "https://127.0.0.1:4431/fxcommongw-ex/"
                         : "https://gw.example:443/fxcommongw-ex/",
                  Property(agent, "service-base-url"));
        // The ini sets TestPushHost but no production push host, so the production cases expect a
        // default address here, while the production gateway above comes from the ini.
        EXPECT_EQ(c.test ? "https://127.0.0.1:4432/fxpushgw/"
                         : "https://fxpush.quorvex-zentiq.jp/fxpushgw/",
                  Property(agent, "real-service-url"));
        EXPECT_EQ("false", Property(agent, "ignore-cert-verification-error"))
            << "NO_CA_CHECK turns nothing off";
        // GWRLog=2 reaches only this level; the real-time service's own level stays at 0.
        EXPECT_EQ("2", Property(agent, "vodavoZever-verbose"));
        EXPECT_EQ("0", Property(agent, "real-service-verbose"));
        EXPECT_EQ(app.file("Data/g-cacert.pem"), Property(agent, "cacert-file"));
        EXPECT_EQ(app.file("Data/gwmessagedef.txt"), Property(agent, "messagedef-file"));
        EXPECT_EQ(app.file("log/commongw.log"), Property(agent, "vodavozever-log-file"));
        EXPECT_EQ("60", Property(agent, "request-timeout"));
        EXPECT_EQ(c.chartFromSysenv ? "https://sysenv-chart/" : "https://chart.daru-data.jp/hist/",
                  Property(*s.chart, Fx::PROP_CHART_REQUEST_BASE_URL));
        EXPECT_EQ(c.chartFromSysenv ? "sysenv-feed" : "default-feed",
                  Property(*s.chart, Fx::PROP_CHART_REAL_SERVER));
        // ChartRealPort counts only when the chart comes from SYSENV. In the other cases
        // default-feed carries no port of its own, so 443 applies.
        EXPECT_EQ(c.chartFromSysenv ? "9443" : "443", Property(*s.chart, Fx::PROP_CHART_REAL_PORT));
        // The history files are verified against the install's authority, not the system's.
        EXPECT_EQ(app.file("Data/g-cacert.pem"), Property(*s.chart, "cacert-file"));
    }
}

// The feed's address of "DefaultChartRealServer": a port after the host replaces the 443 of the
// test environment (and is the default of "ChartRealPort" where the chart comes from "SYSENV");
// a port that is not a number from 1 to 65535 is refused, naming the setting.
TEST(CommSettings, DefaultChartRealServerTakesAPort) {
    struct Case {
        const char* type;    // "TYPE" of "SYSENV"
        const char* server;  // the "DefaultChartRealServer" value
        const char* host;    // the feed's host and port, or empty when refused
        const char* port;
    };
    // The port is parsed and written back as a number, so "007" comes out as "7". 1 and 65535 are
    // the accepted ends, 0 and 65536 the first refused values beyond them, and 99999999999 must be
    // refused rather than wrap into range. Signs, blanks, trailing letters and an empty port are
    // refused too. The type 0 case has no chart entries in SYSENV, so host and port both fall back
    // to DefaultChartRealServer.
    const Case cases[] = {
        {"1", "feed.example", "feed.example", "443"},
        {"1", "localhost:40123", "localhost", "40123"},
        {"1", "127.0.0.1:1", "127.0.0.1", "1"},
        {"1", "localhost:65535", "localhost", "65535"},
        {"1", "localhost:007", "localhost", "7"},
        {"0", "localhost:40123", "localhost", "40123"},
        {"1", "localhost:0", "", ""},
        {"1", "localhost:65536", "", ""},
        {"1", "localhost:99999999999", "", ""},
        {"1", "localhost:", "", ""},
        {"1", "localhost:-5", "", ""},
        {"1", "localhost:+5", "", ""},
        {"1", "localhost:80x", "", ""},
        {"1", "localhost: 80", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.server);
        kxtest::TempDir app;
        mkdir(app.file("Config").c_str(), 0700);
        kxtest::WriteFile(app.file("Config/System.ini"),
                          std::string("[SYSENV]\nTYPE=") + c.type +
                              "\n[SERVER]\nDefaultChartRealServer=" + c.server + "\n");
        const platform::Result<kxbridge::CommSettings> read =
            kxbridge::ReadCommSettings(app.path());
        // An empty host marks a case that must be refused. Such a result holds an error instead of
        // settings, so the loop moves on before anything dereferences it.
        if (*c.host == '\0') {
            ASSERT_FALSE(read);
            EXPECT_NE(std::string::npos,
                      read.error().message.find("[SERVER] DefaultChartRealServer"))
                << read.error().message;
            EXPECT_NE(std::string::npos, read.error().message.find("1 to 65535"))
                << read.error().message;
            continue;
        }
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(c.host, Property(*read->chart, Fx::PROP_CHART_REAL_SERVER));
        EXPECT_EQ(c.port, Property(*read->chart, Fx::PROP_CHART_REAL_PORT));
    }
}

// No System.ini is written here, so the read must succeed without one, and in the first case with
// an empty CommInfo.ini as well.
TEST(CommSettings, ProxyTextAndNewsServiceSettings) {
    struct Case {
        const char* commInfo;
        const char* proxy;
    };
    // TYPE=0 switches the proxy off even when a server and port are given. With TYPE=1 the text is
    // server, colon, port; a missing server leaves its part empty, so PORT=3128 alone gives
    // ":3128".
    const Case cases[] = {
        {"", ""},
        {"[PROXY]\nTYPE=0\nSERVER=proxy\nPORT=8080\n", ""},
        {"[PROXY]\nTYPE=1\nSERVER=proxy.local\nPORT=8080\n", "proxy.local:8080"},
        {"[PROXY]\nTYPE=1\nPORT=3128\n", ":3128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commInfo);
        kxtest::TempDir app;
        mkdir(app.file("Config").c_str(), 0700);
        kxtest::WriteFile(app.file("Config/CommInfo.ini"), c.commInfo);
        const platform::Result<kxbridge::CommSettings> read =
            kxbridge::ReadCommSettings(app.path());
        ASSERT_TRUE(read) << read.error().message;
        const kxbridge::CommSettings& s = *read;
        // The one proxy setting must reach all three property sets: agent, news and chart.
        EXPECT_EQ(c.proxy, Property(*s.agent, "proxy-info"));
        EXPECT_EQ(c.proxy, Property(*s.news, "proxy-info"));
        EXPECT_EQ(c.proxy, Property(*s.chart, "proxy-info"));
        EXPECT_EQ("https://xml.news-daru.jp/varenda-i", Property(*s.news, "news-service-url"));
        // The news account stays the news service's own setting.
        EXPECT_FALSE(s.news->hasProperty("news-user-name"));
        EXPECT_FALSE(s.news->hasProperty("news-password"));
    }
}

// Gives the bridge a main window, a price table and a relogin text owned by the test, so that a
// test can read what the bridge does to them.
class VodavoZeverWndTest : public BridgeFixture {
protected:
    // The main frame data is static and thus shared by every bridge object of a test. It holds
    // pointers to members of this fixture, which are already constructed when this body runs.
    VodavoZeverWndTest() {
        CVodavoZeverWnd::SetMainFrame({mainWindow_.handle(), &prices_, &reloginText_});
    }
    // Runs before the members are destroyed and before the base fixture destroys the process-wide
    // bridge, so no static pointer to the table or the text outlives them.
    ~VodavoZeverWndTest() override { CVodavoZeverWnd::SetMainFrame({}); }

    // Puts a non-empty text into both groups of fields and into productId and priceText16, which
    // belong to neither, so that any clearing shows up in State.
    static void Fill(CPriceInfo& p) {
        for (std::string* text :
             {&p.productId, &p.bidStreamingPrice, &p.askStreamingPrice, &p.bidLimit, &p.askLimit,
              &p.priceText7, &p.priceText8, &p.netChangePreviousDay, &p.tradePrice, &p.openingPrice,
              &p.tradingSessionHighPrice, &p.tradingSessionLowPrice, &p.tradeVolum,
              &p.settlementPrice, &p.priceText16})
            *text = "9";
    }
    // "P" when the price texts are filled, "T" when the trade-price texts are, "-" when empty;
    // the texts outside both groups must stay.
    static std::string State(const CPriceInfo& p) {
        // These two fields must survive every unsubscribe, so they are checked on each call
        // whatever the state of the groups.
        EXPECT_EQ("9", p.productId);
        EXPECT_EQ("9", p.priceText16);
        const bool price = !p.bidStreamingPrice.empty() && !p.askStreamingPrice.empty() &&
                           !p.bidLimit.empty() && !p.askLimit.empty() && !p.priceText7.empty() &&
                           !p.priceText8.empty();
        const bool noPrice = p.bidStreamingPrice.empty() && p.askStreamingPrice.empty() &&
                             p.bidLimit.empty() && p.askLimit.empty() && p.priceText7.empty() &&
                             p.priceText8.empty();
        const bool trade = !p.netChangePreviousDay.empty() && !p.tradePrice.empty() &&
                           !p.openingPrice.empty() && !p.tradingSessionHighPrice.empty() &&
                           !p.tradingSessionLowPrice.empty() && !p.tradeVolum.empty() &&
                           !p.settlementPrice.empty();
        const bool noTrade = p.netChangePreviousDay.empty() && p.tradePrice.empty() &&
                             p.openingPrice.empty() && p.tradingSessionHighPrice.empty() &&
                             p.tradingSessionLowPrice.empty() && p.tradeVolum.empty() &&
                             p.settlementPrice.empty();
        // A group must be wholly filled or wholly empty. A mixture gives a text that equals none
        // of the expected states, so the caller's comparison fails.
        if (!(price || noPrice) || !(trade || noTrade))
            return "partly emptied";
        return std::string(price ? "P" : "-") + (trade ? "T" : "-");
    }

    std::vector<std::pair<platform::WParam, platform::LParam>> relogins_;
    // The handler appends to relogins_, which is declared first so that it exists before the
    // window and outlives it.
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        if (m.message == WM_KX_RELOGIN)
            relogins_.emplace_back(m.wParam, m.lParam);
        return platform::MessageResult(0);
    }};
    CPriceInfoTable prices_;
    std::string reloginText_;
};

// Counts are kept per topic and pair and shared by all bridge objects. After the three
// subscriptions price stands at 3 and tradeprice at 2, since "*" raises both and "price" only its
// own.
TEST_F(VodavoZeverWndTest, SubscriptionsAreCountedPerPairAndTheLastEndEmptiesThePrices) {
    CVodavoZeverWnd screen, other;
    EXPECT_EQ(1, screen.subscribe("*", "USD/JPY"));
    ASSERT_EQ(1u, prices_.count("USD/JPY"));
    // The address is kept to show that later subscriptions neither replace nor move the record.
    CPriceInfo* record = prices_["USD/JPY"].get();
    EXPECT_EQ("USD/JPY", record->currencyPair);
    EXPECT_TRUE(agent().hasMessageHandler("price", "USD/JPY", &screen));
    EXPECT_TRUE(agent().hasMessageHandler("tradeprice", "USD/JPY", &screen));
    Fill(*record);

    EXPECT_EQ(2, other.subscribe("*", "USD/JPY"));
    EXPECT_EQ(record, prices_["USD/JPY"].get()) << "a second subscription leaves the table alone";
    EXPECT_EQ(3, other.subscribe("price", "USD/JPY"));

    struct Step {
        const char* topic;
        int count;
        const char* state;
    };
    // The first "*" leaves price at 2 and tradeprice at 1, and the call returns 2. Ending "price"
    // lowers only that count to 1, and the next "*" brings both to 0, which empties the texts. All
    // the steps go through screen although other made two of the subscriptions: the count belongs
    // to the pair, not to the object. Ending a topic already at 0 returns 0 and changes nothing.
    const Step steps[] = {
        {"*", 2, "PT"},           // price 2 left, tradeprice 1 left
        {"price", 1, "PT"},       // price 1 left
        {"*", 0, "--"},           // both ended
        {"tradeprice", 0, "--"},  // nothing left to end
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.topic);
        EXPECT_EQ(s.count, screen.unsubscribe(s.topic, "USD/JPY"));
        EXPECT_EQ(s.state, State(*record));
    }

    // One topic ending empties only its own fields.
    EXPECT_EQ(1, screen.subscribe("price", "EUR/JPY"));
    // Returns 1, not 2, because the two topics of a pair are counted apart.
    EXPECT_EQ(1, screen.subscribe("tradeprice", "EUR/JPY"));
    Fill(*prices_["EUR/JPY"]);
    EXPECT_EQ(0, screen.unsubscribe("tradeprice", "EUR/JPY"));
    EXPECT_EQ("P-", State(*prices_["EUR/JPY"]));
    EXPECT_EQ(0, screen.unsubscribe("price", "EUR/JPY"));
    EXPECT_EQ("--", State(*prices_["EUR/JPY"]));
    // Ending the last subscription empties the texts but keeps the record in the table, so a
    // pointer to it stays valid.
    EXPECT_EQ(2u, prices_.size());
}

// The count, the busy flag and the wait cursor are checked together after each step, as they have
// to change together.
TEST_F(VodavoZeverWndTest, TheWaitCountNeverDropsBelowZero) {
    RecordingHandler form;
    const MessagePtr request = kxtest::RequestMessage("login/GetAgreementDocumentPdf");
    struct Step {
        const char* what;
        std::function<void()> act;
        int count;
        bool busy;
        bool cursor;
    };
    // The steps build on each other, each starting from the state the previous one left. Requests
    // with the flag set raise the count to 2, and one without it leaves it at 2. The reply then
    // gives 1 and the time-out 0, and only at 0 do the busy flag and the cursor go. Outcomes
    // arriving at 0 must leave it there. The agent error is called through the listener type
    // because the handler's three-argument onError hides the two-argument one.
    const std::vector<Step> steps = {
        {"reply at 0", [&] { form.onReply(request, request, nullptr); }, 0, false, false},
        {"timeout at 0", [&] { form.onTimeout(request, nullptr); }, 0, false, false},
        {"request with the wait cursor", [&] { form.asyncRequest(request, &form, nullptr, true); },
         1, true, true},
        {"second request", [&] { form.asyncRequest(request, &form, nullptr, true); }, 2, true,
         true},
        {"request without", [&] { form.asyncRequest(request, &form, nullptr, false); }, 2, true,
         true},
        {"a reply keeps the busy flag until 0", [&] { form.onReply(request, request, nullptr); }, 1,
         true, true},
        {"a time-out clears it first", [&] { form.onTimeout(request, nullptr); }, 0, false, false},
        {"raised again", [&] { form.RaiseWaitState(true); }, 1, true, true},
        {"agent error", [&] { static_cast<kxl::VodavoZeverListener&>(form).onError(nullptr, {}); },
         0, false, false},
        {"cancel at 0", [&] { form.onCanceled(request, nullptr); }, 0, false, false},
        {"raised", [&] { form.RaiseWaitState(true); }, 1, true, true},
        {"showError", [&] { form.showError(kxl::ErrorInfo()); }, 0, false, false},
        {"stopped at 0", [&] { form.onStopped(nullptr, nullptr); }, 0, false, false},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(s.count, form.GetWaitCount()) << s.what;
        EXPECT_EQ(s.busy, form.IsBusy()) << s.what;
        EXPECT_EQ(s.cursor, platform::ui::IsWaitCursorShown()) << s.what;
    }
}

// Three events are raised but two messages are expected: the real-time service stopping and the
// agent stopping each send WM_KX_RELOGIN, while onReloginRequired sends none.
TEST_F(VodavoZeverWndTest, SessionLossReachesTheMainWindow) {
    CVodavoZeverWnd bridge;
    bridge.onRealTimeServiceStopped(nullptr, nullptr);
    bridge.onStopped(nullptr, nullptr);
    bridge.onReloginRequired(nullptr, kxl::ErrorInfo());  // handled by the main frame itself
    // The message loop has to run for the window to record the messages, and both must be there
    // before they are indexed below.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return relogins_.size() == 2; }));
    EXPECT_EQ(platform::WParam(0), relogins_[0].first);
    EXPECT_EQ(platform::LParam(1), relogins_[0].second);
    // Both events carry the same parameters, so the main window cannot tell from the message which
    // of the two occurred.
    EXPECT_EQ(relogins_[0], relogins_[1]);
    // Neither the two stops nor onReloginRequired fills the text shared with the main frame.
    EXPECT_TRUE(reloginText_.empty());
}

// The scripted runner takes the place of the real message box, so the test does not wait for a
// user and can read the text and style that were requested.
TEST_F(VodavoZeverWndTest, TheErrorDialogNamesDomainInternalCodeAndMessage) {
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scope(boxes);
    const kxl::ErrorInfo error =
        kxl::ErrorInfo::make(1, kxl::ErrorInfo::ErrorDomain_UrlLoading, 500, "server error");
    CVodavoZeverWnd bridge;
    bridge.showError(error);
    EXPECT_TRUE(boxes.shown().empty()) << "showError shows nothing";
    bridge.showErrorDialog(error);
    // Exactly one box, since its entry is read by index below.
    ASSERT_EQ(1u, boxes.shown().size());
    // Four lines joined by CR LF: heading, domain, internal code and message. The UrlLoading
    // domain appears as "http". The internal code is asked from the error manager the fixture
    // installed, so the test does not depend on its value.
    const std::string expected =
        "error occurred\r\nhttp\r\n" + errors_->getInternalErrorCode(error) + "\r\nserver error";
    EXPECT_EQ(expected, boxes.shown()[0].request.text);
    EXPECT_EQ(platform::ui::kMessageBoxOk, boxes.shown()[0].request.style);
}

TEST(CCommErrorDlg, ShowsItsNoticeModelessUntilEnded) {
    QWidget frame;
    // Declared after the frame so that it is destroyed first; a Qt parent deletes the children it
    // still has, which must not happen to an object on the stack.
    CCommErrorDlg dialog;
    // A template id other than the dialog's own is refused and leaves the dialog hidden, and the
    // same object can still be created with the right id afterwards.
    EXPECT_FALSE(dialog.Create(341, &frame));
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(dialog.Create(kCommErrorDlgTemplateId, &frame));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(&frame, dialog.parentWidget());
    // The cast gives null when the control is missing or is not a label, hence the check before
    // its text is read.
    auto* text = qobject_cast<QLabel*>(dialog.control(kCommErrorDlgTextId));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("ただ今通信回復中です。しばらくお待ちください。", text->text().toStdString());
    // Writes a picture of the dialog only when the variable names a directory; otherwise the test
    // leaves no file.
    if (const char* out = std::getenv("KX_RENDER_DIR"))
        dialog.grab().save(QString::fromUtf8(out) + "/CCommErrorDlg.png");
    // Ending hides the dialog but does not destroy it, so its end code can still be read.
    dialog.endDialog(1);
    EXPECT_EQ(1, dialog.endCode());
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
