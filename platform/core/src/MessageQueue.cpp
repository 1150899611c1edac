/*
 * Keeps posted messages and window timers for a set of windows and runs their handlers on the UI
 * thread. A posted record is appended under mutex_, then taken out by dispatchPending or by a
 * FilteredLoop, and deliver hands it to the window's handler and frees it. Each timer lives in two
 * structures that must change together: a hash table that finds it by window and id, and a binary
 * heap that orders the deadlines, with the table entry holding its heap index. Methods ending in
 * Locked expect mutex_ to be held. Handlers, record deleters and the log sink run with it
 * released, because they may call back into the queue.
 */
#include "platform/core/MessageQueue.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace platform {
namespace {

// A null filter lets every window through, while an empty one lets none through.
bool Passes(const std::vector<WindowHandle>* filter, WindowHandle window) {
    return filter == nullptr || std::find(filter->begin(), filter->end(), window) != filter->end();
}

std::string Describe(const Message& message) {
    // With 64-bit values the longest text has 103 characters, so 160 leaves room and nothing is
    // cut off.
    char text[160];
    std::snprintf(text, sizeof text,
                  "message %" PRIu32 " (wParam %#" PRIxPTR ", lParam %#" PRIxPTR
                  ") for window %#" PRIxPTR,
                  message.message, message.wParam, static_cast<std::uintptr_t>(message.lParam),
                  message.window);
    return text;
}

// The order number comes from a counter that grows with each scheduling, so two timers due at the
// same instant run in the order they were scheduled.
bool Earlier(const auto& a, const auto& b) {
    return a.due < b.due || (a.due == b.due && a.order < b.order);
}

std::size_t TimerHash(WindowHandle window, std::uintptr_t id) {
    std::uint64_t h = static_cast<std::uint64_t>(window) * 0x9E3779B97F4A7C15ull ^
                      static_cast<std::uint64_t>(id) * 0xC2B2AE3D27D4EB4Full;
    // The table uses only the low bits of the hash, so the shift folds the better mixed high bits
    // down into them.
    h ^= h >> 31;
    return static_cast<std::size_t>(h);
}

// Must be a power of two: slots are found with size - 1 as a bit mask, and the table size is only
// ever a doubling of this.
constexpr std::size_t kSmallestTimerTable = 16;

void FreeRecord(Message& message) {
    // The deleter is cleared before it is called, so freeing the same object twice runs it once.
    // Copies of the message are not cleared, so only one copy of a record may be freed.
    if (message.deleter != nullptr) {
        message.recordType = nullptr;
        const RecordDeleter deleter = std::exchange(message.deleter, nullptr);
        deleter(message.wParam, message.lParam);
    }
}

// The process-wide queue is created while the library loads, so its UI thread is the main
// thread. It is never destroyed: windows owned by static objects may outlive any destruction
// order we could pick.
[[maybe_unused]] MessageQueue& g_uiQueue = MessageQueue::ui();

}  // namespace

// The constructing thread becomes the UI thread, the one that isUiThread checks are meant to
// admit.
MessageQueue::MessageQueue() : uiThread_(std::this_thread::get_id()) {}

MessageQueue::~MessageQueue() {
    std::deque<Message> left;
    {
        std::lock_guard lock(mutex_);
        // The records leave the queue before any deleter runs, so the deleters run without the
        // lock.
        left.swap(records_);
    }
    for (auto& record : left) {
        FreeRecord(record);
    }
}

MessageQueue& MessageQueue::ui() {
    static MessageQueue* const queue = new MessageQueue();
    return *queue;
}

void MessageQueue::setWaker(QueueWaker* waker) {
    std::lock_guard lock(mutex_);
    // The queue does not own the waker. reportDeadline and dispatchPending call it through a
    // copied pointer after unlocking, so the old waker has to stay alive until such a call has
    // returned.
    waker_ = waker;
}

void MessageQueue::setLogSink(LogSink sink) {
    std::lock_guard lock(mutex_);
    logSink_ = std::move(sink);
}

void MessageQueue::setLoopIdleHook(std::function<void()> hook, std::chrono::milliseconds interval) {
    if (!isUiThread()) {
        log("setLoopIdleHook refused: not on the UI thread");
        return;
    }
    // An empty function is stored as null, so users only test the pointer. Shared ownership lets a
    // running FilteredLoop keep the hook it is calling while this replaces it. No lock is taken
    // because the loop reads the hook on this same thread.
    loopIdleHook_ = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
    loopIdleInterval_ = interval;
}

void MessageQueue::log(std::string_view line) const {
    // The sink is copied and called outside the lock, so it may use the queue or be replaced
    // meanwhile. This method takes mutex_ itself, so callers release it first.
    LogSink sink;
    {
        std::lock_guard lock(mutex_);
        sink = logSink_;
    }
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "[message queue] %.*s\n", static_cast<int>(line.size()), line.data());
    }
}

WindowHandle MessageQueue::createWindow(MessageHandler handler) {
    if (!isUiThread()) {
        log("createWindow refused: not called on the UI thread");
        return 0;
    }
    if (!handler) {
        return 0;
    }
    std::lock_guard lock(mutex_);
    // Handles only grow, so appending keeps windows_ sorted for the binary search in
    // findWindowLocked. Zero must not be handed out: it reports failure here and marks a free slot
    // in the timer table.
    const WindowHandle handle = nextHandle_++;
    windows_.push_back({handle, std::make_shared<Window>(Window{std::move(handler)})});
    return handle;
}

bool MessageQueue::destroyWindow(WindowHandle window) {
    if (!isUiThread()) {
        log("destroyWindow refused: not called on the UI thread");
        return false;
    }
    // The records are collected under the lock and freed after it, since their deleters are
    // foreign code.
    std::vector<Message> dropped;
    std::shared_ptr<Window> handler;  // released after the lock: a handler may own windows
    {
        std::lock_guard lock(mutex_);
        const auto found = findWindowLocked(window);
        if (found == windows_.end()) {
            return false;
        }
        handler = found->window;
        // A handler may destroy its own window: deliver and send hold their own reference to it,
        // so the function stays alive until it returns.
        windows_.erase(found);
        for (auto it = records_.begin(); it != records_.end();) {
            if (it->window == window) {
                dropped.push_back(*it);
                it = records_.erase(it);
            } else {
                ++it;
            }
        }
        // The keys are collected first because eraseTimerLocked moves entries within the table and
        // may rebuild it, which would upset a walk over it.
        TimerKeys doomed;
        for (const TimerEntry& timer : timerTable_) {
            if (timer.window == window) {
                doomed.push_back({timer.window, timer.id});
            }
        }
        for (const TimerKey& key : doomed) {
            eraseTimerLocked(key);
        }
    }
    for (auto& record : dropped) {
        dropRecord(record, "its window was destroyed");
    }
    reportDeadline();
    return true;
}

bool MessageQueue::isWindow(WindowHandle window) const {
    std::lock_guard lock(mutex_);
    return findWindowLocked(window) != windows_.end();
}

std::vector<MessageQueue::WindowSlot>::const_iterator MessageQueue::findWindowLocked(
    WindowHandle window) const {
    // Relies on windows_ being sorted by handle. lower_bound gives the first handle not below the
    // wanted one, so equality still has to be checked.
    const auto found =
        std::lower_bound(windows_.begin(), windows_.end(), window,
                         [](const WindowSlot& slot, WindowHandle h) { return slot.handle < h; });
    return found != windows_.end() && found->handle == window ? found : windows_.end();
}

PostStatus MessageQueue::post(WindowHandle window, uint32_t message, WParam wParam, LParam lParam,
                              RecordDeleter deleter, const std::type_info* recordType) {
    // A record type is kept only together with a deleter; without one the parameters are plain
    // numbers to the queue.
    Message record{window, message, wParam,
                   lParam, deleter, deleter != nullptr ? recordType : nullptr};
    {
        std::lock_guard lock(mutex_);
        // The window is checked under the same lock that appends the record, so destroyWindow
        // either sees the record and drops it or has already made this check fail.
        if (findWindowLocked(window) != windows_.end()) {
            records_.push_back(record);
            if (waker_ != nullptr) {
                // This call is made with mutex_ held, so wakeUp should be brief and not call back
                // into the queue. In return, once setWaker has returned, no post is still using
                // the old waker.
                waker_->wakeUp();
            }
            // One notification per wait is enough: of many posts in a row only the first notifies,
            // and the loop clears the flag before it waits again.
            if (loopsWaiting_ > 0 && !loopsWoken_) {
                loopsWoken_ = true;
                posted_.notify_all();
            }
            return PostStatus::Posted;
        }
    }
    // A refused record is freed here too, so the caller must not free it after InvalidWindow.
    dropRecord(record, "no such window");
    return PostStatus::InvalidWindow;
}

MessageResult MessageQueue::send(WindowHandle window, uint32_t message, WParam wParam,
                                 LParam lParam) {
    if (!isUiThread()) {
        log("send refused: not called on the UI thread");
        return 0;
    }
    // The handler is called directly, ahead of records already queued. Unlike in deliver, an
    // exception reaches the caller, and the parameters stay the caller's since the message carries
    // no deleter. The reference keeps the handler alive if it destroys its window.
    std::shared_ptr<Window> target;
    {
        std::lock_guard lock(mutex_);
        const auto found = findWindowLocked(window);
        if (found == windows_.end()) {
            return 0;
        }
        target = found->window;
    }
    Message record{window, message, wParam, lParam, nullptr};
    return target->handler(record);
}

bool MessageQueue::setTimer(WindowHandle window, std::uintptr_t id,
                            std::chrono::milliseconds interval) {
    if (!isUiThread()) {
        log("setTimer refused: not called on the UI thread");
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        if (findWindowLocked(window) == windows_.end()) {
            return false;
        }
        // A negative interval counts as zero, so the first deadline is never before now.
        interval = std::max(interval, std::chrono::milliseconds(0));
        scheduleLocked({window, id}, interval, Clock::now() + interval);
    }
    reportDeadline();
    return true;
}

bool MessageQueue::setTimerAt(WindowHandle window, std::uintptr_t id, Clock::time_point due,
                              std::chrono::milliseconds interval, Clock::duration earlyBy) {
    if (!isUiThread()) {
        log("setTimerAt refused: not called on the UI thread");
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        if (findWindowLocked(window) == windows_.end()) {
            return false;
        }
        // A due time in the past is allowed and makes the timer run at the next dispatch. Later
        // runs are counted by interval from the time of that dispatch, not from due.
        scheduleLocked({window, id}, std::max(interval, std::chrono::milliseconds(0)), due,
                       std::max(earlyBy, Clock::duration::zero()));
    }
    reportDeadline();
    return true;
}

bool MessageQueue::killTimer(WindowHandle window, std::uintptr_t id) {
    if (!isUiThread()) {
        log("killTimer refused: not called on the UI thread");
        return false;
    }
    bool killed = false;
    {
        std::lock_guard lock(mutex_);
        // A timer already taken for the current batch is stopped as well, because
        // deliverTimerIfRunning looks it up again before its tick.
        killed = eraseTimerLocked({window, id});
    }
    if (killed) {
        reportDeadline();
    }
    return killed;
}

std::size_t MessageQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return records_.size();
}

std::optional<MessageQueue::Clock::time_point> MessageQueue::nextTimerDeadline() const {
    std::lock_guard lock(mutex_);
    return nextDeadlineLocked(nullptr);
}

std::size_t MessageQueue::timerCount(WindowHandle window) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(timerTable_.begin(), timerTable_.end(),
                      [window](const TimerEntry& timer) { return timer.window == window; }));
}

std::optional<MessageQueue::TimerSchedule> MessageQueue::timerSchedule(WindowHandle window,
                                                                       std::uintptr_t id) const {
    std::lock_guard lock(mutex_);
    const TimerEntry* timer = findTimerLocked({window, id});
    if (timer == nullptr)
        return std::nullopt;
    // The due time is kept only in the heap and is reached through the index stored in the entry.
    return TimerSchedule{timer->interval, deadlines_[timer->deadline].due, timer->earlyBy};
}

// Linear probing: returns the slot holding the key, or the free slot where it would go. The table
// must be non-empty and have a free slot, or the search would not end. With 16 slots the mask is
// 15, so a hash of 31 starts at slot 15 and, if that is taken, goes on at slot 0.
std::size_t MessageQueue::timerSlotLocked(const TimerKey& key) const {
    const std::size_t mask = timerTable_.size() - 1;
    std::size_t slot = TimerHash(key.first, key.second) & mask;
    while (timerTable_[slot].window != 0 &&
           (timerTable_[slot].window != key.first || timerTable_[slot].id != key.second)) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

const MessageQueue::TimerEntry* MessageQueue::findTimerLocked(const TimerKey& key) const {
    // Before the first timer the table has no slots, and a mask made from size 0 would index past
    // it.
    if (timerTable_.empty()) {
        return nullptr;
    }
    const TimerEntry& timer = timerTable_[timerSlotLocked(key)];
    return timer.window != 0 ? &timer : nullptr;
}

MessageQueue::TimerEntry* MessageQueue::findTimerLocked(const TimerKey& key) {
    return const_cast<TimerEntry*>(std::as_const(*this).findTimerLocked(key));
}

// Rebuilds the table at twice the room its timers need, at least the smallest size, so it stays
// at most half full and a probe ends soon; a table left mostly empty shrinks the same way.
void MessageQueue::growTimerTableLocked() {
    std::size_t size = kSmallestTimerTable;
    // With 8 timers the need is 2 * 9 = 18, so the size goes from 16 to 32; with 7 it is 16 and
    // the smallest size is enough.
    while (size < 2 * (timerCount_ + 1)) {
        size *= 2;
    }
    std::vector<TimerEntry> old(size);
    old.swap(timerTable_);
    // Each entry is placed anew because its home slot depends on the mask. Its heap index is
    // copied along, so the heap needs no change, but pointers to entries are invalid afterwards.
    for (const TimerEntry& timer : old) {
        if (timer.window != 0) {
            timerTable_[timerSlotLocked({timer.window, timer.id})] = timer;
        }
    }
}

// Writes a deadline into the heap and its new index into the table in one step. The timer must
// already be in the table, as the lookup result is used unchecked.
void MessageQueue::placeDeadlineLocked(std::size_t at, const Deadline& deadline) {
    deadlines_[at] = deadline;
    findTimerLocked({deadline.window, deadline.id})->deadline = at;
}

void MessageQueue::siftUpLocked(std::size_t at) {
    // The moving deadline is held aside while later parents shift down, for example from index 5
    // to 2 to 0. The final placement runs even if nothing moved, which is how a newly pushed
    // deadline gets its index into the table.
    const Deadline moving = deadlines_[at];
    while (at > 0) {
        const std::size_t parent = (at - 1) / 2;
        if (!Earlier(moving, deadlines_[parent])) {
            break;
        }
        placeDeadlineLocked(at, deadlines_[parent]);
        at = parent;
    }
    placeDeadlineLocked(at, moving);
}

void MessageQueue::siftDownLocked(std::size_t at) {
    const Deadline moving = deadlines_[at];
    const std::size_t size = deadlines_.size();
    for (;;) {
        std::size_t child = 2 * at + 1;
        if (child >= size) {
            break;
        }
        // Of the children at 2 * at + 1 and 2 * at + 2 the earlier one moves up; otherwise it
        // would end up below a later sibling.
        if (child + 1 < size && Earlier(deadlines_[child + 1], deadlines_[child])) {
            ++child;
        }
        if (!Earlier(deadlines_[child], moving)) {
            break;
        }
        placeDeadlineLocked(at, deadlines_[child]);
        at = child;
    }
    placeDeadlineLocked(at, moving);
}

void MessageQueue::scheduleLocked(const TimerKey& key, std::chrono::milliseconds interval,
                                  Clock::time_point due, Clock::duration earlyBy) {
    // A restart takes a new order number too, so the timer goes behind others due at the same
    // instant.
    const Deadline deadline{due, nextTimerOrder_++, key.first, key.second, due - earlyBy};
    if (TimerEntry* timer = findTimerLocked(key)) {
        // A restart: the deadline moves within the heap.
        timer->interval = interval;
        timer->earlyBy = earlyBy;
        const std::size_t at = timer->deadline;
        deadlines_[at] = deadline;
        // The new due time may be earlier or later than the old one, so both directions are tried.
        // The index is read again from the entry because the first call may have moved the
        // deadline.
        siftDownLocked(at);
        siftUpLocked(timer->deadline);
        return;
    }
    // Growing before the insert keeps the table at most half full: in 16 slots the eighth timer
    // still fits, and the ninth makes it 32. An empty table gets its first slots here.
    if (2 * (timerCount_ + 1) > timerTable_.size()) {
        growTimerTableLocked();
    }
    // The heap index 0 is provisional; siftUpLocked stores the real one, and it needs this entry
    // to exist first.
    timerTable_[timerSlotLocked(key)] = TimerEntry{key.first, key.second, interval, earlyBy, 0};
    ++timerCount_;
    deadlines_.push_back(deadline);
    siftUpLocked(deadlines_.size() - 1);
}

bool MessageQueue::eraseTimerLocked(const TimerKey& key) {
    TimerEntry* timer = findTimerLocked(key);
    if (timer == nullptr) {
        return false;
    }
    // Out of the heap: the last deadline takes its place and moves to where it belongs.
    const std::size_t at = timer->deadline;
    // Copied before the pop. If the erased deadline was itself the last, nothing has to move. The
    // sifting changes indexes in table entries but moves no entry, so the timer pointer stays
    // valid until the table part below.
    const Deadline last = deadlines_.back();
    deadlines_.pop_back();
    if (at < deadlines_.size()) {
        placeDeadlineLocked(at, last);
        siftDownLocked(at);
        siftUpLocked(findTimerLocked({last.window, last.id})->deadline);
    }
    // Out of the table: the entries after it in its probe run move back over the gap when their
    // home slot does not lie between the gap and where they are.
    const std::size_t mask = timerTable_.size() - 1;
    std::size_t gap = static_cast<std::size_t>(timer - timerTable_.data());
    timerTable_[gap] = TimerEntry{};
    // A plain hole would end a probe early and hide the entries behind it, so the run is followed
    // to its next free slot.
    for (std::size_t next = (gap + 1) & mask; timerTable_[next].window != 0;
         next = (next + 1) & mask) {
        const std::size_t home = TimerHash(timerTable_[next].window, timerTable_[next].id) & mask;
        // The second form handles a run that wraps past the end. In 16 slots with the gap at 14
        // and an entry at 1, home 15 stays, since its probe starts after the gap; home 13 moves
        // into slot 14.
        const bool stays =
            gap <= next ? (gap < home && home <= next) : (gap < home || home <= next);
        if (!stays) {
            timerTable_[gap] = timerTable_[next];
            timerTable_[next] = TimerEntry{};
            gap = next;
        }
    }
    --timerCount_;
    // Shrinks only below one eighth: 32 slots with 3 timers go back to 16, with 4 they stay. The
    // distance to the half-full limit for growing avoids repeated rebuilds when a few timers come
    // and go.
    if (timerTable_.size() > kSmallestTimerTable && 8 * timerCount_ < timerTable_.size()) {
        growTimerTableLocked();
    }
    return true;
}

std::optional<MessageQueue::Clock::time_point> MessageQueue::nextDeadlineLocked(
    const std::vector<WindowHandle>* filter) const {
    if (filter == nullptr) {
        if (deadlines_.empty()) {
            return std::nullopt;
        }
        return deadlines_.front().due;
    }
    // The earliest timer of a chosen window.
    const Deadline* first = nullptr;
    // The heap only guarantees that its front is the earliest, so a filtered search has to look at
    // every deadline.
    for (const Deadline& deadline : deadlines_) {
        if (Passes(filter, deadline.window) && (first == nullptr || Earlier(deadline, *first))) {
            first = &deadline;
        }
    }
    return first != nullptr ? std::optional<Clock::time_point>(first->due) : std::nullopt;
}

void MessageQueue::reportDeadline() {
    // The waker is called after the lock is released. An empty deadline tells it that no timer is
    // left.
    QueueWaker* waker = nullptr;
    std::optional<Clock::time_point> next;
    {
        std::lock_guard lock(mutex_);
        waker = waker_;
        next = nextDeadlineLocked(nullptr);
    }
    if (waker != nullptr) {
        waker->timerDeadlineChanged(next);
    }
}

std::optional<Message> MessageQueue::takeRecord(const std::vector<WindowHandle>* filter) {
    std::lock_guard lock(mutex_);
    // Takes the oldest record that passes the filter; those skipped keep their places, so a
    // filtered loop does not reorder other windows' messages. The caller becomes responsible for
    // freeing the record.
    for (auto it = records_.begin(); it != records_.end(); ++it) {
        if (Passes(filter, it->window)) {
            Message record = *it;
            records_.erase(it);
            return record;
        }
    }
    return std::nullopt;
}

void MessageQueue::TimerKeys::push_back(const TimerKey& key) {
    if (size_ < kInlineTimerKeys) {
        inline_[size_++] = key;
        return;
    }
    // On the first overflow the inline keys are copied over, so from then on more_ holds the whole
    // list in order and inline_ is no longer filled.
    if (more_.empty()) {
        more_.assign(inline_, inline_ + size_);
    }
    more_.push_back(key);
    ++size_;
}

MessageQueue::TimerKeys MessageQueue::takeTimerKeys(Clock::time_point now,
                                                    const std::vector<WindowHandle>* filter) {
    TimerKeys due;
    std::lock_guard lock(mutex_);
    // The due deadlines come off the heap in order. Those of windows the filter leaves out go
    // back as they were; the others are rescheduled after the walk, in the order they were due,
    // so their next runs do not come up in it again.
    std::vector<Deadline> passedOver;
    while (!deadlines_.empty() && deadlines_.front().due <= now) {
        const Deadline first = deadlines_.front();
        if (Passes(filter, first.window)) {
            due.push_back({first.window, first.id});
        } else {
            passedOver.push_back(first);
        }
        // Until it is pushed back, a removed timer has a stale heap index in its table entry. That
        // is harmless only because the sifting looks up just the deadlines still in the heap.
        const Deadline last = deadlines_.back();
        deadlines_.pop_back();
        if (!deadlines_.empty()) {
            placeDeadlineLocked(0, last);
            siftDownLocked(0);
        }
    }
    for (const Deadline& deadline : passedOver) {
        // The old order number is kept, so these timers do not lose their turn among others due at
        // the same instant.
        deadlines_.push_back(deadline);
        siftUpLocked(deadlines_.size() - 1);
    }
    for (const TimerKey& key : due) {
        TimerEntry* timer = findTimerLocked(key);
        // Counted from now, so missed runs are not made up: with an interval of 100 ms, a timer
        // due at 1000 and taken at 1350 ticks once and is next due at 1450.
        const Clock::time_point next = now + timer->interval;
        deadlines_.push_back(
            {next, nextTimerOrder_++, key.first, key.second, next - timer->earlyBy});
        siftUpLocked(deadlines_.size() - 1);
    }
    return due;
}

MessageQueue::TimerKeys MessageQueue::takeEarlyTimerKeys(Clock::time_point now) {
    TimerKeys taken;
    std::lock_guard lock(mutex_);
    // The heap is ordered by due time, not by the start of the slack, so every deadline is
    // looked at; a queue runs a few dozen timers at most.
    std::vector<Deadline> early;
    for (const Deadline& deadline : deadlines_) {
        // The earliest time is due minus earlyBy: a timer due at 1000 with 200 ms of slack is
        // taken from 800 on. Without slack it is taken only once it is due.
        if (deadline.earliest <= now) {
            early.push_back(deadline);
        }
    }
    std::sort(early.begin(), early.end(), [](const Deadline& a, const Deadline& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (const Deadline& deadline : early) {
        const TimerKey key{deadline.window, deadline.id};
        const TimerEntry* timer = findTimerLocked(key);
        taken.push_back(key);
        // Works from the copied list because this call reorders the heap. The timer exists, so the
        // call takes the restart path and never rebuilds the table. The next run counts from now:
        // taken at 850 with an interval of 500 ms, it is due at 1350.
        scheduleLocked(key, timer->interval, now + timer->interval, timer->earlyBy);
    }
    return taken;
}

std::size_t MessageQueue::deliverTimers(TimerKeys& keys) {
    std::size_t delivered = 0;
    for (const TimerKey& key : keys) {
        delivered += deliverTimerIfRunning(key) ? 1 : 0;
    }
    return delivered;
}

bool MessageQueue::deliverTimerIfRunning(const TimerKey& key) {
    {
        std::lock_guard lock(mutex_);
        // Only existence is checked, so a timer that an earlier handler restarted still gets this
        // tick.
        if (findTimerLocked(key) == nullptr) {
            return false;  // an earlier handler killed it
        }
    }
    // The timer id travels in wParam, and there is no deleter because a tick owns nothing.
    Message tick{key.first, kTimerMessage, key.second, 0, nullptr};
    deliver(tick);
    return true;
}

void MessageQueue::deliver(Message& message) {
    // This reference keeps the handler alive while it runs, even if it destroys its own window.
    std::shared_ptr<Window> target;
    {
        std::lock_guard lock(mutex_);
        const auto found = findWindowLocked(message.window);
        if (found != windows_.end()) {
            target = found->window;
        }
    }
    if (!target) {
        dropRecord(message, "no such window");
        return;
    }
    // The record is freed even when the handler throws.
    struct FreeAfterDispatch {
        Message& message;
        ~FreeAfterDispatch() { FreeRecord(message); }
    } freeAfter{message};
    // Handlers work on data from peers and files. An exception that escapes one must not unwind
    // through the host event loop (Qt aborts the process then): it ends this message only, is
    // logged, and dispatch goes on with the next message.
    try {
        target->handler(message);
    } catch (const std::exception& e) {
        log("handler of " + Describe(message) + " threw: " + e.what());
    } catch (...) {
        log("handler of " + Describe(message) + " threw a non-standard exception");
    }
}

// A record whose window is gone is the normal fate of a notice posted to a screen the user has
// just closed: it is logged only when KX_DEBUG_QUEUE is set (to anything but empty).
void MessageQueue::dropRecord(const Message& message, std::string_view why) {
    // The deleter is cleared in this copy only, so the caller must not free its own message
    // afterwards. Call this without mutex_, since both log and the deleter run here.
    Message record = message;
    const char* debug = std::getenv("KX_DEBUG_QUEUE");
    if (debug != nullptr && *debug != '\0') {
        log("dropped " + Describe(record) + ": " + std::string(why));
    }
    FreeRecord(record);
}

std::size_t MessageQueue::dispatchPending() {
    if (!isUiThread()) {
        log("dispatchPending refused: not called on the UI thread");
        return 0;
    }
    std::size_t delivered = 0;
    // Only the records waiting now: records posted by the handlers wait for the next pass, so
    // a handler that keeps posting cannot starve the host event loop.
    std::size_t budget = pendingCount();
    for (; budget > 0; --budget) {
        // The queue can run empty before the budget does, as a handler may destroy a window or run
        // a nested loop that takes records itself.
        auto record = takeRecord(nullptr);
        if (!record) {
            break;
        }
        deliver(*record);
        ++delivered;
    }
    // Timers are taken after the records, so one that a record's handler killed is not among them.
    TimerKeys due = takeTimerKeys(Clock::now(), nullptr);
    delivered += deliverTimers(due);
    QueueWaker* waker = nullptr;
    bool more = false;
    {
        std::lock_guard lock(mutex_);
        waker = waker_;
        more = !records_.empty();
    }
    // Records posted during this pass are still queued, so another pass is requested instead of
    // leaving them until the next post or timer.
    if (waker != nullptr && more) {
        waker->wakeUp();
    }
    reportDeadline();
    return delivered;
}

std::size_t MessageQueue::dispatchEarlyTimers() {
    if (!isUiThread()) {
        log("dispatchEarlyTimers refused: not called on the UI thread");
        return 0;
    }
    TimerKeys early = takeEarlyTimerKeys(Clock::now());
    if (early.begin() == early.end()) {
        return 0;  // nothing taken: the deadlines stand
    }
    const std::size_t delivered = deliverTimers(early);
    reportDeadline();
    return delivered;
}

FilteredLoop::FilteredLoop(MessageQueue& queue, std::vector<WindowHandle> windows)
    : queue_(queue), windows_(std::move(windows)) {}

LoopEnd FilteredLoop::runUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeLimit) {
    using Clock = MessageQueue::Clock;
    // One loop object cannot be entered again from its own handlers, but a handler may run another
    // FilteredLoop.
    if (running_ || !queue_.isUiThread()) {
        queue_.log("filtered loop refused: already running or not on the UI thread");
        return LoopEnd::Refused;
    }
    running_ = true;
    // Clears the flag on each return and also when done or a hook throws, as those exceptions are
    // not caught here.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{running_};

    // The limit is checked only at the end of a pass, so even a limit of zero delivers one batch
    // of waiting records and due timers.
    const std::optional<Clock::time_point> deadline =
        timeLimit == kNoTimeLimit ? std::nullopt
                                  : std::optional<Clock::time_point>(Clock::now() + timeLimit);
    // The loop's own hook, else the queue's; a hook the queue drops while this loop runs stays
    // alive until the loop has called it.
    const auto currentHook = [this]() -> std::shared_ptr<const std::function<void()>> {
        if (idleHook_) {
            // This pointer owns nothing, yet tests as set because it holds an address. The loop's
            // own hook is therefore not kept alive by it and must not be replaced while it is
            // running.
            return std::shared_ptr<const std::function<void()>>(std::shared_ptr<void>(),
                                                                &idleHook_);
        }
        return queue_.loopIdleHook_;
    };
    const auto currentInterval = [this] {
        return idleHook_ ? idleInterval_ : queue_.loopIdleInterval_;
    };
    Clock::time_point nextIdle = Clock::now() + currentInterval();
    for (;;) {
        // Work other processes wait for (their sends) is served in every pass; a hook the queue
        // drops meanwhile stays alive until it returns.
        if (const std::shared_ptr<const std::function<void()>> service = queue_.loopServiceHook_) {
            (*service)();
        }
        // Checked before anything is delivered, so a condition that already holds leaves the queue
        // untouched.
        if (done()) {
            return LoopEnd::ConditionMet;
        }
        // A pass: a bounded batch of records, then the due timers, then the time limit, so that
        // a flood of records can delay neither the loop's timers nor its end.
        bool delivered = false;
        for (int i = 0; i < kRecordsPerPass; ++i) {
            auto record = queue_.takeRecord(&windows_);
            if (!record) {
                break;
            }
            queue_.deliver(*record);
            delivered = true;
            if (done()) {
                return LoopEnd::ConditionMet;
            }
        }
        // The whole batch is rescheduled when it is taken, so timers left over when done becomes
        // true run next after a full interval.
        for (const MessageQueue::TimerKey& key : queue_.takeTimerKeys(Clock::now(), &windows_)) {
            if (done()) {
                break;
            }
            // The call stands first so that it is made even when delivered is already true.
            delivered = queue_.deliverTimerIfRunning(key) || delivered;
        }
        if (done()) {
            return LoopEnd::ConditionMet;
        }
        const auto now = Clock::now();
        if (deadline && now >= *deadline) {
            return LoopEnd::TimedOut;
        }
        const std::shared_ptr<const std::function<void()>> hook = currentHook();
        if (hook && now >= nextIdle) {
            // Set before the hook runs and counted from now, so a slow hook is not followed by
            // extra calls to catch up. The next pass then checks done again, as the hook may have
            // changed it.
            nextIdle = now + currentInterval();
            (*hook)();
            continue;
        }
        if (delivered) {
            continue;
        }
        // The last look at the records and the start of the wait share one lock, so a post cannot
        // slip in between unnoticed. Records of other windows do not prevent the wait.
        std::unique_lock lock(queue_.mutex_);
        const bool waiting =
            std::any_of(queue_.records_.begin(), queue_.records_.end(),
                        [this](const Message& record) { return Passes(&windows_, record.window); });
        if (waiting) {
            continue;
        }
        // The wait ends at the nearest of four times. With a timer due in 30 ms, the idle hook in
        // 40, the limit in 200 and a slice of 50, it is 30; without the timer it is 40.
        std::optional<Clock::time_point> wakeAt = queue_.nextDeadlineLocked(&windows_);
        if (deadline && (!wakeAt || *deadline < *wakeAt)) {
            wakeAt = deadline;
        }
        if (hook && (!wakeAt || nextIdle < *wakeAt)) {
            wakeAt = nextIdle;
        }
        // The condition may depend on state that changes without a post (another thread's
        // flag), so the wait is never longer than a short slice.
        const auto slice = now + (queue_.loopServiceHook_ ? MessageQueue::kServicedLoopSlice
                                                          : std::chrono::milliseconds(50));
        if (!wakeAt || slice < *wakeAt) {
            wakeAt = slice;
        }
        ++queue_.loopsWaiting_;
        // Cleared under the lock just before waiting, so the next post notifies again. Why the
        // wait ended does not matter: the next pass checks everything anew.
        queue_.loopsWoken_ = false;
        queue_.posted_.wait_until(lock, *wakeAt);
        --queue_.loopsWaiting_;
    }
}

void MessageQueue::setLoopServiceHook(std::function<void()> hook) {
    if (!isUiThread()) {
        log("setLoopServiceHook refused: not on the UI thread");
        return;
    }
    // A running loop reads this pointer in each pass, so a change takes effect there without a
    // restart.
    loopServiceHook_ =
        hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

void FilteredLoop::setIdleHook(std::function<void()> hook, std::chrono::milliseconds interval) {
    // An empty function makes the loop fall back to the queue's hook and interval. In a running
    // loop the time already set for the next idle call still stands; the new interval counts from
    // that call on.
    idleHook_ = std::move(hook);
    idleInterval_ = interval;
}

}  // namespace platform
