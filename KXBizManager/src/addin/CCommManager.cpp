/*
 * Serves the spreadsheet add-in from the user-interface thread. A request arrives as a window
 * message, is claimed from the shared request area and goes to the dispatch, which uses this
 * object as its port to answer from data in memory, ask the gateway, submit orders or fetch a
 * chart. A token travels through the gateway and the chart service as the user pointer, so each
 * outcome finds its pending request again. There is a single reply area: while a reply waits to be
 * taken, new requests and outcomes queue in m_Deferred, and EndReply runs them in order. Start
 * must follow construction, and OnDestroy comes before the parts are torn down.
 */
#include "KXBizManager/addin/CCommManager.h"

#include <cstdio>
#include <cstdlib>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXBizManager/submit/OrderSubmit.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "master/ReplyFields.h"
#include "platform/core/AppPath.h"
#include "platform/core/UiThread.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "varenda-tradeagent/DaruChartMessageUtil.h"

// Null until the first CommManager call, and null again from the moment DestroyCommManager begins,
// before the destructor runs.
CCommManager* CCommManager::m_pCommManager = nullptr;

namespace {

// A reply without the list field asked for answers "NG" rather than an empty list the add-in
// would take for "no data".
using kxbiz::detail::HasList;
using kxbiz::detail::PathOf;

// Start subscribes these keys and the destructor unsubscribes them; both loops read this one
// array, so a key added here is handled on both sides.
constexpr const char* kLinkKeys[] = {kLinkOrderInfoReal, kLinkRelayOrderInfoReal,
                                     kLinkPositionInfoReal, kLinkReserveInfoReal};

// The token is the pointer's value, not an address, so the result must never be dereferenced.
// TokenOf reverses the cast, and a null user pointer, as SendKeepAlive passes, reads back as token
// 0.
void* ContextOf(uint64_t token) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(token));
}

uint64_t TokenOf(void* user) {
    return static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(user));
}

// Wraps the same message object without copying it, so the header field "rss" that asyncRequest
// sets afterwards lands on the dispatch's own message too.
kxl::RefCountedPtr<kxl::VodavoZeverMessage> AsMessage(const RssMessageRef& request) {
    return kxl::RefCountedPtr<kxl::VodavoZeverMessage>(request.get());
}

// A reference the row readers take (they hold the reply only while they read it).
RssReplyMessage Hold(const kxl::VodavoZeverMessage& reply) {
    return RssReplyMessage(const_cast<kxl::VodavoZeverMessage*>(&reply));
}

std::string HexOf(platform::ProcessWindowHandle window) {
    // Sixteen hexadecimal digits for a 64-bit handle plus the terminating NUL need 17 bytes, so 24
    // leave room.
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(window));
    return text;
}

}  // namespace

// Creates only the window and gives the base its handle. The channel, the areas and the dispatch
// come in Start, and until then IsServing is false and a request message is answered with -1.
CCommManager::CCommManager()
    : m_Window([this](platform::Message& message) -> platform::MessageResult {
          switch (message.message) {
              case WM_RSS_REQUEST:
                  return OnRequestData(message.wParam, message.lParam);
              case kLinkDataMessage: {
                  const auto* key = reinterpret_cast<const char*>(message.wParam);
                  OnLinkDataEvent(key != nullptr ? key : "");
                  return 0;
              }
              case platform::kTimerMessage:
                  m_Timers.dispatch(static_cast<std::uintptr_t>(message.wParam));
                  return 0;
              default:
                  return 0;
          }
      }) {
    setWindowHandle(m_Window.handle());
}

// Sets the broker up step by step, each step working with what the earlier ones achieved. Without
// a channel or a shared area the program still runs: failures are reported, the notice objects are
// made anyway, and a reply area that could not be made leaves m_pDispatch null, so OnRequestData
// turns requests away.
void CCommManager::Start() {
    platform::IpcError error;
    m_pChannel = platform::IpcWindowChannel::Open(&error);
    if (!m_pChannel) {
        std::fprintf(stderr, "add-in broker: no IPC channel: %s\n", error.text.c_str());
    }
    std::vector<RssSharedAreas::Failure> failures;
    m_pAreas = RssSharedAreas::Create(&failures);
    for (const RssSharedAreas::Failure& failure : failures) {
        std::fprintf(stderr, "add-in broker: %s: %s\n", RssSharedAreas::NameOf(failure.role),
                     failure.error.text.c_str());
        platform::ui::ShowMessageBox(nullptr, failure.message, {}, platform::ui::kMessageBoxOk);
    }
    m_pWindows = std::make_unique<RssNoticeWindows>(m_pChannel.get());
    m_pNotices = std::make_unique<RssNoticeSender>(*m_pWindows, m_pAreas->real());
    if (m_pAreas->reply() != nullptr) {
        m_pReplyArea = std::make_unique<RssReplyArea>(*m_pAreas->reply());
        // The dispatch is handed the reply area and the windows, so both must exist first; the
        // destructor therefore resets it before them.
        IRssBrokerPort& port = *this;
        m_pDispatch = std::make_unique<RssDispatchBroker>(port, *m_pReplyArea, *m_pWindows);
    }
    if (m_pChannel && m_pAreas->request() != nullptr) {
        // Written after the dispatch step, because the header names the broker window: an add-in
        // that finds it there may send a request straight away.
        WriteRssChannelHeader(m_pAreas->request(), BrokerWindow(), platform::GetAppPath());
        for (const char* key : kLinkKeys) {
            DataLinkManager()->SubscribeLinkItem(key, m_Window.handle());
        }
        // Lets the destructor unsubscribe only if the subscriptions above were really made.
        m_bLinksSubscribed = true;
    }
}

// Takes the broker down in a fixed order: say goodbye to the add-in, stop the inputs (links,
// keep-alive, gateway and chart callbacks), then release the parts. OnDestroy has set m_bDestroyed
// by the time requests are cancelled, so an onCanceled that arrives from here ends its wait state
// and does nothing more.
CCommManager::~CCommManager() {
    OnDestroy();
    if (m_bLinksSubscribed) {
        for (const char* key : kLinkKeys) {
            DataLinkManager()->UnsubscribeLinkItem(key, m_Window.handle());
        }
    }
    StopKeepAlive();
    // Neither the agent nor the chart service may call a destroyed handler.
    cancelAsyncRequestsByHandler(this);
    if (kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance()) {
        if (kxl::ChartService* chart = container->getChartService()) {
            chart->cancelAsyncHistoricalRequestsByHandler(this);
            // fetchChart registers the listener only when a chart is first asked for, so there may
            // be none to remove.
            if (chart->hasChartListener(this)) {
                chart->removeChartListener(this);
            }
        }
    }
    // Users go before what they use: the dispatch before the windows and the reply area, the reply
    // area before the shared areas it was made from, and the channel last because the windows were
    // given a raw pointer to it.
    m_pDispatch.reset();
    m_pNotices.reset();
    m_pWindows.reset();
    m_pReplyArea.reset();
    m_pAreas.reset();
    m_pChannel.reset();
}

// Creates the broker on first use; later calls only return it. The thread check therefore runs
// just for the call that creates it.
CCommManager* CommManager() {
    if (CCommManager::m_pCommManager == nullptr) {
        KX_CHECK_UI_THREAD();
        auto* broker = new CCommManager();
        broker->SetRequesterWindow(broker->m_Window.handle());
        // Its requests are the add-in's: they wait behind the program's own, in bounded number.
        broker->SetRequestsForPeer(true);
        // Published before Start, which may show a message box that pumps messages: a CommManager
        // call made meanwhile must find this broker instead of creating a second one.
        CCommManager::m_pCommManager = broker;
        broker->Start();
    }
    return CCommManager::m_pCommManager;
}

void DestroyCommManager() {
    CCommManager* broker = CCommManager::m_pCommManager;
    // Cleared before the delete, so code that tests the pointer during the destructor sees no
    // broker. Nothing run from the destructor may call CommManager(), which would create a new
    // one. Without a broker the delete of null does nothing.
    CCommManager::m_pCommManager = nullptr;
    delete broker;
}

// The reply area needs no test of its own, since Start makes m_pDispatch only when that area
// exists.
bool CCommManager::IsServing() const {
    return m_pChannel && m_pAreas && m_pAreas->request() != nullptr && m_pDispatch;
}

// The handle by which other processes reach the window, as opposed to m_Window's own handle; 0
// without a channel.
platform::ProcessWindowHandle CCommManager::BrokerWindow() const {
    return m_pChannel ? m_pChannel->handleOf(m_Window.handle()) : 0;
}

// --- window messages ---

platform::MessageResult CCommManager::OnRequestData(platform::WParam wParam,
                                                    platform::LParam lParam) {
    // -1 tells the sender that nobody serves. Every later path returns 0, even for a request
    // already taken or dropped, so 0 does not promise an answer; the answer comes separately as
    // WM_RSS_REPLY.
    if (!IsServing() || m_bDestroyed) {
        return -1;
    }
    // A request is taken once: a second frame for the same record, or the frame of a request
    // its sender withdrew when this window did not answer in time, takes nothing.
    const std::optional<RssRequest> claimed = ClaimRssRequest(*m_pAreas->request());
    if (!claimed) {
        return 0;
    }
    const RssRequest& request = *claimed;
    // While a reply waits to be taken the reply area is its own: a request that came as a post
    // (sends are held by the channel) waits, unless the add-in sends it from inside its handler
    // of that reply, once it has read it.
    if (!m_RepliesInFlight.empty() && !m_pChannel->isServingWithinHold()) {
        // The limit counts everything that waits, outcomes queued by DeferWhileReplying included,
        // but only requests are turned away by it. An outcome is queued regardless of the length,
        // since its pending request would otherwise never be settled.
        if (m_Deferred.size() >= kRssMaxPending) {
            ++m_nDroppedRequests;
            m_Log.line("a request of kind " + std::to_string(request.kind()) + " is dropped: " +
                       std::to_string(m_Deferred.size()) + " wait for a reply to be taken");
            return 0;
        }
        // The request is captured by value because the claimed record ends with this call. The
        // state is tested again when the entry runs, as the broker may have closed in between.
        m_Deferred.push_back([this, request, wParam, lParam] {
            if (m_pDispatch && !m_bDestroyed) {
                m_pDispatch->handleRequest(request, wParam, static_cast<int64_t>(lParam));
            }
        });
        return 0;
    }
    m_pDispatch->handleRequest(request, wParam, static_cast<int64_t>(lParam));
    return 0;
}

void CCommManager::OnLinkDataEvent(const std::string& key) {
    if (!m_pNotices || m_bDestroyed) {
        return;
    }
    // The position manager may not exist yet; both flags then go out as false.
    const CPositionManager* positions = CPositionManager::m_pPositionManager;
    m_pNotices->onLinkData(key, positions != nullptr && positions->GetInitResultMarginInfoData(),
                           positions != nullptr && positions->GetInitResultPositionInfo());
}

void CCommManager::SendKeepAlive() {
    // The null user pointer makes this token 0, and without the wait cursor no wait context is
    // recorded, so the request runs unnoticed by the user.
    asyncRequest(AsMessage(MakeRssFrontDateRequest()), this, nullptr, false);
}

// May be called more than once; only the first call acts. It closes the conversation with the
// add-in but keeps the objects, which the destructor releases.
void CCommManager::OnDestroy() {
    if (m_bDestroyed) {
        return;
    }
    // Set before the dispatch closes, so a callback or message that arrives during the closing
    // already finds the broker shut.
    m_bDestroyed = true;
    if (m_pDispatch) {
        m_pDispatch->close();
    } else if (m_pWindows) {
        // Without a dispatch to announce the closing, the notice is sent from here, as a post with
        // no waiting time, so an add-in that hangs cannot delay the program's exit.
        m_pWindows->notify(RSS_NOTICE_CLOSING, 0, RssNoticeWindows::Delivery::Post,
                           std::chrono::milliseconds(0));
    }
    m_Collected.clear();
    // No reply waits any longer: the channel closes with the broker.
    m_Deferred.clear();
    // Each send is forgotten because its outcome callback holds this object's address. The map is
    // then cleared directly instead of through EndReply, which would mark windows as stuck and
    // start deferred work.
    for (const auto& [key, reply] : m_RepliesInFlight) {
        if (m_pChannel) {
            m_pChannel->forgetAsync(reply.call);
        }
    }
    m_RepliesInFlight.clear();
    m_ReplyLimit.stop();
}

void CCommManager::TradingSessionStatus(const std::string& status) {
    if (m_pNotices && !m_bDestroyed) {
        m_pNotices->onTradingSessionStatus(status);
    }
}

// --- the bridge ---

kxl::RefCountedPtr<kxl::AsyncRequestOperation> CCommManager::asyncRequest(
    const MessagePtr& message, kxl::AsyncReplyHandler* handler, void* user, bool waitCursor) {
    // Tagged here, in the one method the broker's own sends pass through, so the individual
    // request builders need not know which paths want the tag.
    if (message && RssPathCarriesTag(message->header().getMessageTypeId())) {
        message->header().setFieldValue("rss", std::string("1"));
    }
    // Recorded before the send, so an outcome that arrives from inside the call below finds its
    // entry. With another handler the outcome goes elsewhere and EndWaitOf would never remove it.
    if (waitCursor && handler == this) {
        m_WaitContexts.insert(user);
    }
    return CVodavoZeverWnd::asyncRequest(message, handler, user, waitCursor);
}

// The gateway callbacks call this before they test anything else, so the wait cursor ends even
// when the broker is closed or the answer is deferred. A deferred callback calls it again when it
// finally runs; the entry is gone by then, so the wait is not ended twice.
void CCommManager::EndWaitOf(void* user) {
    const auto found = m_WaitContexts.find(user);
    if (found != m_WaitContexts.end()) {
        m_WaitContexts.erase(found);
        EndWaitState();
    }
}

// Drops the rows gathered for a token once the dispatch no longer lists it as pending. A request
// that asked for a further page is still pending, so its rows stay for the next reply.
void CCommManager::ForgetIfDone(uint64_t token) {
    if (m_pDispatch && m_pDispatch->pending().find(token) == nullptr) {
        m_Collected.erase(token);
    }
}

void CCommManager::onReply(const MessagePtr& reply, const MessagePtr& request, void* user) {
    EndWaitOf(user);
    if (!m_pDispatch || m_bDestroyed) {
        return;
    }
    // When a reply is still in flight, this same call is queued with its arguments and starts
    // again from the top later; nothing may be written to the reply area before this point.
    if (DeferWhileReplying([this, reply, request, user] { onReply(reply, request, user); }))
        return;
    const uint64_t token = TokenOf(user);
    const std::string path = PathOf(request);
    // A null reply carries no status to pass on, so it is settled as a failure.
    if (!reply) {
        m_pDispatch->handleFailure(token, path);
        ForgetIfDone(token);
        return;
    }
    std::string status;
    std::string code;
    std::string message;
    GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, message, "RSS");
    // Kept in a member because writeData takes the head from there while handleReply runs; it must
    // be set first, or the add-in would get the status of an earlier reply.
    m_ReplyHead = MakeRssHead(status, code, message);
    m_pDispatch->handleReply(token, path, *reply, m_ReplyHead);
    ForgetIfDone(token);
    // A settle-all changed the positions: the manager reads them again, whether or not the
    // broker's execution notices come.
    if (path == kPathDoAllSettlementOrder && status == "OK" && CPositionManager::m_pPositionManager)
        CPositionManager::m_pPositionManager->OnPositionsChanged();
}

void CCommManager::onTimeout(const MessagePtr& request, void* user) {
    EndWaitOf(user);
    if (!m_pDispatch || m_bDestroyed) {
        return;
    }
    if (DeferWhileReplying([this, request, user] { onTimeout(request, user); }))
        return;
    // Logged after the deferral test, so a timeout that had to wait appears once, when it is
    // handled.
    m_Log.line(PathOf(request) + " timed out");
    const uint64_t token = TokenOf(user);
    m_pDispatch->handleFailure(token, PathOf(request));
    ForgetIfDone(token);
}

void CCommManager::onCanceled(const MessagePtr& request, void* user) {
    EndWaitOf(user);
    if (!m_pDispatch || m_bDestroyed) {
        return;
    }
    if (DeferWhileReplying([this, request, user] { onCanceled(request, user); }))
        return;
    m_Log.line(PathOf(request) + " cancelled");
    // A request the bridge cancelled (its queue torn down) is answered like a failed one.
    const uint64_t token = TokenOf(user);
    m_pDispatch->handleFailure(token, PathOf(request));
    ForgetIfDone(token);
}

// The login redirect is passed on before the closed-broker test, so the main program learns of it
// even when there is no dispatch left to answer the add-in.
void CCommManager::onError(const MessagePtr& request, const kxl::ErrorInfo& error, void* user) {
    EndWaitOf(user);
    if (DeferWhileReplying([this, request, error, user] { onError(request, error, user); }))
        return;
    m_Log.line(PathOf(request) + " failed: " + error.toString());
    // The maintenance redirect still asks the main program to log in again (the base does that
    // and ends no wait state of ours that is not raised).
    if (error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading) {
        CVodavoZeverWnd::onError(request, error, nullptr);
    }
    if (!m_pDispatch || m_bDestroyed) {
        return;
    }
    const uint64_t token = TokenOf(user);
    m_pDispatch->handleFailure(token, PathOf(request));
    ForgetIfDone(token);
}

void CCommManager::onError(kxl::VodavoZever* agent, const kxl::ErrorInfo& error) {
    CVodavoZeverWnd::onError(agent, error);
}

// --- the chart service ---

void CCommManager::onHistoricalDataReceived(
    kxl::ChartService*, std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>>& bars,
    const std::string&, const std::string&, const std::string& suffix, void* user) {
    if (!m_pDispatch || m_bDestroyed) {
        return;
    }
    // The queued call owns its copy of the bar list, and the lambda is mutable because the method
    // takes the list by non-const reference. The service and the two texts after the bars are not
    // used here, so the repeated call passes null and empty ones.
    if (DeferWhileReplying([this, bars, suffix, user]() mutable {
            onHistoricalDataReceived(nullptr, bars, std::string(), std::string(), suffix, user);
        }))
        return;
    m_pDispatch->handleChartDelivery(TokenOf(user), bars, suffix);
}

void CCommManager::onChartError(kxl::ChartService*, const kxl::ErrorInfo&, void* user) {
    // The string argument selects the chart overload of onTimeout. An error and a timeout of the
    // chart service thus end the same way, as a failure of the token.
    onTimeout(std::string(), user);
}

void CCommManager::onTimeout(const std::string&, void* user) {
    if (DeferWhileReplying([this, user] { onTimeout(std::string(), user); }))
        return;
    if (m_pDispatch && !m_bDestroyed) {
        m_pDispatch->handleFailure(TokenOf(user), std::string());
    }
}

// --- the dispatch's port ---

bool CCommManager::sendGateway(const RssMessageRef& request, uint64_t token, bool waitCursor) {
    // False means nothing was sent and no callback will follow, so the caller has to settle the
    // token itself; after true the handler reports the outcome.
    if (!request || Agent() == nullptr) {
        return false;
    }
    // A request the bridge could not send reaches onError, which answers it; one that the
    // pacing queued leaves later. Either way the dispatch learns its outcome from the handler.
    asyncRequest(AsMessage(request), this, ContextOf(token), waitCursor);
    return true;
}

void CCommManager::deliverReply(platform::ProcessWindowHandle window, uint32_t sequence) {
    if (!m_pChannel) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const auto stuck = m_StuckUntil.find(window);
    // A window that recently failed to take a reply gets none until its pause is over; they are
    // counted and dropped. At exactly the end of the pause the comparison fails, the entry goes
    // and sending resumes.
    if (stuck != m_StuckUntil.end()) {
        if (now < stuck->second) {
            ++m_nDroppedReplies;
            return;
        }
        m_StuckUntil.erase(stuck);
    }
    // The add-in copies the reply out of the one reply area while it handles WM_RSS_REPLY: a
    // request another window sends meanwhile is held until that, so its answer cannot overwrite
    // the reply before the add-in has read it. The send does not wait: the UI thread goes on
    // (prices, the rate server, the screens) while the add-in takes its time.
    const uint64_t key = m_nNextReplyKey++;
    // The callback carries a key instead of an iterator, so an outcome for an entry already erased
    // is simply not found in EndReply. Hold keeps other windows' requests back until this reply is
    // taken.
    const platform::IpcAsyncSend sent = m_pChannel->sendAsync(
        window, WM_RSS_REPLY, sequence, 0,
        [this, key](const platform::IpcSendResult& result) { EndReply(key, result.status); },
        platform::IncomingSends::Hold);
    // A send that did not start is not entered as in flight, so it holds up neither later requests
    // nor deferred answers.
    if (sent.status != platform::IpcSendStatus::Answered) {
        MarkStuck(window, sequence, sent.status);
        return;
    }
    m_RepliesInFlight[key] = ReplyInFlight{window, sequence, sent.call, now + kRssReplySendLimit};
    // The timer runs only while replies are out. The check time is reset with it, because a stamp
    // left from an earlier run would look to CheckReplyLimits like a long stall.
    if (!m_ReplyLimit.isRunning()) {
        m_ReplyLimit.start(kRssReplyLimitCheck);
        m_LastReplyCheck = now;
    }
}

void CCommManager::MarkStuck(platform::ProcessWindowHandle window, uint32_t sequence,
                             platform::IpcSendStatus status) {
    // The pause means a hanging add-in costs one send limit per pause instead of one for each
    // reply. Assigning the time restarts a pause that is already noted.
    if (status == platform::IpcSendStatus::TimedOut || status == platform::IpcSendStatus::Busy) {
        m_StuckUntil[window] = std::chrono::steady_clock::now() + kRssStuckWindowPause;
    }
    m_Log.line("the reply " + std::to_string(sequence) + " to window " + HexOf(window) +
               " was not taken (" + std::to_string(static_cast<int>(status)) +
               "); its replies are dropped for " + std::to_string(kRssStuckWindowPause.count()) +
               " ms (" + std::to_string(m_nDroppedReplies) + " dropped so far)");
}

void CCommManager::EndReply(uint64_t key, platform::IpcSendStatus status) {
    const auto found = m_RepliesInFlight.find(key);
    // An outcome may come for a reply that was already ended; it is ignored.
    if (found == m_RepliesInFlight.end()) {
        return;
    }
    // Copied out, since erasing the entry invalidates the iterator and the window is still needed
    // for MarkStuck.
    const ReplyInFlight reply = found->second;
    m_RepliesInFlight.erase(found);
    if (status != platform::IpcSendStatus::Answered) {
        MarkStuck(reply.window, reply.sequence, status);
    }
    if (m_RepliesInFlight.empty()) {
        // Stopped before the deferred work runs: that work may deliver a reply, which starts the
        // timer again, and stopping afterwards would leave that reply without a limit.
        m_ReplyLimit.stop();
        RunDeferred();
    }
}

void CCommManager::CheckReplyLimits() {
    const auto now = std::chrono::steady_clock::now();
    // A check that comes late finds the UI thread was busy meanwhile (a heavy screen, a slow
    // disk): an answer the add-in gave then is still unread in the channel, and this timer may
    // run before it is read. The time the thread did not run is not the add-in's: the limits
    // move on by it, and the answers are read before the next check.
    const auto stalled = now - m_LastReplyCheck - kRssReplyLimitCheck;
    m_LastReplyCheck = now;
    // Example with a check interval of 100 ms: a check 350 ms after the last one gives a stall of
    // 250 ms, so every deadline moves on by 250 ms and nothing expires this time. A check after
    // 130 ms gives 30 ms, which counts as normal jitter, and the limits are tested.
    if (stalled > kRssReplyLimitCheck) {
        for (auto& [key, reply] : m_RepliesInFlight) {
            reply.deadline += stalled;
        }
        return;
    }
    // The late keys are collected first because EndReply erases from the map, which must not
    // happen inside a loop over it.
    std::vector<uint64_t> late;
    for (const auto& [key, reply] : m_RepliesInFlight) {
        if (now >= reply.deadline) {
            late.push_back(key);
        }
    }
    // Forgetting the send first keeps its outcome from arriving after the entry has ended.
    // EndReply starts deferred work only when the map is empty, so the remaining late keys are
    // still present when the loop reaches them.
    for (const uint64_t key : late) {
        if (m_pChannel) {
            m_pChannel->forgetAsync(m_RepliesInFlight[key].call);
        }
        EndReply(key, platform::IpcSendStatus::TimedOut);
    }
}

// Returns true when the answer was queued, and the caller must then return at once. Example: A and
// B wait and the last reply ends. RunDeferred takes A, which asks here again; B still waits, but
// m_bRunningDeferred is set, so A proceeds. If A delivers a reply, B stays queued until that one
// is taken. After closing nothing is queued, and the callers' own tests stop them.
bool CCommManager::DeferWhileReplying(std::function<void()> answer) {
    // An answer that waited runs now (RunDeferred calls it again); one that comes while others
    // still wait goes behind them.
    if (m_bDestroyed || (m_RepliesInFlight.empty() && (m_Deferred.empty() || m_bRunningDeferred))) {
        return false;
    }
    m_Deferred.push_back(std::move(answer));
    return true;
}

void CCommManager::RunDeferred() {
    // An answer may itself end a reply and come back here through EndReply; the outer loop goes on
    // with the queue, so the order is kept and the calls do not nest.
    if (m_bRunningDeferred) {
        return;
    }
    m_bRunningDeferred = true;
    // The in-flight test is repeated for each entry, because the one just run may have filled the
    // reply area. The rest then waits for the next EndReply.
    while (m_RepliesInFlight.empty() && !m_Deferred.empty()) {
        // Taken out of the queue before it runs, since the answer may add entries or, through
        // OnDestroy, clear the queue.
        const std::function<void()> answer = std::move(m_Deferred.front());
        m_Deferred.pop_front();
        answer();
    }
    m_bRunningDeferred = false;
}

void CCommManager::subscribePrices(const std::string& pair, bool on) {
    if (on) {
        subscribe("*", pair);
        m_PriceTicks.emplace(
            pair, PriceFeed().Subscribe(pair, PriceTopics::Both, [this](const PriceTick& tick) {
                // Ticks go to the notice sender and not to the reply area, so they need no
                // deferral while a reply is in flight.
                if (m_pNotices && !m_bDestroyed) {
                    m_pNotices->onPriceTick(tick);
                }
            }));
    } else {
        unsubscribe("*", pair);
        // One subscription of the pair per request that made one, as the agent counts them.
        if (const auto at = m_PriceTicks.find(pair); at != m_PriceTicks.end()) {
            m_PriceTicks.erase(at);
        }
    }
}

// Answers from what the managers hold at this moment, with no gateway request and so no later
// callback.
void CCommManager::writeImmediate(const RssRequest& request, RssReplyArea& area) {
    switch (request.kind()) {
        case RSS_REQ_ACCOUNT: {
            const RssAccountRecord record =
                MakeRssAccountRecord(*LoginInfoManager()->GetAccountInfo());
            // The record starts at offset 0 with no status head in front, unlike the gateway
            // answers in writeData, which carry one.
            area.write(0, &record, sizeof record);
            return;
        }
        case RSS_REQ_WORKING_ORDERS:
            WriteRssWorkingOrders(area, OrderInfoManager()->Orders());
            return;
        case RSS_REQ_RELAY_ORDERS:
            WriteRssRelayOrders(area, OrderInfoManager()->RelayOrders());
            return;
        case RSS_REQ_POSITIONS: {
            const CPositionManager::PositionList& held = PositionManager()->Positions();
            // Holds pointers only; the positions stay with the manager and must not change until
            // the list is written.
            const std::vector<const CPositionData*> positions(held.begin(), held.end());
            const CPriceInfoTable* table = CVodavoZeverWnd::GetMainFrame().priceTable;
            WriteRssPositionList(area, positions,
                                 [table](const std::string& pair) -> const CPriceInfo* {
                                     if (table == nullptr) {
                                         return nullptr;
                                     }
                                     const auto found = table->find(pair);
                                     return found == table->end() ? nullptr : found->second.get();
                                 });
            return;
        }
        case RSS_REQ_PRODUCT_MASTER:
            WriteRssMasterList(area, 0, *MasterManager()->GetAllCurrencyInfo());
            return;
        default:
            // An unknown kind gets a finished list without rows, so the add-in reads an empty
            // answer instead of what an earlier reply left in the area.
            RssListWriter(area, 0, 1).finish();
            return;
    }
}

bool CCommManager::submitOrders(const RssRequest& request, uint64_t token) {
    // Both cancel kinds take the unit list; every other kind is turned into a full order below.
    // The locals may end with this method, because the submit functions keep no state. False means
    // nothing was sent, for instance when all units have an empty order id, and then no callback
    // follows.
    if (request.kind() == RSS_REQ_CANCEL_ORDER || request.kind() == RSS_REQ_SETTLE_CANCEL) {
        const std::vector<_tag_CancelOrderRequestUnit> units = RssCancelUnits(request);
        return SubmitCancelOrderRequest_Imp(this, nullptr, &units, ContextOf(token), "1").sent;
    }
    CLinkRegisterOrderInfo order;
    if (!FillRssRegisterOrder(request, order)) {
        return false;
    }
    const OrderSubmitResult result =
        SubmitRegisterOrderRequest_Imp(this, &order, ContextOf(token), "1");
    if (!result.sent) {
        m_Log.line("order not sent: " + result.error);
    }
    return result.sent;
}

bool CCommManager::fetchChart(const RssRequest& request, uint64_t token, const std::string& span) {
    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    kxl::ChartService* service = container != nullptr ? container->getChartService() : nullptr;
    const auto chart = request.payloadAs<RssChartRequest>();
    if (service == nullptr || !chart) {
        return false;
    }
    const std::string pair = GetRssText(chart->currencyPair).substr(0, 7);
    const std::string code = kxl::DaruChartMessageUtil::getRequestCode(
        pair, RssChartPriceKind(*chart) == 1 ? kxl::PRICE_KIND_QUOTE : kxl::PRICE_KIND_TRADE);
    // No code for this pair and price kind means the service cannot be asked, so the request is
    // refused here.
    if (code.empty()) {
        return false;
    }
    const std::string period = GetRssText(chart->period);
    // A request's errors reach only a registered listener: without this the add-in waited for
    // its own time limit when a history file was refused.
    if (!service->hasChartListener(this)) {
        // Added once and left registered for later charts; the destructor removes it.
        service->addChartListener(this);
    }
    // A null operation means the service did not take the request, which the caller sees as false.
    return service->asyncRequestHistoricalData(this, code, period, RssChartFetchText(period, span),
                                               ContextOf(token)) != nullptr;
}

void CCommManager::credentials(std::string& loginId, std::string& password) {
    loginId = LoginInfoManager()->GetLoginID();
    password = LoginInfoManager()->GetPassword();
}

RssGatewayInputs CCommManager::gatewayInputs() {
    RssGatewayInputs inputs;
    // Read at each call, so a request built later carries the front date and account version held
    // at that time.
    inputs.frontDate = MasterManager()->GetCurrentFrontDate();
    inputs.accountVersion = LoginInfoManager()->GetAccountInfo()->version;
    return inputs;
}

void CCommManager::startKeepAlive() {
    m_KeepAlive.start(kRssFrontDatePeriod);
}

void CCommManager::StopKeepAlive() {
    m_KeepAlive.stop();
}

// Turns one reply into the next step for its request. Answered means the reply area is filled,
// NextRequest that `next` holds a follow-up to send under the same token, and Failed that the
// caller must answer with a failure.
IRssBrokerPort::DataOutcome CCommManager::writeData(RssReplyRoute route, RssPendingRequest& pending,
                                                    const kxl::VodavoZeverMessage& reply,
                                                    RssReplyArea& area, RssMessageRef& next) {
    const _tag_Response_Data_Info& head = m_ReplyHead;
    // The first reply of a token creates an empty entry, and later pages find the rows gathered so
    // far; ForgetIfDone removes it at the end.
    Collected& collected = m_Collected[pending.token];
    const RssRequest& request = pending.request;
    // A further page, while the rows collected still fit one reply.
    const auto nextPage = [&](const std::string& page, std::size_t rows) {
        // Paging stops at the last page or once the row limit is reached; a count equal to
        // KX_RSS_MAX_ROWS already stops it.
        if (page.empty() || rows >= KX_RSS_MAX_ROWS) {
            return false;
        }
        next = MakeRssPageRequest(request, page);
        // If no page request could be made this is false, and the caller answers with the rows it
        // has.
        return static_cast<bool>(next);
    };
    switch (route) {
        case RssReplyRoute::MasterList:
            // The manager takes in the list first and the answer is written from the manager, so
            // the add-in and the screens work from the same master data.
            MasterManager()->onReplyGetFxEMarginProductMasterList(Hold(reply));
            WriteRssMasterList(area, 0, *MasterManager()->GetAllCurrencyInfo());
            return DataOutcome::Answered;
        case RssReplyRoute::LatestPrice: {
            // The other latest-price kinds pass an empty product; a negative result of the reader
            // becomes a failure.
            const std::string product =
                request.kind() == RSS_REQ_ALL_LATEST_PRICES ? "SPOT_ALL" : "";
            return onReplyMarketInfo(area, product, head, Hold(reply)) < 0 ? DataOutcome::Failed
                                                                           : DataOutcome::Answered;
        }
        case RssReplyRoute::DailyBars: {
            if (!HasList(reply, "dailyBarDataList")) {
                return DataOutcome::Failed;
            }
            const std::string page = onReplyDailyMarketInfo(collected.bars, Hold(reply));
            if (nextPage(page, collected.bars.size())) {
                return DataOutcome::NextRequest;
            }
            MakeGetDailyBarDataList(area, head, collected.bars);
            return DataOutcome::Answered;
        }
        // Takes two replies to answer: the margin figures stay in `collected`, nothing is written
        // yet, and the losscut reply that follows writes both together.
        case RssReplyRoute::Margin:
            onReplyMarginInfo(collected.margin, Hold(reply));
            next = MakeRssLosscutAlertRequest();
            return DataOutcome::NextRequest;
        case RssReplyRoute::LosscutAlert:
            onReplyLosscutAlertRate(area, head, collected.margin, Hold(reply));
            return DataOutcome::Answered;
        case RssReplyRoute::SetTarget: {
            const auto designation = request.payloadAs<RssCloseDesignationRequest>();
            const std::string value = designation ? GetRssText(designation->isFifo) : "";
            area.writeHead(head);
            // Only the first character goes to the add-in, and an empty value or an unreadable
            // payload gives a NUL.
            const char first = value.empty() ? '\0' : value[0];
            area.write(KX_RSS_REPLY_DATA_OFFSET, &first, 1);
            // Set at once, so code that reads the account record before the background reload
            // returns already sees the new designation.
            LoginInfoManager()->GetAccountInfo()->isFifo = value;
            // The account record is read again in the background; this handler never waits.
            LoginInfoManager()->RequestAccountInfo(true, true);
            return DataOutcome::Answered;
        }
        case RssReplyRoute::OrderHistory: {
            if (!HasList(reply, "orderList")) {
                return DataOutcome::Failed;
            }
            const std::string page = onReplyOrderHistoryInfo(collected.orders, Hold(reply));
            if (nextPage(page, collected.orders.size())) {
                return DataOutcome::NextRequest;
            }
            MakeOrderHistoryDataList(area, head, collected.orders);
            return DataOutcome::Answered;
        }
        case RssReplyRoute::Executions: {
            if (!HasList(reply, "executionList")) {
                return DataOutcome::Failed;
            }
            const std::string page = onReplyExecutionHistoryInfo(collected.executions, Hold(reply));
            if (nextPage(page, collected.executions.size())) {
                return DataOutcome::NextRequest;
            }
            MakeExecutionHistoryDataList(area, head, collected.executions);
            return DataOutcome::Answered;
        }
        case RssReplyRoute::OrderDetail: {
            const auto detail = request.payloadAs<RssOrderDetailRequest>();
            if (!detail) {
                return DataOutcome::Failed;
            }
            // A display type that is not a number reads as 0.
            const int32_t dispType = static_cast<int32_t>(
                std::strtol(GetRssText(detail->dispType).c_str(), nullptr, 10));
            onReplyOrderInfoDetailData(area, head, Hold(reply), dispType,
                                       GetRssText(detail->orderId),
                                       [](const std::string& name) -> const tagMASTER_INFO* {
                                           return MasterManager()->GetCurrencyInfoByName(name);
                                       });
            return DataOutcome::Answered;
        }
        case RssReplyRoute::ChartTicks:
            WriteRssTickListReply(area, head, reply, request.record.followUpFlag == 1);
            return DataOutcome::Answered;
        case RssReplyRoute::ChartBars:
            WriteRssBarListReply(area, head, reply);
            return DataOutcome::Answered;
        // A route without a case of its own fails, so the add-in is told instead of being left to
        // wait.
        default:
            return DataOutcome::Failed;
    }
}
