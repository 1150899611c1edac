/*
 * Keeps a growable byte buffer obtained from malloc-style allocation. Constructors, assignment and
 * appendData all end in appendData, which makes room through reserveBytes and then copies. size_
 * counts the bytes in use and capacity_ the bytes allocated, with size_ never above capacity_.
 */
#include "tradeagent-api/RawDataImpl.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace kxl {

namespace {

// The largest buffer whose size, rounded up to a multiple of 4, still fits 32 bits.
constexpr uint64_t kMaxBytes = std::numeric_limits<uint32_t>::max() & ~uint64_t{3};

}  // namespace

RawDataImpl::RawDataImpl(uint32_t capacity) {
    if (capacity > 0) {
        reserveBytes(capacity);
    }
}

RawDataImpl::RawDataImpl(const void* bytes, uint32_t count) {
    appendData(bytes, count);
}

RawDataImpl::RawDataImpl(const RawDataImpl& other) : RawData(other) {
    appendData(other.buffer_, other.size_);
}

RawDataImpl::RawDataImpl(const RawData& other) {
    appendData(other.getBuffer(), other.getSize());
}

RawDataImpl::~RawDataImpl() {
    std::free(buffer_);
}

RawDataImpl& RawDataImpl::operator=(const RawDataImpl& other) {
    if (this != &other) {
        assignFrom(other);
    }
    return *this;
}

RawDataImpl& RawDataImpl::operator=(const RawData& other) {
    if (this != &other) {
        assignFrom(other);
    }
    return *this;
}

void RawDataImpl::assignFrom(const RawData& other) {
    // The old bytes are freed first, so if the append throws, the object is left empty.
    clear();
    appendData(other.getBuffer(), other.getSize());
}

bool RawDataImpl::operator==(const RawDataImpl& other) const {
    // Two empty buffers are equal without memcmp, since either pointer may be null.
    return size_ == other.size_ && (size_ == 0 || std::memcmp(buffer_, other.buffer_, size_) == 0);
}

// The 64-bit argument lets callers add two 32-bit sizes without wrapping. Capacity is rounded up
// to a multiple of 4: 5 bytes needed gives 8.
void RawDataImpl::reserveBytes(uint64_t needed) {
    if (needed <= capacity_) {
        return;
    }
    if (needed > kMaxBytes) {
        throw std::bad_alloc();
    }
    const uint64_t rounded = (needed + 3) & ~uint64_t{3};
    void* grown = std::realloc(buffer_, rounded);
    // A failed realloc leaves the old block intact, so buffer_ and capacity_ still match when this
    // throws.
    if (!grown) {
        throw std::bad_alloc();
    }
    buffer_ = static_cast<uint8_t*>(grown);
    capacity_ = static_cast<uint32_t>(rounded);
}

RawData& RawDataImpl::appendData(const void* bytes, uint32_t count) {
    // Nothing to copy, so bytes may be null here.
    if (count == 0) {
        return *this;
    }
    const auto* source = static_cast<const uint8_t*>(bytes);
    // Appending part of our own buffer: growing may move it, so keep the offset.
    const bool own = buffer_ && source >= buffer_ && source < buffer_ + capacity_;
    const std::size_t offset = own ? static_cast<std::size_t>(source - buffer_) : 0;
    reserveBytes(uint64_t{size_} + count);
    if (own) {
        source = buffer_ + offset;
    }
    std::memmove(buffer_ + size_, source, count);
    size_ += count;
    return *this;
}

void RawDataImpl::setSize(uint32_t size, int fill) {
    reserveBytes(uint64_t{size} + size_);
    // Only the new bytes are filled, each with the low byte of fill: going from 3 to 5 sets bytes
    // 3 and 4. Shrinking keeps the memory.
    if (size > size_) {
        std::memset(buffer_ + size_, fill & 0xff, size - size_);
    }
    size_ = size;
}

void RawDataImpl::clear() {
    std::free(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
    size_ = 0;
}

}  // namespace kxl
