/*
 * Keeps the list of add-in windows and sends them notices. Price records share a single memory
 * area, so it may not be overwritten while a window is still reading. publish therefore queues a
 * record for each window, and deliver writes one record at a time and sends it to the windows that
 * are free. Answers, a timer and closed processes call deliver again to move the queues on. An
 * unanswered call holds the area up to the read limit, and costs the window its place at the drop
 * limit.
 */
#include <algorithm>
#include <cstdio>
#include <memory>

#include "KXBizManager/addin/AddinChannel.h"

namespace {

// The timer that looks after the windows still reading a price record.
constexpr std::uintptr_t kReaderTimer = 1;
constexpr std::chrono::milliseconds kReaderTick{100};

// Compares all bytes, also those behind the end of a text, which match because the builders start
// from a cleared record.
bool SameRecord(const RssRealPriceRecord& a, const RssRealPriceRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The pair and the kind together name a place in a queue, so a quote and a trade of the same pair
// do not replace each other.
bool SameKey(const RssRealPriceRecord& a, uint32_t aKind, const RssRealPriceRecord& b,
             uint32_t bKind) {
    return aKind == bKind &&
           std::memcmp(a.currencyPair, b.currencyPair, sizeof a.currencyPair) == 0;
}

// Only these results prove that the window is lost. After another failure, such as a full socket,
// it stays on the list.
bool IsGone(platform::IpcSendStatus status) {
    return status == platform::IpcSendStatus::NoSuchWindow ||
           status == platform::IpcSendStatus::NoSuchProcess ||
           status == platform::IpcSendStatus::Disconnected;
}

}  // namespace

RssNoticeWindows::RssNoticeWindows(platform::IpcWindowChannel* channel,
                                   std::chrono::milliseconds readLimit,
                                   std::chrono::milliseconds dropLimit)
    : channel_(channel), readLimit_(readLimit), dropLimit_(dropLimit) {
    // Without a channel there is neither a listener nor a timer, and the object merely keeps the
    // list; the methods that send check for this.
    if (channel_ != nullptr) {
        registration_ = channel_->addProcessClosedListener(this);
        timerWindow_ = std::make_unique<platform::MessageWindow>(
            [this](platform::Message& m) -> platform::MessageResult {
                if (m.message == platform::kTimerMessage && m.wParam == kReaderTimer) {
                    onTimer();
                }
                return 0;
            });
    }
}

// The callbacks of open calls hold this, so the calls are withdrawn before the object goes away.
RssNoticeWindows::~RssNoticeWindows() {
    if (channel_ != nullptr) {
        for (auto& [window, reader] : readers_) {
            if (reader.call != 0) {
                channel_->forgetAsync(reader.call);
            }
        }
        for (const uint64_t call : noticeCalls_) {
            channel_->forgetAsync(call);
        }
    }
}

// Returns false for a window that is already listed, so none gets a notice twice.
bool RssNoticeWindows::add(platform::ProcessWindowHandle window) {
    if (std::find(windows_.begin(), windows_.end(), window) != windows_.end()) {
        return false;
    }
    windows_.push_back(window);
    return true;
}

// Drops the open call and the queued records along with the window. It changes windows_ and
// readers_, which is why the loops in this class collect windows first and remove them afterwards.
bool RssNoticeWindows::remove(platform::ProcessWindowHandle window) {
    auto found = std::find(windows_.begin(), windows_.end(), window);
    if (found == windows_.end()) {
        return false;
    }
    windows_.erase(found);
    forgetReader(window);
    return true;
}

void RssNoticeWindows::forgetReader(platform::ProcessWindowHandle window) {
    auto reader = readers_.find(window);
    if (reader == readers_.end()) {
        return;
    }
    if (reader->second.call != 0 && channel_ != nullptr) {
        channel_->forgetAsync(reader->second.call);
    }
    readers_.erase(reader);
}

// Sends a notice without a record and returns how many windows it was posted or sent to. This says
// nothing about whether they have handled it.
std::size_t RssNoticeWindows::notify(uint32_t wParam, platform::LParam lParam, Delivery delivery,
                                     std::chrono::milliseconds) {
    if (channel_ == nullptr) {
        return 0;
    }
    std::size_t reached = 0;
    // Works on a copy, because the answer to a send can remove a window from windows_.
    const std::vector<platform::ProcessWindowHandle> targets = windows_;
    std::vector<platform::ProcessWindowHandle> dead;
    for (const platform::ProcessWindowHandle window : targets) {
        if (delivery == Delivery::Post) {
            const auto status = channel_->post(window, WM_RSS_NOTICE, wParam, lParam);
            if (status == platform::IpcPostStatus::InvalidWindow ||
                status == platform::IpcPostStatus::NoSuchProcess) {
                dead.push_back(window);
            }
            reached += status == platform::IpcPostStatus::Posted ? 1 : 0;
            continue;
        }
        // Nothing rides on this notice but the notice itself: nobody waits for the answer,
        // which only tells whether the window is still there.
        auto call = std::make_shared<uint64_t>(0);
        // The call number is known only once sendAsync has returned, so the callback reads it
        // through the shared value that is filled in below.
        const platform::IpcAsyncSend sent =
            channel_->sendAsync(window, WM_RSS_NOTICE, wParam, lParam,
                                [this, window, call](const platform::IpcSendResult& result) {
                                    noticeCalls_.erase(*call);
                                    if (IsGone(result.status)) {
                                        remove(window);
                                    }
                                });
        if (IsGone(sent.status)) {
            dead.push_back(window);
        } else if (sent.status == platform::IpcSendStatus::Answered) {
            *call = sent.call;
            noticeCalls_.insert(sent.call);
        }
        reached += sent.status == platform::IpcSendStatus::Answered ? 1 : 0;
    }
    for (const platform::ProcessWindowHandle window : dead) {
        remove(window);
    }
    return reached;
}

std::size_t RssNoticeWindows::waitingRecords(platform::ProcessWindowHandle window) const {
    const auto found = readers_.find(window);
    return found == readers_.end() ? 0 : found->second.waiting.size();
}

// Queues the record for each window and delivers what can go out now. The result counts the
// windows sent this very record during the call; 0 can also mean that it is still waiting. The
// area must stay valid afterwards, since later deliveries write to it through real_.
std::size_t RssNoticeWindows::publish(platform::SharedMemory& real,
                                      const RssRealPriceRecord& record, uint32_t lParam) {
    if (real.size() < sizeof record) {
        return 0;
    }
    real_ = &real;
    // With nobody to notify, the area can be written at once and still holds the latest record.
    if (channel_ == nullptr || windows_.empty()) {
        std::memcpy(real.data(), &record, sizeof record);
        return 0;
    }
    for (const platform::ProcessWindowHandle window : windows_) {
        std::vector<Waiting>& waiting = readers_[window].waiting;
        auto same = std::find_if(waiting.begin(), waiting.end(), [&](const Waiting& w) {
            return SameKey(w.record, w.lParam, record, lParam);
        });
        if (same != waiting.end()) {
            // With EUR/USD and USD/JPY waiting, a new EUR/USD quote overwrites the first entry and
            // USD/JPY keeps its turn. A slow window thus skips outdated prices.
            same->record = record;  // the latest price of the pair, in the pair's place
            continue;
        }
        // A full queue gives up its oldest record for the new one, which bounds the memory a
        // window that does not answer can take up.
        if (waiting.size() >= kRssMaxWaitingRecords) {
            waiting.erase(waiting.begin());
        }
        waiting.push_back({record, lParam});
    }
    // deliver may send older records first; it compares each one with counting_ to count only this
    // record.
    counting_ = &record;
    counted_ = 0;
    deliver();
    counting_ = nullptr;
    return counted_;
}

// Writes the next record into the real area and sends it to every window free to read it, when
// no window is still reading the area's record within its time.
void RssNoticeWindows::deliver() {
    // An answer arriving inside sendAsync calls deliver again; the flag sends that inner call
    // back, and the loop already running picks up the work.
    if (delivering_ || real_ == nullptr || channel_ == nullptr) {
        return;
    }
    delivering_ = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{delivering_};
    // Each pass writes one record and takes it out of at least one queue, so the loop ends when
    // the area is in use or no free window has anything waiting.
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        bool areaInUse = false;
        const RssRealPriceRecord* next = nullptr;
        uint32_t nextKind = 0;
        for (const platform::ProcessWindowHandle window : windows_) {
            const auto found = readers_.find(window);
            if (found == readers_.end()) {
                continue;
            }
            const Reader& reader = found->second;
            if (reader.call != 0) {
                // After the read limit a slow window no longer blocks the area for the others, but
                // it gets no new record itself until its call is answered.
                areaInUse = areaInUse || now - reader.sentAt < readLimit_;
            } else if (next == nullptr && !reader.waiting.empty()) {
                // The first free window in the list with something waiting sets the next record,
                // and it is its oldest.
                next = &reader.waiting.front().record;
                nextKind = reader.waiting.front().lParam;
            }
        }
        if (areaInUse || next == nullptr) {
            // The timer runs only while a call is open. It is needed because no other event might
            // come when a read limit passes.
            watch(std::any_of(readers_.begin(), readers_.end(),
                              [](const auto& r) { return r.second.call != 0; }));
            return;
        }
        // Copied, since next points into a queue that the erase below changes.
        const RssRealPriceRecord record = *next;
        std::memcpy(real_->data(), &record, sizeof record);
        std::vector<platform::ProcessWindowHandle> dead;
        const std::vector<platform::ProcessWindowHandle> targets = windows_;
        for (const platform::ProcessWindowHandle window : targets) {
            auto found = readers_.find(window);
            if (found == readers_.end() || found->second.call != 0) {
                continue;
            }
            std::vector<Waiting>& waiting = found->second.waiting;
            // The record may stand anywhere in a window's queue. If one window waits for EUR/USD
            // and another for USD/JPY and then EUR/USD, both get EUR/USD from the same write.
            auto same = std::find_if(waiting.begin(), waiting.end(), [&](const Waiting& w) {
                return SameKey(w.record, w.lParam, record, nextKind) &&
                       SameRecord(w.record, record);
            });
            if (same == waiting.end()) {
                continue;
            }
            // Taken out before the send and not put back on failure, so a window that cannot be
            // reached does not keep the loop going.
            waiting.erase(same);
            const platform::IpcAsyncSend sent = channel_->sendAsync(
                window, WM_RSS_NOTICE, RSS_NOTICE_PRICE, nextKind,
                [this, window](const platform::IpcSendResult& result) {
                    const auto reader = readers_.find(window);
                    answered(window, reader != readers_.end() ? reader->second.call : 0, result);
                });
            if (sent.status == platform::IpcSendStatus::Answered && counting_ != nullptr &&
                SameRecord(*counting_, record)) {
                ++counted_;
            }
            if (IsGone(sent.status)) {
                dead.push_back(window);
            } else if (sent.status == platform::IpcSendStatus::Answered &&
                       platform::ProcessOfWindow(window) != channel_->processId()) {
                // A window of this process has read the record inside the call already.
                found->second.call = sent.call;
                found->second.sentAt = now;
            } else if (sent.status == platform::IpcSendStatus::Answered) {
                channel_->forgetAsync(sent.call);
            }
            // Busy: its socket is full; the record is gone for it, later ones will follow.
        }
        for (const platform::ProcessWindowHandle window : dead) {
            remove(window);
        }
    }
}

// Frees the window for its next record, or removes it if it is gone, and then lets deliver use the
// area again.
void RssNoticeWindows::answered(platform::ProcessWindowHandle window, uint64_t,
                                const platform::IpcSendResult& result) {
    auto reader = readers_.find(window);
    if (reader != readers_.end()) {
        reader->second.call = 0;
    }
    if (IsGone(result.status)) {
        remove(window);
    }
    deliver();
}

// Acts only on a change, so repeated calls from deliver do not start the timer anew.
void RssNoticeWindows::watch(bool on) {
    if (on == watching_ || !timerWindow_) {
        return;
    }
    watching_ = on;
    if (on) {
        platform::SetWindowTimer(timerWindow_->handle(), kReaderTimer, kReaderTick);
    } else {
        platform::KillWindowTimer(timerWindow_->handle(), kReaderTimer);
    }
}

// Removes windows that have not answered within the drop limit; they get no more notices until
// they are added again. The deliver call at the end also serves windows held up by a read limit
// that has since passed.
void RssNoticeWindows::onTimer() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<platform::ProcessWindowHandle> behind;
    for (const auto& [window, reader] : readers_) {
        if (reader.call != 0 && now - reader.sentAt >= dropLimit_) {
            behind.push_back(window);
        }
    }
    for (const platform::ProcessWindowHandle window : behind) {
        std::fprintf(stderr,
                     "add-in notices: window %llx left a price notice unanswered for %lld ms: "
                     "dropped\n",
                     static_cast<unsigned long long>(window),
                     static_cast<long long>(dropLimit_.count()));
        remove(window);
    }
    deliver();
}

// Removes all windows of the process at once, without waiting for a send to fail. One of them may
// have been holding the area, so deliver runs afterwards.
void RssNoticeWindows::onProcessClosed(uint32_t processId) {
    std::vector<platform::ProcessWindowHandle> gone;
    for (const platform::ProcessWindowHandle window : windows_) {
        if (platform::ProcessOfWindow(window) == processId) {
            gone.push_back(window);
        }
    }
    for (const platform::ProcessWindowHandle window : gone) {
        remove(window);
    }
    deliver();
}
