#include "tradeagent-api/MappedRecordData.h"

#include <cstdint>

#include "tradeagent-api/DocumentArena.h"

namespace kxl {

void MappedRecordData::destroyObject() {
    DocumentArena* document = document_;
    if (!document) {
        delete this;
        return;
    }
    // Destroyed in place; the memory goes with the reply's. The record's own count of the reply
    // and the one its fields hold for their values (the same reply, as a rule) are dropped in one
    // step: the count is atomic, and a reply's records are dropped together.
    const std::int64_t holds = fields_.handOverDocument(document) ? 2 : 1;
    this->~MappedRecordData();
    document->release(holds);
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
