#pragma once
// The chart library's own cursors, by resource id: 130 the hand, 134 the pane splitter's split
// cursor, 150 the horizontal resize arrow, 151 the four-way move arrow and 5047 the blank cursor
// shown while the cross cursor replaces the pointer. Each is a picture with its hot spot in the
// install's Image/chart/cursor<id>.png (drawn by resources/tools/make_images.py).
//
// UI thread only.
//
// Layer: view.

#include <QCursor>
#include <cstdint>

#pragma GCC visibility push(default)

namespace chartcursors {
inline constexpr int32_t kHand = 130;
inline constexpr int32_t kSplit = 134;
inline constexpr int32_t kResizeHorizontal = 150;
inline constexpr int32_t kMove = 151;
inline constexpr int32_t kBlank = 5047;
}  // namespace chartcursors

// The cursor of the resource id; the arrow for an id that is not a chart cursor or whose picture
// is missing from the install.
QCursor ChartCursor(int32_t resourceId);

#pragma GCC visibility pop
