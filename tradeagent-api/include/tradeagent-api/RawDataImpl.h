#pragma once

#include <cstdint>

#include "tradeagent-api/RawData.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// The raw data implementation: a C heap buffer grown to exactly the bytes needed, rounded up
// to a multiple of 4. Growth beyond 4 GiB throws std::bad_alloc and leaves the data as it was.
class RawDataImpl : public RawData {
public:
    RawDataImpl() = default;
    // An empty buffer with room for `capacity` bytes (rounded up to a multiple of 4).
    explicit RawDataImpl(uint32_t capacity);
    RawDataImpl(const void* bytes, uint32_t count);
    RawDataImpl(const RawDataImpl& other);
    explicit RawDataImpl(const RawData& other);
    ~RawDataImpl() override;
    RawDataImpl& operator=(const RawDataImpl& other);
    RawDataImpl& operator=(const RawData& other);

    // Equal sizes and bytes; capacities do not matter.
    bool operator==(const RawDataImpl& other) const;

    uint8_t* getBuffer() const override { return buffer_; }
    uint32_t getSize() const override { return size_; }
    uint32_t getCapacity() const override { return capacity_; }
    RawData& appendData(const void* bytes, uint32_t count) override;
    // Makes room for the new size plus the old size before resizing.
    void setSize(uint32_t size, int fill) override;
    void clear() override;

private:
    void reserveBytes(uint64_t needed);
    void assignFrom(const RawData& other);

    uint32_t capacity_ = 0;
    uint8_t* buffer_ = nullptr;
    uint32_t size_ = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
