// The bridge object: the process-wide instance and the communication stack, subscriptions, the
// wait state and the default callbacks. Request pacing is in RequestPacing.cpp.
#include "KXCommonLib/CVodavoZeverWnd.h"

#include <algorithm>
#include <array>
#include <iostream>

#include "KXCommonLib/CRequestTimerEventWnd.h"
#include "bridge/CommSettings.h"
#include "bridge/ReplyContinuation.h"
#include "bridge/RequestPacing.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/UiThread.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZever.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"
#include "varenda-tradeagent/AgentStack.h"

CVodavoZeverWnd* CVodavoZeverWnd::m_pVodavoZeverWnd = nullptr;
std::recursive_mutex CVodavoZeverWnd::m_RequestSection;

namespace {

BridgeMainFrame& MainFrame() {
    static BridgeMainFrame frame;
    return frame;
}

kxl::ErrorAlertDialogFactory& ErrorAlerts() {
    static kxl::ErrorAlertDialogFactory factory;
    return factory;
}

// The maintenance pages of the current stack; a redirect to one of them ends the session.
std::vector<std::string>& MaintenanceUrls() {
    static std::vector<std::string> urls;
    return urls;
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

CVodavoZeverWnd::~CVodavoZeverWnd() {
    OrphanContinuations();
    if (m_pVodavoZeverWnd != nullptr && m_pVodavoZeverWnd != this)
        m_pVodavoZeverWnd->DropQueuedOf(this);
}

CVodavoZeverWnd* CVodavoZeverWnd::VodavoZeverWnd() {
    if (m_pVodavoZeverWnd == nullptr) {
        KX_CHECK_UI_THREAD();
        m_pVodavoZeverWnd = new CVodavoZeverWnd();
        m_pVodavoZeverWnd->m_pTimerWnd = std::make_unique<CRequestTimerEventWnd>(m_pVodavoZeverWnd);
    }
    return m_pVodavoZeverWnd;
}

CVodavoZeverWnd* VodavoZeverWnd() {
    return CVodavoZeverWnd::VodavoZeverWnd();
}

void CVodavoZeverWnd::DestroyVodavoZeverWnd() {
    CVodavoZeverWnd* const instance = m_pVodavoZeverWnd;
    if (instance == nullptr)
        return;
    if (instance->m_pStack)
        instance->cleanupComm();
    instance->CancelAllQueued();
    instance->m_pTimerWnd.reset();  // kills every pacing timer
    instance->m_mapPathTable.clear();
    m_pVodavoZeverWnd = nullptr;
    delete instance;
}

void CVodavoZeverWnd::DestroyAtUnload() {
    CVodavoZeverWnd* const instance = m_pVodavoZeverWnd;
    if (instance == nullptr || instance->m_pStack)
        return;
    // The handlers of requests still queued may be gone by now: release them without a call.
    for (auto& [path, record] : instance->m_mapPathTable) {
        if (!record->queue.empty())
            std::cerr << "[bridge] " << record->queue.size() << " queued " << path
                      << " request(s) released unsent at exit\n";
        record->queue.clear();
    }
    DestroyVodavoZeverWnd();
}

void CVodavoZeverWnd::SetErrorAlertFactory(kxl::ErrorAlertDialogFactory factory) {
    ErrorAlerts() = std::move(factory);
}

void CVodavoZeverWnd::SetMainFrame(const BridgeMainFrame& frame) {
    MainFrame() = frame;
}

const BridgeMainFrame& CVodavoZeverWnd::GetMainFrame() {
    return MainFrame();
}

kxl::VodavoZever* CVodavoZeverWnd::Agent() {
    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    return container != nullptr ? container->getVodavoZever() : nullptr;
}

// --- the communication stack ---

bool CVodavoZeverWnd::initComm() {
    KX_CHECK_UI_THREAD();
    if (m_pStack)
        return true;
    const kxbridge::CommSettings settings = kxbridge::ReadCommSettings(platform::GetAppPath());
    kxl::AgentStackSettings stackSettings;
    stackSettings.agentConfig = settings.agent;
    stackSettings.newsProperties = settings.news;
    stackSettings.chartProperties = settings.chart;
    stackSettings.errorMessageFile = settings.errorMessageFile;
    stackSettings.errorAlerts = ErrorAlerts();
    kxl::ErrorInfo error;
    m_pStack = kxl::AgentStack::start(stackSettings, &error);
    if (!m_pStack) {
        showErrorDialog(error);
        return false;
    }
    MaintenanceUrls() = settings.maintenanceUrls;
    return true;
}

bool CVodavoZeverWnd::IsCommInitialized() const {
    return m_pStack != nullptr;
}

void CVodavoZeverWnd::startComm() {
    if (kxl::VodavoZever* agent = Agent())
        agent->asyncStart();
}

void CVodavoZeverWnd::stopComm() {
    if (kxl::VodavoZever* agent = Agent()) {
        agent->removeAllMessageHandlers();
        agent->removeAllVodavoZeverListeners();
        agent->stop();
    }
}

void CVodavoZeverWnd::doLogout() {
    if (kxl::VodavoZever* agent = Agent())
        agent->logout();
}

void CVodavoZeverWnd::cleanupComm() {
    KX_CHECK_UI_THREAD();
    // Requests still queued would otherwise wait for an agent that no longer exists.
    CancelAllQueued();
    if (m_pStack) {
        m_pStack->stop(kxl::ContainerAtStop::Clear);
        m_pStack.reset();
    }
    MaintenanceUrls().clear();
}

// --- subscriptions ---

int CVodavoZeverWnd::subscribe(const std::string& topic, const std::string& key) {
    kxl::VodavoZever* const agent = Agent();
    if (agent == nullptr)
        return 0;
    int count = 0;
    if (topic != "*") {
        agent->addMessageHandler(topic, key, this);
        count = agent->subscribe(topic, key);
        if (count != 1)
            return count;
    } else {
        agent->addMessageHandler("tradeprice", key, this);
        agent->addMessageHandler("price", key, this);
        const int tradeCount = agent->subscribe("tradeprice", key);
        count = agent->subscribe("price", key);
        if (tradeCount != 1 && count != 1)
            return count;
    }
    if (CPriceInfoTable* table = MainFrame().priceTable) {
        std::unique_ptr<CPriceInfo>& record = (*table)[key];
        if (!record) {
            record = std::make_unique<CPriceInfo>();
            record->currencyPair = key;
        }
    }
    return count;
}

int CVodavoZeverWnd::unsubscribe(const std::string& topic, const std::string& key) {
    kxl::VodavoZever* const agent = Agent();
    if (agent == nullptr)
        return 0;
    if (topic == "*") {
        unsubscribe("tradeprice", key);
        return unsubscribe("price", key);
    }
    agent->removeMessageHandler(topic, key, this);
    const int count = agent->unsubscribe(topic, key);
    if (count != 0)
        return count;
    CPriceInfoTable* const table = MainFrame().priceTable;
    if (table == nullptr)
        return count;
    const auto it = table->find(key);
    if (it == table->end() || !it->second)
        return count;
    if (topic == "tradeprice")
        Empty(TradePriceTexts(*it->second));
    else if (topic == "price")
        Empty(PriceTexts(*it->second));
    return count;
}

// --- wait state ---

void CVodavoZeverWnd::RaiseWaitState(bool busy) {
    ++m_nWaitCount;
    if (m_nWaitCount == 1) {
        if (!m_pWaitCursor)
            m_pWaitCursor = std::make_unique<platform::ui::WaitCursorCount>();
        m_pWaitCursor->begin();
    }
    m_bBusy = busy;
}

void CVodavoZeverWnd::EndWaitState(ClearBusy clear) {
    if (clear == ClearBusy::First)
        m_bBusy = false;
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
void CVodavoZeverWnd::onStopped(kxl::VodavoZever*, const kxl::ErrorInfo*) {
    EndWaitState();
    PostRelogin(0, 1);
}
void CVodavoZeverWnd::onRealTimeServiceStarted(kxl::VodavoZever*, bool) {}
void CVodavoZeverWnd::onRealTimeServiceStopped(kxl::VodavoZever*, const kxl::ErrorInfo*) {
    PostRelogin(0, 1);
}
void CVodavoZeverWnd::onLoginCompleted(kxl::VodavoZever*, bool) {}

bool CVodavoZeverWnd::IsMaintenancePage(const std::string& url) {
    const std::vector<std::string>& pages = MaintenanceUrls();
    return std::find(pages.begin(), pages.end(), url) != pages.end();
}

// --- reply handler ---

void CVodavoZeverWnd::onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&,
                              const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, void*) {
    EndWaitState(ClearBusy::AtZero);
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
    if (error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading &&
        error.getErrorCode() == 302) {
        const kxl::ErrorInfo::UserInfoValue location = error.getUserInfo("redirect-location");
        const auto* text = dynamic_cast<const kxl::StringData*>(location.get());
        if (text != nullptr) {
            if (IsMaintenancePage(text->toString())) {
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
