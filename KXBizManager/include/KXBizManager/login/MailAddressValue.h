#pragma once
// A customer's mail address as the account screens keep it, and the check the settings pages
// run on an address the user typed before sending it.
//
// Texts are UTF-8. Only printable ASCII can form a valid address, so every byte from 0x80 up
// makes an address invalid.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <string>
#include <string_view>
#include <utility>

#pragma GCC visibility push(default)

class AbMailFilter;

class MailAddressValue {
public:
    explicit MailAddressValue(std::string value = {}) : m_strValue(std::move(value)) {}

    const std::string& GetValue() const { return m_strValue; }
    // The value passed through filter's chain; the value itself when filter is null.
    std::string GetValue(const AbMailFilter* filter) const;
    void SetValue(const std::string& value) { m_strValue = value; }
    operator const std::string&() const { return m_strValue; }

    // True when text, trimmed of blanks at both ends, is a plausible address: at least 7
    // bytes, neither '.' nor '@' missing or first, no tab, line feed, form feed, carriage
    // return or blank inside, and a local part and a domain of the allowed characters (see
    // spc_email_isvalid).
    static bool IsValidEmail(std::string_view text);

private:
    // The syntax check: 1 valid, 0 not. A local part of printable characters other than
    // ()<>,;:[]@\" (or quoted strings of printable characters, "\ " standing for a blank),
    // neither empty nor ending in '.', without ".."; then '@' and a domain of the same
    // characters (no quoting) with at least one '.', none first and no "..".
    static int spc_email_isvalid(std::string_view address);

    std::string m_strValue;
};

#pragma GCC visibility pop
