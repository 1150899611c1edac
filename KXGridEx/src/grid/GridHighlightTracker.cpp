#include "GridHighlightTracker.h"

#include <algorithm>
#include <vector>

#include "platform/ui/Repaint.h"

GridHighlightTracker::GridHighlightTracker(platform::WindowHandle window,
                                           std::chrono::milliseconds duration, EndHandler onEnd)
    : window_(window), duration_(duration), onEnd_(std::move(onEnd)) {}

GridHighlightTracker::~GridHighlightTracker() {
    ends_.clear();
    Arm();  // kills the timer
}

void GridHighlightTracker::Start(int32_t row, int32_t col) {
    ends_[Cell{row, col}] = std::chrono::steady_clock::now() + duration_;
    if (!armed_) {
        Arm();
    }
}

void GridHighlightTracker::Arm() {
    platform::MessageQueue& queue = platform::MessageQueue::ui();
    if (ends_.empty()) {
        if (armed_) {
            queue.killTimer(window_, kTimerId);
            armed_ = false;
        }
        return;
    }
    auto next = ends_.begin()->second;
    for (const auto& [cell, end] : ends_) {
        next = std::min(next, end);
    }
    // Due at the start of the frame slot the end falls in, with the other live-data ends of
    // that slot.
    armed_ = queue.setTimerAt(window_, kTimerId, platform::ui::FrameSlotAtOrAfter(next), duration_);
}

bool GridHighlightTracker::OnTimer(uintptr_t id) {
    if (id != kTimerId) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    std::vector<Cell> due;
    for (const auto& [cell, end] : ends_) {
        if (end <= now) {
            due.push_back(cell);
        }
    }
    for (const Cell& cell : due) {
        if (ends_.erase(cell) != 0 && onEnd_) {
            onEnd_(cell.first, cell.second);
        }
    }
    Arm();
    return true;
}

void GridHighlightTracker::Move(const std::function<std::optional<int32_t>(int32_t)>& newRowOf) {
    std::map<Cell, std::chrono::steady_clock::time_point> moved;
    for (const auto& [cell, end] : ends_) {
        if (const auto row = newRowOf(cell.first)) {
            moved.emplace(Cell{*row, cell.second}, end);
        }
    }
    ends_ = std::move(moved);
    if (ends_.empty()) {
        Arm();  // kills the timer
    }
}
