/*
 * Copies and compares message headers, either with the same class, member by member, or with
 * another header class through its getters. Both ways cover the fields, the kind, the type id and
 * the request id.
 */
#include "tradeagent-api/MappedMessageHeader.h"

namespace kxl {

MappedMessageHeader::MappedMessageHeader(const VodavoZeverMessageHeader& other) {
    *this = other;
}

MappedMessageHeader& MappedMessageHeader::operator=(const MappedMessageHeader& other) {
    if (this != &other) {
        fields_ = other.fields_;
        kind_ = other.kind_;
        typeId_ = other.typeId_;
        requestId_ = other.requestId_;
    }
    return *this;
}

MappedMessageHeader& MappedMessageHeader::operator=(const VodavoZeverMessageHeader& other) {
    if (this != &other) {
        // The fields are copied first: if that throws, the kind and the ids still have their old
        // values.
        fields_.assignFrom(other);
        kind_ = other.getMessageKind();
        typeId_ = other.getMessageTypeId();
        requestId_ = other.getRequestId();
    }
    return *this;
}

bool MappedMessageHeader::operator==(const MappedMessageHeader& other) const {
    // The cheap comparisons come first; the fields are compared only when all three match.
    return kind_ == other.kind_ && typeId_ == other.typeId_ && requestId_ == other.requestId_ &&
           recordFieldsEqual(*this, other);
}

bool MappedMessageHeader::operator==(const VodavoZeverMessageHeader& other) const {
    return kind_ == other.getMessageKind() && typeId_ == other.getMessageTypeId() &&
           requestId_ == other.getRequestId() && recordFieldsEqual(*this, other);
}

}  // namespace kxl
