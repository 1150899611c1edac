/*
 * Checks the fields of new-order and modify requests and returns the complaints as one string of
 * newline-ended lines, empty when nothing was found wrong. The four new-order checks judge the
 * symbol first, then the codes, prices, amount and expiry, and append as they go, so one call can
 * report several fields. Within one price or one amount the tests run as a chain that stops at the
 * first failing test. The symbol's master record supplies the decimals, price range and maximum
 * amount; without a record those tests stay silent, because the new-order checks have already
 * complained about the symbol. Nothing is kept between calls.
 */
#include "RSSZentiq/core/OrderChecks.h"

#include <array>
#include <charconv>
#include <chrono>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "RSSZentiq/core/CMasterManager.h"

namespace rss {

namespace {

// Indexed by leg number: 0 is an order without legs, 1 and 2 are the legs of an If-Done order, 3
// and 4 those of an OCO order, and 5 to 7 those of an If-Done-OCO order. The order checks pass
// some of these numbers as literals, so a reordering here would put the wrong leg name in
// messages.
constexpr std::array<std::string_view, 8> kLegPrefixes = {"",           "If注文の",   "Done注文の",
                                                          "OCO1注文の", "OCO2注文の", "If注文の",
                                                          "OCO1注文の", "OCO2注文の"};

// Ends a complaint with a newline, so that callers can join complaints with += and need no
// separator logic.
std::string Line(std::string text) {
    text += '\n';
    return text;
}

// A price field as the order function filled it from the typed text: every byte up to the field's
// zero padding, so a text the typist cut with a NUL ("140\0.5") is checked whole, not as the part
// before its NUL, and is refused.
template <std::size_t N>
std::string GivenText(const char (&field)[N]) {
    std::size_t end = N;
    // Cutting from the back drops just the padding. A NUL inside the text stays in the string and
    // later fails IsDigitsOrPoint. A field of nothing but NULs gives an empty text, which counts
    // as missing.
    while (end > 0 && field[end - 1] == '\0') {
        --end;
    }
    return std::string(field, end);
}

// The record of a symbol the block names, or null (an unknown symbol, or one the check refused).
const tagRSS_MASTER_INFO* RecordOf(const CMasterManager& master, std::string_view symbol) {
    return symbol.empty() ? nullptr : master.GetCurrencyInfo(symbol);
}

// The bounds are held twice: as numbers for the comparison and as text for the message, so the
// user sees exact decimals without any float formatting. The two forms must be changed together.
struct PriceRange {
    double lowest;
    double highest;
    const char* lowestText;
    const char* highestText;
};

// Gives the inclusive limits for a symbol's decimals. Each range spans seven digits, so the
// highest price takes eight characters with its point, which matches the length limit in
// CheckPriceDigits. A count other than 2 or 3 gets the four-decimal range.
PriceRange RangeFor(int32_t decimals) {
    if (decimals == 2) {
        return {0.01, 99999.99, "0.01", "99999.99"};
    }
    if (decimals == 3) {
        return {0.001, 9999.999, "0.001", "9999.999"};
    }
    return {0.0001, 999.9999, "0.0001", "999.9999"};
}

// The code rule: a code field the order function filled from an argument through the code table.
std::string CodeRule(const CMasterManager& master, std::string_view code, std::string_view typed,
                     std::string_view label) {
    // An empty code means the conversion gave nothing. The typed text then decides the message:
    // 7001 if nothing was typed, 9998 if something was typed but gave no code.
    if (!code.empty()) {
        return {};
    }
    return Line(master.GetErrorMessage(typed.empty() ? "7001" : "9998", {label}));
}

// The four price checks of a leg, up to the first complaint.
std::string PriceChain(const CMasterManager& master, int32_t leg, std::string_view item,
                       std::string_view symbol, std::string_view text, std::string_view digitLabel,
                       int32_t rangeLeg = -1) {
    std::string out = CheckRequired(master, leg, item, text);
    // PriceValue reads just the leading number, so "12a" passes the range test as 12 and is
    // refused by the character test after it. "abc" reads as 0 and already fails the range. The
    // digit test comes last because it counts characters and expects digits and points.
    // `digitLabel` carries the leg name itself, since that message is not built through LegLabel.
    if (out.empty()) {
        const double value = PriceValue(text);
        out = rangeLeg == 2 ? CheckLegPriceRange(master, rangeLeg, item, symbol, 0, value, 0)
                            : CheckPriceRange(master, leg, item, symbol, value);
    }
    if (out.empty() && !IsDigitsOrPoint(text)) {
        out = Line(master.GetErrorMessage("9998", {digitLabel}));
    }
    if (out.empty()) {
        out = CheckPriceDigits(master, leg, item, symbol, text);
    }
    return out;
}

// The amount checks, up to the first complaint. `fits`: the block's field holds the typed text.
std::string AmountChain(const CMasterManager& master, std::string_view symbol,
                        std::string_view text, bool fits) {
    std::string out = CheckRequired(master, 0, "数量", text);
    if (out.empty() && !fits) {
        out = Line(master.GetErrorMessage("9998", {"数量"}));
    }
    // Converting before the text is known to be good does no harm: a text without leading digits
    // gives 0 and a huge one gives INT64_MAX, and both fail the range test. "12x" gives 12, passes
    // the range and is stopped by IsDigitsOnly.
    const int64_t amount = AmountValue(text);
    if (out.empty()) {
        out = CheckAmountRange(master, "数量", amount);
    }
    if (out.empty() && !IsDigitsOnly(text)) {
        out = Line(master.GetErrorMessage("9998", {"数量"}));
    }
    if (out.empty()) {
        out = CheckMaxOrderAmount(master, symbol, "数量", amount);
    }
    return out;
}

// Compares the block's amount with the typed one minus its outer blanks. A typed amount that was
// cut to fit the field differs here, so a shortened number is not mistaken for the one the user
// meant.
bool AmountFits(std::string_view field, std::string_view typed) {
    return field == TrimBlanks(typed);
}

// The symbol judged by the other checks: the block's, unless the typed one did not fit it.
struct SymbolCheck {
    // Empty when the typed text did not match the field; RecordOf then gives null and the tests
    // that need a record are skipped.
    std::string symbol;
    std::string complaint;
};

SymbolCheck JudgeSymbol(const CMasterManager& master, const char (&field)[8],
                        std::string_view typed) {
    std::string symbol = GetRssText(field);
    // The comparison is exact, with no trimming. On a mismatch the block's symbol is dropped, so
    // prices and amounts are not measured against a symbol the user did not type.
    if (symbol != typed) {
        return {{}, Line(master.GetErrorMessage("9998", {"商品"}))};
    }
    std::string complaint = CheckSymbol(master, symbol, false);
    return {std::move(symbol), std::move(complaint)};
}

// Execution restriction: the leg's code is not one the leg allows.
std::string Restriction(const CMasterManager& master, std::string_view prefix) {
    std::string out(prefix);
    out += master.GetErrorMessage("9998", {"執行条件"});
    return Line(std::move(out));
}

// A leg's execution condition: the code rule's complaint, else, for a code the leg may not take,
// the restriction.
std::string ExecutionRule(const CMasterManager& master, std::string_view code,
                          std::string_view typed, std::string_view leg, bool allowed) {
    // A missing code is reported by the code rule alone. Returning here matters because callers
    // such as the OCO check pass `allowed` as false for an empty code, which would otherwise add
    // the restriction as a second complaint.
    if (std::string line = CodeRule(master, code, typed, std::string(leg) + "執行条件");
        !line.empty())
        return line;
    return allowed ? std::string() : Restriction(master, leg);
}

// The expiry of an If or Done leg of an If-Done order, or the If leg of an If-Done-OCO order.
std::string LegExpiry(const CMasterManager& master, std::string_view prefix,
                      std::string_view execution, std::string_view code, std::string_view date,
                      std::string_view time, std::string_view typedType,
                      std::string_view typedDateTime) {
    const std::string label = std::string(prefix) + "有効期限";
    std::string out = CodeRule(master, code, typedType, label);
    // An empty code converts to 0, so after a complaint from the code rule neither branch below
    // adds another: 0 is not 2 or 3, and CheckExpiration ignores codes other than "3".
    const int64_t type = AmountValue(code);
    // Execution 12 does not go with expiry types 2 and 3, and the date is then left unread.
    // Execution 2 gets no expiry test beyond the code rule.
    if (execution == "12" && (type == 2 || type == 3)) {
        out += label + "：" + master.GetErrorMessage("7096") + "\n";
    } else if (execution != "2" && execution != "12") {
        if (std::string line = CheckExpiration(master, code, date, time, typedDateTime);
            !line.empty()) {
            out += std::string(prefix) + line;
        }
    }
    return out;
}

}  // namespace

// Builds the item name with its leg prefix: leg 2 with "価格" gives "Done注文の価格", leg 0 gives the
// bare item. A leg outside 0 to 7 gives an empty label, which CheckRequired and CheckPriceRange
// take as a sign to report nothing.
std::string LegLabel(int32_t leg, std::string_view item, bool withColon) {
    if (leg < 0 || leg >= static_cast<int32_t>(kLegPrefixes.size())) {
        return {};
    }
    std::string label(kLegPrefixes[static_cast<std::size_t>(leg)]);
    label += item;
    if (withColon) {
        label += ':';
    }
    return label;
}

// An empty text counts as digits only, so a caller that needs a value must test for emptiness
// separately. Signs and blanks are refused.
bool IsDigitsOnly(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Does not count the points: "1.2.3" passes here and is caught by CheckPriceDigits. An empty text
// passes too.
bool IsDigitsOrPoint(std::string_view text) {
    for (const char c : text) {
        if ((c < '0' || c > '9') && c != '.') {
            return false;
        }
    }
    return true;
}

// Reads the leading number after blanks and tabs, independent of the locale and without exponents,
// so "1e5" gives 1. Trailing characters are ignored. A text that cannot be read, or a number too
// large for a double, gives 0, which lies below the lowest price of each range.
double PriceValue(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return error == std::errc() ? value : 0;
}

// Reads leading digits after blanks and tabs and stops at the first other character; no digits
// gives 0. Besides amounts it converts expiry codes, composite types and the parts of an expiry
// time.
int64_t AmountValue(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        // Tested before multiplying, with room left for a last digit of 9, so the next step cannot
        // overflow. The result sticks at INT64_MAX, far beyond the 99999 limit, instead of
        // wrapping to a number that might pass.
        if (value > (INT64_MAX - 9) / 10) {
            return INT64_MAX;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// With `allowEmpty` an empty symbol is accepted silently; otherwise it is reported as missing,
// apart from a symbol the master does not know.
std::string CheckSymbol(const CMasterManager& master, std::string_view symbol, bool allowEmpty) {
    if (symbol.empty()) {
        return allowEmpty ? std::string() : Line(master.GetErrorMessage("7001", {"商品"}));
    }
    return master.GetCurrencyInfo(symbol) ? std::string()
                                          : Line(master.GetErrorMessage("9998", {"商品"}));
}

// A value of blanks alone counts as missing.
std::string CheckRequired(const CMasterManager& master, int32_t leg, std::string_view item,
                          std::string_view value) {
    if (!TrimBlanks(value).empty()) {
        return {};
    }
    const std::string label = LegLabel(leg, item);
    return label.empty() ? std::string() : Line(master.GetErrorMessage("7001", {label}));
}

std::string CheckPriceRange(const CMasterManager& master, int32_t leg, std::string_view item,
                            std::string_view symbol, double price) {
    const tagRSS_MASTER_INFO* record = RecordOf(master, symbol);
    const std::string label = LegLabel(leg, item);
    if (!record || label.empty()) {
        return {};
    }
    const PriceRange range = RangeFor(record->priceDecimals);
    // Both ends are allowed. A typed "0.01" converts to the same double as the literal in
    // RangeFor, so the limits themselves pass without a tolerance.
    if (price >= range.lowest && price <= range.highest) {
        return {};
    }
    return Line(master.GetErrorMessage("7007", {label, range.lowestText, range.highestText}));
}

// Picks which of an order's three prices belongs to the leg: the first for a plain order or a
// leading leg, the second for legs 2, 4 and 6, the third for leg 7. The other two arguments are
// not looked at, so callers may pass 0 for them. An unknown leg reports nothing.
std::string CheckLegPriceRange(const CMasterManager& master, int32_t leg, std::string_view item,
                               std::string_view symbol, double first, double second, double third) {
    switch (leg) {
        case 0:
        case 1:
        case 3:
        case 5:
            return CheckPriceRange(master, leg, item, symbol, first);
        case 2:
        case 4:
        case 6:
            return CheckPriceRange(master, leg, item, symbol, second);
        case 7:
            return CheckPriceRange(master, leg, item, symbol, third);
        default:
            return {};
    }
}

std::string CheckPriceDigits(const CMasterManager& master, int32_t leg, std::string_view item,
                             std::string_view symbol, std::string_view value) {
    const tagRSS_MASTER_INFO* record = RecordOf(master, symbol);
    if (!record) {
        return {};
    }
    const std::size_t decimals = static_cast<std::size_t>(record->priceDecimals);
    const std::size_t point = value.find('.');
    // Captures `value` by reference, so the second call below sees the text after its zeros were
    // cut.
    const auto tooManyDecimals = [&] {
        return point != std::string_view::npos && value.size() - point - 1 > decimals;
    };
    if (tooManyDecimals()) {
        // Surplus zeros are forgiven, other surplus digits are not. With three decimals "140.5000"
        // has four, shrinks to "140.5" and passes, while "140.1234" keeps its four and is refused.
        // The loop stops at the point, so zeros of the whole part are not touched.
        while (value.size() > point + 1 && value.back() == '0') {
            value.remove_suffix(1);
        }
    }
    const bool price = item == "価格" || item == "トリガ価格";
    if (!price && item != "トレール値幅") {
        return {};
    }
    const std::string colon = LegLabel(leg, item, true);
    const char* decimalCode = price ? "5004" : "5015";
    std::string out;
    if (tooManyDecimals()) {
        out += colon + master.GetErrorMessage(decimalCode) + "\n";
    }
    // Catches a second point that the decimal count lets through: with three decimals "1.2.3" has
    // three characters after its first point. PriceValue reads it as 1.2 and IsDigitsOrPoint
    // accepts it, so this test is what refuses it. It is skipped when the decimal complaint was
    // already made, as both use the same message.
    if (out.empty() && point != std::string_view::npos &&
        value.find('.', point + 1) != std::string_view::npos) {
        out += colon + master.GetErrorMessage(decimalCode) + "\n";
    }
    // At most eight characters, the point and leading zeros included: "99999.99" fits, "000140.50"
    // does not. This can join the decimal complaint: with three decimals "1234.56789" gets both
    // lines. A trail width has no length limit.
    if (price && value.size() >= 9) {
        out += colon + master.GetErrorMessage("7003", {"8"}) + "\n";
    }
    return out;
}

std::string CheckAmountRange(const CMasterManager& master, std::string_view item, int64_t amount) {
    if (amount >= 1 && amount <= 99999) {
        return {};
    }
    return Line(master.GetErrorMessage("7007", {item, "1", "99999"}));
}

std::string CheckMaxOrderAmount(const CMasterManager& master, std::string_view symbol,
                                std::string_view item, int64_t amount) {
    const tagRSS_MASTER_INFO* record = RecordOf(master, symbol);
    // An amount equal to the maximum passes. The maximum is stored as text, and one without
    // leading digits reads as 0, which refuses any positive amount.
    if (!record || AmountValue(GetRssText(record->maxOrderQty)) >= amount) {
        return {};
    }
    return Line(master.GetErrorMessage("5006"));
}

std::string CheckExpiration(const CMasterManager& master, std::string_view code,
                            std::string_view date, std::string_view time,
                            std::string_view dateTimeText) {
    // Code "3" is the one expiry type that carries a date and time; for the others the fields are
    // ignored, whatever they hold.
    if (code != "3") {
        return {};
    }
    // The typed text tells two cases apart: nothing typed is reported as missing, while a text
    // that did not yield both a date and a time gets 7020.
    if (date.empty() || time.empty()) {
        return Line(master.GetErrorMessage(dateTimeText.empty() ? "7001" : "7020", {"有効日時"}));
    }
    if (date.size() != 8) {
        return Line(master.GetErrorMessage("7017", {"有効日時"}));
    }
    // A part that is not all digits becomes -1, so "2a" as a month is refused rather than read as
    // 2.
    const auto number = [](std::string_view text) {
        return IsDigitsOnly(text) ? static_cast<int32_t>(AmountValue(text)) : -1;
    };
    const int32_t year = number(date.substr(0, 4));
    const int32_t month = number(date.substr(4, 2));
    const int32_t day = number(date.substr(6, 2));
    const std::chrono::year_month_day calendar{std::chrono::year{year},
                                               std::chrono::month{static_cast<unsigned>(month)},
                                               std::chrono::day{static_cast<unsigned>(day)}};
    // The day numbers the program's dates convert to and from span the years 100 to 9999.
    if (year < 100 || year > 9999 || month < 1 || day < 1 || !calendar.ok()) {
        return "有効日時：" + master.GetErrorMessage("7019") + "\n";
    }
    // The time is HHMM. The hour may be 24, so "2430" passes and "2500" does not.
    const bool timeValid = time.size() == 4 && AmountValue(time.substr(0, 2)) < 25 &&
                           AmountValue(time.substr(2, 2)) <= 59;
    return timeValid ? std::string() : Line(master.GetErrorMessage("7018", {"有効日時"}));
}

std::string CheckSingleOrder(const CMasterManager& master, const tagRSS_ORDER_REQUEST& block,
                             const SingleOrderTexts& texts, bool autoNetting) {
    const SymbolCheck symbol = JudgeSymbol(master, block.currencyPair, texts.symbol);
    std::string out = symbol.complaint;
    out += CodeRule(master, GetRssText(block.buySellType), texts.side, "売買");
    // With auto netting the open/close code is not required, so its field is not read.
    if (!autoNetting) {
        out += CodeRule(master, GetRssText(block.isCloseOrder), texts.openClose, "新規決済");
    }
    const std::string execution = GetRssText(block.orderType);
    out += CodeRule(master, execution, texts.execCond, "執行条件");
    // Execution 12 appears in both price tests and so needs an order price and a trigger price; 0
    // and 3 need just the order price, 1 just the trigger.
    if (execution == "0" || execution == "12" || execution == "3") {
        out += PriceChain(master, 0, "価格", symbol.symbol, GivenText(block.orderPrice), "価格");
    }
    if (execution == "1" || execution == "12") {
        out += PriceChain(master, 0, "トリガ価格", symbol.symbol, GivenText(block.triggerPrice),
                          "トリガ価格");
    }
    if (execution == "1") {
        const std::string trail = GetRssText(block.trailFlg);
        out += CodeRule(master, trail, texts.trailOrder, "トレール");
        // The width is required only when the trail code is "1". It has no range test, unlike a
        // price, and reports one complaint at most. If the symbol has no record the decimal test
        // is silent and the character test still runs.
        if (trail == "1") {
            const std::string width = GivenText(block.trailDistance);
            if (width.empty()) {
                out += Line(master.GetErrorMessage("7001", {"トレール値幅"}));
            } else if (std::string digits =
                           CheckPriceDigits(master, 0, "トレール値幅", symbol.symbol, width);
                       !digits.empty()) {
                out += digits;
            } else if (!IsDigitsOrPoint(width)) {
                out += Line(master.GetErrorMessage("9998", {"トレール値幅"}));
            }
        }
    }
    const std::string amount = GetRssText(block.orderQty);
    out += AmountChain(master, symbol.symbol, amount, AmountFits(amount, texts.orderAmt));
    // Execution 2 takes no expiry, so its expiry fields are not judged, not even for a missing
    // code.
    if (execution == "2") {
        return out;
    }
    const std::string expiry = GetRssText(block.expirationType);
    out += CodeRule(master, expiry, texts.expirationType, "有効期限");
    const int64_t type = AmountValue(expiry);
    // The same rule as in LegExpiry: execution 12 excludes expiry types 2 and 3.
    if (execution == "12" && (type == 2 || type == 3)) {
        return out + "有効期限：" + master.GetErrorMessage("7096") + "\n";
    }
    if (execution != "12") {
        out += CheckExpiration(master, expiry, GetRssText(block.expirationYmd),
                               GetRssText(block.expirationHm), texts.expirationDT);
    }
    return out;
}

std::string CheckIfDoneOrder(const CMasterManager& master, const tagRSS_ORDER_REQUEST& block,
                             const IfDoneTexts& texts) {
    const SymbolCheck symbol = JudgeSymbol(master, block.currencyPair, texts.symbol);
    // The leg number for the If prices comes from the block's composite type and selects the
    // prefix in kLegPrefixes; 1 gives "If注文の". The Done leg is fixed at 2.
    const int32_t ifLeg = static_cast<int32_t>(AmountValue(GetRssText(block.compositeType)));
    std::string out = symbol.complaint;
    out += CodeRule(master, GetRssText(block.buySellType), texts.ifSide, "If注文の売買");
    out += CodeRule(master, GetRssText(block.buySellType2), texts.doneSide, "Done注文の売買");
    const std::string ifExecution = GetRssText(block.orderType);
    const std::string doneExecution = GetRssText(block.orderType2);
    out += ExecutionRule(master, ifExecution, texts.ifExecCond, "If注文の", ifExecution != "2");
    out += ExecutionRule(master, doneExecution, texts.doneExecCond, "Done注文の",
                         doneExecution != "2");
    if (ifExecution == "0" || ifExecution == "12") {
        out += PriceChain(master, ifLeg, "価格", symbol.symbol, GivenText(block.orderPrice),
                          "If注文の価格");
    }
    if (ifExecution == "1" || ifExecution == "12") {
        out += PriceChain(master, ifLeg, "トリガ価格", symbol.symbol, GivenText(block.triggerPrice),
                          "If注文のトリガ価格");
    }
    if (doneExecution == "0" || doneExecution == "12") {
        out += PriceChain(master, 2, "価格", symbol.symbol, GivenText(block.orderPrice2),
                          "Done注文の価格", 2);
    }
    if (doneExecution == "1" || doneExecution == "12") {
        out += PriceChain(master, 2, "トリガ価格", symbol.symbol, GivenText(block.triggerPrice2),
                          "Done注文のトリガ価格", 2);
    }
    // One amount serves both legs, so it is checked once and its complaint has no leg prefix.
    const std::string amount = GetRssText(block.orderQty);
    out += AmountChain(master, symbol.symbol, amount, AmountFits(amount, texts.orderAmt));
    out += LegExpiry(master, "If注文の", ifExecution, GetRssText(block.expirationType),
                     GetRssText(block.expirationYmd), GetRssText(block.expirationHm),
                     texts.ifExpiration, texts.ifExpirationDT);
    out += LegExpiry(master, "Done注文の", doneExecution, GetRssText(block.expirationType2),
                     GetRssText(block.expirationYmd2), GetRssText(block.expirationHm2),
                     texts.doneExpiration, texts.doneExpirationDT);
    return out;
}

std::string CheckOcoOrder(const CMasterManager& master, const tagRSS_ORDER_REQUEST& block,
                          const OcoTexts& texts, bool autoNetting) {
    const SymbolCheck symbol = JudgeSymbol(master, block.currencyPair, texts.symbol);
    const int32_t firstLeg = static_cast<int32_t>(AmountValue(GetRssText(block.compositeType)));
    std::string out = symbol.complaint;
    out += CodeRule(master, GetRssText(block.buySellType), texts.side, "OCO注文の売買");
    if (!autoNetting) {
        out +=
            CodeRule(master, GetRssText(block.isCloseOrder), texts.openClose, "OCO注文の新規決済");
    }
    const std::string first = GetRssText(block.orderType);
    const std::string second = GetRssText(block.orderType2);
    // The legs have fixed roles: the first takes execution "0" with an order price, the second
    // execution "1" with a trigger price. A leg with another code gets its complaint here and its
    // price is left unchecked.
    out += ExecutionRule(master, first, texts.oco1ExecCond, "OCO1注文の", first == "0");
    out += ExecutionRule(master, second, texts.oco2ExecCond, "OCO2注文の", second == "1");
    if (first == "0") {
        out += PriceChain(master, firstLeg, "価格", symbol.symbol, GivenText(block.orderPrice),
                          "OCO1注文の価格");
    }
    if (second == "1") {
        // The second leg's trigger price travels in its order-price slot.
        out += PriceChain(master, 4, "トリガ価格", symbol.symbol, GivenText(block.orderPrice2),
                          "OCO2注文のトリガ価格");
    }
    const std::string amount = GetRssText(block.orderQty);
    out += AmountChain(master, symbol.symbol, amount, AmountFits(amount, texts.orderAmt));
    // Both legs share one expiry. Its prefix "OCO注文の" belongs to no single leg, so it is added by
    // hand and not through LegLabel.
    const std::string expiry = GetRssText(block.expirationType);
    if (std::string line = CodeRule(master, expiry, texts.expiration, "OCO注文の有効期限");
        !line.empty()) {
        out += line;
    } else if (std::string date =
                   CheckExpiration(master, expiry, GetRssText(block.expirationYmd),
                                   GetRssText(block.expirationHm), texts.expirationDT);
               !date.empty()) {
        out += "OCO注文の" + date;
    }
    return out;
}

std::string CheckIfDoneOcoOrder(const CMasterManager& master, const tagRSS_ORDER_REQUEST& block,
                                const IfDoneOcoTexts& texts) {
    const SymbolCheck symbol = JudgeSymbol(master, block.currencyPair, texts.symbol);
    const int32_t ifLeg = static_cast<int32_t>(AmountValue(GetRssText(block.compositeType)));
    std::string out = symbol.complaint;
    out += CodeRule(master, GetRssText(block.buySellType), texts.ifSide, "If注文の売買");
    // The second side and the second expiry each cover both OCO legs, while execution conditions
    // and prices are given per leg.
    out += CodeRule(master, GetRssText(block.buySellType2), texts.doneOcoSide, "Done注文の売買");
    const std::string ifExecution = GetRssText(block.orderType);
    const std::string first = GetRssText(block.orderType2);
    const std::string second = GetRssText(block.orderType3);
    out += ExecutionRule(master, ifExecution, texts.ifExecCond, "If注文の", ifExecution != "2");
    out += ExecutionRule(master, first, texts.oco1ExecCond, "OCO1注文の", first == "0");
    out += ExecutionRule(master, second, texts.oco2ExecCond, "OCO2注文の", second == "1");
    if (ifExecution == "0" || ifExecution == "12") {
        out += PriceChain(master, ifLeg, "価格", symbol.symbol, GivenText(block.orderPrice),
                          "If注文の価格");
    }
    if (ifExecution == "1" || ifExecution == "12") {
        out += PriceChain(master, ifLeg, "トリガ価格", symbol.symbol, GivenText(block.triggerPrice),
                          "If注文の価格");
    }
    if (first == "0") {
        out += PriceChain(master, 6, "価格", symbol.symbol, GivenText(block.orderPrice2),
                          "OCO1注文の価格");
    }
    if (second == "1") {
        // The second OCO leg's price travels in leg 3's trigger-price slot.
        out += PriceChain(master, 7, "トリガ価格", symbol.symbol, GivenText(block.triggerPrice3),
                          "OCO2注文の価格");
    }
    const std::string amount = GetRssText(block.orderQty);
    out += AmountChain(master, symbol.symbol, amount, AmountFits(amount, texts.orderAmt));
    out += LegExpiry(master, "If注文の", ifExecution, GetRssText(block.expirationType),
                     GetRssText(block.expirationYmd), GetRssText(block.expirationHm),
                     texts.ifExpiration, texts.ifExpirationDT);
    const std::string ocoExpiry = GetRssText(block.expirationType2);
    out += CodeRule(master, ocoExpiry, texts.doneOcoExpiration, "OCO注文の有効期限");
    // For these two codes the date is skipped; the first OCO leg has by then already drawn the
    // restriction, as it accepts just "0".
    if (first != "2" && first != "12") {
        if (std::string date =
                CheckExpiration(master, ocoExpiry, GetRssText(block.expirationYmd2),
                                GetRssText(block.expirationHm2), texts.doneOcoExpirationDT);
            !date.empty()) {
            out += "OCO注文の" + date;
        }
    }
    return out;
}

// `modification` selects what is checked: "0" the price, "1" the amount, "2" both, and another
// value nothing. The symbol draws no complaint of its own here; it just selects the record for the
// price and maximum tests. Price and amount can each add one complaint chain, price first.
std::string CheckModifyOrder(const CMasterManager& master, const tagRSS_MODIFY_REQUEST& block,
                             std::string_view modification) {
    const std::string symbol = GetRssText(block.currencyPair);
    std::string out;
    if (modification == "0" || modification == "2") {
        const std::string price = GivenText(block.orderPrice);
        std::string line = CheckRequired(master, 0, "価格", price);
        if (line.empty()) {
            line = CheckLegPriceRange(master, 0, "価格", symbol, PriceValue(price), 0, 0);
        }
        if (line.empty()) {
            line = CheckPriceDigits(master, 0, "価格", symbol, price);
        }
        out += line;
    }
    if (modification == "1" || modification == "2") {
        // The amount arrives as a number, not as text, so no character test is needed; zero and
        // negative amounts are refused by the range test.
        const int32_t amount = block.orderQty;
        std::string line = CheckRequired(master, 0, "数量", std::to_string(amount));
        if (line.empty()) {
            line = CheckAmountRange(master, "数量", amount);
        }
        if (line.empty()) {
            line = CheckMaxOrderAmount(master, symbol, "数量", amount);
        }
        out += line;
    }
    return out;
}

}  // namespace rss
