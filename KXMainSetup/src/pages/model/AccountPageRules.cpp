/*
 * Checks what is typed on the account pages and prepares small texts and rows for them, with no
 * window code. Each check returns the message to show, an empty string meaning the input is
 * accepted, and takes message texts through the caller's SetupMessageText. Missing fields or
 * duplicate prices are gathered into one text first; later checks stop at the first refusal.
 */
#include "KXMainSetup/pages/AccountPageRules.h"

#include <cstdlib>

#include "KXBizManager/login/MailAddressValue.h"
#include "platform/core/IniFile.h"

namespace {

std::string Line(const SetupMessageText& text, std::string_view code,
                 std::vector<std::string> args = {}) {
    return text(code, args) + "\n";
}

// Characters of a UTF-8 text (continuation bytes are not counted).
std::size_t CharacterCount(const std::string& s) {
    // A byte of the form 10xxxxxx continues a character, so "あa", four bytes long, counts as 2.
    std::size_t count = 0;
    for (unsigned char c : s)
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

}  // namespace

// All blank fields are reported together, one line each. The comparisons run only once nothing is
// blank, in a fixed order: current password, confirmation, then length.
std::string CheckPasswordInput(const PasswordInput& input, const std::string& loginPassword,
                               const SetupMessageText& text) {
    std::string lines;
    if (input.current.empty())
        lines += Line(text, "7001", {"変更前パスワード"});
    if (input.newPassword.empty())
        lines += Line(text, "7001", {"変更後パスワード"});
    if (input.confirmation.empty())
        lines += Line(text, "7001", {"変更後(確認用)パスワード"});
    if (!lines.empty())
        return lines;
    if (input.current != loginPassword)
        return Line(text, "1026");
    if (input.newPassword != input.confirmation)
        return Line(text, "0021", {"変更後のパスワード", "確認入力のパスワード"});
    const std::size_t length = CharacterCount(input.newPassword);
    // The limits are characters, not bytes, and both ends are allowed: 6 and 47 pass, 5 and 48 are
    // refused.
    if (length < 6 || length > 47)
        return Line(text, "7045", {"変更後パスワード"});
    return {};
}

std::string CheckMailAddressInput(const std::string& newAddress, const std::string& confirmation,
                                  const std::string& otherAddress, const SetupMessageText& text) {
    std::string lines;
    if (newAddress.empty())
        lines += Line(text, "7001", {"変更後"});
    if (confirmation.empty())
        lines += Line(text, "7001", {"変更後（確認用）"});
    if (!lines.empty())
        return lines;
    // From here a refusal returns the bare message, without the line break that Line adds to the
    // gathered ones.
    if (!MailAddressValue::IsValidEmail(newAddress))
        return text("7010", {"変更後"});
    if (!MailAddressValue::IsValidEmail(confirmation))
        return text("7010", {"変更後（確認用）"});
    if (newAddress != confirmation)
        return text("0021", {"変更後のメールアドレス", "確認入力のメールアドレス"});
    // Both entries are equal by now, so measuring one of them covers the other.
    if (CharacterCount(confirmation) > kMailAddressMaxLength)
        return text("7003", {std::to_string(kMailAddressMaxLength)});
    if (newAddress == otherAddress)
        return text("7070", {});
    return {};
}

std::string CheckAuthCode(const std::string& code, const SetupMessageText& text) {
    if (code.empty())
        return Line(text, "7001", {"認証コード"});
    if (CharacterCount(code) != 6)
        return Line(text, "7047", {"認証コード"});
    return {};
}

// Keys run from 1 to COUNT in both sections, and the same key joins a pair to its show value.
// COUNT is held between 0 and kHitMailMaxRows, so a damaged file can't cause a long loop.
std::vector<HitMailRow> ReadHitMailCurrency(const std::string& path) {
    const platform::IniFile ini(path);
    int32_t count = ini.GetInt("CURRENCY", "COUNT", 0);
    if (count < 0)
        count = 0;
    if (count > kHitMailMaxRows)
        count = kHitMailMaxRows;
    std::vector<HitMailRow> rows;
    for (int32_t n = 1; n <= count; ++n) {
        const std::string key = std::to_string(n);
        std::string pair = ini.GetString("CURRENCY", key, "", 128);
        // A blank pair leaves no gap, so the result can be shorter than COUNT and a row's index
        // need not match its key.
        if (pair.empty())
            continue;
        rows.push_back({std::move(pair), ini.GetString("CURRENCY_SHOW", key, "", 128)});
    }
    return rows;
}

std::string CheckPriceAlertRow(const PriceAlertPrices& prices, int32_t decimals,
                               const std::function<std::string(double price)>& rangeCheck,
                               const SetupMessageText& text) {
    std::string lines;
    // Two blank prices are not duplicates; the comparison is of the texts as typed.
    if (!prices.sell1.empty() && prices.sell1 == prices.sell2)
        lines += Line(text, "7069", {"売ヒット"});
    if (!prices.buy1.empty() && prices.buy1 == prices.buy2)
        lines += Line(text, "7069", {"買ヒット"});
    if (!lines.empty())
        return lines;
    for (const std::string* price : {&prices.sell1, &prices.sell2, &prices.buy1, &prices.buy2}) {
        if (price->empty())
            continue;
        std::string found = rangeCheck(std::atof(price->c_str()));
        const std::size_t dot = price->find('.');
        if (dot != std::string::npos) {
            const std::size_t next = price->find('.', dot + 1);
            // Digits are counted up to a second dot if there is one: "123.4567" gives 8 - 3 - 1 =
            // 4, refused when decimals is 3.
            const std::size_t digits = (next == std::string::npos ? price->size() : next) - dot - 1;
            // A negative decimals is taken as 0, since casting it to size_t would give a huge
            // limit that accepts any length.
            if (digits > static_cast<std::size_t>(decimals < 0 ? 0 : decimals))
                found += Line(text, "5004");
            else if (found.empty() && next != std::string::npos)
                found += Line(text, "5004");
        }
        if (!found.empty())
            return found;
    }
    return {};
}

std::string RatioText(const std::string& value) {
    if (value.empty() || value == "-")
        return "-";
    return value + "%";
}

int32_t RatioColumn(std::size_t index, int32_t columns) {
    // Index 0 maps to column 1, so with 4 columns indexes 0 to 2 give 1 to 3 and index 3 gives -1.
    // Testing columns <= 1 first keeps columns - 1 from going negative before the cast.
    if (columns <= 1 || index >= static_cast<std::size_t>(columns - 1))
        return -1;
    return static_cast<int32_t>(index) + 1;
}

std::string BaseAmountText(const std::string& line) {
    // Without a dot, find returns npos and substr keeps the whole line; "10000.50" becomes
    // "10000".
    return line.substr(0, line.find('.'));
}
