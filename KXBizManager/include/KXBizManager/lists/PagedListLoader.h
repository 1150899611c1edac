#pragma once
// The download of one paged gateway list (orders, relay orders, positions, executions), shared by
// the managers that keep such lists current.
//
// A series asks for page "0", then for each next page the owner's parser names, until the parser
// says the page was the last one; then the list counts as loaded (the init result) and the link
// key is fired once, with the series' link data (or handed to the owner's onLoaded, which fires
// it). Page "0" replaces the stored data (the parser's business). One loader serves one request
// path; the owning manager routes the callbacks of that path to it (OnReply, OnTimeout, OnError)
// and the ticks of its window's timers (through its WindowTimers' dispatch, which runs the
// loader's delay timer).
//
// Rules
// - Busy: a series is under way from its first request until its last page completes, or a
//   failure (NG reply, time-out, request error, agent error) ends it. Every failure clears the
//   busy state, so the next notice, tick or user refresh starts a new series.
// - Notices: the owner calls OnNotice. While busy, the notice only marks the list for one fresh
//   series: when the page under way completes, the series restarts from page "0" (no link event
//   for the interrupted one); any number of notices fold into that one restart. While idle, a
//   series starts at once and the delay timer (when the list has one) is armed; the first tick
//   that finds the list idle starts the second series and kills the timer.
// - Blocking series (start-up): pages follow one another inside Start(Blocking); a notice that
//   arrives meanwhile (the blocking request runs a nested loop) restarts the series from page "0"
//   inside the same call, so the call still returns with the whole list loaded.
// - NG replies of an asynchronous series: restarted silently from page "0" while the series was
//   not a user refresh and fewer than maxAutoRetries automatic series were started since the last
//   user refresh; otherwise the owner's onFailed runs (it may drop the data) and the error text is
//   shown in a message box, unless the code is the configured silent one. At most one such box
//   is open at a time across every loader: a failure while one is open is logged instead.
// - A blocking series that fails calls the owner's onStartupFailure (the start-up retry dialog),
//   which may call Start(Blocking) again.
// UI thread only; no locks.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <functional>
#include <string>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/reply/ListPaging.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/WindowTimers.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

#pragma GCC visibility push(default)

enum class ListRequestMode { Async, Blocking };

class PagedListLoader {
public:
    using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

    struct Config {
        std::string path;                  // request path (message type id) of every page
        std::string linkKey;               // fired once per completed series
        bool delayedSecondSeries = false;  // a second series requestDelayMs after a notice
        int32_t requestDelayMs = 2000;
        int32_t maxAutoRetries = 0;       // silent restarts after NG replies (see Rules)
        bool clearInitOnRequest = false;  // every request clears the init result
        bool userIsLinkData = false;      // the user pointer of a series is its link event's data
        std::string silentErrorCode;      // an NG with this exact code shows no message box
        // The request of one page (header path and kind, body fields). Required.
        std::function<MessagePtr(const std::string& pageNo)> buildRequest;
        // Stores one good reply page, given with the request it answers (a peer may echo any
        // page number, so the page asked for is the one the request names); returns the next
        // page number, or "" after the last page. Required.
        std::function<std::string(const MessagePtr& reply, const MessagePtr& request)> parsePage;
        // An NG reply that is not retried, before its message box (orders drop their list).
        std::function<void()> onFailed;
        // A blocking series failed: (path, error text, error). A redirect arrives here too.
        std::function<void(const std::string&, const std::string&, const kxl::ErrorInfo&)>
            onStartupFailure;
        // When set, a completed series hands its link event (the link data) to the owner instead
        // of firing it, and the owner fires it when it chooses (lists that are shown together).
        std::function<void(void* linkData)> onLoaded;
    };

    // The owner sends the requests and receives their callbacks; timers are the timers of its
    // own window, which sends the link events and runs the delay timer. Both outlive the loader.
    PagedListLoader(CVodavoZeverWnd& owner, platform::WindowTimers& timers, Config config);
    ~PagedListLoader();
    PagedListLoader(const PagedListLoader&) = delete;
    PagedListLoader& operator=(const PagedListLoader&) = delete;

    const std::string& Path() const { return m_Config.path; }
    bool IsRequesting() const { return m_bRequesting; }
    bool IsReRequest() const { return m_bReRequest; }
    // A notice's second series is still to come (its delay timer runs).
    bool IsSecondSeriesDue() const { return m_DelayTimer.isRunning(); }
    bool IsInit() const { return m_bInit; }
    void SetInit(bool init) { m_bInit = init; }
    int32_t AutoRequestCount() const { return m_nAutoRequest; }
    bool IsUserRequest() const { return m_bUserRequest; }
    void SetRequestDelay(int32_t milliseconds) { m_Config.requestDelayMs = milliseconds; }

    // Requests one page. Async: the reply comes through the owner's onReply (OnReply); with
    // waitCursor the owner's wait state is raised while it is out. Blocking: the whole series
    // from this page runs now (Rules). Returns the init result.
    bool RequestPage(ListRequestMode mode, const std::string& pageNo, void* user = nullptr,
                     bool waitCursor = false);
    // A series from page "0".
    bool Start(ListRequestMode mode, void* user = nullptr, bool waitCursor = false) {
        return RequestPage(mode, "0", user, waitCursor);
    }

    // A notice asked for fresh data: while busy only marks the re-request; else starts a series
    // (counted as automatic, ending a user refresh's no-retry state) and arms the delay timer.
    void OnNotice();
    // Parts of OnNotice for owners whose lists react together: marks the re-request.
    void MarkReRequest() { m_bReRequest = true; }
    // Starts a series as OnNotice does when idle, without arming the timer.
    void StartByNotice();
    // Arms the delay timer (when the list has one).
    void ArmDelayTimer();
    void KillDelayTimer();

    // A screen asked for a refresh: the owner's pending requests of the path are cancelled, the
    // retry count reset, and a series starts with the handler as wait-cursor owner (and as link
    // data with userIsLinkData). Its failure is never retried.
    void UserRequest(kxl::AsyncReplyHandler* handler);

    // Routing from the owner. Each returns false (and does nothing) for another path.
    bool OnReply(const MessagePtr& reply, const MessagePtr& request, void* user);
    bool OnTimeout(const MessagePtr& request);
    bool OnError(const MessagePtr& request);
    // The agent failed: the series ends.
    void OnAgentError() { m_bRequesting = false; }

private:
    bool RunBlocking(std::string pageNo, void* user);
    void SendAsync(const std::string& pageNo, void* user, bool waitCursor);
    // After a good page: the init result, the busy state, then restart, next page or link event.
    // Returns the page to request next ("" when the series ended); restart gives "0".
    std::string CompletePage(const std::string& next, void* user);
    void ShowFailure(const ReplyOutcome& outcome);
    // The delay timer's tick: the second series starts once the list is idle.
    void OnDelayTimer();

    CVodavoZeverWnd& m_Owner;
    platform::WindowHandle m_hWnd;
    Config m_Config;
    platform::ScopedTimer m_DelayTimer;
    bool m_bInit = false;
    bool m_bRequesting = false;
    bool m_bReRequest = false;
    int32_t m_nAutoRequest = 0;
    bool m_bUserRequest = false;
};

// The error text of an NG reply (ReplyErrorText of KXCommonLib/reply/ReplyOutcome.h).
inline std::string ListReplyErrorText(const std::string& errorCode, const std::string& errorText) {
    return ReplyErrorText(errorCode, errorText);
}

#pragma GCC visibility pop
