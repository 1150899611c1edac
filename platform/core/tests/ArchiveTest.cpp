/*
 * Pins the archive byte format by comparing written bytes with literal ones and reading them back
 * through ArchiveReader. It covers numbers, string length prefixes, text encoding and the text
 * mode conversion applied to a whole archive. The failure tests fix the reader's contract: a
 * failed read or count check marks the reader as failed, so they build a new reader for each bad
 * input.
 */
#include "platform/core/Archive.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using platform::ArchiveReader;
using platform::ArchiveWriter;

// Takes ints because values above 0x7F would not fit a signed char in a braced list. Zero bytes
// are kept, which a C string literal would cut off.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

TEST(ArchiveTest, NumbersAreLittleEndianAndReadBack) {
    ArchiveWriter writer;
    writer.WriteInt32(-2);
    writer.WriteInt32(0x01020304);
    writer.WriteUInt8(0xAB);
    writer.WriteFloat32(1.5f);
    // The lowest byte comes first: -2 is 0xFFFFFFFE, and 1.5f is 0x3FC00000, giving 00 00 C0 3F.
    EXPECT_EQ(writer.bytes(), Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xAB, 0x00,
                                     0x00, 0xC0, 0x3F}));

    ArchiveReader reader(writer.bytes());
    int32_t a = 0, b = 0;
    uint8_t c = 0;
    float d = 0;
    ASSERT_TRUE(reader.ReadInt32(a) && reader.ReadInt32(b) && reader.ReadUInt8(c) &&
                reader.ReadFloat32(d));
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0x01020304);
    EXPECT_EQ(c, 0xAB);
    EXPECT_EQ(d, 1.5f);
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST(ArchiveTest, StringPrefixesByLength) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    // The prefix grows with the length: one byte up to 254, then 0xFF and 16 bits, then 0xFF
    // 0xFFFF and 32 bits. 0xFFFE already needs the longest form, because as a 16-bit value it
    // marks a UTF-16 string. 70000 is 0x00011170, stored as 70 11 01 00.
    const std::vector<Case> cases = {
        {0, Bytes({0x00})},
        {10, Bytes({0x0A})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {0xFFFD, Bytes({0xFF, 0xFD, 0xFF})},
        {0xFFFE, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        ArchiveWriter writer;
        writer.WriteString(text);
        // Checked first, so a wrong prefix length stops the test before the contents are compared.
        ASSERT_EQ(writer.bytes().size(), c.prefix.size() + c.length);
        EXPECT_EQ(writer.bytes().substr(0, c.prefix.size()), c.prefix);
        ArchiveReader reader(writer.bytes());
        std::string back;
        ASSERT_TRUE(reader.ReadString(back));
        EXPECT_EQ(back, text);
        EXPECT_EQ(reader.remaining(), 0u);
    }
}

TEST(ArchiveTest, TextIsCp932OnDiskAndUtf8InMemory) {
    ArchiveWriter writer;
    writer.WriteString("株式");
    // The prefix counts encoded bytes, not characters: two characters take four bytes in CP932.
    EXPECT_EQ(writer.bytes(), Bytes({0x04, 0x8A, 0x94, 0x8E, 0xAE}));
    ArchiveReader reader(writer.bytes());
    std::string back;
    ASSERT_TRUE(reader.ReadString(back));
    EXPECT_EQ(back, "株式");

    // A UTF-16 string (0xFF, 0xFFFE, then a prefix counting units) reads as the same text.
    const std::string utf16 = Bytes({0xFF, 0xFE, 0xFF, 0x02, 0x2A, 0x68, 0x0F, 0x5F});
    ArchiveReader wide(utf16);
    ASSERT_TRUE(wide.ReadString(back));
    EXPECT_EQ(back, "株式");
    // ReadBytesString gives the on-disk encoding, so even a UTF-16 string comes back as CP932
    // bytes rather than UTF-8.
    ArchiveReader wideBytes(utf16);
    ASSERT_TRUE(wideBytes.ReadBytesString(back));
    EXPECT_EQ(back, Bytes({0x8A, 0x94, 0x8E, 0xAE}));
}

TEST(ArchiveTest, ReadsPastTheEndFailAndStickWithoutTouchingOutput) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The 32-bit case claims 0x7FFFFFFF bytes with one present, and the UTF-16 case claims 64
    // units with one present.
    const std::vector<Case> cases = {
        {"short int", Bytes({0x01, 0x02, 0x03})},
        {"string longer than the data", Bytes({0x05, 'a', 'b'})},
        {"cut 16-bit prefix", Bytes({0xFF, 0x10})},
        {"32-bit length far past the end", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'})},
        {"UTF-16 count past the end", Bytes({0xFF, 0xFE, 0xFF, 0x40, 0x41, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveReader reader(c.bytes);
        // These starting values show that a failed read leaves its output alone.
        std::string text = "kept";
        int32_t value = 77;
        if (c.bytes.size() == 3) {
            EXPECT_FALSE(reader.ReadInt32(value));
        } else {
            EXPECT_FALSE(reader.ReadString(text));
        }
        EXPECT_EQ(text, "kept");
        EXPECT_EQ(value, 77);
        EXPECT_FALSE(reader.ok());
        uint8_t byte = 9;
        EXPECT_FALSE(reader.ReadUInt8(byte));  // failed stays failed
        EXPECT_EQ(byte, 9);
    }
}

TEST(ArchiveTest, CountsAreCheckedAgainstTheBytesLeft) {
    const std::string eight(8, '\0');
    ArchiveReader fits(eight);
    // Two items of four bytes use exactly the eight left; three would need twelve.
    EXPECT_TRUE(fits.CountFits(2, 4));
    EXPECT_TRUE(fits.CountFits(0, 4));
    EXPECT_TRUE(fits.ok());
    ArchiveReader tooMany(eight);
    EXPECT_FALSE(tooMany.CountFits(3, 4));
    EXPECT_FALSE(tooMany.ok());
    ArchiveReader huge(eight);
    // In 32-bit arithmetic this count times four would wrap to -4 and seem to fit.
    EXPECT_FALSE(huge.CountFits(std::numeric_limits<int32_t>::max(), 4));
    ArchiveReader negative(eight);
    EXPECT_FALSE(negative.CountFits(-1, 4));
}

TEST(ArchiveTest, TextModeDoublesLineFeedsAndStopsAtEndOfFileByte) {
    EXPECT_EQ(platform::ToTextMode(Bytes({0x0A, 'a', 0x0A, 0x0A})),
              Bytes({0x0D, 0x0A, 'a', 0x0D, 0x0A, 0x0D, 0x0A}));
    // Read back: the pair becomes one line feed, a lone CR stays, 0x1A ends the data.
    EXPECT_EQ(platform::FromTextMode(Bytes({0x0D, 0x0A, 'a', 0x0D, 'b', 0x0D})),
              Bytes({0x0A, 'a', 0x0D, 'b', 0x0D}));
    EXPECT_EQ(platform::FromTextMode(Bytes({'a', 0x1A, 'b'})), "a");
    // A string of length 10 survives the round trip through text mode.
    ArchiveWriter writer;
    // The length prefix of 10 is itself the line feed byte 0x0A, so text mode puts 0x0D before it.
    // Without converting back, the reader would take 0x0D as a length of 13.
    writer.WriteString("0123456789");
    const std::string onDisk = platform::ToTextMode(writer.bytes());
    EXPECT_EQ(onDisk.substr(0, 2), Bytes({0x0D, 0x0A}));
    const std::string back = platform::FromTextMode(onDisk);
    ArchiveReader reader(back);
    std::string text;
    ASSERT_TRUE(reader.ReadString(text));
    EXPECT_EQ(text, "0123456789");
}

}  // namespace
