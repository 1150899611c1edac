/*
 * Builds messages for tests from plain name and value pairs. The request and notice makers only
 * choose the kind; one shared function fills the header first and then the body.
 */
#include "kxtest/Messages.h"

#include "tradeagent-api/MappedMessage.h"

namespace kxtest {

MessagePtr MakeMessage(const std::string& type, kxl::MessageKindEnum kind,
                       const MessageFields& body, const MessageFields& header) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(type);
    message->header().setMessageKind(kind);
    for (const auto& [name, value] : header) {
        message->header().setFieldValue(name, value);
    }
    for (const auto& [name, value] : body) {
        message->setFieldValue(name, value);
    }
    // The second pointer is made from the raw one, which relies on the count living in the message
    // itself.
    return MessagePtr(message.get());
}

MessagePtr RequestMessage(const std::string& type, const MessageFields& body) {
    return MakeMessage(type, kxl::MESSAGE_REQUEST, body);
}

MessagePtr NoticeMessage(const std::string& type, const MessageFields& body,
                         const MessageFields& header) {
    return MakeMessage(type, kxl::MESSAGE_NOTICE, body, header);
}

}  // namespace kxtest
