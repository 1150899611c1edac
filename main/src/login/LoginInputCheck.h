#pragma once
// The form of a login id and password, checked before anything is sent. The first failure is
// reported as a message-table code with its argument; the texts come from the message table,
// but for a password of the wrong form, whose code's table text speaks of the login id.

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kLoginIdLength = 8;
inline constexpr std::size_t kPasswordMinLength = 6;
inline constexpr std::size_t kPasswordMaxLength = 47;

// The text of a password of the wrong form. Its code 7013 shares the message table's entry
// with the login id, whose text names the id, so the password's own text is given here.
inline constexpr const char* kPasswordFormText =
    "パスワードは6～47文字の半角英数字で入力してください。";

struct LoginInputError {
    std::string code;       // "7001" (missing) or "7013" (wrong form)
    std::string argument;   // the field's name for 7001, else empty
    std::string text = {};  // shown instead of the table's text of the code when not empty

    bool operator==(const LoginInputError&) const = default;
};

// Leading and trailing blanks (spaces and tabs, ASCII and ideographic) removed.
std::string TrimLoginText(std::string_view text);

// Checks the trimmed id and password in this order: id present, id of 8 characters, id of
// plain single-byte characters (no double-byte character, no half-width katakana), password
// present, password of 6 to 47 characters, password of plain single-byte characters. nullopt
// when both pass.
std::optional<LoginInputError> CheckLoginInput(std::string_view loginId, std::string_view password);
