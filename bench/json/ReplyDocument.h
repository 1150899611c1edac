#pragma once
// A reply-shaped JSON document: an object holding a status, a count and a list of records of
// 25 fields each (13 texts, some Japanese, and 12 numbers), compact as the gateway sends it.

#include <cstddef>
#include <string>

namespace bench {

std::string makeReplyDocument(std::size_t records);

}  // namespace bench
