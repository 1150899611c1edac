#pragma once
// Builders and readers of the chart-data feed's fixed-width records, the chart product table
// (currency pair to request codes) and the names of historical files.
//
// Every record the client writes is 128 bytes: "0128", the 3-character type, the fields padded on
// the right (spaces; 'N' for the contract month) and a final line feed. Readers take each field
// as the exact fixed-width text, padding included. A reader checks the size it is given before
// touching a byte; a short record gives null and, when an ErrorInfo is passed, error code 2
// (ERR_InvalidMessageSize) with a message naming the size. Text fields are ASCII on the wire; any
// other byte is read as CP932.
//
// The chart product table is process-wide and belongs to the UI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tradeagent-api/ChartHistoricalDataRecImpl.h"
#include "tradeagent-api/ChartRealDataRecImpl.h"
#include "tradeagent-api/PriceKindEnum.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"
#include "varenda-tradeagent/CurrencyPairInfo.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ErrorInfo;

class DaruChartMessageUtil {
public:
    // One outgoing message: the bytes (owned), their count, how many have been sent, the id of
    // its send time-out timer (0: none; only the head of a queue is timed) and, for an answer to
    // the peer (a heartbeat echo, the reply to "CLS"), the connection it answers (0: a message of
    // the client's own, which may go out on any connection).
    struct ByteBuffer {
        std::unique_ptr<uint8_t[]> data;
        uint32_t size = 0;
        uint32_t written = 0;
        uint32_t timerId = 0;
        uint64_t answersConnection = 0;
    };

    DaruChartMessageUtil() = delete;

    // True for the real-data notice types "211", "231", "241" and "251".
    static bool isRealDataNotice(const std::string& messageType);

    // "REQ": subscribe real-time data of a request code and period. Date and time go out as given.
    static ByteBuffer getRealDataRequestWireData(const std::string& userId,
                                                 const std::string& requestCode,
                                                 const std::string& periodType,
                                                 const std::string& date, const std::string& time);
    // "DEL": stop real-time data of a request code.
    static ByteBuffer getRealDataStopWireData(const std::string& userId,
                                              const std::string& requestCode);
    // The generic record of a message: its header's type id, fields "userId", "infoNum" (only for
    // "ERR") and "filler".
    static ByteBuffer getGenericMessageWireData(const RefCountedPtr<VodavoZeverMessage>& message);

    // A notice message with the type read from the record and the fields "msgLength", "userId",
    // ("infoNum" for "ERR") and "filler"; null when size is below 128.
    static RefCountedPtr<VodavoZeverMessage> wireDataToGenericMessage(const uint8_t* data,
                                                                      int32_t offset, int32_t size,
                                                                      ErrorInfo* error);
    // A real-time record; null when size is below 152.
    static RefCountedPtr<ChartRealDataRecImpl> wireDataToRealDataNotice(const uint8_t* data,
                                                                        int32_t offset,
                                                                        int32_t size,
                                                                        ErrorInfo* error);
    // One historical bar of the file `fileName`; null when size is below 103 or the file name is
    // shorter than 9 characters.
    static RefCountedPtr<ChartHistoricalDataRecImpl> wireDataToHistoricalDataRec(
        const std::string& fileName, const uint8_t* data, int32_t offset, int32_t size,
        ErrorInfo* error);

    // The currency pair of a request code, and its price kind; empty (kind unchanged) when the
    // table has no such code.
    static std::string parseRequestCode(const std::string& requestCode, PriceKindEnum& kind);
    // The request code of a currency pair for a price kind; empty when unknown.
    static std::string getRequestCode(const std::string& symbolCode, PriceKindEnum kind);
    // requestCode + "_" + period + suffix + ".dat".
    static std::string getHistoricalFileName(const std::string& requestCode,
                                             const std::string& period, const std::string& suffix);
    // The text form of a message field; empty when there is no such field.
    static std::string GetStringValue(const RefCountedPtr<VodavoZeverMessage>& message,
                                      const std::string& fieldName);

    // The chart product table. loadChartProductFile appends the rows of the file's section "FX"
    // (keys "01" to "count"); a missing file or count adds nothing.
    static void loadChartProductFile(const std::string& path);
    static std::string defaultChartProductFilePath();
    static const std::vector<std::unique_ptr<CurrencyPairInfo>>& getCurrencyPairs();
    static void appendCurrencyPair(std::unique_ptr<CurrencyPairInfo> row);
    static void clearCurrencyPairs();
    // Cuts one value of the product file into a row (see loadChartProductFile).
    static CurrencyPairInfo parseCurrencyPairText(const std::string& text);
};

}  // namespace kxl

#pragma GCC visibility pop
