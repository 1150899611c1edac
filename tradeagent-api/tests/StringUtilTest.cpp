/*
 * Checks the text helpers of StringUtil against expected values from three sources: a table file,
 * cases written out in the tests, and a slow decoder coded here for comparison. The table rows
 * hold most of their text as hex, so that tabs, commas, line ends and arbitrary bytes survive the
 * line-by-line, tab-separated reading done by Split and FromHex. The written-out cases mostly pin
 * failures and limits: messages, error positions, clamping and buffer bounds. UTF-8 decoding
 * reports failure in two ways, by an exception and by an error record, and both are tested on
 * their own and against each other. The tests share no state, so they can run in any order.
 */
#include "tradeagent-api/StringUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace {

using kxl::ErrorInfo;
using kxl::StringUtil;
using kxl::VodavoZeverConstants;

// Takes two digits at a time, so "e38182" becomes three bytes and an empty text stays empty. A
// single digit left at the end is dropped by the i + 1 test; a pair that does not start with a hex
// digit makes std::stoi throw.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Keeps empty fields in the middle and at the end, so column numbers stay fixed. An empty text
// gives no field at all, not one empty field; the utf8 and split rows below depend on that.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, separator)) {
        fields.push_back(field);
    }
    // std::getline reports nothing after a final separator: "a,b," gives only "a" and "b" in the
    // loop, and the empty third field is added here. Without it a row whose last column is empty
    // would come out one column short.
    if (!text.empty() && text.back() == separator) {
        fields.emplace_back();
    }
    return fields;
}

// Every case of the table shared with Python (gen_stringutil_cases.py).
TEST(StringUtil, AgreesWithPythonOnTheSharedTable) {
    // KX_SOURCE_DIR has to be defined by the build as a string literal, since it is joined to the
    // path by literal concatenation.
    std::ifstream in(KX_SOURCE_DIR "/tests/data/stringutil_cases.txt");
    ASSERT_TRUE(in);
    // Counts the rows of each kind, so that the check after the loop can tell a kind that passed
    // from one that never occurred.
    std::map<std::string, int> seen;
    std::string line;
    while (std::getline(in, line)) {
        const auto f = Split(line, '\t');
        // Every row has at least its kind, its input in hex and one expected column; the assertion
        // protects f[0] to f[2]. The meaning of the later columns depends on the kind.
        ASSERT_GE(f.size(), 3u) << line;
        const std::string& kind = f[0];
        const std::string input = FromHex(f[1]);
        ++seen[kind];
        if (kind == "url") {
            EXPECT_EQ(StringUtil::urlEncode(input.data(), input.size()), FromHex(f[2])) << line;
            // The expected encoding, not the one just computed, is decoded back, so a fault in the
            // encoder cannot hide one in the decoder.
            const std::string encoded = FromHex(f[2]);
            ErrorInfo error;
            EXPECT_EQ(StringUtil::urlDecode(encoded.data(), encoded.size(), &error), input);
            EXPECT_FALSE(error.hasError()) << line;
        } else if (kind == "b64") {
            // A b64 row has five columns: the kind, the input, then the results of the plain form,
            // the URL form and the form with the last argument true.
            EXPECT_EQ(StringUtil::base64Encode(input.data(), input.size(), false), FromHex(f[2]));
            EXPECT_EQ(StringUtil::base64UrlEncode(input.data(), input.size()), FromHex(f[3]));
            EXPECT_EQ(StringUtil::base64Encode(input.data(), input.size(), true), FromHex(f[4]))
                << "length " << input.size();
        } else if (kind == "hex") {
            EXPECT_EQ(StringUtil::toHexString(input.data(), input.size()), FromHex(f[2]));
        } else if (kind == "utf8") {
            // Two throwing decoders walk the same input in step and must give the same code
            // points. Both write to length, so the value used below is the one from nextUtf8Char4.
            std::vector<int32_t> decoded;
            std::vector<int32_t> decoded4;
            for (size_t pos = 0; pos < input.size();) {
                size_t length = 0;
                decoded.push_back(
                    StringUtil::nextUtf8Char(input.data(), input.size(), pos, &length));
                decoded4.push_back(
                    StringUtil::nextUtf8Char4(input.data(), input.size(), pos, &length));
                int32_t codePoint = -1;
                ErrorInfo error;
                // This form takes a pointer to the remaining bytes instead of a position, and
                // returns the byte count instead of storing it.
                EXPECT_EQ(StringUtil::nextUtf8Char(input.data() + pos, input.size() - pos,
                                                   &codePoint, &error),
                          static_cast<int32_t>(length));
                EXPECT_EQ(codePoint, decoded.back());
                // Six bytes hold the longest form utf8Encode writes. Encoding the code point again
                // must give back the very bytes read, so a utf8 row may hold only shortest forms:
                // C0 AF would decode to 0x2F, which encodes to one byte, not two.
                char buffer[6];
                ASSERT_EQ(StringUtil::utf8Encode(buffer, sizeof buffer, codePoint), length);
                EXPECT_EQ(std::string(buffer, length), input.substr(pos, length));
                pos += length;
            }
            std::vector<int32_t> expected;
            // The expected code points are hex numbers separated by commas. An empty column yields
            // none, which is right for an empty input.
            for (const auto& hex : Split(f[2], ',')) {
                if (!hex.empty()) {
                    expected.push_back(static_cast<int32_t>(std::stol(hex, nullptr, 16)));
                }
            }
            EXPECT_EQ(decoded, expected) << line;
            EXPECT_EQ(decoded4, expected) << line;
            // Starts at a wrong value, so that a call which fails to store the byte count is
            // noticed even for an empty input.
            size_t bytes = 99;
            EXPECT_EQ(StringUtil::countUtf8Char(input.data(), input.size(), &bytes),
                      expected.size());
            EXPECT_EQ(bytes, input.size());
        } else if (kind == "split") {
            std::vector<std::string> expected;
            // Each expected piece is hex on its own, so a piece may itself contain a comma. The
            // fourth column may be absent, which counts as empty.
            for (const auto& piece : Split(f.size() > 3 ? f[3] : "", ',')) {
                expected.push_back(FromHex(piece));
            }
            // Split returns no field for an empty column, while StringUtil::split is expected to
            // return one empty piece for it.
            if (expected.empty()) {
                expected.emplace_back();
            }
            EXPECT_EQ(StringUtil::split(input, FromHex(f[2])), expected) << line;
        } else if (kind == "trim") {
            std::string text = input;
            // trim changes its argument in place and returns a reference to that same string,
            // hence the comparison of addresses.
            EXPECT_EQ(&StringUtil::trim(text), &text);
            EXPECT_EQ(text, FromHex(f[2])) << line;
        } else if (kind == "pad") {
            // The columns after the input are the pad character in hex, the width in decimal, the
            // left-padded and right-padded fields in hex, and the return value, which is the same
            // for both sides. The exact count protects the reads up to f[6].
            ASSERT_EQ(f.size(), 7u) << line;
            const char pad = FromHex(f[2])[0];
            const int32_t width = std::stoi(f[3]);
            const int32_t result = std::stoi(f[6]);
            for (const bool left : {true, false}) {
                // The field starts at offset 2 of a buffer four bytes larger than the width, which
                // leaves two '#' on each side. They must survive: "12" padded on the left with '0'
                // to width 4 gives "##0012##".
                std::string buffer(width + 4, '#');
                ErrorInfo error;
                const int32_t got = left ? StringUtil::leftPadString(buffer.data(), buffer.size(),
                                                                     2, input, pad, width, &error)
                                         : StringUtil::rightPadString(buffer.data(), buffer.size(),
                                                                      2, input, pad, width, &error);
                EXPECT_EQ(got, result) << line;
                EXPECT_EQ(buffer, "##" + FromHex(left ? f[4] : f[5]) + "##") << line;
                EXPECT_FALSE(error.hasError());
            }
        } else if (kind == "bool") {
            EXPECT_EQ(StringUtil::parseBooleanValue(input.c_str()), f[2] == "1") << line;
        } else {
            ADD_FAILURE() << "unknown case " << kind;
        }
    }
    // Without this a table that lost all rows of one kind would still pass. Looking up a missing
    // kind inserts a count of 0, which fails the check.
    for (const char* kind : {"url", "b64", "hex", "utf8", "split", "trim", "pad", "bool"}) {
        EXPECT_GT(seen[kind], 0) << kind;
    }
}

TEST(StringUtil, UrlDecodeFailures) {
    struct Case {
        const char* text;
        const char* decoded;
        const char* message;  // empty: no error
    };
    // Decoding stops at the first broken escape and returns what came before it. The position
    // counts bytes of the encoded text: in "ab%41%" the last '%' is at 5, although only three
    // characters, "abA", have been decoded.
    const Case cases[] = {
        {"a+b%2C", "a b,", ""},
        {"%4", "", "invalid text for URL encoding(too few bytes), near position 0"},
        {"ab%41%", "abA", "invalid text for URL encoding(too few bytes), near position 5"},
        {"ab%4", "ab", "invalid text for URL encoding(too few bytes), near position 2"},
        {"%G1x", "", "invalid text for URL encoding, near position 0"},
        {"x%1g", "x", "invalid text for URL encoding, near position 1"},
        {"%e3%81%82", "あ", ""},
    };
    for (const auto& c : cases) {
        ErrorInfo error;
        // Set before the call to show that a failure fills in code, domain and message but leaves
        // the component code alone.
        error.setComponentCode(5);
        EXPECT_EQ(StringUtil::urlDecode(c.text, std::strlen(c.text), &error), c.decoded) << c.text;
        EXPECT_EQ(error.getErrorMessage(), c.message) << c.text;
        if (*c.message != '\0') {
            EXPECT_EQ(error.getErrorCode(), VodavoZeverConstants::ERR_InvalidDataOfEncoding);
            EXPECT_EQ(error.getDomain(), VodavoZeverConstants::ErrorDomain_VodavoZever);
            EXPECT_EQ(error.getComponentCode(), 5);
        }
    }
    // The error record is optional: with a null pointer the text decoded before the broken escape
    // is still returned.
    EXPECT_EQ(StringUtil::urlDecode("ab%", 3, nullptr), "ab");
    // Only length bytes are read.
    EXPECT_EQ(StringUtil::urlDecode("%41%42", 3, nullptr), "A");
}

// Random texts of plain runs of every length, '+', escapes and broken escapes, decoded against a
// byte-by-byte decoding written out here: the same text, and the same error position.
TEST(StringUtil, UrlDecodeAgreesWithADecodingByteByByte) {
    // Entry 0 only stands for a run of random length and letter. Whether "%" or "%4" is broken
    // depends on the piece after it: "%4" before a run of 'a' becomes the valid escape "%4a",
    // before "Zz09" it has a bad digit, and at the end of the text it has too few bytes.
    const std::string pieces[] = {"a", "Zz09", "+",   "%09",  "%2C",     "%e3%81%82",
                                  "%", "%4",   "%G1", "-._~", "\x80\xFF"};
    // The fixed seed makes a failing round repeat with the same build.
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 24);
        for (int k = 0; k < count; ++k) {
            const std::size_t which = random() % std::size(pieces);
            // Plain runs of any length cross the eight-byte steps at every offset.
            text += which == 0 ? std::string(random() % 20, static_cast<char>('a' + random() % 26))
                               : pieces[which];
        }
        std::string expected;
        std::string message;
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] == '+') {
                expected += ' ';
                ++i;
            } else if (text[i] != '%') {
                expected += text[i++];
            } else if (i + 2 >= text.size()) {
                // The length is tested before the digits, because the digit test reads text[i +
                // 2]. For "ab%4" the '%' is at 2 and 2 + 2 >= 4, so bytes are missing; for "%41" 0
                // + 2 < 3, so the escape is complete.
                message = "invalid text for URL encoding(too few bytes), near position " +
                          std::to_string(i);
                break;
            } else if (!std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                       !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                message = "invalid text for URL encoding, near position " + std::to_string(i);
                break;
            } else {
                // std::stoi alone would not do as a check: it reads "1g" as 1 and stops. Both
                // characters are known to be hex digits here.
                expected += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 3;
            }
        }
        ErrorInfo error;
        ASSERT_EQ(StringUtil::urlDecode(text.data(), text.size(), &error), expected) << text;
        ASSERT_EQ(error.getErrorMessage(), message) << text;
    }
}

// Runs a throwing decoder and returns the message it threw ("" when it did not throw).
template <typename F>
std::string ThrownMessage(F&& decode) {
    // Only XParsingError is caught; any other exception leaves this function and fails the test
    // that called it.
    try {
        decode();
    } catch (const StringUtil::XParsingError& e) {
        // A std::string must not be built from a null pointer, and "(null)" keeps a throw without
        // a message apart from no throw at all.
        return e.getErrorMessage() ? e.getErrorMessage() : "(null)";
    }
    return "";
}

TEST(StringUtil, ThrowingDecodersRefuseBadInput) {
    struct Case {
        std::string bytes;
        size_t position;
        const char* validating;     // message of nextUtf8Char
        const char* nonValidating;  // message of nextUtf8Char4
    };
    const std::string p0 = "invalid message data near position 0: ";
    const std::string p1 = "invalid message data near position 1: ";
    // In the rows with an empty last column, a byte after the lead is no continuation byte: 28
    // after C3, and 41 at the end of the six-byte form. nextUtf8Char refuses them, while
    // nextUtf8Char4 must not throw. Missing bytes and impossible lead bytes are refused by both.
    const Case cases[] = {
        {"\xE3\x81", 0, "no enough bytes(at least 3 bytes expected)",
         "no enough bytes(at least 3 bytes expected)"},
        {"\xC3\x28", 0, "invalid UTF-8 2-byte sequence", ""},
        {"a\x80", 1, "unable to decide UTF-8 character length",
         "unable to decide UTF-8 character length"},
        {"\xFF", 0, "unable to decide UTF-8 character length",
         "unable to decide UTF-8 character length"},
        {"\xF8\x88\x80\x80", 0, "no enough bytes(at least 5 bytes expected)",
         "no enough bytes(at least 5 bytes expected)"},
        {"\xFC\x84\x80\x80\x80\x41", 0, "invalid UTF-8 6-byte sequence", ""},
        {"a\xF0\x9F\x98", 1, "no enough bytes(at least 4 bytes expected)",
         "no enough bytes(at least 4 bytes expected)"},
    };
    for (const auto& c : cases) {
        const std::string prefix = c.position == 0 ? p0 : p1;
        size_t length = 77;
        EXPECT_EQ(ThrownMessage([&] {
                      StringUtil::nextUtf8Char(c.bytes.data(), c.bytes.size(), c.position, &length);
                  }),
                  prefix + c.validating);
        EXPECT_EQ(ThrownMessage([&] {
                      StringUtil::nextUtf8Char4(c.bytes.data(), c.bytes.size(), c.position,
                                                &length);
                  }),
                  *c.nonValidating ? prefix + c.nonValidating : "");
    }
    // Over-long forms, surrogates and 5- and 6-byte forms decode without complaint.
    size_t length = 0;
    // The values follow from the payload bits. C0 AF gives 0 and 0x2F; ED A0 80 gives 0xD000 +
    // 0x800 = 0xD800; FD with five BF bytes gives 1 + 30 one bits, which is 0x7FFFFFFF.
    EXPECT_EQ(StringUtil::nextUtf8Char("\xC0\xAF", 2, 0, &length), 0x2F);
    EXPECT_EQ(StringUtil::nextUtf8Char("\xED\xA0\x80", 3, 0, &length), 0xD800);
    EXPECT_EQ(StringUtil::nextUtf8Char("\xFD\xBF\xBF\xBF\xBF\xBF", 6, 0, &length), 0x7FFFFFFF);
    EXPECT_EQ(length, 6u);
    // At or past the end: 0, length untouched.
    length = 55;
    EXPECT_EQ(StringUtil::nextUtf8Char("ab", 2, 2, &length), 0);
    EXPECT_EQ(StringUtil::nextUtf8Char4("ab", 2, 9, &length), 0);
    EXPECT_EQ(length, 55u);

    size_t bytes = 0;
    // The position in the message is that of the lead byte, 2, not that of the end of the text
    // where the third byte is missing.
    EXPECT_EQ(ThrownMessage([&] { StringUtil::countUtf8Char("ab\xE3\x81", 4, &bytes); }),
              "invalid message data near position 2: no enough bytes(at least 3 bytes expected)");
    EXPECT_EQ(StringUtil::countUtf8Char("\xC0\xAF", 2, &bytes), 1u);  // an over-long form counts
    EXPECT_EQ(StringUtil::countUtf8Char("", 0, &bytes), 0u);
    EXPECT_EQ(bytes, 0u);

    // A default-made error has a null message, the case ThrownMessage allows for. Copying and
    // assigning must carry the text along.
    StringUtil::XParsingError none;
    EXPECT_EQ(none.getErrorMessage(), nullptr);
    StringUtil::XParsingError copy = StringUtil::XParsingError("x");
    none = copy;
    EXPECT_STREQ(none.getErrorMessage(), "x");
}

TEST(StringUtil, ErrorRecordDecoder) {
    struct Case {
        std::string bytes;
        int32_t result;
        int32_t codePoint;
        const char* message;
    };
    // The result is the number of bytes used, 0 for an empty text and -1 for a failure; the code
    // point is stored only when a character was read. For E3 81 82 that is 0x3000 + 0x40 + 0x02 =
    // 0x3042. Unlike the throwing decoder, this form does not take F8 as the lead of a five-byte
    // character but calls the byte invalid.
    const Case cases[] = {
        {"", 0, -1, ""},
        {"A", 1, 0x41, ""},
        // A continuation byte cannot lead (it used to be read as a two-byte lead).
        {"\x80\x80", -1, -1, "invalid utf-8 character sequence: byte 0 is invalid"},
        {"\xBF\x80\x80", -1, -1, "invalid utf-8 character sequence: byte 0 is invalid"},
        {"\x80", -1, -1, "invalid utf-8 character sequence: byte 0 is invalid"},
        {"\xE3\x81\x82", 3, 0x3042, ""},
        {"\xF0\x9F\x98\x80", 4, 0x1F600, ""},
        {"\xC3", -1, -1, "invalid utf-8 character sequence: number of bytes is too small( < 2)"},
        {"\xC3\x28", -1, -1, "invalid utf-8 character sequence: byte 1 is invalid"},
        {"\xE3\x81", -1, -1, "invalid utf-8 character sequence: number of bytes is too small(<3)"},
        {"\xE3\x81\x28", -1, -1, "invalid utf-8 character sequence: byte 2 is invalid"},
        {"\xF0\x9F\x98", -1, -1,
         "invalid utf-8 character sequence: number of bytes is too small(<4)"},
        {"\xF8\x80\x80\x80", -1, -1, "invalid utf-8 character sequence: byte 0 or 3 is invalid"},
        {"\xF0\x9F\x98\x28", -1, -1, "invalid utf-8 character sequence: byte 0 or 3 is invalid"},
    };
    for (const auto& c : cases) {
        // Starts at -1, the value the table expects wherever nothing may be stored.
        int32_t codePoint = -1;
        ErrorInfo error;
        EXPECT_EQ(StringUtil::nextUtf8Char(c.bytes.data(), c.bytes.size(), &codePoint, &error),
                  c.result);
        EXPECT_EQ(codePoint, c.codePoint);
        EXPECT_EQ(error.getErrorMessage(), c.message);
        if (c.result < 0) {
            EXPECT_EQ(error.getErrorCode(), VodavoZeverConstants::ERR_InvalidDataOfEncoding);
        }
        // The zero-terminated form agrees (for texts without an embedded zero).
        ErrorInfo error2;
        int32_t codePoint2 = -1;
        // This form gets no length, so the bytes must end in a zero, which c_str() supplies. Only
        // the result and the code point are compared, not the message.
        EXPECT_EQ(StringUtil::nextUtf8Char(c.bytes.c_str(), &codePoint2, &error2), c.result);
        EXPECT_EQ(codePoint2, c.codePoint);
    }
}

// Every lead byte the throwing decoder refuses is refused by the error-record form too (a
// continuation byte used to pass there as a two-byte lead). Each lead is followed by enough
// continuation bytes for any form.
TEST(StringUtil, ErrorRecordDecoderRefusesTheLeadBytesTheThrowingOneRefuses) {
    // The counter is an int because an 8-bit unsigned one would wrap after 0xFF and never end the
    // loop.
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        const std::string bytes = std::string(1, static_cast<char>(lead)) + "\x80\x80\x80\x80\x80";
        size_t length = 0;
        const bool thrown = !ThrownMessage([&] {
                                 StringUtil::nextUtf8Char(bytes.data(), bytes.size(), 0, &length);
                             }).empty();
        // The comparison runs one way only. The error-record form may refuse more: F8 leads a
        // five-byte character for the throwing decoder, but is invalid for the other.
        if (!thrown) {
            continue;
        }
        ErrorInfo error;
        int32_t codePoint = -1;
        EXPECT_EQ(StringUtil::nextUtf8Char(bytes.data(), bytes.size(), &codePoint, &error), -1)
            << "lead " << lead;
        EXPECT_EQ(codePoint, -1) << "lead " << lead;
        EXPECT_EQ(error.getErrorCode(), VodavoZeverConstants::ERR_InvalidDataOfEncoding)
            << "lead " << lead;
    }
}

TEST(StringUtil, TextHelpers) {
    EXPECT_TRUE(StringUtil::startsWith(std::string("#x"), std::string("#")));
    EXPECT_FALSE(StringUtil::startsWith(std::string("x#"), std::string("#")));
    EXPECT_FALSE(StringUtil::startsWith(std::string(""), std::string("#")));
    EXPECT_TRUE(StringUtil::startsWith("abc", ""));
    EXPECT_TRUE(StringUtil::startsWith("abc", "ab"));
    EXPECT_FALSE(StringUtil::startsWith("a", "ab"));
    // The third argument limits the comparison to the first bytes of the prefix: with 2 only "ab"
    // counts, with 3 the 'X' does too. endsWith below likewise uses the first n bytes of its
    // suffix, so "bcX" with 2 means "bc".
    EXPECT_TRUE(StringUtil::startsWith("abc", "abX", 2));
    EXPECT_FALSE(StringUtil::startsWith("abc", "abX", 3));
    EXPECT_TRUE(StringUtil::endsWith("abc", "bc"));
    EXPECT_TRUE(StringUtil::endsWith("abc", ""));
    EXPECT_FALSE(StringUtil::endsWith("bc", "abc"));
    EXPECT_TRUE(StringUtil::endsWith("abc", "bcX", 2));
    EXPECT_FALSE(StringUtil::endsWith("abc", "c", 2));  // the suffix is shorter than n
    EXPECT_FALSE(StringUtil::endsWith("abc", "abcd", 4));

    // find steps by character: the tail bytes of 円 (E5 86 86) are not a match for ㆆ's tail.
    const std::string text = "円,円";
    // Positions are bytes, not characters: 円 fills bytes 0 to 2, the comma is at 3 and the second
    // 円 starts at 4.
    EXPECT_EQ(StringUtil::find(text, ","), 3u);
    EXPECT_EQ(StringUtil::find(text, 4, "円"), 4u);
    EXPECT_EQ(StringUtil::find(text, "\x86\x86"), StringUtil::NPOS);
    EXPECT_EQ(StringUtil::find(text, 99, ","), StringUtil::NPOS);

    // The second number is a length, cut to what is left. A start beyond the end gives an empty
    // text, where std::string::substr would throw.
    EXPECT_EQ(StringUtil::subString("abcdef", 2, 3), "cde");
    EXPECT_EQ(StringUtil::subString("abcdef", 2, StringUtil::NPOS), "cdef");
    EXPECT_EQ(StringUtil::subString("abcdef", 4, 100), "ef");
    EXPECT_EQ(StringUtil::subString("abcdef", 100, 1), "");
    EXPECT_EQ(StringUtil::stringByRepeating('-', 3), "---");

    // 2.25 is exact in binary, so rounding to one decimal is a tie that goes to the even digit,
    // 2.2, which is then filled with zeros to width 5.
    EXPECT_EQ(StringUtil::format("%s-%05.1f-%x", "a", 2.25, 255), "a-002.2-ff");
    // Long output must come back whole, not cut at the size of some fixed buffer.
    EXPECT_EQ(StringUtil::format("%s", std::string(5000, 'x').c_str()).size(), 5000u);
}

TEST(StringUtil, Numbers) {
    EXPECT_EQ(StringUtil::toString(-5), "-5");
    EXPECT_EQ(StringUtil::toString(4000000000u), "4000000000");
    // The smallest value has no positive counterpart in 64 bits, so a conversion that simply
    // negates it would overflow.
    EXPECT_EQ(StringUtil::toString(static_cast<long long>(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(StringUtil::toString(static_cast<unsigned long long>(UINT64_MAX)),
              "18446744073709551615");
    // Taking the address works because the bool overload returns a reference; both calls must
    // refer to the same string object.
    EXPECT_EQ(&StringUtil::toString(true), &StringUtil::toString(true));
    EXPECT_EQ(StringUtil::toString(false), "false");

    // Leading blanks are skipped and reading stops at the first character that does not fit. A
    // text without digits gives 0, so the result alone does not tell it from "0".
    EXPECT_EQ(StringUtil::parseInt("  42abc"), 42);
    EXPECT_EQ(StringUtil::parseInt("abc"), 0);
    EXPECT_EQ(StringUtil::parseInt("99999999999999999999"), INT32_MAX);  // clamped, no overflow
    // The value would fit in a 64-bit long, yet parseLong clamps to the 32-bit range.
    EXPECT_EQ(StringUtil::parseLong("-99999999999"), INT32_MIN);
    // errno is made dirty first to show that parseLongLong clears it; the C library does not do so
    // itself. A caller can thus read ERANGE after the call as meaning that this very value was
    // clamped.
    errno = ERANGE;
    EXPECT_EQ(StringUtil::parseLongLong("0x1F", 0), 31);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(StringUtil::parseLongLong("777", 8), 511);
    EXPECT_EQ(StringUtil::parseLongLong("99999999999999999999", 10), INT64_MAX);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_DOUBLE_EQ(StringUtil::parseDouble(" 1.25e2x"), 125.0);
    EXPECT_EQ(StringUtil::parseDouble("x"), 0.0);
}

TEST(StringUtil, Surrogates) {
    int32_t high = 0;
    int32_t low = 0;
    // 0x1F600 - 0x10000 = 0xF600. Its upper ten bits, 0x3D, are added to 0xD800, and its lower
    // ten, 0x200, to 0xDC00.
    StringUtil::codePointToSurrogatesPair(0x1F600, &high, &low);
    EXPECT_EQ(high, 0xD83D);
    EXPECT_EQ(low, 0xDE00);
    EXPECT_TRUE(StringUtil::isHighSurrogate(high));
    EXPECT_TRUE(StringUtil::isLowSurrogate(low));
    EXPECT_FALSE(StringUtil::isHighSurrogate(low));
    EXPECT_EQ(StringUtil::surrogatesPairToCodePoint(high, low), 0x1F600);
    // No range checks, and no overflow on absurd values.
    (void)StringUtil::surrogatesPairToCodePoint(INT32_MAX, INT32_MAX);
    StringUtil::codePointToSurrogatesPair(INT32_MIN, &high, &low);

    char buffer[6];
    // utf8Encode returns 0 when the character does not fit or is negative. 0x1F600 needs four
    // bytes, so a size of 3 is refused and 4 is just enough.
    EXPECT_EQ(StringUtil::utf8Encode(buffer, 3, 0x1F600), 0u);
    EXPECT_EQ(StringUtil::utf8Encode(buffer, 4, 0x1F600), 4u);
    EXPECT_EQ(StringUtil::utf8Encode(buffer, 6, 0x7FFFFFFF), 6u);
    EXPECT_EQ(std::string(buffer, 6), "\xFD\xBF\xBF\xBF\xBF\xBF");
    EXPECT_EQ(StringUtil::utf8Encode(buffer, 6, -1), 0u);
}

TEST(StringUtil, PaddingRefusesFieldsOutsideTheBuffer) {
    struct Case {
        int32_t offset;
        int32_t fieldLength;
    };
    // The negative cases would wrap to a small unsigned sum and write before the buffer.
    const Case cases[] = {{125, 4}, {0, 129}, {-4, 4}, {4, -4}, {INT32_MAX, INT32_MAX}};
    // {125, 4} ends at 129, one past the buffer. {-4, 4} sums to 0, so testing the sum alone would
    // let it through, and two INT32_MAX overflow a 32-bit sum. Offset, length and sum therefore
    // each matter.
    for (const auto& c : cases) {
        char buffer[128];
        // The fill shows that a refused call writes nothing, not even the part of the field that
        // would fit.
        std::memset(buffer, '#', sizeof buffer);
        for (const bool left : {true, false}) {
            ErrorInfo error;
            const int32_t result =
                left ? StringUtil::leftPadString(buffer, sizeof buffer, c.offset, "12", '0',
                                                 c.fieldLength, &error)
                     : StringUtil::rightPadString(buffer, sizeof buffer, c.offset, "12", '0',
                                                  c.fieldLength, &error);
            EXPECT_EQ(result, 0);
            EXPECT_EQ(error.getErrorCode(), VodavoZeverConstants::ERR_InvalidMessageSize);
            EXPECT_EQ(error.getErrorMessage(),
                      std::string(left ? "leftPadString" : "rightPadString") +
                          ": offset + len > buf.length");
        }
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(128, '#'));
    }
    char buffer[4];
    // The result is the field length less the text length: 4 - 2 = 2 characters of padding here,
    // and 4 - 6 = -2 below, where the last two characters are cut off. The field fills the whole
    // buffer without a closing zero, so the string is built with an explicit length.
    EXPECT_EQ(StringUtil::leftPadString(buffer, 4, 0, "12", '0', 4, nullptr), 2);
    EXPECT_EQ(std::string(buffer, 4), "0012");
    EXPECT_EQ(StringUtil::rightPadString(buffer, 4, 0, "123456", ' ', 4, nullptr), -2);
    EXPECT_EQ(std::string(buffer, 4), "1234");
}

}  // namespace
