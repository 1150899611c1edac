#pragma once
// The request pacer of the client-agent bridge, owned by the process-wide bridge object.
//
// Per request path of REQUEST_PATH_TABLE at most one request leaves every kRequestPacingInterval:
// the first request of an idle path leaves at once and starts the path's timer; requests arriving
// while the timer runs wait in the path's queue (CAPIRequestDataInfo) and leave one per tick; a
// tick with an empty queue stops the timer. Other paths get a record but never a timer, and
// "login/Login" gets neither. The pacer decides when a request leaves; sending it is the caller's
// (the SendUnit given at construction, called from a tick).
//
// A queued request whose requester window is gone when its turn comes is released and logged,
// never sent, and the next one takes the tick. A timer that cannot start leaves its path idle, so
// its requests leave at once rather than wait for a tick that never comes. Requests made for
// another process queue behind the program's own, at most kMaxPeerRequestsQueuedPerPath per path.
//
// A good reply to a latest-price request (TakeReply) is shared for one pacing interval: the
// program's own queued requests of that path whose prices it holds (LatestPriceCover.h) take it
// as their own reply instead of waiting for their turn, those queued when it came and those
// admitted while it is that fresh alike, unless a price notice of one of their pairs came after
// it (NotePriceNotice): then it is older than what they would be told, and they keep their
// turns. They are answered from a tick of their own on the next pass of the loop, never inside
// the call that queued them or inside the reply's own handler. A request that would leave at
// once leaves; a failed reply is not shared; requests of another process keep their turns.
//
// Destroying the pacer kills its timers; requests still queued are dropped without a callback
// (CancelAll first to report them). UI thread only.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KXCommonLib/bridge/CAPIRequestDataInfo.h"
#include "KXCommonLib/bridge/CRequestTimerEventWnd.h"
#include "KXCommonLib/bridge/LatestPriceCover.h"

namespace kxl {
class AsyncReplyHandler;
class VodavoZeverMessage;
}  // namespace kxl
class CVodavoZeverWnd;

namespace bridge {

class RequestPacer {
    struct SharedReply {
        kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply;
        LatestPriceCover cover;
        std::chrono::steady_clock::time_point at;
        // The pairs whose price notices came after it: it is older than their prices.
        std::vector<std::string> noticed;
    };

public:
    // Sends a queued request whose turn has come.
    using SendUnit = std::function<void(const CRequestUnitInfo& unit)>;
    // Hands a queued request a shared reply as its own.
    using AnswerUnit = std::function<void(
        const CRequestUnitInfo& unit, const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply)>;

    explicit RequestPacer(SendUnit send, AnswerUnit answer = {});
    ~RequestPacer();
    RequestPacer(const RequestPacer&) = delete;
    RequestPacer& operator=(const RequestPacer&) = delete;

    enum class Admission {
        SendNow,  // the caller sends the request now; the path's period has started
        Queued,   // the unit waits for its tick
        Refused,  // a request for another process past the path's bound: nothing was queued
    };
    // Admits an asynchronous request of the unit's path.
    Admission Admit(const std::string& path, CRequestUnitInfo unit);
    // Before a synchronous request: waits (in a nested loop over the timer window, with a time
    // limit) until the program's own queued requests of the path have left and the period has
    // ended, then starts a new period for the request that leaves now.
    void WaitForTurn(const std::string& path);

    // Takes the handler's queued requests (of the path, when given) off their queues and
    // reports onCanceled to each whose window still exists.
    void CancelQueued(const kxl::AsyncReplyHandler* handler, const std::string* path);
    // The same for every queued request.
    void CancelAll();
    // Drops, with a log line and without a callback, the requests of a destroyed bridge object:
    // those it owns and those it handles (asHandler: the same object as a reply handler).
    void DropQueuedOf(const CVodavoZeverWnd* owner, const kxl::AsyncReplyHandler* asHandler);
    // Drops every queued request without a callback (their handlers may be gone), with a log line
    // per path.
    void ReleaseAll();

    // A reply that came back: shared when it is a good reply to a latest-price request.
    void TakeReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                   const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);

    // A price notice of the pair came: the shared reply no longer answers for its prices.
    void NotePriceNotice(const std::string& pair);

    // A pacing tick: the next queued request of the path leaves, or the timer stops.
    void OnTick(int32_t timerId);

    // The path's record; null when the path was never requested.
    const CAPIRequestDataInfo* Find(const std::string& path) const;
    CRequestTimerEventWnd* TimerWindow() const { return timerWindow_.get(); }

private:
    CAPIRequestDataInfo& Record(const std::string& path, bool* created);
    void StartPeriod(CAPIRequestDataInfo& record);
    static bool Queue(CAPIRequestDataInfo& record, CRequestUnitInfo unit);
    static void ReportCanceled(std::vector<CRequestUnitInfo> units);
    // The shared reply while it is fresh; null otherwise.
    const SharedReply* FreshShared() const;
    bool SharedCovers(const CRequestUnitInfo& unit) const;
    // Arms the tick that answers the queued requests the shared reply covers.
    void ArmAnswers();
    void AnswerCovered();

    SendUnit send_;
    AnswerUnit answer_;
    std::optional<SharedReply> shared_;
    std::map<std::string, std::unique_ptr<CAPIRequestDataInfo>> records_;
    std::unique_ptr<CRequestTimerEventWnd> timerWindow_;
};

// Marks, for its lifetime, the request whose outcome is being reported although it never left:
// it raised no wait state, so the bridge's default callbacks must end none. Scopes nest (a
// handler may cancel again from inside its callback).
class UnsentRequestOutcome {
public:
    explicit UnsentRequestOutcome(const kxl::VodavoZeverMessage* request);
    ~UnsentRequestOutcome();
    UnsentRequestOutcome(const UnsentRequestOutcome&) = delete;
    UnsentRequestOutcome& operator=(const UnsentRequestOutcome&) = delete;

private:
    const kxl::VodavoZeverMessage* previous_;
    bool previousActive_;
};

// True while the outcome of this request, which never left, is being reported.
bool IsUnsentRequestOutcome(const kxl::VodavoZeverMessage* request);

}  // namespace bridge
