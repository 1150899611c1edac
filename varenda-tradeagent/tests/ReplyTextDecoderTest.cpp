// Reply bodies kept as they arrive: the decoded text, cut anywhere, must equal what the
// one-piece decoder gives, errors included; the buffer never holds more than its limit.

#include "transfer/ReplyTextDecoder.h"

#include <gtest/gtest.h>

#include <string>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/StringUtil.h"
#include "transfer/ReplyBuffer.h"

namespace {

struct Decoded {
    std::string text;
    bool ok = true;
    int code = 0;
    std::string message;
};

// The decoder fed in pieces cut at `cuts` (ascending offsets).
Decoded DecodeInPieces(const std::string& input, const std::vector<std::size_t>& cuts) {
    kxl::ReplyTextDecoder decoder;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        EXPECT_TRUE(decoder.append(input.data() + from, cut - from, 1 << 20));
        from = cut;
    }
    EXPECT_TRUE(decoder.append(input.data() + from, input.size() - from, 1 << 20));
    kxl::ErrorInfo error;
    Decoded d;
    d.ok = decoder.finish(&error);
    d.code = error.getErrorCode();
    d.message = error.getErrorMessage();
    if (d.ok) {
        d.text.assign(decoder.size() != 0 ? decoder.data() : "", decoder.size());
    }
    return d;
}

Decoded DecodeWhole(const std::string& input) {
    kxl::ErrorInfo error;
    Decoded d;
    d.text = kxl::StringUtil::urlDecode(input.data(), input.size(), &error);
    d.ok = !error.hasError();
    d.code = error.getErrorCode();
    d.message = error.getErrorMessage();
    if (!d.ok) {
        d.text.clear();
    }
    return d;
}

TEST(ReplyTextDecoder, PiecesCutAnywhereDecodeAsTheWholeText) {
    const std::string inputs[] = {
        "",           "plain", "a+b%09c%E3%81%82d", "%41%4a%4F+%7e",
        "end%4",       // too few bytes, the '%' at 3
        "end%",        // too few bytes
        "%G1rest",     // not hexadecimal, at 0
        "ok%4%41",     // the second '%' is not a digit of the first escape
        "a%41%zz%41",  // the first bad escape wins
        "%E3%81%82%",  // good text, then too few bytes
    };
    for (const std::string& input : inputs) {
        const Decoded whole = DecodeWhole(input);
        // Every single cut, every pair of cuts, and one byte at a time.
        std::vector<std::vector<std::size_t>> cutSets = {{}};
        for (std::size_t i = 0; i <= input.size(); ++i) {
            for (std::size_t j = i; j <= input.size(); ++j) {
                cutSets.push_back({i, j});
            }
        }
        std::vector<std::size_t> everyByte;
        for (std::size_t i = 1; i < input.size(); ++i) {
            everyByte.push_back(i);
        }
        cutSets.push_back(everyByte);
        for (const auto& cuts : cutSets) {
            const Decoded pieces = DecodeInPieces(input, cuts);
            std::string where;
            for (std::size_t c : cuts) {
                where += std::to_string(c) + " ";
            }
            ASSERT_EQ(whole.ok, pieces.ok) << "\"" << input << "\" cut at " << where;
            EXPECT_EQ(whole.text, pieces.text) << "\"" << input << "\" cut at " << where;
            EXPECT_EQ(whole.code, pieces.code) << "\"" << input << "\" cut at " << where;
            EXPECT_EQ(whole.message, pieces.message) << "\"" << input << "\" cut at " << where;
        }
    }
}

TEST(ReplyTextDecoder, RefusesTextBeyondItsLimit) {
    kxl::ReplyTextDecoder decoder;
    EXPECT_TRUE(decoder.append("%41%42", 6, 2));
    EXPECT_FALSE(decoder.append("c", 1, 2));
    EXPECT_EQ(std::string(decoder.data(), decoder.size()), "AB");
    decoder.clear();
    EXPECT_EQ(decoder.size(), 0u);
    EXPECT_TRUE(decoder.finish(nullptr));
}

TEST(ReplyBuffer, KeepsEveryByteUpToItsLimitAndNoneBeyond) {
    constexpr std::size_t kLimit = 100000;
    kxl::ReplyBuffer buffer;
    std::string expected;
    for (std::size_t n = 1; expected.size() + n <= kLimit; n += 97) {
        const std::string piece(n, static_cast<char>('a' + n % 26));
        ASSERT_TRUE(buffer.append(piece.data(), piece.size(), kLimit)) << expected.size();
        expected += piece;
        ASSERT_LE(buffer.capacity(), kLimit);
    }
    const std::size_t room = kLimit - expected.size();
    const std::string tooMuch(room + 1, 'z');
    EXPECT_FALSE(buffer.append(tooMuch.data(), tooMuch.size(), kLimit));
    EXPECT_TRUE(buffer.append(tooMuch.data(), room, kLimit));
    expected.append(room, 'z');
    EXPECT_FALSE(buffer.append("!", 1, kLimit));
    ASSERT_EQ(buffer.size(), kLimit);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), expected);
    buffer.clear();
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.data(), nullptr);
}

}  // namespace
