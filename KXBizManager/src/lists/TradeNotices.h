#pragma once
// The notices that change the order and position lists: every "order" and "execution" notice,
// whatever its subject. A list manager registers for them once and takes the registration back
// before it goes, so the agent never calls a destroyed handler.

#include "tradeagent-api/VodavoZever.h"

namespace kxbiz::detail {

inline constexpr const char* kTradeNoticeTypes[] = {"order", "execution"};

// Registers the handler for the trade notices unless registered already (registered says so).
inline void RegisterTradeNotices(kxl::VodavoZever* agent,
                                 kxl::VodavoZeverNoticeMessageHandler* handler, bool& registered) {
    if (registered || agent == nullptr)
        return;
    registered = true;
    for (const char* type : kTradeNoticeTypes)
        agent->addMessageHandler(type, "*", handler);
}

// Takes back what RegisterTradeNotices registered.
inline void UnregisterTradeNotices(kxl::VodavoZever* agent,
                                   kxl::VodavoZeverNoticeMessageHandler* handler,
                                   bool& registered) {
    if (!registered || agent == nullptr)
        return;
    registered = false;
    for (const char* type : kTradeNoticeTypes)
        agent->removeMessageHandler(type, "*", handler);
}

}  // namespace kxbiz::detail
