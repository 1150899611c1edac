#pragma once
// The receive buffer of the chart feed and the cutting of its byte stream into messages.
//
// Every feed message starts with its total length as four decimal digits. The framer holds the
// bytes read so far; scan() finds how many of them form whole messages, and take() hands those
// over as one chunk while a partial message stays behind for the next read. A length that is not
// four digits, or is below the 7 bytes of length and type, is a framing error: the stream cannot
// be resynchronised. During a proxy handshake the framer instead waits for the end of the
// proxy's HTTP reply header.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kxl {

// An owned byte block with a capacity and a used length.
struct FeedBytes {
    std::unique_ptr<uint8_t[]> data;
    std::size_t capacity = 0;
    std::size_t size = 0;
};

class FeedFramer {
public:
    static constexpr std::size_t kInitialCapacity = 4096;
    // The shortest message: four digits of length and three of type.
    static constexpr int32_t kMinimumMessageSize = 7;
    // An HTTP reply header longer than this is not a proxy's answer.
    static constexpr std::size_t kMaxProxyReplySize = 8192;

    enum class ScanResult {
        NeedMore,     // no whole message (or reply header) yet
        Chunk,        // chunkSize bytes of whole messages (or one reply header) are ready
        BadLength,    // the length field at badOffset is unusable; badLength is its value
        ReplyTooLong  // no end of the proxy's reply header within kMaxProxyReplySize bytes
    };
    struct Scan {
        ScanResult result = ScanResult::NeedMore;
        std::size_t chunkSize = 0;
        int32_t badLength = 0;
    };

    FeedFramer();

    // Free space at the end of the buffer, at least `minimum` bytes: a full buffer is replaced by
    // one of twice the capacity holding the same bytes.
    uint8_t* freeSpace(std::size_t minimum, std::size_t* available);
    void commit(std::size_t count) { buffer_.size += count; }
    std::size_t used() const { return buffer_.size; }
    const uint8_t* data() const { return buffer_.data.get(); }
    void clear() { buffer_.size = 0; }

    // Whole messages at the start of the buffer.
    Scan scanMessages() const;
    // The proxy's reply header ("...\r\n\r\n") at the start of the buffer.
    Scan scanProxyReply() const;

    // Moves the first `count` bytes into `chunk` (its old storage is reused by the buffer); the
    // bytes after them move to the start of the buffer.
    void take(std::size_t count, FeedBytes& chunk);

    // The value of a length field: its four digits, or -1 when they are not all digits.
    static int32_t readLength(const uint8_t* field);

    // Bytes moved by grow() and take() since construction.
    uint64_t bytesCopied() const { return bytesCopied_; }

private:
    FeedBytes buffer_;
    uint64_t bytesCopied_ = 0;
};

}  // namespace kxl
