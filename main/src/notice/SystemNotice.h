#pragma once
// System notifications: the push layer's notificationType of a "system_notification" notice
// names the kind ("reconnect" gives the kind text "system_notification.reconnect"). Each known
// kind ends the login with its own text; any other non-empty kind ends it with the text stored
// before; a notice without a kind does nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "tradeagent-api/VodavoZeverMessage.h"

struct SystemNoticeAction {
    std::string kind;                 // "system_notification.<type>"
    std::optional<std::string> text;  // the re-login text to store; none keeps the stored one
    int32_t wParam = 1;               // the re-login handling's arguments
    int32_t lParam = 0;
};

// The kind text of the notice: its type, a dot and the notificationType header field (the
// notice's subject when that field is absent); empty when neither is there.
std::string SystemNoticeKind(const kxl::VodavoZeverMessage& notice);

// What the notice asks for; nullopt for a notice without a kind.
std::optional<SystemNoticeAction> ReadSystemNotice(const kxl::VodavoZeverMessage& notice);
