/*
 * Exercises how a byte stream is cut into length-prefixed feed messages and how a proxy reply is
 * split off in front of them. framedMessage() builds the input, and frame() plays the reading
 * side: ask for space, copy a piece in, commit it, scan, then take the chunk that the scan
 * reported. Comparing the chunks with the input shows lost, repeated or reordered bytes. Tests
 * that need the counters or the proxy scan drive a framer directly, in the same order of calls.
 */
#include "chart/FeedFramer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using kxl::FeedFramer;

// The four-digit length counts the whole message, itself and the closing newline included: size 9
// with "HEL" gives "0009HEL." and the newline. With a three-letter type, size must be at least 8,
// or resize() cuts into the type, and at most 9999, or a fifth digit shifts it.
std::string framedMessage(const std::string& type, size_t size) {
    char length[8];
    std::snprintf(length, sizeof length, "%04zu", size);
    std::string m = std::string(length) + type;
    m.resize(size - 1, '.');
    return m + "\n";
}

// Feeds the stream in the given pieces and returns the messages as the framer hands them over,
// each chunk as one string; stops at a framing error ("!<length>").
std::vector<std::string> frame(const std::string& stream, const std::vector<size_t>& pieces) {
    FeedFramer framer;
    std::vector<std::string> chunks;
    size_t at = 0;
    for (size_t piece : pieces) {
        // The copy relies on freeSpace() giving room for the whole piece asked for; available is
        // filled in but not consulted.
        size_t available = 0;
        uint8_t* space = framer.freeSpace(piece, &available);
        std::memcpy(space, stream.data() + at, piece);
        framer.commit(piece);
        at += piece;
        const FeedFramer::Scan scan = framer.scanMessages();
        if (scan.result == FeedFramer::ScanResult::BadLength) {
            chunks.push_back("!" + std::to_string(scan.badLength));
            return chunks;
        }
        if (scan.result == FeedFramer::ScanResult::Chunk) {
            kxl::FeedBytes chunk;
            framer.take(scan.chunkSize, chunk);
            chunks.emplace_back(reinterpret_cast<const char*>(chunk.data.get()), chunk.size);
            // A framing error right behind good messages shows on the next scan.
            const FeedFramer::Scan next = framer.scanMessages();
            // Only an error is looked for here. For a good message followed by "-128", the first
            // scan yields the 128 good bytes and this one reports -1.
            if (next.result == FeedFramer::ScanResult::BadLength) {
                chunks.push_back("!" + std::to_string(next.badLength));
                return chunks;
            }
        }
    }
    return chunks;
}

// Chunk boundaries depend on how the input was split, so tests that care only about the bytes
// compare the joined text.
std::string joined(const std::vector<std::string>& chunks) {
    std::string all;
    for (const auto& c : chunks) {
        all += c;
    }
    return all;
}

TEST(FeedFramer, SplitAndCoalescedInputFrameTheSameMessages) {
    const std::string a = framedMessage("ACP", 128), b = framedMessage("211", 152),
                      c = framedMessage("HEL", 9);
    const std::string stream = a + b + c;
    const std::vector<std::vector<size_t>> splits = {
        {stream.size()},                // all in one read
        {128, 152, 9},                  // one message per read
        {1, 2, 3, 4, 5, 100, 152, 22},  // byte trickle across every boundary
        {200, 89},                      // one and a half, then the rest
    };
    for (const auto& pieces : splits) {
        const auto chunks = frame(stream, pieces);
        EXPECT_EQ(joined(chunks), stream) << "pieces " << pieces.size();
        for (const auto& chunk : chunks) {
            ASSERT_FALSE(chunk.empty());
            // A chunk of messages starts with a length digit, so a leading '!' can only be an
            // error entry made by frame().
            EXPECT_NE(chunk[0], '!');
        }
    }
    // Complete messages are handed over at once; only the partial tail waits.
    const auto chunks = frame(stream, {200, 89});
    // The first 200 bytes complete a and leave 72 bytes of b waiting; the other 89 make that 161,
    // exactly b and c (152 + 9), which come out as one chunk.
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0], a);
    EXPECT_EQ(chunks[1], b + c);
}

// A length made of digits is reported as its number, here 6 or 0, while a letter, space or minus
// sign among the four characters is reported as -1.
TEST(FeedFramer, UnusableLengthsAreFramingErrors) {
    struct Case {
        std::string stream;
        std::vector<std::string> expected;
    };
    const std::string good = framedMessage("ACP", 128);
    const Case cases[] = {
        {"0006XYZ...", {"!6"}},         {"0000", {"!0"}},
        {"abcdefgh", {"!-1"}},          {"01 8ACP....", {"!-1"}},
        {good + "-128", {good, "!-1"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frame(c.stream, {c.stream.size()}), c.expected) << c.stream.substr(0, 8);
    }
    // A length that is not yet complete is no error.
    EXPECT_TRUE(frame("012", {3}).empty());
}

TEST(FeedFramer, BufferGrowsForLongMessagesAndCopiesOnlyTails) {
    // 9999 is the largest length four digits can express. After the first 5000 bytes the message
    // is still incomplete, so the framer has to keep them and make room for the rest.
    const std::string big = framedMessage("HEL", 9999);
    const std::string small = framedMessage("ACP", 128);
    const auto chunks = frame(big + small + small, {5000, 5000, 128 + 128 - 1, 0, 1});
    EXPECT_EQ(joined(chunks), big + small + small);

    FeedFramer framer;
    const std::string whole = small + small;
    size_t available = 0;
    std::memcpy(framer.freeSpace(whole.size(), &available), whole.data(), whole.size());
    framer.commit(whole.size());
    kxl::FeedBytes chunk;
    // The scan runs first, as an argument, and covers both messages, so take() is asked for all
    // 256 bytes in the buffer.
    framer.take(framer.scanMessages().chunkSize, chunk);
    EXPECT_EQ(framer.bytesCopied(), 0u);  // a buffer of whole messages changes hands uncopied
    EXPECT_EQ(framer.used(), 0u);
}

TEST(FeedFramer, ProxyReplyEndsAtTheBlankLine) {
    FeedFramer framer;
    const std::string reply = "HTTP/1.0 200 Connection established\r\n\r\n";
    const std::string rest = framedMessage("ACP", 128);
    size_t available = 0;
    // Holding back three bytes cuts the closing "\r\n\r\n" after its first "\r", so the second
    // scan has to recognise the blank line across two commits.
    std::memcpy(framer.freeSpace(reply.size() - 3, &available), reply.data(), reply.size() - 3);
    framer.commit(reply.size() - 3);
    EXPECT_EQ(framer.scanProxyReply().result, FeedFramer::ScanResult::NeedMore);
    const std::string tail = reply.substr(reply.size() - 3) + rest;
    std::memcpy(framer.freeSpace(tail.size(), &available), tail.data(), tail.size());
    framer.commit(tail.size());
    const auto scan = framer.scanProxyReply();
    ASSERT_EQ(scan.result, FeedFramer::ScanResult::Chunk);
    EXPECT_EQ(scan.chunkSize, reply.size());
    kxl::FeedBytes chunk;
    framer.take(scan.chunkSize, chunk);
    EXPECT_EQ(framer.scanMessages().chunkSize, rest.size());  // feed data behind the reply stays

    FeedFramer endless;
    // There is no line break in this text, so one byte above the limit must end the wait instead
    // of asking for more.
    const std::string noise(FeedFramer::kMaxProxyReplySize + 1, 'x');
    std::memcpy(endless.freeSpace(noise.size(), &available), noise.data(), noise.size());
    endless.commit(noise.size());
    EXPECT_EQ(endless.scanProxyReply().result, FeedFramer::ScanResult::ReplyTooLong);
}

}  // namespace
