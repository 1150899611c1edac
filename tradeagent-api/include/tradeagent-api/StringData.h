#pragma once

#include <cstddef>
#include <string>

#include "tradeagent-api/FieldValue.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// A text value (UTF-8). Its numeric views follow the C library conversions: leading white
// space is skipped, an optional sign taken, and a text without a number gives 0.
class StringData : public FieldValue {
public:
    StringData() = default;
    explicit StringData(const char* text) : text_(text ? text : "") {}
    StringData(const char* bytes, std::size_t count) : text_(bytes, count) {}
    StringData(std::size_t count, char c) : text_(count, c) {}
    explicit StringData(std::string text) : text_(std::move(text)) {}
    StringData(const StringData& other) = default;

    StringData& operator=(const StringData& other) = default;
    StringData& operator=(const std::string& text) {
        text_ = text;
        return *this;
    }

    bool operator==(const StringData& other) const { return text_ == other.text_; }
    bool operator==(const std::string& text) const { return text_ == text; }
    bool operator<(const StringData& other) const { return text_ < other.text_; }
    bool operator<(const std::string& text) const { return text_ < text; }

    FieldTypeEnum getFieldType() const override { return FIELD_STRING; }
    int32_t intValue() const override;
    int32_t longValue() const override;
    int64_t longlongValue() const override;
    double doubleValue() const override;
    const std::string& asString() const override { return text_; }
    const ListData& asList() const override;
    ListData& asList() override;
    const RecordData& asRecord() const override;
    RecordData& asRecord() override;
    const RawData& asRawData() const override;
    RawData& asRawData() override;
    std::string toString() const override { return text_; }

private:
    std::string text_;
};

}  // namespace kxl

#pragma GCC visibility pop
