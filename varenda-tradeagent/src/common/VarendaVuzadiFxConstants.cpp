/*
 * Defines shared strings: property keys, file names, default values, header field names, response
 * statuses and component names. A value does not always follow its constant's name, so check the
 * text before matching it elsewhere. The strings are initialised in order within this file but in
 * no fixed order against other source files, so a static initialiser elsewhere must not rely on
 * them.
 */
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace kxl {

const std::string VarendaVuzadiFxConstants::PROP_CLIENT_USER_AGENT = "user-agent-string";
const std::string VarendaVuzadiFxConstants::PROP_SERVICE_URL = "service-base-url";
const std::string VarendaVuzadiFxConstants::PROP_CACERT_FILE = "cacert-file";
const std::string VarendaVuzadiFxConstants::PROP_IGNORE_CERT_VERIFICATION_ERROR =
    "ignore-cert-verification-error";
const std::string VarendaVuzadiFxConstants::PROP_REAL_SERVICE_URL = "real-service-url";
const std::string VarendaVuzadiFxConstants::PROP_REQUEST_TIMEOUT = "request-timeout";
const std::string VarendaVuzadiFxConstants::PROP_REAL_SERVICE_TIMEOUT = "real-service-timeout";
const std::string VarendaVuzadiFxConstants::PROP_REAL_CHANNEL_LIFETIME = "real-channel-lifetime";
const std::string VarendaVuzadiFxConstants::PROP_AUTO_RETRY_INTERVAL =
    "vodavoZever-auto-retry-interval";
const std::string VarendaVuzadiFxConstants::PROP_MAX_REAL_SERVICE_RETRY_COUNT =
    "max-real-service-retry-count";
const std::string VarendaVuzadiFxConstants::PROP_CLIENT_AGENT_VERBOSE = "vodavoZever-verbose";
const std::string VarendaVuzadiFxConstants::PROP_REAL_SERVICE_VERBOSE = "real-service-verbose";
const std::string VarendaVuzadiFxConstants::PROP_OUTGOING_HEARTBEAT_INTERVAL =
    "outgoing-heartbeat-interval";
// Small z here, unlike the capital Z in the retry and verbose keys, so a case-sensitive test for
// one common prefix misses some of them.
const std::string VarendaVuzadiFxConstants::PROP_CLIENT_AGENT_LOG_FILE = "vodavozever-log-file";
const std::string VarendaVuzadiFxConstants::PROP_REAL_SERVICE_LOG_FILE = "real-service-log-file";
const std::string VarendaVuzadiFxConstants::PROP_PROXY_INFO = "proxy-info";
const std::string VarendaVuzadiFxConstants::PROP_PROXY_USER = "proxy-user";
// The key itself contains "password", so loggableBody withholds a body in which it appears.
const std::string VarendaVuzadiFxConstants::PROP_PROXY_PASSWORD = "proxy-password";
const std::string VarendaVuzadiFxConstants::PROP_MESSAGE_DEF_FILE = "messagedef-file";
const std::string VarendaVuzadiFxConstants::DEFAULT_USER_AGENT = "VarendaVuzadiFx/1.0";
const std::string VarendaVuzadiFxConstants::SYSTEM_PROXY_CONFIG = ".";
// The chart keys from here on are joined with underscores, where the other property keys use
// hyphens.
const std::string VarendaVuzadiFxConstants::PROP_CHART_USER_ID = "chart_user_id";
const std::string VarendaVuzadiFxConstants::PROP_CHART_REQUEST_BASE_URL = "chart_request_base_url";
const std::string VarendaVuzadiFxConstants::PROP_CHART_REQUEST_TIMEOUT = "chart_request_timeout";
const std::string VarendaVuzadiFxConstants::PROP_CHART_REAL_SERVER = "chart_real_server";
const std::string VarendaVuzadiFxConstants::PROP_CHART_REAL_PORT = "chart_real_port";
const std::string VarendaVuzadiFxConstants::PROP_CHART_REAL_HEARTBEAT_INTERVAL =
    "chart_real_heartbeat_interval";
const std::string VarendaVuzadiFxConstants::PROP_CHART_REAL_TIMEOUT = "chart_real_timeout";
const std::string VarendaVuzadiFxConstants::PROP_CHART_RETRY_INTERVAL = "chart_retry_interval";
const std::string VarendaVuzadiFxConstants::PROP_CHART_LOG_FILE = "chart_log";
const std::string VarendaVuzadiFxConstants::PROP_CHART_SERVICE_VERBOSE = "chart_service_verbose";
const std::string VarendaVuzadiFxConstants::PROP_NEWS_SERVICE_URL = "news-service-url";
const std::string VarendaVuzadiFxConstants::PROP_NEWS_SERVICE_TIMEOUT = "news-service-timeout";
const std::string VarendaVuzadiFxConstants::PROP_NEWS_USER_NAME = "news-user-name";
const std::string VarendaVuzadiFxConstants::PROP_NEWS_PASSWORD = "news-password";
const std::string VarendaVuzadiFxConstants::PROP_NEWS_VERBOSE = "news-verbose";
const std::string VarendaVuzadiFxConstants::NEWS_MASTER_INDEX_FILE = "index.xml";
// The %s takes the varying part: "20" gives "index_20.xml". A changed pattern must keep exactly
// one such place, as printf-style formatting reads an argument for each.
const std::string VarendaVuzadiFxConstants::NEWS_HEAD_LINE_FILE_TEMPLATE = "index_%s.xml";
const std::string VarendaVuzadiFxConstants::DEFAULT_NEWS_USER_NAME = "varenda";
const std::string VarendaVuzadiFxConstants::DEFAULT_NEWS_PASSWORD = "829152683918256841";
const std::string VarendaVuzadiFxConstants::HEADER_FLDNAME_STATUS = "status";
const std::string VarendaVuzadiFxConstants::HEADER_FLDNAME_ERROR_INFO_LIST = "errorInfoList";
// Angle brackets set this name and <realkey> apart from plain field names such as status.
const std::string VarendaVuzadiFxConstants::HEADER_FLDNAME_RAW_REQUEST_DATA = "<raw_request_body>";
const std::string VarendaVuzadiFxConstants::HEADER_FLDNAME_NOTICE_KEY = "<realkey>";
// isSecretRequestUrl in LogLine.cpp holds the same path as a literal of its own. If only this one
// is changed, URLs ending in the new path are not recognised there and their bodies are judged by
// content alone.
const std::string VarendaVuzadiFxConstants::TRCODE_LOGIN = "login/Login";
const std::string VarendaVuzadiFxConstants::COMMON_REQUEST_HEAD_NAME = "commonRequestHead";
const std::string VarendaVuzadiFxConstants::COMMON_RESPONSE_HEAD_NAME = "commonResponseHead";
const std::string VarendaVuzadiFxConstants::MESSAGE_ENCODING = "UTF-8";
const std::string VarendaVuzadiFxConstants::RESPONSE_STATUS_OK = "OK";
const std::string VarendaVuzadiFxConstants::RESPONSE_STATUS_NG = "NG";
// Begins with NG like the plain NG status and NG_EXIT, so these must be compared whole: a prefix
// test for NG would accept all three.
const std::string VarendaVuzadiFxConstants::RESPONSE_STATUS_NG_LOGOUT = "NG_LOGOUT";
const std::string VarendaVuzadiFxConstants::RESPONSE_STATUS_NG_EXIT = "NG_EXIT";
// The value lacks the NG_ start that the constant's name suggests, so a test for that prefix does
// not catch it.
const std::string VarendaVuzadiFxConstants::RESPONSE_STATUS_NG_3SEC_WAIT = "3SEC_WAIT";
// The equals sign is part of the prefix, so 18 characters have to be skipped to reach the text
// after it.
const std::string VarendaVuzadiFxConstants::RESPONSE_PREFIX = "responseParameter=";
// Component names are digits held as text, with a gap: 1, 2 and 5. They cannot serve as
// consecutive indexes.
const std::string VarendaVuzadiFxConstants::ComponentName_VodavoZever = "1";
const std::string VarendaVuzadiFxConstants::ComponentName_Lumawave = "2";
const std::string VarendaVuzadiFxConstants::ComponentName_NewsService = "5";
const std::string VarendaVuzadiFxConstants::KxKey_ForcedRelogin = "kaxiokit.ForcedRelogin";
const std::string VarendaVuzadiFxConstants::KxKey_AwakingFromLightSleep =
    "kaxiokit.AwakingFromLightSleep";
const std::string VarendaVuzadiFxConstants::KxKey_AwakingFromDeepSleep =
    "kaxiokit.AwakingFromDeepSleep";

}  // namespace kxl
