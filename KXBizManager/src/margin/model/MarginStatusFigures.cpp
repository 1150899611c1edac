/*
 * Does the arithmetic behind the margin display on amounts that are held as text. Strings are read
 * into 64-bit integers, combined with operations that stop at the range limits instead of
 * wrapping, and written back as text. Ratio and loss-cut calculations work in hundredths of a
 * percent with 128-bit intermediates, and a zero result or divisor is shown as "-" in several of
 * them. The last function moves a whole status record by a valuation change and derives its
 * withdrawal limit again.
 */
#include "KXBizManager/margin/MarginStatusFigures.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// Skips leading blanks, takes one optional sign, ignores commas and stops at the first other
// character, so " -1,234.56" reads as -1234. Empty text or a bare sign gives 0, and a number too
// large for the type gives the nearest limit.
int64_t ReadWholeAmount(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number, whose range reaches one further than the positive one.
    int64_t value = 0;
    bool saturated = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',')
            continue;
        if (c < '0' || c > '9')
            break;
        if (saturated)
            continue;
        const int64_t digit = c - '0';
        // Tests before multiplying, since the overflow itself would be undefined. With value at
        // -922337203685477580, a digit of 8 lands exactly on kMin and passes, while a 9 makes the
        // bound -922337203685477579 and saturates.
        if (value < (kMin + digit) / 10) {
            saturated = true;
            value = kMin;
            continue;
        }
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // kMin has no positive counterpart, so negating it would overflow; it maps to kMax.
    return value == kMin ? kMax : -value;
}

std::string WholeAmountText(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    // A sum can overflow only when both operands have the same sign, so the sign of b tells which
    // limit was crossed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? kMax : kMin;
    return sum;
}

int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t difference = 0;
    // A difference overflows upwards only when b is negative; 0 minus kMin therefore gives kMax.
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? kMax : kMin;
    return difference;
}

// Truncates instead of rounding: 1234567 over 1000000 gives 12345 hundredths and the text
// "123.45%". A required margin that reads as 0 yields "-", which also avoids the division by zero.
std::string MarginRatioText(std::string_view effectiveMargin,
                            std::string_view positionRequiredMargin) {
    const int64_t required = ReadWholeAmount(positionRequiredMargin);
    if (required == 0)
        return "-";
    const int64_t effective = ReadWholeAmount(effectiveMargin);
    // Hundredths of a percent: effective x 10000 / required, truncated, in 128 bits.
    const __int128 hundredths = static_cast<__int128>(effective) * 10000 / required;
    const __int128 bounded =
        std::clamp<__int128>(hundredths, static_cast<__int128>(kMin), static_cast<__int128>(kMax));
    const int64_t value = static_cast<int64_t>(bounded);
    // Adding 1 before negating keeps kMin from overflowing. The sign is printed separately because
    // -50 hundredths must show as "-0.50%", and the whole part 0 cannot carry a minus.
    const uint64_t magnitude =
        value < 0 ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
    char text[48];
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%02" PRIu64 "%%", value < 0 ? "-" : "",
                  magnitude / 100, magnitude % 100);
    return text;
}

std::string LossCutRateText(double rate) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", rate * 100);
    return text;
}

// Truncates towards zero: a margin of 100000 at "50.25" is 100000 x 5025 / 10000 = 50250.
int64_t LossCutAmount(int64_t positionRequiredMargin, std::string_view rateText) {
    // The rate in hundredths of a percent: its whole part, then at most two digits after the
    // point (a third and later ones are not read).
    const int64_t whole = ReadWholeAmount(rateText);
    const std::size_t point = rateText.find('.');
    int64_t fraction = 0;
    // Runs twice even when digits are missing, so that "50.5" counts as 50 hundredths after the
    // point and not 5.
    for (std::size_t i = 1; i <= 2; ++i) {
        fraction *= 10;
        if (point != std::string_view::npos && point + i < rateText.size() &&
            rateText[point + i] >= '0' && rateText[point + i] <= '9')
            fraction += rateText[point + i] - '0';
    }
    const std::size_t first = rateText.find_first_not_of(" \t\r\n");
    // The sign comes from the text because "-0.5" has a whole part of 0, which would lose it; the
    // result is -50 hundredths.
    const bool negative = first != std::string_view::npos && rateText[first] == '-';
    // Held within 10^18 hundredths (far past any rate), so that the product stays in 128 bits.
    constexpr __int128 kRateBound = 1'000'000'000'000'000'000;
    const __int128 hundredths =
        std::clamp<__int128>(static_cast<__int128>(whole) * 100 + (negative ? -fraction : fraction),
                             -kRateBound, kRateBound);
    const __int128 amount = static_cast<__int128>(positionRequiredMargin) * hundredths / 10000;
    return static_cast<int64_t>(
        std::clamp<__int128>(amount, static_cast<__int128>(kMin), static_cast<__int128>(kMax)));
}

std::string LossCutAmountText(std::string_view positionRequiredMargin, std::string_view rateText) {
    const int64_t amount = LossCutAmount(ReadWholeAmount(positionRequiredMargin), rateText);
    // Also reached when a small product truncates to nothing, as a margin of 1 at "50" does.
    if (amount == 0)
        return "-";
    return WholeAmountText(amount);
}

// Text without a point is returned whole, because substr accepts npos as its length.
std::string CutAtPoint(std::string_view text) {
    return std::string(text.substr(0, text.find('.')));
}

// Keeps the digits as they were written, commas included: "1,234.5" gives "1,234", while "0.9"
// gives "-".
std::string LossCutLineText(std::string_view line) {
    std::string whole = CutAtPoint(line);
    if (ReadWholeAmount(whole) == 0)
        return "-";
    return whole;
}

void ApplyValuationChange(CShokokinJyokyoData& status, int64_t change) {
    const auto moved = [change](std::string& figure) {
        figure = WholeAmountText(SaturatingAdd(ReadWholeAmount(figure), change));
    };
    // These three must move before the withdrawal limit is worked out, since that calculation
    // reads the new unsettledPL.
    moved(status.effectiveMargin);
    moved(status.marginBuyingPower);
    moved(status.unsettledPL);

    const int64_t received = ReadWholeAmount(status.receivedMargin);
    const int64_t cashOut = ReadWholeAmount(status.registeredCashOut);
    const int64_t commission = ReadWholeAmount(status.unrealizedCommission);
    const int64_t cap = SaturatingSub(SaturatingSub(received, cashOut), commission);
    int64_t free = received;
    free = SaturatingSub(free, ReadWholeAmount(status.positionRequiredMargin));
    free = SaturatingSub(free, ReadWholeAmount(status.orderingRequiredMargin));
    free = SaturatingSub(free, cashOut);
    free = SaturatingSub(free, commission);
    free = SaturatingAdd(free, ReadWholeAmount(status.plUnrealizedCashflowValue));
    const int64_t swapAndValuation =
        SaturatingAdd(ReadWholeAmount(status.unsettledSwap), ReadWholeAmount(status.unsettledPL));
    // Only a net loss counts; a gain does not raise the limit.
    if (swapAndValuation < 0)
        free = SaturatingAdd(free, swapAndValuation);
    // Example: received 1000, cash-out 100, commission 10, position margin 300, ordering margin
    // 50, cashflow 0, swap 5 and valuation -45. The cap is 890, free is 540 - 40 = 500, and the
    // limit becomes "500". A negative result is shown as 0.
    status.withdrawalLimit = WholeAmountText(std::max<int64_t>(std::min(cap, free), 0));
}
