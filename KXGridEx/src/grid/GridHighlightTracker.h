#pragma once
// GridHighlightTracker: which cells of one grid show a change highlight, until when, and the one
// timer that ends them.
//
// Rules of this layer
// - It keeps cells (grid row, grid column) and their end times; it neither colours nor repaints
//   a cell. The grid colours a cell before Start and gives it back its normal colours in the
//   end handler.
// - One timer per grid, however many cells change: it is set for the start of the frame slot of
//   the earliest end (platform::ui::FrameSlotAtOrAfter), and each tick ends what is due and sets
//   it again. So a highlight lasts its duration and at most one frame interval more, and the ends
//   of every grid in one slot come in one wake. With nothing running no timer is set.
// - A cell highlighted again starts its full time again. Every highlight lasts as long, so a new
//   end is never earlier than any running one: the highlights are kept in a list in the order
//   they end, the earliest first, and a tick takes what is due from its front without walking
//   the rest (the list is read on every timer of a busy board).
// - Highlights follow their rows (Move): when rows are sorted or inserted above, a highlight
//   moves with its row; when its row is removed it ends without the end handler.
// - The timer is (window, kTimerId) of the UI message queue; the grid passes the timer message
//   on to OnTimer. Destroying the tracker kills the timer. UI thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/MessageQueue.h"

class GridHighlightTracker {
public:
    // Called for each highlight that ends by time, after it was taken off the running ones.
    using EndHandler = std::function<void(int32_t row, int32_t col)>;
    static constexpr uintptr_t kTimerId = 0x10000;

    GridHighlightTracker(platform::WindowHandle window, std::chrono::milliseconds duration,
                         EndHandler onEnd);
    ~GridHighlightTracker();
    GridHighlightTracker(const GridHighlightTracker&) = delete;
    GridHighlightTracker& operator=(const GridHighlightTracker&) = delete;

    // The cell's highlight runs from now for the duration.
    void Start(int32_t row, int32_t col);
    // The window's timer message: ends the highlights that are due and sets the timer for the
    // next. False (nothing done) when the id is not the tracker's.
    bool OnTimer(uintptr_t id);
    // Moves every highlight to the row newRowOf gives for its row; nullopt ends it silently.
    void Move(const std::function<std::optional<int32_t>(int32_t row)>& newRowOf);
    bool Contains(int32_t row, int32_t col) const;
    std::size_t Count() const { return running_.size(); }

private:
    using Cell = std::pair<int32_t, int32_t>;  // grid row, grid column
    struct Running {
        Cell cell;
        std::chrono::steady_clock::time_point end;
    };

    // Sets the timer to the earliest end, or kills it when nothing runs.
    void Arm();

    platform::WindowHandle window_;
    std::chrono::milliseconds duration_;
    EndHandler onEnd_;
    std::vector<Running> running_;  // by end, the earliest first; a cell at most once
    std::vector<Cell> due_;         // OnTimer's: the cells it ends, kept for its capacity
    bool armed_ = false;
};
