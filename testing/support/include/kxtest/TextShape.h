#pragma once
// Whether a text has a fixed shape (a stamp, a code, a file name), for the checks that need no
// more than a regular expression's character classes and a run of digits, without compiling one.

#include <string_view>

namespace kxtest {

// True when the whole text has the shape. In the shape '#' stands for one ASCII digit, '@' for
// one ASCII capital letter, and either followed by '+' for a run of one or more of them (the
// longest run is taken, so what follows a run must not be of its class); every other character
// stands for itself. "[####/##/## ##:##:##.###][thr #+]" is a log line's prefix.
inline bool HasShape(std::string_view text, std::string_view shape) {
    const auto fits = [](char want, char c) {
        if (want == '#')
            return c >= '0' && c <= '9';
        if (want == '@')
            return c >= 'A' && c <= 'Z';
        return c == want;
    };
    std::size_t at = 0;
    for (std::size_t s = 0; s < shape.size(); ++s) {
        const char want = shape[s];
        if (at == text.size() || !fits(want, text[at]))
            return false;
        ++at;
        if ((want == '#' || want == '@') && s + 1 < shape.size() && shape[s + 1] == '+') {
            while (at < text.size() && fits(want, text[at]))
                ++at;
            ++s;
        }
    }
    return at == text.size();
}

}  // namespace kxtest
