/*
 * Turns packed integers into the short texts the chart prints, and works out a colour and a digit
 * count. Dates and times are split by decimal position or by character position. Prices in
 * thirty-seconds or eighths take two steps: Gl_Format32Fraction packs whole units and fraction
 * digits into one integer, and Gl_Format32String cuts that integer apart again from its right end.
 * Both must use the same number of digits, which the second passes on as its width. No function
 * keeps state between calls.
 */
#include "ChartEngineEx/text/ChartTexts.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "text/model/ChartTextsInternal.h"

namespace chart_texts_detail {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
    // The chart's texts are short: one pass into a buffer on the stack, a second into a string
    // of the measured length only for a text longer than it.
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs a copy taken before it.
    va_copy(again, args);
    char buffer[256];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string text;
    // A length of 255 still fits beside the terminator; 256 goes to the second pass. Zero or a
    // negative length, which reports a failure, leaves the text empty.
    if (length > 0 && static_cast<size_t>(length) < sizeof buffer) {
        text.assign(buffer, static_cast<size_t>(length));
    } else if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}

// Characters first .. first+count-1 of a text, as many of them as exist.
std::string Mid(const std::string& text, size_t first, size_t count) {
    // substr throws when the start lies past the end, so a short stamp gives an empty part
    // instead.
    return first < text.size() ? text.substr(first, count) : std::string();
}

// The fraction text of Gl_Format32Fraction for a scaled fraction; nullopt when it does not fit
// its room.
std::optional<std::string> FractionText(double scaled, int32_t unit, int32_t digits) {
    char text[11];
    int length = 0;
    if (unit == 8) {
        length = std::snprintf(text, sizeof text, "%3.1f", scaled);
    } else if (unit == 32 && digits == 4) {
        // Zero padding keeps the digits at fixed places: 5/32 with 4 digits is 500.0 and prints as
        // "0500.0"; with 3 digits it is 50.0 and prints as "050.0".
        length = std::snprintf(text, sizeof text, "%06.1f", scaled);
    } else {
        length = std::snprintf(text, sizeof text, "%05.1f", scaled);
    }
    if (length < 0 || static_cast<size_t>(length) >= sizeof text) {
        return std::nullopt;
    }
    return std::string(text, static_cast<size_t>(length));
}

}  // namespace chart_texts_detail

std::optional<int32_t> Gl_Format32Fraction(double value, int32_t unit, int32_t digits) {
    if (unit < 1 || digits < 0 || !std::isfinite(value)) {
        return std::nullopt;
    }
    // floor rounds down, so the fraction is never negative: -1.25 splits into -2 and 0.75.
    const double floorValue = std::floor(value);
    if (floorValue < std::numeric_limits<int32_t>::min() ||
        floorValue > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    int64_t whole = static_cast<int64_t>(floorValue);
    const double fraction = value - floorValue;
    // One whole unit in the scale of the printed number.
    const double fullUnit = unit == 8 ? 8.0 : (unit == 32 && digits == 4) ? 3200.0 : unit * 10.0;
    const double scaled = unit == 8 ? fraction * 8 : fullUnit * fraction;
    std::optional<std::string> fractionText =
        chart_texts_detail::FractionText(scaled, unit, digits);
    if (!fractionText) {
        return std::nullopt;
    }
    // A fraction just under a unit prints as the whole unit ("8.0" eighths): carry it.
    if (std::strtod(fractionText->c_str(), nullptr) >= fullUnit) {
        ++whole;
        fractionText = chart_texts_detail::FractionText(0.0, unit, digits);
    }
    char combined[19];
    // The precision takes only the first digits characters: 5.5 in eighths has the fraction "4.0",
    // so one digit gives "54" and two give "54.", which both read as 54.
    const int length = std::snprintf(combined, sizeof combined, "%lld%.*s",
                                     static_cast<long long>(whole), digits, fractionText->c_str());
    if (length < 0 || static_cast<size_t>(length) >= sizeof combined) {
        return std::nullopt;
    }
    // Read as far as the digits go: a copied decimal point ends the number.
    errno = 0;
    const long long number = std::strtoll(combined, nullptr, 10);
    if (errno != 0 || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(number);
}

platform::ui::ColorRef Gl_BlendColor(platform::ui::ColorRef first, platform::ui::ColorRef second,
                                     int32_t percent) {
    platform::ui::ColorRef mix = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int64_t a = (first >> shift) & 0xFF;
        const int64_t b = (second >> shift) & 0xFF;
        // percent is the weight of the first colour: 200 and 100 at 25 give (5000 + 7500) / 100 =
        // 125, which the complement turns into 130.
        const int64_t byte = (a * percent + b * (100 - percent)) / 100;
        mix |= static_cast<platform::ui::ColorRef>(byte & 0xFF) << shift;
    }
    const platform::ui::ColorRef complement = mix ^ 0x00FFFFFFu;
    // 0x7F7F7F and 0x818181 at 50 mix to 0x808080, whose complement is the first colour again, so
    // the result is 0xFF808080.
    return complement == first ? (mix | 0xFF000000u) : complement;
}

// Reads a date written as yyyymmdd: 20240315 gives 2024 for part 0, 3 for part 1 and, after taking
// away 202403 * 100, 15 for part 2.
int32_t GL_GetSubDay(uint32_t value, int32_t part) {
    const uint32_t year = value / 10000;
    const uint32_t month = (value % 10000) / 100;
    switch (part) {
        case 0:
            return static_cast<int32_t>(year);
        case 1:
            return static_cast<int32_t>(month);
        case 2:
            return static_cast<int32_t>(value - (year * 100 + month) * 100);
        default:
            return -1;
    }
}

std::string GetDayString(int32_t value, int32_t kind) {
    switch (kind) {
        case 2:
        case 3:
            return chart_texts_detail::Format("%02d/%02d/%02d", value / 10000,
                                              (value % 10000) / 100, value % 100);
        case 4:
            return chart_texts_detail::Format("%02d/%02d月", (value / 10000) % 100,
                                              (value % 10000) / 100);
        case 0:
        case 1:
            // With more than six digits the last two are dropped, so 9301525 and 93015 both give
            // "09:30:15".
            if (value > 999999) {
                return chart_texts_detail::Format("%02d:%02d:%02d", value / 1000000,
                                                  (value % 1000000) / 10000, (value % 10000) / 100);
            }
            return chart_texts_detail::Format("%02d:%02d:%02d", value / 10000,
                                              (value % 10000) / 100, value % 100);
        default:
            return {};
    }
}

// Picks fixed positions out of a stamp laid out as yyyymmddhhmmss: "20240315093015" gives
// "24/03/15" for kinds 2 and 3 and "09:30:15" for 0 and 1. Missing characters leave empty parts,
// but the separators stay.
std::string GetTimeString(const std::string& stamp, int32_t kind) {
    switch (kind) {
        case 2:
        case 3:
            return chart_texts_detail::Mid(stamp, 2, 2) + "/" +
                   chart_texts_detail::Mid(stamp, 4, 2) + "/" +
                   chart_texts_detail::Mid(stamp, 6, 2);
        case 4:
            return chart_texts_detail::Mid(stamp, 2, 2) + "/" +
                   chart_texts_detail::Mid(stamp, 4, 2) + "月";
        case 0:
        case 1:
            return chart_texts_detail::Mid(stamp, 8, 2) + ":" +
                   chart_texts_detail::Mid(stamp, 10, 2) + ":" +
                   chart_texts_detail::Mid(stamp, 12, 2);
        default:
            return {};
    }
}

// Puts a mark between whole units and fraction and a point before the last decimals digits. With
// value 10140625, divisor 100000, fraction 32, width 3 and decimals 1, the units 101.40625 pack to
// 101130 and print as "101'13.0".
std::string Gl_Format32String(int32_t value, int32_t fraction, int32_t width, int32_t decimals,
                              uint32_t divisor) {
    if (fraction < 0 || width < 0 || decimals < 0) {
        return chart_texts_detail::Format("%d", value);
    }
    if (value == 0) {
        if (fraction == 1) {
            return "0";
        }
        if (fraction == 8) {
            return "0'0";
        }
        return decimals != 0 ? "0'00.0" : "0'00";
    }
    const bool negative = value < 0;
    const double magnitude = std::fabs(static_cast<double>(value));
    const double units = magnitude / (divisor == 0 ? 1.0 : static_cast<double>(divisor));
    std::string text;
    // Any other fraction, or a refusal by Gl_Format32Fraction, leaves the text empty, and then no
    // sign is put before it.
    if (fraction == 32 || fraction == 8) {
        if (const std::optional<int32_t> packed = Gl_Format32Fraction(units, fraction, width)) {
            std::string digits = chart_texts_detail::Format("%d", *packed);
            // Leading zeros are lost in the integer: 5/32 with width 3 packs to 50. Padded to
            // "050" and split with one decimal, it has an empty head, which becomes "0", and
            // prints as "0'05.0".
            if (digits.size() < static_cast<size_t>(width)) {
                digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
            }
            const size_t tailLength = std::min(digits.size(), static_cast<size_t>(decimals));
            const std::string tail = digits.substr(digits.size() - tailLength);
            const size_t midEnd = digits.size() - tailLength;
            const size_t midLength =
                std::min(midEnd, static_cast<size_t>(std::max(width - decimals, 0)));
            const std::string mid = digits.substr(midEnd - midLength, midLength);
            std::string head = digits.substr(0, midEnd - midLength);
            if (head.empty()) {
                head = "0";
            }
            text = tail.empty() ? head + "'" + mid : head + "'" + mid + "." + tail;
        }
    }
    return negative && !text.empty() ? "-" + text : text;
}

std::string Gl_GetMaskedString(int32_t value, const std::string& suffix, uint32_t divisor,
                               int32_t decimals) {
    if (static_cast<int32_t>(divisor) < 0 || decimals < 0) {
        return {};
    }
    double shown = static_cast<double>(value);
    // Divisors below 10 leave the value as it is, which also keeps zero out of the division. With
    // 100 and two decimals, 12345 becomes "123.45" before the suffix.
    if (divisor >= 10) {
        shown /= static_cast<double>(divisor);
    }
    // The fixed form with the given decimals, as "%.*f" writes it under the C locale the program
    // keeps for numbers (exactly rounded, ties to even), without a pass through printf.
    char text[64];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, shown, std::chars_format::fixed, decimals);
    // to_chars fails when 64 characters are too few, as with many decimals; Format measures the
    // text first and makes room for it.
    if (written.ec != std::errc()) {
        return chart_texts_detail::Format("%.*f", decimals, shown) + suffix;
    }
    std::string out;
    out.reserve(static_cast<size_t>(written.ptr - text) + suffix.size());
    out.append(text, written.ptr);
    out += suffix;
    return out;
}

// Counts how often value / unit must be multiplied by ten to get above 1: 5 of 100 goes 0.05, 0.5,
// 5 and gives 2. A value of one unit or more gives 0.
int32_t Gl_GetValidPoint(int32_t value, int32_t unit) {
    // A negative ratio never exceeds 1 however often it is multiplied: refused.
    if (value <= 0 || unit <= 0) {
        return 0;
    }
    float ratio = static_cast<float>(value) / static_cast<float>(unit);
    if (ratio >= 1.0f) {
        return 0;
    }
    int32_t count = 0;
    while (!(ratio > 1.0f) && ratio != 0.0f) {
        ratio *= 10.0f;
        ++count;
    }
    return count;
}
