#pragma once
// Asking windows to repaint: invalidate marks an area as needing paint (painted by the event loop,
// several invalidations merged into one paint), update paints what is marked at once, redraw does
// both for the whole window. A hidden window, or one the screen has not shown yet, paints nothing
// (it is painted when it appears). UI thread only.
//
// Frames: what live data changes (a price notice) is marked for a frame instead, so the windows
// of the program paint at most once per frame interval however many notices arrive. A frame
// opens at a mark when none was handed over for an interval: until the event loop takes over
// again, marks go to their windows at once (Qt merges them into one paint per window). Marks
// that come later within the interval are gathered and handed over together when it ends, so the
// last change is always painted: while a QtMessagePump drives the UI queue, by the queue's timers
// at the start of the first frame slot after it, in the same wake as the live data's end timers
// of that slot. A widget destroyed before its frame is skipped. Nothing paints synchronously from
// a mark.

#include <chrono>

#include "platform/ui/Geometry.h"

class QWidget;

namespace platform::ui {

// Marks the whole client area; null does nothing.
void InvalidateWindow(QWidget* widget);
// Marks rect (client coordinates); an empty rectangle does nothing.
void InvalidateWindowRect(QWidget* widget, const Rect& rect);
// Paints now whatever is marked in the widget's top-level window; nothing when nothing is.
void UpdateWindowNow(QWidget* widget);
// Marks the whole client area and paints it now.
void RedrawWindowNow(QWidget* widget);

// The shortest time between two frames.
inline constexpr std::chrono::milliseconds kFrameInterval{16};
// The first frame slot that starts at or after t: the steady clock cut into slots of
// kFrameInterval. The timers of live data (a change highlight's end, a tick arrow's end) fall due
// at the start of a slot (MessageQueue::setTimerAt), so the ends of every screen that fall within
// one slot are served, and their repaints marked, in one wake of the event loop instead of one
// wake each.
std::chrono::steady_clock::time_point FrameSlotAtOrAfter(std::chrono::steady_clock::time_point t);

// Marks rect (client coordinates) for the next frame; an empty rectangle or null does nothing.
void InvalidateWindowRectForFrame(QWidget* widget, const Rect& rect);
// Marks the whole client area for the next frame; null does nothing.
void InvalidateWindowForFrame(QWidget* widget);

}  // namespace platform::ui
