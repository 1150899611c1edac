/*
 * Refuses to read raw bytes as a number, string, list or record by throwing a string literal, to
 * be caught as const char*. Only toString gives a result, a short description without the content.
 */
#include "tradeagent-api/RawData.h"

#include <cstdio>

namespace kxl {

int32_t RawData::intValue() const {
    throw "not a integer value";
}
int32_t RawData::longValue() const {
    throw "not a long integer value";
}
int64_t RawData::longlongValue() const {
    throw "not a long long integer value";
}
double RawData::doubleValue() const {
    throw "not a double value";
}
const std::string& RawData::asString() const {
    throw "not a string data field";
}
const ListData& RawData::asList() const {
    throw "not a list data field";
}
ListData& RawData::asList() {
    throw "not a list data field";
}
const RecordData& RawData::asRecord() const {
    throw "not a record data field";
}
RecordData& RawData::asRecord() {
    throw "not a record data field";
}

std::string RawData::toString() const {
    char text[64];
    // With a 64-bit address the text stays under 50 characters; snprintf would cut a longer one.
    std::snprintf(text, sizeof text, "rawData@%p %u bytes", static_cast<void*>(getBuffer()),
                  getSize());
    return text;
}

}  // namespace kxl
