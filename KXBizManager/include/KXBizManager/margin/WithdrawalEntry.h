#pragma once
// The yen withdrawal instruction's amounts: the registered amount the withdrawal list reports
// and the check of an entered amount.
//
// Amounts go up to 99,999,999,999 yen, past the 32-bit range: they are held as signed 64-bit
// numbers throughout. Plain logic, any thread.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string_view>

#pragma GCC visibility push(default)

// The largest amount an instruction takes (eleven nines, the most the entry cell holds).
inline constexpr int64_t kMaxWithdrawalAmount = 99'999'999'999;

// The registered amount of a withdrawal-list record: the list reports a withdrawal as a negative
// amount, so this is its whole value negated ("-50000" gives 50000); 0 for a text without digits.
// Values at the ends of the 64-bit range stay in it.
int64_t RegisteredWithdrawalAmount(std::string_view withdrawalAmount);

// What is wrong with an entered amount; both may hold at once.
struct WithdrawalEntryFaults {
    bool hasPoint = false;    // the entry holds a "." (message 7012)
    bool outOfRange = false;  // its whole value is below 1 or above kMaxWithdrawalAmount (7007)
    bool Any() const { return hasPoint || outOfRange; }
};
// The whole value of an entry is the number it starts with (an empty entry is 0).
WithdrawalEntryFaults CheckWithdrawalEntry(std::string_view entry);

#pragma GCC visibility pop
