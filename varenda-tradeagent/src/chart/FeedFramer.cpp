/*
 * Collects the feed's bytes in one contiguous buffer and cuts it at message ends. A caller writes
 * at freeSpace, adds what arrived with commit, asks a scan how many bytes are ready and passes
 * that chunkSize to take. The scans only measure; take and clear remove bytes.
 */
#include "chart/FeedFramer.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace kxl {
namespace {

constexpr std::size_t kLengthDigits = 4;

// Drops the old contents when it replaces the block and does not touch size, so it suits only a
// buffer whose bytes are no longer needed.
void reserve(FeedBytes& bytes, std::size_t capacity) {
    if (bytes.capacity < capacity) {
        bytes.data = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        bytes.capacity = capacity;
    }
}

}  // namespace

FeedFramer::FeedFramer() {
    reserve(buffer_, kInitialCapacity);
}

uint8_t* FeedFramer::freeSpace(std::size_t minimum, std::size_t* available) {
    if (buffer_.capacity - buffer_.size < minimum) {
        std::size_t capacity = buffer_.capacity * 2;
        // With a capacity of 4096, 4000 bytes used and 200 wanted, only 96 are free, so the
        // capacity becomes 8192.
        while (capacity - buffer_.size < minimum) {
            capacity *= 2;
        }
        auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        std::memcpy(grown.get(), buffer_.data.get(), buffer_.size);
        bytesCopied_ += buffer_.size;
        buffer_.data = std::move(grown);
        buffer_.capacity = capacity;
    }
    *available = buffer_.capacity - buffer_.size;
    return buffer_.data.get() + buffer_.size;
}

int32_t FeedFramer::readLength(const uint8_t* field) {
    int32_t value = 0;
    for (std::size_t i = 0; i < kLengthDigits; ++i) {
        if (field[i] < '0' || field[i] > '9') {
            return -1;
        }
        value = value * 10 + (field[i] - '0');
    }
    return value;
}

FeedFramer::Scan FeedFramer::scanMessages() const {
    Scan scan;
    std::size_t at = 0;
    const std::size_t used = buffer_.size;
    while (used - at >= kLengthDigits) {
        const int32_t length = readLength(buffer_.data.get() + at);
        if (length < kMinimumMessageSize) {
            if (at > 0) {
                break;  // hand over the good messages first; the error shows on the next scan
            }
            scan.result = ScanResult::BadLength;
            scan.badLength = length;
            return scan;
        }
        if (used - at < static_cast<std::size_t>(length)) {
            break;
        }
        at += static_cast<std::size_t>(length);
    }
    // A partial message is not counted: with 30 bytes buffered and lengths 0012 and 0020, the
    // chunk is 12 bytes and the other 18 wait for more.
    if (at > 0) {
        scan.result = ScanResult::Chunk;
        scan.chunkSize = at;
    }
    return scan;
}

FeedFramer::Scan FeedFramer::scanProxyReply() const {
    Scan scan;
    const std::string_view text(reinterpret_cast<const char*>(buffer_.data.get()), buffer_.size);
    const std::size_t end = text.find("\r\n\r\n");
    if (end != std::string_view::npos) {
        scan.result = ScanResult::Chunk;
        scan.chunkSize = end + 4;
    } else if (buffer_.size > kMaxProxyReplySize) {
        scan.result = ScanResult::ReplyTooLong;
    }
    return scan;
}

void FeedFramer::take(std::size_t count, FeedBytes& chunk) {
    // count must not exceed used(), or rest wraps round. The swap hands the filled block over
    // without copying; only the bytes after count are copied back, into the chunk's old block if
    // that is large enough.
    std::swap(buffer_, chunk);
    const std::size_t rest = chunk.size - count;
    chunk.size = count;
    reserve(buffer_, std::max(kInitialCapacity, rest));
    if (rest > 0) {
        std::memcpy(buffer_.data.get(), chunk.data.get() + count, rest);
        bytesCopied_ += rest;
    }
    buffer_.size = rest;
}

}  // namespace kxl
