/*
 * Hands out a mail address, passed through a filter chain if one is given, and decides whether a
 * text has the form of an address. IsValidEmail first does quick checks on a trimmed, upper-cased
 * copy, then spc_email_isvalid walks the local part up to the '@' and the domain after it.
 * GetValue does not check the address itself.
 */
#include "KXBizManager/login/MailAddressValue.h"

#include <cctype>

#include "KXBizManager/login/MailFilters.h"
#include "KXCommonLib/text/KXCommonUtil.h"

namespace {

constexpr std::size_t kMinimumLength = 7;

bool IsSpecial(char c) {
    return std::string_view("()<>,;:[]@\\\"").find(c) != std::string_view::npos;
}

// Control characters, blank, DEL and every byte from 0x80 up (the bytes count as signed
// characters, so those are negative).
bool IsControlOrBlank(char c) {
    const auto byte = static_cast<signed char>(c);
    return byte <= ' ' || byte >= 0x7F;
}

}  // namespace

std::string MailAddressValue::GetValue(const AbMailFilter* filter) const {
    return filter ? filter->Flitering(m_strValue) : m_strValue;
}

bool MailAddressValue::IsValidEmail(std::string_view text) {
    std::string address(TrimBlanks(text));
    for (char& c : address) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (address.size() < kMinimumLength) {
        return false;
    }
    const std::size_t dot = address.find('.');
    const std::size_t at = address.find('@');
    if (dot == std::string::npos || dot == 0 || at == std::string::npos || at == 0) {
        return false;
    }
    if (spc_email_isvalid(address) != 1) {
        return false;
    }
    return address.find_first_of("\t\n\f\r ") == std::string::npos;
}

int MailAddressValue::spc_email_isvalid(std::string_view address) {
    if (address.empty()) {
        return 0;
    }
    const std::size_t n = address.size();
    std::size_t i = 0;
    bool foundAt = false;
    while (i < n) {
        const char c = address[i];
        // A quoted piece may start only at the beginning, after a dot or after another quote.
        // Elsewhere the quote counts as a special character, so ab"c"@x.com is refused.
        const bool opensQuote =
            c == '"' && (i == 0 || address[i - 1] == '.' || address[i - 1] == '"');
        if (opensQuote) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (address[i] == '"') {
                    closed = true;
                    break;
                }
                if (address[i] == '\\' && i + 1 < n && address[i + 1] == ' ') {
                    i += 2;  // a quoted blank
                    continue;
                }
                if (IsControlOrBlank(address[i])) {
                    return 0;
                }
                ++i;
            }
            if (!closed) {
                return 0;
            }
            ++i;  // past the closing quote
            if (i < n && address[i] == '@') {
                foundAt = true;
                break;
            }
            if (i >= n || address[i] != '.') {
                return 0;
            }
            ++i;  // the '.' after the quoted string
            continue;
        }
        if (c == '@') {
            foundAt = true;
            break;
        }
        if (IsControlOrBlank(c) || IsSpecial(c)) {
            return 0;
        }
        if (c == '.' && i > 0 && address[i - 1] == '.') {
            return 0;
        }
        ++i;
    }
    if (!foundAt || i == 0 || address[i - 1] == '.') {
        return 0;
    }
    const std::size_t domain = i + 1;
    if (domain >= n) {
        return 0;
    }
    // The domain needs at least one dot, so "user.a@localhost" fails. A further '@' is a special
    // character and is refused here, which Masking relies on when it splits at the last '@'.
    int dots = 0;
    for (std::size_t k = domain; k < n; ++k) {
        const char c = address[k];
        if (c == '.') {
            if (k == domain || address[k - 1] == '.') {
                return 0;
            }
            ++dots;
        }
        if (IsControlOrBlank(c) || IsSpecial(c)) {
            return 0;
        }
    }
    return dots >= 1 ? 1 : 0;
}
