#pragma once
// One cash movement of the cash in/out history, its texts as received (the amount rounded to a
// whole yen).

#include <string>

class CNyuSyutsuKINHistoryInfo {
public:
    std::string valueDate;      // YYYY/MM/DD
    std::string eventDateTime;  // YYYY/MM/DD HH:MM:SS
    std::string cashflowType;   // the gateway's movement type code
    std::string isPaymentSide;  // "0" a deposit, anything else a withdrawal
    std::string amount;         // whole yen; "-" when the reply had none
};
