#include "KXBizManager/format/RateFormat.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "KXBizManager/master/MasterDataLookup.h"
#include "format/model/NumberText.h"

namespace {

// More decimals than any price has; bounds the texts this file builds.
constexpr int32_t kMaxRateDecimals = 30;

int32_t ClampDecimals(int64_t decimals) {
    return static_cast<int32_t>(std::clamp<int64_t>(decimals, 0, kMaxRateDecimals));
}

// printf's "%.*f" of a double, for texts that are not plain decimals.
std::string PrintDouble(int32_t decimals, double value) {
    char buffer[400];  // the largest double has 309 digits, plus sign, point and decimals
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    if (length < 0) {
        return std::string();
    }
    return std::string(buffer,
                       std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1));
}

// The rounded text of a plain decimal number written over `out`: the integer digits without
// leading zeros (at least one), then `decimals` decimals cut, padded with zeros and rounded half
// up on the magnitude, the sign kept unless the result is zero. The text is composed in a buffer
// of its own before it is written, so `d` may view `out`.
void RoundDecimalInto(std::string& out, const bizfmt::DecimalText& d, int32_t decimals) {
    const auto n = static_cast<std::size_t>(decimals);
    std::string_view intDigits = d.intDigits;
    while (intDigits.size() > 1 && intDigits.front() == '0') {
        intDigits.remove_prefix(1);
    }
    if (intDigits.empty()) {
        intDigits = "0";
    }
    // [sign][carry digit] integer digits [. decimals]; prices fit the buffer on the stack.
    const std::size_t size = 2 + intDigits.size() + (n > 0 ? 1 + n : 0);
    char local[80];
    std::string large;
    char* text = local;
    if (size > sizeof local) {
        large.resize(size);
        text = large.data();
    }
    text[1] = '0';
    char* end = std::copy(intDigits.begin(), intDigits.end(), text + 2);
    if (n > 0) {
        *end++ = '.';
        const std::string_view kept = d.fracDigits.substr(0, n);
        end = std::copy(kept.begin(), kept.end(), end);
        end = std::fill_n(end, n - kept.size(), '0');
    }
    if (d.fracDigits.size() > n && d.fracDigits[n] >= '5') {
        // One unit of the last digit added, carried over the point and into the carry digit.
        for (char* digit = end - 1;; --digit) {
            if (*digit == '.') {
                continue;
            }
            if (*digit != '9') {
                ++*digit;
                break;
            }
            *digit = '0';
        }
    }
    char* start = text[1] == '0' ? text + 2 : text + 1;
    const bool zero = std::all_of(start, end, [](char c) { return c == '0' || c == '.'; });
    if (d.negative && !zero) {
        *--start = '-';
    }
    out.assign(start, end);
}

// The decimals of a price format: the text with "%." removed, read as an integer.
int32_t DecimalsOfFormat(std::string_view format) {
    std::string digits;
    digits.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '.') {
            ++i;
            continue;
        }
        digits += format[i];
    }
    return ClampDecimals(bizfmt::ReadInt64(digits));
}

int32_t DecimalsOfProduct(const tagMASTER_INFO* info) {
    return info != nullptr ? ClampDecimals(info->priceDecimals) : kUnknownProductDecimals;
}

// A plain decimal text as a whole number of units of its last decimal (decimals given), when it
// fits comfortably in 128 bits.
bool ToScaled(std::string_view text, int32_t decimals, __int128& out) {
    const bizfmt::DecimalText d = bizfmt::SplitDecimal(text);
    if (!d.plain || d.intDigits.size() > 18 ||
        d.fracDigits.size() > static_cast<size_t>(decimals)) {
        return false;
    }
    __int128 value = 0;
    for (char c : d.intDigits) {
        value = value * 10 + (c - '0');
    }
    for (int32_t i = 0; i < decimals; ++i) {
        const auto index = static_cast<std::size_t>(i);
        value = value * 10 + (index < d.fracDigits.size() ? d.fracDigits[index] - '0' : 0);
    }
    out = d.negative ? -value : value;
    return true;
}

// A whole number of units of the last of `decimals` decimals as a decimal text.
std::string FromScaled(__int128 value, int32_t decimals) {
    const bool negative = value < 0;
    unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-(value + 1)) + 1
                                           : static_cast<unsigned __int128>(value);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    const auto n = static_cast<std::size_t>(decimals);
    if (digits.size() <= n) {
        digits.insert(0, n + 1 - digits.size(), '0');
    }
    std::string result = negative && digits.find_first_not_of('0') != std::string::npos
                             ? std::string("-")
                             : std::string();
    result.append(digits, 0, digits.size() - n);
    if (n > 0) {
        result += '.';
        result.append(digits, digits.size() - n, n);
    }
    return result;
}

}  // namespace

std::string MakePriceFormat(int32_t decimals) {
    return "%." + std::to_string(decimals) + "f";
}

void FormatRateInto(std::string& out, int32_t decimals, std::string_view value) {
    if (value.empty() || value == "-") {
        out.assign(1, '-');
        return;
    }
    decimals = ClampDecimals(decimals);
    const bizfmt::DecimalText d = bizfmt::SplitDecimal(value);
    if (!d.plain) {
        out = PrintDouble(decimals, bizfmt::ReadDouble(value));
        return;
    }
    RoundDecimalInto(out, d, decimals);
}

std::string FormatRate(int32_t decimals, std::string_view value) {
    std::string text;
    FormatRateInto(text, decimals, value);
    return text;
}

std::string GetRateFormatData(std::string_view format, std::string_view value) {
    if (value.empty() || value == "-") {
        return "-";
    }
    return FormatRate(DecimalsOfFormat(format), value);
}

std::string CalcMidPrice(std::string_view currencyPair, std::string_view bid,
                         std::string_view ask) {
    const tagMASTER_INFO* info = MasterDataLookup().FindCurrencyInfo(std::string(currencyPair));
    if (info == nullptr) {
        return PrintDouble(5, (bizfmt::ReadDouble(bid) + bizfmt::ReadDouble(ask)) / 2);
    }
    if (bizfmt::ReadsAsZero(bid)) {
        return std::string(ask);
    }
    if (bizfmt::ReadsAsZero(ask)) {
        return std::string(bid);
    }
    const int32_t decimals = DecimalsOfProduct(info);
    const std::string bidText = FormatRate(decimals, bid);
    const std::string askText = FormatRate(decimals, ask);
    __int128 bidUnits = 0;
    __int128 askUnits = 0;
    if (decimals < kMaxRateDecimals && ToScaled(bidText, decimals, bidUnits) &&
        ToScaled(askText, decimals, askUnits)) {
        // Half the sum, in units of one decimal more: exact.
        return FromScaled((bidUnits + askUnits) * 5, decimals + 1);
    }
    return PrintDouble(ClampDecimals(decimals + 1),
                       (bizfmt::ReadDouble(bidText) + bizfmt::ReadDouble(askText)) / 2);
}

int64_t AmountInLots(const tagMASTER_INFO* master, std::string_view amount) {
    int64_t quantity = bizfmt::ReadInt64(amount);
    if (master != nullptr && master->tradeUnitValue > 0) {
        quantity /= master->tradeUnitValue;
    }
    return quantity;
}

std::string CalcOrderQty(const tagMASTER_INFO* master, std::string_view amount) {
    std::size_t first = 0;
    std::size_t last = amount.size();
    while (first < last && bizfmt::IsSpace(amount[first])) {
        ++first;
    }
    while (last > first && bizfmt::IsSpace(amount[last - 1])) {
        --last;
    }
    const std::string_view trimmed = amount.substr(first, last - first);
    if (trimmed.empty() || trimmed == "-") {
        return "-";
    }
    return std::to_string(AmountInLots(master, trimmed));
}

std::string CalcOrderQty(std::string_view currencyPair, std::string_view amount) {
    return CalcOrderQty(MasterDataLookup().FindCurrencyInfo(std::string(currencyPair)), amount);
}

std::string CalcOrderAmount(std::string_view currencyPair, std::string_view lots) {
    const tagMASTER_INFO* info = MasterDataLookup().FindCurrencyInfo(std::string(currencyPair));
    if (info == nullptr) {
        return "0";
    }
    int64_t amount = 0;
    if (__builtin_mul_overflow(bizfmt::ReadUnsignedInt64(lots),
                               static_cast<int64_t>(info->tradeUnitValue), &amount)) {
        return "0";
    }
    return std::to_string(amount);
}
