/*
 * Turns the ini files of an install folder into property sets for the agent, the news service and
 * the chart service, plus the paths and URLs that go with them. ReadCommSettings first reads the
 * raw texts, then derives the environment from "TYPE", and that choice decides which gateway and
 * push entries ServerSetting looks up. The proxy text and the certificate path are worked out once
 * and given to all three sets. Nothing is kept between calls, and a bad feed port found by
 * ParseFeedAddress is the one error returned.
 */
#include "bridge/CommSettings.h"

#include <cstdlib>

#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "tradeagent-api/SimplePropertySet.h"
#include "tradeagent-api/StringUtil.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace kxbridge {

namespace {

using Constants = kxl::VarendaVuzadiFxConstants;

// Each value is read as into the 128-byte buffers the settings were designed with.
constexpr std::size_t kValueBuffer = 128;

// Server addresses ("host" or "host:port") and their built-in defaults, section "SERVER".
constexpr const char* kServerSection = "SERVER";
// Pairs an ini key with the value used when the key is absent, so a lookup cannot be written with
// the wrong default.
struct ServerKey {
    const char* key;
    const char* fallback;
};
constexpr ServerKey kProductionGateway{"ProductionGatewayHost", "fxgw.quorvex-zentiq.jp"};
constexpr ServerKey kProductionPush{"ProductionPushHost", "fxpush.quorvex-zentiq.jp"};
constexpr ServerKey kTestGateway{"TestGatewayHost", "fxgw-test.quorvex-zentiq.jp"};
constexpr ServerKey kTestPush{"TestPushHost", "fxpush-test.quorvex-zentiq.jp"};
constexpr ServerKey kProductionMaintenance{"ProductionMaintenanceHost", "www.quorvex-zentiq.jp"};
constexpr ServerKey kTestMaintenance{"TestMaintenanceHost", "www-test.quorvex-zentiq.jp"};
constexpr ServerKey kNews{"NewsHost", "xml.news-daru.jp"};
// Unlike the host entries, this is a whole URL with scheme and path, and it is passed on as it
// stands.
constexpr ServerKey kChartServiceUrl{"DefaultChartServiceUrl", "https://chart.daru-data.jp/hist/"};
// Goes through ParseFeedAddress, so it takes a bare host with an optional port and no scheme: the
// last colon is read as the start of the port.
constexpr ServerKey kChartRealServer{"DefaultChartRealServer", "feed.daru-data.jp"};

std::string ServerSetting(const platform::IniFile& ini, const ServerKey& key) {
    return ini.GetString(kServerSection, key.key, key.fallback, kValueBuffer);
}

// The chart feed's host and port of a "host" or "host:port" text; the port is the feed's 443
// unless the text names one.
struct FeedAddress {
    std::string host;
    std::string port = "443";
};

// Splits at the last colon. "feed:8443" gives host "feed" and port "8443"; "feed" alone keeps the
// default port; "feed:" fails, because a colon promises a port and the empty text after it is
// refused.
platform::Result<FeedAddress> ParseFeedAddress(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return FeedAddress{text};
    const std::string port = text.substr(colon + 1);
    // Digits only, and at most five of them: no sign, no blank, no overflow past int.
    const bool digits = !port.empty() && port.size() <= 5 &&
                        port.find_first_not_of("0123456789") == std::string::npos;
    // A text that is not all digits becomes 0 and so falls to the range check below. "99999"
    // passes the digit test but is refused there as above 65535.
    const int number = digits ? std::atoi(port.c_str()) : 0;
    if (number < 1 || number > 65535)
        return platform::Error{"[" + std::string(kServerSection) + "] " + kChartRealServer.key +
                               "=" + text + ": the port \"" + port +
                               "\" is not a number from 1 to 65535"};
    // The port is written back from the number, which drops leading zeros: "00443" becomes "443".
    return FeedAddress{text.substr(0, colon), std::to_string(number)};
}

}  // namespace

// Works on a local result that is returned only at the end, so a caller gets either complete
// settings or an error, never a half-filled set.
platform::Result<CommSettings> ReadCommSettings(const std::string& appPath) {
    const platform::IniFile system(platform::JoinPath(appPath, "Config", "System.ini"));
    const platform::IniFile comm(platform::JoinPath(appPath, "Config", "CommInfo.ini"));

    // The empty default matters: it lets the code below tell an absent "TYPE" from a real "0".
    const std::string type = system.GetString("SYSENV", "TYPE", "", kValueBuffer);
    const std::string gwrLog = system.GetString("SYSENV", "GWRLog", "0", kValueBuffer);
    const std::string lumawaveLog = system.GetString("SYSENV", "LumawaveLog", "0", kValueBuffer);
    const std::string proxyType = comm.GetString("PROXY", "TYPE", "0", kValueBuffer);
    const std::string proxyServer = comm.GetString("PROXY", "SERVER", "", kValueBuffer);
    const std::string proxyPort = comm.GetString("PROXY", "PORT", "", kValueBuffer);

    CommSettings out;
    const int typeNumber = std::atoi(type.c_str());
    // atoi gives 0 for an empty text, so without the empty test an install with no "TYPE" would
    // count as a test environment. "0" sets both flags, "1" sets only testEnvironment, and "2" or
    // an absent value sets neither and leaves production.
    out.testEnvironment = !type.empty() && (typeNumber == 0 || typeNumber == 1);
    out.chartFromSysenv = !type.empty() && typeNumber == 0;
    // Compared as text, so only exactly "1" turns the proxy on. With server "proxy" and port
    // "8080" the result is "proxy:8080"; otherwise it is empty, whatever the other two keys hold.
    out.proxy = proxyType == "1" ? proxyServer + ":" + proxyPort : std::string();

    const std::string caFile = platform::JoinPath(appPath, "Data", "g-cacert.pem");
    const std::string logFolder = platform::JoinPath(appPath, platform::kLogFolder);
    const std::string gatewayHost =
        ServerSetting(system, out.testEnvironment ? kTestGateway : kProductionGateway);
    const std::string pushHost =
        ServerSetting(system, out.testEnvironment ? kTestPush : kProductionPush);

    out.agent = kxl::RefCountedPtr<kxl::VodavoZeverConfig>(new kxl::VodavoZeverConfig());
    // A shorthand for the object that out.agent owns; the properties set through it land in the
    // returned settings.
    kxl::VodavoZeverConfig& agent = *out.agent;
    agent.setProperty(Constants::PROP_CLIENT_USER_AGENT, "Varenda online Fx RichClient/1.0");
    agent.setProperty(Constants::PROP_SERVICE_URL, "https://" + gatewayHost + "/fxcommongw-ex/");
    agent.setProperty(Constants::PROP_REAL_SERVICE_URL, "https://" + pushHost + "/fxpushgw/");
    agent.setProperty(Constants::PROP_CACERT_FILE, caFile);
    // Peers are always verified: "NO_CA_CHECK" in System.ini is not honoured.
    agent.setProperty(Constants::PROP_IGNORE_CERT_VERIFICATION_ERROR, "false");
    agent.setProperty(Constants::PROP_REQUEST_TIMEOUT, kxl::StringUtil::toString(60));
    agent.setProperty(Constants::PROP_REAL_SERVICE_TIMEOUT, kxl::StringUtil::toString(30));
    agent.setProperty(Constants::PROP_AUTO_RETRY_INTERVAL, kxl::StringUtil::toString(5));
    agent.setProperty(Constants::PROP_MAX_REAL_SERVICE_RETRY_COUNT, kxl::StringUtil::toString(5));
    agent.setProperty(Constants::PROP_OUTGOING_HEARTBEAT_INTERVAL, kxl::StringUtil::toString(10));
    agent.setProperty(Constants::PROP_MESSAGE_DEF_FILE,
                      platform::JoinPath(appPath, "Data", "gwmessagedef.txt"));
    // The two log levels are handed over as the text read from System.ini, "0" when the key is
    // absent.
    agent.setProperty(Constants::PROP_CLIENT_AGENT_VERBOSE, gwrLog);
    agent.setProperty(Constants::PROP_REAL_SERVICE_VERBOSE, lumawaveLog);
    agent.setProperty(Constants::PROP_CLIENT_AGENT_LOG_FILE,
                      platform::JoinPath(logFolder, "commongw.log"));
    agent.setProperty(Constants::PROP_REAL_SERVICE_LOG_FILE,
                      platform::JoinPath(logFolder, "lumawave.log"));
    agent.setProperty(Constants::PROP_PROXY_INFO, out.proxy);

    // The news account is the news service's own setting: nothing of it passes through here.
    kxl::RefCountedPtr<kxl::SimplePropertySet> news(new kxl::SimplePropertySet());
    news->setProperty(Constants::PROP_NEWS_SERVICE_URL,
                      "https://" + ServerSetting(system, kNews) + "/varenda-i");
    news->setProperty(Constants::PROP_NEWS_SERVICE_TIMEOUT, kxl::StringUtil::toString(30));
    news->setProperty(Constants::PROP_PROXY_INFO, out.proxy);
    news->setProperty(Constants::PROP_NEWS_VERBOSE, "0");
    news->setProperty(Constants::PROP_CACERT_FILE, caFile);
    // The pointer to the base type is built from the raw address while news still holds its own
    // reference. This relies on the count living in the object, so that both pointers share it.
    // The chart set is handed over the same way.
    out.news = kxl::RefCountedPtr<kxl::PropertySet>(news.get());

    const std::string chartUrl = ServerSetting(system, kChartServiceUrl);
    // Parsed before the branch below, so a bad port in "SERVER" fails the whole read even when
    // "SYSENV" names its own "ChartRealPort".
    platform::Result<FeedAddress> feed = ParseFeedAddress(ServerSetting(system, kChartRealServer));
    if (!feed)
        return feed.error();
    kxl::RefCountedPtr<kxl::SimplePropertySet> chart(new kxl::SimplePropertySet());
    // Each value is looked up in three steps: the "SYSENV" key, then the "SERVER" entry, then the
    // built-in default. The "SERVER" result serves as the fallback here, so a "SYSENV" section
    // that names only "ChartRealServer" still gets its port from feed.
    if (out.chartFromSysenv) {
        chart->setProperty(Constants::PROP_CHART_REQUEST_BASE_URL,
                           system.GetString("SYSENV", "ChartServiceUrl", chartUrl, kValueBuffer));
        chart->setProperty(Constants::PROP_CHART_REAL_SERVER,
                           system.GetString("SYSENV", "ChartRealServer", feed->host, kValueBuffer));
        chart->setProperty(Constants::PROP_CHART_REAL_PORT,
                           system.GetString("SYSENV", "ChartRealPort", feed->port, kValueBuffer));
    } else {
        chart->setProperty(Constants::PROP_CHART_REQUEST_BASE_URL, chartUrl);
        chart->setProperty(Constants::PROP_CHART_REAL_SERVER, feed->host);
        chart->setProperty(Constants::PROP_CHART_REAL_PORT, feed->port);
    }
    // The history files come over HTTPS from a peer verified like every other.
    chart->setProperty(Constants::PROP_CACERT_FILE, caFile);
    chart->setProperty(Constants::PROP_CHART_REQUEST_TIMEOUT, kxl::StringUtil::toString(60));
    chart->setProperty(Constants::PROP_CHART_REAL_HEARTBEAT_INTERVAL,
                       kxl::StringUtil::toString(90));
    chart->setProperty(Constants::PROP_CHART_REAL_TIMEOUT, kxl::StringUtil::toString(10));
    chart->setProperty(Constants::PROP_CHART_RETRY_INTERVAL, kxl::StringUtil::toString(5));
    chart->setProperty(Constants::PROP_PROXY_INFO, out.proxy);
    chart->setProperty(Constants::PROP_CHART_LOG_FILE, platform::JoinPath(logFolder, "chart.log"));
    chart->setProperty(Constants::PROP_CHART_SERVICE_VERBOSE, "0");
    out.chart = kxl::RefCountedPtr<kxl::PropertySet>(chart.get());

    out.errorMessageFile = platform::JoinPath(appPath, "Data", "SystemErrors.txt");

    // Both hosts are read whatever the environment, so the list accepts test and production pages
    // alike. CommStack::IsMaintenancePage compares whole strings, so scheme and final slash are
    // part of the match.
    const std::string testMaintenance = ServerSetting(system, kTestMaintenance);
    const std::string productionMaintenance = ServerSetting(system, kProductionMaintenance);
    out.maintenanceUrls = {"http://" + testMaintenance + "/sorry/",
                           "https://" + productionMaintenance + "/sorry/",
                           "http://" + productionMaintenance + "/sorry/"};
    return out;
}

}  // namespace kxbridge
