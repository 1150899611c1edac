#pragma once
// What the rate panel and its position panel read from a gateway exchange, and the advice their
// failure boxes add when an order's fate is unknown.

#include <string>

#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

// The message type (the gateway path) of a request; empty for none.
inline std::string RequestPath(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request) {
    return request ? request->header().getMessageTypeId() : std::string();
}

inline constexpr const char* kCheckListsAdvice = "\n注文一覧または建玉一覧をご確認ください。";
