/*
 * Checks what was entered for an order and returns the failures as text, where an empty string
 * means that nothing was found. Message texts come from OrderCheckSource, and the limits of a
 * currency pair from MasterDataLookup. A check that needs the pair's master data returns an empty
 * string when the pair is not found, so an empty result does not prove that the pair exists. The
 * functions that take a prefix name the order leg, either in front of the message or as one of its
 * arguments.
 */
#include "KXBizManager/checks/OrderInputChecks.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "KXBizManager/checks/OrderCheckSource.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "platform/core/Text.h"

namespace {

constexpr int kQtyMin = 1;
constexpr int kQtyMax = 99999;
constexpr std::size_t kMaxPriceBytes = 8;

// One error line: the code's message and a newline.
std::string ErrorLine(std::string_view code, std::initializer_list<MessageArg> args = {}) {
    // The newline keeps the result non-empty even when the source has no text for the code, so
    // callers can use empty() to tell whether a check failed.
    return OrderCheckSource().GetErrorMessage(code, args) + "\n";
}

std::string Label(const std::string& prefix, const std::string& fieldName) {
    return prefix.empty() ? fieldName : prefix + "の" + fieldName;
}

// The label of each leg the order composition checks; none for a composition not checked.
std::vector<std::string> LegLabels(int orderKind, const std::string& fieldName) {
    // The labels stand in the same order as the leg arguments of the checks, because CheckLegs
    // pairs them by index.
    switch (orderKind) {
        case 0:
            return {fieldName};
        case 1:
            return {"If注文の" + fieldName, "Done注文の" + fieldName};
        case 3:
            return {"OCO1注文の" + fieldName, "OCO2注文の" + fieldName};
        case 5:
            return {"If注文の" + fieldName, "OCO1注文の" + fieldName, "OCO2注文の" + fieldName};
        default:
            return {};
    }
}

// A line of `code` for each checked leg that fails, with the leg's label and, for a range
// check, the range's limits.
std::string CheckLegs(int orderKind, const std::string& fieldName, std::string_view code,
                      const std::array<bool, 3>& fails, const PriceRange* range) {
    const std::vector<std::string> labels = LegLabels(orderKind, fieldName);
    std::string result;
    // The loop runs over the labels, not the flags, so a failing leg that this kind of order does
    // not have is ignored. For kind 0 only the first flag counts.
    for (std::size_t leg = 0; leg < labels.size(); ++leg) {
        if (!fails[leg]) {
            continue;
        }
        result += range ? ErrorLine(code, {labels[leg], range->lowerText, range->upperText})
                        : ErrorLine(code, {labels[leg]});
    }
    return result;
}

bool IsOutside(double value, const PriceRange& range) {
    return value < range.lower || value > range.upper;  // false for a value that is not a number
}

// Decimal places of a price text (CP932 bytes): lines of `code` when more than `decimals`
// characters follow the first '.' (zeros at the end not counting) or a second '.' follows.
// text loses its extra zeros at the end. No '.' gives nothing.
std::string CheckDecimals(std::string& text, int32_t decimals, std::string_view code) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) {
        return {};
    }
    // Counts afresh at each call, because text may have become shorter in between.
    const auto after = [&] { return static_cast<int64_t>(text.size() - point - 1); };
    // Zeros are removed only when there are too many decimals. With 2 allowed, "1.2300" becomes
    // "1.23" and passes, while "1.20" stays as it is. The removal stops at the point at the
    // latest, so the count cannot fall below 0.
    if (after() > decimals) {
        while (!text.empty() && text.back() == '0') {
            text.pop_back();
        }
    }
    if (after() > decimals) {
        return ErrorLine(code);
    }
    // With 3 decimals allowed, "1.2.3" has just three characters after its first point and passes
    // the count, so the second point needs a test of its own.
    if (text.find('.', point + 1) != std::string::npos) {
        return ErrorLine(code);
    }
    return {};
}

}  // namespace

PriceRange PriceRangeForDecimals(int32_t decimals) {
    // Each range holds its limits twice, as numbers for the comparison and as text for the
    // message, and the two must agree. The upper limits are all 8 characters long with their
    // point, which is also what kMaxPriceBytes allows. Any number of decimals other than 2 or 3
    // gets the range for four.
    switch (decimals) {
        case 2:
            return {0.01, 99999.99, "0.01", "99999.99"};
        case 3:
            return {0.001, 9999.999, "0.001", "9999.999"};
        default:
            return {0.0001, 999.9999, "0.0001", "999.9999"};
    }
}

std::string InputCheckValueS(int orderKind, std::string fieldName, std::string leg1,
                             std::string leg2, std::string leg3) {
    // All three legs are tested whatever the kind of order; CheckLegs then picks those that apply.
    // A leg of blanks alone counts as empty.
    const std::array<bool, 3> empty = {TrimBlanks(leg1).empty(), TrimBlanks(leg2).empty(),
                                       TrimBlanks(leg3).empty()};
    return CheckLegs(orderKind, fieldName, "7001", empty, nullptr);
}

std::string CheckPriceValueN(int orderKind, std::string fieldName, std::string currencyPair,
                             double leg1, double leg2, double leg3) {
    const tagMASTER_INFO* master = MasterDataLookup().FindCurrencyInfo(currencyPair);
    if (!master) {
        return {};
    }
    const PriceRange range = PriceRangeForDecimals(master->priceDecimals);
    // Both limits belong to the range, so with 2 decimals 0.01 passes and 0 fails.
    const std::array<bool, 3> outside = {IsOutside(leg1, range), IsOutside(leg2, range),
                                         IsOutside(leg3, range)};
    return CheckLegs(orderKind, fieldName, "7007", outside, &range);
}

std::string CheckQtyValueN(std::string fieldName, int qty) {
    if (qty < kQtyMin || qty > kQtyMax) {
        // The limits are written out as text here and must be changed together with kQtyMin and
        // kQtyMax.
        return ErrorLine("7007", {fieldName, "1", "99999"});
    }
    return {};
}

std::string CheckQtyLimitN(std::string currencyPair, std::string /*unused*/, int qty) {
    const tagMASTER_INFO* master = MasterDataLookup().FindCurrencyInfo(currencyPair);
    if (!master) {
        return {};
    }
    int32_t massMax = 0;
    // While mass orders are in use, their maximum replaces that of the pair, even if it is the
    // larger one. The call in the condition finishes before massMax is read. A quantity equal to
    // the limit passes.
    const int32_t limit =
        OrderCheckSource().IsMassOrderUse(massMax) ? massMax : master->maxOrderQtyValue;
    return limit < qty ? ErrorLine("5003") : std::string();
}

std::string CheckQtyLimitN4Change(std::string currencyPair, std::string /*unused*/, int qty) {
    const tagMASTER_INFO* master = MasterDataLookup().FindCurrencyInfo(currencyPair);
    if (!master) {
        return {};
    }
    // A change is held against the pair's own maximum alone; the mass order setting is not asked,
    // and the failure has its own code.
    return master->maxOrderQtyValue < qty ? ErrorLine("5006") : std::string();
}

std::string CheckQtyLimit(const std::string& prefix, std::string currencyPair,
                          std::string fieldName, int qty) {
    const std::string result = CheckQtyLimitN(currencyPair, fieldName, qty);
    // The message already ends in a newline, so putting the label in front keeps it a single line.
    return result.empty() ? result : Label(prefix, fieldName) + " : " + result;
}

std::string CheckQtyLimit4Change(const std::string& prefix, std::string currencyPair,
                                 std::string fieldName, int qty) {
    const std::string result = CheckQtyLimitN4Change(currencyPair, fieldName, qty);
    return result.empty() ? result : Label(prefix, fieldName) + " : " + result;
}

std::string CheckPriceLimitS(std::string kind, std::string currencyPair, std::string value,
                             std::string allowance) {
    const tagMASTER_INFO* master = MasterDataLookup().FindCurrencyInfo(currencyPair);
    if (!master) {
        return {};
    }
    const int32_t decimals = master->priceDecimals;
    // The kind is compared with the Japanese field names as they stand, so the caller must pass
    // exactly these texts; any other kind is not checked and gives an empty string.
    if (kind == "価格" || kind == "トリガ価格") {
        // The text is converted first because its length is limited in CP932 bytes, where a
        // full-width character takes two.
        std::string text = platform::Utf8ToCp932Lossy(value);
        std::string result = CheckDecimals(text, decimals, "5004");
        // The length is taken after CheckDecimals has removed extra zeros: with 2 decimals
        // "123.450000" shrinks from 10 bytes to 6 and passes. Both tests can fail, which gives two
        // lines.
        if (text.size() > kMaxPriceBytes) {
            result += ErrorLine("7003", {"8"});
        }
        return result;
    }
    if (kind == "トレール値幅") {
        std::string text = platform::Utf8ToCp932Lossy(value);
        return CheckDecimals(text, decimals, "5015");
    }
    if (kind == "許容値") {
        // This kind checks the allowance argument and ignores value; the kinds above do the
        // reverse.
        std::string text = platform::Utf8ToCp932Lossy(allowance);
        return CheckDecimals(text, decimals, "4056");
    }
    return {};
}

std::string CheckPriceLimit(const std::string& prefix, std::string kind, std::string currencyPair,
                            std::string value, std::string allowance) {
    std::string result = CheckPriceLimitS(kind, currencyPair, value, allowance);
    if (result.empty()) {
        return result;
    }
    // Several lines become one: "A\nB\n" is joined as "A, B, ", loses its last two characters and
    // gets the label in front. A non-empty result ends in a newline, so those two characters are
    // there to remove.
    std::string joined;
    for (const char c : result) {
        joined += c == '\n' ? std::string(", ") : std::string(1, c);
    }
    joined.resize(joined.size() - 2);  // the last line's ", "
    return Label(prefix, kind) + " : " + joined + "\n";
}

std::string CheckInputValueExist(const std::string& prefix, const std::string& fieldName,
                                 std::string value) {
    return TrimBlanks(value).empty() ? ErrorLine("7001", {Label(prefix, fieldName)})
                                     : std::string();
}

std::string CheckPriceValue(const std::string& prefix, std::string fieldName,
                            std::string currencyPair, double value) {
    const tagMASTER_INFO* master = MasterDataLookup().FindCurrencyInfo(currencyPair);
    if (!master) {
        return {};
    }
    const PriceRange range = PriceRangeForDecimals(master->priceDecimals);
    if (!IsOutside(value, range)) {
        return {};
    }
    // The label goes into the message as its first argument, unlike in CheckPriceLimit, which puts
    // it in front.
    return ErrorLine("7007", {Label(prefix, fieldName), range.lowerText, range.upperText});
}

std::string CheckYuukoKigen(const std::string& prefix, const std::string& fieldName,
                            const std::string& expiryType, const std::string& date,
                            const std::string& time) {
    std::string result = CheckInputValueExist(prefix, fieldName, expiryType);
    // A missing type is reported at once, and only type "3" goes on to need a date and a time.
    if (!result.empty() || expiryType != "3") {
        return result;
    }
    const std::string label = Label(prefix, fieldName);
    if (date.empty() || time.empty()) {
        return ErrorLine("7001", {label});
    }
    // The time must be four characters, hours then minutes. Hours may be 24, so "2400" passes,
    // while "2360" fails on its minutes. The date is tested only for being present.
    if (time.size() == 4) {
        const int hours = std::atoi(time.substr(0, 2).c_str());
        const int minutes = std::atoi(time.substr(2, 2).c_str());
        if (hours >= 0 && hours <= 24 && minutes >= 0 && minutes <= 59) {
            return {};
        }
    }
    return ErrorLine("7018", {label});
}
