#pragma once
// The one door between the screens and the client agent.
//
// The process-wide instance (VodavoZeverWnd()) owns two collaborators and delegates to them: the
// communication stack (src/bridge/CommStack.h: built from the install folder's settings by
// initComm, started, stopped and torn down; sending, subscriptions and cancelling at the agent)
// and the request pacer (src/bridge/RequestPacer.h: a request of a path in REQUEST_PATH_TABLE
// leaves at once and starts the path's 600 ms timer; requests of that path arriving while the
// timer runs wait in the path's queue and leave one per tick; a tick with an empty queue stops
// the timer. Other paths and "login/Login" are never paced). What is left here is what every
// bridge object does for itself: its wait state, its continuations and its default callbacks.
//
// CVodavoZeverWnd is also the base class of every screen form, of the main frame and of the
// business data managers: it makes each of them an agent listener, a reply handler and a notice
// handler with default behaviour, and gives each its own wait-cursor count. It is not a window
// itself. One that listens to the news service derives from XmlNewsListenerAdapter
// (XmlNewsListenerAdapter.h) as well.
//
// Queued requests
// - A queued request remembers its requester window: the bridge object's own requester window,
//   or else the window of the bridge object that handles the reply. When its turn comes and that
//   window is gone, the request is released and logged, never sent: its handler is gone with it.
//   A request queued without any window always leaves.
// - Every other queued request gets exactly one outcome: it is sent (the agent then delivers
//   one), or it is cancelled by cancelAsyncRequestsByHandler or by the bridge's tear-down, and
//   its handler gets onCanceled.
// - A queued request raises its owner's wait state only when it leaves. One that never left
//   raised none, so the default onCanceled of its cancellation (and the default onError of a
//   request that could not be sent) ends none: another request's wait cursor stays.
// - A bridge object that is destroyed takes its queued requests (as owner or as handler) with it.
// - A pacing timer that cannot be started leaves the path idle: its requests go out at once
//   rather than wait for a tick that never comes.
// - Requests of an object that makes them on behalf of another process (SetRequestsForPeer)
//   queue behind the program's own requests of the path, at most kMaxPeerRequestsQueuedPerPath
//   of them: one past that gets onError at once. A synchronous request waits only for the
//   program's own queued requests, so another process's flood never delays the program.
//
// Requests with a continuation (asyncRequestWith)
// - The request's one outcome (ReplyOutcome.h) reaches the callable given with it, after the
//   bridge's default handling (the wait state, the maintenance redirect) has run on the object
//   that sent it; onReply and the other callbacks of that object are not called for it. So a
//   screen needs neither to tell its replies apart by path nor to carry data in the user pointer:
//   the callable holds what the reply needs.
// - cancelAsyncRequestsByHandler(object) cancels the object's continuations too (each gets a
//   Canceled outcome), the form with a path those of that path.
// - When the object is destroyed, its continuations are dropped unrun: their requests are
//   cancelled at the agent and released from the pacing queues, and no outcome reaches them.
//
// Threads: everything runs on the UI thread, where the agent delivers its callbacks.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KXCommonLib/bridge/CAPIRequestDataInfo.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXCommonLib/prices/PriceInfoTable.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "platform/core/MessageQueue.h"
#include "tradeagent-api/AsyncRequestOperation.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverListener.h"
#include "tradeagent-api/VodavoZeverMessage.h"
#include "varenda-tradeagent/ErrorAlertDialog.h"

#pragma GCC visibility push(default)

namespace kxl {
class VodavoZever;
}  // namespace kxl
namespace platform::ui {
class WaitCursorCount;
}
class CRequestTimerEventWnd;
namespace bridge {
class CommStack;
class ReplyContinuationHandler;
class RequestPacer;
}  // namespace bridge

// Receives the one outcome of a request sent with asyncRequestWith, on the UI thread.
using ReplyContinuation = std::function<void(const ReplyOutcome& outcome)>;

// What the bridge needs of the main frame, registered by the frame base when it is created and
// cleared (a default BridgeMainFrame) before it is destroyed.
struct BridgeMainFrame {
    platform::WindowHandle window = 0;      // receives WM_KX_RELOGIN
    CPriceInfoTable* priceTable = nullptr;  // the latest-price table
    std::string* reloginText = nullptr;     // the text the re-login handler shows for wParam 1
};

class CVodavoZeverWnd : public kxl::VodavoZeverListener,
                        public kxl::AsyncReplyHandler,
                        public kxl::VodavoZeverNoticeMessageHandler {
public:
    CVodavoZeverWnd();
    ~CVodavoZeverWnd() override;
    CVodavoZeverWnd(const CVodavoZeverWnd&) = delete;
    CVodavoZeverWnd& operator=(const CVodavoZeverWnd&) = delete;

    // The process-wide instance, created (with its timer window) on the first call.
    static CVodavoZeverWnd* VodavoZeverWnd();
    // Destroys the process-wide instance: pacing timers killed, queued requests cancelled, the
    // stack torn down when it still runs. At exit, and between tests.
    static void DestroyVodavoZeverWnd();
    // The same at library unload, except that a stack still running is left to the process's
    // end (tearing it down from a static destructor is not safe) and queued requests are
    // released without calling their handlers, which may be gone.
    static void DestroyAtUnload();

    // The alerts of the error display for the next initComm (the program passes the Qt dialog's
    // factory, kxl::makeMsgDlgAlertFactory); without one the display shows nothing.
    static void SetErrorAlertFactory(kxl::ErrorAlertDialogFactory factory);

    // True when url is one of the maintenance pages of the running stack (a gateway redirect
    // there means the service is down for maintenance); false without a stack.
    static bool IsMaintenancePage(const std::string& url);

    static void SetMainFrame(const BridgeMainFrame& frame);
    static const BridgeMainFrame& GetMainFrame();

    // --- the communication stack (process-wide instance) ---

    // Builds the stack from Config/System.ini, Config/CommInfo.ini and the Data folder under
    // GetAppPath. False, after the error dialog, when the error-text table cannot be read or the
    // agent refuses its configuration; nothing is left running then.
    bool initComm();
    // The agent's asyncStart.
    void startComm();
    // On the agent: every notice handler and listener removed, then stop.
    void stopComm();
    void doLogout();
    // Tears the stack down (pool, container, error display, process-wide transport state).
    void cleanupComm();
    bool IsCommInitialized() const;

    // What makes an agent hand the price notices ("price", "tradeprice") of every pair to the
    // process's one handler of them; the business kit's price feed sets it. subscribe calls it
    // with the running agent before each subscription of a price topic, so whichever agent runs
    // (a new one, or one whose handlers stopComm removed) has that handler before the push
    // channel sends a price; it must leave an agent that has the handler already as it is.
    // Empty: none.
    using PriceNoticeAttach = std::function<void(kxl::VodavoZever& agent)>;
    static void SetPriceNoticeAttach(PriceNoticeAttach attach);
    // That handler tells the bridge of each price notice it takes, before it passes it on: a
    // latest-price reply that came earlier no longer answers for the pair ("symbolCode").
    static void NotePriceNotice(const kxl::VodavoZeverMessage& notice);

    // Subscribes the topic for the pair with this object as notice handler; "*" subscribes
    // "tradeprice" and "price". The first subscription of a pair adds an empty record to the
    // main frame's latest-price table. Returns the agent's count ("price" for "*"); 0 without
    // an agent.
    int subscribe(const std::string& topic, const std::string& key);
    // The reverse; the last "price" (or "tradeprice") subscription of the pair empties the
    // record's price (trade-price) fields. Returns the remaining count ("price" for "*").
    int unsubscribe(const std::string& topic, const std::string& key);

    // --- requests (any bridge object; pacing state lives on the process-wide instance) ---

    // Null operation when the request was queued (or there is no agent; the handler then gets
    // onError). With waitCursor the request raises this object's wait state when it leaves.
    virtual kxl::RefCountedPtr<kxl::AsyncRequestOperation> asyncRequest(
        const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message, kxl::AsyncReplyHandler* handler,
        void* user, bool waitCursor);
    // The same request with its outcome handed to then instead of this object's callbacks (see
    // "Requests with a continuation" above). Paced and counted for the wait cursor like
    // asyncRequest; an outcome known at once (no agent, a full queue) reaches then before this
    // returns. Returns the agent's operation, or null when the request was queued or not sent.
    kxl::RefCountedPtr<kxl::AsyncRequestOperation> asyncRequestWith(
        const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message, ReplyContinuation then,
        bool waitCursor);
    // Continuations of this object still waiting for their outcome.
    std::size_t PendingContinuations() const { return m_continuations.size(); }
    // Synchronous request. A paced path first waits (in a nested loop over the timer window,
    // with a time limit) until its queue is empty and its timer stopped. Null on failure, with
    // *error filled; with showError the failure then ends this object's wait state.
    kxl::RefCountedPtr<kxl::VodavoZeverMessage> request(
        const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message, kxl::ErrorInfo* error,
        bool waitCursor, bool showError);
    // Cancels the handler's requests: pending ones at the agent, queued ones here (each gets
    // onCanceled once). The form with a path limits both to requests of that path.
    virtual void cancelAsyncRequestsByHandler(kxl::AsyncReplyHandler* handler,
                                              const std::string& path);
    virtual void cancelAsyncRequestsByHandler(kxl::AsyncReplyHandler* handler);
    // A pacing tick (process-wide instance): sends the next queued request of the path whose
    // timer ticked, or stops the timer when none waits.
    void OnRequestTimer(int32_t timerId);

    // --- wait state ---

    // Counts up; the wait cursor appears when the count becomes 1; the busy flag takes `busy`.
    void RaiseWaitState(bool busy);
    // Counts down unless at 0; the arrow returns when the count goes from 1 to 0. The busy flag
    // is cleared first, or only at the transition to 0 with ClearBusy::AtZero.
    enum class ClearBusy { First, AtZero };
    void EndWaitState(ClearBusy clear = ClearBusy::First);
    int GetWaitCount() const { return m_nWaitCount; }
    bool IsBusy() const { return m_bBusy; }

    // The window whose existence a queued request of this object is checked against; 0: the
    // window of the bridge object handling the reply (RequesterWindowOf).
    void SetRequesterWindow(platform::WindowHandle window) { m_hRequesterWnd = window; }
    // This object's requests are made on behalf of another process (see the queue rules above).
    void SetRequestsForPeer(bool forPeer) { m_bRequestsForPeer = forPeer; }
    platform::WindowHandle GetRequesterWindow() const { return m_hRequesterWnd; }
    // The window that stands for this object when it handles a reply; screen forms return their
    // own window. The base has none (0).
    virtual platform::WindowHandle GetOwnWindowHandle() const { return 0; }

    // --- errors ---

    // Ends this object's wait state; shows nothing.
    virtual void showError(const kxl::ErrorInfo& error);
    // A standard OK box: "error occurred", the domain, the internal error code and the message.
    void showErrorDialog(const kxl::ErrorInfo& error);

    void SetSessionId(const std::string& id) { m_strSessionId = id; }
    const std::string& GetSessionId() const { return m_strSessionId; }
    void SetAuthTicket(const std::string& ticket) { m_strAuthTicket = ticket; }
    const std::string& GetAuthTicket() const { return m_strAuthTicket; }

    // --- agent listener ---
    void onAllDodividProcessCompleted(kxl::VodavoZever* agent,
                                      const kxl::RecordData& data) override;
    void onLoginReplyMessage(kxl::VodavoZever* agent,
                             const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply, bool success,
                             const std::string& text1, const std::string& text2) override;
    void onReloginRequired(kxl::VodavoZever* agent, const kxl::ErrorInfo& error) override;
    void onError(kxl::VodavoZever* agent, const kxl::ErrorInfo& error) override;
    void onConnected(kxl::VodavoZever* agent) override;
    void onFileDownloaded(kxl::VodavoZever* agent, const kxl::FileDownloadInfo& info,
                          const char* data, uint32_t length) override;
    void onStopped(kxl::VodavoZever* agent, const kxl::ErrorInfo* error) override;
    void onRealTimeServiceStarted(kxl::VodavoZever* agent, bool started) override;
    void onRealTimeServiceStopped(kxl::VodavoZever* agent, const kxl::ErrorInfo* error) override;
    virtual void onLoginCompleted(kxl::VodavoZever* agent, bool success);

    // --- reply handler ---
    // Ends the wait state and offers the reply to the pacer: a good latest-price reply answers
    // the queued requests whose prices it holds (RequestPacer.h).
    void onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onCanceled(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                    void* user) override;
    // A 302 to one of the maintenance pages stores the maintenance text as the frame's re-login
    // text and posts WM_KX_RELOGIN (1, 0) to the main window; every error ends the wait state.
    void onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                 const kxl::ErrorInfo& error, void* user) override;

    // --- notice handler: nothing by default ---
    void onNoticeMessage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) override;

    // --- pacing state, for the frame and for tests (process-wide instance) ---
    CRequestTimerEventWnd* GetTimerWindow() const;
    // The path's record; null when the path was never requested.
    const CAPIRequestDataInfo* FindRequestDataInfo(const std::string& path) const;

protected:
    // The agent in the container; null before initComm and after cleanupComm.
    static kxl::VodavoZever* Agent();

private:
    friend class bridge::ReplyContinuationHandler;
    static CVodavoZeverWnd* Instance() { return m_pVodavoZeverWnd; }
    // Destroys the continuation handler once its outcome has been taken.
    void ReleaseContinuation(const kxl::AsyncReplyHandler* handler);
    // Cancels this object's continuations (of the path, when given); each gets Canceled.
    void CancelContinuations(const std::string* path);
    // At destruction: no continuation runs any more, and the agent forgets their requests.
    void OrphanContinuations();

    // The process-wide instance's collaborators (the instance is created on first use).
    static bridge::CommStack& Comm();
    static bridge::RequestPacer& Pacer();
    // A queued request whose turn has come: sent, raising its owner's wait state.
    static void SendQueuedUnit(const CRequestUnitInfo& unit);
    // A queued request answered with a reply that holds its prices: its handler's onReply, as if
    // it had left.
    static void AnswerQueuedUnit(const CRequestUnitInfo& unit,
                                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    // A unit that cannot be sent (no agent) gets onError.
    static void FailUnit(const CRequestUnitInfo& unit);
    platform::WindowHandle RequesterWindowOf(kxl::AsyncReplyHandler* handler) const;
    static void PostRelogin(platform::WParam wParam, platform::LParam lParam);

    bool m_bBusy = false;
    int m_nWaitCount = 0;
    platform::WindowHandle m_hRequesterWnd = 0;
    bool m_bRequestsForPeer = false;
    std::string m_strSessionId;
    std::string m_strAuthTicket;
    std::unique_ptr<platform::ui::WaitCursorCount> m_pWaitCursor;
    // The process-wide instance's collaborators; null in every other bridge object.
    std::unique_ptr<bridge::CommStack> m_pComm;
    std::unique_ptr<bridge::RequestPacer> m_pPacer;
    std::vector<std::unique_ptr<bridge::ReplyContinuationHandler>> m_continuations;

    static CVodavoZeverWnd* m_pVodavoZeverWnd;
    // Held by asyncRequest and request; re-entrant for the UI thread's nested loops.
    static std::recursive_mutex m_RequestSection;
};

// The process-wide bridge (CVodavoZeverWnd::VodavoZeverWnd).
CVodavoZeverWnd* VodavoZeverWnd();

#pragma GCC visibility pop
