// Writing records, messages and lists as compact JSON.

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Text.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/SimpleObjectCache.h"

#include "tradeagent-api/JsonMessageSerializer.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/RawDataImpl.h"
#include "tradeagent-api/StringData.h"

namespace kxl {
namespace {

// Makes arbitrary bytes printable for failure messages, two uppercase digits per byte, so the
// bytes C3 22 come out as "C322".
std::string toHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // The loop variable must be unsigned: where plain char is signed, a byte of 80 or above would
    // shift to a negative value and index outside kDigits.
    for (const unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// GoogleTest builds a new fixture object for each test, so every test starts with a fresh writer,
// while calls within one test share its buffer and whatever capacity it has grown to.
class JsonMessageSerializerTest : public ::testing::Test {
protected:
    // The returned length counts the prefix as well as the JSON. The text is copied out of the
    // writer's buffer at once because the next write starts again at the beginning of that buffer.
    std::string record(const RecordData& r, int options = 0, const std::string& prefix = "") {
        const size_t n = writer.recordDataToJson(prefix.data(), prefix.size(), r, options);
        return std::string(writer.getResultsBuffer(), n);
    }
    std::string list(const ListData& l, int options = 0) {
        const size_t n = writer.listDataToJson(nullptr, 0, l, options);
        return std::string(writer.getResultsBuffer(), n);
    }

    JsonMessageSerializer writer;
};

TEST_F(JsonMessageSerializerTest, WritesFieldsInNameOrderWithoutSpaces) {
    RefCountedPtr<MappedRecordData> r(new MappedRecordData());
    // "b" is set before "a" on purpose: the expected output has "a" first, so the order comes from
    // the names and not from insertion.
    r->setFieldValue("b", std::string("x"));
    r->setFieldValue("a", RefCountedPtr<FieldValue>(new NumberData(2)));
    EXPECT_EQ(record(*r), R"({"a":2,"b":"x"})");
    EXPECT_EQ(record(*r).size(), 15u);
    // Only member names lose their quotes, the string value keeps its own. Two names drop two
    // quotes each, which takes the length from 15 to 11.
    EXPECT_EQ(record(*r, JsonMessageSerializer::JSON_WRITE_UNQUOTED_NAMES), R"({a:2,b:"x"})");
    EXPECT_EQ(record(*r, JsonMessageSerializer::JSON_WRITE_UNQUOTED_NAMES).size(), 11u);
    EXPECT_EQ(record(*r, 0, "abc"), R"(abc{"a":2,"b":"x"})");
    // None of these short writes, with or without a prefix, may move the buffer from its starting
    // size.
    EXPECT_EQ(writer.capacity(), 8192u);
}

TEST_F(JsonMessageSerializerTest, WritesEveryKindOfValue) {
    RefCountedPtr<MappedRecordData> inner(new MappedRecordData());
    RefCountedPtr<ListDataImpl> items(new ListDataImpl("items"));
    items->addElement(FieldValue::TRUE_VALUE);
    items->addElement(FieldValue::FALSE_VALUE);
    items->addElement(nullptr);
    // The temporary pointer is gone at the end of this statement, so the list itself has to keep
    // the element alive until the message is written.
    items->addElement(RefCountedPtr<FieldValue>(new NumberData(1)).get());
    items->addElement(RefCountedPtr<FieldValue>(new NumberData(2.5)).get());
    items->addElement(inner.get());
    RefCountedPtr<MappedMessage> message(new MappedMessage());
    // The type id, the header field and the sub-message are set only to show that they stay out of
    // the result: the expected JSON holds just the message's own three fields.
    message->header().setMessageTypeId("order/Order");
    message->header().setFieldValue("h", std::string("header field"));
    message->addSubMessage(new MappedMessage());
    message->setFieldValue("items", items);
    // The space after \x01 ends the hex escape, which would otherwise take in any hex digits that
    // follow. The expected text escapes the quote, backslash, newline and control byte, but leaves
    // the slash and the Japanese character as they are.
    message->setFieldValue("text", std::string("a\"b\\c/d\n\x01 \xE6\x97\xA5"));
    // The cast makes this a null field value pointer and not a null of some other type. Such a
    // field is still written, as null, and is not left out.
    message->setFieldValue("nothing", static_cast<FieldValue*>(nullptr));
    const size_t n = writer.messageToJson(nullptr, 0, *message, 0);
    EXPECT_EQ(std::string(writer.getResultsBuffer(), n),
              "{\"items\":[true,false,null,1,2.500000,{}],\"nothing\":null,"
              "\"text\":\"a\\\"b\\\\c/d\\n\\u0001 \xE6\x97\xA5\"}");
    const size_t m =
        writer.messageToJson(nullptr, 0, *message, JsonMessageSerializer::JSON_WRITE_ESCAPE_SLASH);
    EXPECT_NE(std::string(writer.getResultsBuffer(), m).find("c\\/d"), std::string::npos);

    EXPECT_EQ(record(MappedRecordData()), "{}");
    EXPECT_EQ(list(ListDataImpl()), "[]");
    RefCountedPtr<MappedRecordData> names(new MappedRecordData());
    names->setFieldValue("a/b\"", FieldValue::ONE_NUMBER_VALUE);
    // Leaving off the quotes does not turn off escaping: the slash and the quote inside the name
    // still get their backslashes.
    EXPECT_EQ(record(*names, JsonMessageSerializer::JSON_WRITE_UNQUOTED_NAMES |
                                 JsonMessageSerializer::JSON_WRITE_ESCAPE_SLASH),
              "{a\\/b\\\":true}");
}

TEST_F(JsonMessageSerializerTest, RawDataCannotBeWritten) {
    RefCountedPtr<MappedRecordData> r(new MappedRecordData());
    r->setFieldValue("raw", RefCountedPtr<FieldValue>(new RawDataImpl("ab", 2)));
    try {
        // The writer throws a plain C string, so the handler has to catch const char*; a handler
        // for std::exception would not match.
        record(*r);
        FAIL() << "raw data was written";
    } catch (const char* message) {
        EXPECT_STREQ(message, "not a string data field");
    }
}

// Whatever bytes a text or a member name holds, the writer makes well-formed UTF-8 JSON that
// reads back with each ill-formed sequence as the replacement character, exactly as the value
// cache keeps such a text. Names used to be copied by their lead bytes unchecked (C3 22 closed
// the name), and texts that were not UTF-8 threw.
TEST_F(JsonMessageSerializerTest, AnyBytesInTextsAndNamesWriteJsonThatReadsBackCleaned) {
    // Pieces that matter to the writer: ASCII, escapes, control characters, well-formed
    // characters, lone and truncated lead bytes, continuation bytes, invalid bytes.
    const std::string pieces[] = {"a",
                                  "\"",
                                  "\\",
                                  "/",
                                  std::string(1, '\0'),
                                  "\x01",
                                  "\n",
                                  "\xC3\xA9",
                                  "円",
                                  "\xF0\x9F\x98\x80",
                                  "\xC3",
                                  "\xE3\x81",
                                  "\xF0\x9F\x98",
                                  "\x80",
                                  "\xBF",
                                  "\xC0\xAF",
                                  "\xED\xA0\x80",
                                  "\xF4\x90\x80\x80",
                                  "\xFF",
                                  "\xFE"};
    // The same converter serves the parser's cache and the direct conversion below, so both sides
    // of the comparison clean a text by the same rules.
    auto* converter = SimpleObjectCache::defaultRawDataConverter();
    SimpleObjectCache cache(converter);
    JsonMessageParser parser(&cache);
    // The fixed seed, with plain remainders instead of a library distribution, gives the same
    // texts on every run and platform, so a failing round can be repeated.
    std::mt19937 rng(20261214);
    auto randomText = [&] {
        std::string text;
        for (std::size_t n = rng() % 8; n > 0; --n) {
            // Up to seven pieces are joined, and neighbours can change each other's meaning: a
            // lone C3 followed by 80 becomes one well-formed character. With no pieces the text is
            // empty, so empty names and values are tried too.
            text += pieces[rng() % std::size(pieces)];
        }
        return text;
    };
    for (int round = 0; round < 2000; ++round) {
        const std::string name = randomText();
        const std::string value = randomText();
        // A new record each round keeps it to a single field, which lets the check on the names
        // read back demand exactly one.
        MappedRecordData r;
        r.setFieldValue(name, value);
        for (const int options : {0, JsonMessageSerializer::JSON_WRITE_ESCAPE_SLASH}) {
            const std::string json = record(r, options);
            const std::string context =
                "name " + toHex(name) + " value " + toHex(value) + " json " + toHex(json);
            ASSERT_TRUE(platform::IsValidUtf8(json)) << context;
            ErrorInfo error;
            auto back = parser.parseJsonMessage(json.data(), json.size(), 0, &error);
            ASSERT_TRUE(back) << error.getErrorMessage() << " " << context;
            const std::string cleanName = platform::ReplaceIllFormedUtf8(name);
            ASSERT_EQ(back->getFieldNames(), std::vector<std::string>{cleanName}) << context;
            RefCountedPtr<FieldValue> kept(converter->convertString(value.data(), value.size()));
            ASSERT_EQ(back->getFieldValue(cleanName)->asString(), kept->asString()) << context;
            // Ties the converter to ReplaceIllFormedUtf8, so the value is held to the same
            // cleaning that the name check uses directly.
            ASSERT_EQ(kept->asString(), platform::ReplaceIllFormedUtf8(value)) << context;
        }
    }
}

TEST_F(JsonMessageSerializerTest, GrowsForLongTextsAndPrefixes) {
    // Every byte of this text needs escaping, so it tests the room left for the escaping
    // writer: nothing may be cut off at the end.
    const std::string quotes(10000, '"');
    const std::string controls(3000, '\x01');
    RefCountedPtr<MappedRecordData> r(new MappedRecordData());
    r->setFieldValue("q", quotes);
    r->setFieldValue("z", controls);
    // Each quote becomes two bytes and each control byte six, so the result is 20000 + 18000 + 15
    // bytes of punctuation and names, 38015 in all, far beyond the starting 8192.
    std::string expected = "{\"q\":\"";
    for (size_t i = 0; i < quotes.size(); ++i)
        expected += "\\\"";
    expected += "\",\"z\":\"";
    for (size_t i = 0; i < controls.size(); ++i)
        expected += "\\u0001";
    expected += "\"}";
    EXPECT_EQ(record(*r), expected);
    EXPECT_GE(writer.capacity(), expected.size());

    // A bad byte grows to a three-byte replacement character: nothing may be cut off either.
    const std::string bad(7000, '\xFF');
    MappedRecordData badText;
    // The 7000 raw bytes would fit the starting buffer, but at three bytes each they become 21000,
    // so room judged by the input length alone would be too small.
    badText.setFieldValue("b", bad);
    std::string replaced;
    for (size_t i = 0; i < bad.size(); ++i)
        replaced += "\xEF\xBC\x8D";
    // A separate writer is needed because the fixture's buffer has already grown past 38000 bytes
    // and would hold this text without growing.
    JsonMessageSerializer small;
    // The buffer is read after the call that grows it (arguments have no set order).
    const std::size_t badLength = small.recordDataToJson(nullptr, 0, badText, 0);
    EXPECT_EQ(std::string(small.getResultsBuffer(), badLength), "{\"b\":\"" + replaced + "\"}");

    // A prefix longer than the buffer: room for it and 2048 more bytes.
    JsonMessageSerializer fresh;
    const std::string prefix(9000, 'p');
    MappedRecordData empty;
    // The 9000 prefix bytes plus the two of "{}" give 9002.
    EXPECT_EQ(fresh.recordDataToJson(prefix.data(), prefix.size(), empty, 0), 9002u);
    EXPECT_EQ(fresh.capacity(), 9000u + 2048u);
    EXPECT_EQ(std::string(fresh.getResultsBuffer() + 9000, 2), "{}");
    // The buffer is reused and overwritten from the start.
    EXPECT_EQ(fresh.recordDataToJson(nullptr, 0, empty, 0), 2u);
    EXPECT_EQ(std::string(fresh.getResultsBuffer(), 2), "{}");
    // A short write does not shrink the buffer; the capacity gained for the long prefix stays.
    EXPECT_EQ(fresh.capacity(), 9000u + 2048u);
}

}  // namespace
}  // namespace kxl
