/*
 * Works out how a spin control's position moves: the arrow gives a signed step, which is then
 * applied within the range.
 */
#include "platform/ui/SpinArithmetic.h"

namespace platform::ui {

int32_t ArrowDelta(const SpinRange& range, SpinArrow arrow) {
    // In a range whose maximum is below its minimum, Up counts downwards.
    const int32_t up = range.maximum >= range.minimum ? 1 : -1;
    return arrow == SpinArrow::Up ? up : -up;
}

int32_t ClampedPosition(const SpinRange& range, int32_t position) {
    if (position < range.low())
        return range.low();
    if (position > range.high())
        return range.high();
    return position;
}

int32_t SteppedPosition(const SpinRange& range, int32_t position, int32_t delta, SpinWrap wrap) {
    const int64_t low = range.low();
    const int64_t high = range.high();
    // The sum is 64-bit so a large delta can't overflow. Wrapping lands on the opposite end
    // without carrying the excess: in 0 to 10, 9 plus 3 gives 0, or 10 without wrap.
    const int64_t next = int64_t{ClampedPosition(range, position)} + delta;
    if (next < low)
        return static_cast<int32_t>(wrap == SpinWrap::Yes ? high : low);
    if (next > high)
        return static_cast<int32_t>(wrap == SpinWrap::Yes ? low : high);
    return static_cast<int32_t>(next);
}

}  // namespace platform::ui
