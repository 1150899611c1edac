#pragma once

#include <string>

#include "tradeagent-api/RecordData.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// Kind of a message. Readers treat every value other than MESSAGE_REPLY and MESSAGE_NOTICE as
// a request.
enum MessageKindEnum {
    MESSAGE_REQUEST = 1,
    MESSAGE_REPLY = 2,
    MESSAGE_NOTICE = 3,
};

// The header of a message: its kind, its type id (the request path or notice type), its
// request id, and header fields of its own (the record part).
class VodavoZeverMessageHeader : public RecordData {
public:
    virtual MessageKindEnum getMessageKind() const = 0;
    virtual void setMessageKind(MessageKindEnum kind) = 0;
    virtual std::string getRequestId() const = 0;
    virtual void setRequestId(const std::string& id) = 0;
    virtual const std::string& getMessageTypeId() const = 0;
    virtual void setMessageTypeId(const std::string& id) = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
