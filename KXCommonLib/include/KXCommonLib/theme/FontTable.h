#pragma once
// The font list behind the font manager, as read from Data/FontInfo.dat, and the size-ratio
// arithmetic, without any fonts.
//
// Data/FontInfo.dat: one font entry per line, "face name:label:point size". Lines are split at
// ':' (GetStringParse); a line with fewer than three fields is skipped (so entry numbers count the
// accepted lines only), the size reads as a C atoi reads it. Entry 2 is the reference entry: a
// screen designed at entry 2 is drawn unscaled, and every ratio is a text height divided by
// entry 2's.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FontInfoLine {
    std::string faceName;
    std::string label;
    int32_t pointSize = 9;
};

// The accepted lines of a FontInfo.dat text, in file order.
std::vector<FontInfoLine> ParseFontInfo(std::string_view fileText);

// The entry ratios are measured against.
inline constexpr int32_t kReferenceFontEntry = 2;

// height / referenceHeight, not rounded. 1.0 when there is no reference height (0 or less: the
// file has fewer than three entries), so a missing reference entry never divides by zero and
// layouts stay at their design size.
double FontHeightRatio(int32_t height, int32_t referenceHeight);

// A ratio rounded to two decimals the way the stored current ratio is: formatted with "%.2f" and
// read back.
double RoundFontRatio(double ratio);
