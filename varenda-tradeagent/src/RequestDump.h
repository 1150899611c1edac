#pragma once
// Dumps of request and reply messages for the agent's log, with every password field masked.

#include <string>

namespace kxl {

class VodavoZeverMessage;

// True for a field name that holds a secret: any name containing "password" in any case.
bool isSecretFieldName(const std::string& name);
// The message dump of the log, every secret field's value shown as "****" (a list or record
// holding one is shown masked as a whole). The message itself is not changed.
std::string dumpMessageForLog(const VodavoZeverMessage& message);

}  // namespace kxl
