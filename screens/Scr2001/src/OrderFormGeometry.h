#pragma once
// What the layouts of the order forms share (pixels at the design font): the label grid starts at
// (4, 4); its heading rows are 20 pixels high and its other rows 23; the two-leg forms give the
// row labels a column 76 pixels wide. Each form adds its own columns and rows.

#include <cstdint>

#include "platform/ui/Geometry.h"

namespace orderform {

// The rectangle at (x, y), w wide and h high.
inline platform::ui::Rect R(int32_t x, int32_t y, int32_t w, int32_t h) {
    return {x, y, x + w, y + h};
}

inline constexpr int32_t kGridLeft = 4;
inline constexpr int32_t kGridTop = 4;
inline constexpr int32_t kHeadingHeight = 20;
inline constexpr int32_t kRowHeight = 23;
inline constexpr int32_t kLabelWidth = 76;

// The top of a row of a grid whose row 0 is its one heading row.
constexpr int32_t OneHeadingRowTop(int32_t row) {
    return row == 0 ? kGridTop : kGridTop + kHeadingHeight + (row - 1) * kRowHeight;
}

// The execution-condition buttons of an IF order's first leg (and of both IF-DONE legs), by
// index.
enum IfConditionButton : int32_t { kIfLimit = 0, kIfTrigger = 1, kIfTriggerLimit = 2 };

}  // namespace orderform
