#pragma once
// The client's copy of the customer's working orders and relay orders (the legs that become
// active when a parent order executes).
//
// OrderInfoManager() creates the manager on its first call: a hidden window (the owner of the
// delay timers and the sender of the link events) that is also the requester window of its
// requests, and the request delay from Config/System.ini ([REQUEST_DELAY] ORDERINFO_DELAY,
// milliseconds, default 2000).
//
// Both lists are loaded page by page (PagedListLoader.h): once blocking at start-up, then
// asynchronously on every accepted "order" or "execution" notice (at once, and again after the
// delay), after a failed page (up to three silent restarts) and on a screen's refresh. Each
// completed list fires "LINK_ORDER_INFO_REAL" or "LINK_RELAYORDER_INFO_REAL" with no data.
// The first blocking order-list request registers the manager for the "order" and "execution"
// notices; the manager removes the registration when it is destroyed.
//
// Records handed out by FindOrderInfo, FindRelayOrderInfo and GetChildOrderInfo point into the
// manager's lists and stay valid until the next page "0" of that list; every other query hands
// out copies the caller owns. Everything runs on the UI thread.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KXBizManager/lists/PagedListLoader.h"
#include "KXBizManager/records/COrderInfo.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/WindowTimers.h"

#pragma GCC visibility push(default)

inline constexpr const char* kPathGetOrderList = "reference/GetOrderList";
inline constexpr const char* kPathGetRelayOrderList = "order/neworder/GetRelayOrderList";
inline constexpr const char* kLinkOrderInfoReal = "LINK_ORDER_INFO_REAL";
inline constexpr const char* kLinkRelayOrderInfoReal = "LINK_RELAYORDER_INFO_REAL";
// The NG code whose refresh failure is not shown.
inline constexpr const char* kSilentOrderListErrorCode = "BTM-00000007";

class COrderInfoManager : public CVodavoZeverWnd {
public:
    using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;
    using OrderList = std::vector<COrderInfo*>;
    using RelayOrderList = std::vector<CRelayOrderInfo*>;

    static COrderInfoManager* m_pOrderInfoManager;

    ~COrderInfoManager() override;

    // --- loading ---
    // One page of the order list (a series starts with "0"). Blocking (async false): the whole
    // series runs now; the first such call registers the notice handlers. Async: a non-null
    // waitCursorOwner shows the wait cursor (the pointer is used for nothing else).
    void RequestOrderInfo(bool async, const std::string& pageNo, void* waitCursorOwner = nullptr);
    void RequestRelayOrderInfo(bool async, const std::string& pageNo);
    // A screen's refresh: the manager's pending requests of the list are dropped and a series
    // starts from page "0"; its failure is shown at once, never retried. The screen learns of
    // the result through the link key.
    void UserRequestOrderInfo(kxl::AsyncReplyHandler* handler);
    void UserRequestRelayOrderInfo(kxl::AsyncReplyHandler* handler);
    bool GetInitResultOrderInfo() const { return m_OrderLoader.IsInit(); }
    bool GetInitResultRelayOrderInfo() const { return m_RelayLoader.IsInit(); }
    const PagedListLoader& OrderLoader() const { return m_OrderLoader; }
    const PagedListLoader& RelayLoader() const { return m_RelayLoader; }
    int32_t GetRequestDelay() const { return m_nRequestDelay; }

    // Parse one good reply page into the list (page "0" replaces it); the next page, or "" after
    // the last one. requestedPage is the "pageNo" of the request the reply answers: the page
    // asked for decides, as a peer may echo any page number. Without it the reply's own
    // "pageNo" stands for it (a reply read on its own).
    std::string onReplyOrderInfo(const MessagePtr& reply);
    std::string onReplyOrderInfo(const MessagePtr& reply, const std::string& requestedPage);
    std::string onReplyRelayOrderInfo(const MessagePtr& reply);
    std::string onReplyRelayOrderInfo(const MessagePtr& reply, const std::string& requestedPage);

    // A failed start-up request: a redirect marks both lists loaded and starts the re-login;
    // otherwise the start-up retry dialog, then the list again from page "0" or the end.
    void ShowInitRetryWnd(const std::string& path, const std::string& message,
                          const kxl::ErrorInfo& error);

    // --- the lists ---
    void DeleteOrderInfo();
    void DeleteRelayOrderInfo();
    const OrderList& Orders() const { return m_arrOrderInfo; }
    const RelayOrderList& RelayOrders() const { return m_arrRelayOrderInfo; }
    // The first order with the id, or null (a pointer into the list searched).
    COrderInfo* FindOrderInfo(const std::string& cOrderId) const;
    static COrderInfo* FindOrderInfo(const OrderList& orders, const std::string& cOrderId);
    static CRelayOrderInfo* FindRelayOrderInfo(const RelayOrderList& relayOrders,
                                               const std::string& cOrderId);
    // The relay legs of up to three parent orders, each leg followed by its own descendants,
    // then sorted by cOrderId (pointers into the manager's list). Empty ids are skipped.
    void GetChildOrderInfo(const std::string& id1, const std::string& id2, const std::string& id3,
                           RelayOrderList& out) const;
    void GetChildOrderInfo_Imp(const std::string& parentId, RelayOrderList& out) const;
    // Appends a copy of every order / relay order; the caller owns the copies. The map is not
    // touched.
    void GetAllOrderInfoData(OrderList& out, std::map<std::string, void*>* unused = nullptr) const;
    void GetAllRelayOrderInfoData(RelayOrderList& out) const;
    // The close orders of the pair (and side, when not empty) that settle a position go to
    // settleOrders, other close orders to otherCloseOrders (copies the caller owns); true when
    // any went to settleOrders.
    bool IsExistSettleOrder(const std::string& currencyPair, const std::string& buySellType,
                            OrderList& settleOrders, OrderList& otherCloseOrders) const;
    // True when any order is of the pair.
    bool IsExistOrder(const std::string& currencyPair) const;
    // Copies of the working parent orders; true when any was taken.
    bool IsExistOrder(OrderList& out) const;
    // Ascending by cOrderId, byte-wise, stable.
    static void Sort(RelayOrderList& relayOrders);

    // --- agent callbacks ---
    void onReply(const MessagePtr& reply, const MessagePtr& request, void* user) override;
    void onTimeout(const MessagePtr& request, void* user) override;
    void onError(const MessagePtr& request, const kxl::ErrorInfo& error, void* user) override;
    void onError(kxl::VodavoZever* agent, const kxl::ErrorInfo& error) override;
    void onNoticeMessage(const MessagePtr& notice) override;
    void OnTimer(std::uintptr_t timerId);
    // Stops the lists' delayed re-request timers (the login is lost: nothing is re-requested).
    void StopTimers();
    platform::WindowHandle GetOwnWindowHandle() const override { return m_Window.handle(); }

private:
    friend COrderInfoManager* OrderInfoManager();
    COrderInfoManager();
    MessagePtr BuildOrderListRequest(const std::string& pageNo) const;
    MessagePtr BuildRelayOrderListRequest(const std::string& pageNo) const;
    void CollectRelayLegs(const std::string& parentId, std::size_t depthLeft,
                          RelayOrderList& out) const;
    void AddNoticeHandlers();
    void RemoveNoticeHandlers();
    // A page "0" keeps the list's records as spares, and the series' pages take them before they
    // make new ones, so a list read again (after every order notice) reuses its records and
    // their texts' storage; the spares left after the last page are freed.
    void SpareOrderInfo();
    COrderInfo* TakeOrderRecord();
    void DeleteSpareOrders();
    // Drops the records from `first` on whose id an earlier one of them has (the first stays).
    void DropRepeatedOrderIds(std::size_t first);

    platform::MessageWindow m_Window;
    // The window's timers: the lists' delay timers.
    platform::WindowTimers m_Timers{m_Window.handle(), 1};
    OrderList m_arrOrderInfo;
    OrderList m_spareOrders;  // owned; see SpareOrderInfo
    RelayOrderList m_arrRelayOrderInfo;
    bool m_bNoticeHandlerAdded = false;
    int32_t m_nRequestDelay = 2000;
    PagedListLoader m_OrderLoader;
    PagedListLoader m_RelayLoader;
};

// The process-wide order information manager, created on the first call.
COrderInfoManager* OrderInfoManager();
// Destroys it (library unload, and between tests).
void DestroyOrderInfoManager();

#pragma GCC visibility pop
