// Request pacing of the client-agent bridge: per request path at most one request every 600 ms,
// the rest queued and sent one per tick of the path's timer.
#include <algorithm>
#include <iostream>

#include "bridge/ReplyContinuation.h"
#include "bridge/RequestPacing.h"

#include "KXCommonLib/CRequestTimerEventWnd.h"
#include "KXCommonLib/CVodavoZeverWnd.h"
#include "KXCommonLib/RequestPathTable.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/UiThread.h"
#include "platform/ui/Cursors.h"
#include "tradeagent-api/VodavoZever.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManager.h"

namespace {

// Spaces out the requests the bridge sends to the client agent and gives each queued one an
// outcome if it is cancelled or cannot be sent. asyncRequest sends at once when the path is idle,
// which also starts the path's timer; otherwise it queues a unit that OnRequestTimer sends on a
// later tick. The synchronous request drains the path's queue in a nested loop before it leaves.
// Queues and timers live in one shared object's path table, whichever object sends. Units come off
// their queues before any handler is called, because a handler may send or cancel again from
// inside its callback.
constexpr const char* kLoginPath = "login/Login";

// How long a synchronous request waits, beyond one period per queued request, for its path's
// queue to drain before it leaves anyway.
constexpr std::chrono::seconds kDrainMargin{10};

// A null message gives an empty path, so the log and error texts can be built without checking the
// message first.
std::string PathOf(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message) {
    return message ? message->header().getMessageTypeId() : std::string();
}

// Does nothing without a container or an error manager, so the send paths can call it
// unconditionally.
void ClearErrors() {
    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    if (container != nullptr && container->getErrorManager() != nullptr)
        container->getErrorManager()->clearErrorForAllComponents(0);
}

kxl::ErrorInfo QueueFullError(const std::string& path) {
    return kxl::ErrorInfo::make(
        kxl::ErrorInfo::ComponentCode_Unknown, kxl::VodavoZeverConstants::ErrorDomain_VodavoZever,
        kxl::ErrorInfo::ERR_UNKNOWN,
        "the " + path +
            " request cannot be queued: " + std::to_string(kMaxPeerRequestsQueuedPerPath) +
            " requests for another process wait already");
}

kxl::ErrorInfo NoAgentError(const std::string& path) {
    return kxl::ErrorInfo::make(kxl::ErrorInfo::ComponentCode_Unknown,
                                kxl::VodavoZeverConstants::ErrorDomain_VodavoZever,
                                kxl::ErrorInfo::ERR_UNKNOWN,
                                "the " + path + " request cannot be sent: no client agent runs");
}

// A handle of 0 means that no window is known for the requester; such a unit never counts as gone
// and keeps its turn.
bool WindowGone(const CRequestUnitInfo& unit) {
    return unit.requesterWindow != 0 && !platform::IsWindowAlive(unit.requesterWindow);
}

void LogReleased(const CRequestUnitInfo& unit, const char* why) {
    std::cerr << "[bridge] a queued " << PathOf(unit.message)
              << " request was released unsent: " << why << "\n";
}

// The request whose outcome is being reported although it never left.
const kxl::VodavoZeverMessage* g_unsentOutcomeRequest = nullptr;
// Tells "nothing is being reported" from "a request with a null message is being reported", which
// the pointer alone could not.
bool g_unsentOutcomeActive = false;

}  // namespace

namespace bridge {

// Saves the outer pair before setting its own, so scopes nest like a stack. If the handler told
// about A cancels a queued B, only B is marked during B's callback, and A is marked again
// afterwards.
UnsentRequestOutcome::UnsentRequestOutcome(const kxl::VodavoZeverMessage* request)
    : previous_(g_unsentOutcomeRequest), previousActive_(g_unsentOutcomeActive) {
    g_unsentOutcomeRequest = request;
    g_unsentOutcomeActive = true;
}

UnsentRequestOutcome::~UnsentRequestOutcome() {
    g_unsentOutcomeRequest = previous_;
    g_unsentOutcomeActive = previousActive_;
}

bool IsUnsentRequestOutcome(const kxl::VodavoZeverMessage* request) {
    return g_unsentOutcomeActive && request == g_unsentOutcomeRequest;
}

}  // namespace bridge

// The record sits behind a unique_ptr, so its address holds while other paths are added to the
// table. The synchronous request relies on this: it keeps its reference across a nested loop whose
// handlers may request new paths.
CAPIRequestDataInfo& CVodavoZeverWnd::PathRecord(const std::string& path, bool* created) {
    std::unique_ptr<CAPIRequestDataInfo>& slot = m_mapPathTable[path];
    *created = !slot;
    if (!slot) {
        slot = std::make_unique<CAPIRequestDataInfo>();
        slot->path = path;
    }
    return *slot;
}

// Keeps the queue in two runs, the program's own units first and those for another process behind
// them, each in order of arrival. Only the second kind is bounded; false means that nothing was
// queued.
bool CVodavoZeverWnd::QueueUnit(CAPIRequestDataInfo& record, CRequestUnitInfo unit) {
    auto& queue = record.queue;
    if (unit.forPeer) {
        // The units that are not the program's own are the peer units: 5 queued with 2 own leaves
        // 3 to hold against the bound.
        if (queue.size() - record.ownQueued() >= kMaxPeerRequestsQueuedPerPath)
            return false;
        queue.push_back(std::move(unit));
        return true;
    }
    // With A, B and a peer's P queued, a new own unit C gives A, B, C, P. Without a peer unit the
    // search ends at the end of the queue and the insert appends.
    const auto firstPeer = std::find_if(queue.begin(), queue.end(),
                                        [](const CRequestUnitInfo& u) { return u.forPeer; });
    queue.insert(firstPeer, std::move(unit));
    return true;
}

// Starts the path's period; callers run it just before the request leaves. Success is recorded in
// timerId, which is also how OnRequestTimer finds the record again.
void CVodavoZeverWnd::StartPacing(CAPIRequestDataInfo& record) {
    const int32_t id = FindRequestPathId(record.path);
    // A path without an id gets no timer, so its record stays idle and its requests are never
    // queued.
    if (id == 0)
        return;
    if (m_pTimerWnd && m_pTimerWnd->SetTimer(id, kRequestPacingInterval)) {
        record.timerId = id;
        return;
    }
    // Without ticks the path's queue would never move: it stays idle and its requests leave
    // at once.
    record.timerId = CAPIRequestDataInfo::kNoTimer;
    std::cerr << "[bridge] the pacing timer " << id << " of " << record.path
              << " cannot start: its requests leave unpaced\n";
}

const CAPIRequestDataInfo* CVodavoZeverWnd::FindRequestDataInfo(const std::string& path) const {
    const auto it = m_mapPathTable.find(path);
    return it == m_mapPathTable.end() ? nullptr : it->second.get();
}

// Picks the window whose disappearance releases a queued request: an explicitly set one first,
// then that of the bridge object behind the handler. Any other handler, or a null one, gives 0,
// and the request is then sent whatever happens to windows.
platform::WindowHandle CVodavoZeverWnd::RequesterWindowOf(kxl::AsyncReplyHandler* handler) const {
    if (m_hRequesterWnd != 0)
        return m_hRequesterWnd;
    // A continuation stands for the object that sent its request.
    if (const auto* continuation = dynamic_cast<const bridge::ReplyContinuationHandler*>(handler))
        handler = continuation->Owner();
    const auto* form = dynamic_cast<const CVodavoZeverWnd*>(handler);
    return form != nullptr ? form->GetOwnWindowHandle() : 0;
}

// Returns the agent's operation only when the request leaves now. Null covers a queued, a refused
// and a failed request alike; the last two have already reported onError to the handler, before
// this returns.
kxl::RefCountedPtr<kxl::AsyncRequestOperation> CVodavoZeverWnd::asyncRequest(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message, kxl::AsyncReplyHandler* handler,
    void* user, bool waitCursor) {
    KX_CHECK_UI_THREAD();
    // Recursive because onError can run below with the lock held, and a handler that sends again
    // from there enters on the same thread.
    std::lock_guard<std::recursive_mutex> lock(m_RequestSection);
    const std::string path = PathOf(message);
    kxl::VodavoZever* const agent = Agent();
    if (agent == nullptr) {
        // This unit is never queued, only failed on the spot, so it needs no requester window.
        CRequestUnitInfo unit{this, 0, message, handler, user, waitCursor};
        FailUnit(unit);
        return {};
    }
    if (path != kLoginPath) {
        CVodavoZeverWnd* const pacer = VodavoZeverWnd();
        bool created = false;
        CAPIRequestDataInfo& record = pacer->PathRecord(path, &created);
        // With a 600 ms period, requests at 0, 100 and 200 ms leave at 0, 600 and 1200 ms. The
        // tick at 1800 ms finds the queue empty and stops the timer, so a request at 1900 ms
        // leaves at once.
        if (!created && !record.isIdle()) {
            CRequestUnitInfo unit{this,       RequesterWindowOf(handler), message, handler, user,
                                  waitCursor, m_bRequestsForPeer};
            if (!QueueUnit(record, unit)) {
                std::cerr << "[bridge] a " << path << " request for another process refused: "
                          << kMaxPeerRequestsQueuedPerPath << " of its kind wait already\n";
                if (handler != nullptr) {
                    const bridge::UnsentRequestOutcome unsent(message.get());
                    handler->onError(message, QueueFullError(path), user);
                }
            }
            return {};
        }
        pacer->StartPacing(record);
    }
    ClearErrors();
    // Raised only now that the request really leaves; a queued one raises it at its tick, so a
    // cancellation before then has no wait state to end.
    if (waitCursor)
        RaiseWaitState(waitCursor);
    return agent->asyncRequest(message, handler, user);
}

// Sends at most one unit of the path that owns this timer. The timer outlives the last unit by one
// period, which keeps the gap between that unit and the next new request.
void CVodavoZeverWnd::OnRequestTimer(int32_t timerId) {
    KX_CHECK_UI_THREAD();
    CAPIRequestDataInfo* record = nullptr;
    for (auto& [path, info] : m_mapPathTable) {
        if (info->timerId == timerId) {
            record = info.get();
            break;
        }
    }
    if (record == nullptr)
        return;
    if (record->queue.empty()) {
        if (m_pTimerWnd)
            m_pTimerWnd->KillTimer(timerId);
        record->timerId = CAPIRequestDataInfo::kNoTimer;
        return;
    }
    while (!record->queue.empty()) {
        CRequestUnitInfo unit = std::move(record->queue.front());
        // Off the queue before it is sent or failed, so a handler that sends or cancels during the
        // call does not meet this unit again.
        record->queue.pop_front();
        if (WindowGone(unit)) {
            LogReleased(unit, "its window is gone");
            continue;  // the next unit takes this tick
        }
        kxl::VodavoZever* const agent = Agent();
        // The failed unit uses up this tick; the units behind it stay queued for the following
        // ones.
        if (agent == nullptr) {
            FailUnit(unit);
            return;
        }
        if (unit.waitCursor)
            unit.owner->RaiseWaitState(unit.waitCursor);
        agent->asyncRequest(unit.message, unit.handler, unit.user);
        return;  // one request per tick
    }
    // Every unit was released: the timer stops at its next, empty tick.
}

// Blocks until the reply is there; null means failure, with the cause in *error when the caller
// passed one. Since the wait for the path's turn runs timer ticks, other requests and their
// handlers can run before this returns.
kxl::RefCountedPtr<kxl::VodavoZeverMessage> CVodavoZeverWnd::request(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message, kxl::ErrorInfo* error,
    bool waitCursor, bool showError) {
    KX_CHECK_UI_THREAD();
    kxl::ErrorInfo localError;
    kxl::ErrorInfo& err = error != nullptr ? *error : localError;
    kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply;
    {
        // The inner block ends the lock and the wait cursor before the error is shown below.
        std::lock_guard<std::recursive_mutex> lock(m_RequestSection);
        const std::string path = PathOf(message);
        kxl::VodavoZever* const agent = Agent();
        if (agent == nullptr) {
            err = NoAgentError(path);
        } else {
            if (path != kLoginPath) {
                CVodavoZeverWnd* const pacer = VodavoZeverWnd();
                bool created = false;
                CAPIRequestDataInfo& record = pacer->PathRecord(path, &created);
                if (!created && !record.isIdle() && pacer->m_pTimerWnd) {
                    // Wait for the program's own queued requests of the path to leave and the
                    // period to end, dispatching only the timer window's ticks. Requests made
                    // for another process are not waited for: they wait behind this one.
                    const auto limit =
                        kRequestPacingInterval * static_cast<int>(record.ownQueued() + 2) +
                        std::chrono::duration_cast<std::chrono::milliseconds>(kDrainMargin);
                    platform::FilteredLoop loop(platform::MessageQueue::ui(),
                                                {pacer->m_pTimerWnd->handle()});
                    // Own units stand before peer units, so a peer unit at the front means that
                    // the program's own have left. With 3 own units queued the limit is 600 * (3 +
                    // 2) + 10000 = 13000 ms: three ticks send, a fourth finds the queue empty, and
                    // one period is spare.
                    const auto caughtUp = [&record] {
                        return record.isIdle() ||
                               (record.ownQueued() == 0 && record.queue.size() > 0 &&
                                record.queue.front().forPeer);
                    };
                    if (loop.runUntil(caughtUp, limit) != platform::LoopEnd::ConditionMet)
                        std::cerr << "[bridge] the " << path
                                  << " queue did not drain in time: the synchronous request"
                                     " leaves anyway\n";
                }
                // Also runs after a timeout, so later requests of the path are spaced from this
                // one.
                pacer->StartPacing(record);
            }
            ClearErrors();
            platform::ui::WaitCursorCount cursor;
            if (waitCursor)
                cursor.begin();
            reply = agent->request(message, &err);
        }
    }
    if (showError && !reply && err.hasError())
        this->showError(kxl::ErrorInfo(err));
    return reply;
}

void CVodavoZeverWnd::cancelAsyncRequestsByHandler(kxl::AsyncReplyHandler* handler,
                                                   const std::string& path) {
    KX_CHECK_UI_THREAD();
    // Asked before any outcome is reported: a continuation's handler is gone after its own.
    auto* const object = dynamic_cast<CVodavoZeverWnd*>(handler);
    if (kxl::VodavoZever* agent = Agent())
        agent->cancelAsyncRequestsByHandler(handler, path);
    if (m_pVodavoZeverWnd != nullptr)
        m_pVodavoZeverWnd->CancelQueued(handler, &path);
    // A continuation has a handler of its own, which the two calls above do not match.
    // CancelContinuations calls back here once per continuation; those handlers are not bridge
    // objects, so the cast gives null and the recursion ends there.
    if (object != nullptr)
        object->CancelContinuations(&path);
}

// The same for every path: the null pointers passed on below mean no path filter.
void CVodavoZeverWnd::cancelAsyncRequestsByHandler(kxl::AsyncReplyHandler* handler) {
    KX_CHECK_UI_THREAD();
    // Asked before any outcome is reported: a continuation's handler is gone after its own.
    auto* const object = dynamic_cast<CVodavoZeverWnd*>(handler);
    if (kxl::VodavoZever* agent = Agent())
        agent->cancelAsyncRequestsByHandler(handler);
    if (m_pVodavoZeverWnd != nullptr)
        m_pVodavoZeverWnd->CancelQueued(handler, nullptr);
    if (object != nullptr)
        object->CancelContinuations(nullptr);
}

// Only gathers the units while it walks the table and reports them afterwards, since a handler
// that sends again may add a record or a unit. Timers keep running, so an emptied path turns idle
// only at its next tick.
void CVodavoZeverWnd::CancelQueued(const kxl::AsyncReplyHandler* handler, const std::string* path) {
    std::vector<CRequestUnitInfo> removed;
    for (auto& [recordPath, record] : m_mapPathTable) {
        if (path != nullptr && recordPath != *path)
            continue;
        auto& queue = record->queue;
        for (auto it = queue.begin(); it != queue.end();) {
            if (it->handler == handler) {
                removed.push_back(std::move(*it));
                it = queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    CancelUnits(std::move(removed));
}

// Units hold plain pointers to their owner and handler, which a later tick would use, so both are
// matched here. No callback is made, as the receiver may be the very object that is going away.
void CVodavoZeverWnd::DropQueuedOf(const CVodavoZeverWnd* object) {
    for (auto& [path, record] : m_mapPathTable) {
        auto& queue = record->queue;
        for (auto it = queue.begin(); it != queue.end();) {
            // The cast yields the address of the object's handler base, the form in which units
            // store it.
            if (it->owner == object ||
                it->handler == static_cast<const kxl::AsyncReplyHandler*>(object)) {
                LogReleased(*it, "its owner is gone");
                it = queue.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Empties the queues but keeps the records and their timers; each running timer stops at its next
// empty tick.
void CVodavoZeverWnd::CancelAllQueued() {
    std::vector<CRequestUnitInfo> removed;
    for (auto& [path, record] : m_mapPathTable) {
        for (CRequestUnitInfo& unit : record->queue)
            removed.push_back(std::move(unit));
        record->queue.clear();
    }
    CancelUnits(std::move(removed));
}

// Takes units already removed from their queues and reports onCanceled for each. One whose window
// is gone is only logged, and one without a handler is dropped silently.
void CVodavoZeverWnd::CancelUnits(std::vector<CRequestUnitInfo> units) {
    // The units are off every queue before the first callback, so a handler that requests
    // again from onCanceled finds consistent queues. None of them left, so none raised a wait
    // state: their onCanceled ends none.
    for (const CRequestUnitInfo& unit : units) {
        if (WindowGone(unit)) {
            LogReleased(unit, "its window is gone");
            continue;
        }
        if (unit.handler != nullptr) {
            const bridge::UnsentRequestOutcome unsent(unit.message.get());
            unit.handler->onCanceled(unit.message, unit.user);
        }
    }
}

// Reports onError at once, inside the caller's own call or tick, so the handler may run before
// asyncRequest has returned. The unsent mark keeps the default callback from ending a wait state
// this request never raised.
void CVodavoZeverWnd::FailUnit(const CRequestUnitInfo& unit) {
    const std::string path = PathOf(unit.message);
    std::cerr << "[bridge] the " << path << " request cannot be sent: no client agent runs\n";
    if (unit.handler != nullptr) {
        const bridge::UnsentRequestOutcome unsent(unit.message.get());
        unit.handler->onError(unit.message, NoAgentError(path), unit.user);
    }
}
