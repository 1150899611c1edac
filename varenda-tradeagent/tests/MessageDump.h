#pragma once

// The message dump that the peers' codec (testing/peers/gwwire.py, dump) prints: one sorted line
// per value, "H" for header fields and "B" for body fields. Used to compare messages across the
// two implementations.

#include <string>

namespace kxl {
class VodavoZeverMessage;
}

namespace kxtest {

std::string dumpMessage(const kxl::VodavoZeverMessage& message);

}  // namespace kxtest
