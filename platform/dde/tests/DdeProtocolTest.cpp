// The rate server's frames: round trip, split delivery, and every malformed frame refused with
// its facts rather than read past its room.

#include <gtest/gtest.h>

#include "platform/dde/DdeProtocol.h"

namespace platform::dde {
namespace {

// Appends the lowest byte first whatever the host's byte order, so U32(6) gives 06 00 00 00. The
// shift by 24 needs no mask because only the top byte is left.
std::string U32(uint32_t v) {
    return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                       static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
}
std::string U16(uint16_t v) {
    return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}

TEST(DdeProtocolTest, FramesRoundTripEvenWhenDeliveredByteByByte) {
    std::string bytes;
    ASSERT_TRUE(
        AppendDdeFrame(bytes, DdeMessageType::Poke, kFormatText, {"USD/JPY.bidPrice", "1"}));
    AppendDdeAdviseFrame(bytes, "Rate", "EUR/JPY.askPrice", "160.123");
    DdeFrameReader reader;
    std::vector<DdeMessage> got;
    // One byte per feed puts a split at every position, inside the length, the numbers and the
    // text. The inner loop takes each message as soon as its last byte is in, and ends when next()
    // has no further message.
    for (char c : bytes) {
        reader.feed(&c, 1);
        DdeMessage message;
        while (reader.next(&message) == DdeFrameReader::Result::Message) {
            got.push_back(message);
        }
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, DdeMessageType::Poke);
    EXPECT_EQ(got[0].number, kFormatText);
    EXPECT_EQ(got[0].fields, (std::vector<std::string>{"USD/JPY.bidPrice", "1"}));
    EXPECT_EQ(got[1].type, DdeMessageType::AdviseData);
    EXPECT_EQ(got[1].fields, (std::vector<std::string>{"Rate", "EUR/JPY.askPrice", "160.123"}));
    // Nothing may stay behind: a leftover byte would be read as the start of the next frame's
    // length.
    EXPECT_EQ(reader.buffered(), 0u);
}

TEST(DdeProtocolTest, WriterRefusesOverlongFieldsAndWrongFieldCounts) {
    std::string out;
    EXPECT_FALSE(AppendDdeFrame(out, DdeMessageType::Request, 1, {std::string(256, 'x')}));
    // A Request carries exactly one field.
    EXPECT_FALSE(AppendDdeFrame(out, DdeMessageType::Request, 1, {"a", "b"}));
    // A refused frame leaves no partial bytes, so a buffer that already holds earlier frames stays
    // usable.
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(AppendDdeFrame(out, DdeMessageType::Request, 1, {std::string(255, 'x')}));
    // An advise value beyond the limit is cut to it.
    std::string advise;
    AppendDdeAdviseFrame(advise, "Rate", "X", std::string(300, 'v'));
    DdeFrameReader reader;
    reader.feed(advise.data(), advise.size());
    DdeMessage message;
    ASSERT_EQ(reader.next(&message), DdeFrameReader::Result::Message);
    // The fields are topic, item and value, so index 2 is the value, cut from 300 bytes to the
    // limit.
    EXPECT_EQ(message.fields[2].size(), kMaxFieldLength);
}

TEST(DdeProtocolTest, MalformedFramesAreErrorsWithTheirFacts) {
    // The parentheses matter: one char of value 2, the type byte. With the two-byte number this
    // makes the 3 that starts each body length below.
    const std::string request = std::string(1, 2) + U16(1);
    struct Case {
        const char* name;
        std::string bytes;
        const char* errorPart;
    };
    // Each length is spelled out so that only one fact is wrong. In "field past its body" the body
    // is 3 + 2 + 1 = 6 bytes, but the field claims 5 bytes where 1 is left.
    const Case cases[] = {
        {"empty body", U32(0), "outside"},
        {"body beyond the largest frame", U32(kMaxFrameBody + 1) + std::string(8, 'x'), "outside"},
        {"huge length", U32(0xffffffffu), "outside"},
        {"unknown type", U32(3) + std::string(1, 99) + U16(0), "unknown message type 99"},
        {"missing field", U32(3) + request, "missing"},
        {"field past its body", U32(3 + 2 + 1) + request + U16(5) + "a", "runs past"},
        {"field beyond the limit", U32(3 + 2 + 300) + request + U16(300) + std::string(300, 'a'),
         "exceeds the 255-byte limit"},
        {"bytes after the last field", U32(3 + 2 + 1 + 1) + request + U16(1) + "a" + "z",
         "follow the last field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each case, since an error is lasting.
        DdeFrameReader reader;
        reader.feed(c.bytes.data(), c.bytes.size());
        DdeMessage message;
        ASSERT_EQ(reader.next(&message), DdeFrameReader::Result::Error);
        EXPECT_NE(reader.error().find(c.errorPart), std::string::npos) << reader.error();
        // The reader stays in error.
        EXPECT_EQ(reader.next(&message), DdeFrameReader::Result::Error);
    }
}

TEST(DdeProtocolTest, IncompleteFramesNeedMoreBytes) {
    std::string frame;
    ASSERT_TRUE(AppendDdeFrame(frame, DdeMessageType::Request, 1, {"USD/JPY.askPrice"}));
    // The frame is 4 + 3 + 2 + 16 = 25 bytes, so the cuts run from 0 to 24; a cut of 4 leaves a
    // whole length with no body.
    for (std::size_t cut = 0; cut < frame.size(); ++cut) {
        DdeFrameReader reader;
        reader.feed(frame.data(), cut);
        DdeMessage message;
        EXPECT_EQ(reader.next(&message), DdeFrameReader::Result::NeedMore) << cut;
    }
}

}  // namespace
}  // namespace platform::dde
