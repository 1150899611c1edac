// The display count rules of the chart screen's count edit, spin and Enter key.

#include "Scr3002/form/DisplayCount.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace scr3002 {
namespace {

std::string Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

// Judges the edit while it is being typed in. Text without a leading number, the empty text
// included, reads as 0 through atoi and is then clamped like any other number.
CountEdit OnCountTextChanged(std::string_view text) {
    CountEdit result;
    result.value = std::atoi(Trimmed(text).c_str());
    // Tested on the raw number, since the clamped value would always lie in range.
    if (result.value > kMaxDisplayCount || result.value < kMinDisplayCount) {
        result.value = std::clamp(result.value, kMinDisplayCount, kMaxDisplayCount);
        result.rewrite = true;
        result.apply = true;
    }
    return result;
}

// Unlike typing, Enter on a blank edit gives the default count instead of 0, and the result is
// applied even when the number needed no correction.
CountEdit OnCountEnter(std::string_view text) {
    std::string trimmed = Trimmed(text);
    CountEdit result;
    result.value = trimmed.empty() ? kDefaultDisplayCount : std::atoi(trimmed.c_str());
    result.rewrite = result.value > kMaxDisplayCount || result.value < kMinDisplayCount;
    result.value = std::clamp(result.value, kMinDisplayCount, kMaxDisplayCount);
    result.apply = true;
    return result;
}

// Only the sign of delta counts, so -3 steps down by one. Counting down stops at 0, not at
// kMinDisplayCount: from 1 the result is 0 with rewrite set and apply off.
CountEdit OnCountSpin(int32_t current, int32_t delta) {
    CountEdit result;
    int32_t value = current;
    if (delta >= 0)
        value = value + 1;
    else if (value > 0)
        value = value - 1;
    result.value = std::min(value, kMaxDisplayCount);
    result.rewrite = true;
    result.apply = result.value > 0;
    return result;
}

}  // namespace scr3002
