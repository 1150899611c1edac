#include "tradeagent-api/MappedRecordData.h"

#include "DocumentArena.h"

namespace kxl {

void MappedRecordData::destroyObject() {
    if (!inDocument_) {
        delete this;
        return;
    }
    // Destroyed in place; the memory goes with the reply's.
    DocumentArena* document = DocumentArena::of(this);
    this->~MappedRecordData();
    document->release();
}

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
