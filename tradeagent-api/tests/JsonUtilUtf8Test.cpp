// UTF-8 helpers, surrogate arithmetic and the string-escaping writer of JsonUtil.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tradeagent-api/JsonUtil.h"
#include "tradeagent-api/StringUtil.h"

namespace kxl {
namespace {

std::string encode(uint32_t codePoint, size_t room = 6) {
    char buffer[6] = {};
    return std::string(buffer, JsonUtil::utf8Encode(buffer, room, codePoint));
}

std::string errorOf(void (*call)()) {
    try {
        call();
    } catch (const JsonUtil::XParsingError& e) {
        return e.getErrorMessage();
    }
    return "no error";
}

TEST(JsonUtilUtf8, EncodesEveryFormAndRefusesWhatDoesNotFit) {
    EXPECT_EQ(encode(0x41), "A");
    EXPECT_EQ(encode(0xE9), "\xC3\xA9");
    EXPECT_EQ(encode(0x65E5), "\xE6\x97\xA5");
    EXPECT_EQ(encode(0x1F600), "\xF0\x9F\x98\x80");
    EXPECT_EQ(encode(0x1F600, 3), "");
    EXPECT_EQ(encode(0x200000), "\xF8\x88\x80\x80\x80");
    EXPECT_EQ(encode(0x7FFFFFFF), "\xFD\xBF\xBF\xBF\xBF\xBF");
    EXPECT_EQ(encode(0x41, 0), "");
}

TEST(JsonUtilUtf8, DecodesAndRoundTripsThroughEncode) {
    for (uint32_t code : {0x01u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu,
                          0x1FFFFFu, 0x3FFFFFFu, 0x7FFFFFFFu}) {
        const std::string bytes = encode(code);
        size_t n = 0;
        EXPECT_EQ(JsonUtil::nextUtf8Char(bytes.data(), bytes.size(), 0, &n), code);
        EXPECT_EQ(n, bytes.size());
        n = 0;
        EXPECT_EQ(JsonUtil::nextUtf8Char4(bytes.data(), bytes.size(), 0, &n), code);
        EXPECT_EQ(n, bytes.size());
    }
    size_t n = 99;
    EXPECT_EQ(JsonUtil::nextUtf8Char("ab", 2, 2, &n), 0u);
    EXPECT_EQ(n, 99u);
    EXPECT_EQ(JsonUtil::nextUtf8Char("ab", 2, 1, &n), uint32_t('b'));
}

TEST(JsonUtilUtf8, DecoderErrorsNameTheLeadByte) {
    EXPECT_EQ(errorOf([] {
                  size_t n;
                  JsonUtil::nextUtf8Char("\xE3\x81", 2, 0, &n);
              }),
              "invalid message data near position 0: no enough bytes(at least 3 bytes expected)");
    EXPECT_EQ(errorOf([] {
                  size_t n;
                  JsonUtil::nextUtf8Char("x\xC3\x28", 3, 1, &n);
              }),
              "invalid message data near position 1: invalid UTF-8 2-byte sequence");
    EXPECT_EQ(errorOf([] {
                  size_t n;
                  JsonUtil::nextUtf8Char("\xBF", 1, 0, &n);
              }),
              "invalid message data near position 0: unable to decide UTF-8 character length");
    // The non-validating decoder never reads past the end.
    EXPECT_EQ(errorOf([] {
                  size_t n;
                  JsonUtil::nextUtf8Char4("\xF0\x9F", 2, 0, &n);
              }),
              "invalid message data near position 0: no enough bytes(at least 4 bytes expected)");
}

// The non-validating decoders of JsonUtil and StringUtil, and the character count, never take a
// byte that is not a continuation byte into a character: a broken character is U+FFFD over the
// bytes before that byte, and the next step reads it as itself. They used to take the bytes the
// lead byte announced (a quote, a backslash, a line break), so a walk over a text stepped over
// them; over-long forms and five- and six-byte forms are still taken as they stand.
TEST(JsonUtilUtf8, RelaxedDecodersNeverTakeAByteThatIsNoContinuationByte) {
    struct Case {
        std::string text;
        std::vector<uint32_t> codePoints;  // the walk's characters, in order
        std::vector<size_t> lengths;       // and their byte counts
    };
    const Case cases[] = {
        {"\xC3\x28", {0xFFFD, '('}, {1, 1}},
        {"\xE3\n\"", {0xFFFD, '\n', '"'}, {1, 1, 1}},
        {"\xE3\x81\\", {0xFFFD, '\\'}, {2, 1}},
        {"\xF0\x9F\x98\"", {0xFFFD, '"'}, {3, 1}},
        {"\xE3\xE6\x97\xA5", {0xFFFD, 0x65E5}, {1, 3}},
        {"\xFC\x84\x80\x80\x80\x41", {0xFFFD, 'A'}, {5, 1}},
        {"\xC0\xAF", {0x2F}, {2}},
        {"\xF8\x88\x80\x80\x80", {0x200000}, {5}},
        {"a\xE6\x97\xA5", {'a', 0x65E5}, {1, 3}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> json, string;
        std::vector<size_t> jsonLengths, stringLengths;
        for (size_t at = 0, n = 0; at < c.text.size(); at += n) {
            json.push_back(JsonUtil::nextUtf8Char4(c.text.data(), c.text.size(), at, &n));
            jsonLengths.push_back(n);
            size_t m = 0;
            string.push_back(static_cast<uint32_t>(
                StringUtil::nextUtf8Char4(c.text.data(), c.text.size(), at, &m)));
            stringLengths.push_back(m);
            ASSERT_NE(n, 0u);
        }
        EXPECT_EQ(json, c.codePoints) << "text <" << c.text << ">";
        EXPECT_EQ(jsonLengths, c.lengths) << "text <" << c.text << ">";
        EXPECT_EQ(string, c.codePoints) << "text <" << c.text << ">";
        EXPECT_EQ(stringLengths, c.lengths) << "text <" << c.text << ">";
        size_t bytes = 0;
        EXPECT_EQ(StringUtil::countUtf8Char(c.text.data(), c.text.size(), &bytes),
                  c.codePoints.size())
            << "text <" << c.text << ">";
        EXPECT_EQ(bytes, c.text.size());
    }
}

TEST(JsonUtilUtf8, SurrogateArithmetic) {
    EXPECT_TRUE(JsonUtil::isHighSurrogate(0xD800));
    EXPECT_TRUE(JsonUtil::isHighSurrogate(0xDBFF));
    EXPECT_FALSE(JsonUtil::isHighSurrogate(0xDC00));
    EXPECT_TRUE(JsonUtil::isLowSurrogate(0xDFFF));
    EXPECT_FALSE(JsonUtil::isLowSurrogate(0xE000));
    for (uint32_t code : {0x10000u, 0x1F600u, 0x10FFFFu}) {
        uint32_t high = 0, low = 0;
        JsonUtil::codePointToSurrogatesPair(code, &high, &low);
        EXPECT_TRUE(JsonUtil::isHighSurrogate(high));
        EXPECT_TRUE(JsonUtil::isLowSurrogate(low));
        EXPECT_EQ(JsonUtil::surrogatesPairToCodePoint(high, low), code);
    }
}

std::string escape(const std::string& text, int options = 0, size_t room = 1024) {
    std::vector<char> out(room + 1, '#');
    size_t written = 12345;
    const size_t n = JsonUtil::writeUnquotedJsonStringValue(text.data(), text.size(), out.data(),
                                                            room, &written, options);
    EXPECT_EQ(n, written);
    EXPECT_EQ(out[room], '#') << "wrote past the room";
    return std::string(out.data(), n);
}

TEST(JsonUtilWriter, EscapesWhatJsonRequires) {
    EXPECT_EQ(escape("say \"hi\" \\ a/b"), "say \\\"hi\\\" \\\\ a/b");
    EXPECT_EQ(escape("a/b", JsonUtil::JSON_WRITE_ESCAPE_SLASH), "a\\/b");
    EXPECT_EQ(escape("\n\r\t\f\b"), "\\n\\r\\t\\f\\b");
    EXPECT_EQ(escape("\xE6\x97\xA5\xF0\x9F\x98\x80\x7F"), "\xE6\x97\xA5\xF0\x9F\x98\x80\x7F");
    // Control characters without a short form, and the zero byte, become \u00XX.
    EXPECT_EQ(escape(std::string("a\x01\x1F\0b", 5)), "a\\u0001\\u001f\\u0000b");
    EXPECT_EQ(escape(""), "");
}

TEST(JsonUtilWriter, StopsAtTheFirstCharacterThatDoesNotFitLeavingOneByteFree) {
    EXPECT_EQ(escape("abcdef", 0, 4), "abc");
    EXPECT_EQ(escape("ab\"cd", 0, 4), "ab");
    EXPECT_EQ(escape("ab\xE6\x97\xA5", 0, 5), "ab");
    EXPECT_EQ(escape("ab\xE6\x97\xA5", 0, 6), "ab\xE6\x97\xA5");
    EXPECT_EQ(escape("\"", 0, 2), "");
    EXPECT_EQ(escape("\"", 0, 3), "\\\"");
    EXPECT_EQ(escape("x", 0, 0), "");
    // Long texts switch to the careful path near the end of the room.
    const std::string longText = std::string(20, 'a') + "\xE6\x97\xA5\xE6\x97\xA5";
    EXPECT_EQ(escape(longText, 0, 23), std::string(20, 'a'));
    EXPECT_EQ(escape(longText, 0, 27), longText);
}

// Ill-formed UTF-8 is written as one replacement character per ill-formed sequence, on the
// path with plenty of room and near its end alike. It used to throw, and with plenty of room
// the lead byte alone decided how many bytes to copy: C3 22 took the quote after it along
// unescaped and closed the string.
TEST(JsonUtilWriter, IllFormedUtf8BecomesTheReplacementCharacter) {
    const std::string r = "\xEF\xBC\x8D";  // U+FF0D
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"\xC3\x22", r + "\\\""},
        {"\xC3\\n", r + "\\\\n"},
        {"ab\x80", "ab" + r},
        {"ab\xE6\x97", "ab" + r},
        {"ab\xE6\x97\"", "ab" + r + "\\\""},
        {"\xC3\x28", r + "("},
        {"\xF0\x9F\x98\x22\x5C", r + "\\\"\\\\"},
        {"\xC0\xAF\xED\xA0\x80", r + r + r + r + r},  // over-long form and surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},          // above U+10FFFF
        {"\xFF\xFE\xC3\xA9", r + r + "\xC3\xA9"},
        {std::string("\xE3\x81\0", 3), r + "\\u0000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escape(c.text), c.expected) << "plenty of room";
        // Exactly the room it needs (one byte stays free): the careful path writes it all.
        EXPECT_EQ(escape(c.text, 0, c.expected.size() + 1), c.expected) << "exact room";
        // One byte less: everything up to the last piece.
        EXPECT_LT(escape(c.text, 0, c.expected.size()).size(), c.expected.size());
    }
}

}  // namespace
}  // namespace kxl
