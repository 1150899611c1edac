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
// last change is always painted: while a QtMessagePump drives the UI queue, by the queue's
// timers. A widget destroyed before its frame is skipped.
// Nothing paints synchronously from a mark.
//
// Live-data ends (a change highlight's, a tick arrow's, a price direction's) may come up to a
// frame interval late: their timers are due then (LiveDataEndDue), with that much slack. A frame
// that opens or is handed over meanwhile serves every end whose time has come (the queue's pass
// of early timers) and paints it with the rest, and so does any other wake of the UI thread
// before it waits again (the Qt pump's pass), so an end mostly rides on work that runs anyway
// instead of waking the thread for a frame of its own.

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

// How late a live-data end may come: its timer is due this long after the end, and may come
// from the end on with whatever wakes the UI thread (MessageQueue::setTimerAt's earlyBy).
inline constexpr std::chrono::milliseconds kLiveDataEndSlack = kFrameInterval;
// When the timer of a live-data end at `end` falls due: kLiveDataEndSlack after it.
std::chrono::steady_clock::time_point LiveDataEndDue(std::chrono::steady_clock::time_point end);

// Marks rect (client coordinates) for the next frame; an empty rectangle or null does nothing.
void InvalidateWindowRectForFrame(QWidget* widget, const Rect& rect);
// Marks the whole client area for the next frame; null does nothing.
void InvalidateWindowForFrame(QWidget* widget);

// Paints now whatever waits to be painted in any window, the marks held for the next frame
// handed over first. For a long piece of work about to start on the UI thread (a screen being
// built): what has changed on the screen so far is shown before it, not after it. Qt posts a
// window's paint at a lower priority than other posted work, so without this a queued piece
// of work runs first.
void PaintWaitingNow();

}  // namespace platform::ui
