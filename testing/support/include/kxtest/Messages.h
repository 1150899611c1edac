#pragma once
// Gateway messages as tests build them: a type, a kind and text fields. Library
// kx-test-support-api; the test program brings tradeagent-api (or its objects).

#include <string>
#include <utility>
#include <vector>

#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

namespace kxtest {

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;
// Text fields, set in this order.
using MessageFields = std::vector<std::pair<std::string, std::string>>;

// A message of the type and kind with the text fields in its body and in its header.
MessagePtr MakeMessage(const std::string& type, kxl::MessageKindEnum kind,
                       const MessageFields& body = {}, const MessageFields& header = {});

// A request of the type with the body's text fields.
MessagePtr RequestMessage(const std::string& type, const MessageFields& body = {});

// A notice of the type (its topic) with the body's and the header's text fields.
MessagePtr NoticeMessage(const std::string& type, const MessageFields& body,
                         const MessageFields& header = {});

}  // namespace kxtest
