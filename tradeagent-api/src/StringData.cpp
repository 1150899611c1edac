/*
 * Reads a stored text as a number on request, parsing it anew at each call, and rejects list,
 * record and raw data access by throwing a string literal. Parsing skips leading white space and
 * stops at the first character that does not fit, so "12abc" gives 12 and "abc" gives 0.
 */
#include "tradeagent-api/StringData.h"

#include <cstdlib>
#include <limits>

namespace kxl {

namespace {

// The C library's atoi/atol, with an out-of-range number clamped to the 32-bit range instead
// of being undefined.
int32_t toInt32(const std::string& text) {
    // strtoll itself stops at the 64-bit limits, so longer numbers are clamped below as well:
    // "3000000000" gives 2147483647.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (v < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(v);
}

}  // namespace

int32_t StringData::intValue() const {
    return toInt32(text_);
}

// Also limited to 32 bits; longlongValue has the full 64-bit range.
int32_t StringData::longValue() const {
    return toInt32(text_);
}

int64_t StringData::longlongValue() const {
    return std::strtoll(text_.c_str(), nullptr, 10);
}

double StringData::doubleValue() const {
    return std::strtod(text_.c_str(), nullptr);
}

const ListData& StringData::asList() const {
    throw "not a list data field";
}
ListData& StringData::asList() {
    throw "not a list data field";
}
const RecordData& StringData::asRecord() const {
    throw "not a record data field";
}
RecordData& StringData::asRecord() {
    throw "not a record data field";
}
const RawData& StringData::asRawData() const {
    throw "not a raw data field";
}
RawData& StringData::asRawData() {
    throw "not a raw data field";
}

}  // namespace kxl
