// Writing records, messages and lists as compact JSON.

#include <gtest/gtest.h>

#include <string>

#include "tradeagent-api/JsonMessageSerializer.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/RawDataImpl.h"
#include "tradeagent-api/StringData.h"

namespace kxl {
namespace {

class JsonMessageSerializerTest : public ::testing::Test {
protected:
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
    r->setFieldValue("b", std::string("x"));
    r->setFieldValue("a", RefCountedPtr<FieldValue>(new NumberData(2)));
    EXPECT_EQ(record(*r), R"({"a":2,"b":"x"})");
    EXPECT_EQ(record(*r).size(), 15u);
    EXPECT_EQ(record(*r, JsonMessageSerializer::JSON_WRITE_UNQUOTED_NAMES), R"({a:2,b:"x"})");
    EXPECT_EQ(record(*r, JsonMessageSerializer::JSON_WRITE_UNQUOTED_NAMES).size(), 11u);
    EXPECT_EQ(record(*r, 0, "abc"), R"(abc{"a":2,"b":"x"})");
    EXPECT_EQ(writer.capacity(), 8192u);
}

TEST_F(JsonMessageSerializerTest, WritesEveryKindOfValue) {
    RefCountedPtr<MappedRecordData> inner(new MappedRecordData());
    RefCountedPtr<ListDataImpl> items(new ListDataImpl("items"));
    items->addElement(FieldValue::TRUE_VALUE);
    items->addElement(FieldValue::FALSE_VALUE);
    items->addElement(nullptr);
    items->addElement(RefCountedPtr<FieldValue>(new NumberData(1)).get());
    items->addElement(RefCountedPtr<FieldValue>(new NumberData(2.5)).get());
    items->addElement(inner.get());
    RefCountedPtr<MappedMessage> message(new MappedMessage());
    message->header().setMessageTypeId("order/Order");
    message->header().setFieldValue("h", std::string("header field"));
    message->addSubMessage(new MappedMessage());
    message->setFieldValue("items", items);
    message->setFieldValue("text", std::string("a\"b\\c/d\n\x01 \xE6\x97\xA5"));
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
    EXPECT_EQ(record(*names, JsonMessageSerializer::JSON_WRITE_UNQUOTED_NAMES |
                                 JsonMessageSerializer::JSON_WRITE_ESCAPE_SLASH),
              "{a\\/b\\\":true}");
}

TEST_F(JsonMessageSerializerTest, RawDataCannotBeWritten) {
    RefCountedPtr<MappedRecordData> r(new MappedRecordData());
    r->setFieldValue("raw", RefCountedPtr<FieldValue>(new RawDataImpl("ab", 2)));
    try {
        record(*r);
        FAIL() << "raw data was written";
    } catch (const char* message) {
        EXPECT_STREQ(message, "not a string data field");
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
    std::string expected = "{\"q\":\"";
    for (size_t i = 0; i < quotes.size(); ++i)
        expected += "\\\"";
    expected += "\",\"z\":\"";
    for (size_t i = 0; i < controls.size(); ++i)
        expected += "\\u0001";
    expected += "\"}";
    EXPECT_EQ(record(*r), expected);
    EXPECT_GE(writer.capacity(), expected.size());

    // A prefix longer than the buffer: room for it and 2048 more bytes.
    JsonMessageSerializer fresh;
    const std::string prefix(9000, 'p');
    MappedRecordData empty;
    EXPECT_EQ(fresh.recordDataToJson(prefix.data(), prefix.size(), empty, 0), 9002u);
    EXPECT_EQ(fresh.capacity(), 9000u + 2048u);
    EXPECT_EQ(std::string(fresh.getResultsBuffer() + 9000, 2), "{}");
    // The buffer is reused and overwritten from the start.
    EXPECT_EQ(fresh.recordDataToJson(nullptr, 0, empty, 0), 2u);
    EXPECT_EQ(std::string(fresh.getResultsBuffer(), 2), "{}");
    EXPECT_EQ(fresh.capacity(), 9000u + 2048u);
}

}  // namespace
}  // namespace kxl
