/*
 * Trims typed login text and tests an id and a password directly on their UTF-8 bytes. The top
 * bits of each byte are enough for both the character count and the ASCII test, so nothing is
 * decoded. CheckLoginInput does not trim by itself: it relies on text that has already been
 * through TrimLoginText, since eight blanks would otherwise pass as an id.
 */
#include "login/LoginInputCheck.h"

#include <algorithm>

namespace {

constexpr std::string_view kIdeographicSpace = "\u3000";

// Needs at < text.size(); length is written only when the result is true. Near the end substr
// returns a shorter piece, which then simply compares unequal.
bool IsBlankAt(std::string_view text, std::size_t at, std::size_t* length) {
    if (text[at] == ' ' || text[at] == '\t') {
        *length = 1;
        return true;
    }
    if (text.substr(at, kIdeographicSpace.size()) == kIdeographicSpace) {
        *length = kIdeographicSpace.size();
        return true;
    }
    return false;
}

// Characters of UTF-8 text: bytes that do not continue a sequence.
std::size_t InputCharacterCount(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        // Continuation bytes have the form 10xxxxxx. "あa" is E3 81 82 61, so two bytes are
        // counted, not four.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Single-byte characters other than half-width katakana are exactly the ASCII ones.
bool IsPlainSingleByte(std::string_view utf8) {
    return std::all_of(utf8.begin(), utf8.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string TrimLoginText(std::string_view text) {
    std::size_t length = 0;
    while (!text.empty() && IsBlankAt(text, 0, &length)) {
        text.remove_prefix(length);
    }
    // Each pass removes one blank and the first pass that removes none ends the loop, so mixed
    // runs go completely: "ab", a space and an ideographic space lose three bytes, then one.
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        if (text.back() == ' ' || text.back() == '\t') {
            text.remove_suffix(1);
            trimmed = true;
        } else if (text.size() >= kIdeographicSpace.size() &&
                   text.substr(text.size() - kIdeographicSpace.size()) == kIdeographicSpace) {
            text.remove_suffix(kIdeographicSpace.size());
            trimmed = true;
        }
    }
    return std::string(text);
}

std::optional<LoginInputError> CheckLoginInput(std::string_view loginId,
                                               std::string_view password) {
    if (loginId.empty()) {
        return LoginInputError{"7001", "ログインＩＤ"};
    }
    if (InputCharacterCount(loginId) < kLoginIdLength || !IsPlainSingleByte(loginId)) {
        return LoginInputError{"7013", ""};
    }
    if (password.empty()) {
        return LoginInputError{"7001", "パスワード"};
    }
    const std::size_t length = InputCharacterCount(password);
    // Whatever passes is ASCII, so the limits hold in bytes as well.
    if (length < kPasswordMinLength || length > kPasswordMaxLength ||
        !IsPlainSingleByte(password)) {
        return LoginInputError{"7013", "", kPasswordFormText};
    }
    return std::nullopt;
}
