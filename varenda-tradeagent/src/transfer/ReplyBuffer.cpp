/*
 * Collects chunks into one growing heap block; a refused append leaves the earlier bytes as they
 * were.
 */
#include "transfer/ReplyBuffer.h"

#include <algorithm>
#include <cstring>

namespace kxl {

namespace {
constexpr std::size_t kFirstCapacity = 4096;
}  // namespace

bool ReplyBuffer::append(const char* bytes, std::size_t size, std::size_t limit) {
    // Subtracting avoids overflow in size_ + size. With limit 100 and 60 bytes held, a chunk of 50
    // fails because 60 > 50.
    if (size > limit || size_ > limit - size) {
        return false;
    }
    const std::size_t needed = size_ + size;
    if (needed > capacity_) {
        // With limit 10000 and small chunks the capacity goes 4096, 8192, 10000: 8192 is over half
        // the limit, so it is not doubled.
        const std::size_t doubled = capacity_ > limit / 2 ? limit : capacity_ * 2;
        const std::size_t capacity = std::max({needed, doubled, std::min(kFirstCapacity, limit)});
        char* grown = static_cast<char*>(std::realloc(bytes_.get(), capacity));
        if (grown == nullptr) {
            return false;  // the old block is still ours
        }
        // realloc has already disposed of the old block, so reset without this release would free
        // it twice.
        static_cast<void>(bytes_.release());
        bytes_.reset(grown);
        capacity_ = capacity;
    }
    if (size != 0) {
        std::memcpy(bytes_.get() + size_, bytes, size);
    }
    size_ = needed;
    return true;
}

void ReplyBuffer::clear() {
    bytes_.reset();
    size_ = 0;
    capacity_ = 0;
}

}  // namespace kxl
