#pragma once
// A list screen's paged search: page "0" of the screen's request, then the page after each page
// asked for (NextListPageNo with the request's page, ListPaging.h), until the last.
//
// Rules
// - The screen builds the request of page "0" with its own fields; Start sets "pageSize" to
//   kListPageSize and "pageNo" to "0" on it.
// - A next page is a new request with the answered request's path, kind and every field copied
//   from it, only "pageNo" replaced: what the screen's controls show meanwhile does not matter.
// - One series at a time: Start while a series is out cancels the older one's request (its path
//   on the channel) and everything the older series still receives is dropped, so the pages of
//   two searches never mix. Destroying the search drops its series the same way.
// - Each good page goes to onPage (firstPage for page "0", where the screen empties its list);
//   after the last page onDone runs once. Any other outcome of the running series ends it and
//   goes to onFailed (a Canceled outcome of the running series too; a cancelled older one is
//   silent).
// - A reply that names another page than the one asked for (ListReplyAnswersPage) makes no
//   progress: it never reaches onPage, and the series ends at onFailed with the outcome's kind
//   set to Timeout, as the latest list could not be fetched (the screens tell the user so with
//   the form's time-out text).
// UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/reply/ReplyOutcome.h"

#pragma GCC visibility push(default)

// How the search reaches the gateway.
struct PagedListChannel {
    using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;
    // Sends a request; its one outcome goes to then.
    std::function<void(const MessagePtr& request, ReplyContinuation then)> send;
    // Cancels the sender's pending requests of a path (their outcomes may still come).
    std::function<void(const std::string& path)> cancel;

    // The screen's own requests: asyncRequestWith with the wait cursor, and its cancel by path.
    static PagedListChannel Of(CVodavoZeverWnd& owner);
};

class PagedListSearch {
public:
    using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

    struct Handlers {
        std::function<void(const MessagePtr& reply, bool firstPage)> onPage;  // required
        std::function<void()> onDone;
        std::function<void(const ReplyOutcome& outcome)> onFailed;
    };

    PagedListSearch(PagedListChannel channel, Handlers handlers);
    ~PagedListSearch();
    PagedListSearch(const PagedListSearch&) = delete;
    PagedListSearch& operator=(const PagedListSearch&) = delete;

    // Starts a series with this request as page "0" (see Rules).
    void Start(const MessagePtr& firstPage);
    // Drops the running series (its request is cancelled); nothing when none runs.
    void Stop();
    bool IsRunning() const { return m_bRunning; }

    // The request of a page: a new message with the answered request's path, kind and fields,
    // "pageNo" set to pageNo.
    static MessagePtr PageRequest(const MessagePtr& answered, const std::string& pageNo);

private:
    void Send(const MessagePtr& request);
    void OnOutcome(uint64_t series, const ReplyOutcome& outcome);

    PagedListChannel m_channel;
    Handlers m_handlers;
    uint64_t m_nSeries = 0;  // bumped by Start and Stop: outcomes of older series are dropped
    bool m_bRunning = false;
    std::string m_strPath;
    // Shared with the continuations, so one that outlives the search finds it gone.
    std::shared_ptr<PagedListSearch*> m_self;
};

#pragma GCC visibility pop
