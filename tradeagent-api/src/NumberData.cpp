/*
 * Holds a number as either a 64-bit integer or a double, with integer_ telling which of int_ and
 * double_ counts. A text form sits beside it, set through setStringRep or made by asString on
 * first use and kept until the number is assigned again. Asking for a list, record or raw data
 * throws a string literal, which a handler for std::exception does not catch.
 */
#include "tradeagent-api/NumberData.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace kxl {

namespace {

// Truncates toward zero and clamps to the range of Int; NaN gives 0.
template <class Int>
Int truncateClamped(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    // The minimum is a power of two and so exact as a double; the 64-bit maximum is not and would
    // round up.
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    // 2^(bits-1): the first value above the range, exact as a double.
    constexpr double above = -lowest;
    if (d <= lowest) {
        return std::numeric_limits<Int>::min();
    }
    if (d >= above) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(d);
}

}  // namespace

NumberData::NumberData(const NumberData& other)
    : FieldValue(other), integer_(other.integer_), int_(other.int_) {}

NumberData& NumberData::operator=(const NumberData& other) {
    if (this != &other) {
        integer_ = other.integer_;
        int_ = other.int_;
        // The stored text belonged to the old number; dropping it makes asString format the new
        // one. The source's text is not taken over.
        hasText_ = false;
        text_.clear();
    }
    return *this;
}

// Changes the text only: the number is neither parsed from it nor checked against it.
void NumberData::setStringRep(const std::string& text) {
    text_ = text;
    hasText_ = true;
}

void NumberData::setStringRep(const char* bytes, std::size_t count) {
    text_.assign(bytes, count);
    hasText_ = true;
}

bool NumberData::operator==(const NumberData& other) const {
    // An integer never equals a double here, not even 1 and 1.0.
    if (integer_ != other.integer_) {
        return false;
    }
    return integer_ ? int_ == other.int_ : double_ == other.double_;
}

bool NumberData::operator<(const NumberData& other) const {
    if (integer_ && other.integer_) {
        return int_ < other.int_;
    }
    if (!integer_ && !other.integer_) {
        return double_ < other.double_;
    }
    // Mixed: compare the numeric values without losing the integer's precision.
    return integer_ ? static_cast<long double>(int_) < other.double_
                    : double_ < static_cast<long double>(other.int_);
}

int32_t NumberData::intValue() const {
    if (integer_) {
        // Keeps the low 32 bits, so the integer 4294967297 gives 1, while a double of that value
        // is clamped to 2147483647.
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int_)));
    }
    return truncateClamped<int32_t>(double_);
}

int64_t NumberData::longlongValue() const {
    return integer_ ? int_ : truncateClamped<int64_t>(double_);
}

double NumberData::doubleValue() const {
    return integer_ ? static_cast<double>(int_) : double_;
}

const std::string& NumberData::asString() const {
    if (hasText_) {
        return text_;
    }
    char buffer[256];
    if (integer_) {
        std::snprintf(buffer, sizeof buffer, "%" PRId64, int_);
        text_.assign(buffer);
    } else {
        // Six decimals are written, so 1.5 becomes "1.500000". n is the full length even if the
        // buffer was too short.
        const int n = std::snprintf(buffer, sizeof buffer, "%f", double_);
        if (n < 0) {
            text_.clear();
        } else if (static_cast<std::size_t>(n) < sizeof buffer) {
            text_.assign(buffer, static_cast<std::size_t>(n));
        } else {
            // Huge magnitudes (1e300 has over 300 digits) do not fit the buffer: keep them
            // whole.
            std::string text(static_cast<std::size_t>(n), '\0');
            // The extra byte is the terminating NUL, which lands on the string's own terminator.
            std::snprintf(text.data(), text.size() + 1, "%f", double_);
            text_ = std::move(text);
        }
    }
    hasText_ = true;
    return text_;
}

const ListData& NumberData::asList() const {
    throw "not a list data value";
}
ListData& NumberData::asList() {
    throw "not a list data value";
}
const RecordData& NumberData::asRecord() const {
    throw "not a record data value";
}
RecordData& NumberData::asRecord() {
    throw "not a record data value";
}
const RawData& NumberData::asRawData() const {
    throw "not a raw data value";
}
RawData& NumberData::asRawData() {
    throw "not a raw data value";
}

}  // namespace kxl
