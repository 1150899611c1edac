#pragma once
// What the order input checks (OrderInputChecks.h) read besides the master data
// (MasterDataLookup.h): the texts of the error codes and the user's split-order setting.
//
// The program registers one source once the master data and login managers exist (and
// registers null before they are destroyed). Until one is registered every error text is empty
// (a failed check still gives its line, a bare newline) and split ordering is off.
// User-interface thread only.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "KXBizManager/master/ErrorMessageTable.h"

#pragma GCC visibility push(default)

class IOrderCheckSource {
public:
    virtual ~IOrderCheckSource() = default;
    // The message text of a four-digit error code with its "%s" filled from args in order;
    // empty when the code is unknown (ErrorMessageTable::Format).
    virtual std::string GetErrorMessage(std::string_view code,
                                        std::initializer_list<MessageArg> args) const = 0;
    // True when split ordering is on; maxQty then receives the largest quantity (lots) of one
    // order of a split.
    virtual bool IsMassOrderUse(int32_t& maxQty) const = 0;
};

// Registers the source the checks read (null: none). The caller keeps ownership.
void SetOrderCheckSource(const IOrderCheckSource* source);
// The registered source, or a built-in empty one; never null.
const IOrderCheckSource& OrderCheckSource();

#pragma GCC visibility pop
