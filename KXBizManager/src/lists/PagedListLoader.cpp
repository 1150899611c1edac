/*
 * Loads a list page by page, either in a blocking loop or through asynchronous replies, and
 * announces it when the last page is in. A series starts at page "0"; parsePage gives the number
 * of the next page, and an empty one ends the series. Both ways go through CompletePage after each
 * good page. m_bRequesting is set while a series runs, and a notice that comes in meanwhile only
 * sets m_bReRequest, which makes the series begin again.
 */
#include "KXBizManager/lists/PagedListLoader.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "master/ReplyFields.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/UiThread.h"
#include "platform/ui/MessageBox.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace {

using MessagePtr = PagedListLoader::MessagePtr;
using kxbiz::detail::PathOf;

// True while a failure box of any loader is open (it runs a modal loop, in which further replies
// may fail).
bool g_bFailureBoxOpen = false;

}  // namespace

PagedListLoader::PagedListLoader(CVodavoZeverWnd& owner, platform::WindowTimers& timers,
                                 Config config)
    : m_Owner(owner),
      m_hWnd(timers.window()),
      m_Config(std::move(config)),
      m_DelayTimer(timers, [this] { OnDelayTimer(); }) {}

PagedListLoader::~PagedListLoader() {
    KillDelayTimer();
}

// In asynchronous mode the result is the state right after sending, not the outcome of this
// request, which comes later through OnReply.
bool PagedListLoader::RequestPage(ListRequestMode mode, const std::string& pageNo, void* user,
                                  bool waitCursor) {
    KX_CHECK_UI_THREAD();
    if (mode == ListRequestMode::Blocking)
        return RunBlocking(pageNo, user);
    SendAsync(pageNo, user, waitCursor);
    return m_bInit;
}

void PagedListLoader::SendAsync(const std::string& pageNo, void* user, bool waitCursor) {
    m_bRequesting = true;
    if (m_Config.clearInitOnRequest)
        m_bInit = false;
    m_Owner.asyncRequest(m_Config.buildRequest(pageNo), &m_Owner, user, waitCursor);
}

// Repeats until CompletePage returns an empty page number. A failure leaves the loop at once, and
// m_bInit then keeps the value it had, which is false if clearInitOnRequest is set.
bool PagedListLoader::RunBlocking(std::string pageNo, void* user) {
    while (!pageNo.empty()) {
        m_bRequesting = true;
        if (m_Config.clearInitOnRequest)
            m_bInit = false;
        kxl::ErrorInfo error;
        const MessagePtr request = m_Config.buildRequest(pageNo);
        const MessagePtr reply = m_Owner.request(request, &error, false, false);
        if (!reply) {
            m_bRequesting = false;
            if (error.hasError() && m_Config.onStartupFailure)
                m_Config.onStartupFailure(m_Config.path, error.getErrorMessage(), error);
            break;
        }
        const ReplyOutcome outcome = ReadReplyOutcome(reply);
        if (!outcome.IsGood()) {
            m_bRequesting = false;
            // After a session error the main frame ends the session and tells the user, so
            // there is nothing to retry.
            if (outcome.kind == ReplyKind::Ng && m_Config.onStartupFailure)
                m_Config.onStartupFailure(m_Config.path, ReplyErrorText(outcome.code, outcome.text),
                                          kxl::ErrorInfo());
            break;
        }
        pageNo = CompletePage(m_Config.parsePage(reply, request), user);
    }
    return m_bInit;
}

// Returns the page to fetch next: the given one, "0" for a restart, or empty when the series is
// done. A restart skips the remaining pages and the loaded event, so listeners are not told of a
// list that a notice has already outdated.
std::string PagedListLoader::CompletePage(const std::string& next, void* user) {
    if (next.empty())
        m_bInit = true;
    m_bRequesting = false;
    if (m_bReRequest) {
        // Cleared before the restart: a notice during the restarted series marks it again.
        m_bReRequest = false;
        return "0";
    }
    if (next.empty()) {
        void* linkData = m_Config.userIsLinkData ? user : nullptr;
        if (m_Config.onLoaded)
            m_Config.onLoaded(linkData);
        else
            DataLinkManager()->FireLinkDataEvent(m_hWnd, m_Config.linkKey, linkData);
    }
    return next;
}

// False means the reply belongs to another path and was not handled here.
bool PagedListLoader::OnReply(const MessagePtr& reply, const MessagePtr& request, void* user) {
    if (PathOf(request) != m_Config.path)
        return false;
    const ReplyOutcome outcome = ReadReplyOutcome(reply, request);
    if (outcome.IsGood()) {
        const std::string next = CompletePage(m_Config.parsePage(reply, request), user);
        // A restart goes out without the user pointer and the wait cursor.
        if (next == "0")
            SendAsync(next, nullptr, false);
        else if (!next.empty())
            SendAsync(next, user, m_Config.userIsLinkData && user != nullptr);
        return true;
    }
    // The series ends here in every case; a retry starts a new one.
    m_bRequesting = false;
    // Series started by a notice count as well, and UserRequest sets the counter to 0. With a
    // limit of 3, a notice after a user request brings it to 1, which leaves two retries before
    // the failure is reported. A series the user asked for is not retried here.
    if (!m_bUserRequest && m_nAutoRequest < m_Config.maxAutoRetries) {
        ++m_nAutoRequest;
        SendAsync("0", nullptr, false);
        return true;
    }
    if (m_Config.onFailed)
        m_Config.onFailed();
    // A session error is reported by the main frame itself.
    if (outcome.code != m_Config.silentErrorCode)
        ShowFailure(outcome);
    return true;
}

void PagedListLoader::ShowFailure(const ReplyOutcome& outcome) {
    if (outcome.kind != ReplyKind::Ng)
        return;
    if (g_bFailureBoxOpen) {
        std::fprintf(stderr, "[%s] refresh failed while a failure is shown: %s\n",
                     m_Config.path.c_str(), outcome.code.c_str());
        return;
    }
    g_bFailureBoxOpen = true;
    ShowReplyError(outcome, [](const std::string& text) {
        platform::ui::ShowMessageBox(nullptr, text, "", platform::ui::kMessageBoxOk);
    });
    g_bFailureBoxOpen = false;
}

// Ends the series without a retry or a message. The flag has to be cleared, or later notices would
// only mark a restart that no reply carries out.
bool PagedListLoader::OnTimeout(const MessagePtr& request) {
    if (PathOf(request) != m_Config.path)
        return false;
    m_bRequesting = false;
    return true;
}

bool PagedListLoader::OnError(const MessagePtr& request) {
    return OnTimeout(request);
}

void PagedListLoader::OnNotice() {
    if (m_bRequesting) {
        m_bReRequest = true;
        return;
    }
    StartByNotice();
    ArmDelayTimer();
}

void PagedListLoader::StartByNotice() {
    ++m_nAutoRequest;
    m_bUserRequest = false;
    SendAsync("0", nullptr, false);
}

void PagedListLoader::ArmDelayTimer() {
    if (m_Config.delayedSecondSeries)
        m_DelayTimer.start(std::chrono::milliseconds(m_Config.requestDelayMs));
}

void PagedListLoader::KillDelayTimer() {
    m_DelayTimer.stop();
}

// While a series is running nothing is sent and the timer is not stopped.
void PagedListLoader::OnDelayTimer() {
    if (!m_bRequesting) {
        KillDelayTimer();
        SendAsync("0", nullptr, false);
    }
}

// Open requests of this path are cancelled first, so that replies to the old series do not mix
// with the new one. The handler travels as the user pointer and comes back as link data once the
// list is loaded.
void PagedListLoader::UserRequest(kxl::AsyncReplyHandler* handler) {
    m_Owner.cancelAsyncRequestsByHandler(&m_Owner, m_Config.path);
    m_nAutoRequest = 0;
    m_bUserRequest = true;
    m_bRequesting = false;
    SendAsync("0", m_Config.userIsLinkData ? static_cast<void*>(handler) : nullptr,
              handler != nullptr);
}
