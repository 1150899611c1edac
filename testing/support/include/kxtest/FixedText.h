#pragma once
// Text in the fixed-size character fields of binary records, as tests fill them.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace kxtest {

// Clears the field and copies as much of the text as fits; a text that fills the field leaves
// no terminating NUL, as in the records' own layout.
template <std::size_t N>
void PutFixedText(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

}  // namespace kxtest
