/*
 * Converts order dates, expiry and prices between their code text and the text on display. Dates
 * are cut up by length alone and are not checked against a calendar. For prices only the number of
 * decimals is taken from the format text, and a format that is not understood leaves the price as
 * it came.
 */
#include "KXBizManager/checks/OrderDisplayFormat.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "KXBizManager/master/MasterDataLookup.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "format/model/NumberText.h"

namespace {

// The most decimals a price is shown with; a format asking for more is not a price format.
constexpr int kMaxFormatDecimals = 20;

// The decimals of a price format "%.Nf" (also "%f", 6, and the "l" length forms); nullopt for
// any other text.
std::optional<int> PriceFormatDecimals(std::string_view format) {
    if (format.size() < 2 || format.front() != '%' || format.back() != 'f') {
        return std::nullopt;
    }
    std::string_view middle = format.substr(1, format.size() - 2);
    if (!middle.empty() && middle.back() == 'l') {
        middle.remove_suffix(1);
    }
    if (middle.empty()) {
        return 6;
    }
    // At most two digits may follow the point, so "%.123f" is refused before its digits are added
    // up, and so is "%.f".
    if (middle.front() != '.' || middle.size() == 1 || middle.size() > 3) {
        return std::nullopt;
    }
    int decimals = 0;
    for (const char c : middle.substr(1)) {
        if (!bizfmt::IsDigit(c)) {
            return std::nullopt;
        }
        decimals = decimals * 10 + (c - '0');
    }
    if (decimals > kMaxFormatDecimals) {
        return std::nullopt;
    }
    return decimals;
}

}  // namespace

std::string toDateCode(std::string text) {
    std::string code;
    for (const char c : TrimBlanks(text)) {
        if (c != '/') {
            code += c;
        }
    }
    return code;
}

std::string toViewDate(const std::string& s) {
    const std::size_t n = s.size();
    // Text that is too short, or that already holds a slash, is returned unchanged.
    if (n < 8 || s.find('/') != std::string::npos) {
        return s;
    }
    std::string view = s.substr(0, 4) + "/" + s.substr(4, 2) + "/" + s.substr(6, 2);
    // "202401311530" becomes "2024/01/31 15:30". Lengths 8 to 11 and 13 show the date alone, 14
    // and more add seconds, and exactly 17 adds the last three digits after a point.
    if (n == 12) {
        view += " " + s.substr(8, 2) + ":" + s.substr(10, 2);
    } else if (n >= 14) {
        view += " " + s.substr(8, 2) + ":" + s.substr(10, 2) + ":" + s.substr(12, 2);
        if (n == 17) {
            view += "." + s.substr(14, 3);
        }
    }
    return view;
}

std::string toViewYuukokigen(const std::string& expiryType, const std::string& dateTime) {
    // Only type "3" shows a date and time of its own; the other types show the text that the
    // master data has for their code.
    if (expiryType == "3") {
        return toViewDate(dateTime);
    }
    return MasterDataLookup().CodeToStr("有効期限", expiryType);
}

std::string toViewYuukokigen(const std::string& expiryType, const std::string& date,
                             const std::string& time) {
    return toViewYuukokigen(expiryType, date + time);
}

std::string toViewPrice(const std::string& format, const std::string& value, bool withCommas) {
    if (format.empty() || value == "-") {
        return value;
    }
    const std::optional<int> decimals = PriceFormatDecimals(format);
    if (!decimals) {
        return value;
    }
    std::string plain;
    for (const char c : value) {
        if (c != ',') {
            plain += c;
        }
    }
    const double number = bizfmt::ReadDouble(plain);
    if (number != 0) {
        const std::string text = bizfmt::FormatFixed(number, *decimals);
        return withCommas ? GetCommaString(text) : text;
    }
    // When the number is 0, the first character decides: "0.00" with "%.3f" gives "0.000", while
    // "-0.0" gives "-".
    if (!value.empty() && value.front() == '0') {
        return bizfmt::FormatFixed(0.0, *decimals);
    }
    return "-";
}

std::string TruncDecimalPoint(const std::string& text) {
    if (text == "-0") {
        return "0";
    }
    // Cuts without rounding, so "12.9" becomes "12".
    const std::size_t point = text.rfind('.');
    return point == std::string::npos ? text : text.substr(0, point);
}
