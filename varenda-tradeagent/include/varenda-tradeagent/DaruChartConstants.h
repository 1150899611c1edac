/*
 * Holds the shared names and fixed measurements for writing and reading feed records, with no
 * behaviour of its own. The strings name message types, periods and message fields; the integers
 * give field widths and whole record sizes. Fields are found by position, so a changed width
 * shifts whatever follows it in the record and must match what the peer sends.
 */
#pragma once
// Vocabulary of the chart-data feed: message types, periods, field names, widths and sizes.

#include <string>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// The strings are only declared here and get their values in a source file at run time, so the
// initializer of a static object elsewhere must not rely on them. The constexpr numbers have no
// such order problem and can size arrays.
class DaruChartConstants {
public:
    // Message types.
    static const std::string MSGTYPE_REAL_REQUEST;
    static const std::string MSGTYPE_REAL_DATA_STOP;
    static const std::string MSGTYPE_REAL_NOTICE_211;
    static const std::string MSGTYPE_REAL_NOTICE_231;
    static const std::string MSGTYPE_REAL_NOTICE_251;
    static const std::string MSGTYPE_REAL_NOTICE_241;
    static const std::string MSGTYPE_WILDCARD;
    static const std::string MSGTYPE_CONNECT;
    static const std::string MSGTYPE_ACCEPT;
    static const std::string MSGTYPE_HELTH;
    static const std::string MSGTYPE_CLOSE;
    static const std::string MSGTYPE_TERMINATE;
    static const std::string MSGTYPE_CHR;
    static const std::string MSGTYPE_ERROR_NOTICE;
    static const std::string MSGTYPE_SETTINGS_CHANGE;

    // Period types.
    static const std::string PERIOD_TYPE_TICK;
    static const std::string PERIOD_TYPE_MINUTE_1;
    static const std::string PERIOD_TYPE_MINUTE_5;
    static const std::string PERIOD_TYPE_MINUTE_15;
    static const std::string PERIOD_TYPE_MINUTE_60;
    static const std::string PERIOD_TYPE_DAILY;
    static const std::string PERIOD_TYPE_WEEKLY;
    static const std::string PERIOD_TYPE_MONTHLY;

    // Field names.
    static const std::string FLDNAME_USER_ID;
    static const std::string FLDNAME_FILLER;
    // Present only in "ERR" messages; GetStringValue gives an empty string for other types, just
    // as for an empty field.
    static const std::string FLDNAME_INFO_NUM;
    static const std::string FLDNAME_REQUEST_CODE;
    static const std::string FLDNAME_CONTRACT_MONTH;
    static const std::string FLDNAME_ASK_PRICE;
    static const std::string FLDNAME_ASK_VOLUME;
    static const std::string FLDNAME_BID_PRICE;
    static const std::string FLDNAME_BID_VOLUME;
    static const std::string FLDNAME_BIDASK_VOLUME;
    static const std::string FLDNAME_LAST_PRICE;
    static const std::string FLDNAME_SETTLEMENT_PRICE;
    static const std::string FLDNAME_TURN_OVER;
    static const std::string FLDNAME_DATA_COUNT;
    static const std::string FLDNAME_MSG_LENGTH;
    static const std::string FLDNAME_FILE_NAME;

    // Field widths in characters.
    static constexpr int FLDSIZE_MSGTYPE = 3;
    // Four decimal digits, as in "0128", so a record cannot state a length above 9999.
    static constexpr int FLDSIZE_MSG_LENGTH = 4;
    static constexpr int FLDSIZE_USER_ID = 16;
    static constexpr int FLDSIZE_REQUEST_CODE = 6;
    static constexpr int FLDSIZE_CONTRACT_MONTH = 6;
    // With the request code this explains the 9-character minimum for historical file names: 6 for
    // the code, 1 for "_" and 2 for the period.
    static constexpr int FLDSIZE_PERIOD_TYPE = 2;
    static constexpr int FLDSIZE_TIME = 6;
    static constexpr int FLDSIZE_LINE_FEED = 1;
    static constexpr int FLDSIZE_DATE = 8;
    static constexpr int FLDSIZE_INFO_NUM = 8;
    static constexpr int FLDSIZE_DATA_COUNT = 8;
    static constexpr int FLDSIZE_OPEN_PRICE = 8;
    static constexpr int FLDSIZE_HIGH_PRICE = 8;
    static constexpr int FLDSIZE_LOW_PRICE = 8;
    static constexpr int FLDSIZE_CLOSE_PRICE = 8;
    static constexpr int FLDSIZE_LAST_PRICE = 8;
    static constexpr int FLDSIZE_SETTLEMENT_PRICE = 8;
    static constexpr int FLDSIZE_ASK_PRICE = 8;
    static constexpr int FLDSIZE_ASK_VOLUME = 8;
    static constexpr int FLDSIZE_BID_PRICE = 8;
    static constexpr int FLDSIZE_BID_VOLUME = 8;
    static constexpr int FLDSIZE_BIDASK_VOLUME = 8;
    static constexpr int FLDSIZE_VOLUME = 8;
    static constexpr int FLDSIZE_CURR_VOLUME = 8;
    static constexpr int FLDSIZE_TURN_OVER = 8;

    // Message sizes in bytes.
    static constexpr int MSG_SIZE_GENERIC_MESSAGE = 128;
    // The length, type, user id and line feed take 4 + 3 + 16 + 1 = 24 of the 128 bytes.
    static constexpr int MSG_SIZE_REAL_DATA_REQUEST = 128;
    static constexpr int MSG_SIZE_REAL_DATA_STOP_REQUEST = 128;
    // Larger than the generic record, so a 128-byte buffer that passes the generic reader's check
    // is refused by the real-data reader.
    static constexpr int MSG_SIZE_REAL_DATA_NOTICE = 152;
    static constexpr int MSG_SIZE_HISTORICAL_DATA_REC = 103;

    // Characters.
    static constexpr unsigned char LINE_FEED = 10;
    // Readers keep the padding, so compare a field with its padded text or trim it first.
    static constexpr unsigned char PADCHAR_SPACE = ' ';
    static constexpr unsigned char PADCHAR_ZERO = '0';
};

}  // namespace kxl

#pragma GCC visibility pop
