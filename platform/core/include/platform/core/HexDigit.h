#pragma once
// The value of one hexadecimal digit, as the escapes of URL-encoded texts and of the chart's
// stored trend lists write them.

namespace platform {

// 0-15 for '0'-'9', 'A'-'F' and 'a'-'f'; -1 for any other character.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace platform
