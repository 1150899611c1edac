#include "tradeagent-api/MappedRecordData.h"

namespace kxl {

MappedRecordData& MappedRecordData::operator=(const MappedRecordData& other) {
    if (this != &other) {
        fields_ = other.fields_;
    }
    return *this;
}

MappedRecordData& MappedRecordData::operator=(const RecordData& other) {
    if (this != &other) {
        fields_.assignFrom(other);
    }
    return *this;
}

}  // namespace kxl
