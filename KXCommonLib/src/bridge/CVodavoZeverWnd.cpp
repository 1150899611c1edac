// The bridge object: the process-wide instance and its two collaborators (the communication
// stack and the request pacer), subscriptions, requests, the wait state and the default
// callbacks.
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"

#include <array>
#include <iostream>

#include "KXCommonLib/bridge/CRequestTimerEventWnd.h"
#include "bridge/CommStack.h"
#include "bridge/ReplyContinuation.h"
#include "bridge/RequestPacer.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/ThrottledLog.h"
#include "platform/core/UiThread.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/FieldValue.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"

// Owns the instance through a plain pointer: set by VodavoZeverWnd(), cleared and deleted by
// DestroyVodavoZeverWnd(). Code that must not create the instance as a side effect tests this
// pointer and does not call Comm() or Pacer().
CVodavoZeverWnd* CVodavoZeverWnd::m_pVodavoZeverWnd = nullptr;
// Recursive because handlers are called while it is held: a handler told in asyncRequest that its
// request failed may send another one from the same thread.
std::recursive_mutex CVodavoZeverWnd::m_RequestSection;

namespace {

// What the main window lends to the bridge: the price table, the re-login text and the window that
// takes the re-login message. The users below test each of them for null or 0 before use.
BridgeMainFrame& MainFrame() {
    static BridgeMainFrame frame;
    return frame;
}

kxl::ErrorAlertDialogFactory& ErrorAlerts() {
    static kxl::ErrorAlertDialogFactory factory;
    return factory;
}

CVodavoZeverWnd::PriceNoticeAttach& PriceNoticeAttachment() {
    static CVodavoZeverWnd::PriceNoticeAttach attach;
    return attach;
}

constexpr const char* kMaintenanceText =
    "システムメンテナンス中です。\n\nシステムメンテナンスのため、サービスを一時停止させていただいて"
    "おります。\n大変ご不便をお掛けいたしますが、何卒ご了承いただきますよう、お願い申し上げます。";

// The price texts of a record (positions 2 to 7) and its trade-price texts (8 to 14).
std::array<std::string*, 6> PriceTexts(CPriceInfo& info) {
    return {&info.bidStreamingPrice, &info.askStreamingPrice, &info.bidLimit,
            &info.askLimit,          &info.priceText7,        &info.priceText8};
}
std::array<std::string*, 7> TradePriceTexts(CPriceInfo& info) {
    return {&info.netChangePreviousDay,   &info.tradePrice,
            &info.openingPrice,           &info.tradingSessionHighPrice,
            &info.tradingSessionLowPrice, &info.tradeVolum,
            &info.settlementPrice};
}

// The message type id is the path under which requests are paced and named in errors; a null
// message gives an empty path.
std::string RequestPath(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message) {
    return message ? message->header().getMessageTypeId() : std::string();
}

// Another process causes these lines as fast as it sends: they are throttled.
platform::ThrottledLog& PeerRefusalLog() {
    static platform::ThrottledLog log("[bridge] ");
    return log;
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

template <std::size_t N>
void Empty(const std::array<std::string*, N>& texts) {
    for (std::string* text : texts)
        text->clear();
}

// At unload, the process-wide instance goes with its timers and queues.
struct InstanceAtExit {
    ~InstanceAtExit() { CVodavoZeverWnd::DestroyAtUnload(); }
} g_instanceAtExit;

}  // namespace

CVodavoZeverWnd::CVodavoZeverWnd() = default;

// Queued units hold plain pointers to their owner and handler. Those that name this object have to
// leave the queue before it is gone, or SendQueuedUnit would later call into a destroyed object.
CVodavoZeverWnd::~CVodavoZeverWnd() {
    OrphanContinuations();
    // The instance lets its pacer go just before it is destroyed itself.
    if (m_pVodavoZeverWnd != nullptr && m_pVodavoZeverWnd != this && m_pVodavoZeverWnd->m_pPacer)
        m_pVodavoZeverWnd->m_pPacer->DropQueuedOf(this, this);
}

// The pointer is set only after the stack and the pacer are in place, so whoever finds an instance
// can use both. The thread check applies to the creating call only.
CVodavoZeverWnd* CVodavoZeverWnd::VodavoZeverWnd() {
    if (m_pVodavoZeverWnd == nullptr) {
        KX_CHECK_UI_THREAD();
        auto instance = std::make_unique<CVodavoZeverWnd>();
        instance->m_pComm = std::make_unique<bridge::CommStack>();
        instance->m_pPacer = std::make_unique<bridge::RequestPacer>(
            &CVodavoZeverWnd::SendQueuedUnit, &CVodavoZeverWnd::AnswerQueuedUnit);
        m_pVodavoZeverWnd = instance.release();
    }
    return m_pVodavoZeverWnd;
}

CVodavoZeverWnd* VodavoZeverWnd() {
    return CVodavoZeverWnd::VodavoZeverWnd();
}

// Creates the instance when there is none, as Pacer() does too.
bridge::CommStack& CVodavoZeverWnd::Comm() {
    return *VodavoZeverWnd()->m_pComm;
}

bridge::RequestPacer& CVodavoZeverWnd::Pacer() {
    return *VodavoZeverWnd()->m_pPacer;
}

// The order matters. cleanupComm and CancelAll run while the pointer is still set, because
// cleanupComm reaches the stack and the pacer through Comm() and Pacer(), which would otherwise
// create a second instance. The pointer is cleared before the delete, so the destructor does not
// look for a pacer that has already gone.
void CVodavoZeverWnd::DestroyVodavoZeverWnd() {
    CVodavoZeverWnd* const instance = m_pVodavoZeverWnd;
    if (instance == nullptr)
        return;
    if (instance->m_pComm->IsInitialized())
        instance->cleanupComm();
    // cleanupComm has done this already when the stack was initialized; this call covers an
    // instance whose stack never was.
    instance->m_pPacer->CancelAll();
    instance->m_pPacer.reset();  // kills every pacing timer
    m_pVodavoZeverWnd = nullptr;
    delete instance;
}

// An instance whose stack is still initialized is left alone. Otherwise the queues are released
// first, so that the CancelAll in DestroyVodavoZeverWnd has no handler left to call.
void CVodavoZeverWnd::DestroyAtUnload() {
    CVodavoZeverWnd* const instance = m_pVodavoZeverWnd;
    if (instance == nullptr || instance->m_pComm->IsInitialized())
        return;
    // The handlers of requests still queued may be gone by now: release them without a call.
    instance->m_pPacer->ReleaseAll();
    DestroyVodavoZeverWnd();
}

void CVodavoZeverWnd::SetErrorAlertFactory(kxl::ErrorAlertDialogFactory factory) {
    // initComm passes this factory to the stack, so it has to be set before that call to take part
    // in it.
    ErrorAlerts() = std::move(factory);
}

void CVodavoZeverWnd::SetMainFrame(const BridgeMainFrame& frame) {
    MainFrame() = frame;
}

const BridgeMainFrame& CVodavoZeverWnd::GetMainFrame() {
    return MainFrame();
}

kxl::VodavoZever* CVodavoZeverWnd::Agent() {
    return bridge::CommStack::Agent();
}

// Only the process-wide instance is given a pacer, so other bridge objects answer null here and in
// FindRequestDataInfo.
CRequestTimerEventWnd* CVodavoZeverWnd::GetTimerWindow() const {
    return m_pPacer ? m_pPacer->TimerWindow() : nullptr;
}

const CAPIRequestDataInfo* CVodavoZeverWnd::FindRequestDataInfo(const std::string& path) const {
    return m_pPacer ? m_pPacer->Find(path) : nullptr;
}

// --- the communication stack ---

bool CVodavoZeverWnd::initComm() {
    kxl::ErrorInfo error;
    if (Comm().Init(platform::GetAppPath(), ErrorAlerts(), &error))
        return true;
    // A failed start is shown to the user here, so the caller only has to act on the false.
    showErrorDialog(error);
    return false;
}

bool CVodavoZeverWnd::IsCommInitialized() const {
    // Reads the pointer directly, so asking does not create an instance.
    return m_pVodavoZeverWnd != nullptr && m_pVodavoZeverWnd->m_pComm->IsInitialized();
}

void CVodavoZeverWnd::startComm() {
    Comm().Start();
}

void CVodavoZeverWnd::stopComm() {
    Comm().Stop();
}

void CVodavoZeverWnd::doLogout() {
    Comm().Logout();
}

void CVodavoZeverWnd::cleanupComm() {
    KX_CHECK_UI_THREAD();
    // Requests still queued would otherwise wait for an agent that no longer exists.
    Pacer().CancelAll();
    Comm().Cleanup();
}

// --- subscriptions ---

void CVodavoZeverWnd::SetPriceNoticeAttach(PriceNoticeAttach attach) {
    PriceNoticeAttachment() = std::move(attach);
}

void CVodavoZeverWnd::NotePriceNotice(const kxl::VodavoZeverMessage& notice) {
    if (m_pVodavoZeverWnd == nullptr || !m_pVodavoZeverWnd->m_pPacer)
        return;
    const kxl::RefCountedPtr<kxl::FieldValue> pair = notice.getFieldValue("symbolCode");
    // The field's type is checked before it is read as a string; a notice without a string
    // symbolCode is ignored.
    if (pair && pair->getFieldType() == kxl::FIELD_STRING)
        m_pVodavoZeverWnd->m_pPacer->NotePriceNotice(pair->asString());
}

// Returns the stack's count for the topic, or 0 without an agent. The topic "*" stands for
// "tradeprice" and "price" together, and only the count of "price" is returned for it.
int CVodavoZeverWnd::subscribe(const std::string& topic, const std::string& key) {
    kxl::VodavoZever* const agent = bridge::CommStack::Agent();
    if (agent == nullptr)
        return 0;
    // Called at each price subscription, not just the first, so the attachment has to bear being
    // called repeatedly with the same agent.
    if (PriceNoticeAttachment() && (topic == "*" || topic == "price" || topic == "tradeprice"))
        PriceNoticeAttachment()(*agent);
    int count = 0;
    if (topic != "*") {
        count = bridge::CommStack::Subscribe(topic, key, this);
        if (count != 1)
            return count;
    } else {
        // Both subscriptions are made before either count is looked at. A count of 1 from one of
        // them is enough to go on to the record: 1 for "tradeprice" and 2 for "price" reach the
        // table, and 2 is returned.
        const int tradeCount = bridge::CommStack::Subscribe("tradeprice", key, this);
        count = bridge::CommStack::Subscribe("price", key, this);
        if (tradeCount != 1 && count != 1)
            return count;
    }
    if (CPriceInfoTable* table = MainFrame().priceTable) {
        // The lookup adds an empty slot for an unknown key, which is filled at once. A record that
        // exists already is kept with its texts.
        std::unique_ptr<CPriceInfo>& record = (*table)[key];
        if (!record) {
            record = std::make_unique<CPriceInfo>();
            record->currencyPair = key;
        }
    }
    return count;
}

int CVodavoZeverWnd::unsubscribe(const std::string& topic, const std::string& key) {
    if (bridge::CommStack::Agent() == nullptr)
        return 0;
    if (topic == "*") {
        // The count of this half is dropped; as in subscribe, the caller gets the one of "price".
        unsubscribe("tradeprice", key);
        return unsubscribe("price", key);
    }
    const int count = bridge::CommStack::Unsubscribe(topic, key, this);
    // Only a count of 0 goes on to empty the texts; with another count the record keeps its
    // prices.
    if (count != 0)
        return count;
    CPriceInfoTable* const table = MainFrame().priceTable;
    if (table == nullptr)
        return count;
    const auto it = table->find(key);
    if (it == table->end() || !it->second)
        return count;
    // Each topic empties only its own texts, so ending "tradeprice" leaves the bid and ask prices
    // standing. The record itself stays in the table, and pointers to it remain valid.
    if (topic == "tradeprice")
        Empty(TradePriceTexts(*it->second));
    else if (topic == "price")
        Empty(PriceTexts(*it->second));
    return count;
}

// --- requests ---

platform::WindowHandle CVodavoZeverWnd::RequesterWindowOf(kxl::AsyncReplyHandler* handler) const {
    // A window set on this object takes precedence over the one found through the handler.
    if (m_hRequesterWnd != 0)
        return m_hRequesterWnd;
    // A continuation stands for the object that sent its request.
    if (const auto* continuation = dynamic_cast<const bridge::ReplyContinuationHandler*>(handler))
        handler = continuation->Owner();
    // The cast gives null for a null handler and for one that is not a bridge object; both yield
    // window 0.
    const auto* form = dynamic_cast<const CVodavoZeverWnd*>(handler);
    return form != nullptr ? form->GetOwnWindowHandle() : 0;
}

// Returns an operation only when the request is sent at once. An empty result is therefore not
// always a failure: a queued request leaves later through SendQueuedUnit. A refused request, or
// one made without an agent, has its handler's onError called before this returns.
kxl::RefCountedPtr<kxl::AsyncRequestOperation> CVodavoZeverWnd::asyncRequest(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message, kxl::AsyncReplyHandler* handler,
    void* user, bool waitCursor) {
    KX_CHECK_UI_THREAD();
    std::lock_guard<std::recursive_mutex> lock(m_RequestSection);
    CRequestUnitInfo unit{this, 0, message, handler, user, waitCursor, m_bRequestsForPeer};
    if (bridge::CommStack::Agent() == nullptr) {
        FailUnit(unit);
        return {};
    }
    const std::string path = RequestPath(message);
    unit.requesterWindow = RequesterWindowOf(handler);
    switch (Pacer().Admit(path, unit)) {
        case bridge::RequestPacer::Admission::Queued:
            return {};
        case bridge::RequestPacer::Admission::Refused:
            PeerRefusalLog().line("a " + path + " request for another process refused: " +
                                  std::to_string(kMaxPeerRequestsQueuedPerPath) +
                                  " of its kind wait already");
            if (handler != nullptr) {
                // Exists for the length of the call and marks the message as never sent. The
                // default onError asks for that mark and then leaves the wait state alone, since
                // this request did not raise it.
                const bridge::UnsentRequestOutcome unsent(message.get());
                handler->onError(message, QueueFullError(path), user);
            }
            return {};
        case bridge::RequestPacer::Admission::SendNow:
            break;
    }
    // Raised before the send, so an outcome reported from within Send already finds the count it
    // has to lower.
    if (waitCursor)
        RaiseWaitState(waitCursor);
    return bridge::CommStack::Send(message, handler, user);
}

void CVodavoZeverWnd::OnRequestTimer(int32_t timerId) {
    Pacer().OnTick(timerId);
}

// The pacer calls this when a queued unit's turn comes. The agent may have stopped while the unit
// waited, so it is looked up again.
void CVodavoZeverWnd::SendQueuedUnit(const CRequestUnitInfo& unit) {
    if (bridge::CommStack::Agent() == nullptr) {
        FailUnit(unit);
        return;
    }
    // The wait state belongs to the object asyncRequest was called on, which need not be the
    // handler. It is raised only now, so a request that is still queued does not show as busy.
    if (unit.waitCursor)
        unit.owner->RaiseWaitState(unit.waitCursor);
    bridge::CommStack::Send(unit.message, unit.handler, unit.user);
}

// Answers a waiting unit with the reply to another request, without sending anything. The handler
// gets its own message as the request, so it can match the reply as usual.
void CVodavoZeverWnd::AnswerQueuedUnit(const CRequestUnitInfo& unit,
                                       const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply) {
    if (unit.handler == nullptr)
        return;
    // As a request that left: its reply ends the wait state it raised.
    if (unit.waitCursor)
        unit.owner->RaiseWaitState(unit.waitCursor);
    unit.handler->onReply(reply, unit.message, unit.user);
}

// The failure is logged even when there is no handler to tell.
void CVodavoZeverWnd::FailUnit(const CRequestUnitInfo& unit) {
    const std::string path = RequestPath(unit.message);
    std::cerr << "[bridge] the " << path << " request cannot be sent: no client agent runs\n";
    if (unit.handler != nullptr) {
        const bridge::UnsentRequestOutcome unsent(unit.message.get());
        unit.handler->onError(unit.message, NoAgentError(path), unit.user);
    }
}

kxl::RefCountedPtr<kxl::VodavoZeverMessage> CVodavoZeverWnd::request(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message, kxl::ErrorInfo* error,
    bool waitCursor, bool showError) {
    KX_CHECK_UI_THREAD();
    kxl::ErrorInfo localError;
    // Callers may pass no error object; the local one then lets the code below test for an error
    // all the same.
    kxl::ErrorInfo& err = error != nullptr ? *error : localError;
    kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply;
    {
        // Held while waiting for the turn and for the reply, and released at the end of this
        // block, so showError runs without it.
        std::lock_guard<std::recursive_mutex> lock(m_RequestSection);
        const std::string path = RequestPath(message);
        if (bridge::CommStack::Agent() == nullptr) {
            err = NoAgentError(path);
        } else {
            Pacer().WaitForTurn(path);
            // A blocking request uses a cursor of its own and leaves m_nWaitCount as it is.
            platform::ui::WaitCursorCount cursor;
            if (waitCursor)
                cursor.begin();
            reply = bridge::CommStack::SendAndWait(message, &err);
        }
    }
    if (showError && !reply && err.hasError())
        this->showError(kxl::ErrorInfo(err));
    return reply;
}

// A handler's requests can be in three places: sent through the stack, waiting in the pacer's
// queue, or held by continuations the object owns. All three are cancelled for the path, and the
// pointer test keeps a cancel from creating the instance.
void CVodavoZeverWnd::cancelAsyncRequestsByHandler(kxl::AsyncReplyHandler* handler,
                                                   const std::string& path) {
    KX_CHECK_UI_THREAD();
    // Asked before any outcome is reported: a continuation's handler is gone after its own.
    auto* const object = dynamic_cast<CVodavoZeverWnd*>(handler);
    bridge::CommStack::Cancel(handler, path);
    if (m_pVodavoZeverWnd != nullptr)
        m_pVodavoZeverWnd->m_pPacer->CancelQueued(handler, &path);
    if (object != nullptr)
        object->CancelContinuations(&path);
}

void CVodavoZeverWnd::cancelAsyncRequestsByHandler(kxl::AsyncReplyHandler* handler) {
    KX_CHECK_UI_THREAD();
    // Asked before any outcome is reported: a continuation's handler is gone after its own.
    auto* const object = dynamic_cast<CVodavoZeverWnd*>(handler);
    bridge::CommStack::Cancel(handler);
    // The null path stands for every path, here and for the continuations.
    if (m_pVodavoZeverWnd != nullptr)
        m_pVodavoZeverWnd->m_pPacer->CancelQueued(handler, nullptr);
    if (object != nullptr)
        object->CancelContinuations(nullptr);
}

// --- wait state ---

void CVodavoZeverWnd::RaiseWaitState(bool busy) {
    // Raises nest: only the step from 0 to 1 turns the wait cursor on, so three open requests
    // switch it once.
    ++m_nWaitCount;
    if (m_nWaitCount == 1) {
        if (!m_pWaitCursor)
            m_pWaitCursor = std::make_unique<platform::ui::WaitCursorCount>();
        m_pWaitCursor->begin();
    }
    // The latest raise decides the flag, whatever earlier ones set.
    m_bBusy = busy;
}

// With two requests open, First clears m_bBusy on the first outcome while the count drops to 1 and
// the cursor stays. AtZero keeps m_bBusy until the second outcome brings the count to 0.
void CVodavoZeverWnd::EndWaitState(ClearBusy clear) {
    if (clear == ClearBusy::First)
        m_bBusy = false;
    // An end without a matching raise is ignored, so the count never goes below 0. The default
    // callbacks rely on this, because an agent error can come while nothing is waiting.
    if (m_nWaitCount <= 0)
        return;
    --m_nWaitCount;
    if (m_nWaitCount == 0) {
        m_bBusy = false;
        if (m_pWaitCursor)
            m_pWaitCursor->end();
    }
}

// --- errors ---

void CVodavoZeverWnd::showError(const kxl::ErrorInfo&) {
    EndWaitState();
}

void CVodavoZeverWnd::showErrorDialog(const kxl::ErrorInfo& error) {
    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    // Without a container the manager starts out null and is replaced below, so the box can still
    // show an error code.
    kxl::RefCountedPtr<kxl::VodavoZeverErrorManager> manager(
        container != nullptr ? container->getErrorManager() : nullptr);
    if (!manager)  // the stack is gone (a failed start): the codes are the manager's all the same
        manager = kxl::RefCountedPtr<kxl::VodavoZeverErrorManager>(
            new kxl::VodavoZeverErrorManagerImpl());
    const std::string text = "error occurred\r\n" + error.getDomain() + "\r\n" +
                             manager->getInternalErrorCode(error) + "\r\n" +
                             error.getErrorMessage();
    platform::ui::ShowMessageBox(nullptr, text, "", platform::ui::kMessageBoxOk);
}

// The message is posted, so the agent's callback returns before the main window acts on it. The
// callers below pass (0, 1) for a stopped service and (1, 0) for maintenance. A missing window or
// a failed post is only logged.
void CVodavoZeverWnd::PostRelogin(platform::WParam wParam, platform::LParam lParam) {
    const platform::WindowHandle window = MainFrame().window;
    if (window == 0 || platform::PostWindowMessage(window, WM_KX_RELOGIN, wParam, lParam) !=
                           platform::PostStatus::Posted)
        std::cerr << "[bridge] session lost, but no main window takes the re-login message\n";
}

// --- agent listener ---

void CVodavoZeverWnd::onAllDodividProcessCompleted(kxl::VodavoZever*, const kxl::RecordData&) {}
void CVodavoZeverWnd::onLoginReplyMessage(kxl::VodavoZever*,
                                          const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, bool,
                                          const std::string&, const std::string&) {}
void CVodavoZeverWnd::onReloginRequired(kxl::VodavoZever*, const kxl::ErrorInfo&) {}
void CVodavoZeverWnd::onError(kxl::VodavoZever*, const kxl::ErrorInfo&) {
    EndWaitState();
}
// No retry timer runs here (the agent and the push channel retry on their own), so a connect
// has nothing to stop.
void CVodavoZeverWnd::onConnected(kxl::VodavoZever*) {}
void CVodavoZeverWnd::onFileDownloaded(kxl::VodavoZever*, const kxl::FileDownloadInfo&, const char*,
                                       uint32_t) {}
// The error is not looked at: a stop without one asks for the re-login as well.
void CVodavoZeverWnd::onStopped(kxl::VodavoZever*, const kxl::ErrorInfo*) {
    EndWaitState();
    PostRelogin(0, 1);
}
void CVodavoZeverWnd::onRealTimeServiceStarted(kxl::VodavoZever*, bool) {}
// Unlike onStopped, this leaves the wait state as it is.
void CVodavoZeverWnd::onRealTimeServiceStopped(kxl::VodavoZever*, const kxl::ErrorInfo*) {
    PostRelogin(0, 1);
}
void CVodavoZeverWnd::onLoginCompleted(kxl::VodavoZever*, bool) {}

bool CVodavoZeverWnd::IsMaintenancePage(const std::string& url) {
    // Without an instance no page counts as the maintenance page.
    return m_pVodavoZeverWnd != nullptr && m_pVodavoZeverWnd->m_pComm->IsMaintenancePage(url);
}

// --- reply handler ---

void CVodavoZeverWnd::onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                              const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void*) {
    // m_bBusy stays set while other requests of this object are still open.
    EndWaitState(ClearBusy::AtZero);
    // Requests of the same prices waiting for their turn may take this reply.
    if (m_pVodavoZeverWnd != nullptr && m_pVodavoZeverWnd->m_pPacer)
        m_pVodavoZeverWnd->m_pPacer->TakeReply(request, reply);
}
void CVodavoZeverWnd::onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, void*) {
    EndWaitState();
}
void CVodavoZeverWnd::onCanceled(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                                 void*) {
    // A request cancelled while it waited in a pacing queue never raised the wait state.
    if (!bridge::IsUnsentRequestOutcome(request.get()))
        EndWaitState();
}
void CVodavoZeverWnd::onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                              const kxl::ErrorInfo& error, void*) {
    // The domain is compared as well, because 302 means an HTTP redirect only among the URL
    // loading errors.
    if (error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading &&
        error.getErrorCode() == 302) {
        const kxl::ErrorInfo::UserInfoValue location = error.getUserInfo("redirect-location");
        // Gives null when the error has no redirect location or holds one that is not text; the
        // redirect is then handled like any other error.
        const auto* text = dynamic_cast<const kxl::StringData*>(location.get());
        if (text != nullptr) {
            if (IsMaintenancePage(text->toString())) {
                // The text is stored before the message is posted, so it is in place when the main
                // window handles the re-login.
                if (std::string* relogin = MainFrame().reloginText)
                    *relogin = kMaintenanceText;
                PostRelogin(1, 0);
            }
        }
    }
    // A request that could not be sent at all never raised the wait state.
    if (!bridge::IsUnsentRequestOutcome(request.get()))
        EndWaitState();
}

// --- notice handler ---

void CVodavoZeverWnd::onNoticeMessage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&) {}
