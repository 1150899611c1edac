#include "KXBizManager/PagedListLoader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "KXBizManager/CMasterManager.h"
#include "KXBizManager/ReplyStatus.h"
#include "KXCommonLib/CDataLinkManager.h"
#include "master/ReplyFields.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/UiThread.h"
#include "platform/ui/MessageBox.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace {

using MessagePtr = PagedListLoader::MessagePtr;
using kxbiz::detail::IsOk;
using kxbiz::detail::PathOf;

// True while a failure box of any loader is open (it runs a modal loop, in which further replies
// may fail).
bool g_bFailureBoxOpen = false;

// The integer value of a decimal text the way the gateway's counts are read: leading digits,
// anything else 0.
int64_t CountOf(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

std::string NextListPageNo(const MessagePtr& reply) {
    if (!reply)
        return std::string();
    std::string size = GetStringValue(reply, "pageSize", true);
    if (size.empty() || CountOf(size) == 0)
        size = kListPageSize;
    std::string total = GetStringValue(reply, "totalCount", true);
    if (total.empty())
        total = "0";
    std::string page = GetStringValue(reply, "pageNo", true);
    if (page.empty())
        page = "0";
    const int64_t pageSize = CountOf(size);
    const int64_t totalCount = CountOf(total);
    const int64_t pageNo = CountOf(page);
    // A negative size or count from a peer must not make the series run forever or divide by
    // zero: such a page is the last one.
    if (pageSize <= 0 || totalCount < 0)
        return std::string();
    const int64_t pages = totalCount / pageSize + (totalCount % pageSize != 0 ? 1 : 0);
    if (pageNo >= 0 && pageNo < pages - 1)
        return std::to_string(pageNo + 1);
    return std::string();
}

std::string ListReplyErrorText(const std::string& errorCode, const std::string& errorText) {
    const std::string key =
        errorCode.size() <= 7 ? errorCode : errorCode.substr(errorCode.size() - 7);
    std::string text =
        CMasterManager::m_pMasterManager ? MasterManager()->GetErrorMessage(key) : std::string();
    return text.empty() ? errorText : text;
}

PagedListLoader::PagedListLoader(CVodavoZeverWnd& owner, platform::WindowHandle window,
                                 Config config)
    : m_Owner(owner), m_hWnd(window), m_Config(std::move(config)) {}

PagedListLoader::~PagedListLoader() {
    KillDelayTimer();
}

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

bool PagedListLoader::RunBlocking(std::string pageNo, void* user) {
    while (!pageNo.empty()) {
        m_bRequesting = true;
        if (m_Config.clearInitOnRequest)
            m_bInit = false;
        kxl::ErrorInfo error;
        const MessagePtr reply =
            m_Owner.request(m_Config.buildRequest(pageNo), &error, false, false);
        if (!reply) {
            m_bRequesting = false;
            if (error.hasError() && m_Config.onStartupFailure)
                m_Config.onStartupFailure(m_Config.path, error.getErrorMessage(), error);
            break;
        }
        std::string status, errorCode, errorText;
        GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, errorCode, errorText, "");
        if (!IsOk(status)) {
            m_bRequesting = false;
            // An empty status is a re-login error: the main frame ends the session and tells
            // the user, so there is nothing to retry.
            if (!status.empty() && m_Config.onStartupFailure)
                m_Config.onStartupFailure(m_Config.path, ListReplyErrorText(errorCode, errorText),
                                          kxl::ErrorInfo());
            break;
        }
        pageNo = CompletePage(m_Config.parsePage(reply), user);
    }
    return m_bInit;
}

std::string PagedListLoader::CompletePage(const std::string& next, void* user) {
    if (next.empty())
        m_bInit = true;
    m_bRequesting = false;
    if (m_bReRequest) {
        // Cleared before the restart: a notice during the restarted series marks it again.
        m_bReRequest = false;
        return "0";
    }
    if (next.empty())
        DataLinkManager()->FireLinkDataEvent(m_hWnd, m_Config.linkKey,
                                             m_Config.userIsLinkData ? user : nullptr);
    return next;
}

bool PagedListLoader::OnReply(const MessagePtr& reply, const MessagePtr& request, void* user) {
    if (PathOf(request) != m_Config.path)
        return false;
    std::string status, errorCode, errorText;
    GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, errorCode, errorText, "");
    if (IsOk(status)) {
        const std::string next = CompletePage(m_Config.parsePage(reply), user);
        if (next == "0")
            SendAsync(next, nullptr, false);
        else if (!next.empty())
            SendAsync(next, user, m_Config.userIsLinkData && user != nullptr);
        return true;
    }
    // The series ends here in every case; a retry starts a new one.
    m_bRequesting = false;
    if (!m_bUserRequest && m_nAutoRequest < m_Config.maxAutoRetries) {
        ++m_nAutoRequest;
        SendAsync("0", nullptr, false);
        return true;
    }
    if (m_Config.onFailed)
        m_Config.onFailed();
    // An empty status is a re-login error, which the main frame reports itself.
    if (!status.empty() && errorCode != m_Config.silentErrorCode)
        ShowFailure(errorCode, errorText);
    return true;
}

void PagedListLoader::ShowFailure(const std::string& errorCode, const std::string& errorText) {
    const std::string text = ListReplyErrorText(errorCode, errorText);
    if (g_bFailureBoxOpen) {
        std::fprintf(stderr, "[%s] refresh failed while a failure is shown: %s\n",
                     m_Config.path.c_str(), errorCode.c_str());
        return;
    }
    g_bFailureBoxOpen = true;
    platform::ui::ShowMessageBox(nullptr, text, "", platform::ui::kMessageBoxOk);
    g_bFailureBoxOpen = false;
}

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
    if (m_Config.timerId != 0 && m_hWnd != 0)
        platform::SetWindowTimer(m_hWnd, m_Config.timerId,
                                 std::chrono::milliseconds(m_Config.requestDelayMs));
}

void PagedListLoader::KillDelayTimer() {
    if (m_Config.timerId != 0 && m_hWnd != 0)
        platform::KillWindowTimer(m_hWnd, m_Config.timerId);
}

bool PagedListLoader::OnTimer(std::uintptr_t timerId) {
    if (m_Config.timerId == 0 || timerId != m_Config.timerId)
        return false;
    if (!m_bRequesting) {
        KillDelayTimer();
        SendAsync("0", nullptr, false);
    }
    return true;
}

void PagedListLoader::UserRequest(kxl::AsyncReplyHandler* handler) {
    m_Owner.cancelAsyncRequestsByHandler(&m_Owner, m_Config.path);
    m_nAutoRequest = 0;
    m_bUserRequest = true;
    m_bRequesting = false;
    SendAsync("0", m_Config.userIsLinkData ? static_cast<void*>(handler) : nullptr,
              handler != nullptr);
}
