#pragma once
// The hand-off of received push events from the push channel thread to the owner's UI thread,
// bounded however fast the server sends and however slowly the UI thread takes them.
//
// Rules
// - Events wait here in arrival order until they are taken for delivery. At most `inFlight`
//   taken events may be undelivered at a time (handed to the owner, not yet reported handled),
//   so the UI thread's message queue never holds more than that many of them.
// - A price event (see lumawave::priceSubjectKey) that arrives while an older one of the same
//   subject still waits replaces the older one in its place: a UI thread that falls behind sees
//   the latest price of each subject, not every price in between.
// - Waiting events are limited in number and bytes. An event past either limit is refused
//   (Added::Full) and not kept; the caller decides what becomes of the connection.
// - Every member may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kxl {

class LumawaveNoticeQueue {
public:
    struct Limits {
        std::size_t inFlight;   // events taken and not yet reported delivered
        std::size_t maxEvents;  // events waiting
        std::size_t maxBytes;   // bytes of the events waiting (text and key)
    };
    static constexpr Limits kDefaultLimits{64, 10000, 8u << 20};

    enum class Added {
        Queued,    // appended
        Replaced,  // took the place of a waiting price event of the same subject
        Full,      // refused: the waiting events are at a limit
    };

    struct Counts {
        std::size_t waiting = 0;
        std::size_t waitingBytes = 0;
        std::size_t inFlight = 0;
    };

    explicit LumawaveNoticeQueue(Limits limits = kDefaultLimits) : limits_(limits) {}
    LumawaveNoticeQueue(const LumawaveNoticeQueue&) = delete;
    LumawaveNoticeQueue& operator=(const LumawaveNoticeQueue&) = delete;

    // One event's JSON object text.
    Added add(std::string_view eventJson);
    // The oldest waiting event, now in flight; nothing when none waits or `inFlight` events are
    // in flight already.
    std::optional<std::string> takeForDelivery();
    // One event taken earlier has been handled: its place in flight is free again.
    void delivered();
    // Drops the waiting events (those in flight stay counted until they are delivered).
    void clearWaiting();
    Counts counts() const;
    const Limits& limits() const { return limits_; }

private:
    struct Slot {
        std::string key;  // empty: an event that is never replaced
        std::string text;
    };

    const Limits limits_;
    mutable std::mutex lock_;
    // Guarded by lock_:
    std::deque<Slot> waiting_;
    uint64_t frontSequence_ = 0;  // sequence number of waiting_.front()
    std::unordered_map<std::string, uint64_t> sequenceOfKey_;
    std::size_t waitingBytes_ = 0;
    std::size_t inFlight_ = 0;
};

}  // namespace kxl
