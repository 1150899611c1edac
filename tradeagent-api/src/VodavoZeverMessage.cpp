/*
 * Defines the type id that marks a message as a list.
 */
#include "tradeagent-api/VodavoZeverMessage.h"

namespace kxl {

// The priority constructs this string before namespace-scope objects that have none, so their
// initialisers can use it.
const std::string VodavoZeverMessage::MSGTYPE_LIST_MESSAGE __attribute__((init_priority(200))) =
    "[]";

}  // namespace kxl
