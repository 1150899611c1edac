// Fixed-width records read with the message definitions.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "MessageDump.h"
#include "WireTestSupport.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "wire/MessageConverter.h"

using kxl::ErrorInfo;
using testing::EndsWith;

namespace {

// Reads fixed-width texts with a small set of message definitions and compares the dumped fields,
// which the dump lists by name with B in front of body fields. The definitions are loaded before
// each test body runs; the tests then call read(), which leaves the outcome in error for the
// checks that follow. A text that ends too early still gives a message, so both are looked at.
class FixedFormatReader : public testing::Test {
protected:
    void SetUp() override {
        ErrorInfo e;
        ASSERT_TRUE(converter.loadMessageDef(defs.path().c_str(), &e)) << e.getErrorMessage();
    }

    // Clears error first, so a fault from an earlier call in the same test cannot show up in the
    // next check.
    std::string read(const char* type, const std::string& text) {
        error = ErrorInfo();
        auto message = converter.parseFixedFormatMessage(type, text.data(), text.size(), &error);
        EXPECT_TRUE(message);
        EXPECT_EQ(message->header().getMessageTypeId(), type);
        return kxtest::dumpMessage(*message);
    }

    // The number in brackets is the field's width in bytes; for a simple list it is the width of
    // the count in front of the elements.
    kxtest::ScratchFile defs{
        "commonRequestHead: {}, commonResponseHead: {},\n"
        "peek: { \"<kind>\": \"string[1]\", kind: \"string[1]\" },\n"
        "rec: { code: \"string[3]\", qty: \"number[2]\", sub: { flag: \"string[1]\" } },\n"
        "counted: { n: \"string[1]\", items: [\"string[2]\"] },\n"
        "records: { items: [ { a: \"string[1]\" } ] },\n"
        "unsized: { text: \"string\" }\n"};
    kxl::MessageConverter converter;
    ErrorInfo error;
};

TEST_F(FixedFormatReader, LookAheadFieldReadsTheSameBytes) {
    EXPECT_EQ(read("peek", "A"), "B <kind>=A\nB kind=A");
    EXPECT_FALSE(error.hasError());
}

// USD07Yxyz splits into 3, 2 and 1 bytes. The Y goes to sub, whose content the dump does not show,
// and the xyz left over lands in __extra_raw__body__.
TEST_F(FixedFormatReader, RecordsAndTheRestOfTheText) {
    EXPECT_EQ(read("rec", "USD07Yxyz"),
              "B __extra_raw__body__=xyz\nB code=USD\nB qty=07\nB sub=<3>");
    EXPECT_FALSE(error.hasError());
}

TEST_F(FixedFormatReader, ShortTextKeepsTheFieldsBeforeTheFault) {
    EXPECT_EQ(read("rec", "USD0"), "B __extra_raw__body__=0\nB code=USD");
    EXPECT_EQ(error.getErrorCode(), kxl::VodavoZeverConstants::ERR_InvalidMessageData);
    EXPECT_THAT(
        error.getErrorMessage(),
        EndsWith(": data size check error for field //qty: data size(1) < expected field size(2)"));

    // A string without a width counts as -1 and is refused even with 3 bytes present.
    read("unsized", "abc");
    EXPECT_THAT(
        error.getErrorMessage(),
        EndsWith(
            ": data size check error for field //text: data size(3) < expected field size(-1)"));
}

TEST_F(FixedFormatReader, ListsReadTheirCountFirst) {
    // Elements of simple lists have no width of their own; the count is not read again as the
    // first element.
    EXPECT_EQ(read("counted", "x03"),
              "B items list 3\nB items[0]=\nB items[1]=\nB items[2]=\nB n=x");
    read("counted", "x");
    EXPECT_THAT(
        error.getErrorMessage(),
        EndsWith(": data size check error for list field //items: data size(0) < size of list "
                 "count(2)"));
    // A list without a count width (records) is read as empty.
    EXPECT_EQ(read("records", "a"), "B __extra_raw__body__=a\nB items list 0");
}

TEST_F(FixedFormatReader, UnknownTypeKeepsOnlyTheRawText) {
    EXPECT_EQ(read("nothing", "abc"), "B __raw__body__=abc");
    EXPECT_FALSE(error.hasError());
    // With this on, __raw__body__ holds the full AB beside the parsed fields, while the extra
    // field holds just the unread B.
    converter.createRawBodyField(true);
    EXPECT_EQ(read("peek", "AB"),
              "B <kind>=A\nB __extra_raw__body__=B\nB __raw__body__=AB\nB kind=A");
}

}  // namespace
