/*
 * Accessors of a list for the kinds of value it is not: each throws instead of returning. What is
 * thrown is a string literal, so a handler must catch const char*; one for std::exception does not
 * see it.
 */
#include "tradeagent-api/ListData.h"

namespace kxl {

int32_t ListData::intValue() const {
    throw "not a integer value";
}
int32_t ListData::longValue() const {
    throw "not a long integer value";
}
int64_t ListData::longlongValue() const {
    throw "not a long long integer value";
}
double ListData::doubleValue() const {
    throw "not a double value";
}
const std::string& ListData::asString() const {
    throw "not a string field";
}
const RecordData& ListData::asRecord() const {
    throw "not a record field";
}
RecordData& ListData::asRecord() {
    throw "not a record field";
}
const RawData& ListData::asRawData() const {
    throw "not a raw data field";
}
RawData& ListData::asRawData() {
    throw "not a raw data field";
}

}  // namespace kxl
