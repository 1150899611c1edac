#include "platform/core/Text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::Cp932ByteLength;
using platform::ReplacementChar;
using platform::TruncateToCp932Bytes;

std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

std::string ToHex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Every character of the CP932 table, decoded by Python's cp932 codec (gen_cp932_table.py).
TEST(Text, Cp932DecodingAgreesWithPythonOnEveryCharacter) {
    std::ifstream in(KX_SOURCE_DIR "/tests/data/cp932_table.txt");
    ASSERT_TRUE(in) << "missing cp932_table.txt";
    std::string cp932Hex;
    std::string utf8Hex;
    size_t rows = 0;
    while (in >> cp932Hex >> utf8Hex) {
        ++rows;
        const std::string cp932 = FromHex(cp932Hex);
        const std::string utf8 = FromHex(utf8Hex);
        const auto decoded = platform::Cp932ToUtf8(cp932);
        ASSERT_TRUE(decoded) << cp932Hex;
        ASSERT_EQ(ToHex(*decoded), utf8Hex) << cp932Hex;
        // Encoding picks one code for characters with two (NEC and IBM rows), but always one
        // that decodes to the same character.
        const auto encoded = platform::Utf8ToCp932(utf8);
        ASSERT_TRUE(encoded) << utf8Hex;
        ASSERT_EQ(platform::Cp932ToUtf8(*encoded), utf8) << utf8Hex;
        ASSERT_EQ(Cp932ByteLength(utf8), encoded->size()) << utf8Hex;
    }
    EXPECT_GT(rows, 9000u);
}

// ASCII is taken over as it stands; iconv's CP932 agrees for every character.
TEST(Text, AsciiIsItsOwnCp932) {
    for (int c = 1; c < 0x80; ++c) {
        const std::string one(1, static_cast<char>(c));
        EXPECT_EQ(platform::Utf8ToCp932Lossy(one), one) << c;
        EXPECT_EQ(platform::Utf8ToCp932(one), one) << c;
        EXPECT_EQ(platform::Utf8ToCp932Lossy(one + "円"), platform::Utf8ToCp932(one + "円")) << c;
    }
}

TEST(Text, ConvertsBetweenUtf8Cp932AndUtf16) {
    const std::string utf8 = "ドル円 USD/JPY ｱｲｳ ①";
    const auto cp932 = platform::Utf8ToCp932(utf8);
    ASSERT_TRUE(cp932);
    EXPECT_EQ(ToHex(*cp932), "8368838b897e205553442f4a505920b1b2b3208740");
    EXPECT_EQ(platform::Cp932ToUtf8(*cp932), utf8);

    const auto utf16 = platform::Cp932ToUtf16(*cp932);
    ASSERT_TRUE(utf16);
    EXPECT_EQ(*utf16, u"ドル円 USD/JPY ｱｲｳ ①");
    EXPECT_EQ(platform::Utf16ToCp932(*utf16), cp932);

    const std::u16string astral = u"a\U0001F600b";
    EXPECT_EQ(platform::Utf8ToUtf16("a\xF0\x9F\x98\x80"
                                    "b"),
              astral);
    EXPECT_EQ(platform::Utf16ToUtf8(astral),
              "a\xF0\x9F\x98\x80"
              "b");
}

// Guards the widening of a leading ASCII run: the run and whatever follows it (a character of
// several bytes, an ill-formed byte, more ASCII after them) each come out once and in order.
TEST(Text, AsciiRunsAndWhatFollowsThemWidenInOrder) {
    const struct {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"empty", "", u""},
        {"price", "150.003", u"150.003"},
        {"amount past the short form", "1,000,000.00", u"1,000,000.00"},
        {"ASCII then a character", "USD/JPY \xE3\x83\x89\xE3\x83\xAB", u"USD/JPY \u30C9\u30EB"},
        {"a character then ASCII", "\xC3\xA9t\xC3\xA9 2", u"\u00E9t\u00E9 2"},
        {"ASCII, ill-formed, ASCII",
         "ab\x80"
         "cd",
         u"ab\uFFFDcd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::Utf8ToUtf16Lossy(c.utf8), c.utf16) << c.name;
        if (platform::IsValidUtf8(c.utf8)) {
            EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), c.utf16) << c.name;
        }
    }
}

TEST(Text, InvalidInputIsRefusedOrReplaced) {
    struct Case {
        const char* name;
        std::string utf8;
    };
    const std::vector<Case> badUtf8 = {
        {"truncated 3-byte", "a\xE3\x81"},       {"lone continuation", "\x80"},
        {"over-long slash", "\xC0\xAF"},         {"over-long 3-byte", "\xE0\x80\xAF"},
        {"surrogate", "\xED\xA0\x80"},           {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"5-byte form", "\xF8\x88\x80\x80\x80"}, {"FF", "\xFF"},
    };
    for (const auto& c : badUtf8) {
        EXPECT_FALSE(platform::IsValidUtf8(c.utf8)) << c.name;
        EXPECT_FALSE(platform::Utf8ToCp932(c.utf8)) << c.name;
        EXPECT_FALSE(platform::Utf8ToUtf16(c.utf8)) << c.name;
        // Lossy conversion writes the replacement character; the byte count agrees with it.
        const std::string lossy = platform::Utf8ToCp932Lossy(c.utf8);
        EXPECT_EQ(lossy.size(), Cp932ByteLength(c.utf8)) << c.name;
        EXPECT_NE(lossy.find(ReplacementChar::kCp932), std::string::npos) << c.name;
    }
    // One replacement per ill-formed sequence, not per byte.
    EXPECT_EQ(platform::Utf8ToCp932Lossy("a\xE3\x81"), "a\x81\x7C");
    EXPECT_EQ(platform::Utf8ToUtf16Lossy("a\xE3\x81"), u"a\uFFFD\uFFFD");

    // Characters CP932 lacks: refused strictly, the replacement character when lossy.
    EXPECT_FALSE(platform::Utf8ToCp932("€"));
    EXPECT_EQ(platform::Utf8ToCp932Lossy("1€2😀"),
              "1\x81\x7C"
              "2\x81\x7C");

    // Invalid CP932: a lead byte without its trail byte, a trail byte out of range, 0x80.
    for (const std::string bad : {"\x82", "ab\x82", "\x82\x20", "\x80", "\xFD"}) {
        EXPECT_FALSE(platform::Cp932ToUtf8(bad)) << ToHex(bad);
    }
    EXPECT_EQ(platform::Cp932ToUtf8Lossy("a\x82"), "a\xEF\xBF\xBD");
    EXPECT_EQ(platform::Cp932ToUtf8Lossy("\x80\x82\xA0"), "\xEF\xBF\xBD\xE3\x81\x82");

    // Unpaired surrogates in UTF-16.
    EXPECT_FALSE(platform::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))));
    EXPECT_FALSE(platform::Utf16ToUtf8(u"x" + std::u16string(1, char16_t(0xDC00))));
    EXPECT_EQ(platform::Utf16ToUtf8Lossy(std::u16string(1, char16_t(0xDBFF)) + u"a"),
              "\xEF\xBF\xBD"
              "a");
}

// The replacement character's forms are one character.
TEST(Text, ReplacementCharFormsAgree) {
    std::string utf8;
    platform::AppendUtf8(utf8, ReplacementChar::kCodePoint);
    EXPECT_EQ(utf8, ReplacementChar::kUtf8);
    EXPECT_EQ(platform::Utf8ToCp932(ReplacementChar::kUtf8), ReplacementChar::kCp932);
    EXPECT_EQ(platform::Cp932ToUtf8(ReplacementChar::kCp932), ReplacementChar::kUtf8);
}

// Ill-formed UTF-8 against Python's decoder (gen_ill_formed_utf8.py): each maximal ill-formed
// part becomes one replacement character, in the UTF-8 text and in the lossy CP932 form, whose
// byte count and cuts agree.
TEST(Text, IllFormedSequencesAreReplacedAsPythonDoes) {
    std::ifstream in(KX_SOURCE_DIR "/tests/data/ill_formed_utf8.txt");
    ASSERT_TRUE(in) << "missing ill_formed_utf8.txt";
    std::string inputHex;
    std::string expectedHex;
    size_t rows = 0;
    while (in >> inputHex >> expectedHex) {
        ++rows;
        const std::string input = FromHex(inputHex);
        const std::string expected = FromHex(expectedHex);
        ASSERT_EQ(ToHex(platform::ReplaceIllFormedUtf8(input)), expectedHex) << inputHex;
        const std::string lossy = platform::Utf8ToCp932Lossy(input);
        ASSERT_EQ(ToHex(lossy), ToHex(platform::Utf8ToCp932Lossy(expected))) << inputHex;
        if (const auto strict = platform::Utf8ToCp932(expected)) {
            ASSERT_EQ(ToHex(lossy), ToHex(*strict)) << inputHex;
        }
        ASSERT_EQ(Cp932ByteLength(input), lossy.size()) << inputHex;
        for (size_t limit = 0; limit <= lossy.size(); ++limit) {
            const std::string_view cut = TruncateToCp932Bytes(input, limit);
            ASSERT_LE(Cp932ByteLength(cut), limit) << inputHex << " limit " << limit;
            // Never inside a replaced sequence: both parts count as they do in the whole.
            ASSERT_EQ(Cp932ByteLength(cut) + Cp932ByteLength(input.substr(cut.size())),
                      lossy.size())
                << inputHex << " limit " << limit;
        }
    }
    EXPECT_EQ(rows, 3000u);
    EXPECT_EQ(platform::ReplaceIllFormedUtf8("well-formed 円"), "well-formed 円");
}

TEST(Text, CountsAndCutsCp932Bytes) {
    struct Case {
        std::string text;
        size_t limit;
        std::string cut;
    };
    EXPECT_EQ(Cp932ByteLength(""), 0u);
    EXPECT_EQ(Cp932ByteLength("USD/JPY"), 7u);
    EXPECT_EQ(Cp932ByteLength("ドル円"), 6u);
    EXPECT_EQ(Cp932ByteLength("ｱｲｳ"), 3u);
    EXPECT_EQ(Cp932ByteLength("a€b"), 4u);  // the replacement character takes two bytes
    const std::vector<Case> cases = {
        {"ドル円", 6, "ドル円"},
        {"ドル円", 5, "ドル"},
        {"ドル円", 1, ""},
        {"aドル", 2, "a"},
        {"aドル", 3, "aド"},
        {"ｱｲｳ", 2, "ｱｲ"},
        {"abc", 0, ""},
        {"abc", 100, "abc"},
        {"a\xE3\x81", 2, "a"},
        {"a\xE3\x81", 3, "a\xE3\x81"},  // an ill-formed sequence is cut as a whole
        // A lone ill-formed byte takes the two-byte replacement: the text fits the limit in
        // UTF-8 bytes but not in CP932 bytes.
        {"a\xFF", 2, "a"},
        {"a\xFF", 3, "a\xFF"},
        {"\xFF\xFF", 2, "\xFF"},
        {"a€", 4, "a€"},
        {"a€", 2, "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TruncateToCp932Bytes(c.text, c.limit), c.cut) << c.text << " " << c.limit;
        EXPECT_LE(Cp932ByteLength(TruncateToCp932Bytes(c.text, c.limit)), c.limit);
    }
    EXPECT_EQ(TruncateToCp932Bytes("abc", static_cast<size_t>(-1)), "abc");
}

TEST(Text, StepsAndSearchesByCharacter) {
    const std::string text = "aé円😀";
    std::vector<size_t> lengths;
    for (size_t pos = 0; pos < text.size(); pos = platform::NextUtf8CharPos(text, pos)) {
        lengths.push_back(platform::Utf8CharLength(text, pos));
    }
    EXPECT_EQ(lengths, (std::vector<size_t>{1, 2, 3, 4}));
    EXPECT_EQ(platform::Utf8CharLength(text, text.size()), 0u);
    EXPECT_EQ(platform::NextUtf8CharPos(text, 99), text.size());

    const auto bad = platform::DecodeUtf8Char("\xE3\x81", 0);
    EXPECT_FALSE(bad.valid);
    EXPECT_EQ(bad.length, 1u);
    EXPECT_EQ(bad.codePoint, 0xE3u);

    // "円" is E5 86 86 and "ㆆ" is E3 86 86: searching for the tail bytes must not match inside.
    const std::string yen = "円";
    EXPECT_EQ(platform::FindTextAtCharBoundary(yen + ",x", "\x86\x86"), std::string::npos);
    EXPECT_EQ(platform::FindTextAtCharBoundary("a,b,c", ","), 1u);
    EXPECT_EQ(platform::FindTextAtCharBoundary("a,b,c", ",", 2), 3u);
    EXPECT_EQ(platform::FindTextAtCharBoundary("a,b", "", 1), 1u);
    EXPECT_EQ(platform::FindTextAtCharBoundary("a,b", ",", 9), std::string::npos);

    std::string out;
    platform::AppendUtf8(out, 0x20AC);
    platform::AppendUtf8(out, 0xD800);
    platform::AppendUtf8(out, 0x110000);
    EXPECT_EQ(out, "€\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace

TEST(Text, LeadingInt64ReadsLikeTheCLibraryAndSaturates) {
    const struct {
        const char* text;
        int64_t want;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"  12abc", 12},
        {"\t-7", -7},
        {"+0042", 42},
        {"- 5", 0},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"99999999999999999999999", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-99999999999999999999999", INT64_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.want, platform::LeadingInt64(c.text)) << '"' << c.text << '"';
    }
}
