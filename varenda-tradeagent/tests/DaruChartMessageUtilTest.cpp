/*
 * Checks the conversion between fixed-width chart records and message objects, byte by byte,
 * together with the table that links request codes to currency pairs. The first group of tests
 * builds outgoing records and decodes incoming ones against two known rows; the second parses
 * table rows and loads them from files. The table belongs to DaruChartMessageUtil rather than to
 * an instance, so its rows persist from test to test until clearCurrencyPairs is called. Decoded
 * notices and history records get their symbol code and price kind from it, which is why the rows
 * go in before any record is read.
 */
#include "varenda-tradeagent/DaruChartMessageUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using kxl::DaruChartMessageUtil;
using kxl::RefCountedPtr;

// Takes the length from size instead of looking for a terminator, so padding and the closing line
// feed take part in the comparison.
std::string text(const DaruChartMessageUtil::ByteBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data.get()), buffer.size);
}

// The pointer leads into the string's own storage: the string must outlive it, and it has to be
// fetched again after the string is changed.
const uint8_t* bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

std::string spaces(size_t n) {
    return std::string(n, ' ');
}

// Builds the input for getGenericMessageWireData from a type and name/value pairs. An empty list
// is allowed and leaves the message with its type alone, as the CLS case does.
RefCountedPtr<kxl::VodavoZeverMessage> message(
    const std::string& type, std::initializer_list<std::pair<const char*, const char*>> fields) {
    RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageTypeId(type);
    for (const auto& [name, value] : fields) {
        m->setFieldValue(name, std::string(value));
    }
    // A second counted pointer is made from the raw one, so the new reference is taken before m
    // gives up its own. This depends on the count living in the message object itself.
    return RefCountedPtr<kxl::VodavoZeverMessage>(m.get());
}

// A fixture with a known chart product table, restored after each test.
class ChartWire : public ::testing::Test {
protected:
    void SetUp() override {
        // Appending never replaces rows, so whatever an earlier test left behind would come first
        // in the lookups unless it is cleared here.
        DaruChartMessageUtil::clearCurrencyPairs();
        DaruChartMessageUtil::appendCurrencyPair(
            std::make_unique<kxl::CurrencyPairInfo>("USD/JPY", "QJ0101", "QJ0201"));
        // QJ0201 stands in both rows: as code 1 of USD/JPY and as code 0 of EUR/JPY. Lookups of it
        // therefore depend on the order of these two calls, and the notice test expects the
        // USD/JPY row.
        DaruChartMessageUtil::appendCurrencyPair(
            std::make_unique<kxl::CurrencyPairInfo>("EUR/JPY", "QJ0201", "QJ0202"));
    }
    void TearDown() override { DaruChartMessageUtil::clearCurrencyPairs(); }
};

// Each expected text adds up to 128 bytes with the line feed last. For REQ that is 4 length
// digits, 3 for the type, 16 for the user, 6 for the code, 6 N's, 2 for the period, 8 for the
// date, 6 for the time, 76 spaces and the line feed. Values that are too long are cut and short
// ones padded: the 19-letter user loses "qrs", and "QJ01" gets two spaces.
TEST_F(ChartWire, OutgoingRecordsAreByteExact) {
    struct Case {
        const char* name;
        DaruChartMessageUtil::ByteBuffer record;
        std::string expected;
    };
    Case cases[] = {
        {"REQ",
         DaruChartMessageUtil::getRealDataRequestWireData("demo0001", "QJ0101", "01", "20240105",
                                                          "093000"),
         "0128REQdemo0001" + spaces(8) + "QJ0101NNNNNN0120240105093000" + spaces(76) + "\n"},
        {"REQ long user, empty date and time",
         DaruChartMessageUtil::getRealDataRequestWireData("abcdefghijklmnopqrs", "QJ01", "TK", "",
                                                          ""),
         "0128REQabcdefghijklmnopQJ01  NNNNNNTK" + spaces(14) + spaces(76) + "\n"},
        {"DEL", DaruChartMessageUtil::getRealDataStopWireData("demo0001", "QJ0101"),
         "0128DELdemo0001" + spaces(8) + "QJ0101NNNNNN" + spaces(92) + "\n"},
        {"CLS without fields", DaruChartMessageUtil::getGenericMessageWireData(message("CLS", {})),
         "0128CLS" + spaces(16) + spaces(104) + "\n"},
        {"CON", DaruChartMessageUtil::getGenericMessageWireData(message("CON", {{"userId", "u1"}})),
         "0128CONu1" + spaces(14) + spaces(104) + "\n"},
        {"ERR",
         DaruChartMessageUtil::getGenericMessageWireData(
             message("ERR", {{"userId", "u1"}, {"infoNum", "ERR00104"}, {"filler", "x"}})),
         "0128ERRu1" + spaces(14) + "ERR00104x" + spaces(95) + "\n"},
    };
    // The length is checked apart from the text, so a wrong size is reported as a number. The
    // written and timerId members must start at zero in a newly built record.
    for (auto& c : cases) {
        EXPECT_EQ(c.record.size, 128u) << c.name;
        EXPECT_EQ(c.record.written, 0u) << c.name;
        EXPECT_EQ(c.record.timerId, 0u) << c.name;
        EXPECT_EQ(text(c.record), c.expected) << c.name;
    }
}

// Reading back does not trim: values return at full field width, so "user" comes back with 12
// spaces and "E104" with 4. In an ERR record the filler starts at 31, after 23 bytes up to the end
// of the user id and 8 of info number, which leaves 96 bytes before the line feed.
TEST_F(ChartWire, GenericMessagesRoundTrip) {
    const auto record = DaruChartMessageUtil::getGenericMessageWireData(
        message("ERR", {{"userId", "user"}, {"infoNum", "E104"}, {"filler", "text"}}));
    kxl::ErrorInfo error;
    const auto read =
        DaruChartMessageUtil::wireDataToGenericMessage(record.data.get(), 0, 128, &error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->header().getMessageKind(), kxl::MESSAGE_NOTICE);
    EXPECT_EQ(read->header().getMessageTypeId(), "ERR");
    EXPECT_EQ(DaruChartMessageUtil::GetStringValue(read, "msgLength"), "0128");
    EXPECT_EQ(DaruChartMessageUtil::GetStringValue(read, "userId"), "user" + spaces(12));
    EXPECT_EQ(DaruChartMessageUtil::GetStringValue(read, "infoNum"), "E104    ");
    EXPECT_EQ(DaruChartMessageUtil::GetStringValue(read, "filler"), "text" + spaces(92));
    EXPECT_EQ(DaruChartMessageUtil::GetStringValue(read, "missing"), "");

    // Other types have no info number, and the filler starts right after the user id; a
    // record read from inside a larger buffer is read from its own start.
    const std::string acp =
        "xx" +
        text(DaruChartMessageUtil::getGenericMessageWireData(message("ACP", {{"filler", "F"}})));
    // The third argument is the record's length counted from the offset, not the end of the
    // buffer: offset 2 and length 128 cover the 130-byte string exactly. Without an info number
    // the filler runs from 23 to 126, 104 bytes.
    const auto accepted =
        DaruChartMessageUtil::wireDataToGenericMessage(bytes(acp), 2, 128, nullptr);
    ASSERT_TRUE(accepted);
    EXPECT_FALSE(accepted->hasField("infoNum"));
    EXPECT_EQ(DaruChartMessageUtil::GetStringValue(accepted, "filler"), "F" + spaces(103));
}

TEST_F(ChartWire, RealDataNoticeFieldsAndRequestCode) {
    // Offsets as the feed writes them: code 7, month 13, period 19, date 21, time 29, then the
    // 8-byte values from 35 on, filler at 147, line feed at 151.
    std::string notice = "0152231QJ0201NNNNNN0520240105093000";
    // The 14 values take 8 bytes each, so 35 + 112 = 147 is where the filler begins.
    for (const char* v : {"open", "high", "low", "close", "ask", "askVol", "bid", "bidVol",
                          "settle", "currVol", "volume", "turnover", "20240104", "count"}) {
        std::string field(v);
        // A value may have at most 8 letters, because the subtraction is unsigned and would wrap
        // to a huge count. "turnover" and "20240104" fill the field exactly and add no spaces.
        notice += field + spaces(8 - field.size());
    }
    notice += "fill\n";
    ASSERT_EQ(notice.size(), 152u);
    notice += std::string(48, 'Z');  // a longer record: bytes after the notice are ignored

    const auto record =
        DaruChartMessageUtil::wireDataToRealDataNotice(bytes(notice), 0, 200, nullptr);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->getMessageType(), "231");
    EXPECT_EQ(record->getSymbolCode(), "USD/JPY");  // request code 1 of the first row wins
    EXPECT_EQ(record->getPriceKind(), 1);
    EXPECT_EQ(record->getField("requestCode"), "QJ0201");
    EXPECT_EQ(record->getField("contractMonth"), "NNNNNN");
    EXPECT_EQ(record->getPeriodType(), "05");
    EXPECT_EQ(record->getDataDate(), "20240105");
    EXPECT_EQ(record->getDataTime(), "093000");
    EXPECT_EQ(record->getOpenPrice(), "open    ");
    EXPECT_EQ(record->getHighPrice(), "high    ");
    EXPECT_EQ(record->getLowPrice(), "low     ");
    EXPECT_EQ(record->getClosePrice(), "close   ");
    EXPECT_EQ(record->getAsk(), "ask     ");
    EXPECT_EQ(record->getAskVolume(), "askVol  ");
    EXPECT_EQ(record->getBid(), "bid     ");
    EXPECT_EQ(record->getBidVolume(), "bidVol  ");
    EXPECT_EQ(record->getField("settlementPrice"), "settle  ");
    EXPECT_EQ(record->getCurrVolume(), "currVol ");
    EXPECT_EQ(record->getVolume(), "volume  ");
    EXPECT_EQ(record->getField("turnOver"), "turnover");
    EXPECT_EQ(record->getTradeDate(), "20240104");
    EXPECT_EQ(record->getField("dataCount"), "count   ");
    EXPECT_EQ(record->getField("filler"), "fill");
    EXPECT_EQ(record->getField("msgLength"), "0152");

    // An unknown code gives an empty symbol code and price kind 0.
    notice.replace(7, 6, "ZZZZZZ");
    // Bytes 7 to 12 now hold a code found in neither row. The record is still decoded, so an
    // unknown code is not an error; the length of 152 is also the smallest one accepted.
    const auto unknown =
        DaruChartMessageUtil::wireDataToRealDataNotice(bytes(notice), 0, 152, nullptr);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->getSymbolCode(), "");
    EXPECT_EQ(unknown->getPriceKind(), 0);
}

// A history record carries no code or period: it is 8 + 6 + 11 * 8 = 102 bytes and a line feed.
// Both come from the file name instead, the code from before the underscore and the period from
// all that follows it, so the extension stays in and the period reads "01.dat".
TEST_F(ChartWire, HistoricalRecordsTakeCodeAndPeriodFromTheFileName) {
    std::string bar = "20240105093000";
    for (const char* v : {"o", "h", "l", "c", "a", "av", "b", "bv", "vol", "cur", "bav"}) {
        std::string field(v);
        bar += field + spaces(8 - field.size());
    }
    bar += "\n";
    ASSERT_EQ(bar.size(), 103u);
    const std::string name = DaruChartMessageUtil::getHistoricalFileName("QJ0101", "01", "");
    EXPECT_EQ(name, "QJ0101_01.dat");
    const auto record =
        DaruChartMessageUtil::wireDataToHistoricalDataRec(name, bytes(bar), 0, 103, nullptr);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->getDataDate(), "20240105");
    EXPECT_EQ(record->getDataTime(), "093000");
    EXPECT_EQ(record->getOpenPrice(), "o       ");
    EXPECT_EQ(record->getClosePrice(), "c       ");
    EXPECT_EQ(record->getVolume(), "vol     ");
    EXPECT_EQ(record->getCurrVolume(), "cur     ");
    EXPECT_EQ(record->getBidAskVolume(), "bav     ");
    EXPECT_EQ(record->getSymbolCode(), "USD/JPY");
    EXPECT_EQ(record->getPriceKind(), 0);
    EXPECT_EQ(record->getField("requestCode"), "QJ0101");
    EXPECT_EQ(record->getPeriodType(), "01.dat");
    EXPECT_EQ(DaruChartMessageUtil::getHistoricalFileName("QJ0101", "TK", "4"), "QJ0101_TK4.dat");
}

// The sizes are one byte below the minimum of 128, 152 and 103. The size argument decides, not the
// buffer, which holds 200 bytes throughout. The last case passes a full 103 bytes, so that the
// file name is what gets refused.
TEST_F(ChartWire, ShortInputIsRejectedWithTheSize) {
    const std::string data(200, '0');
    struct Case {
        const char* name;
        bool rejected;
        std::string message;
    };
    // One error object per call keeps the messages apart. The calls run while the cases array is
    // being initialised, so all four are filled before the loop reads them.
    kxl::ErrorInfo e1, e2, e3, e4;
    const Case cases[] = {
        {"generic 127", !DaruChartMessageUtil::wireDataToGenericMessage(bytes(data), 0, 127, &e1),
         "message size in generic message is invalid: 127"},
        {"notice 151", !DaruChartMessageUtil::wireDataToRealDataNotice(bytes(data), 0, 151, &e2),
         "message size in real data notice is invalid: 151"},
        {"history 102",
         !DaruChartMessageUtil::wireDataToHistoricalDataRec("QJ0101_01.dat", bytes(data), 0, 102,
                                                            &e3),
         "message size in historical data record: 102"},
        {"short file name",
         !DaruChartMessageUtil::wireDataToHistoricalDataRec("_01.dat", bytes(data), 0, 103, &e4),
         "invalid historical file name _01.dat(file name is too short)"},
    };
    // Matched to cases by index, so both lists must keep the same order.
    const kxl::ErrorInfo* errors[] = {&e1, &e2, &e3, &e4};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(cases[i].rejected) << cases[i].name;
        EXPECT_EQ(errors[i]->getErrorCode(), 2) << cases[i].name;
        EXPECT_EQ(errors[i]->getErrorMessage(), cases[i].message) << cases[i].name;
    }
    // Without an error record only the null result tells.
    EXPECT_FALSE(DaruChartMessageUtil::wireDataToRealDataNotice(bytes(data), 0, 10, nullptr));
    // A null buffer with a valid length gives a null result as well.
    EXPECT_FALSE(DaruChartMessageUtil::wireDataToGenericMessage(nullptr, 0, 128, nullptr));
}

TEST_F(ChartWire, RequestCodeLookups) {
    kxl::PriceKindEnum kind = static_cast<kxl::PriceKindEnum>(0);
    EXPECT_EQ(DaruChartMessageUtil::parseRequestCode("QJ0202", kind), "EUR/JPY");
    EXPECT_EQ(kind, 1);
    // Set to 1 before the failing lookup, so that a reset to 0 would be noticed.
    kind = static_cast<kxl::PriceKindEnum>(1);
    EXPECT_EQ(DaruChartMessageUtil::parseRequestCode("nope", kind), "");
    EXPECT_EQ(kind, 1);  // unchanged
    EXPECT_EQ(DaruChartMessageUtil::getRequestCode("USD/JPY", static_cast<kxl::PriceKindEnum>(0)),
              "QJ0101");
    EXPECT_EQ(DaruChartMessageUtil::getRequestCode("USD/JPY", static_cast<kxl::PriceKindEnum>(1)),
              "QJ0201");
    // A known symbol with a price kind other than 0 or 1 gives an empty code, just as an unknown
    // symbol does.
    EXPECT_EQ(DaruChartMessageUtil::getRequestCode("USD/JPY", static_cast<kxl::PriceKindEnum>(2)),
              "");
    EXPECT_EQ(DaruChartMessageUtil::getRequestCode("GBP/JPY", static_cast<kxl::PriceKindEnum>(0)),
              "");
    EXPECT_TRUE(DaruChartMessageUtil::isRealDataNotice("251"));
    EXPECT_FALSE(DaruChartMessageUtil::isRealDataNotice("ACP"));
}

TEST(ChartProductFile, RowsAreCutAtCommas) {
    struct Case {
        const char* value;
        const char* symbol;
        const char* code0;
        const char* code1;
    };
    // Spaces around the pieces are trimmed. With four pieces the third is passed over and the last
    // becomes code 1; with a single comma only the symbol is kept, and without a comma nothing is.
    const Case cases[] = {
        {" USD/JPY , QJ0101 , QJ0201 ", "USD/JPY", "QJ0101", "QJ0201"},
        {"A,B,skipped,C", "A", "B", "C"},
        {"A,B", "A", "", ""},
        {"no comma", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        const kxl::CurrencyPairInfo row = DaruChartMessageUtil::parseCurrencyPairText(c.value);
        EXPECT_EQ(row.getSymbolCode(), c.symbol) << c.value;
        EXPECT_EQ(row.getRequestCode0(), c.code0) << c.value;
        EXPECT_EQ(row.getRequestCode1(), c.code1) << c.value;
    }
}

// Runs without the fixture, so it clears the shared table itself, before the first load and again
// between the steps that count rows.
TEST(ChartProductFile, ShippedFileAndMissingCount) {
    DaruChartMessageUtil::clearCurrencyPairs();
    DaruChartMessageUtil::loadChartProductFile(std::string(KX_RESOURCES_DIR) +
                                               "/Data/ChartProduct.ini");
    ASSERT_GE(DaruChartMessageUtil::getCurrencyPairs().size(), 10u);
    EXPECT_EQ(
        DaruChartMessageUtil::getRequestCode("USD/JPY", static_cast<kxl::PriceKindEnum>(0)).size(),
        6u);

    // A second load appends the rows again.
    const size_t rows = DaruChartMessageUtil::getCurrencyPairs().size();
    DaruChartMessageUtil::loadChartProductFile(std::string(KX_RESOURCES_DIR) +
                                               "/Data/ChartProduct.ini");
    EXPECT_EQ(DaruChartMessageUtil::getCurrencyPairs().size(), 2 * rows);

    DaruChartMessageUtil::clearCurrencyPairs();
    const std::string path = ::testing::TempDir() + "/chart-product-nocount.ini";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the load opens the file.
    std::ofstream(path) << "[FX]\n01=USD/JPY,A,B\n";
    // The count key decides how many rows are read: without it the row under 01 is ignored.
    DaruChartMessageUtil::loadChartProductFile(path);
    EXPECT_TRUE(DaruChartMessageUtil::getCurrencyPairs().empty());
    EXPECT_EQ(DaruChartMessageUtil::getRequestCode("USD/JPY", static_cast<kxl::PriceKindEnum>(0)),
              "");

    // A count with a missing key still adds a row, with empty texts.
    std::ofstream(path) << "[FX]\ncount=2\n01=USD/JPY,A,B\n";
    DaruChartMessageUtil::loadChartProductFile(path);
    ASSERT_EQ(DaruChartMessageUtil::getCurrencyPairs().size(), 2u);
    EXPECT_EQ(DaruChartMessageUtil::getCurrencyPairs()[1]->getSymbolCode(), "");
    DaruChartMessageUtil::clearCurrencyPairs();
}

}  // namespace
