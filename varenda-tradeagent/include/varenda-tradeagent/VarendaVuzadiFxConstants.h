#pragma once
// The agent library's vocabulary: configuration keys, reply words, components and error codes.

#include <string>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class VarendaVuzadiFxConstants {
public:
    // Agent configuration keys and defaults.
    static const std::string PROP_CLIENT_USER_AGENT;
    static const std::string PROP_SERVICE_URL;
    static const std::string PROP_CACERT_FILE;
    // Kept as a known key; it switches nothing off: TLS peers are always verified.
    static const std::string PROP_IGNORE_CERT_VERIFICATION_ERROR;
    static const std::string PROP_REAL_SERVICE_URL;
    static const std::string PROP_REQUEST_TIMEOUT;
    static const std::string PROP_REAL_SERVICE_TIMEOUT;
    static const std::string PROP_REAL_CHANNEL_LIFETIME;
    static const std::string PROP_AUTO_RETRY_INTERVAL;
    static const std::string PROP_MAX_REAL_SERVICE_RETRY_COUNT;
    static const std::string PROP_CLIENT_AGENT_VERBOSE;
    static const std::string PROP_REAL_SERVICE_VERBOSE;
    static const std::string PROP_OUTGOING_HEARTBEAT_INTERVAL;
    static const std::string PROP_CLIENT_AGENT_LOG_FILE;
    static const std::string PROP_REAL_SERVICE_LOG_FILE;
    static const std::string PROP_PROXY_INFO;
    static const std::string PROP_PROXY_USER;
    static const std::string PROP_PROXY_PASSWORD;
    static const std::string PROP_MESSAGE_DEF_FILE;
    static const std::string DEFAULT_USER_AGENT;
    static const std::string SYSTEM_PROXY_CONFIG;

    // Chart-data service keys.
    static const std::string PROP_CHART_USER_ID;
    static const std::string PROP_CHART_REQUEST_BASE_URL;
    static const std::string PROP_CHART_REQUEST_TIMEOUT;
    static const std::string PROP_CHART_REAL_SERVER;
    static const std::string PROP_CHART_REAL_PORT;
    static const std::string PROP_CHART_REAL_HEARTBEAT_INTERVAL;
    static const std::string PROP_CHART_REAL_TIMEOUT;
    static const std::string PROP_CHART_RETRY_INTERVAL;
    static const std::string PROP_CHART_LOG_FILE;
    static const std::string PROP_CHART_SERVICE_VERBOSE;

    // News service keys and file names.
    static const std::string PROP_NEWS_SERVICE_URL;
    static const std::string PROP_NEWS_SERVICE_TIMEOUT;
    static const std::string PROP_NEWS_USER_NAME;
    static const std::string PROP_NEWS_PASSWORD;
    static const std::string PROP_NEWS_VERBOSE;
    static const std::string NEWS_MASTER_INDEX_FILE;
    static const std::string NEWS_HEAD_LINE_FILE_TEMPLATE;
    // The news account's built-in credentials: the defaults of "news-user-name" and
    // "news-password" when the configuration does not set them. Secret: never log them.
    static const std::string DEFAULT_NEWS_USER_NAME;
    static const std::string DEFAULT_NEWS_PASSWORD;

    // Gateway vocabulary: header fields, message types, status words.
    static const std::string HEADER_FLDNAME_STATUS;
    static const std::string HEADER_FLDNAME_ERROR_INFO_LIST;
    static const std::string HEADER_FLDNAME_RAW_REQUEST_DATA;
    static const std::string HEADER_FLDNAME_NOTICE_KEY;
    static const std::string TRCODE_LOGIN;
    static const std::string COMMON_REQUEST_HEAD_NAME;
    static const std::string COMMON_RESPONSE_HEAD_NAME;
    static const std::string MESSAGE_ENCODING;
    static const std::string RESPONSE_STATUS_OK;
    static const std::string RESPONSE_STATUS_NG;
    static const std::string RESPONSE_STATUS_NG_LOGOUT;
    static const std::string RESPONSE_STATUS_NG_EXIT;
    static const std::string RESPONSE_STATUS_NG_3SEC_WAIT;
    static const std::string RESPONSE_PREFIX;

    // Component names and error user-info keys.
    static const std::string ComponentName_VodavoZever;
    static const std::string ComponentName_Lumawave;
    static const std::string ComponentName_NewsService;
    static const std::string KxKey_ForcedRelogin;
    static const std::string KxKey_AwakingFromLightSleep;
    static const std::string KxKey_AwakingFromDeepSleep;

    // Component codes, the push channel's error codes (customer range) and sleep thresholds.
    static constexpr int ComponentCode_VodavoZever = 1;
    static constexpr int ComponentCode_Lumawave = 2;
    static constexpr int ComponentCode_NewsService = 5;
    static constexpr int ComponentCode_ChartService_Historical = 6;
    static constexpr int ComponentCode_ChartService = 7;
    static constexpr int ERR_LumawaveLoginFailed = 7000;
    static constexpr int ERR_FailedToSubscribe = 7001;
    static constexpr int ERR_FailedToUnsubscribe = 7002;
    static constexpr int ERR_OutgoingHeartbeatFailed = 7003;
    static constexpr int THRESHOLD_SEC_AWAKING_FROM_LIGHT_SLEEP = 180;
    static constexpr int THRESHOLD_SEC_AWAKING_FROM_DEEP_SLEEP = 600;
};

}  // namespace kxl

#pragma GCC visibility pop
