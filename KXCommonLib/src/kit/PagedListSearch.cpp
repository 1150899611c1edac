/*
 * Fetches a list page by page: Start asks for page 0, each accepted reply goes to onPage, and the
 * next request is sent from inside the reply's handling until no page number follows. A search
 * ends once, through onDone, onFailed or a silent Stop. m_nSeries changes at every end, so replies
 * to an ended search are recognized and dropped.
 */
#include "KXCommonLib/kit/PagedListSearch.h"

#include <utility>

#include "KXCommonLib/reply/ListPaging.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/StringData.h"

// Both functions hold the owner by reference, so the owner must outlive the channel and its
// copies.
PagedListChannel PagedListChannel::Of(CVodavoZeverWnd& owner) {
    PagedListChannel channel;
    channel.send = [&owner](const MessagePtr& request, ReplyContinuation then) {
        owner.asyncRequestWith(request, std::move(then), true);
    };
    channel.cancel = [&owner](const std::string& path) {
        owner.cancelAsyncRequestsByHandler(&owner, path);
    };
    return channel;
}

PagedListSearch::PagedListSearch(PagedListChannel channel, Handlers handlers)
    : m_channel(std::move(channel)),
      m_handlers(std::move(handlers)),
      m_self(std::make_shared<PagedListSearch*>(this)) {}

// The shared pointer is nulled before Stop, so an outcome delivered during the cancel finds no
// object to call.
PagedListSearch::~PagedListSearch() {
    *m_self = nullptr;
    Stop();
}

void PagedListSearch::Start(const MessagePtr& firstPage) {
    // Comes before m_strPath is overwritten, since the cancel needs the old search's path. A null
    // firstPage therefore still ends the running search.
    Stop();
    if (!firstPage)
        return;
    firstPage->setFieldValue("pageSize", std::string(kListPageSize));
    firstPage->setFieldValue("pageNo", std::string("0"));
    m_strPath = firstPage->header().getMessageTypeId();
    m_bRunning = true;
    Send(firstPage);
}

void PagedListSearch::Stop() {
    // Raised before the cancel, so an outcome that the cancel itself delivers already counts as
    // old.
    ++m_nSeries;
    if (!m_bRunning)
        return;
    m_bRunning = false;
    if (m_channel.cancel)
        m_channel.cancel(m_strPath);
}

PagedListSearch::MessagePtr PagedListSearch::PageRequest(const MessagePtr& answered,
                                                         const std::string& pageNo) {
    kxl::RefCountedPtr<kxl::MappedMessage> next(new kxl::MappedMessage());
    next->header().setMessageTypeId(answered->header().getMessageTypeId());
    next->header().setMessageKind(answered->header().getMessageKind());
    for (const kxl::RecordData::Field& field : answered->getAllFields())
        next->setFieldValue(*field.name, field.value);
    // Set after the copy, which brings the answered page's number along.
    next->setFieldValue("pageNo", pageNo);
    return MessagePtr(next.get());
}

void PagedListSearch::Send(const MessagePtr& request) {
    const uint64_t series = m_nSeries;
    // A weak reference, because a reply can arrive after the search object is gone.
    std::weak_ptr<PagedListSearch*> self = m_self;
    m_channel.send(request, [self, series](const ReplyOutcome& outcome) {
        const std::shared_ptr<PagedListSearch*> alive = self.lock();
        if (alive && *alive)
            (*alive)->OnOutcome(series, outcome);
    });
}

void PagedListSearch::OnOutcome(uint64_t series, const ReplyOutcome& outcome) {
    if (series != m_nSeries || !m_bRunning)
        return;  // an older series: its pages must not reach the list
    if (!outcome.IsGood()) {
        // The search is closed before the handler runs, so onFailed can call Start without the new
        // search being taken for the old one.
        m_bRunning = false;
        ++m_nSeries;
        if (m_handlers.onFailed)
            m_handlers.onFailed(outcome);
        return;
    }
    const MessagePtr& request = outcome.request;
    std::string pageNo;
    if (const kxl::RefCountedPtr<kxl::FieldValue> value =
            request ? request->getFieldValue("pageNo") : nullptr)
        pageNo = value->asString();
    if (!ListReplyAnswersPage(outcome.reply, pageNo)) {
        // The peer answered another page than the one asked for: its rows are not this page's,
        // and asking again would go round for ever. The list could not be fetched to its end.
        m_bRunning = false;
        ++m_nSeries;
        if (m_handlers.onFailed) {
            // The outcome itself was good, so a copy is marked as a timeout to reach onFailed as a
            // failure.
            ReplyOutcome stalled = outcome;
            stalled.kind = ReplyKind::Timeout;
            m_handlers.onFailed(stalled);
        }
        return;
    }
    // A request without a page number counts as the first page. onPage is called unchecked and
    // must be set, unlike the other two handlers.
    m_handlers.onPage(outcome.reply, pageNo.empty() || pageNo == "0");
    // onPage may have started a new search or stopped this one.
    if (series != m_nSeries)
        return;
    // The page asked for decides which comes next, not the number the reply carries.
    const std::string next = NextListPageNo(outcome.reply, pageNo.empty() ? "0" : pageNo);
    // Without the request there is nothing to build the next page from, so the search ends as
    // done.
    if (next.empty() || !request) {
        m_bRunning = false;
        ++m_nSeries;
        if (m_handlers.onDone)
            m_handlers.onDone();
        return;
    }
    Send(PageRequest(request, next));
}
