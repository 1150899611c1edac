/*
 * Converts a withdrawal entry to its registered, negated amount and checks what was typed; "5,000"
 * registers as -5000.
 */
#include "KXBizManager/margin/WithdrawalEntry.h"

#include "KXBizManager/margin/MarginStatusFigures.h"

int64_t RegisteredWithdrawalAmount(std::string_view withdrawalAmount) {
    return SaturatingSub(0, ReadWholeAmount(withdrawalAmount));
}

WithdrawalEntryFaults CheckWithdrawalEntry(std::string_view entry) {
    WithdrawalEntryFaults faults;
    faults.hasPoint = entry.find('.') != std::string_view::npos;
    const int64_t value = ReadWholeAmount(entry);
    // Judged on the whole part, so "0.5" raises both faults.
    faults.outOfRange = value < 1 || value > kMaxWithdrawalAmount;
    return faults;
}
