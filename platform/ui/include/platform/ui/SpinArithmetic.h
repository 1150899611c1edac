#pragma once
// The arithmetic of the spin control (SpinButton.h), kept as the Windows design has it because
// the pages built on it rely on it: a range is a minimum and a maximum in either order, within 32
// bits; the default range is minimum 100, maximum 0. The up arrow moves the position toward the
// maximum, so its delta is +1 when the maximum is above the minimum and -1 when it is below (the
// default range gives -1, 0 to 100 gives +1); the down arrow the other way. A step never leaves
// the range, and wraps round to the other end only when the control asks for it.
//
// Layer: model (platform-ui-base, no Qt). Any thread.

#include <cstdint>

namespace platform::ui {

enum class SpinWrap : uint8_t { No, Yes };
enum class SpinArrow : uint8_t { Up, Down };

struct SpinRange {
    int32_t minimum = 100;
    int32_t maximum = 0;

    int32_t low() const { return minimum < maximum ? minimum : maximum; }
    int32_t high() const { return minimum < maximum ? maximum : minimum; }
    bool contains(int32_t position) const { return position >= low() && position <= high(); }
    friend bool operator==(const SpinRange&, const SpinRange&) = default;
};

// The delta an arrow reports: +1 or -1 as above (+1 for Up when minimum == maximum).
int32_t ArrowDelta(const SpinRange& range, SpinArrow arrow);

// The position after adding delta (any size, no overflow) to position: held at the range's
// ends, or with SpinWrap::Yes taken round to the other end when it passes one.
int32_t SteppedPosition(const SpinRange& range, int32_t position, int32_t delta,
                        SpinWrap wrap = SpinWrap::No);

// The position held inside the range.
int32_t ClampedPosition(const SpinRange& range, int32_t position);

}  // namespace platform::ui
