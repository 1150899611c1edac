#pragma once
// The arithmetic of the margin status screen on the account's margin figures
// (CShokokinJyokyoData): the effective-margin ratio, the loss-cut amount, and moving the
// valuation-dependent figures by a change of the positions' valuation.
//
// Amounts are whole yen held as texts; they are read as signed 64-bit numbers (ReadWholeAmount)
// and every sum saturates at the ends of that range, so no figure wraps around and flips its sign.
// Plain logic, any thread.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <string_view>

#include "KXBizManager/records/CShokokinJyokyoData.h"

#pragma GCC visibility push(default)

// The whole number a text starts with (after blanks and one sign; separators "," skipped; reading
// stops at the first other character, so "123456.78" gives 123456). 0 for a text without digits;
// a number past the 64-bit range gives the nearest end of it.
int64_t ReadWholeAmount(std::string_view text);
// The number as decimal digits (with "-" when negative), no separators.
std::string WholeAmountText(int64_t value);

// a + b and a - b, held at the ends of the 64-bit range.
int64_t SaturatingAdd(int64_t a, int64_t b);
int64_t SaturatingSub(int64_t a, int64_t b);

// The effective-margin ratio in percent with two decimals, truncated toward zero ("123.45%" for
// 1234567 over 1000000); "-" when the required margin is 0.
std::string MarginRatioText(std::string_view effectiveMargin,
                            std::string_view positionRequiredMargin);

// The loss-cut rate text of a selected loss-cut record: its rate times 100 with two decimals
// ("%.2f"), "100.00" for "1.0".
std::string LossCutRateText(double rate);
// The loss-cut amount worked out from the required margin: required x the rate in percent, read
// from the rate text to its hundredths ("25.50" is 25.5 %), / 100, truncated toward zero and held
// at the ends of the 64-bit range; the gateway's loss-cut line is that product, so a rate of
// 25.5 % gives the line for 25.5 %, not for 25 %. A text without a number reads as 0.
int64_t LossCutAmount(int64_t positionRequiredMargin, std::string_view rateText);
// LossCutAmount as text; "-" when it is 0.
std::string LossCutAmountText(std::string_view positionRequiredMargin, std::string_view rateText);
// An amount as the gateway gives it, shown without its decimals (cut before the first ".").
std::string CutAtPoint(std::string_view text);
// A loss-cut amount as the gateway gives it ("marginCutLine"), shown without its decimals (cut
// before the first "."); "-" when that is 0 or no number, as for a worked-out amount of 0, so
// that an account without required margin shows one mark wherever its loss-cut amount appears.
std::string LossCutLineText(std::string_view line);

// Moves the figures by a change of the positions' valuation:
// - effectiveMargin, marginBuyingPower and unsettledPL by the change;
// - withdrawalLimit := the smaller of
//     cap  = receivedMargin - registeredCashOut - unrealizedCommission and
//     free = receivedMargin - positionRequiredMargin - orderingRequiredMargin - registeredCashOut
//            - unrealizedCommission + plUnrealizedCashflowValue, plus unsettledSwap + unsettledPL
//            (the new one) when that sum is negative,
//   and 0 when that is negative.
// Each changed figure is written back as WholeAmountText.
void ApplyValuationChange(CShokokinJyokyoData& status, int64_t change);

#pragma GCC visibility pop
