/*
 * Converts between the fixed-width records of the chart feed and the agent's message and record
 * objects. Outgoing messages go through RecordWriter, which lays padded fields side by side in a
 * 128-byte record with its length in front and a line feed at the end. Incoming bytes go through
 * FieldReader, which cuts off one field after another, so the order of the calls is the record
 * layout, and moving or dropping one call shifts the fields behind it. The reader relies on its
 * callers, the wireDataTo functions, to check pointer, offset and size first; they answer a wrong
 * size with a null result and fill in the error.
 */
#include "varenda-tradeagent/DaruChartMessageUtil.h"

#include <cstring>

#include "platform/core/Text.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "varenda-tradeagent/DaruChartConstants.h"

namespace kxl {
namespace {

using Chart = DaruChartConstants;
constexpr uint32_t kRecordSize = 128;
constexpr char kContractMonthPad = 'N';
// The contract month of a request is always sent empty, which pads to "NNNNNN".
const std::string kNoContractMonth;

// Reads fixed-width fields one after another from the start of a record.
class FieldReader {
public:
    explicit FieldReader(const uint8_t* record) : record_(record) {}

    // The width counts bytes on the wire, so the position stays right even when the conversion to
    // UTF-8 changes the length of the text. Padding is kept: a six-byte field holding "AB" comes
    // back as "AB" and four blanks.
    std::string next(int32_t width) {
        std::string text = fieldText(record_ + position_, static_cast<size_t>(width));
        position_ += width;
        return text;
    }
    // The rest of the record up to (not including) the byte at `end`.
    std::string upTo(int32_t end) { return next(end > position_ ? end - position_ : 0); }

private:
    static std::string fieldText(const uint8_t* bytes, size_t count) {
        const char* text = reinterpret_cast<const char*>(bytes);
        // A single byte of 0x80 or more sends the whole field through the CP932 conversion,
        // because such a byte can be one half of a two-byte character. A field of plain ASCII is
        // copied as it stands.
        for (size_t i = 0; i < count; ++i) {
            if (bytes[i] >= 0x80) {
                return platform::Cp932ToUtf8Lossy(std::string_view(text, count));
            }
        }
        return std::string(text, count);
    }

    const uint8_t* record_;
    int32_t position_ = 0;
};

// Builds one outgoing record from left to right. What the fields do not cover keeps the fill
// character set by the constructor, so a short request needs no filler field.
class RecordWriter {
public:
    RecordWriter() : buffer_{std::make_unique<uint8_t[]>(kRecordSize), kRecordSize} {
        std::memset(buffer_.data.get(), Chart::PADCHAR_SPACE, kRecordSize);
        // The length text has to agree with kRecordSize. It is written at offset 0 without moving
        // the running position, which already starts behind the length field.
        put("128", static_cast<char>(Chart::PADCHAR_ZERO), 0, Chart::FLDSIZE_MSG_LENGTH,
            Align::Right);
        // The line feed takes the last byte, offset 127, so the fields together must end before
        // it.
        buffer_.data[kRecordSize - 1] = Chart::LINE_FEED;
    }

    // Writes the field at the running position and advances past it.
    void field(const std::string& text, int32_t width, char pad = ' ') {
        put(text, pad, position_, width, Align::Left);
        position_ += width;
    }
    void skipTo(int32_t position) { position_ = position; }
    int32_t position() const { return position_; }

    // Hands the buffer over to the caller, which leaves the writer without one; no field may be
    // written afterwards.
    DaruChartMessageUtil::ByteBuffer take() { return std::move(buffer_); }

private:
    enum class Align { Left, Right };
    void put(const std::string& text, char pad, int32_t offset, int32_t width, Align align) {
        char* bytes = reinterpret_cast<char*>(buffer_.data.get());
        if (align == Align::Left) {
            StringUtil::rightPadString(bytes, kRecordSize, offset, text, pad, width, nullptr);
        } else {
            StringUtil::leftPadString(bytes, kRecordSize, offset, text, pad, width, nullptr);
        }
    }

    DaruChartMessageUtil::ByteBuffer buffer_;
    int32_t position_ = Chart::FLDSIZE_MSG_LENGTH;
};

// Callers that do not want the reason may pass a null error. Only the code and the text are set;
// the other parts of the ErrorInfo stay as the caller left them.
void setMessageSizeError(ErrorInfo* error, std::string message) {
    if (error != nullptr) {
        error->setErrorCode(VodavoZeverConstants::ERR_InvalidMessageSize);
        error->setErrorMessage(std::move(message));
    }
}

// The bar's date and time, its four prices and the ask and bid with their volumes, in the order
// both the real-data notice and the historical record carry them.
template <typename Record>
void readChartBarFields(FieldReader& reader, Record& record) {
    // The reader must stand on the date when this is called: right after the period type in a
    // notice, but at the very start of a historical record. Afterwards it stands behind the bid
    // volume, where the two layouts part.
    record.setDataDate(reader.next(Chart::FLDSIZE_DATE));
    record.setDataTime(reader.next(Chart::FLDSIZE_TIME));
    record.setOpenPrice(reader.next(Chart::FLDSIZE_OPEN_PRICE));
    record.setHighPrice(reader.next(Chart::FLDSIZE_HIGH_PRICE));
    record.setLowPrice(reader.next(Chart::FLDSIZE_LOW_PRICE));
    record.setClosePrice(reader.next(Chart::FLDSIZE_CLOSE_PRICE));
    record.setAsk(reader.next(Chart::FLDSIZE_ASK_PRICE));
    record.setAskVolume(reader.next(Chart::FLDSIZE_ASK_VOLUME));
    record.setBid(reader.next(Chart::FLDSIZE_BID_PRICE));
    record.setBidVolume(reader.next(Chart::FLDSIZE_BID_VOLUME));
}

}  // namespace

bool DaruChartMessageUtil::isRealDataNotice(const std::string& messageType) {
    return messageType == Chart::MSGTYPE_REAL_NOTICE_211 ||
           messageType == Chart::MSGTYPE_REAL_NOTICE_231 ||
           messageType == Chart::MSGTYPE_REAL_NOTICE_241 ||
           messageType == Chart::MSGTYPE_REAL_NOTICE_251;
}

// The sequence of fields is the wire layout. The stop request below shares its layout up to the
// contract month, so a change to these first fields normally concerns both.
DaruChartMessageUtil::ByteBuffer DaruChartMessageUtil::getRealDataRequestWireData(
    const std::string& userId, const std::string& requestCode, const std::string& periodType,
    const std::string& date, const std::string& time) {
    RecordWriter record;
    record.field(Chart::MSGTYPE_REAL_REQUEST, Chart::FLDSIZE_MSGTYPE);
    record.field(userId, Chart::FLDSIZE_USER_ID);
    record.field(requestCode, Chart::FLDSIZE_REQUEST_CODE);
    record.field(kNoContractMonth, Chart::FLDSIZE_CONTRACT_MONTH, kContractMonthPad);
    record.field(periodType, Chart::FLDSIZE_PERIOD_TYPE);
    record.field(date, Chart::FLDSIZE_DATE);
    record.field(time, Chart::FLDSIZE_TIME);
    return record.take();
}

DaruChartMessageUtil::ByteBuffer DaruChartMessageUtil::getRealDataStopWireData(
    const std::string& userId, const std::string& requestCode) {
    RecordWriter record;
    record.field(Chart::MSGTYPE_REAL_DATA_STOP, Chart::FLDSIZE_MSGTYPE);
    record.field(userId, Chart::FLDSIZE_USER_ID);
    record.field(requestCode, Chart::FLDSIZE_REQUEST_CODE);
    record.field(kNoContractMonth, Chart::FLDSIZE_CONTRACT_MONTH, kContractMonthPad);
    return record.take();
}

// Accepts a null message: the type and the field values are then empty, and the record consists of
// its length, blanks and the line feed.
DaruChartMessageUtil::ByteBuffer DaruChartMessageUtil::getGenericMessageWireData(
    const RefCountedPtr<VodavoZeverMessage>& message) {
    RecordWriter record;
    const std::string type = message ? message->header().getMessageTypeId() : std::string();
    record.field(type, Chart::FLDSIZE_MSGTYPE);
    record.field(GetStringValue(message, Chart::FLDNAME_USER_ID), Chart::FLDSIZE_USER_ID);
    // Only an error notice carries the info number. The filler behind it shrinks by the same
    // width, because its size is worked out from the position reached. wireDataToGenericMessage()
    // makes the same distinction when reading.
    if (type == Chart::MSGTYPE_ERROR_NOTICE) {
        record.field(GetStringValue(message, Chart::FLDNAME_INFO_NUM), Chart::FLDSIZE_INFO_NUM);
    }
    // The one byte taken off keeps the filler clear of the closing line feed. With the position at
    // 20, for example, the filler is 128 - 1 - 20 = 107 bytes wide and ends at offset 126.
    record.field(GetStringValue(message, Chart::FLDNAME_FILLER),
                 static_cast<int32_t>(kRecordSize) - 1 - record.position());
    return record.take();
}

RefCountedPtr<VodavoZeverMessage> DaruChartMessageUtil::wireDataToGenericMessage(
    const uint8_t* data, int32_t offset, int32_t size, ErrorInfo* error) {
    // The size is compared without regard to the offset, so it must count the bytes available from
    // the offset on, not from the start of data. Longer input is accepted and the surplus is not
    // read.
    if (data == nullptr || offset < 0 || size < Chart::MSG_SIZE_GENERIC_MESSAGE) {
        setMessageSizeError(error,
                            "message size in generic message is invalid: " + std::to_string(size));
        return nullptr;
    }
    FieldReader reader(data + offset);
    RefCountedPtr<MappedMessage> message(new MappedMessage());
    message->header().setMessageKind(MESSAGE_NOTICE);
    message->setFieldValue(Chart::FLDNAME_MSG_LENGTH, reader.next(Chart::FLDSIZE_MSG_LENGTH));
    // The type has to be known before the remaining fields are read, since it decides whether an
    // info number follows the user id.
    const std::string type = reader.next(Chart::FLDSIZE_MSGTYPE);
    message->header().setMessageTypeId(type);
    message->setFieldValue(Chart::FLDNAME_USER_ID, reader.next(Chart::FLDSIZE_USER_ID));
    if (type == Chart::MSGTYPE_ERROR_NOTICE) {
        message->setFieldValue(Chart::FLDNAME_INFO_NUM, reader.next(Chart::FLDSIZE_INFO_NUM));
    }
    // Stops one byte short of the record size, which leaves the closing byte out of the filler.
    message->setFieldValue(Chart::FLDNAME_FILLER, reader.upTo(Chart::MSG_SIZE_GENERIC_MESSAGE - 1));
    return RefCountedPtr<VodavoZeverMessage>(message.get());
}

RefCountedPtr<ChartRealDataRecImpl> DaruChartMessageUtil::wireDataToRealDataNotice(
    const uint8_t* data, int32_t offset, int32_t size, ErrorInfo* error) {
    if (data == nullptr || offset < 0 || size < Chart::MSG_SIZE_REAL_DATA_NOTICE) {
        setMessageSizeError(error,
                            "message size in real data notice is invalid: " + std::to_string(size));
        return nullptr;
    }
    FieldReader reader(data + offset);
    RefCountedPtr<ChartRealDataRecImpl> record(new ChartRealDataRecImpl());
    record->setField(Chart::FLDNAME_MSG_LENGTH, reader.next(Chart::FLDSIZE_MSG_LENGTH));
    record->setMessageType(reader.next(Chart::FLDSIZE_MSGTYPE));
    std::string requestCode = reader.next(Chart::FLDSIZE_REQUEST_CODE);
    // Gives the variable a defined value before parseRequestCode() receives it as its second
    // result.
    PriceKindEnum kind = static_cast<PriceKindEnum>(0);
    record->setSymbolCode(parseRequestCode(requestCode, kind));
    record->setPriceKind(kind);
    // The code is moved away here, so this has to stay behind the call that parses it.
    record->setField(Chart::FLDNAME_REQUEST_CODE, std::move(requestCode));
    record->setField(Chart::FLDNAME_CONTRACT_MONTH, reader.next(Chart::FLDSIZE_CONTRACT_MONTH));
    record->setPeriodType(reader.next(Chart::FLDSIZE_PERIOD_TYPE));
    readChartBarFields(reader, *record);
    record->setField(Chart::FLDNAME_SETTLEMENT_PRICE, reader.next(Chart::FLDSIZE_SETTLEMENT_PRICE));
    record->setCurrVolume(reader.next(Chart::FLDSIZE_CURR_VOLUME));
    record->setVolume(reader.next(Chart::FLDSIZE_VOLUME));
    record->setField(Chart::FLDNAME_TURN_OVER, reader.next(Chart::FLDSIZE_TURN_OVER));
    // The trade date has the same width as the bar's own date but is a separate field near the end
    // of the notice.
    record->setTradeDate(reader.next(Chart::FLDSIZE_DATE));
    record->setField(Chart::FLDNAME_DATA_COUNT, reader.next(Chart::FLDSIZE_DATA_COUNT));
    record->setField(Chart::FLDNAME_FILLER, reader.upTo(Chart::MSG_SIZE_REAL_DATA_NOTICE - 1));
    return record;
}

RefCountedPtr<ChartHistoricalDataRecImpl> DaruChartMessageUtil::wireDataToHistoricalDataRec(
    const std::string& fileName, const uint8_t* data, int32_t offset, int32_t size,
    ErrorInfo* error) {
    if (data == nullptr || offset < 0 || size < Chart::MSG_SIZE_HISTORICAL_DATA_REC) {
        setMessageSizeError(error,
                            "message size in historical data record: " + std::to_string(size));
        return nullptr;
    }
    constexpr size_t kCodeLength = 6;
    constexpr size_t kPeriodStart = 7;
    constexpr size_t kPeriodLength = 9;
    // Checked before anything is cut out of the name, because substr() throws when its start lies
    // beyond the end of the string. A name that is too short is reported through the same error
    // code as a wrong record size.
    if (fileName.size() < kPeriodLength) {
        setMessageSizeError(
            error, "invalid historical file name " + fileName + "(file name is too short)");
        return nullptr;
    }
    FieldReader reader(data + offset);
    RefCountedPtr<ChartHistoricalDataRecImpl> record(new ChartHistoricalDataRecImpl());
    readChartBarFields(reader, *record);
    // From here the layout differs from the notice: volume comes ahead of current volume, and
    // there is no settlement price in between.
    record->setVolume(reader.next(Chart::FLDSIZE_VOLUME));
    record->setCurrVolume(reader.next(Chart::FLDSIZE_CURR_VOLUME));
    record->setBidAskVolume(reader.next(Chart::FLDSIZE_BIDASK_VOLUME));

    // A historical record does not hold its own request code, so the code is taken from the first
    // six characters of the file name.
    std::string requestCode = fileName.substr(0, kCodeLength);
    PriceKindEnum kind = static_cast<PriceKindEnum>(0);
    record->setSymbolCode(parseRequestCode(requestCode, kind));
    record->setPriceKind(kind);
    record->setField(Chart::FLDNAME_REQUEST_CODE, std::move(requestCode));
    record->setPeriodType(fileName.substr(kPeriodStart, kPeriodLength));
    return record;
}

// The code "ABC123" with period "05" and an empty suffix gives "ABC123_05.dat".
// wireDataToHistoricalDataRec() expects the code in the first six characters, so a code of another
// length would not be found again.
std::string DaruChartMessageUtil::getHistoricalFileName(const std::string& requestCode,
                                                        const std::string& period,
                                                        const std::string& suffix) {
    return requestCode + "_" + period + suffix + ".dat";
}

// A missing message and a missing field both give an empty string, which RecordWriter then turns
// into a field of padding.
std::string DaruChartMessageUtil::GetStringValue(const RefCountedPtr<VodavoZeverMessage>& message,
                                                 const std::string& fieldName) {
    if (!message) {
        return std::string();
    }
    const RefCountedPtr<FieldValue> value = message->getFieldValue(fieldName);
    return value ? value->toString() : std::string();
}

}  // namespace kxl
