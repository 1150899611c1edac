#pragma once
// Dumps of request and reply messages for the agent's log, with every secret field masked and
// outside text made safe for a log line.

#include <string>

namespace kxl {

class VodavoZeverMessage;

// True for a field name that holds a secret: any name containing "password" or "serialNo" (the
// gateway session's credential), and "authcode" (a mail address change's confirmation code), in
// any case.
bool isSecretFieldName(const std::string& name);
// The message dump of the log: every secret field's value shown as "****" (a list holding one
// is masked as a whole, a record holding one is shown with that field masked), and every text
// value as loggableText shows it (control characters escaped, long texts cut). The message
// itself is not changed.
std::string dumpMessageForLog(const VodavoZeverMessage& message);

}  // namespace kxl
