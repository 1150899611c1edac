#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tradeagent-api/FieldValue.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// A number: a 64-bit signed integer or a double. Its text is made once, on first use ("%lld"
// or "%f"), unless setStringRep gave it one (numbers read from a reply keep their text).
class NumberData : public FieldValue {
public:
    NumberData() = default;
    explicit NumberData(int value) : integer_(true), int_(value) {}
    explicit NumberData(long value) : integer_(true), int_(value) {}
    explicit NumberData(long long value) : integer_(true), int_(value) {}
    explicit NumberData(double value) : integer_(false), double_(value) {}
    // A number with its text as received (setStringRep at once, without a second write).
    NumberData(long long value, const char* text, std::size_t count)
        : integer_(true), hasText_(true), text_(text, count), int_(value) {}
    NumberData(double value, const char* text, std::size_t count)
        : integer_(false), hasText_(true), text_(text, count), double_(value) {}
    // Copies the kind and the value, not the cached text.
    NumberData(const NumberData& other);
    NumberData& operator=(const NumberData& other);

    bool isInteger() const { return integer_; }
    bool isDouble() const { return !integer_; }
    // Makes asString return exactly `text` from now on.
    void setStringRep(const std::string& text);
    void setStringRep(const char* bytes, std::size_t count);

    // An integer equals only an integer of the same value, a double only an equal double
    // (so NaN equals nothing).
    bool operator==(const NumberData& other) const;
    // Integers compare as integers, doubles as doubles; an integer and a double compare by
    // their numeric values.
    bool operator<(const NumberData& other) const;

    FieldTypeEnum getFieldType() const override { return FIELD_NUMBER; }
    // Integer: the low 32 bits. Double: truncated toward zero, clamped to the 32-bit range
    // (NaN gives 0).
    int32_t intValue() const override;
    int32_t longValue() const override { return intValue(); }
    // Double: truncated toward zero, clamped to the 64-bit range (NaN gives 0).
    int64_t longlongValue() const override;
    double doubleValue() const override;
    const std::string& asString() const override;
    const ListData& asList() const override;
    ListData& asList() override;
    const RecordData& asRecord() const override;
    RecordData& asRecord() override;
    const RawData& asRawData() const override;
    RawData& asRawData() override;
    std::string toString() const override { return asString(); }

private:
    bool integer_ = true;
    mutable bool hasText_ = false;  // text_ holds the text (given or made)
    // Short texts (the usual received number) live inside the string, without an allocation.
    mutable std::string text_;
    union {
        int64_t int_ = 0;
        double double_;
    };
};

}  // namespace kxl

#pragma GCC visibility pop
