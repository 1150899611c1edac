// Reading JSON into messages, records and lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "tradeagent-api/DocumentArena.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/JsonUtil.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/RecordData.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {
namespace {

class JsonMessageParserTest : public ::testing::Test {
protected:
    RefCountedPtr<MappedMessage> parse(const std::string& text, int options = 0,
                                       ErrorInfo* error = nullptr) {
        return parser.parseJsonMessage(text.data(), text.size(), options, error);
    }

    SimpleObjectCache cache{SimpleObjectCache::defaultRawDataConverter()};
    JsonMessageParser parser{&cache};
};

TEST_F(JsonMessageParserTest, ObjectMembersBecomeBodyFields) {
    auto message = parse(R"( {"status":"OK","count":3} )");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->getFieldCount(), 2);
    EXPECT_EQ(message->getFieldValue("status")->asString(), "OK");
    auto count = message->getFieldValue("count");
    ASSERT_EQ(count->getFieldType(), FIELD_NUMBER);
    EXPECT_TRUE(static_cast<NumberData&>(*count).isInteger());
    EXPECT_EQ(count->asString(), "3");
    EXPECT_EQ(count->longlongValue(), 3);
    EXPECT_EQ(message->header().getMessageTypeId(), "");
    EXPECT_EQ(message->header().getRequestId(), "");
    EXPECT_EQ(message->header().getFieldCount(), 0);
    EXPECT_EQ(message->getSubMessageCount(), 0);
    EXPECT_EQ(parser.cache(), &cache);
}

TEST_F(JsonMessageParserTest, ArraysBecomeListsNamedAfterTheirMember) {
    auto message = parse(R"({"list":[{"a":1},{"a":2}],"grid":[[1],[]]})");
    ASSERT_TRUE(message);
    auto list = message->getFieldValue("list");
    ASSERT_EQ(list->getFieldType(), FIELD_LIST);
    EXPECT_EQ(list->asList().getElementTypeName(), "list");
    ASSERT_EQ(list->asList().getCount(), 2);
    EXPECT_EQ(list->asList().getElement(1)->asRecord().getFieldValue("a")->asString(), "2");
    const ListData& grid = message->getFieldValue("grid")->asList();
    EXPECT_EQ(grid.getElementTypeName(), "grid");
    EXPECT_EQ(grid.getElement(0)->asList().getElementTypeName(), "");
    EXPECT_EQ(grid.getElement(1)->asList().getCount(), 0);
}

TEST_F(JsonMessageParserTest, NullsAreLeftOutAndBooleansAreTheSharedConstants) {
    auto message = parse(R"({"gone":null,"items":[1,null,2],"yes":true,"no":false,"d":1.50})");
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->hasField("gone"));
    EXPECT_EQ(message->getFieldValue("items")->asList().getCount(), 2);
    EXPECT_EQ(message->getFieldValue("yes").get(), FieldValue::TRUE_VALUE);
    EXPECT_EQ(message->getFieldValue("no").get(), FieldValue::FALSE_VALUE);
    auto d = message->getFieldValue("d");
    EXPECT_TRUE(static_cast<NumberData&>(*d).isDouble());
    EXPECT_EQ(d->asString(), "1.50");
    EXPECT_DOUBLE_EQ(d->doubleValue(), 1.5);
}

TEST_F(JsonMessageParserTest, LastOfDuplicateNamesWinsAndRecurringValuesAreShared) {
    auto message =
        parse(R"({"a":"x","b":[{"p":"USD/JPY","q":100},{"p":"USD/JPY","q":100}],"a":"y"})");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->getFieldValue("a")->asString(), "y");
    const ListData& rows = message->getFieldValue("b")->asList();
    auto first = rows.getElement(0), second = rows.getElement(1);
    EXPECT_EQ(first->asRecord().getFieldValue("p").get(),
              second->asRecord().getFieldValue("p").get());
    EXPECT_EQ(first->asRecord().getFieldValue("q").get(),
              second->asRecord().getFieldValue("q").get());
    EXPECT_NE(first.get(), second.get());
}

// A list's members whose values never repeat (ids, prices) stop going through the cache for
// stretches of rows and so do not push out the values other members share; every value still
// reads as written, and a member that starts repeating is shared again.
TEST_F(JsonMessageParserTest, MembersThatNeverRepeatReadTheSameWithoutFloodingTheCache) {
    constexpr int kRows = 2000;
    const char* const kPairs[] = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY"};
    std::string text = "{\"list\":[";
    for (int i = 0; i < kRows; ++i) {
        char row[200];
        std::snprintf(row, sizeof row,
                      "%s{\"id\":\"O%05d\",\"px\":%d.25,\"n\":%d,\"k\":\"%s%d\",\"p\":\"%s\"}",
                      i ? "," : "", i, 100000 + i, -i, i < kRows / 2 ? "K" : "same",
                      i < kRows / 2 ? i : 0, kPairs[i % 4]);
        text += row;
    }
    text += "]}";
    auto message = parse(text);
    ASSERT_TRUE(message);
    const ListData& rows = message->getFieldValue("list")->asList();
    ASSERT_EQ(rows.getCount(), kRows);
    for (int i = 0; i < kRows; ++i) {
        const RecordData& row = rows.getElement(i)->asRecord();
        char id[16], px[16], n[16];
        std::snprintf(id, sizeof id, "O%05d", i);
        std::snprintf(px, sizeof px, "%d.25", 100000 + i);
        std::snprintf(n, sizeof n, "%d", -i);
        ASSERT_EQ(row.getFieldValue("id")->getFieldType(), FIELD_STRING) << i;
        ASSERT_EQ(row.getFieldValue("id")->asString(), id) << i;
        const auto price = row.getFieldValue("px");
        ASSERT_TRUE(static_cast<NumberData&>(*price).isDouble()) << i;
        ASSERT_EQ(price->asString(), px) << i;
        ASSERT_EQ(price->doubleValue(), 100000 + i + 0.25) << i;
        const auto count = row.getFieldValue("n");
        ASSERT_TRUE(static_cast<NumberData&>(*count).isInteger()) << i;
        ASSERT_EQ(count->longlongValue(), -i) << i;
        ASSERT_EQ(row.getFieldValue("k")->asString(),
                  i < kRows / 2 ? "K" + std::to_string(i) : std::string("same0"))
            << i;
        ASSERT_EQ(row.getFieldValue("p")->asString(), kPairs[i % 4]) << i;
    }
    // The pairs are shared throughout, and "k" once it repeats.
    auto member = [&rows](int i, const char* name) {
        return rows.getElement(i)->asRecord().getFieldValue(name).get();
    };
    EXPECT_EQ(member(1, "p"), member(kRows - 3, "p"));
    EXPECT_EQ(member(kRows - 2, "k"), member(kRows - 1, "k"));
    // 6,000 values never repeat; the cache holds a few dozen of them at most.
    EXPECT_LT(cache.size(), 200u);
}

// The texts of a column that never repeats are made in the reply's memory, each checked as the
// cache's converter checks it, whichever way the reader found its end: short and plain (found in
// one step), past the first sixteen bytes, with characters of more than one byte, with an
// ill-formed sequence (which must still be repaired) early or late, with escapes.
TEST_F(JsonMessageParserTest, TextsOfAColumnThatNeverRepeatsReadAsTheConverterMakesThem) {
    struct Shape {
        std::string json;     // the text as it stands in the reply, before the row's number
        std::string decoded;  // its bytes once read
    };
    const std::string bad = "\xc3";  // a lead byte, but no continuation byte after it
    const Shape kShapes[] = {
        {"O", "O"},
        {"ORDER-0123456789-", "ORDER-0123456789-"},
        {"\xe6\xb3\xa8\xe6\x96\x87-", "\xe6\xb3\xa8\xe6\x96\x87-"},
        {bad + "A-", bad + "A-"},                                              // early
        {"ORDER-0123456789-" + bad + "A-", "ORDER-0123456789-" + bad + "A-"},  // further on
        {"\\u00e9\\n-", "\xc3\xa9\n-"},
        {"ORDER-0123456789-\\t", "ORDER-0123456789-\t"},
    };
    constexpr int kRows = 400;
    std::string text = "{\"list\":[";
    std::vector<std::string> expected;
    for (int i = 0; i < kRows; ++i) {
        const Shape& shape = kShapes[i % std::size(kShapes)];
        const std::string number = std::to_string(i);
        text += (i ? ",{\"t\":\"" : "{\"t\":\"") + shape.json + number + "\"}";
        const std::string bytes = shape.decoded + number;
        RefCountedPtr<FieldValue> made = cache.newString(bytes.data(), bytes.size());
        expected.push_back(made->asString());
    }
    text += "]}";
    auto message = parse(text);
    ASSERT_TRUE(message);
    const ListData& rows = message->getFieldValue("list")->asList();
    ASSERT_EQ(rows.getCount(), kRows);
    bool madeInReply = false;
    for (int i = 0; i < kRows; ++i) {
        const auto value = rows.getElement(i)->asRecord().getFieldValue("t");
        ASSERT_EQ(value->getFieldType(), FIELD_STRING) << i;
        EXPECT_EQ(value->asString(), expected[i]) << i;
        madeInReply |= value->getRefCount() == RefCounted::DOCUMENT_REF_COUNT;
    }
    EXPECT_TRUE(madeInReply);  // otherwise the texts above tell nothing of the reply's memory
    // The converter repairs the ill-formed ones (a check skipped would keep them as they are).
    EXPECT_NE(expected[3], bad + "A-3");
}

// The numbers of a column that never repeats are made in the reply's memory, each with the value
// and kind the cache's converter gives its text: integers short and long (past 18 digits the C
// library reads them, past 64 bits they are clamped), fractions short and long (past 15 digits
// the C library reads them), negative zero, exponents.
TEST_F(JsonMessageParserTest, NumbersOfAColumnThatNeverRepeatsReadAsTheConverterMakesThem) {
    // Each row's number is a shape with the row's number (four digits) in place of %04d.
    const char* const kShapes[] = {
        "%04d",
        "-%04d",
        "0",
        "-0",
        "12345678901234%04d",    // 18 digits
        "-123456789012345%04d",  // 19
        "9999999999999999%04d",  // 20: beyond 64 bits
        "%04d.5",
        "-%04d.25",
        "0.%04d",
        "-0.0",
        "12345678901.%04d",    // 15 digits
        "123456789012.%04d",   // 16
        "%04d.0000000000001",  // 17
        "%04de5",
        "%04d.5E-3",
        "-%04d.5e+2",
        "%04d.",
    };
    constexpr int kRows = 900;
    std::string text = "{\"list\":[";
    std::vector<std::string> numbers;
    for (int i = 0; i < kRows; ++i) {
        char number[48];
        std::snprintf(number, sizeof number, kShapes[i % std::size(kShapes)], 1000 + i);
        std::string json = number;
        if (json.back() == '.') {
            json += "75";  // a shape with the point last is given a fraction of two digits
        }
        text += (i ? ",{\"n\":" : "{\"n\":") + json + "}";
        numbers.push_back(json);
    }
    text += "]}";
    auto message = parse(text);
    ASSERT_TRUE(message);
    const ListData& rows = message->getFieldValue("list")->asList();
    ASSERT_EQ(rows.getCount(), kRows);
    int madeInReply = 0;
    for (int i = 0; i < kRows; ++i) {
        const std::string& json = numbers[i];
        const size_t point = json.find('.');
        const size_t e = json.find_first_of("eE");
        RefCountedPtr<FieldValue> made = cache.newNumber(
            json.data(), json.size(), point == std::string::npos ? nullptr : json.data() + point,
            e == std::string::npos ? nullptr : json.data() + e);
        const auto value = rows.getElement(i)->asRecord().getFieldValue("n");
        ASSERT_EQ(value->getFieldType(), FIELD_NUMBER) << json;
        const auto& read = static_cast<const NumberData&>(*value);
        const auto& converted = static_cast<const NumberData&>(*made);
        ASSERT_EQ(read.isInteger(), converted.isInteger()) << json;
        EXPECT_EQ(read.asString(), json);
        if (converted.isInteger()) {
            EXPECT_EQ(read.longlongValue(), converted.longlongValue()) << json;
        } else {
            const double a = read.doubleValue(), b = converted.doubleValue();
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << json << ": " << a << " " << b;
        }
        madeInReply += value->getRefCount() == RefCounted::DOCUMENT_REF_COUNT;
    }
    // Otherwise the numbers above tell nothing of the reply's memory.
    EXPECT_GT(madeInReply, kRows / 2);
}

// A reply whose rows have members that never repeat ("id", long enough not to fit inside its
// value, and "px"), which the parser makes in the reply's own memory once they have missed the
// cache for a while, and a member that repeats ("p").
std::string replyOfUniqueRows(int rows) {
    std::string text = "{\"status\":\"0\",\"list\":[";
    for (int i = 0; i < rows; ++i) {
        char row[160];
        std::snprintf(row, sizeof row,
                      "%s{\"id\":\"注文番号-%07d-ORDER\",\"px\":%d.5,\"p\":\"USD/JPY\"}",
                      i ? "," : "", i, 150000 + i);
        text += row;
    }
    return text + "]}";
}

std::string idOfRow(int i) {
    char id[64];
    std::snprintf(id, sizeof id, "注文番号-%07d-ORDER", i);
    return id;
}

// The values of a reply's last rows are kept in its memory (otherwise the lifetime tests below
// test nothing of it).
bool inReplyMemory(const RefCountedPtr<FieldValue>& value) {
    return value && value->getRefCount() == RefCounted::DOCUMENT_REF_COUNT;
}

// A value read from a reply stays valid for as long as it is held, whatever becomes of the reply
// and of the parser: its message dropped, the parser reading other texts (one of them refused).
TEST_F(JsonMessageParserTest, ValuesOfAReplyOutliveItsMessageWhileHeld) {
    constexpr int kRows = 300;
    auto message = parse(replyOfUniqueRows(kRows));
    ASSERT_TRUE(message);
    const ListData& rows = message->getFieldValue("list")->asList();
    RefCountedPtr<FieldValue> id = rows.getElement(kRows - 1)->asRecord().getFieldValue("id");
    RefCountedPtr<FieldValue> price = rows.getElement(kRows - 2)->asRecord().getFieldValue("px");
    RefCountedPtr<FieldValue> row = rows.getElement(kRows - 3);
    ASSERT_TRUE(inReplyMemory(id) && inReplyMemory(price));
    message = nullptr;

    EXPECT_FALSE(parse(replyOfUniqueRows(kRows).substr(0, 9000) + "}"));
    auto next = parse(replyOfUniqueRows(kRows));
    ASSERT_TRUE(next);
    next = nullptr;

    EXPECT_EQ(id->asString(), idOfRow(kRows - 1));
    EXPECT_EQ(price->asString(), std::to_string(150000 + kRows - 2) + ".5");
    EXPECT_EQ(price->doubleValue(), 150000 + kRows - 2 + 0.5);
    const RecordData& kept = row->asRecord();
    EXPECT_EQ(kept.getFieldValue("id")->asString(), idOfRow(kRows - 3));
    EXPECT_EQ(kept.getFieldValue("p")->asString(), "USD/JPY");
    id = nullptr;
    EXPECT_EQ(kept.getFieldValue("px")->longlongValue(), 150000 + kRows - 3);
}

// A value the rows of a reply share through the value cache is held once by the reply for all
// its rows, not once by each row. Read from a row, it is counted for its reader: it stays valid
// after the reply, the parser and the cache are gone, and so does a row kept from the reply.
TEST_F(JsonMessageParserTest, ASharedValueReadFromAReplyOutlivesTheReplyAndTheCache) {
    constexpr int kRows = 300;
    const std::string text = replyOfUniqueRows(kRows);
    RefCountedPtr<FieldValue> pair, row;
    {
        SimpleObjectCache ownCache(SimpleObjectCache::defaultRawDataConverter());
        JsonMessageParser ownParser(&ownCache);
        auto message = ownParser.parseJsonMessage(text.data(), text.size(), 0, nullptr);
        auto again = ownParser.parseJsonMessage(text.data(), text.size(), 0, nullptr);
        ASSERT_TRUE(message && again);
        const ListData& rows = message->getFieldValue("list")->asList();
        pair = rows.getElement(kRows - 1)->asRecord().getFieldValue("p");
        ASSERT_FALSE(inReplyMemory(pair));
        EXPECT_EQ(rows.getElement(0)->asRecord().getFieldValue("p"), pair);
        EXPECT_EQ(
            again->getFieldValue("list")->asList().getElement(0)->asRecord().getFieldValue("p"),
            pair);
        EXPECT_EQ(pair->getRefCount(), 4);  // the cache, each reply, and ours
        row = rows.getElement(kRows - 2);
        again = nullptr;
        EXPECT_EQ(pair->getRefCount(), 3);
    }
    EXPECT_EQ(pair->getRefCount(), 2);  // the reply the kept row holds, and ours
    EXPECT_EQ(row->asRecord().getFieldValue("p")->asString(), "USD/JPY");
    row = nullptr;
    EXPECT_EQ(pair->getRefCount(), 1);
    EXPECT_EQ(pair->asString(), "USD/JPY");
}

// A field replaced, moved or removed after it was read: the value read stays valid, and the
// record holds what was set, also values of the same reply moved between its rows.
TEST_F(JsonMessageParserTest, FieldsReplacedAfterReadingKeepWhatWasReadAndHoldWhatWasSet) {
    constexpr int kRows = 300;
    auto message = parse(replyOfUniqueRows(kRows));
    ASSERT_TRUE(message);
    const ListData& rows = message->getFieldValue("list")->asList();
    RefCountedPtr<FieldValue> last = rows.getElement(kRows - 1);
    RefCountedPtr<FieldValue> before = rows.getElement(kRows - 2);
    RecordData& record = last->asRecord();
    RefCountedPtr<FieldValue> read = record.getFieldValue("id");
    ASSERT_TRUE(inReplyMemory(read));
    record.setFieldValue("id", std::string("changed"));
    record.setFieldValue("px", before->asRecord().getFieldValue("px"));
    before->asRecord().removeField("px");
    message->setFieldValue("moved", read);
    before->asRecord().setFieldValue("id", message->getFieldValue("moved"));
    message = nullptr;
    before = nullptr;

    EXPECT_EQ(read->asString(), idOfRow(kRows - 1));
    EXPECT_EQ(record.getFieldValue("id")->asString(), "changed");
    EXPECT_EQ(record.getFieldValue("px")->asString(), std::to_string(150000 + kRows - 2) + ".5");
    read = nullptr;
    EXPECT_EQ(record.getFieldValue("p")->asString(), "USD/JPY");
}

// A copy of a record, handed to another thread that owns it from then on, reads there after its
// message is gone, and is dropped there with the last of the reply's values.
TEST_F(JsonMessageParserTest, ARecordCopiedToAnotherThreadReadsThereAfterItsMessageIsDropped) {
    constexpr int kRows = 300;
    auto message = parse(replyOfUniqueRows(kRows));
    ASSERT_TRUE(message);
    const RecordData& source =
        message->getFieldValue("list")->asList().getElement(kRows - 1)->asRecord();
    ASSERT_TRUE(inReplyMemory(source.getFieldValue("id")));
    RefCountedPtr<MappedRecordData> copy(new MappedRecordData(source));
    message = nullptr;

    std::vector<std::string> read;
    std::thread reader([copy = std::move(copy), &read]() mutable {
        for (const char* name : {"id", "px", "p"}) {
            read.push_back(copy->getFieldValue(name)->asString());
        }
        copy = nullptr;
    });
    reader.join();
    EXPECT_EQ(read, (std::vector<std::string>{
                        idOfRow(kRows - 1), std::to_string(150000 + kRows - 1) + ".5", "USD/JPY"}));
}

// A copy of a record on another thread and the reply its reader keeps share the count of the
// reply's memory. Both threads taking and dropping holds at once (reading values, copying the
// record) leave it exact: a count that lost an update would keep the reply for ever or free it
// under a value still held.
TEST_F(JsonMessageParserTest, AReplysCountStaysExactWhileAnotherThreadHoldsACopyOfARecord) {
    constexpr int kRows = 300;
    constexpr int kRounds = 300000;
    auto message = parse(replyOfUniqueRows(kRows));
    ASSERT_TRUE(message);
    const ListData& rows = message->getFieldValue("list")->asList();
    RefCountedPtr<FieldValue> kept = rows.getElement(kRows - 1)->asRecord().getFieldValue("id");
    ASSERT_TRUE(inReplyMemory(kept));
    DocumentArena* const document = DocumentArena::of(kept.get());
    const std::int64_t holds = document->holdCount();
    RefCountedPtr<MappedRecordData> copy(
        new MappedRecordData(rows.getElement(kRows - 2)->asRecord()));
    EXPECT_GT(document->holdCount(), holds);
    // The repeated member's value is shared through the value cache, whose counts are the
    // reader thread's: the records the threads use keep only values of the reply's memory.
    copy->removeField("p");
    RecordData& here = rows.getElement(kRows - 3)->asRecord();
    here.removeField("p");
    ASSERT_TRUE(inReplyMemory(copy->getFieldValue("px")) &&
                inReplyMemory(here.getFieldValue("px")));

    // Reads a value and copies the record, dropping both, `kRounds` times.
    const auto holdAndDrop = [](const RecordData& record, std::string& last) {
        for (int i = 0; i < kRounds; ++i) {
            RefCountedPtr<FieldValue> id = record.getFieldValue("id");
            for (int k = 0; k < 16; ++k) {
                RefCountedPtr<FieldValue> again = id;
            }
            if (i % 64 == 0) {
                RefCountedPtr<MappedRecordData> copy(new MappedRecordData(record));
                last = copy->getFieldValue("px")->asString() + " " + id->asString();
            }
        }
    };
    std::latch start(2);
    std::string readThere;
    std::thread other([&, copy = std::move(copy)]() mutable {
        start.arrive_and_wait();
        holdAndDrop(*copy, readThere);
        copy = nullptr;
    });
    start.arrive_and_wait();
    std::string readHere;
    holdAndDrop(here, readHere);
    other.join();

    EXPECT_EQ(readThere, std::to_string(150000 + kRows - 2) + ".5 " + idOfRow(kRows - 2));
    EXPECT_EQ(readHere, std::to_string(150000 + kRows - 3) + ".5 " + idOfRow(kRows - 3));
    EXPECT_EQ(document->holdCount(), holds);
    message = nullptr;
    EXPECT_EQ(document->holdCount(), 1);  // only the value kept
    EXPECT_EQ(kept->asString(), idOfRow(kRows - 1));
}

// A reply's records live in the reply's own memory. One kept after its message is dropped keeps
// that memory: it reads, takes more fields than it was made with (its values' array then moves
// out of the reply's memory), loses some, and a copy of it reads after the record is dropped.
TEST_F(JsonMessageParserTest, ARecordKeptAfterItsMessageIsDroppedGrowsShrinksAndCopies) {
    constexpr int kRows = 300;
    auto message = parse(replyOfUniqueRows(kRows));
    ASSERT_TRUE(message);
    RefCountedPtr<FieldValue> row = message->getFieldValue("list")->asList().getElement(kRows - 1);
    ASSERT_TRUE(inReplyMemory(row->asRecord().getFieldValue("id")));
    message = nullptr;

    auto& record = static_cast<MappedRecordData&>(row->asRecord());
    for (int i = 0; i < 40; ++i) {
        record.setFieldValue("added" + std::to_string(100 + i), std::to_string(i));
    }
    record.removeField("p");
    EXPECT_EQ(record.getFieldCount(), 42);
    EXPECT_EQ(record.getFieldValue("id")->asString(), idOfRow(kRows - 1));
    EXPECT_EQ(record.getFieldValue("added139")->asString(), "39");
    EXPECT_FALSE(record.hasField("p"));

    RefCountedPtr<MappedRecordData> copy(new MappedRecordData(record));
    record.setFieldValue("px", std::string("replaced"));
    row = nullptr;
    EXPECT_EQ(copy->getFieldCount(), 42);
    EXPECT_EQ(copy->getFieldValue("px")->asString(), std::to_string(150000 + kRows - 1) + ".5");
    EXPECT_EQ(copy->getFieldValue("id")->asString(), idOfRow(kRows - 1));
}

// Records of two replies that hold each other's values are freed with the last reference to
// them: each record is counted on its own, so references between the replies' memories make no
// cycle that would keep both replies for ever.
TEST_F(JsonMessageParserTest, RecordsOfTwoRepliesHoldingEachOthersValuesAreFreed) {
    constexpr int kRows = 300;
    auto first = parse(replyOfUniqueRows(kRows));
    auto second = parse(replyOfUniqueRows(kRows));
    ASSERT_TRUE(first && second);
    RefCountedPtr<FieldValue> watched(new StringData("watched"));
    RecordData& a = first->getFieldValue("list")->asList().getElement(kRows - 1)->asRecord();
    RecordData& b = second->getFieldValue("list")->asList().getElement(kRows - 1)->asRecord();
    ASSERT_TRUE(inReplyMemory(a.getFieldValue("id")) && inReplyMemory(b.getFieldValue("id")));
    a.setFieldValue("fromSecond", b.getFieldValue("id"));
    b.setFieldValue("fromFirst", a.getFieldValue("id"));
    a.setFieldValue("watched", watched);
    b.setFieldValue("watched", watched);
    EXPECT_EQ(watched->getRefCount(), 3);

    first = nullptr;
    second = nullptr;
    EXPECT_EQ(watched->getRefCount(), 1);  // both records were destroyed
}

// A record made in one reply's memory that is given another reply's record (by assignment)
// holds the other reply for the values it now has, and its own for itself: dropped last, each
// reply is freed once, after the values read from it.
TEST_F(JsonMessageParserTest, ARecordOfOneReplyAssignedAnotherRepliesRecordHoldsBoth) {
    constexpr int kRows = 300;
    auto first = parse(replyOfUniqueRows(kRows));
    auto second = parse(replyOfUniqueRows(kRows + 1));
    ASSERT_TRUE(first && second);
    RefCountedPtr<FieldValue> row = first->getFieldValue("list")->asList().getElement(kRows - 1);
    const RecordData& other = second->getFieldValue("list")->asList().getElement(kRows)->asRecord();
    ASSERT_TRUE(inReplyMemory(row->asRecord().getFieldValue("id")) &&
                inReplyMemory(other.getFieldValue("id")));
    DocumentArena* const firstMemory = DocumentArena::of(row.get());
    static_cast<MappedRecordData&>(row->asRecord()) = static_cast<const MappedRecordData&>(other);
    RefCountedPtr<FieldValue> read = row->asRecord().getFieldValue("px");
    first = nullptr;
    second = nullptr;
    EXPECT_EQ(firstMemory->holdCount(), 1);  // the record's own
    EXPECT_EQ(row->asRecord().getFieldValue("id")->asString(), idOfRow(kRows));
    row = nullptr;
    EXPECT_EQ(read->asString(), std::to_string(150000 + kRows) + ".5");
}

TEST_F(JsonMessageParserTest, RecordsOfAListKeepTheirOwnMembersWhateverTheirOrder) {
    // The second and third objects repeat the first one's names, the fourth reorders them and
    // the fifth repeats a name.
    auto message = parse(R"({"rows":[{"b":1,"a":2,"c":3},{"b":4,"a":5,"c":6},{"b":7,"a":8,"c":9},)"
                         R"({"c":10,"a":11,"b":12},{"c":13,"c":14,"a":15}]})");
    ASSERT_TRUE(message);
    const ListData& rows = message->getFieldValue("rows")->asList();
    ASSERT_EQ(rows.getCount(), 5);
    const char* expected[] = {"a=2 b=1 c=3", "a=5 b=4 c=6", "a=8 b=7 c=9", "a=11 b=12 c=10",
                              "a=15 c=14"};
    for (int32_t i = 0; i < 5; ++i) {
        std::string fields;
        for (const auto& f : rows.getElement(i)->asRecord().getAllFields()) {
            fields += (fields.empty() ? "" : " ") + *f.name + "=" + f.value->asString();
        }
        EXPECT_EQ(fields, expected[i]) << "row " << i;
    }
}

// Every field of a value, nested records and lists (with their element type names) included.
std::string dump(const FieldValue* value) {
    if (!value) {
        return "null";
    }
    switch (value->getFieldType()) {
        case FIELD_RECORD: {
            std::string out = "{";
            for (const RecordData::Field& f : value->asRecord().getAllFields()) {
                out += *f.name + ":" + dump(f.value) + ",";
            }
            return out + "}";
        }
        case FIELD_LIST: {
            const ListData& list = value->asList();
            std::string out = list.getElementTypeName() + "[";
            for (int32_t i = 0; i < list.getCount(); ++i) {
                out += dump(list.getElement(i).get()) + ",";
            }
            return out + "]";
        }
        default:
            return value->asString();
    }
}

// The objects of a list are read by the names of the object before them while their names agree;
// one that departs from them anywhere (another name, a null, fewer or more members, a repeated
// name, another order) reads as it does alone, and so do the objects after it.
TEST_F(JsonMessageParserTest, ObjectsThatDepartFromTheNamesBeforeThemReadAsTheyDoAlone) {
    const std::string first = R"({"b":1,"a":"x","c":{"d":[1,2],"e":null},"f":[{"g":1}]})";
    const char* const departures[] = {
        R"({"b":2,"a":"y","c":{"d":[3],"e":4},"f":[{"g":2}]})",        // the same names
        R"({"b":2,"a":null,"c":{"d":[]},"f":[]})",                     // a null
        R"({"b":2,"a":"y"})",                                          // fewer
        R"({"b":2,"a":"y","c":{},"f":[],"h":5})",                      // more
        R"({"b":2,"a":"y","c":{},"z":[]})",                            // another last name
        R"({"a":"y","b":2,"f":[{"g":3,"g":4}],"c":{"e":1,"d":[5]}})",  // another order
        R"({"b":2,"b":3,"a":"y","c":{},"f":[]})",                      // a repeated name
        R"({})",
        R"({"b" : 2,"a" :"y","c":{"d" :[3],"e": 4},"f":[{"g" :2}]})",  // blanks, the same names
        R"({"bb":2,"a":"y","c":{},"f":[]})",  // a name that the expected one begins
        R"({"":2,"a":"y"})",                  // an empty name
    };
    for (const char* departure : departures) {
        const std::string list =
            "[" + first + "," + departure + "," + first + "," + departure + "," + departure + "]";
        auto message = parse(R"({"rows":)" + list + R"(,"rows2":)" + list + "}");
        ASSERT_TRUE(message) << departure;
        for (const char* member : {"rows", "rows2"}) {
            const ListData& rows = message->getFieldValue(member)->asList();
            ASSERT_EQ(rows.getCount(), 5);
            for (int32_t i = 0; i < rows.getCount(); ++i) {
                const std::string alone = i == 0 || i == 2 ? first : departure;
                SimpleObjectCache freshCache{SimpleObjectCache::defaultRawDataConverter()};
                JsonMessageParser fresh{&freshCache};
                auto expected = fresh.parseOneJsonValue(alone.data(), alone.size(), 0, nullptr);
                ASSERT_TRUE(expected);
                EXPECT_EQ(dump(rows.getElement(i).get()), dump(expected.get()))
                    << member << " row " << i << " after " << departure;
            }
        }
    }
}

// Names the parser expects (those of the object before) are found where they stand whatever their
// length, with or without blanks before the colon, also in the last bytes of the text; a parser
// reading the text again expects the top-level names too.
TEST_F(JsonMessageParserTest, ExpectedNamesOfAnyLengthAreFoundToTheLastByteOfTheText) {
    const char* const rows[] = {
        R"({"a":1,"abcd":2,"abcde":3,"abcdef":4,"abcdefgh":5})",
        R"({"a" :1,"abcd"  :2,"abcde"	:3,"abcdef" :4,"abcdefgh"
:5})",
        R"({"a":1,"abcde":3,"abcdef":4})",
    };
    for (const char* row : rows) {
        const std::string text = std::string(R"({"rows":[)") + row + "," + row + "," + row +
                                 R"(],"abcdefgh":6,"abcde":7,"z":8})";
        SimpleObjectCache freshCache{SimpleObjectCache::defaultRawDataConverter()};
        JsonMessageParser fresh{&freshCache};
        auto expected = fresh.parseOneJsonValue(text.data(), text.size(), 0, nullptr);
        ASSERT_TRUE(expected) << row;
        for (int pass = 0; pass < 2; ++pass) {
            auto message = parse(text);
            ASSERT_TRUE(message) << row;
            EXPECT_EQ(dump(message.get()), dump(expected.get())) << row << " pass " << pass;
        }
    }
}

// Records read from one list share their names until one of them changes its own: a set of a
// new name, a removal or a new value changes that record alone, also for a copy of it, and the
// records the parser reads next.
TEST_F(JsonMessageParserTest, ARecordOfAListChangesAloneThoughItSharesItsNames) {
    const std::string text = R"({"rows":[{"b":1,"a":2},{"b":3,"a":4},{"b":5,"a":6}]})";
    auto message = parse(text);
    ASSERT_TRUE(message);
    const ListData& rows = message->getFieldValue("rows")->asList();
    RecordData& changed = rows.getElement(1)->asRecord();
    const auto before = rows.getElement(0)->asRecord().getAllFields();
    MappedRecordData copy(static_cast<MappedRecordData&>(rows.getElement(2)->asRecord()));
    changed.setFieldValue("c", std::string("new"));
    changed.removeField("a");
    changed.setFieldValue("b", std::string("7"));
    copy.setFieldValue("a", std::string("8"));
    copy.setFieldValue("0", std::string("9"));
    EXPECT_EQ(dump(&changed), "{b:7,c:new,}");
    EXPECT_EQ(dump(&copy), "{0:9,a:8,b:5,}");
    EXPECT_EQ(dump(rows.getElement(0).get()), "{a:2,b:1,}");
    EXPECT_EQ(dump(rows.getElement(2).get()), "{a:6,b:5,}");
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(*before[0].name + *before[1].name, "ab");
    auto again = parse(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(dump(again->getFieldValue("rows").get()), "rows[{a:2,b:1,},{a:4,b:3,},{a:6,b:5,},]");
}

// The records of a long list share one name table, whose holds the parser takes many at a time:
// records kept after the parser, the cache and the reply are gone keep their names, also when
// records were already dropped during the parse (a refused text), and every hold is given back.
TEST_F(JsonMessageParserTest, RecordsOfALongListKeepTheirSharedNamesAfterTheParserIsGone) {
    constexpr int kRows = 2500;  // more than two batches of holds
    std::string text = R"({"rows":[)";
    for (int i = 0; i < kRows; ++i) {
        text += (i ? "," : "") + std::string(R"({"b":)") + std::to_string(i) + R"(,"a":"x"})";
    }
    const std::string refused = text.substr(0, text.size() / 2) + ",]}";
    text += "]}";
    std::vector<RefCountedPtr<FieldValue>> kept;
    {
        SimpleObjectCache ownCache(SimpleObjectCache::defaultRawDataConverter());
        JsonMessageParser ownParser(&ownCache);
        for (int round = 0; round < 2; ++round) {
            EXPECT_FALSE(ownParser.parseJsonMessage(refused.data(), refused.size(), 0, nullptr));
            auto message = ownParser.parseJsonMessage(text.data(), text.size(), 0, nullptr);
            ASSERT_TRUE(message);
            const ListData& rows = message->getFieldValue("rows")->asList();
            ASSERT_EQ(rows.getCount(), kRows);
            for (int i : {0, 1023, 1024, kRows - 1}) {
                kept.push_back(rows.getElement(i));
            }
        }
    }
    ASSERT_EQ(kept.size(), 8u);
    for (size_t k = 0; k < kept.size(); ++k) {
        const int row = std::vector<int>{0, 1023, 1024, kRows - 1}[k % 4];
        EXPECT_EQ(dump(kept[k].get()), "{a:x,b:" + std::to_string(row) + ",}") << k;
    }
    kept[0]->asRecord().setFieldValue("c", std::string("own"));
    EXPECT_EQ(dump(kept[0].get()), "{a:x,b:0,c:own,}");
    EXPECT_EQ(dump(kept[1].get()), "{a:x,b:1023,}");
}

TEST_F(JsonMessageParserTest, ReaderOptionsApply) {
    EXPECT_FALSE(parse("{a:1}"));
    EXPECT_FALSE(parse("{a:1,}", JsonUtil::JSON_READ_UNQUOTED_NAMES));
    auto message = parse("// head\n{a:1, b:[2,],}", 30);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->getFieldNames(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(JsonMessageParserTest, SyntaxErrorsFillTheErrorRecord) {
    ErrorInfo error(5);
    EXPECT_FALSE(parse("  [1]", 0, &error));
    EXPECT_EQ(error.getDomain(), VodavoZeverConstants::ErrorDomain_VodavoZever);
    EXPECT_EQ(error.getErrorCode(), VodavoZeverConstants::ERR_InvalidMessageData);
    EXPECT_EQ(error.getErrorCode(), 7);
    EXPECT_EQ(error.getComponentCode(), 5);
    EXPECT_EQ(error.getErrorMessage(),
              "invalid message data near position 2: tag '{' is expected, but was <[1]>...");
    // A failure in the middle leaves nothing behind, and the parser works again afterwards.
    EXPECT_FALSE(parse(R"({"a":[{"b":[1,2,}]})", 0, &error));
    EXPECT_EQ(error.getErrorMessage().substr(0, 39), "invalid message data near position 16: ");
    EXPECT_FALSE(parse(R"({"a":1})", 0, nullptr) == nullptr);
    // Nesting is bounded.
    std::string deep;
    for (int i = 0; i < 600; ++i)
        deep += "{\"a\":";
    EXPECT_FALSE(parse(deep, 0, &error));
    EXPECT_NE(error.getErrorMessage().find("nested deeper than 512 levels"), std::string::npos);
}

// A broken multi-byte character (a lead byte without all the continuation bytes it announces)
// never takes the byte that breaks it: a quote, a backslash or a line break after it stays
// structure, so the reply keeps its members, and the text keeps the broken character for the
// converter to repair. The lead byte used to take the bytes it announced whatever they were,
// quote included, and the reply then failed or read its members wrongly.
TEST_F(JsonMessageParserTest, ABrokenCharacterNeverTakesTheByteAfterIt) {
    // The reply as a server sends it, with a broken character in a member name.
    ErrorInfo error;
    auto named = parse("{\"\xe3\n\":7}", 0, &error);
    ASSERT_TRUE(named) << error.getErrorMessage();
    ASSERT_EQ(named->getFieldNames(), std::vector<std::string>{"\xe3\n"});
    EXPECT_EQ(named->getFieldValue("\xe3\n")->longlongValue(), 7);

    struct Case {
        const char* what;
        std::string memo;     // the member's text as it stands in the reply
        std::string decoded;  // its bytes once read, before the converter
    };
    const Case cases[] = {
        {"a quote", "\xe3", "\xe3"},
        {"a quote after a continuation byte", "a\xe3\x81", "a\xe3\x81"},
        {"a quote after three bytes of four", "\xf0\x9f\x98", "\xf0\x9f\x98"},
        {"a quote after five bytes of six", "\xfc\x84\x80\x80\x80", "\xfc\x84\x80\x80\x80"},
        {"an escape", "\xc3\\n", "\xc3\n"},
        {"a raw line break", "\xe3\n", "\xe3\n"},
        {"another lead byte", "\xe3\xe6\x97\xa5", "\xe3\xe6\x97\xa5"},
    };
    // Short texts are scanned byte by byte; longer ones sixteen bytes at a time first.
    for (const std::string prefix : {"", "ORDER-0123456789-ABCDEFGH-"}) {
        for (const Case& c : cases) {
            const std::string reply =
                "{\"memo\":\"" + prefix + c.memo + "\",\"count\":3,\"side\":\"B\"}";
            auto message = parse(reply, 0, &error);
            ASSERT_TRUE(message) << c.what << ": " << error.getErrorMessage();
            EXPECT_EQ(message->getFieldNames(), (std::vector<std::string>{"count", "memo", "side"}))
                << c.what;
            const std::string bytes = prefix + c.decoded;
            EXPECT_EQ(message->getFieldValue("memo")->asString(),
                      cache.newString(bytes.data(), bytes.size())->asString())
                << c.what;
            EXPECT_EQ(message->getFieldValue("count")->longlongValue(), 3) << c.what;
            EXPECT_EQ(message->getFieldValue("side")->asString(), "B") << c.what;
        }
    }
}

// A number's value depends on its text alone, never on what the parser saw before: a refused
// text used to leave in the cache a value made from an exponent whose digits were missing
// (9007199254740993 as the double 9007199254740992), which a later parse of the same digits
// then received. A refused text now caches nothing at all.
TEST_F(JsonMessageParserTest, ARefusedTextLeavesNothingInTheCache) {
    struct Case {
        const char* refused;
        const char* accepted;  // its "v" compared with what a fresh parser reads
    };
    const Case cases[] = {
        {R"([9007199254740993ex])", R"({"v":9007199254740993})"},
        {R"({"v":9007199254740993e+})", R"({"v":9007199254740993})"},
        {R"({"v":-9007199254740993E-x})", R"({"v":-9007199254740993})"},
        {R"({"v":123456789012345678e})", R"({"v":[123456789012345678]})"},
        {R"({"v":0.30000000000000004ex})", R"({"v":0.30000000000000004})"},
        {R"({"a":"fresh text","v":77,"b":[1.25,"more"],)", R"({"v":"fresh text"})"},
    };
    for (const Case& c : cases) {
        const uint32_t cached = cache.size();
        ErrorInfo error;
        EXPECT_FALSE(parse(c.refused, 0, &error)) << c.refused;
        EXPECT_EQ(error.getErrorCode(), VodavoZeverConstants::ERR_InvalidMessageData);
        EXPECT_EQ(cache.size(), cached) << c.refused;

        SimpleObjectCache freshCache(SimpleObjectCache::defaultRawDataConverter());
        JsonMessageParser fresh(&freshCache);
        const std::string accepted = c.accepted;
        auto expected = fresh.parseJsonMessage(accepted.data(), accepted.size(), 0, nullptr);
        auto message = parse(accepted);
        ASSERT_TRUE(expected && message) << c.accepted;
        auto describe = [](const RefCountedPtr<FieldValue>& v) {
            if (v->getFieldType() == FIELD_LIST) {
                return "list of " + v->asList().getElement(0)->asString() + " " +
                       std::to_string(v->asList().getElement(0)->longlongValue());
            }
            std::string kind = v->getFieldType() == FIELD_STRING ? "text " : "number ";
            if (v->getFieldType() == FIELD_NUMBER) {
                kind += static_cast<NumberData&>(*v).isInteger() ? "(integer) " : "(double) ";
            }
            char exact[64];
            std::snprintf(exact, sizeof exact, " %.17g", v->doubleValue());
            return kind + v->asString() + " " + std::to_string(v->longlongValue()) + exact;
        };
        EXPECT_EQ(describe(message->getFieldValue("v")), describe(expected->getFieldValue("v")))
            << "after " << c.refused;
    }
    // What an accepted text caches stays cached.
    const uint32_t cached = cache.size();
    EXPECT_TRUE(parse(R"({"new":"entry","n":4242})"));
    EXPECT_EQ(cache.size(), cached + 2);
}

TEST_F(JsonMessageParserTest, ParseOneJsonValueGivesARecordOrAList) {
    const std::string object = R"({"k":"v"})";
    auto record = parser.parseOneJsonValue(object.data(), object.size(), 0, nullptr);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->getFieldType(), FIELD_RECORD);
    EXPECT_EQ(record->asRecord().getFieldValue("k")->asString(), "v");

    const std::string array = R"( [1,"two",{"three":3}] )";
    auto list = parser.parseOneJsonValue(array.data(), array.size(), 0, nullptr);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->getFieldType(), FIELD_LIST);
    EXPECT_EQ(list->asList().getElementTypeName(), "");
    EXPECT_EQ(list->asList().getCount(), 3);

    // A plain scalar has no record or list to go into.
    EXPECT_FALSE(parser.parseOneJsonValue("\"x\"", 3, 0, nullptr));
    ErrorInfo error;
    EXPECT_FALSE(parser.parseOneJsonValue("[1,]", 4, 0, &error));
    EXPECT_EQ(error.getErrorMessage(),
              "invalid message data near position 3: invalid number value, data=<]>...");
}

TEST_F(JsonMessageParserTest, ExceptionsOtherThanSyntaxErrorsPassThrough) {
    struct Refusing : SimpleObjectCache::RawDataToObjectConverter {
        FieldValue* convertString(const char*, std::size_t) override { throw std::bad_alloc(); }
        FieldValue* convertNumber(const char*, std::size_t, const char*, const char*) override {
            throw std::bad_alloc();
        }
    } refusing;
    SimpleObjectCache refusingCache(&refusing);
    JsonMessageParser strict(&refusingCache);
    ErrorInfo error;
    EXPECT_THROW(strict.parseJsonMessage(R"({"a":"b"})", 9, 0, &error), std::bad_alloc);
    EXPECT_EQ(error.getErrorCode(), 0);
    // The parser is usable again.
    EXPECT_TRUE(strict.parseJsonMessage(R"({"a":true})", 10, 0, &error));
}

}  // namespace
}  // namespace kxl
