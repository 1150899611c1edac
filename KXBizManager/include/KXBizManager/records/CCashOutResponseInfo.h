#pragma once
// What the withdrawal screen hands its confirmation and receipt dialog: five display texts. The
// screen fills one before each dialog, stores its address under "LINK_CASHOUTRESPONSE_INFO" and
// keeps it until the dialog has ended; the dialog only reads it.
//
// Layer: header only and Qt-free; the model and the Qt layer both include it.

#include <string>

#pragma GCC visibility push(default)

class CCashOutResponseInfo {
public:
    std::string withdrawalId;    // 0: the instruction number
    std::string acceptDateTime;  // 1: when it was accepted (display form)
    std::string amount;          // 2: the amount in yen, digits without separators
    std::string expectDate;      // 3: the scheduled withdrawal date (display form)
    std::string deliveryDate;    // 4: the delivery date (display form)
};

#pragma GCC visibility pop
