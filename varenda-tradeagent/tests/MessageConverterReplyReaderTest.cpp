// Reply side of the gateway format: a decoded reply text to a reply message.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "MessageDump.h"
#include "WireTestSupport.h"
#include "kxtest/CpuTime.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/SimplePropertySet.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "wire/MessageConverter.h"

using kxl::ErrorInfo;
using kxl::MappedMessage;
using kxl::RefCountedPtr;
using testing::EndsWith;

namespace {

// Feeds decoded gateway replies, tokens separated by TABs, to the converter and checks the message
// or the error that comes out. Names and values alternate; the token iteratorBase starts a list
// instead, with a header of name, column count and row count, then the column names, then the
// cells row by row. Leading names known to commonResponseHead go to the message header, and the
// first other name moves everything from there on to the body. The tests also watch value sharing,
// how long values live, and the limits that stop a short text from claiming huge lists.
class GatewayReplyReader : public testing::Test {
protected:
    void SetUp() override {
        ErrorInfo e;
        ASSERT_TRUE(converter.loadMessageDef(kxtest::dataPath("wire-example-def.txt").c_str(), &e))
            << e.getErrorMessage();
    }

    // Starts from a fresh ErrorInfo with component code 1, which a failed parse has to leave in
    // place; MalformedReplies checks that. A null result means the reply was refused, and error
    // says why.
    RefCountedPtr<MappedMessage> parse(const std::string& text) {
        error = ErrorInfo(1);
        return converter.parseCommonGwRawMessage("sample/Echo", text.data(),
                                                 static_cast<unsigned>(text.size()), &error);
    }

    kxl::MessageConverter converter;
    ErrorInfo error;
};

// In the encoded text %09 is a TAB and %2C a comma, so errorInfoList%2C3%2C0 is a list of 3
// columns and 0 rows: three column names are consumed, no cells follow, and result is the next
// name. It is not a header name, so the body starts there.
TEST_F(GatewayReplyReader, WorkedExample) {
    auto reply = parse(kxtest::formDecode(
        "status%09OK%09iteratorBase%09errorInfoList%2C3%2C0%09errorLevelType%09errorCode%"
        "09errorMessag"
        "e%09result%09done%09iteratorBase%09rowList%2C2%2C1%09code%09qty%09A%092"));
    ASSERT_TRUE(reply) << error.getErrorMessage();
    EXPECT_EQ(reply->header().getMessageKind(), kxl::MESSAGE_REPLY);
    EXPECT_EQ(reply->header().getMessageTypeId(), "sample/Echo");
    EXPECT_EQ(kxtest::dumpMessage(*reply),
              "B result=done\nB rowList list 1\nB rowList[0].code=A\nB rowList[0].qty=2\n"
              "H errorInfoList list 0\nH status=OK");
    EXPECT_EQ(reply->header().getFieldValue("errorInfoList")->asList().getElementTypeName(),
              "errorInfoList");
    EXPECT_EQ(reply->getFieldValue("rowList")->asList().getElementTypeName(), "");
    EXPECT_EQ(reply->getFieldValue("rowList")
                  ->asList()
                  .getElement(0)
                  ->asRecord()
                  .getFieldValue("qty")
                  ->getFieldType(),
              kxl::FIELD_STRING);
}

TEST_F(GatewayReplyReader, EqualTextsShareOneValue) {
    auto reply = parse("iteratorBase\tr,1,3\tc\tUSD/JPY\tUSD/JPY\tUSD/JPY");
    ASSERT_TRUE(reply);
    const kxl::ListData& rows = reply->getFieldValue("r")->asList();
    // Compares addresses, not texts: rows 0 and 2 must point at one and the same value object.
    EXPECT_EQ(rows.getElement(0)->asRecord().getFieldValue("c").get(),
              rows.getElement(2)->asRecord().getFieldValue("c").get());
}

// One reply text and its expected dump. CellLimitOfOneReply leaves dump null, because it checks
// just that the reply is accepted.
struct ReadCase {
    const char* what;
    const char* text;
    const char* dump;
};

// A text may end just before a row's last cell. In r,2,2 with the cells 1 2 3, row 1 lacks only b,
// which becomes empty. With one column every cell is the last of its row, so r,1,5 with x and y
// fills rows 2 to 4 with empty values. For the columns b a b and the cells 1 2 3, the second b
// replaces the first, giving a=2 and b=3.
TEST_F(GatewayReplyReader, Readings) {
    // Counts are read from their leading digits: 1x and +1junk both give 1, and x gives 0. A
    // fourth piece in the list header, such as the 9, is ignored.
    const ReadCase cases[] = {
        {"empty text", "", ""},
        {"head alone", "status\tOK", "H status=OK"},
        {"a last name without value", "status\tOK\tmemo", "B memo=\nH status=OK"},
        {"the head ends at the first name it does not define", "memo\tx\tstatus\tOK",
         "B memo=x\nB status=OK"},
        {"empty error list", "iteratorBase\terrorInfoList,3,0\ta\tb\tc", "H errorInfoList list 0"},
        {"a later field of the same name wins", "a\t1\ta\t2", "B a=2"},
        {"a column count that is not a number reads 0 columns, and so no rows",
         "iteratorBase\tr,x,1", "B r list 0"},
        {"counts follow atoi", "iteratorBase\tr, 1x,+1junk,9\tc\tv", "B r list 1\nB r[0].c=v"},
        {"input ending before a row's last value gives an empty value",
         "iteratorBase\tr,2,2\ta\tb\t1\t2\t3",
         "B r list 2\nB r[0].a=1\nB r[0].b=2\nB r[1].a=3\nB r[1].b="},
        {"a one-column list fills its missing rows with empty values",
         "iteratorBase\tr,1,5\tc\tx\ty",
         "B r list 5\nB r[0].c=x\nB r[1].c=y\nB r[2].c=\nB r[3].c=\nB r[4].c="},
        {"every row of a list keeps the later of two columns of one name",
         "iteratorBase\tr,3,3\tb\ta\tb\t1\t2\t3\t4\t5\t6\t7\t8\t9",
         "B r list 3\nB r[0].a=2\nB r[0].b=3\nB r[1].a=5\nB r[1].b=6\nB r[2].a=8\nB "
         "r[2].b=9"},
        {"a list after the head that is not the error list belongs to the body",
         "status\tOK\titeratorBase\trows,1,1\tc\tv", "B rows list 1\nB rows[0].c=v\nH status=OK"},
    };
    for (const ReadCase& c : cases) {
        auto reply = parse(c.text);
        ASSERT_TRUE(reply) << c.what << ": " << error.getErrorMessage();
        EXPECT_EQ(kxtest::dumpMessage(*reply), c.dump) << c.what;
    }
}

// The rows of a list share their column names; a row that changes its fields changes alone.
TEST_F(GatewayReplyReader, ARowChangesAloneThoughItSharesItsColumnNames) {
    // Gives the rows b=1 a=2, b=3 a=4 and b=5 a=6. Row 1 is then changed in three ways, row 0 in
    // one, and row 2 has to keep its values.
    auto reply = parse("iteratorBase\tr,2,3\tb\ta\t1\t2\t3\t4\t5\t6");
    ASSERT_TRUE(reply) << error.getErrorMessage();
    const kxl::ListData& rows = reply->getFieldValue("r")->asList();
    kxl::RecordData& changed = rows.getElement(1)->asRecord();
    // Adding c and removing b alter the row's set of names, so these two steps would show up in
    // the other rows if shared names were changed in place.
    changed.setFieldValue("c", std::string("new"));
    changed.removeField("b");
    changed.setFieldValue("a", std::string("x"));
    rows.getElement(0)->asRecord().setFieldValue("b", std::string("y"));
    EXPECT_EQ(kxtest::dumpMessage(*reply),
              "B r list 3\nB r[0].a=2\nB r[0].b=y\nB r[1].a=x\nB r[1].c=new\nB r[2].a=6\nB "
              "r[2].b=5");
}

// The bad bytes stand in three places: FF FE as a plain value, C3 without its second byte as a
// column name, and E6 97 without its third byte as a cell.
TEST_F(GatewayReplyReader, InvalidUtf8IsReadWithoutFailing) {
    // The value cache's converter replaces what is not UTF-8; the reply still arrives.
    auto reply = parse("status\tOK\tmemo\t\xFF\xFE\titeratorBase\tr,1,1\t\xC3\t\xE6\x97");
    ASSERT_TRUE(reply) << error.getErrorMessage();
    EXPECT_EQ(reply->getFieldValue("memo")->asString().find('\xFF'), std::string::npos);
    EXPECT_EQ(reply->getFieldValue("r")->asList().getCount(), 1);
}

TEST_F(GatewayReplyReader, RawBodyHoldsTheWholeText) {
    kxl::SimplePropertySet properties;
    properties.setProperty("create-raw-body-field", "Yes");
    ErrorInfo ignored;
    EXPECT_TRUE(converter.initialize(properties, &ignored));
    EXPECT_TRUE(converter.getCreateRawBodyField());
    const char raw[] = "status\tOK\tmemo\tx\0y";
    // The explicit length keeps the zero byte inside the text, where a plain char pointer would
    // end it after the x. sizeof counts the terminator too, hence the minus 1.
    const std::string text(raw, sizeof raw - 1);
    auto reply = parse(text);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->getFieldValue(kxl::VodavoZeverConstants::FLDNAME_RAW_BODY)->asString(), text);
    // An empty reply still gets the raw field, with an empty value, instead of lacking it.
    auto empty = parse("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getFieldValue(kxl::VodavoZeverConstants::FLDNAME_RAW_BODY)->asString(), "");
}

struct ReaderFailureCase {
    const char* what;
    std::string text;
    std::string message;
};

// Indexes in the messages count from 0. With errorInfoList,3,0 and the names a and b, name 2 is
// missing; names are required even for 0 rows. With r,3,2 and the cells 1 2 3 4, row 0 is full,
// row 1 gets its a and the text ends at r[1].b. That is not the row's last column, so the reply is
// refused, not filled up.
TEST_F(GatewayReplyReader, MalformedReplies) {
    // A count too large for an int reads as 2147483647: the message quotes 99999999999 as it was
    // sent, but reports that maximum as the number of rows.
    const ReaderFailureCase cases[] = {
        {"iteratorBase last in the head", "status\tOK\titeratorBase",
         "unexpected EOD for commonResponseHead.iteratorBase"},
        {"list header missing", "memo\tx\titeratorBase\t",
         "invalid list data for sample/Echo: unexpected EOD"},
        {"header with two pieces", "iteratorBase\tr,1\tc",
         "invalid list data for sample/Echo<r,1>"},
        {"negative count", "iteratorBase\tr,1,-1\tc", "invalid list data for sample/Echo<r,1,-1>"},
        {"column names cut short", "iteratorBase\terrorInfoList,3,0\ta\tb",
         "invalid list data for commonResponseHead<errorInfoList,3,0>: unexpected EOD for 2-th "
         "field "
         "name"},
        {"record cut short", "iteratorBase\tr,3,2\ta\tb\tc\t1\t2\t3\t4",
         "invalid list data for sample/Echo.r[1].b: unexpected EOD"},
        // A count far beyond the data must not make the reader create rows for ever.
        {"count larger than the data", "iteratorBase\tr,1,2000000000\tc\tx",
         "invalid list data for sample/Echo<r,1,2000000000>: 2000000000 rows of 1 columns exceed "
         "the 1 "
         "bytes left"},
        {"no columns and a huge count", "iteratorBase\tr,0,99999999999",
         "invalid list data for sample/Echo<r,0,99999999999>: 2147483647 rows of 0 columns exceed "
         "the "
         "0 bytes left"},
    };
    for (const ReaderFailureCase& c : cases) {
        // A refusal has to come before any work that grows with the claimed row count, so even
        // 2000000000 rows must fail within a second.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(parse(c.text)) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.what;
        EXPECT_EQ(error.getComponentCode(), 1) << c.what;
        EXPECT_EQ(error.getErrorCode(), kxl::VodavoZeverConstants::ERR_InvalidMessageData)
            << c.what;
        EXPECT_THAT(error.getErrorMessage(), EndsWith(": " + c.message)) << c.what;
    }
}

TEST_F(GatewayReplyReader, OversizedReplyIsRefusedWithoutReading) {
    // 100 * 1024 * 1024 is 104857600 bytes, over the limit of 16777216, which is 16 MiB. The text
    // would otherwise be a single name without a value, which Readings accepts, so the size alone
    // causes the refusal.
    const std::string huge(100u * 1024u * 1024u, 'a');
    EXPECT_FALSE(parse(huge));
    EXPECT_THAT(
        error.getErrorMessage(),
        EndsWith("invalid message data for sample/Echo: reply of 104857600 bytes exceeds the "
                 "16777216-byte limit"));
}

// Guards against rows that cost no text: a list without columns used to get as many empty rows
// as its header claimed, each claim as large as the rest of the text, so a few kilobytes of
// headers made millions of records.
TEST_F(GatewayReplyReader, ListsWithoutColumnsHaveNoRows) {
    // 100 headers that each claim 20000 rows, 2000000 in all.
    std::string manyLists;
    for (int i = 0; i < 100; ++i) {
        manyLists += "iteratorBase\tr" + std::to_string(i) + ",0,20000\t";
    }
    // Keeps at least 20000 bytes behind every header, so no claim exceeds the bytes left and that
    // check cannot end the parse early.
    manyLists += "filler\t" + std::string(20000, 'x');
    const ReadCase cases[] = {
        {"rows claimed", "iteratorBase\tr,0,3\tmemo\tx", "B memo=x\nB r list 0"},
        {"rows claimed in the error list", "iteratorBase\terrorInfoList,0,2\tstatus\tOK",
         "H errorInfoList list 0\nH status=OK"},
    };
    for (const ReadCase& c : cases) {
        auto reply = parse(c.text);
        ASSERT_TRUE(reply) << c.what << ": " << error.getErrorMessage();
        EXPECT_EQ(kxtest::dumpMessage(*reply), c.dump) << c.what;
    }
    // Processor time of this thread, so other work on the machine does not count.
    RefCountedPtr<MappedMessage> reply;
    const auto spent = kxtest::ThreadCpuTimeOf([&] { reply = parse(manyLists); });
    EXPECT_LT(spent, std::chrono::milliseconds(500));
    ASSERT_TRUE(reply) << error.getErrorMessage();
    // The lists themselves must all be there; only the claimed rows are dropped.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(reply->getFieldValue("r" + std::to_string(i))->asList().getCount(), 0) << i;
    }
}

// The cell limit counts rows times columns over every list of one reply, the error list in the
// header included; it is checked before the rows are built.
TEST_F(GatewayReplyReader, CellLimitOfOneReply) {
    EXPECT_EQ(converter.getMaxReplyCells(), kxl::MessageConverter::MAX_REPLY_CELLS);
    // Small enough to count by hand: 2 columns by 3 rows is exactly 6 and passes, so the limit
    // itself is allowed. 9 columns by 0 rows and 0 columns by 50 rows cost no cells.
    converter.setMaxReplyCells(6);
    const std::string sixCells = "iteratorBase\tr,2,3\ta\tb\t1\t2\t3\t4\t5\t6";
    const std::string afterEmptyRows = "iteratorBase\tq,0,50\t" + sixCells;
    // The cases hold c_str() pointers into sixCells and afterEmptyRows, so both strings have to
    // stay alive and unchanged through the loop.
    const ReadCase accepted[] = {
        {"at the limit", sixCells.c_str(), nullptr},
        {"columns without rows", "iteratorBase\tr,9,0\ta\tb\tc\td\te\tf\tg\th\ti", nullptr},
        {"rows without columns", afterEmptyRows.c_str(), nullptr},
    };
    for (const ReadCase& c : accepted) {
        EXPECT_TRUE(parse(c.text)) << c.what << ": " << error.getErrorMessage();
    }
    // The sums are 2*4 = 8, then 2*2 + 1*3 = 7, then 3*1 + 2*2 = 7. The last list of each text has
    // no cells at all, yet the error names the limit and not the missing data.
    const ReaderFailureCase refused[] = {
        {"one list over the limit", "iteratorBase\tr,2,4\ta\tb",
         "invalid list data for sample/Echo<r,2,4>: the reply's lists hold 8 cells, over the "
         "limit of 6 cells"},
        {"two lists together", "iteratorBase\tr,2,2\ta\tb\t1\t2\t3\t4\titeratorBase\ts,1,3\tc",
         "invalid list data for sample/Echo<s,1,3>: the reply's lists hold 7 cells, over the "
         "limit of 6 cells"},
        {"the error list counts",
         "iteratorBase\terrorInfoList,3,1\tx\ty\tz\t1\t2\t3\titeratorBase\tr,2,2\ta\tb",
         "invalid list data for sample/Echo<r,2,2>: the reply's lists hold 7 cells, over the "
         "limit of 6 cells"},
    };
    for (const ReaderFailureCase& c : refused) {
        EXPECT_FALSE(parse(c.text)) << c.what;
        EXPECT_EQ(error.getErrorCode(), kxl::VodavoZeverConstants::ERR_InvalidMessageData)
            << c.what;
        EXPECT_THAT(error.getErrorMessage(), EndsWith(": " + c.message)) << c.what;
    }
    // The count starts again with every reply.
    EXPECT_TRUE(parse(sixCells)) << error.getErrorMessage();
}

// A long list whose columns repeat in different ways: values that never repeat are made
// without the value cache for stretches of rows, yet every cell reads as sent, a column of a few
// values shares them over all its rows, and a column that starts to repeat shares again.
TEST_F(GatewayReplyReader, LongListsReadEveryCellAndShareWhatRepeats) {
    constexpr int kRows = 3000;
    const char* const pairs[] = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY"};
    const char* const sides[] = {"1", "3", "7"};
    // Gives the cell text for a row and column. The reply is built from it and the result is
    // checked against it, so the two cannot drift apart. Row 1001, for example, has the pair
    // EUR/JPY, the side 7 and an empty memo.
    auto cell = [&](int row, int column) -> std::string {
        switch (column) {
            case 0:
                return "2026121400" + std::to_string(row);  // ids
            case 1:
                return pairs[row % 4];
            case 2:  // ids first, then a few codes
                return row < 1000 ? "x" + std::to_string(row) : sides[row % 3];
            case 3:
                return row % 40 == 0 ? "memo" : "";
            default:
                return "\xFF" + std::to_string(row);  // not UTF-8: replaced on reading
        }
    };
    const char* const names[] = {"id", "pair", "side", "memo", "raw"};
    std::string text = "iteratorBase\tr,5," + std::to_string(kRows);
    for (const char* name : names) {
        text += std::string("\t") + name;
    }
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < 5; ++column) {
            text += "\t" + cell(row, column);
        }
    }
    auto reply = parse(text);
    ASSERT_TRUE(reply) << error.getErrorMessage();
    const kxl::ListData& rows = reply->getFieldValue("r")->asList();
    ASSERT_EQ(rows.getCount(), kRows);
    // Learns what stands for the FF byte from row 0, whose text is that replacement plus the digit
    // 0, so the test does not fix which characters the converter chooses.
    const std::string replaced = rows.getElement(0)->asRecord().getFieldValue("raw")->asString();
    ASSERT_EQ(replaced.back(), '0');
    const std::string replacement = replaced.substr(0, replaced.size() - 1);
    ASSERT_EQ(replacement.find('\xFF'), std::string::npos);
    std::set<const kxl::FieldValue*> pairValues;
    std::set<const kxl::FieldValue*> lateSides;
    std::set<const kxl::FieldValue*> memos;
    for (int row = 0; row < kRows; ++row) {
        const kxl::RecordData& record = rows.getElement(row)->asRecord();
        // Leaves out the fifth column, whose text is changed on reading and is compared separately
        // below.
        for (int column = 0; column < 4; ++column) {
            ASSERT_EQ(record.getFieldValue(names[column])->asString(), cell(row, column))
                << "row " << row << ", " << names[column];
        }
        ASSERT_EQ(record.getFieldValue("raw")->asString(), replacement + std::to_string(row))
            << "row " << row;
        // Addresses are collected while reply keeps its values alive, so equal addresses mean one
        // shared value and not reused memory.
        pairValues.insert(record.getFieldValue("pair").get());
        if (row % 40 == 0) {
            memos.insert(record.getFieldValue("memo").get());
        }
        // The side column turns from ids to three codes at row 1000. Rows 1000 to 1999 are not
        // counted, which gives the reader room to start sharing again; from row 2000 on there must
        // be just 3 value objects.
        if (row >= 2000) {
            lateSides.insert(record.getFieldValue("side").get());
        }
    }
    EXPECT_EQ(pairValues.size(), 4u);
    EXPECT_EQ(lateSides.size(), 3u);
    EXPECT_EQ(memos.size(), 1u);  // the empty values between them miss nothing
}

// Values and rows taken from a reply stay valid while they are held, whatever becomes of the
// reply and of the reader: the reply dropped, the reader refusing a text that ends inside a row
// and reading another reply. The ids never repeat, so the reader soon makes them in the reply's
// own memory, which what is kept must keep.
TEST_F(GatewayReplyReader, ValuesAndRowsOutliveTheirReplyWhileHeld) {
    constexpr int kRows = 300;
    const char* const pairs[] = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY"};
    const auto id = [](const std::string& series, int row) { return series + std::to_string(row); };
    const auto listOf = [&](const std::string& series) {
        std::string text = "iteratorBase\tr,3," + std::to_string(kRows) + "\tid\tpair\tpx";
        for (int row = 0; row < kRows; ++row) {
            text += "\t" + id(series, row) + "\t" + pairs[row % 4] + "\t" +
                    std::to_string(150000 + row) + ".5";
        }
        return text;
    };
    const std::string text = listOf("id-");
    auto reply = parse(text);
    ASSERT_TRUE(reply) << error.getErrorMessage();
    const kxl::ListData& rows = reply->getFieldValue("r")->asList();
    // Two things are kept: a single value of row 299, and row 298 as a whole. Each has to hold on
    // to the memory it needs by itself.
    RefCountedPtr<kxl::FieldValue> lastId =
        rows.getElement(kRows - 1)->asRecord().getFieldValue("id");
    RefCountedPtr<kxl::FieldValue> row = rows.getElement(kRows - 2);
    ASSERT_EQ(lastId->getRefCount(), kxl::RefCounted::DOCUMENT_REF_COUNT);  // in the reply's memory
    // rows refers into the reply, so it must not be used from here on.
    reply = nullptr;

    // The texts after it put other values where the kept ones were made.
    const std::string other = listOf("other-");
    // The last USD/JPY is in row 296, as 296 % 4 is 0, so the cut text ends after that row's id.
    // pair is not the last column, which makes this an error; a text cut just before px would be
    // accepted with an empty value.
    EXPECT_FALSE(parse(other.substr(0, other.rfind("\tUSD/JPY"))));
    EXPECT_THAT(error.getErrorMessage(), EndsWith(".pair: unexpected EOD"));
    ASSERT_TRUE(parse(other)) << error.getErrorMessage();

    EXPECT_EQ(lastId->asString(), id("id-", kRows - 1));
    // The row alone holds what it refers to.
    lastId = nullptr;
    ASSERT_TRUE(parse(other)) << error.getErrorMessage();
    auto& record = static_cast<kxl::MappedRecordData&>(row->asRecord());
    EXPECT_EQ(record.getFieldValue("id")->asString(), id("id-", kRows - 2));
    EXPECT_EQ(record.getFieldValue("pair")->asString(), pairs[(kRows - 2) % 4]);
    // The kept row grows past the room its reply gave its values, loses a field and is copied.
    for (int i = 0; i < 40; ++i) {
        record.setFieldValue("added" + std::to_string(100 + i), std::to_string(i));
    }
    record.removeField("pair");
    // The copy is taken after pair is removed and before px is changed, so it must lack pair,
    // still have the px 150298.5, and stand alone once the kept row is released.
    RefCountedPtr<kxl::MappedRecordData> copy(new kxl::MappedRecordData(record));
    record.setFieldValue("px", std::string("replaced"));
    row = nullptr;
    // 3 columns plus 40 added fields, less the removed pair.
    EXPECT_EQ(copy->getFieldCount(), 42);
    EXPECT_EQ(copy->getFieldValue("id")->asString(), id("id-", kRows - 2));
    EXPECT_EQ(copy->getFieldValue("px")->asString(), std::to_string(150000 + kRows - 2) + ".5");
    EXPECT_EQ(copy->getFieldValue("added139")->asString(), "39");
}

// Neither the text nor the name price reaches the message, which has no fields and an empty type
// id. The last two checks ask the converter which names belong to the reply head.
TEST_F(GatewayReplyReader, NoticeTextIsNotRead) {
    ErrorInfo e;
    auto notice = converter.parseCommonGwRawNoticeMessage("price", "a\tb", 3, &e);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->getFieldCount(), 0);
    EXPECT_EQ(notice->header().getMessageTypeId(), "");
    EXPECT_TRUE(converter.isCommonGwResponseHeadField("status"));
    EXPECT_FALSE(converter.isCommonGwResponseHeadField("memo"));
}

}  // namespace
