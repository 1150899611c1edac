/*
 * Reads font lines of the form face:label:size, skipping those with fewer than three fields, and
 * computes the size ratios between fonts.
 */
#include "KXCommonLib/theme/FontTable.h"

#include <cstdio>
#include <cstdlib>

#include "KXCommonLib/text/KXCommonUtil.h"
#include "KXCommonLib/theme/ThemeTables.h"

std::vector<FontInfoLine> ParseFontInfo(std::string_view fileText) {
    std::vector<FontInfoLine> lines;
    for (std::string_view line : SplitDataLines(fileText)) {
        std::vector<std::string> fields;
        GetStringParse(line, ":", fields);
        if (fields.size() < 3) {
            continue;
        }
        lines.push_back({fields[0], fields[1], ReadLeadingInt(fields[2])});
    }
    return lines;
}

double FontHeightRatio(int32_t height, int32_t referenceHeight) {
    // Also covers a reference font that is missing, whose height comes in as 0.
    if (referenceHeight <= 0) {
        return 1.0;
    }
    return static_cast<double>(height) / static_cast<double>(referenceHeight);
}

// Rounds by printing and reading back: 17 / 15 becomes "1.13", then 1.13.
double RoundFontRatio(double ratio) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return std::strtod(text, nullptr);
}
