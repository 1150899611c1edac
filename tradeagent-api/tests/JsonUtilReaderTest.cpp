// The streaming JSON reader: events, relaxations, error texts and positions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JsonEventLog.h"
#include "tradeagent-api/JsonUtil.h"

namespace kxl {
namespace {

using testing::JsonEventLog;
using testing::readEvents;

constexpr int kSlash = JsonUtil::JSON_READ_SLASH_COMMENTS;
constexpr int kHash = JsonUtil::JSON_READ_HASH_COMMENTS;
constexpr int kUnquoted = JsonUtil::JSON_READ_UNQUOTED_NAMES;
constexpr int kTrailing = JsonUtil::JSON_READ_TRAILING_COMMAS;

struct Case {
    std::string text;
    int options;
    std::string expected;
};

void checkCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(readEvents(c.text, c.options), c.expected)
            << "input <" << c.text << "> options " << c.options;
    }
}

TEST(JsonUtilReader, ReportsEventsForEveryKindOfValue) {
    checkCases({
        {R"({"a":1})", 0, "{ name:a num:1(f-,e-) }"},
        {R"( [ "x" , true , false , null , -0 , 12 ] )", 0,
         "[ str:x true false null num:-0(f-,e-) num:12(f-,e-) ]"},
        {R"({"o":{"p":[[],{}]},"q":"r"})", 0, "{ name:o { name:p [ [ ] { } ] } name:q str:r }"},
        {"[1.5]", 0, "[ num:1.5(f1,e-) ]"},
        {"[1e5]", 0, "[ num:1e5(f-,e1) ]"},
        {"[-2.25E+10]", 0, "[ num:-2.25E+10(f2,e5) ]"},
        {"[1e-7]", 0, "[ num:1e-7(f-,e1) ]"},
        {"[1.]", 0,
         "error: invalid message data near position 2: tag ',' is expected, but was <.]>..."},
        // A bare number needs one more byte after its first fraction digit.
        {"1.5", 0, "num:1(f-,e-)"},
        {"1.5 ", 0, "num:1.5(f1,e-)"},
        // An 'e' without its digits is no exponent: the number ends before it and is reported
        // without one (its pointer used to stay set, which made the value a double).
        {"[1ex]", 0,
         "error: invalid message data near position 2: tag ',' is expected, but was <ex]>..."},
        {"1ex", 0, "num:1(f-,e-)"},
        {"1exy", 0, "num:1(f-,e-)"},
        {"1e+xy", 0, "num:1(f-,e-)"},
        {"1.5E-x ", 0, "num:1.5(f1,e-)"},
        {"9007199254740993ex]", 0, "num:9007199254740993(f-,e-)"},
        {"1e+5 ", 0, "num:1e+5(f-,e1)"},
        {"[true]", 0, "[ true ]"},
        {"\"\"", 0, "str:"},
        {"\f\b\r\n\t[]", 0, "[ ]"},
    });
}

TEST(JsonUtilReader, DecodesEscapesAndKeepsUtf8) {
    checkCases({
        {R"(["\"\\\/\n\r\t\f\b"])", 0, "[ str:\"\\/\n\r\t\f\b ]"},
        {R"(["\u00e9\u00C9"])", 0, "[ str:\xC3\xA9\xC3\x89 ]"},
        {R"(["\ud83d\ude00"])", 0, "[ str:\xF0\x9F\x98\x80 ]"},
        {R"(["\uD834\uDD1E!"])", 0, "[ str:\xF0\x9D\x84\x9E! ]"},
        // A lone low surrogate is written as it stands.
        {R"(["\udc00"])", 0, "[ str:\xED\xB0\x80 ]"},
        {"[\"\xE6\x97\xA5\xE6\x9C\xAC\"]", 0, "[ str:\xE6\x97\xA5\xE6\x9C\xAC ]"},
        // Raw control characters are kept.
        {"[\"a\nb\x01\"]", 0, "[ str:a\nb\x01 ]"},
        {R"({"\u0041b":1})", 0, "{ name:Ab num:1(f-,e-) }"},
    });
}

TEST(JsonUtilReader, RelaxationsAreOffUnlessAsked) {
    checkCases({
        {"{a:1}", kUnquoted, "{ name:a num:1(f-,e-) }"},
        {"{a b:1}", kUnquoted, "{ name:a b num:1(f-,e-) }"},
        {R"({"a":1, b : 2})", kUnquoted, "{ name:a num:1(f-,e-) name:b  num:2(f-,e-) }"},
        {"{a:1}", 0,
         "error: invalid message data near position 1: tag '\"' is expected, but was <a:1}>..."},
        {R"({"a":1,})", kTrailing, "{ name:a num:1(f-,e-) }"},
        {R"({"a":1,})", 0,
         "error: invalid message data near position 7: tag '\"' is expected, but was <}>..."},
        {"[1,]", kTrailing, "[ num:1(f-,e-) ]"},
        {"[1,]", 0,
         "error: invalid message data near position 3: invalid number value, data=<]>..."},
        {"[,1]", kTrailing,
         "error: invalid message data near position 1: invalid number value, data=<,1]>..."},
        {"[1,,2]", 0,
         "error: invalid message data near position 3: invalid number value, data=<,2]>..."},
        {"// c\n[1, # d\n 2]", kSlash | kHash, "[ num:1(f-,e-) num:2(f-,e-) ]"},
        {"// c\n[1]", kHash,
         "error: invalid message data near position 0: invalid number value, data=<// c\n[1]>..."},
        {"# c\n[1]", kSlash,
         "error: invalid message data near position 0: invalid number value, data=<# c\n[1]>..."},
        {"[1 // to the end", kSlash,
         "error: invalid message data near position 16: tag ']' is expected, but was <>..."},
        {"{a:1,}", kUnquoted | kTrailing, "{ name:a num:1(f-,e-) }"},
    });
}

TEST(JsonUtilReader, ReportsTheDocumentedErrors) {
    const std::string near = "error: invalid message data near position ";
    checkCases({
        {"[01]", 0, near + "1: invalid number value with leading zero. data=<01]>..."},
        {"[-]", 0, near + "1: invalid number value, data=<-]>..."},
        {"-", 0, near + "0: invalid number value(end of data encountered)"},
        {"[-0]", 0, "[ num:-0(f-,e-) ]"},
        {"", 0, near + "0: invalid number value, data=<>..."},
        {"true", 0, near + "0: boolean value 'true' is expected, but was <true>..."},
        {"[tru]", 0, near + "1: boolean value 'true' is expected, but was <tru]>..."},
        {"[fals]", 0, near + "1: boolean value 'false' is expected, but was <fals]>..."},
        {"[nul]", 0, near + "1: 'null' is expected, buf was <nul]>..."},
        {R"(["a\x"])", 0, near + "3: invalid escape sequence \\x, data=<\\x\"]>..."},
        {"[\"a\\", 0, near + "3: invalid escape sequence(end of data)"},
        {"[\"a\\n", 0, near + "3: invalid escape sequence(end of data)"},
        {R"(["\u12"])", 0, near + "4: encountered end of data while a HEX character is expected"},
        {R"(["\u12G4"])", 0, near + "6: a HEX character is expected, but was 'G', data=<G4\"]>..."},
        {R"(["\u123G"])", 0, near + "7: a HEX character is expected, but was 'G', data=<G\"]>"},
        {R"(["\ud83dx"])", 0, near + "8: tag '\\' is expected, but was <x\"]>..."},
        {R"(["\ud83d\x"])", 0, near + "9: tag 'u' is expected, but was <x\"]>..."},
        {R"(["\ud83d\u0041"])", 0,
         near +
             "2: invalid unicode code surrogate pair(0xd83d, 0x41), data=<\\ud83d\\u0041\"]>..."},
        {std::string("[\"a\0b\"]", 7), 0, near + "3: tag '\"' is expected, but was <>..."},
        {"[\"a\x80\"]", 0, near + "3: unable to decide UTF-8 character length"},
        {"[\"a\xFE\"]", 0, near + "3: unable to decide UTF-8 character length"},
        {"[\"\xE3\x81", 0, near + "2: no enough bytes(at least 3 bytes expected)"},
        {"[\"\xFC\x80\x80\x80\x80", 0, near + "2: no enough bytes(at least 6 bytes expected)"},
        {"{\"a\" 1}", 0, near + "5: tag ':' is expected, but was <1}>..."},
        {"{\"a\":1 \"b\":2}", 0, near + "7: tag ',' is expected, but was <\"b\":2}>..."},
        {"{\"a\":1", 0, near + "6: tag '}' is expected, but was <>..."},
        {"[1", 0, near + "2: tag ']' is expected, but was <>..."},
        {"[\"abc", 0, near + "5: tag '\"' is expected, but was <>..."},
    });
}

// A broken character (a lead byte followed too soon by a byte that is not a continuation byte)
// ends before that byte, which is read as itself: quotes, backslashes, line breaks and lead bytes
// keep their meaning in names and values, whether the reader meets them in its first sixteen
// bytes or later. Only a character cut short by the end of the text is an error. The lead byte
// used to take the bytes it announced whatever they were.
TEST(JsonUtilReader, ABrokenCharacterNeverTakesTheByteAfterIt) {
    const std::string near = "error: invalid message data near position ";
    const std::vector<Case> cases = {
        {"{\"\xE3\n\":7}", 0, "{ name:\xE3\n num:7(f-,e-) }"},
        {"[\"\xE3\",1]", 0, "[ str:\xE3 num:1(f-,e-) ]"},
        {"[\"a\xE3\x81\",\"b\"]", 0, "[ str:a\xE3\x81 str:b ]"},
        {"[\"\xF0\x9F\x98\",\"b\"]", 0, "[ str:\xF0\x9F\x98 str:b ]"},
        {"[\"\xFC\x84\x80\x80\x80\",\"b\"]", 0, "[ str:\xFC\x84\x80\x80\x80 str:b ]"},
        {"[\"\xC3\\n\"]", 0, "[ str:\xC3\n ]"},
        {"[\"\xE3\xE6\x97\xA5\"]", 0, "[ str:\xE3\xE6\x97\xA5 ]"},
        {"[\"\xE3\xC3\"]", 0, "[ str:\xE3\xC3 ]"},
        {"{\"a\":\"\xE3\"}", 0, "{ name:a str:\xE3 }"},
        // A character the end of the text cuts short is still refused.
        {"[\"\xE3\x81", 0, near + "2: no enough bytes(at least 3 bytes expected)"},
        {"[\"\xE3", 0, near + "2: no enough bytes(at least 3 bytes expected)"},
    };
    checkCases(cases);
    // The same after sixteen plain bytes, read sixteen at a time.
    const std::string plain(16, 'x');
    for (const Case& c : cases) {
        if (c.expected.find(near) != std::string::npos)
            continue;
        std::string text = c.text;
        std::string expected = c.expected;
        text.insert(text.find('"') + 1, plain);
        expected.insert(expected.find(':') + 1, plain);
        EXPECT_EQ(readEvents(text + std::string(40, ' '), c.options), expected)
            << "input <" << text << ">";
    }
}

// A text with multi-byte characters reads the same whether or not plain bytes fill its first
// sixteen (the reader finds the end of a short text of whole characters in one step, and leaves
// anything else to the byte-by-byte scan): whole characters of every length near the 16- and
// 32-byte marks, and sequences that are not whole, which the scan steps over as their lead byte
// announces (a quote or backslash among them included) or refuses.
TEST(JsonUtilReader, MultiByteTextsReadTheSameWhereverTheyStart) {
    const std::string e = "\xC3\xA9";             // two bytes
    const std::string yen = "\xE5\x86\x86";       // three
    const std::string face = "\xF0\x9F\x98\x80";  // four
    std::string fifteen, sixteen;
    for (int i = 0; i < 15; ++i)
        fifteen += e;
    sixteen = fifteen + e;
    const std::string bodies[] = {
        "\xE7\xB1\xB3\xE3\x83\x89\xE3\x83\xAB/" + yen,
        "\xE3\x82\xB9\xE3\x82\xA4\xE3\x82\xB9\xE3\x83\x95\xE3\x83\xA9\xE3\x83\xB3/" + yen,
        face + face + "a" + face,
        fifteen,                            // the quote at byte 30
        "a" + fifteen,                      // at byte 31
        sixteen,                            // past the first 32 bytes
        std::string(29, 'x') + e,           // the last character ends at byte 31
        std::string(30, 'x') + yen,         // crosses byte 32
        "\xE3",                             // its quote taken as part of the character
        "a\xE3\"b",                         // the same inside the text
        "\xC3\\n" + yen,                    // a backslash taken so
        yen + "\\t" + yen,                  // an escape after a whole character
        std::string("\xE5\x86\x86\0a", 5),  // a zero byte after one
        "a\x80"
        "b",  // a continuation byte without its lead
        "\xE3\x81"
        "a" +
            yen,                      // a lead byte with one continuation byte of two
        "\xF8\x80\x80\x80\x80z",      // five bytes announced
        "\xFC\x80\x80\x80\x80\x80z",  // six
        "a\xFE"
        "b",  // no length announced
    };
    const std::string pad(40, ' ');
    const std::string plain(16, 'x');
    for (const std::string& body : bodies) {
        const std::string direct = readEvents("[\"" + body + "\"]" + pad, 0);
        std::string scanned = readEvents("[\"" + plain + body + "\"]" + pad, 0);
        // The same events once the plain bytes are taken out, and an error sixteen bytes earlier.
        const std::string near = "near position ";
        if (const size_t at = scanned.find("str:" + plain); at != std::string::npos) {
            scanned.erase(at + 4, plain.size());
        } else if (const size_t n = scanned.find(near); n != std::string::npos) {
            const size_t digits = n + near.size();
            const size_t end = scanned.find(':', digits);
            const long position = std::stol(scanned.substr(digits, end - digits));
            scanned.replace(digits, end - digits, std::to_string(position - 16));
        }
        EXPECT_EQ(direct, scanned) << "text <" << body << ">";
    }
}

TEST(JsonUtilReader, TopLevelEntryPointsReturnTheEndPosition) {
    JsonEventLog log;
    EXPECT_EQ(JsonUtil::parseOneJsonObject(R"({"a":1})", 7, JsonEventLog::handler(), &log, 0), 7u);
    EXPECT_EQ(log.events, "{ name:a num:1(f-,e-) }");

    log = {};
    const std::string twoValues = "  [1] trailing junk";
    EXPECT_EQ(JsonUtil::parseOneJsonArray(twoValues.data(), twoValues.size(),
                                          JsonEventLog::handler(), &log, 0),
              5u);

    log = {};
    const std::string fields = "a: 1, // one\n b: [2],\n} more";
    EXPECT_EQ(JsonUtil::parseObjectFields(fields.data(), fields.size(), JsonEventLog::handler(),
                                          &log, 30),
              fields.find('}'));
    EXPECT_EQ(log.events, "name:a num:1(f-,e-) name:b [ num:2(f-,e-) ]");

    log = {};
    EXPECT_EQ(JsonUtil::parseObjectFields("x:1", 3, JsonEventLog::handler(), &log, kUnquoted), 3u);

    try {
        JsonUtil::parseOneJsonObject(" [1]", 4, JsonEventLog::handler(), &log, 0);
        FAIL() << "an array is not an object";
    } catch (const JsonUtil::XParsingError& e) {
        EXPECT_STREQ(e.getErrorMessage(),
                     "invalid message data near position 1: tag '{' is expected, but was <[1]>...");
    }
}

TEST(JsonUtilReader, CallbackExceptionsPassThroughUnchanged) {
    struct Stop {};
    SimpleJsonHandler handler{};
    handler.onNumberValue = [](void*, uint32_t, const char*, size_t, const char*, const char*) {
        throw Stop{};
    };
    EXPECT_THROW(JsonUtil::parseOneJsonValue("[1]", 3, &handler, nullptr, 0), Stop);
    // A table with no callbacks at all is allowed.
    const SimpleJsonHandler empty{};
    EXPECT_EQ(JsonUtil::parseOneJsonValue("[1] ", 4, &empty, nullptr, 0), 3u);
}

TEST(JsonUtilReader, ExcerptsAreBoundedAndKeepWholeCharacters) {
    // 255 ASCII bytes, then a three-byte character cut by the 256-byte excerpt limit.
    const std::string tail = std::string(255, 'x') + "\xE6\x97\xA5" + std::string(300, 'y');
    const std::string text = "{\"a\":1 " + tail + "}";
    const std::string message = readEvents(text);
    EXPECT_EQ(message,
              "error: invalid message data near position 7: tag ',' is expected, but was <" +
                  std::string(255, 'x') + ">...");
    // Non-tag errors quote at most 128 bytes.
    const std::string number = "[" + std::string(1, '-') + std::string(200, 'z') + "]";
    EXPECT_EQ(readEvents(number),
              "error: invalid message data near position 1: invalid number "
              "value, data=<-" +
                  std::string(127, 'z') + ">...");
}

TEST(JsonUtilReader, NestingIsBounded) {
    const int limit = JsonUtil::MAX_NESTING_DEPTH;
    std::string ok = std::string(limit, '[') + std::string(limit, ']');
    EXPECT_EQ(readEvents(ok).substr(0, 4), "[ [ ");
    std::string deep = std::string(limit + 1, '[') + std::string(limit + 1, ']');
    EXPECT_EQ(readEvents(deep),
              "error: invalid message data near position 512: objects and "
              "arrays nested deeper than 512 levels");
    // A million open brackets fail fast instead of exhausting the stack.
    std::string hostile(1000000, '[');
    EXPECT_EQ(readEvents(hostile).substr(0, 47), "error: invalid message data near position 512: ");
    std::string objects;
    for (int i = 0; i <= limit; ++i)
        objects += "{\"a\":";
    EXPECT_NE(readEvents(objects).find("nested deeper than 512 levels"), std::string::npos);
}

}  // namespace
}  // namespace kxl
