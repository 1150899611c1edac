/*
 * Keeps the cells whose highlight is running and calls the end handler when each one's time is up,
 * using one timer for all. The list stays sorted by end time, so Arm looks only at its front and
 * OnTimer removes a leading run.
 */
#include "GridHighlightTracker.h"

#include <algorithm>
#include <vector>

#include "platform/ui/Repaint.h"

GridHighlightTracker::GridHighlightTracker(platform::WindowHandle window,
                                           std::chrono::milliseconds duration, EndHandler onEnd)
    : window_(window), duration_(duration), onEnd_(std::move(onEnd)) {}

GridHighlightTracker::~GridHighlightTracker() {
    running_.clear();
    Arm();  // kills the timer
}

void GridHighlightTracker::Start(int32_t row, int32_t col) {
    const Cell cell{row, col};
    const auto same = std::find_if(running_.begin(), running_.end(),
                                   [&](const Running& r) { return r.cell == cell; });
    // A restarted highlight moves to the back with a new end, which keeps the order. The timer
    // stays as set: it may fire early, find nothing due, and be armed again by OnTimer.
    if (same != running_.end()) {
        running_.erase(same);
    }
    // Every highlight lasts as long: the new one ends last.
    running_.push_back({cell, std::chrono::steady_clock::now() + duration_});
    if (!armed_) {
        Arm();
    }
}

bool GridHighlightTracker::Contains(int32_t row, int32_t col) const {
    const Cell cell{row, col};
    return std::any_of(running_.begin(), running_.end(),
                       [&](const Running& r) { return r.cell == cell; });
}

bool GridHighlightTracker::OnTimer(uintptr_t id) {
    if (id != kTimerId) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    const auto firstRunning = std::find_if(running_.begin(), running_.end(),
                                           [&](const Running& r) { return r.end > now; });
    due_.clear();
    for (auto it = running_.begin(); it != firstRunning; ++it) {
        due_.push_back(it->cell);
    }
    // Due cells leave the list before the handlers run, so a handler that calls Contains or Start
    // sees them as ended.
    running_.erase(running_.begin(), firstRunning);
    for (const Cell& cell : due_) {
        if (onEnd_) {
            onEnd_(cell.first, cell.second);
        }
    }
    Arm();
    return true;
}

void GridHighlightTracker::Move(const std::function<std::optional<int32_t>(int32_t)>& newRowOf) {
    std::vector<Running> moved;
    moved.reserve(running_.size());
    for (const Running& r : running_) {
        // A cell without a new row is dropped without its end handler being called; the others
        // keep their end times and order.
        if (const auto row = newRowOf(r.cell.first)) {
            moved.push_back({Cell{*row, r.cell.second}, r.end});
        }
    }
    running_ = std::move(moved);
    if (running_.empty()) {
        Arm();  // kills the timer
    }
}

void GridHighlightTracker::Arm() {
    platform::MessageQueue& queue = platform::MessageQueue::ui();
    if (running_.empty()) {
        if (armed_) {
            queue.killTimer(window_, kTimerId);
            armed_ = false;
        }
        return;
    }
    const auto next = running_.front().end;
    // Due at the start of the frame slot the end falls in, with the other live-data ends of
    // that slot.
    armed_ = queue.setTimerAt(window_, kTimerId, platform::ui::FrameSlotAtOrAfter(next), duration_);
}
