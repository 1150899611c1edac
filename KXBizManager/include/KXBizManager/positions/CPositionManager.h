#pragma once
// The client's copy of the account's open positions (with one summary per currency pair),
// today's closing executions (with per-pair totals) and the margin status.
//
// PositionManager() creates the manager on its first call: a hidden window (the owner of the
// delay timer and the sender of the link events) that is also the requester window of its
// requests, and the request delay from Config/System.ini ([REQUEST_DELAY] POSITIONINFO_DELAY,
// milliseconds, default 2000).
//
// The three lists are loaded by PagedListLoader (PagedListLoader.h): once blocking at start-up,
// then asynchronously when an "order" or "execution" notice says they changed (positions at once
// and again after the delay), and on a screen's refresh. A completed download fires
// "LINK_POSITION_INFO_REAL" (data: the refreshing screen's handler, or null),
// "LINK_EXECUTION_HIS_REAL" or "LINK_RESERVE_INFO_REAL" (data null). The positions and the margin
// are shown together (the positions' swap in the position list and in the margin status, the
// positions valued with the margin figures): while one of the two is being read again, the
// other's completed download holds its event, and both fire, positions first, once neither is
// being read (downloads of one list meanwhile fire once, with a screen's handler when one asked;
// a series that fails lets the other's event go). A screen that takes both on either event takes
// a pair of one reload, as the init results are false while a list is being read again. A
// refused refresh shows its error text and leaves the data as it was; every failure ends the
// download, so the next notice starts a new one. The first blocking position request registers the
// manager for the "order" and "execution" notices; the manager removes the registration when it is
// destroyed.
//
// The executions and the margin are parts of their own (CPositionExecutions.h,
// CPositionMargin.h) that the manager owns: it sends their requests, routes their replies to
// them and keeps the accessors below, which hand over to them.
//
// Ownership: the manager owns its records (a PositionSet). Accessors named Get...Data that copy
// hand the caller an owning copy (a PositionSet; margin products in an owning list), so nothing
// is left for the caller to free; those documented as handing out the manager's own records
// point into lists the next page "0" replaces. Everything runs on the UI thread.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "KXBizManager/executions/CPositionExecutions.h"
#include "KXBizManager/lists/PagedListLoader.h"
#include "KXBizManager/margin/CPositionMargin.h"
#include "KXBizManager/records/CCloseCondition.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXBizManager/records/CShokokinJyokyoData.h"
#include "KXBizManager/records/CYakuJyoHistoryInfo.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/WindowTimers.h"

#pragma GCC visibility push(default)

inline constexpr const char* kPathGetOpenContractList = "reference/GetOpenContractList";
inline constexpr const char* kPathGetExecutionList = "reference/GetExecutionList";
inline constexpr const char* kPathGetAccountMargin = "reference/GetAccountMargin";
inline constexpr const char* kLinkPositionInfoReal = "LINK_POSITION_INFO_REAL";
inline constexpr const char* kLinkExecutionHisReal = "LINK_EXECUTION_HIS_REAL";
inline constexpr const char* kLinkReserveInfoReal = "LINK_RESERVE_INFO_REAL";

class CPositionManager : public CVodavoZeverWnd {
public:
    using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;
    // Views of the manager's own records (not to be freed).
    using PositionList = std::vector<CPositionData*>;
    using PositionSumList = std::vector<CPositionSumData*>;
    using ExecutionList = CPositionExecutions::ExecutionList;
    using ExecutionView = CPositionExecutions::ExecutionView;
    using MarginProductList = CPositionMargin::MarginProductList;
    using CloseConditionList = std::vector<CClosePositionCondition*>;

    static CPositionManager* m_pPositionManager;

    ~CPositionManager() override;

    // --- loading ---
    // One page of positions (a series starts with "0"). Blocking (async false): the whole series
    // runs now; the first such call registers the notice handlers. Async: a non-null user shows
    // the wait cursor and becomes the data of the final link event.
    void RequestPositionInfo(bool async, const std::string& pageNo, void* user = nullptr);
    // A screen's refresh: the manager's pending position requests are dropped and a series
    // starts from page "0" with the handler as wait-cursor owner and link data.
    void UserRequestPositionInfo(kxl::AsyncReplyHandler* handler);
    // A good reply changed positions (a netting, a settle-all): the positions and the margin are
    // read again as after an execution notice, so they follow even when its notices are late.
    void OnPositionsChanged();
    void RequestExecutionHistoryData(bool async, const std::string& pageNo);
    void RequestMarginInfoData(bool async);
    // A screen's margin request, sent by the requester with the continuation (asyncRequestWith)
    // after the requester's earlier margin request is cancelled (its continuation gets
    // Canceled). The outcome goes to the continuation alone, which may hand the reply to
    // onReplyMarginInfo; the manager's state is not touched.
    void UserRequestMarginInfoData(CVodavoZeverWnd& requester, ReplyContinuation then);
    bool GetInitResultPositionInfo() const { return m_PositionLoader.IsInit(); }
    bool GetInitResultExecutionHistory() const { return m_ExecutionLoader.IsInit(); }
    bool GetInitResultMarginInfoData() const { return m_MarginLoader.IsInit(); }
    const PagedListLoader& PositionLoader() const { return m_PositionLoader; }
    const PagedListLoader& ExecutionLoader() const { return m_ExecutionLoader; }
    const PagedListLoader& MarginLoader() const { return m_MarginLoader; }
    int32_t GetRequestDelay() const { return m_nRequestDelay; }

    // A failed start-up request: a redirect marks the three lists loaded and starts the
    // re-login; otherwise, while that list is not loaded, the start-up retry dialog, then the
    // list again (blocking) or the end of the program.
    void ShowInitRetryWnd(const std::string& path, const std::string& message,
                          const kxl::ErrorInfo& error);

    // --- parsing good replies ---
    // One page of positions, the answer to the request for requestedPage, into the set (a
    // request for page "0" empties it first); the page after the requested one, or "" after the
    // last page and when the page has no list. The page number the reply carries is not used.
    static std::string onReplyPositionInfo(const MessagePtr& reply,
                                           const std::string& requestedPage, PositionSet& into);
    std::string onReplyPositionInfo(const MessagePtr& reply, const std::string& requestedPage);
    // One page of closing executions into the executions part.
    std::string onReplyExecutionHistoryData(const MessagePtr& reply,
                                            const std::string& requestedPage) {
        return m_pExecutions->onReplyExecutionHistoryData(reply, requestedPage);
    }
    // The margin status and the product list into the margin part's records.
    void onReplyMarginInfo(const MessagePtr& reply) { m_pMargin->onReplyMarginInfo(reply); }

    // --- positions ---
    const PositionList& Positions() const { return m_arrPositionData; }
    const PositionSumList& PositionSums() const { return m_arrPositionSumData; }
    // A copy of every position and summary, owned by the caller: the positions in the manager's
    // list order, each summary listing the copies of its positions.
    PositionSet GetAllPositionData() const;
    // The same for one pair: its positions and its one summary; empty for a pair without
    // positions.
    PositionSet GetPositionData(const std::string& currencyPair) const;
    // The manager's own positions a new order of the side would settle, oldest first
    // (SelectPositionsToSettle); true when the quantity is covered (always for 0).
    bool GetPositionData(const std::string& currencyPair, const std::string& buySellType,
                         int32_t quantity, PositionList* out) const;
    // Refreshes each condition from the position with its contract id and sub number.
    void GetPositionData(CloseConditionList* conditions) const;
    bool IsExistPosition(const std::string& currencyPair) const;

    // --- executions (CPositionExecutions.h) ---
    CPositionExecutions& ExecutionHistory() { return *m_pExecutions; }
    const CPositionExecutions& ExecutionHistory() const { return *m_pExecutions; }
    void GetExecutionHistoryInfoData(ExecutionView& out) const {
        m_pExecutions->GetExecutionHistoryInfoData(out);
    }
    const ExecutionList& Executions() const { return m_pExecutions->Executions(); }
    void GetYakuJyoHistorySum(const std::string& currencyPair, CYakuJyoHistorySumInfo& out) const {
        m_pExecutions->GetYakuJyoHistorySum(currencyPair, out);
    }
    void DeleteExecutionHistoryInfo(const std::string& currencyPair) {
        m_pExecutions->DeleteExecutionHistoryInfo(currencyPair);
    }

    // --- margin (CPositionMargin.h) ---
    CPositionMargin& Margin() { return *m_pMargin; }
    const CPositionMargin& Margin() const { return *m_pMargin; }
    CShokokinJyokyoData* GetShokokinJyokyoData() { return m_pMargin->GetShokokinJyokyoData(); }
    void GetMarginProductData(MarginProductList& out) const {
        m_pMargin->GetMarginProductData(out);
    }
    const MarginProductList& MarginProducts() const { return m_pMargin->MarginProducts(); }
    bool IsExistPositionDataInMarginProduct() const {
        return m_pMargin->IsExistPositionDataInMarginProduct();
    }
    void SetHacchuKanogakuKIN(const std::string& marginBuyingPower) {
        m_pMargin->SetHacchuKanogakuKIN(marginBuyingPower);
    }

    // --- agent callbacks ---
    void onReply(const MessagePtr& reply, const MessagePtr& request, void* user) override;
    void onTimeout(const MessagePtr& request, void* user) override;
    void onError(const MessagePtr& request, const kxl::ErrorInfo& error, void* user) override;
    void onError(kxl::VodavoZever* agent, const kxl::ErrorInfo& error) override;
    void onNoticeMessage(const MessagePtr& notice) override;
    void OnTimer(std::uintptr_t timerId);
    // Stops the position list's delayed re-request timer (the login is lost).
    void StopTimers();
    platform::WindowHandle GetOwnWindowHandle() const override { return m_Window.handle(); }

private:
    friend CPositionManager* PositionManager();
    CPositionManager();
    MessagePtr BuildPositionListRequest(const std::string& pageNo) const;
    MessagePtr BuildExecutionListRequest(const std::string& pageNo) const;
    // Copies of the positions and summaries of the pair (every pair for null).
    PositionSet CopyPositions(const std::string* currencyPair) const;
    // Points the views at the records of m_Positions.
    void RefreshViews();
    void AddNoticeHandlers();
    void RemoveNoticeHandlers();
    // The link event of a completed position or margin series, held until neither list is being
    // read (FireHeldLinks).
    struct HeldLink {
        bool due = false;
        void* data = nullptr;  // the link data of the series
    };
    void HoldLink(HeldLink& link, void* linkData);
    // Fires the held link events (positions first) once neither list is being read.
    void FireHeldLinks();

    platform::MessageWindow m_Window;
    // The window's timers: the position list's delay timer.
    platform::WindowTimers m_Timers{m_Window.handle(), 1};
    PositionSet m_Positions;
    PositionList m_arrPositionData;        // views of m_Positions
    PositionSumList m_arrPositionSumData;  // views of m_Positions
    std::unique_ptr<CPositionExecutions> m_pExecutions = std::make_unique<CPositionExecutions>();
    std::unique_ptr<CPositionMargin> m_pMargin = std::make_unique<CPositionMargin>();
    bool m_bNoticeHandlerAdded = false;
    int32_t m_nRequestDelay = 2000;
    PagedListLoader m_PositionLoader;
    PagedListLoader m_ExecutionLoader;
    PagedListLoader m_MarginLoader;
    HeldLink m_HeldPositionLink;
    HeldLink m_HeldMarginLink;
};

// The process-wide position manager, created on the first call.
CPositionManager* PositionManager();
// Destroys it (the main frame's shutdown, and between tests).
void DestroyPositionManager();

#pragma GCC visibility pop
