// JSON conversions of the message converter.

#include <gtest/gtest.h>

#include "MessageDump.h"
#include "WireTestSupport.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "wire/MessageConverter.h"

namespace {

// Turns JSON text into a message and a message back into JSON, checking the reading side by dumped
// fields, raw text and error code, and the writing side by the exact characters produced.
TEST(MessageConverterJson, ParsesUnquotedNamesAndKeepsTheRawText) {
    kxl::MessageConverter converter;
    const std::string text = "{status: \"OK\", rows: [{code: \"A\"}], n: 12}";
    kxl::ErrorInfo error;
    auto message = converter.parseJsonMessage(text.data(), text.size(), &error);
    ASSERT_TRUE(message) << error.getErrorMessage();
    EXPECT_EQ(kxtest::dumpMessage(*message),
              "B n=12\nB rows list 1\nB rows[0].code=A\nB status=OK");

    // The same text is parsed again after the switch, as the raw copy is made while parsing.
    converter.createRawBodyField(true);
    message = converter.parseJsonMessage(text.data(), text.size(), &error);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->getFieldValue(kxl::VodavoZeverConstants::FLDNAME_RAW_BODY)->asString(),
              text);

    // A name without a value fails the whole parse: no message comes back, just the error.
    const std::string bad = "{status: }";
    kxl::ErrorInfo badError;
    EXPECT_FALSE(converter.parseJsonMessage(bad.data(), bad.size(), &badError));
    EXPECT_EQ(badError.getErrorCode(), kxl::VodavoZeverConstants::ERR_InvalidMessageData);
}

TEST(MessageConverterJson, WritesThePrefixAndTheBody) {
    kxl::MessageConverter converter;
    auto message = kxtest::newRequest("x/Y");
    // Set as b then a, but written as a then b.
    message->setFieldValue("b", std::string("2"));
    message->setFieldValue("a", std::string("say \"hi\""));
    const kxl::MessageConverter::JsonBuffer json = converter.objectToJson("p=", 2, *message, 0);
    ASSERT_NE(json.buffer, nullptr);
    EXPECT_GE(json.capacity, json.length);
    // The length bounds the text, so the check does not depend on a terminating zero.
    EXPECT_EQ(std::string(json.buffer, json.length), "p={\"a\":\"say \\\"hi\\\"\",\"b\":\"2\"}");
}

}  // namespace
