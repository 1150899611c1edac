/*
 * Sets up record and message type definitions by handing the three constructor arguments straight
 * to the matching fields, with no further work.
 */
#include "tradeagent-api/RecordTypeDefImpl.h"

namespace kxl {

RecordTypeDefImpl::RecordTypeDefImpl(const char* name, const char* nameJa, const char* description)
    : name_(name), nameJa_(nameJa), description_(description) {}

MessageTypeDefImpl::MessageTypeDefImpl(const char* name, const char* nameJa,
                                       const char* description)
    : name_(name), nameJa_(nameJa), description_(description) {}

}  // namespace kxl
