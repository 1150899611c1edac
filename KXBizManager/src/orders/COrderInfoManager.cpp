/*
 * Keeps the order list and the relay order list in step with the server. Each list has a loader
 * that requests it page by page; a reply goes through onReply to the loader, whose parse callback
 * appends the page's records and returns the next page number, empty after the last. Trade notices
 * start both loaders again, unless one is already loading, in which case it is marked for another
 * run. The lists own their records through raw pointers, and order records of a replaced list are
 * reused for the new one, so pointers into the lists do not outlast a reload.
 */
#include "KXBizManager/orders/COrderInfoManager.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXBizManager/startup/InitRetry.h"
#include "ReplyRowReader.h"
#include "lists/TradeNotices.h"
#include "master/PagePairs.h"
#include "master/ReplyFields.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/core/UiThread.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/VodavoZever.h"
#include "tradeagent-api/VodavoZeverContainer.h"

COrderInfoManager* COrderInfoManager::m_pOrderInfoManager = nullptr;

namespace {

using MessagePtr = COrderInfoManager::MessagePtr;

kxl::RefCountedPtr<kxl::MappedMessage> NewRequest(const char* path) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(path);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    return message;
}

using kxbiz::detail::ForEachListRecord;
using kxbiz::detail::HasList;
using kxbiz::detail::IsOneOf;

// Notices of other types are dropped by onNoticeMessage before they can start a reload.
bool IsAcceptedNotice(const std::string& type) {
    return IsOneOf(type, {"ORDER_CREATED", "CREATE_ORDER_REJECTED", "CHANGE_ORDER_REQUEST",
                          "CHANGE_ORDER_REJECTED", "CANCEL_ORDER_REQUEST", "CANCEL_ORDER_REJECTED",
                          "ORDER_EXPIRED", "EXECUTION"});
}

int32_t ReadOrderInfoDelay() {
    const platform::IniFile ini(platform::JoinPath(platform::GetAppPath(), "Config", "System.ini"));
    const std::string text = ini.GetString("REQUEST_DELAY", "ORDERINFO_DELAY", "2000", 128);
    // The setting falls back to 2000 when absent. A text that does not start with a number gives
    // 0.
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

COrderInfoManager::COrderInfoManager()
    : m_Window([this](platform::Message& message) {
          // The window exists to receive messages for this object; timer messages are the only
          // ones acted on, and OnTimer hands them to the timers both loaders share.
          if (message.message == platform::kTimerMessage)
              OnTimer(static_cast<std::uintptr_t>(message.wParam));
          return platform::MessageResult(0);
      }),
      m_OrderLoader(
          *this, m_Timers,
          {.path = kPathGetOrderList,
           .linkKey = kLinkOrderInfoReal,
           .delayedSecondSeries = true,
           .maxAutoRetries = 3,
           .silentErrorCode = kSilentOrderListErrorCode,
           .buildRequest = [this](const std::string& page) { return BuildOrderListRequest(page); },
           .parsePage =
               [this](const MessagePtr& reply, const MessagePtr& request) {
                   // The page number comes from the request, so the parser knows which page was
                   // asked for whatever the reply says.
                   return onReplyOrderInfo(reply, GetStringValue(request, "pageNo", true));
               },
           .onFailed = [this] { DeleteOrderInfo(); },
           .onStartupFailure =
               [this](const std::string& path, const std::string& text,
                      const kxl::ErrorInfo& error) { ShowInitRetryWnd(path, text, error); },
           .onLoaded = {}}),
      m_RelayLoader(
          *this, m_Timers,
          {.path = kPathGetRelayOrderList,
           .linkKey = kLinkRelayOrderInfoReal,
           .delayedSecondSeries = true,
           .maxAutoRetries = 3,
           .silentErrorCode = kSilentOrderListErrorCode,
           .buildRequest =
               [this](const std::string& page) { return BuildRelayOrderListRequest(page); },
           .parsePage =
               [this](const MessagePtr& reply, const MessagePtr& request) {
                   return onReplyRelayOrderInfo(reply, GetStringValue(request, "pageNo", true));
               },
           .onFailed = [this] { DeleteRelayOrderInfo(); },
           .onStartupFailure =
               [this](const std::string& path, const std::string& text,
                      const kxl::ErrorInfo& error) { ShowInitRetryWnd(path, text, error); },
           .onLoaded = {}}) {
    // The setting is read once, here, and serves both loaders; a changed ini file takes effect
    // only for a new manager.
    m_nRequestDelay = ReadOrderInfoDelay();
    m_OrderLoader.SetRequestDelay(m_nRequestDelay);
    m_RelayLoader.SetRequestDelay(m_nRequestDelay);
}

COrderInfoManager::~COrderInfoManager() {
    // The agent must not call a destroyed handler.
    RemoveNoticeHandlers();
    // Pending requests are cancelled before the records are freed, so no reply can be parsed into
    // lists that are going away.
    cancelAsyncRequestsByHandler(this);
    DeleteOrderInfo();
    DeleteRelayOrderInfo();
}

COrderInfoManager* OrderInfoManager() {
    if (COrderInfoManager::m_pOrderInfoManager == nullptr) {
        // The thread check runs only on the call that creates the manager, since that call also
        // makes its window.
        KX_CHECK_UI_THREAD();
        auto* manager = new COrderInfoManager();
        manager->SetRequesterWindow(manager->m_Window.handle());
        COrderInfoManager::m_pOrderInfoManager = manager;
    }
    return COrderInfoManager::m_pOrderInfoManager;
}

void DestroyOrderInfoManager() {
    delete COrderInfoManager::m_pOrderInfoManager;
    // Clearing the pointer lets a later OrderInfoManager() build a new manager instead of
    // returning the deleted one.
    COrderInfoManager::m_pOrderInfoManager = nullptr;
}

// --- requests ---

MessagePtr COrderInfoManager::BuildOrderListRequest(const std::string& pageNo) const {
    auto message = NewRequest(kPathGetOrderList);
    message->setFieldValue("pageSize", std::string(kListPageSize));
    message->setFieldValue("pageNo", pageNo);
    kxl::RefCountedPtr<kxl::ListDataImpl> statuses(new kxl::ListDataImpl(5, "orderStatusTypeList"));
    // Statuses "2" and "3" are not asked for, so the request does not name orders in those states.
    for (const char* status : {"0", "1", "4", "5", "6"}) {
        kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
        record->setFieldValue("orderStatusType", std::string(status));
        statuses->addElement(record.get());
    }
    message->setFieldValue("orderStatusTypeList", statuses);
    // Sent without elements: the request carries the field but names no trail status.
    kxl::RefCountedPtr<kxl::ListDataImpl> trails(new kxl::ListDataImpl("trailStatusTypeList"));
    message->setFieldValue("trailStatusTypeList", trails);
    return MessagePtr(message.get());
}

MessagePtr COrderInfoManager::BuildRelayOrderListRequest(const std::string& pageNo) const {
    auto message = NewRequest(kPathGetRelayOrderList);
    message->setFieldValue("pageSize", std::string(kListPageSize));
    message->setFieldValue("pageNo", pageNo);
    return MessagePtr(message.get());
}

void COrderInfoManager::AddNoticeHandlers() {
    kxbiz::detail::RegisterTradeNotices(Agent(), this, m_bNoticeHandlerAdded);
}

void COrderInfoManager::RemoveNoticeHandlers() {
    kxbiz::detail::UnregisterTradeNotices(Agent(), this, m_bNoticeHandlerAdded);
}

void COrderInfoManager::RequestOrderInfo(bool async, const std::string& pageNo,
                                         void* waitCursorOwner) {
    // Only whether waitCursorOwner is null matters; the pointer itself is not passed on. The
    // asynchronous path does not register the notice handlers.
    if (async) {
        m_OrderLoader.RequestPage(ListRequestMode::Async, pageNo, nullptr,
                                  waitCursorOwner != nullptr);
        return;
    }
    // Registered before the blocking load starts, so the handlers are in place while the list is
    // being fetched.
    AddNoticeHandlers();
    m_OrderLoader.RequestPage(ListRequestMode::Blocking, pageNo);
}

void COrderInfoManager::RequestRelayOrderInfo(bool async, const std::string& pageNo) {
    m_RelayLoader.RequestPage(async ? ListRequestMode::Async : ListRequestMode::Blocking, pageNo);
}

void COrderInfoManager::UserRequestOrderInfo(kxl::AsyncReplyHandler* handler) {
    m_OrderLoader.UserRequest(handler);
}

void COrderInfoManager::UserRequestRelayOrderInfo(kxl::AsyncReplyHandler*) {
    // The relay list never shows the wait cursor.
    m_RelayLoader.UserRequest(nullptr);
}

void COrderInfoManager::ShowInitRetryWnd(const std::string& path, const std::string& message,
                                         const kxl::ErrorInfo& error) {
    // A 302 never leads to the retry question. Only one that IsInitRedirectError recognises is
    // reported, after both loaders are put in their init state; others end here without a message.
    if (error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading &&
        error.getErrorCode() == 302) {
        if (IsInitRedirectError(error)) {
            m_OrderLoader.SetInit(true);
            m_RelayLoader.SetInit(true);
            CVodavoZeverWnd::onError(MessagePtr(), error, nullptr);
        }
        return;
    }
    if (!AskInitRetry(message))
        return;
    // Only the list whose load failed is requested again, from page "0" and blocking.
    if (path == kPathGetOrderList)
        RequestOrderInfo(false, "0");
    else
        RequestRelayOrderInfo(false, "0");
}

// --- parsing ---

std::string COrderInfoManager::onReplyOrderInfo(const MessagePtr& reply) {
    // Without the request at hand, the reply's own page number has to stand for the page asked
    // for. A null reply passes on an empty number and yields an empty result.
    return onReplyOrderInfo(reply, reply ? GetStringValue(reply, "pageNo", true) : std::string());
}

std::string COrderInfoManager::onReplyOrderInfo(const MessagePtr& reply,
                                                const std::string& requestedPage) {
    if (!reply)
        return std::string();
    // The page asked for decides, not the number the reply carries: a peer that sends no page
    // number, or "0" on every page, would otherwise be asked for the same page for ever.
    const std::string next = NextListPageNo(reply, requestedPage);
    // The first page replaces the list. Its old records are set aside rather than freed so that
    // TakeOrderRecord can fill them again; later pages append to what is there.
    if (requestedPage.empty() || requestedPage == "0")
        SpareOrderInfo();
    // A page without the list may still have a successor, so the spare records are freed only when
    // no page follows.
    if (!HasList(*reply, "orderList")) {
        if (next.empty())
            DeleteSpareOrders();
        return next;
    }
    // Built once and shared by all calls: it maps reply field names to members. A new field of the
    // order list needs an entry here to be read.
    static const kxbiz::detail::ReplyRowReader<COrderInfo> reader({
        {"cOrderId", &COrderInfo::cOrderId},
        {"version", &COrderInfo::version},
        {"orderStatusType", &COrderInfo::orderStatusType},
        {"compositeType", &COrderInfo::compositeType},
        {"productId", &COrderInfo::productId},
        {"currencyPair", &COrderInfo::currencyPair},
        {"buySellType", &COrderInfo::buySellType},
        {"isCloseOrder", &COrderInfo::isCloseOrder},
        {"isFifo", &COrderInfo::isFifo},
        {"orderType", &COrderInfo::orderType},
        {"orderPrice", &COrderInfo::orderPrice},
        {"orderAmount", &COrderInfo::orderAmount},
        {"trailStatusType", &COrderInfo::trailStatusType},
        {"trailType", &COrderInfo::trailType},
        {"trailStartPrice", &COrderInfo::trailStartPrice},
        {"trailDistance", &COrderInfo::trailDistance},
        {"isTrailStarted", &COrderInfo::isTrailStarted},
        {"triggerPrice", &COrderInfo::triggerPrice},
        {"expirationDatetime", &COrderInfo::expirationDatetime},
        {"expirationType", &COrderInfo::expirationType},
        {"executionAmount", &COrderInfo::executionAmount},
        {"orderDatetime", &COrderInfo::orderDatetime},
        {"parentOrderId", &COrderInfo::parentOrderId},
        {"ocoOrderId", &COrderInfo::ocoOrderId},
        {"specialExecutionOrderType", &COrderInfo::specialExecutionOrderType},
        {"cRelayOrderId", &COrderInfo::cRelayOrderId},
        {"isChangeable", &COrderInfo::isChangeable},
        {"isCancelable", &COrderInfo::isCancelable},
    });
    kxbiz::detail::PagePairs pairs;
    FieldPlaces places = reader.Places();
    // An index rather than an iterator, because adding records can reallocate the list.
    const std::size_t first = m_arrOrderInfo.size();
    ForEachListRecord(*reply, "orderList", [&](const kxl::RecordData& element) {
        // The list owns the record from here on. The reference is to the record itself, not to its
        // slot in the list, so it stays valid when the list grows.
        COrderInfo& o = *m_arrOrderInfo.emplace_back(TakeOrderRecord());
        // This has to come before the formatting below, which needs the currency pair and rewrites
        // the raw prices and amounts in place.
        reader.Read(element, o, places);
        // Prices with the pair's decimals, amounts in lots.
        const kxbiz::detail::PagePairs::Pair& pair = pairs.Of(o.currencyPair);
        FormatRateInto(o.orderPrice, pair.priceDecimals, o.orderPrice);
        FormatRateInto(o.trailStartPrice, pair.priceDecimals, o.trailStartPrice);
        FormatRateInto(o.trailDistance, pair.priceDecimals, o.trailDistance);
        FormatRateInto(o.triggerPrice, pair.priceDecimals, o.triggerPrice);
        o.orderAmount = CalcOrderQty(pair.master, o.orderAmount);
        o.executionAmount = CalcOrderQty(pair.master, o.executionAmount);
        // The "-" replaces whatever flag was sent, so these orders match neither a close filter of
        // "1" nor the settle search in IsExistSettleOrder.
        if (o.isFifo == "1")
            o.isCloseOrder = "-";
    });
    // Must run before the spare records are freed: repeats are moved to the spares, and on the
    // last page the lines below delete them.
    DropRepeatedOrderIds(first);
    // The last page: records of the replaced list that the new one did not take are freed.
    if (next.empty())
        DeleteSpareOrders();
    return next;
}

COrderInfo* COrderInfoManager::TakeOrderRecord() {
    if (m_spareOrders.empty())
        return new COrderInfo();
    // Ownership passes to the caller, so the record leaves the spares before it is filled. Taking
    // from the back avoids shifting the others.
    COrderInfo* order = m_spareOrders.back();
    m_spareOrders.pop_back();
    // Made as a new record is: the page's reader assigns every field it reads, and the others
    // are emptied here (their storage serves again).
    order->Clear();
    order->relatedOrders.clear();
    order->spareText4.clear();
    return order;
}

// Looks only at the records from first onward, that is, one page. An id that also occurs on an
// earlier page is not noticed here.
void COrderInfoManager::DropRepeatedOrderIds(std::size_t first) {
    const auto begin = m_arrOrderInfo.begin() + static_cast<std::ptrdiff_t>(first);
    const auto byId = [](const COrderInfo* a, const COrderInfo* b) {
        return a->cOrderId < b->cOrderId;
    };
    // The gateway lists orders by id, so a page in strictly ascending order has no repeats.
    if (std::adjacent_find(begin, m_arrOrderInfo.end(),
                           [&](const COrderInfo* a, const COrderInfo* b) { return !byId(a, b); }) ==
        m_arrOrderInfo.end())
        return;
    // The page's records by id, each id's records in page order: all but the first of an id go.
    std::vector<COrderInfo*> sorted(begin, m_arrOrderInfo.end());
    // A stable sort keeps the records of one id in page order, so the first of each run is the one
    // that came first. For ids 5, 7, 5 the sorted page is 5, 5, 7 and the second 5 is marked.
    std::stable_sort(sorted.begin(), sorted.end(), byId);
    std::unordered_set<const COrderInfo*> repeated;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i]->cOrderId == sorted[i - 1]->cOrderId)
            repeated.insert(sorted[i]);
    }
    // A partition keeps the dropped pointers intact behind kept, where remove_if would leave that
    // range unspecified and the records could not be freed. The surviving records stay in page
    // order.
    const auto kept = std::stable_partition(begin, m_arrOrderInfo.end(),
                                            [&](COrderInfo* o) { return repeated.count(o) == 0; });
    // The spares take ownership before the erase removes the pointers from the list.
    m_spareOrders.insert(m_spareOrders.end(), kept, m_arrOrderInfo.end());
    m_arrOrderInfo.erase(kept, m_arrOrderInfo.end());
}

std::string COrderInfoManager::onReplyRelayOrderInfo(const MessagePtr& reply) {
    return onReplyRelayOrderInfo(reply,
                                 reply ? GetStringValue(reply, "pageNo", true) : std::string());
}

std::string COrderInfoManager::onReplyRelayOrderInfo(const MessagePtr& reply,
                                                     const std::string& requestedPage) {
    if (!reply)
        return std::string();
    // The page asked for decides (see onReplyOrderInfo).
    const std::string next = NextListPageNo(reply, requestedPage);
    // Unlike the order list, the old relay records are deleted at once; there is no pool to reuse
    // them from.
    if (requestedPage.empty() || requestedPage == "0")
        DeleteRelayOrderInfo();
    if (!HasList(*reply, "orderList"))
        return next;
    kxbiz::detail::PagePairs pairs;
    // Lives for one page only, so a repeated id is recognised within the page but not across
    // pages. The first record of an id wins.
    std::unordered_set<std::string> pageIds;
    ForEachListRecord(*reply, "orderList", [&](const kxl::RecordData& element) {
        std::string id = GetStringValue(element, "cOrderId");
        // This return leaves the lambda, so only the one element is skipped.
        if (!pageIds.insert(id).second)
            return;
        // The unique_ptr owns the record while its fields are read, so an exception there frees
        // it. After release the list is the owner and DeleteRelayOrderInfo frees it.
        auto relay = std::make_unique<CRelayOrderInfo>();
        relay->Clear();
        CRelayOrderInfo& r = *relay;
        r.cOrderId = std::move(id);
        r.relayFlg = GetStringValue(element, "relayFlg");
        r.searchRelayOrderId = GetStringValue(element, "searchRelayOrderId");
        r.orderStatusType = GetStringValue(element, "orderStatusType");
        // Relay records are read by product name, which the master data turns into a currency
        // pair. With no master manager or no match, the product name itself serves as the pair.
        const std::string productName = GetStringValue(element, "productName");
        const tagMASTER_INFO* master = CMasterManager::m_pMasterManager
                                           ? MasterManager()->GetCurrencyInfoByName(productName)
                                           : nullptr;
        r.currencyPair = master ? master->currencyPair : productName;
        r.buySellType = GetStringValue(element, "buySellType");
        r.isCloseOrder = GetStringValue(element, "isCloseOrder");
        r.isFifo = GetStringValue(element, "isFifo");
        r.compositeType = GetStringValue(element, "compositeType");
        r.trailType = GetStringValue(element, "trailType");
        r.orderType = GetStringValue(element, "orderType");
        // Needs r.currencyPair, so the pair must be settled first; its decimals and master entry
        // shape the price and the amounts below.
        const kxbiz::detail::PagePairs::Pair& pair = pairs.Of(r.currencyPair);
        r.orderPrice = FormatRate(pair.priceDecimals, GetStringValue(element, "orderPrice"));
        r.orderAmount = CalcOrderQty(pair.master, GetStringValue(element, "orderAmount"));
        r.executionAmount = CalcOrderQty(pair.master, GetStringValue(element, "executionAmount"));
        r.childOrderId = GetStringValue(element, "childOrderId");
        r.parentContractId = GetStringValue(element, "parentContractId");
        r.parentContractIdSubNo = GetStringValue(element, "parentContractIdSubNo");
        r.parentOrderId = GetStringValue(element, "parentOrderId");
        if (r.isFifo == "1")
            r.isCloseOrder = "-";
        m_arrRelayOrderInfo.push_back(relay.release());
    });
    return next;
}

// --- callbacks ---

void COrderInfoManager::onReply(const MessagePtr& reply, const MessagePtr& request, void* user) {
    // Ends the wait state a refresh with the wait cursor raised, before the next page goes out.
    CVodavoZeverWnd::onReply(reply, request, user);
    // The order loader is offered the reply first and returns false for one that is not its own;
    // only then does the relay loader get it. Timeouts and errors are routed the same way.
    if (!m_OrderLoader.OnReply(reply, request, user))
        m_RelayLoader.OnReply(reply, request, user);
}

void COrderInfoManager::onTimeout(const MessagePtr& request, void* user) {
    if (!m_OrderLoader.OnTimeout(request))
        m_RelayLoader.OnTimeout(request);
    // The base class comes last here and in onError, the reverse of onReply: the loader has
    // already dealt with the failure when the base handles it.
    CVodavoZeverWnd::onTimeout(request, user);
}

void COrderInfoManager::onError(const MessagePtr& request, const kxl::ErrorInfo& error,
                                void* user) {
    if (!m_OrderLoader.OnError(request))
        m_RelayLoader.OnError(request);
    CVodavoZeverWnd::onError(request, error, user);
}

void COrderInfoManager::onError(kxl::VodavoZever*, const kxl::ErrorInfo& error) {
    // An agent error comes without a request to tell the lists apart, so both loaders are told.
    m_OrderLoader.OnAgentError();
    m_RelayLoader.OnAgentError();
    showError(error);
}

void COrderInfoManager::onNoticeMessage(const MessagePtr& notice) {
    if (!notice)
        return;
    const std::string topic = notice->header().getMessageTypeId();
    if (topic != "order" && topic != "execution")
        return;
    const std::string type = GetStringValue(notice->header(), "notificationType", true);
    if (!IsAcceptedNotice(type))
        return;
    // Parts of a composite order whose creation changes nothing the lists show yet.
    if (type == "ORDER_CREATED" &&
        IsOneOf(GetStringValue(notice, "compositeType", true), {"2", "6", "7", "4"}))
        return;
    // A notice that arrives during a load only marks that loader for another run, so a burst of
    // notices does not pile up requests. The order loader is checked first; if it is busy, the
    // relay loader is left as it is.
    if (m_OrderLoader.IsRequesting()) {
        m_OrderLoader.MarkReRequest();
        return;
    }
    if (m_RelayLoader.IsRequesting()) {
        m_RelayLoader.MarkReRequest();
        return;
    }
    // Neither list is loading at this point, so both are restarted together: a notice does not say
    // here which of the two it affects.
    m_OrderLoader.StartByNotice();
    m_RelayLoader.StartByNotice();
    m_OrderLoader.ArmDelayTimer();
    m_RelayLoader.ArmDelayTimer();
}

void COrderInfoManager::OnTimer(std::uintptr_t timerId) {
    m_Timers.dispatch(timerId);
}

void COrderInfoManager::StopTimers() {
    m_OrderLoader.KillDelayTimer();
    m_RelayLoader.KillDelayTimer();
}

// --- the lists ---

void COrderInfoManager::DeleteOrderInfo() {
    for (COrderInfo* order : m_arrOrderInfo)
        delete order;
    m_arrOrderInfo.clear();
    // Frees the spares as well, so after a failed load neither the part already read nor the
    // records of the former list remain.
    DeleteSpareOrders();
}

void COrderInfoManager::SpareOrderInfo() {
    // Appended rather than assigned: spares may be left over from a load that broke off before its
    // last page, and overwriting them would leak them.
    m_spareOrders.insert(m_spareOrders.end(), m_arrOrderInfo.begin(), m_arrOrderInfo.end());
    m_arrOrderInfo.clear();
}

void COrderInfoManager::DeleteSpareOrders() {
    // Only records that are in neither list may be here; TakeOrderRecord removes one from the
    // spares before it goes back into the order list.
    for (COrderInfo* order : m_spareOrders)
        delete order;
    m_spareOrders.clear();
}

void COrderInfoManager::DeleteRelayOrderInfo() {
    for (CRelayOrderInfo* relay : m_arrRelayOrderInfo)
        delete relay;
    m_arrRelayOrderInfo.clear();
}

COrderInfo* COrderInfoManager::FindOrderInfo(const std::string& cOrderId) const {
    // The result still belongs to the list, and a reload may free it or fill it with another
    // order. Use GetAllOrderInfoData for copies that last.
    return FindOrderInfo(m_arrOrderInfo, cOrderId);
}

COrderInfo* COrderInfoManager::FindOrderInfo(const OrderList& orders, const std::string& cOrderId) {
    for (COrderInfo* order : orders)
        if (order && order->cOrderId == cOrderId)
            return order;
    return nullptr;
}

CRelayOrderInfo* COrderInfoManager::FindRelayOrderInfo(const RelayOrderList& relayOrders,
                                                       const std::string& cOrderId) {
    for (CRelayOrderInfo* relay : relayOrders)
        if (relay && relay->cOrderId == cOrderId)
            return relay;
    return nullptr;
}

void COrderInfoManager::GetChildOrderInfo(const std::string& id1, const std::string& id2,
                                          const std::string& id3, RelayOrderList& out) const {
    if (id1.empty() && id2.empty() && id3.empty())
        return;
    // Each id adds its own legs to out, which is not cleared first, so two equal ids would add the
    // same legs twice. The entries are the list's own records, not copies.
    for (const std::string* id : {&id1, &id2, &id3})
        if (!id->empty())
            GetChildOrderInfo_Imp(*id, out);
    // Sorts the whole of out, including entries the caller already had in it.
    Sort(out);
}

void COrderInfoManager::GetChildOrderInfo_Imp(const std::string& parentId,
                                              RelayOrderList& out) const {
    // The list's length is the starting depth, since a chain without repeats cannot have more legs
    // than that.
    CollectRelayLegs(parentId, m_arrRelayOrderInfo.size(), out);
}

void COrderInfoManager::CollectRelayLegs(const std::string& parentId, std::size_t depthLeft,
                                         RelayOrderList& out) const {
    for (CRelayOrderInfo* relay : m_arrRelayOrderInfo) {
        if (relay->parentOrderId != parentId)
            continue;
        // A leg is added before its own legs are looked for. Its childOrderId only tells whether
        // there are any, with "-" counting as none; the search itself goes by the legs'
        // parentOrderId.
        out.push_back(relay);
        // A chain is never deeper than the list is long: a leg that names itself or an
        // ancestor as its parent ends the walk instead of recursing forever.
        if (!relay->childOrderId.empty() && relay->childOrderId != "-" && depthLeft > 0)
            CollectRelayLegs(relay->cOrderId, depthLeft - 1, out);
    }
}

void COrderInfoManager::Sort(RelayOrderList& relayOrders) {
    std::stable_sort(relayOrders.begin(), relayOrders.end(),
                     [](const CRelayOrderInfo* a, const CRelayOrderInfo* b) {
                         // Ids compare as text, so "10" sorts before "9"; the order is numeric
                         // only among ids of equal length.
                         return a->cOrderId < b->cOrderId;
                     });
}

void COrderInfoManager::GetAllOrderInfoData(OrderList& out, std::map<std::string, void*>*) const {
    for (const COrderInfo* order : m_arrOrderInfo) {
        // The caller owns the copies and must delete them; they are independent of later reloads.
        // Entries already in out stay.
        auto* copy = new COrderInfo();
        copy->Clear();
        copy->DataCopy2(*order);
        out.push_back(copy);
    }
}

void COrderInfoManager::GetAllRelayOrderInfoData(RelayOrderList& out) const {
    for (const CRelayOrderInfo* relay : m_arrRelayOrderInfo) {
        auto* copy = new CRelayOrderInfo();
        copy->Clear();
        // As with the order copies, the caller has to delete these.
        copy->DataCopy(*relay);
        out.push_back(copy);
    }
}

bool COrderInfoManager::IsExistSettleOrder(const std::string& currencyPair,
                                           const std::string& buySellType, OrderList& settleOrders,
                                           OrderList& otherCloseOrders) const {
    bool found = false;
    for (const COrderInfo* order : m_arrOrderInfo) {
        // Only a flag of exactly "1" counts, so orders whose flag was replaced by "-" for isFifo
        // are passed over.
        if (order->currencyPair != currencyPair || order->isCloseOrder != "1")
            continue;
        // An empty buySellType accepts both sides.
        if (!buySellType.empty() && order->buySellType != buySellType)
            continue;
        const std::string& composite = order->compositeType;
        const std::string& type = order->orderType;
        OrderList* target = nullptr;
        // The composite type and order type decide together. Composite "2" with type "12" is a
        // settle order, "6" with "12" matches no case and is skipped, and "0" with "2" goes to the
        // other close orders.
        if (IsOneOf(composite, {"0", "2", "3", "4"}) && IsOneOf(type, {"0", "1", "12"}))
            target = &settleOrders;
        else if (IsOneOf(composite, {"6", "7"}) && IsOneOf(type, {"0", "1"}))
            target = &settleOrders;
        else if (composite == "0" && IsOneOf(type, {"2", "3"}))
            target = &otherCloseOrders;
        if (target == nullptr)
            continue;
        // Both output lists receive copies that the caller must delete.
        auto* copy = new COrderInfo();
        copy->Clear();
        copy->DataCopy2(*order);
        target->push_back(copy);
        // Only settle orders make the result true. A call that finds nothing but other close
        // orders returns false although it has filled otherCloseOrders.
        found |= target == &settleOrders;
    }
    return found;
}

bool COrderInfoManager::IsExistOrder(const std::string& currencyPair) const {
    return std::any_of(m_arrOrderInfo.begin(), m_arrOrderInfo.end(),
                       [&](const COrderInfo* o) { return o->currencyPair == currencyPair; });
}

bool COrderInfoManager::IsExistOrder(OrderList& out) const {
    bool taken = false;
    for (const COrderInfo* order : m_arrOrderInfo) {
        // Types "4" and "7" are the second legs of OCO pairs, so a pair is represented by its "3"
        // or "6".
        if (!IsOneOf(order->orderStatusType, {"0", "1"}) ||
            IsOneOf(order->compositeType, {"4", "7"}))
            continue;
        // A child is left out while its parent is in the list. With parent P ("5") and legs A
        // ("6") and B ("7") only P is considered; once P is gone from the list, A stands for the
        // pair.
        if (IsOneOf(order->compositeType, {"2", "6"}) && FindOrderInfo(order->parentOrderId))
            continue;
        auto* copy = new COrderInfo();
        copy->Clear();
        copy->DataCopy2(*order);
        // The copy belongs to the caller. The result tells whether this call added something, not
        // whether out was empty before.
        out.push_back(copy);
        taken = true;
    }
    return taken;
}
