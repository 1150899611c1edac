#pragma once
// Which of the customer notice screen's three lists a notice of the list reply goes to.
// Plain logic, any thread.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <string_view>

#pragma GCC visibility push(default)

enum class NoticeList {
    None,            // not shown
    Company,         // types "1" to "5" and "9"
    Exchange,        // type "6"
    ExchangeSystem,  // type "7"
};

// The list of a notice: only notices of the sub-system "1" are shown, filed by their type.
NoticeList NoticeListOf(std::string_view subSystemType, std::string_view messageType);

#pragma GCC visibility pop
