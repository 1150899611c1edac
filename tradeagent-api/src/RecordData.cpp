/*
 * Wraps text in a new StringData and stores it through the setFieldValue form that takes a
 * FieldValue pointer. The remaining methods reject reading a record as a number, string, list or
 * raw data by throwing a string literal, to be caught as const char*.
 */
#include "tradeagent-api/RecordData.h"

#include "tradeagent-api/StringData.h"

namespace kxl {

// The name must not be null, because a std::string is built from it directly. The cast selects the
// FieldValue pointer form.
void RecordData::setFieldValue(const char* name, const std::string& text) {
    setFieldValue(std::string(name), static_cast<FieldValue*>(new StringData(text)));
}

void RecordData::setFieldValue(const std::string& name, const std::string& text) {
    setFieldValue(name, static_cast<FieldValue*>(new StringData(text)));
}

void RecordData::setFieldValue(const char* name, const char* bytes, std::size_t count) {
    setFieldValue(std::string(name), static_cast<FieldValue*>(new StringData(bytes, count)));
}

// The new object goes straight to the pointer form; no reference to it is kept here.
void RecordData::setFieldValue(const std::string& name, const char* bytes, std::size_t count) {
    setFieldValue(name, static_cast<FieldValue*>(new StringData(bytes, count)));
}

int32_t RecordData::intValue() const {
    throw "not a integer value";
}
int32_t RecordData::longValue() const {
    throw "not a long integer value";
}
int64_t RecordData::longlongValue() const {
    throw "not a long long integer value";
}
double RecordData::doubleValue() const {
    throw "not a double value";
}
const std::string& RecordData::asString() const {
    throw "not a string field";
}
const ListData& RecordData::asList() const {
    throw "not a list field";
}
ListData& RecordData::asList() {
    throw "not a list field";
}
const RawData& RecordData::asRawData() const {
    throw "not a raw data field";
}
RawData& RecordData::asRawData() {
    throw "not a raw data field";
}

}  // namespace kxl
