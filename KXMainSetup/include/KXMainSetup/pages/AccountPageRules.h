#pragma once
// The rules of the account pages (password, mail address, price-alert mail, leverage) that need
// no window: the checks run before anything is sent, each giving the complaint text the page
// shows in one box (empty when the input passes), the rows of Data/HitMailCurrency.ini and the
// ratio texts and columns of the leverage page.
//
// Texts come from the caller's message table through SetupMessageText, so the checks are
// tested with any table.
//
// Layer: model. Qt-free, built into KXMainSetup-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)

// The text of a message code with its "%s" arguments filled in order.
using SetupMessageText =
    std::function<std::string(std::string_view code, const std::vector<std::string>& args)>;

// --- password page ---
struct PasswordInput {
    std::string current, newPassword, confirmation;
};
// "7001" per empty field (one line each, in the order current, new, confirmation); else "1026"
// when current is not the login's password; else "0021" when new and confirmation differ; else
// "7045" when new has fewer than 6 or more than 47 characters. Every line ends with "\n".
std::string CheckPasswordInput(const PasswordInput& input, const std::string& loginPassword,
                               const SetupMessageText& text);

// --- mail address page ---
inline constexpr std::size_t kMailAddressMaxLength = 256;
// "7001" per empty field (new, then confirmation, one line each); else the first of: "7010" for
// an address that is not one (new, then confirmation), "0021" when they differ, "7003" when the
// confirmation is longer than 256 characters, "7070" when the new address is the other kind's
// current one.
std::string CheckMailAddressInput(const std::string& newAddress, const std::string& confirmation,
                                  const std::string& otherAddress, const SetupMessageText& text);
// The confirmation code: "7001" when empty, "7047" when not 6 characters (with "\n").
std::string CheckAuthCode(const std::string& code, const SetupMessageText& text);

// --- price-alert mail page ---
struct HitMailRow {
    std::string pair;  // the currency pair
    std::string name;  // the name shown
};
// The rows of the HitMailCurrency.ini file at path: [CURRENCY] COUNT (at most kHitMailMaxRows; a
// larger or negative count is cut to the room), then for n = 1..COUNT [CURRENCY] n the pair and
// [CURRENCY_SHOW] n the name (each read into 128 bytes). Entries without a pair are skipped, and
// the rows stop at the last pair present: no empty rows are made for missing entries.
inline constexpr int32_t kHitMailMaxRows = 200;
std::vector<HitMailRow> ReadHitMailCurrency(const std::string& path);
// One table row's prices: sell 1, sell 2, buy 1, buy 2.
struct PriceAlertPrices {
    std::string sell1, sell2, buy1, buy2;
};
// The complaint of one row: "7069" for equal non-empty sell prices ("売ヒット") and for equal
// buy prices ("買ヒット"), both lines in one text; else, for the first faulty non-empty price,
// rangeCheck's text, "5004" when it has more decimals than the product's or a second ".".
std::string CheckPriceAlertRow(const PriceAlertPrices& prices, int32_t decimals,
                               const std::function<std::string(double price)>& rangeCheck,
                               const SetupMessageText& text);

// --- leverage page ---
// "-" for an empty value or "-", else the value with "%".
std::string RatioText(const std::string& value);
// The ratio grid's column of the course at index of the course list: 1 + index, or -1 when
// that lies past the grid's last column (columns counts the label column).
int32_t RatioColumn(std::size_t index, int32_t columns);
// The base amount as the page shows it: the text cut at its first ".".
std::string BaseAmountText(const std::string& line);

#pragma GCC visibility pop
