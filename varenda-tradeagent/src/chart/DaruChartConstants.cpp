/*
 * Defines the text constants of the chart messages: message types, chart periods and field names.
 * They are std::string objects built during static initialization, so an initializer of a static
 * object in another source file cannot count on them being ready. Code that compares with them
 * depends on the exact text, including case and leading zeros.
 */
#include "varenda-tradeagent/DaruChartConstants.h"

namespace kxl {

const std::string DaruChartConstants::MSGTYPE_REAL_REQUEST = "REQ";
const std::string DaruChartConstants::MSGTYPE_REAL_DATA_STOP = "DEL";
// The numeric notice types are text as well, so they are compared as strings and not as integers.
const std::string DaruChartConstants::MSGTYPE_REAL_NOTICE_211 = "211";
const std::string DaruChartConstants::MSGTYPE_REAL_NOTICE_231 = "231";
const std::string DaruChartConstants::MSGTYPE_REAL_NOTICE_251 = "251";
const std::string DaruChartConstants::MSGTYPE_REAL_NOTICE_241 = "241";
// The one message type here that is not three characters long.
const std::string DaruChartConstants::MSGTYPE_WILDCARD = "*";
const std::string DaruChartConstants::MSGTYPE_CONNECT = "CON";
const std::string DaruChartConstants::MSGTYPE_ACCEPT = "ACP";
const std::string DaruChartConstants::MSGTYPE_HELTH = "HEL";
const std::string DaruChartConstants::MSGTYPE_CLOSE = "CLS";
const std::string DaruChartConstants::MSGTYPE_TERMINATE = "TRM";
const std::string DaruChartConstants::MSGTYPE_CHR = "CHR";
const std::string DaruChartConstants::MSGTYPE_ERROR_NOTICE = "ERR";
const std::string DaruChartConstants::MSGTYPE_SETTINGS_CHANGE = "CHS";
// Period codes are two characters wide. Minute periods are padded with a zero, so "5" does not
// equal the five-minute code "05".
const std::string DaruChartConstants::PERIOD_TYPE_TICK = "TK";
const std::string DaruChartConstants::PERIOD_TYPE_MINUTE_1 = "01";
const std::string DaruChartConstants::PERIOD_TYPE_MINUTE_5 = "05";
const std::string DaruChartConstants::PERIOD_TYPE_MINUTE_15 = "15";
const std::string DaruChartConstants::PERIOD_TYPE_MINUTE_60 = "60";
const std::string DaruChartConstants::PERIOD_TYPE_DAILY = "DY";
const std::string DaruChartConstants::PERIOD_TYPE_WEEKLY = "WK";
const std::string DaruChartConstants::PERIOD_TYPE_MONTHLY = "MN";
// Field names start in lower case and are matched by their text, so a change of spelling here must
// be made wherever the same field is defined.
const std::string DaruChartConstants::FLDNAME_USER_ID = "userId";
const std::string DaruChartConstants::FLDNAME_FILLER = "filler";
const std::string DaruChartConstants::FLDNAME_INFO_NUM = "infoNum";
const std::string DaruChartConstants::FLDNAME_REQUEST_CODE = "requestCode";
const std::string DaruChartConstants::FLDNAME_CONTRACT_MONTH = "contractMonth";
const std::string DaruChartConstants::FLDNAME_ASK_PRICE = "askPrice";
const std::string DaruChartConstants::FLDNAME_ASK_VOLUME = "askVolume";
const std::string DaruChartConstants::FLDNAME_BID_PRICE = "bidPrice";
const std::string DaruChartConstants::FLDNAME_BID_VOLUME = "bidVolume";
// Written with a small "a" in the middle, unlike "askVolume"; a lookup for "bidAskVolume" would
// not match it.
const std::string DaruChartConstants::FLDNAME_BIDASK_VOLUME = "bidaskVolume";
const std::string DaruChartConstants::FLDNAME_LAST_PRICE = "lastPrice";
const std::string DaruChartConstants::FLDNAME_SETTLEMENT_PRICE = "settlementPrice";
const std::string DaruChartConstants::FLDNAME_TURN_OVER = "turnOver";
const std::string DaruChartConstants::FLDNAME_DATA_COUNT = "dataCount";
const std::string DaruChartConstants::FLDNAME_MSG_LENGTH = "msgLength";
const std::string DaruChartConstants::FLDNAME_FILE_NAME = "fileName";

}  // namespace kxl
