// The display count of the chart screen: how many bars the chart shows, always 1 to 3000.
// The count edit, its spin and the Enter key go through these rules, so the edit's text and the
// chart's count never differ. Qt-free; UI thread only.
#pragma once

#include <cstdint>
#include <string_view>

namespace scr3002 {

constexpr int32_t kMinDisplayCount = 1;
constexpr int32_t kMaxDisplayCount = 3000;
// The count of a new chart and of an empty edit at Enter.
constexpr int32_t kDefaultDisplayCount = 100;

struct CountEdit {
    int32_t value = 0;
    // The edit's text must become the value (it was out of range).
    bool rewrite = false;
    // The chart takes the value now.
    bool apply = false;
};

// A change of the edit's text: a value out of 1 to 3000 is clamped, written back and applied;
// a value within is only stored.
CountEdit OnCountTextChanged(std::string_view text);

// Enter in the edit: the text (100 when empty) clamped and applied.
CountEdit OnCountEnter(std::string_view text);

// One step of the spin from the edit's value: up (delta >= 0) adds one, down subtracts one
// while above 0; capped at 3000. Applied when above 0 (0 is left to the text change, which
// makes it 1).
CountEdit OnCountSpin(int32_t current, int32_t delta);

}  // namespace scr3002
