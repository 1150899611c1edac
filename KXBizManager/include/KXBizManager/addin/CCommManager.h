#pragma once
// The request broker of the spreadsheet add-in: a hidden window of the trading program that
// serves the add-in's requests over the shared-memory channel (AddinChannel.h) with the managers
// and the gateway connection of the logged-in user, and tells the add-in's registered windows
// when orders, positions, margin or prices change.
//
// CommManager() creates the broker once, at the end of the start-up load: it opens this
// process's IPC channel, creates the four shared areas (an area another running instance owns
// stays absent) and, when the request area exists, writes the channel header with its window's
// cross-process handle and subscribes to the order, relay-order, position and reserve link
// items. Without the request or reply area every WM_RSS_REQUEST answers -1.
//
// Requests (WM_RSS_REQUEST, 1729) reach the window from the add-in's process; each is taken as a
// snapshot of the request area and handed to the dispatch (AddinDispatchBroker.h), which answers
// every request exactly once (its data, or "NG"). This class is the dispatch's port: gateway
// requests through the bridge with this object as handler and the pending request's token as
// context, order submission, the chart service, the managers' records and WM_RSS_REPLY.
//
// DestroyCommManager() (the main frame's tear-down) answers every pending request "NG", posts
// the closing notice to every registered window and closes the channel and the areas.
// UI thread only.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KXBizManager/addin/AddinDispatchBroker.h"
#include "KXBizManager/addin/AddinMarketRows.h"
#include "KXBizManager/addin/AddinNoticeSender.h"
#include "KXBizManager/addin/AddinOrderRows.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/ThrottledLog.h"
#include "platform/core/WindowTimers.h"
#include "tradeagent-api/ChartService.h"

#pragma GCC visibility push(default)

// The keep-alive period of the broker's own log-in.
inline constexpr std::chrono::milliseconds kRssFrontDatePeriod{1'800'000};
// How long a reply (WM_RSS_REPLY) waits for the add-in's window to take it. The UI thread does
// not wait meanwhile: the reply area is the reply's, the add-in's other requests are held and the
// gateway's and chart service's answers wait until it is taken or its limit has passed. Time the
// UI thread itself was kept from running (a check of the limits that came late) does not count.
inline constexpr std::chrono::milliseconds kRssReplySendLimit{2000};
// A window that did not take a reply within the limit is sent no reply for this long: its
// replies are dropped (the add-in's own time limit answers its requests), so a stuck add-in
// holds the UI thread at most kRssReplySendLimit in each such period, however much it asked.
inline constexpr std::chrono::milliseconds kRssStuckWindowPause{10'000};
// How often the replies waiting to be taken are checked against their limit.
inline constexpr std::chrono::milliseconds kRssReplyLimitCheck{100};

class CCommManager : public CVodavoZeverWnd, public kxl::ChartListener, private IRssBrokerPort {
public:
    using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

    static CCommManager* m_pCommManager;

    ~CCommManager() override;

    // Nothing to do; 0.
    int32_t Initialize() { return 0; }
    int32_t RequestData() { return 0; }

    // --- window messages ---
    // WM_RSS_REQUEST: 0 once the request is accepted or answered; -1 without the request or the
    // reply area.
    platform::MessageResult OnRequestData(platform::WParam wParam, platform::LParam lParam);
    // The link-data message of the subscribed keys: the data-changed notices.
    void OnLinkDataEvent(const std::string& key);
    // Stops the keep-alive of the broker's own session (the login is lost).
    void StopKeepAlive();
    // Answers every pending request "NG" and posts the closing notice to every registered
    // window. Called once, by the destructor at the latest.
    void OnDestroy();
    // Status "12" asks every registered window to read its latest prices again.
    void TradingSessionStatus(const std::string& status);

    // --- state, for the program and tests ---
    // True when the channel is open and the request and reply areas exist.
    bool IsServing() const;
    // The window's cross-process handle (0 without a channel).
    platform::ProcessWindowHandle BrokerWindow() const;
    const RssNoticeWindows* NoticeWindows() const { return m_pWindows.get(); }
    const RssDispatchBroker* Dispatch() const { return m_pDispatch.get(); }
    // The broker's channel to the add-in; null while it does not serve.
    const platform::IpcWindowChannel* Channel() const { return m_pChannel.get(); }
    // Replies dropped because their window had not taken an earlier one.
    std::size_t DroppedReplies() const { return m_nDroppedReplies; }
    // Posted requests dropped because too many waited for a reply to be taken.
    std::size_t DroppedRequests() const { return m_nDroppedRequests; }
    // Replies sent that their window has not taken yet.
    std::size_t RepliesInFlight() const { return m_RepliesInFlight.size(); }
    platform::WindowHandle GetOwnWindowHandle() const override { return m_Window.handle(); }
    // True while the keep-alive of the broker's own session runs.
    bool IsKeepingAlive() const { return m_KeepAlive.isRunning(); }

    // --- bridge overrides ---
    // Requests of the broker's own paths carry the header field "rss" = "1".
    kxl::RefCountedPtr<kxl::AsyncRequestOperation> asyncRequest(const MessagePtr& message,
                                                                kxl::AsyncReplyHandler* handler,
                                                                void* user,
                                                                bool waitCursor) override;
    void onReply(const MessagePtr& reply, const MessagePtr& request, void* user) override;
    void onTimeout(const MessagePtr& request, void* user) override;
    void onCanceled(const MessagePtr& request, void* user) override;
    void onError(const MessagePtr& request, const kxl::ErrorInfo& error, void* user) override;
    void onError(kxl::VodavoZever* agent, const kxl::ErrorInfo& error) override;

    // --- chart listener ---
    void onHistoricalDataReceived(
        kxl::ChartService* service,
        std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>>& bars,
        const std::string& requestCode, const std::string& periodType, const std::string& suffix,
        void* user) override;
    void onHistoricalDataRequestCanceled(kxl::ChartService*, kxl::AsyncChartRequestOperation*,
                                         const std::string&, const std::string&, const std::string&,
                                         void*) override {}
    void onChartError(kxl::ChartService* service, const kxl::ErrorInfo& error, void* user) override;
    void onTimeout(const std::string& text, void* user) override;
    void onChartServiceStarted(kxl::ChartService*, const MessagePtr&) override {}
    void onChartServiceStopped(kxl::ChartService*, const kxl::ErrorInfo&) override {}

private:
    friend CCommManager* CommManager();
    CCommManager();
    void Start();

    // IRssBrokerPort
    bool sendGateway(const RssMessageRef& request, uint64_t token, bool waitCursor) override;
    void deliverReply(platform::ProcessWindowHandle window, uint32_t sequence) override;
    void subscribePrices(const std::string& pair, bool subscribe) override;
    void writeImmediate(const RssRequest& request, RssReplyArea& area) override;
    bool submitOrders(const RssRequest& request, uint64_t token) override;
    bool fetchChart(const RssRequest& request, uint64_t token, const std::string& span) override;
    void credentials(std::string& loginId, std::string& password) override;
    RssGatewayInputs gatewayInputs() override;
    void startKeepAlive() override;
    void SendKeepAlive();
    DataOutcome writeData(RssReplyRoute route, RssPendingRequest& pending,
                          const kxl::VodavoZeverMessage& reply, RssReplyArea& area,
                          RssMessageRef& next) override;

    // Rows a paged or two-step request collects until its reply.
    struct Collected {
        RssOwnedOrders orders;
        std::vector<CYakuJyoHistoryInfo> executions;
        std::vector<CMarketInfoData> bars;
        RssMarginReply margin;
    };
    // Drops what a request collected once it is no longer pending.
    void ForgetIfDone(uint64_t token);
    // While a reply waits to be taken, the reply area is its own: an answer of the gateway or
    // the chart service that would write it waits in m_Deferred (true) until no reply waits.
    bool DeferWhileReplying(std::function<void()> answer);
    // A reply was taken, failed or passed its limit; the deferred answers run once none waits.
    void EndReply(uint64_t key, platform::IpcSendStatus status);
    void CheckReplyLimits();
    void RunDeferred();
    // A window that did not take a reply: its replies are dropped for kRssStuckWindowPause.
    void MarkStuck(platform::ProcessWindowHandle window, uint32_t sequence,
                   platform::IpcSendStatus status);
    // Ends the wait state a request raised when it left.
    void EndWaitOf(void* user);

    platform::MessageWindow m_Window;
    platform::WindowTimers m_Timers{m_Window.handle(), 1};
    // Sends the keep-alive request of the broker's own session.
    platform::ScopedTimer m_KeepAlive{m_Timers, [this] { SendKeepAlive(); }};
    std::unique_ptr<platform::IpcWindowChannel> m_pChannel;
    std::unique_ptr<RssSharedAreas> m_pAreas;
    std::unique_ptr<RssReplyArea> m_pReplyArea;
    std::unique_ptr<RssNoticeWindows> m_pWindows;
    std::unique_ptr<RssNoticeSender> m_pNotices;
    std::unique_ptr<RssDispatchBroker> m_pDispatch;
    std::map<uint64_t, Collected> m_Collected;
    std::multiset<void*> m_WaitContexts;
    // Windows that did not take a reply, until when their replies are dropped.
    std::map<platform::ProcessWindowHandle, std::chrono::steady_clock::time_point> m_StuckUntil;
    std::size_t m_nDroppedReplies = 0;
    std::size_t m_nDroppedRequests = 0;
    // Every line the add-in's requests can cause, throttled.
    platform::ThrottledLog m_Log{"add-in broker: "};
    struct ReplyInFlight {
        platform::ProcessWindowHandle window = 0;
        uint32_t sequence = 0;
        uint64_t call = 0;
        std::chrono::steady_clock::time_point deadline;
    };
    std::map<uint64_t, ReplyInFlight> m_RepliesInFlight;
    // When the replies' limits were last checked (or the checks started).
    std::chrono::steady_clock::time_point m_LastReplyCheck;
    uint64_t m_nNextReplyKey = 1;
    std::deque<std::function<void()>> m_Deferred;
    bool m_bRunningDeferred = false;
    // Ends the replies that passed their limit.
    platform::ScopedTimer m_ReplyLimit{m_Timers, [this] { CheckReplyLimits(); }};
    _tag_Response_Data_Info m_ReplyHead{};  // the head of the reply being routed
    bool m_bLinksSubscribed = false;
    bool m_bDestroyed = false;
    // The price feed's ticks of each pair the add-in subscribed, one per subscription. Last, so
    // they end first.
    std::multimap<std::string, PriceSubscription> m_PriceTicks;
};

// The broker, created on the first call.
CCommManager* CommManager();
// Destroys it (the main frame's tear-down, and between tests); nothing when none exists.
void DestroyCommManager();

#pragma GCC visibility pop
