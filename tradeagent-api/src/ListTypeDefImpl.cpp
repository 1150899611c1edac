/*
 * Constructs a list type definition from two names and a description.
 */
#include "tradeagent-api/ListTypeDefImpl.h"

namespace kxl {

ListTypeDefImpl::ListTypeDefImpl(const char* name, const char* nameJa, const char* description)
    : name_(name), nameJa_(nameJa), description_(description) {}

}  // namespace kxl
