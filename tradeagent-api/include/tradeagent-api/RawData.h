#pragma once

#include <cstdint>

#include "tradeagent-api/FieldValue.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// A growable byte buffer value.
class RawData : public FieldValue {
public:
    // First byte; null when nothing was ever allocated.
    virtual uint8_t* getBuffer() const = 0;
    virtual uint32_t getSize() const = 0;
    virtual uint32_t getCapacity() const = 0;
    // Appends `count` bytes and returns this raw data.
    virtual RawData& appendData(const void* bytes, uint32_t count) = 0;
    // Sets the size; new bytes beyond the old size take the low byte of `fill`.
    virtual void setSize(uint32_t size, int fill) = 0;
    // Frees the buffer: size and capacity become 0.
    virtual void clear() = 0;

    FieldTypeEnum getFieldType() const override { return FIELD_RAW; }
    int32_t intValue() const override;
    int32_t longValue() const override;
    int64_t longlongValue() const override;
    double doubleValue() const override;
    const std::string& asString() const override;
    const ListData& asList() const override;
    ListData& asList() override;
    const RecordData& asRecord() const override;
    RecordData& asRecord() override;
    const RawData& asRawData() const override { return *this; }
    RawData& asRawData() override { return *this; }
    // "rawData@<buffer address> <size> bytes"
    std::string toString() const override;
};

}  // namespace kxl

#pragma GCC visibility pop
