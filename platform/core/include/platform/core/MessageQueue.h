#pragma once
// Message windows: window handles, the UI thread's message queue, timers and filtered loops.
//
// Rules
// - There is one queue per process (MessageQueue::ui()), owned by the UI thread: the thread that
//   created it. Windows are created and destroyed, sent to, given timers and pumped only on that
//   thread. Any thread may post.
// - A window is a handle plus a handler. Handles are never reused, so a stale handle stays
//   invalid for good and isWindow() answers for it like for any unknown number.
// - Posted records are dispatched in the order they were posted, one FIFO for all windows. A send
//   calls the handler at once, ahead of everything queued, on the calling (UI) thread.
// - A posted record may own what its lParam points to: the poster passes a deleter and so hands
//   ownership to the queue. After the handler returns the queue calls the deleter, unless the
//   handler took the record (Message::takeRecord, or TakeOwnedRecord of MessageWindow.h, which
//   checks the record's type). A record for a window that no longer exists
//   (at post time, or destroyed while the record waited) is freed with its deleter and never
//   delivered. That is expected for a window that just closed, so it is logged only when
//   KX_DEBUG_QUEUE is set.
// - An exception that escapes a handler during dispatch (posted records, timers, filtered loops)
//   ends that message only: it is logged, the record is freed, and dispatch goes on.
// - Timers are keyed by (window, id). Setting an existing id restarts it with the new interval.
//   A due timer delivers kTimerMessage with wParam = id, after the posted records that were
//   waiting when the dispatch pass began. An interval of 0 fires once in every pass until it is
//   killed. Destroying a window kills its timers.
// - A timer set with slack (setTimerAt's earlyBy) may also come up to that much before it is
//   due, in a pass of early timers (dispatchEarlyTimers): work that runs anyway then takes it
//   along instead of the thread waking for it apart. The Qt pump runs one whenever its event
//   loop is about to wait. A timer pass of dispatchPending or a filtered loop delivers a timer
//   only when it is due.
// - A filtered loop (FilteredLoop) dispatches only the records and timers of its chosen windows
//   and leaves everything else queued, in order, until its condition holds or its time limit
//   passes. It does not run the host event loop. One loop object runs at most once at a time:
//   re-entering it is refused; it ends only through its condition or its time limit. Each pass
//   delivers a bounded batch of records, then the due timers, then checks the time limit, so a
//   flood of records delays neither. An idle hook, when set, runs between passes at most once
//   per interval. A loop without its own hook runs the queue's loop idle hook instead, so that
//   a progress animation keeps moving during any synchronous request the program makes.
//
// Nested loops
// Three things wait on the UI thread without returning to the host event loop:
// - A synchronous request runs a FilteredLoop over its own window (the transfer events and its
//   time-out timer), with the request's time limit. Nothing else is dispatched meanwhile: no
//   notices, no other replies, no paint. A progress animation repaints from the loop's idle hook.
//   Only sends from other processes are served (the loop service hook), as they would be inside
//   any message loop of a window system.
// - Modal dialogs and message boxes run the host's (Qt's) modal loop, through the UI layer's
//   modal runner. The host loop wakes the pump, so every window's records and timers are
//   dispatched there as usual.
// - Start-up runs its chain of synchronous requests one after the other, each as above, behind a
//   progress dialog that repaints from the idle hook.
// A filtered loop never runs inside a modal loop's handler for another filtered loop's window:
// each loop object refuses re-entry.
// - The queue has no event loop of its own. A pump (QtMessagePump, or a test) is told through
//   QueueWaker when records arrive and when the next timer deadline changes, and then calls
//   dispatchPending() on the UI thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

// A window handle; 0 is "no window".
using WindowHandle = std::uintptr_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using MessageResult = std::intptr_t;

// Frees the record a posted message carries. Called at most once per record, on the UI thread
// when the record was delivered or dropped there, or on the posting thread when the post failed.
using RecordDeleter = void (*)(WParam wParam, LParam lParam);

// The message a due timer delivers; wParam is the timer id, lParam is 0.
inline constexpr uint32_t kTimerMessage = 0x0113;
// First message number free for the system's own messages.
inline constexpr uint32_t kUserMessage = 0x0400;

struct Message {
    WindowHandle window = 0;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    RecordDeleter deleter = nullptr;
    // The type of the owned record, when the poster named it (PostOwnedRecord does). Compared
    // by std::type_info, which holds across shared libraries; a deleter's address does not.
    const std::type_info* recordType = nullptr;

    // The handler keeps the record: the queue will not free it after the handler returns.
    void takeRecord() {
        deleter = nullptr;
        recordType = nullptr;
    }
};

// Runs on the UI thread. The result is what a send returns; it is ignored for posted records.
using MessageHandler = std::function<MessageResult(Message& message)>;

enum class PostStatus {
    Posted,
    InvalidWindow,  // the handle names no live window; the record was freed
};

// How the queue asks its pump for attention.
class QueueWaker {
public:
    virtual ~QueueWaker() = default;
    // Records are waiting. Called on any thread, possibly with the queue's lock held elsewhere:
    // it must only schedule a later call of dispatchPending() and return.
    virtual void wakeUp() = 0;
    // The earliest timer deadline changed (nullopt: no timers). Called on the UI thread.
    virtual void timerDeadlineChanged(std::optional<std::chrono::steady_clock::time_point>) = 0;
};

class MessageQueue {
public:
    using Clock = std::chrono::steady_clock;
    using LogSink = std::function<void(std::string_view line)>;

    // The calling thread becomes the queue's UI thread.
    MessageQueue();
    // Frees every record still queued, with its deleter.
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // The process-wide queue; it is created when the library loads, on the main thread, and
    // lives until the process ends.
    static MessageQueue& ui();

    bool isUiThread() const { return std::this_thread::get_id() == uiThread_; }

    // The pump to wake; null detaches it. UI thread. The waker must outlive its attachment.
    void setWaker(QueueWaker* waker);
    // Where dropped records and misuse are reported; the default writes to standard error.
    void setLogSink(LogSink sink);

    // UI thread. Returns 0 when called on another thread or with an empty handler.
    WindowHandle createWindow(MessageHandler handler);
    // UI thread. Frees and logs the window's queued records and kills its timers. A handler that
    // is running stays alive until it returns. False when the handle names no window.
    bool destroyWindow(WindowHandle window);
    // Any thread.
    bool isWindow(WindowHandle window) const;

    // Any thread. Appends a record for the window. With a deleter the queue owns the record from
    // this call on, also when the post fails. recordType names the type lParam points to, for
    // receivers that take the record by type; it is kept only with a deleter.
    PostStatus post(WindowHandle window, uint32_t message, WParam wParam, LParam lParam,
                    RecordDeleter deleter = nullptr, const std::type_info* recordType = nullptr);
    // UI thread. Calls the window's handler at once and returns its result; 0 when the window
    // does not exist or the caller is not the UI thread. The caller keeps its record.
    MessageResult send(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

    // UI thread. False when the window does not exist.
    bool setTimer(WindowHandle window, std::uintptr_t id, std::chrono::milliseconds interval);
    // UI thread. As setTimer, but first due at `due` (a time already past is due in the next
    // pass) and every interval after it. Timers set for the same time point, by whatever owners
    // and whenever they were set, fall due together and are delivered in one pass.
    // With earlyBy, each run may also come that much before it is due, in a pass of early
    // timers.
    bool setTimerAt(WindowHandle window, std::uintptr_t id, Clock::time_point due,
                    std::chrono::milliseconds interval,
                    Clock::duration earlyBy = Clock::duration::zero());
    // UI thread. False when no such timer runs.
    bool killTimer(WindowHandle window, std::uintptr_t id);

    // UI thread. Dispatches the records queued when the pass began, then the timers due then.
    // Returns the number of messages delivered.
    std::size_t dispatchPending();
    // UI thread. A pass of early timers: delivers every timer that is due or whose slack before
    // it has begun, in the order they fall due, each set again an interval from now. Returns the
    // number delivered.
    std::size_t dispatchEarlyTimers();

    std::size_t pendingCount() const;
    std::optional<Clock::time_point> nextTimerDeadline() const;
    // The timers running for the window.
    std::size_t timerCount(WindowHandle window) const;
    // The interval, the next due time and the slack of a running timer; nullopt when it does not
    // run.
    struct TimerSchedule {
        std::chrono::milliseconds interval;
        Clock::time_point due;
        Clock::duration earlyBy;
    };
    std::optional<TimerSchedule> timerSchedule(WindowHandle window, std::uintptr_t id) const;

    // UI thread. The hook every filtered loop without an idle hook of its own runs between its
    // passes, at most once per interval (a progress animation repaints from it while the program
    // waits in a synchronous request). An empty hook removes it. The hook must not run a
    // filtered loop itself.
    void setLoopIdleHook(std::function<void()> hook,
                         std::chrono::milliseconds interval = std::chrono::milliseconds(50));
    // UI thread. The hook every filtered loop runs at the start of each pass, for work that must
    // not wait until the loop ends: the IPC channel serves the sends of other processes from it
    // (as a window system delivers sent messages inside any message loop). While a service hook
    // is set an idle loop wakes at least every kServicedLoopSlice. The hook must not block; an
    // empty hook removes it.
    void setLoopServiceHook(std::function<void()> hook);
    static constexpr std::chrono::milliseconds kServicedLoopSlice{5};

private:
    friend class FilteredLoop;
    struct Window {
        MessageHandler handler;
    };
    // A live window's handle and handler. Handles only grow, so a window created goes at the end
    // and the list stays sorted by handle for a binary search.
    struct WindowSlot {
        WindowHandle handle;
        std::shared_ptr<Window> window;
    };
    using TimerKey = std::pair<WindowHandle, std::uintptr_t>;
    // The live timers, kept flat so that a timer pass touches a few contiguous cache lines: a
    // binary heap of deadlines ordered by due time and then by when each was scheduled (timers
    // due together fire in the order they were set), and an open-addressed table from
    // (window, id) to the timer's interval and its place in the heap. Setting, killing and
    // finding a timer cost a logarithm of the timer count at most; the next deadline is the
    // heap's top.
    struct Deadline {
        Clock::time_point due;
        std::uint64_t order;  // when it was scheduled
        WindowHandle window;
        std::uintptr_t id;
        Clock::time_point earliest;  // from when a pass of early timers takes it
    };
    struct TimerEntry {
        WindowHandle window = 0;  // 0: a free slot
        std::uintptr_t id = 0;
        std::chrono::milliseconds interval{0};
        Clock::duration earlyBy{0};
        std::size_t deadline = 0;  // its place in deadlines_
    };
    // All under mutex_. Puts the timer in the deadline order at due, taking it out of its old
    // place; takes it out of both structures.
    void scheduleLocked(const TimerKey& key, std::chrono::milliseconds interval,
                        Clock::time_point due, Clock::duration earlyBy = Clock::duration::zero());
    bool eraseTimerLocked(const TimerKey& key);
    TimerEntry* findTimerLocked(const TimerKey& key);
    const TimerEntry* findTimerLocked(const TimerKey& key) const;
    std::size_t timerSlotLocked(const TimerKey& key) const;  // its slot, or a free one
    void growTimerTableLocked();
    void placeDeadlineLocked(std::size_t at, const Deadline& deadline);
    void siftUpLocked(std::size_t at);
    void siftDownLocked(std::size_t at);
    // The window's slot in windows_, or windows_.end().
    std::vector<WindowSlot>::const_iterator findWindowLocked(WindowHandle window) const;

    // A short list of timers (those due in one pass), held without an allocation up to
    // kInlineTimerKeys.
    static constexpr std::size_t kInlineTimerKeys = 8;
    class TimerKeys {
    public:
        void push_back(const TimerKey& key);
        TimerKey* begin() { return more_.empty() ? inline_ : more_.data(); }
        TimerKey* end() { return begin() + size_; }

    private:
        TimerKey inline_[kInlineTimerKeys];
        std::vector<TimerKey> more_;
        std::size_t size_ = 0;
    };

    // Takes the oldest queued record whose window passes the filter (all windows when the
    // filter is null).
    std::optional<Message> takeRecord(const std::vector<WindowHandle>* filter);
    // Due timers (of the filtered windows), rescheduled for their next run.
    TimerKeys takeTimerKeys(Clock::time_point now, const std::vector<WindowHandle>* filter);
    // The timers a pass of early timers delivers, set again for their next run.
    TimerKeys takeEarlyTimerKeys(Clock::time_point now);
    // Delivers each timer of keys that still runs (an earlier handler may have killed it).
    std::size_t deliverTimers(TimerKeys& keys);
    // Delivers the timer's message unless it was killed meanwhile; true when delivered.
    bool deliverTimerIfRunning(const TimerKey& key);
    void deliver(Message& message);
    void dropRecord(const Message& message, std::string_view why);
    void log(std::string_view line) const;
    void reportDeadline();
    std::optional<Clock::time_point> nextDeadlineLocked(
        const std::vector<WindowHandle>* filter) const;

    const std::thread::id uiThread_;
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    // Filtered loops waiting for a post, and whether a post woke them since the last of them
    // began to wait: the posts after it need not wake them again (each wake is a system call on
    // the posting thread, and a worker posts several events of one transfer in a row).
    int loopsWaiting_ = 0;
    bool loopsWoken_ = false;
    std::vector<WindowSlot> windows_;  // sorted by handle
    std::deque<Message> records_;
    std::vector<Deadline> deadlines_;     // a binary heap, earliest (due, order) first
    std::vector<TimerEntry> timerTable_;  // open-addressed, a power of two long (or empty)
    std::size_t timerCount_ = 0;
    std::uint64_t nextTimerOrder_ = 0;
    WindowHandle nextHandle_ = 0x1000;
    QueueWaker* waker_ = nullptr;
    LogSink logSink_;
    std::shared_ptr<const std::function<void()>> loopIdleHook_;  // UI thread only
    std::chrono::milliseconds loopIdleInterval_{50};
    std::shared_ptr<const std::function<void()>> loopServiceHook_;  // UI thread only
};

enum class LoopEnd {
    ConditionMet,
    TimedOut,
    Refused,  // the loop was already running, or the caller is not the UI thread
};

inline constexpr std::chrono::milliseconds kNoTimeLimit = std::chrono::milliseconds::max();

// A nested loop that dispatches only the messages and timers of chosen windows.
class FilteredLoop {
public:
    FilteredLoop(MessageQueue& queue, std::vector<WindowHandle> windows);
    FilteredLoop(const FilteredLoop&) = delete;
    FilteredLoop& operator=(const FilteredLoop&) = delete;

    // Dispatches until done() returns true (checked before every wait and after every delivered
    // message) or the time limit has passed. UI thread only.
    LoopEnd runUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds timeLimit = kNoTimeLimit);

    bool isRunning() const { return running_; }

    // Runs hook on the UI thread between passes, at most once per interval, also while the loop
    // waits (a progress animation repaints from it). The hook must not run this loop again.
    void setIdleHook(std::function<void()> hook,
                     std::chrono::milliseconds interval = std::chrono::milliseconds(50));

    // Records delivered in one pass before the loop looks at its timers and time limit.
    static constexpr int kRecordsPerPass = 64;

private:
    MessageQueue& queue_;
    std::vector<WindowHandle> windows_;
    bool running_ = false;
    std::function<void()> idleHook_;
    std::chrono::milliseconds idleInterval_{50};
};

}  // namespace platform

#pragma GCC visibility pop
