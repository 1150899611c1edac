#pragma once

#include <string>

#include "tradeagent-api/RecordData.h"
#include "tradeagent-api/VodavoZeverMessageHeader.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// A request, reply or notice: a record (the body fields), a header, and an ordered list of
// sub-messages (used by list messages, whose type id is MSGTYPE_LIST_MESSAGE).
// getSubMessage outside the list returns null; removeSubmessageAt outside it does nothing;
// insertSubMessageAt beyond the end throws std::out_of_range.
class VodavoZeverMessage : public RecordData {
public:
    static const std::string MSGTYPE_LIST_MESSAGE;  // "[]"

    virtual VodavoZeverMessageHeader& header() = 0;
    virtual const VodavoZeverMessageHeader& header() const = 0;
    virtual int32_t getSubMessageCount() const = 0;
    virtual RefCountedPtr<VodavoZeverMessage> getSubMessage(int32_t index) const = 0;
    virtual void addSubMessage(VodavoZeverMessage* message) = 0;
    // Inserts before `index`; an index equal to the count appends.
    virtual void insertSubMessageAt(int32_t index, VodavoZeverMessage* message) = 0;
    // Removes every entry that is this very object.
    virtual void removeSubMessage(const VodavoZeverMessage* message) = 0;
    virtual void removeSubmessageAt(int32_t index) = 0;
    // Removes `count` entries from `from`, or every entry from `from` to the end when fewer
    // remain.
    virtual void removeSubMessages(int32_t from, int32_t count) = 0;
    virtual void removeAllSubMessages() = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
