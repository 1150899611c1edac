/*
 * Keeps the open contracts with a summary for each currency pair, and drives the downloads of
 * contracts, executions and margin. Three loaders share one window and one set of timers; a reply,
 * timeout or request error is offered to them in turn until one takes it. Contract pages are
 * parsed into m_Positions, which owns the data, and the pointer views are rebuilt from it after
 * each page. Trade notices reload only the lists they touch. The link events of positions and
 * margin are held until neither list is being requested, so that screens see the two change
 * together.
 */
#include "KXBizManager/positions/CPositionManager.h"

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/PositionSettlement.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXBizManager/startup/InitRetry.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "PositionReplyFields.h"
#include "lists/TradeNotices.h"
#include "master/PagePairs.h"
#include "master/ReplyFields.h"
#include "orders/ReplyRowReader.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/core/UiThread.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/VodavoZever.h"

CPositionManager* CPositionManager::m_pPositionManager = nullptr;

namespace {

using MessagePtr = CPositionManager::MessagePtr;
using kxbiz::detail::IsOneOf;

bool IsHandledNotice(const std::string& type) {
    return IsOneOf(type, {"ORDER_CREATED", "CREATE_ORDER_REJECTED", "CHANGE_ORDER_REQUEST",
                          "CHANGE_ORDER_REJECTED", "CANCEL_ORDER_REQUEST", "CANCEL_ORDER_REJECTED",
                          "ORDER_EXPIRED", "EXECUTION"});
}

// Read once, in the constructor, so a changed setting takes effect only when the manager is
// created again.
int32_t ReadPositionInfoDelay() {
    using namespace positionreply;
    const platform::IniFile ini(platform::JoinPath(platform::GetAppPath(), "Config", "System.ini"));
    return ToInt32(ini.GetString("REQUEST_DELAY", "POSITIONINFO_DELAY", "2000", 128));
}

// Changes ASCII letters only, whatever the locale; the bytes of multi-byte characters stay as they
// are.
std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The fields of one open contract, in the order of kContractFields.
enum class ContractField {
    ContractId,
    SubNo,
    Version,
    ProductId,
    CurrencyPair,
    BuySellType,
    ExecutionDateTime,
    NoSettled,
    Possible,
    ExecutionPrice,
    ConversionPrice,
    ConversionDecimals,
    SpotPl,
    SwapInterest,
};
// The enum value is the index under which onReplyPositionInfo looks a field up. A new field
// therefore needs a member above, its name at the same place below and a higher count.
constexpr std::size_t kContractFieldCount = 14;
const std::string kContractFields[kContractFieldCount] = {"cContractId",
                                                          "cSubNo",
                                                          "version",
                                                          "productId",
                                                          "currencyPair",
                                                          "buySellType",
                                                          "executionDateTime",
                                                          "noSettledAmount",
                                                          "possibleOrderAmount",
                                                          "executionPrice",
                                                          "conversionPriceToBaseCurrency",
                                                          "conversionPriceDecimalToBaseCurrency",
                                                          "baseSpotPl",
                                                          "baseSwapInterest"};

// The gateway's compact date-time as shown: "20261214093000" is "2026/12/14 09:30:00". The common
// form (exactly fourteen digits) is written directly; anything else goes through the general
// helper, which trims and cuts by characters.
std::string DisplayDateTime(const std::string& compact) {
    if (compact.size() != 14 ||
        !std::all_of(compact.begin(), compact.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return GetDateTimeString(compact);
    const char* d = compact.data();
    // Holds just the 19 visible characters without a terminating zero, so the length has to be
    // passed on to the string.
    const char text[19] = {d[0], d[1], d[2], d[3], '/',   d[4],  d[5], '/',   d[6], d[7],
                           ' ',  d[8], d[9], ':',  d[10], d[11], ':',  d[12], d[13]};
    return std::string(text, sizeof text);
}

// The price of a formatted price text in units of its last decimal ("110.123" is 110123).
int64_t PriceDigits(const std::string& formattedPrice) {
    using namespace positionreply;
    // Dropping the point scales the price by its decimals, so two results can be added only when
    // both prices have the same number of decimals, as they do within one currency pair.
    std::string digits;
    digits.reserve(formattedPrice.size());
    for (char c : formattedPrice)
        if (c != '.')
            digits += c;
    return ToInt64(digits);
}

// Adds one contract to the totals and to its own side of the summary. The sums stop at the limits
// of their type instead of wrapping. The summary keeps only a plain pointer, so whoever owns the
// position must keep it alive as long as the summary.
void AddToSide(CPositionSumData& sum, CPositionData* position) {
    using namespace positionreply;
    // Weights the price by the lots: 2 lots at "110.123" give 220246. The side's price sum divided
    // by its amount is thus the average price in units of the last decimal.
    const int64_t priceSum =
        MulHeld(position->noSettledAmount, PriceDigits(position->executionPrice));
    sum.totalAmount = AddHeld(sum.totalAmount, position->noSettledAmount);
    sum.totalSpotPl = AddHeld(sum.totalSpotPl, position->baseSpotPl);
    sum.totalSwapInterest = AddHeld(sum.totalSwapInterest, position->baseSwapInterest);
    // Only "3" counts as a buy; any other text, an empty one included, goes to the sell side.
    if (position->buySellType == "3") {
        sum.buyAmount = AddHeld(sum.buyAmount, position->noSettledAmount);
        sum.buyPossibleAmount = AddHeld(sum.buyPossibleAmount, position->possibleOrderAmount);
        sum.buyAmountPriceSum = AddHeld(sum.buyAmountPriceSum, priceSum);
        sum.buySpotPl = AddHeld(sum.buySpotPl, position->baseSpotPl);
        sum.buySwapInterest = AddHeld(sum.buySwapInterest, position->baseSwapInterest);
        sum.buyPositions.push_back(position);
    } else {
        sum.sellAmount = AddHeld(sum.sellAmount, position->noSettledAmount);
        sum.sellPossibleAmount = AddHeld(sum.sellPossibleAmount, position->possibleOrderAmount);
        sum.sellAmountPriceSum = AddHeld(sum.sellAmountPriceSum, priceSum);
        sum.sellSpotPl = AddHeld(sum.sellSpotPl, position->baseSpotPl);
        sum.sellSwapInterest = AddHeld(sum.sellSwapInterest, position->baseSwapInterest);
        sum.sellPositions.push_back(position);
    }
}

}  // namespace

// --- creation ---

CPositionManager::CPositionManager()
    : m_Window([this](platform::Message& message) {
          // Timers are the only messages acted on here; wParam carries the id by which OnTimer
          // finds the timer.
          if (message.message == platform::kTimerMessage)
              OnTimer(static_cast<std::uintptr_t>(message.wParam));
          return platform::MessageResult(0);
      }),
      m_PositionLoader(
          *this, m_Timers,
          {.path = kPathGetOpenContractList,
           .linkKey = kLinkPositionInfoReal,
           .delayedSecondSeries = true,
           .clearInitOnRequest = true,
           .userIsLinkData = true,
           .silentErrorCode = {},
           .buildRequest =
               [this](const std::string& page) { return BuildPositionListRequest(page); },
           .parsePage =
               [this](const MessagePtr& reply, const MessagePtr& request) {
                   // The page number is taken from the request, because the parser decides by the
                   // page asked for whether to start the list afresh. What it returns is the
                   // number of the next page, empty when the series ends.
                   return onReplyPositionInfo(reply, GetStringValue(request, "pageNo", true));
               },
           .onFailed = {},
           .onStartupFailure =
               [this](const std::string& path, const std::string& text,
                      const kxl::ErrorInfo& error) { ShowInitRetryWnd(path, text, error); },
           .onLoaded = [this](void* linkData) { HoldLink(m_HeldPositionLink, linkData); }}),
      m_ExecutionLoader(
          *this, m_Timers,
          {.path = kPathGetExecutionList,
           .linkKey = kLinkExecutionHisReal,
           .clearInitOnRequest = true,
           .silentErrorCode = {},
           .buildRequest =
               [this](const std::string& page) { return BuildExecutionListRequest(page); },
           .parsePage =
               [this](const MessagePtr& reply, const MessagePtr& request) {
                   return onReplyExecutionHistoryData(reply,
                                                      GetStringValue(request, "pageNo", true));
               },
           .onFailed = {},
           .onStartupFailure =
               [this](const std::string& path, const std::string& text,
                      const kxl::ErrorInfo& error) { ShowInitRetryWnd(path, text, error); },
           .onLoaded = {}}),
      m_MarginLoader(
          *this, m_Timers,
          {.path = kPathGetAccountMargin,
           .linkKey = kLinkReserveInfoReal,
           .clearInitOnRequest = true,
           .silentErrorCode = {},
           .buildRequest = [](const std::string&) { return CPositionMargin::BuildRequest(); },
           .parsePage =
               [this](const MessagePtr& reply, const MessagePtr&) {
                   m_pMargin->onReplyMarginInfo(reply);
                   return std::string();  // one page
               },
           .onFailed = {},
           .onStartupFailure =
               [this](const std::string& path, const std::string& text,
                      const kxl::ErrorInfo& error) { ShowInitRetryWnd(path, text, error); },
           .onLoaded = [this](void* linkData) { HoldLink(m_HeldMarginLink, linkData); }}) {
    // The configured delay goes to the position list alone; the other two loaders are left as
    // constructed.
    m_nRequestDelay = ReadPositionInfoDelay();
    m_PositionLoader.SetRequestDelay(m_nRequestDelay);
}

CPositionManager::~CPositionManager() {
    // The agent must not call a destroyed handler.
    RemoveNoticeHandlers();
    cancelAsyncRequestsByHandler(this);
}

// Creates the manager on the first call, which has to come from the UI thread; later calls return
// the same object without that check. After DestroyPositionManager the next call creates a new
// one.
CPositionManager* PositionManager() {
    if (CPositionManager::m_pPositionManager == nullptr) {
        KX_CHECK_UI_THREAD();
        auto* manager = new CPositionManager();
        manager->SetRequesterWindow(manager->m_Window.handle());
        CPositionManager::m_pPositionManager = manager;
    }
    return CPositionManager::m_pPositionManager;
}

// The pointer is cleared after the delete, so code that calls PositionManager() while the
// destructor runs gets the old object and does not create a second one. Without a manager the call
// does nothing.
void DestroyPositionManager() {
    delete CPositionManager::m_pPositionManager;
    CPositionManager::m_pPositionManager = nullptr;
}

void CPositionManager::AddNoticeHandlers() {
    kxbiz::detail::RegisterTradeNotices(Agent(), this, m_bNoticeHandlerAdded);
}

void CPositionManager::RemoveNoticeHandlers() {
    kxbiz::detail::UnregisterTradeNotices(Agent(), this, m_bNoticeHandlerAdded);
}

// --- requests ---

MessagePtr CPositionManager::BuildPositionListRequest(const std::string& pageNo) const {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kPathGetOpenContractList);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->setFieldValue("pageSize", std::string(kListPageSize));
    message->setFieldValue("pageNo", pageNo);
    message->setFieldValue("sortItemSortKey", std::string("productId"));
    message->setFieldValue("sortItemAsk", std::string("1"));
    return MessagePtr(message.get());
}

// Asks for one page of the open contracts. The asynchronous way returns early, so only a blocking
// request also registers the notice handlers.
void CPositionManager::RequestPositionInfo(bool async, const std::string& pageNo, void* user) {
    if (async) {
        m_PositionLoader.RequestPage(ListRequestMode::Async, pageNo, user, user != nullptr);
        return;
    }
    // Registered before the list is asked for, so that a trade made while the download runs can
    // already be noticed and lead to a reload.
    AddNoticeHandlers();
    m_PositionLoader.RequestPage(ListRequestMode::Blocking, pageNo, user);
}

void CPositionManager::RequestExecutionHistoryData(bool async, const std::string& pageNo) {
    m_ExecutionLoader.RequestPage(async ? ListRequestMode::Async : ListRequestMode::Blocking,
                                  pageNo);
}

// Without a master manager the request is built with an empty date.
MessagePtr CPositionManager::BuildExecutionListRequest(const std::string& pageNo) const {
    // The business date is read when each page is asked for.
    const std::string date =
        CMasterManager::m_pMasterManager ? MasterManager()->GetCurrentFrontDate() : std::string();
    return CPositionExecutions::BuildListRequest(pageNo, date);
}

// The margin is a single page, so no page number is passed, unlike with the two lists.
void CPositionManager::RequestMarginInfoData(bool async) {
    m_MarginLoader.Start(async ? ListRequestMode::Async : ListRequestMode::Blocking);
}

// Sends a margin request on behalf of a screen, past the margin loader: the reply goes to the
// given continuation. The requester's earlier margin request is cancelled first, so that a late
// reply to it does not compete with the new one.
void CPositionManager::UserRequestMarginInfoData(CVodavoZeverWnd& requester,
                                                 ReplyContinuation then) {
    requester.cancelAsyncRequestsByHandler(&requester, kPathGetAccountMargin);
    requester.asyncRequestWith(CPositionMargin::BuildRequest(), std::move(then), true);
}

void CPositionManager::UserRequestPositionInfo(kxl::AsyncReplyHandler* handler) {
    m_PositionLoader.UserRequest(handler);
}

// The margin is read again along with the positions because it depends on them. The execution list
// is left alone here.
void CPositionManager::OnPositionsChanged() {
    m_PositionLoader.OnNotice();
    m_MarginLoader.OnNotice();
}

// Handles a list that failed to load at start-up. A redirect is dealt with on its own and never
// leads to the retry question. For other errors the path selects the loader, and if the user
// agrees the list is requested again, blocking, from its first page.
void CPositionManager::ShowInitRetryWnd(const std::string& path, const std::string& message,
                                        const kxl::ErrorInfo& error) {
    // 302 is the HTTP redirect status. One that IsInitRedirectError recognises marks all three
    // lists as initialised and goes to the base class as an error without a request; any other
    // redirect ends here with nothing done.
    if (error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading &&
        error.getErrorCode() == 302) {
        if (IsInitRedirectError(error)) {
            // The start-up must not stop on these lists: the re-login ends the session.
            m_PositionLoader.SetInit(true);
            m_ExecutionLoader.SetInit(true);
            m_MarginLoader.SetInit(true);
            CVodavoZeverWnd::onError(MessagePtr(), error, nullptr);
        }
        return;
    }
    PagedListLoader* loader = path == kPathGetOpenContractList ? &m_PositionLoader
                              : path == kPathGetExecutionList  ? &m_ExecutionLoader
                              : path == kPathGetAccountMargin  ? &m_MarginLoader
                                                               : nullptr;
    // The question comes last in the condition, so the user is not asked about an unknown path or
    // about a list that is already in.
    if (loader == nullptr || loader->IsInit() || !AskInitRetry(message))
        return;
    // Starting at page "0" matters for the positions: it empties the set, so pages read before the
    // failure are not counted twice.
    if (loader == &m_PositionLoader)
        RequestPositionInfo(false, "0");
    else if (loader == &m_ExecutionLoader)
        RequestExecutionHistoryData(false, "0");
    else
        RequestMarginInfoData(false);
}

// --- positions ---

std::string CPositionManager::onReplyPositionInfo(const MessagePtr& reply,
                                                  const std::string& requestedPage) {
    // The views must be rebuilt straight after parsing: page "0" destroys the positions and
    // summaries that the views still point to.
    std::string next = onReplyPositionInfo(reply, requestedPage, m_Positions);
    RefreshViews();
    return next;
}

// The two arrays only borrow from m_Positions, so pointers taken from them are good until the next
// first page clears the set. Later pages add to the set without moving the objects, since each is
// held by its own unique_ptr.
void CPositionManager::RefreshViews() {
    m_arrPositionData.clear();
    for (const auto& position : m_Positions.positions)
        m_arrPositionData.push_back(position.get());
    m_arrPositionSumData.clear();
    for (const auto& sum : m_Positions.sums)
        m_arrPositionSumData.push_back(sum.get());
}

// Reads one page into the given set and returns the number of the next page. Each record becomes a
// position owned by the set and is added at once to the summary of its currency pair, so later
// pages extend the summaries that earlier pages began.
std::string CPositionManager::onReplyPositionInfo(const MessagePtr& reply,
                                                  const std::string& requestedPage,
                                                  PositionSet& into) {
    using namespace positionreply;
    // Without a reply the set keeps what it had, even when the first page was asked for.
    if (!reply)
        return std::string();
    // The page asked for decides, not the number the reply carries: a peer that echoes "0" on
    // every page would otherwise empty the list at each page and keep only the last.
    const std::string next = NextListPageNo(reply, requestedPage);
    if (requestedPage.empty() || requestedPage == "0")
        into.Clear();
    // The set was cleared before this check, so a first page without the list leaves it empty, and
    // the series ends.
    if (!HasField(*reply, "openContractList"))
        return std::string();
    kxbiz::detail::PagePairs pairs;
    FieldPlaces places(kContractFields);
    ForEachListRecord(*reply, "openContractList", [&](const kxl::RecordData& element) {
        const FieldPlaces::Fields fields = element.getAllFields();
        const std::size_t* at = places.Of(fields);
        const auto text = [&](ContractField field) -> const std::string& {
            return kxbiz::detail::ReplyFieldText(fields, at[static_cast<std::size_t>(field)]);
        };
        // A new record is as Clear leaves it.
        auto position = std::make_unique<CPositionData>();
        CPositionData& p = *position;
        p.cContractId = text(ContractField::ContractId);
        p.cSubNo = text(ContractField::SubNo);
        p.version = text(ContractField::Version);
        p.productId = text(ContractField::ProductId);
        p.currencyPair = text(ContractField::CurrencyPair);
        p.buySellType = text(ContractField::BuySellType);
        p.executionDateTime = DisplayDateTime(text(ContractField::ExecutionDateTime));
        const kxbiz::detail::PagePairs::Pair& pair = pairs.Of(p.currencyPair);
        // The amount is turned into lots by the master data of the pair, then held within 32 bits:
        // 3000000000 would become 2147483647.
        p.noSettledAmount = HeldInt32(AmountInLots(pair.master, text(ContractField::NoSettled)));
        p.possibleOrderAmount = HeldInt32(AmountInLots(pair.master, text(ContractField::Possible)));
        const std::string& price = text(ContractField::ExecutionPrice);
        // The price is kept both as a number and as formatted text. AddToSide reads the text, so
        // it has to be formatted before the position is added to its summary.
        p.executionPriceValue = bizfmt::ReadDouble(price);
        FormatRateInto(p.executionPrice, pair.priceDecimals, price);
        // The last three characters are the quote currency: a pair ending in "USD" gives "USD".
        // For pairs quoted in JPY, and for texts shorter than three characters, the field stays as
        // a new record has it.
        if (p.currencyPair.size() >= 3 &&
            p.currencyPair.compare(p.currencyPair.size() - 3, 3, "JPY") != 0)
            p.quoteCurrency = p.currencyPair.substr(p.currencyPair.size() - 3);
        p.conversionPriceToBaseCurrency = text(ContractField::ConversionPrice);
        p.conversionPriceDecimalToBaseCurrency = ToInt32(text(ContractField::ConversionDecimals));
        p.baseSpotPl = ToInt64(text(ContractField::SpotPl));
        p.baseSwapInterest = ToInt64(text(ContractField::SwapInterest));

        // From here on the set owns the position. The plain pointer stays good as the list grows,
        // because only the unique_ptr moves.
        CPositionData* stored = into.positions.emplace_back(std::move(position)).get();
        // A reference to the map's slot: a pair seen for the first time gives a null pointer here,
        // and the assignment below fills the slot itself. Quote currency and conversion price of
        // the summary come from the first contract of the pair.
        CPositionSumData*& sum = into.sumMap[stored->currencyPair];
        if (sum == nullptr) {
            auto fresh = std::make_unique<CPositionSumData>();
            fresh->Clear();
            fresh->currencyPair = stored->currencyPair;
            fresh->quoteCurrency = stored->quoteCurrency;
            fresh->conversionPriceToBaseCurrency = stored->conversionPriceToBaseCurrency;
            fresh->conversionPriceDecimalToBaseCurrency =
                stored->conversionPriceDecimalToBaseCurrency;
            sum = into.sums.emplace_back(std::move(fresh)).get();
        }
        AddToSide(*sum, stored);
    });
    return next;
}

// Makes a deep copy of all pairs, or of one if a pair is given. The summaries of the copy point to
// positions owned by the same copy, so it stays usable when a reload clears m_Positions. Copies
// are first made summary by summary, then moved into the set's list in the order of the source
// list.
PositionSet CPositionManager::CopyPositions(const std::string* currencyPair) const {
    PositionSet set;
    // Copies by position key; a key the gateway repeats gets its copies in turn, so every copy
    // lands in the set's list exactly once.
    std::map<PositionKey, std::deque<std::unique_ptr<CPositionData>>> copies;
    for (const auto& source : m_Positions.sums) {
        if (currencyPair != nullptr && source->currencyPair != *currencyPair)
            continue;
        auto sum = std::make_unique<CPositionSumData>();
        sum->DataCopy(*source);
        for (auto [from, to] : {std::pair{&source->buyPositions, &sum->buyPositions},
                                std::pair{&source->sellPositions, &sum->sellPositions}}) {
            for (const CPositionData* position : *from) {
                auto copy = std::make_unique<CPositionData>();
                copy->DataCopy(*position);
                to->push_back(copy.get());
                // The new summary already points to the copy; the map owns it until the loop below
                // hands it to the set.
                copies[PositionKey::Of(*position)].push_back(std::move(copy));
            }
        }
        // Key and pointer are taken before the next line moves the summary away.
        set.sumMap[sum->currencyPair] = sum.get();
        set.sums.push_back(std::move(sum));
    }
    // Walking the source list keeps its order, which going through the summaries would change to
    // one grouped by pair and side. Positions of a pair that was not asked for have no copies and
    // are skipped. If two positions share a key, the first takes the first copy and the second
    // takes the other.
    for (const auto& position : m_Positions.positions) {
        const auto it = copies.find(PositionKey::Of(*position));
        if (it == copies.end() || it->second.empty())
            continue;
        set.positions.push_back(std::move(it->second.front()));
        it->second.pop_front();
    }
    // Every summary's position is in the list, so nothing is left; were anything left, it stays
    // owned by the set, since a summary lists it.
    for (auto& [key, left] : copies)
        for (auto& copy : left)
            set.positions.push_back(std::move(copy));
    return set;
}

PositionSet CPositionManager::GetAllPositionData() const {
    return CopyPositions(nullptr);
}

// A pair without open contracts gives an empty set.
PositionSet CPositionManager::GetPositionData(const std::string& currencyPair) const {
    return CopyPositions(&currencyPair);
}

bool CPositionManager::GetPositionData(const std::string& currencyPair,
                                       const std::string& buySellType, int32_t quantity,
                                       PositionList* out) const {
    // This overload chooses from the live list, not from a copy as the two above do.
    if (out == nullptr)
        return false;
    return SelectPositionsToSettle(m_arrPositionData, currencyPair, buySellType, quantity, *out);
}

// Completes each condition with the data of the contract it names. Null entries are passed over,
// and a condition whose contract is no longer open keeps the values it had.
void CPositionManager::GetPositionData(CloseConditionList* conditions) const {
    if (conditions == nullptr)
        return;
    for (CClosePositionCondition* condition : *conditions) {
        if (condition == nullptr)
            continue;
        // Contract id and sub number must both match; the first position that fits is taken.
        const auto it = std::find_if(m_arrPositionData.begin(), m_arrPositionData.end(),
                                     [&](const CPositionData* p) {
                                         return p->cContractId == condition->contractId &&
                                                p->cSubNo == condition->contractIdSubNo;
                                     });
        if (it == m_arrPositionData.end())
            continue;
        const CPositionData& p = **it;
        condition->conditionText4 = p.executionDateTime;
        condition->conditionText5 = p.buySellType;
        condition->conditionValue2 = p.possibleOrderAmount;
        condition->conditionText6 = p.executionPrice;
        condition->conditionPrice = p.executionPriceValue;
    }
}

// A summary is created only together with a contract, so an entry in the map means at least one
// open contract. While a list is being read page by page, a pair counts only once its first
// contract is in.
bool CPositionManager::IsExistPosition(const std::string& currencyPair) const {
    return m_Positions.sumMap.count(currencyPair) != 0;
}

// --- link events of the positions and the margin ---

void CPositionManager::HoldLink(HeldLink& link, void* linkData) {
    // Two downloads of a list that complete while the other list is out fire once; a screen's
    // refresh keeps its handler as the data, so the screen still learns that it is in.
    if (!link.due || linkData != nullptr)
        link.data = linkData;
    // Marked as due before trying to fire, so the event goes out at once if neither list is being
    // requested, and otherwise waits for a later call.
    link.due = true;
    FireHeldLinks();
}

// Called whenever a download may have ended, well or badly. If the positions come in while the
// margin is still out, nothing is sent; the call after the margin's end then sends both, positions
// first.
void CPositionManager::FireHeldLinks() {
    if (m_PositionLoader.IsRequesting() || m_MarginLoader.IsRequesting())
        return;
    // Both links are taken and reset before any event is fired. A receiver that starts a new
    // download or gets back here would otherwise find the old events still due and send them
    // twice.
    const HeldLink positions = std::exchange(m_HeldPositionLink, HeldLink{});
    const HeldLink margin = std::exchange(m_HeldMarginLink, HeldLink{});
    if (positions.due)
        DataLinkManager()->FireLinkDataEvent(m_Window.handle(), kLinkPositionInfoReal,
                                             positions.data);
    if (margin.due)
        DataLinkManager()->FireLinkDataEvent(m_Window.handle(), kLinkReserveInfoReal, margin.data);
}

// --- callbacks ---

void CPositionManager::onReply(const MessagePtr& reply, const MessagePtr& request, void* user) {
    // A loader returns true for a reply that is its own, which ends the chain; what the first two
    // decline goes to the margin loader.
    if (!m_PositionLoader.OnReply(reply, request, user) &&
        !m_ExecutionLoader.OnReply(reply, request, user))
        m_MarginLoader.OnReply(reply, request, user);
    // A failed series of one list lets the other's link event go.
    FireHeldLinks();
}

void CPositionManager::onTimeout(const MessagePtr& request, void*) {
    if (!m_PositionLoader.OnTimeout(request) && !m_ExecutionLoader.OnTimeout(request))
        m_MarginLoader.OnTimeout(request);
    FireHeldLinks();
}

void CPositionManager::onError(const MessagePtr& request, const kxl::ErrorInfo& error, void* user) {
    // The loaders settle their state and held events go out before the base class handles the
    // error.
    if (!m_PositionLoader.OnError(request) && !m_ExecutionLoader.OnError(request))
        m_MarginLoader.OnError(request);
    FireHeldLinks();
    CVodavoZeverWnd::onError(request, error, user);
}

void CPositionManager::onError(kxl::VodavoZever*, const kxl::ErrorInfo& error) {
    // An error of the agent belongs to no single request, so every loader is told instead of the
    // first that claims it.
    m_PositionLoader.OnAgentError();
    m_ExecutionLoader.OnAgentError();
    m_MarginLoader.OnAgentError();
    FireHeldLinks();
    showError(error);
}

// Decides which lists a trade notice makes out of date. An "EXECUTION" reloads positions,
// executions and margin; "ORDER_CREATED" with a close flag of "true" and no composite type reloads
// positions and margin; the same notice for an order that closes nothing reloads the margin only.
// Other topics and types are dropped.
void CPositionManager::onNoticeMessage(const MessagePtr& notice) {
    if (!notice)
        return;
    const std::string topic = notice->header().getMessageTypeId();
    if (topic != "order" && topic != "execution")
        return;
    const std::string type = GetStringValue(notice->header(), "notificationType", true);
    if (!IsHandledNotice(type))
        return;
    // Upper case lets "true" and "True" pass the comparison with "TRUE" below.
    const std::string close = UpperCase(GetStringValue(notice, "isCloseOrder", true));
    const std::string orderId = GetStringValue(notice, "orderId", true);
    const std::string composite = GetStringValue(notice, "compositeType", true);

    // The legs of a composite order change nothing here when they are created; cancelling a
    // leg that is still waiting for its parent ("1", 待機中) changes only the margin, as it holds
    // no position yet. A working leg ("0") holds the position its parent opened: cancelling it
    // frees those lots, so the positions are read again like for any other close order.
    if (type == "ORDER_CREATED" && IsOneOf(composite, {"2", "6", "7", "4"}))
        return;
    bool marginOnly = false;
    if (type == "CANCEL_ORDER_REQUEST" && IsOneOf(composite, {"2", "6", "7"}) &&
        COrderInfoManager::m_pOrderInfoManager != nullptr) {
        const COrderInfo* order = COrderInfoManager::m_pOrderInfoManager->FindOrderInfo(orderId);
        // An order that is not found does not count as waiting, so cancelling a close order then
        // reloads the positions as well.
        marginOnly = order != nullptr && order->orderStatusType == "1";
    }
    if (!marginOnly) {
        // A close order ties up or frees lots of existing contracts even before it is executed, so
        // the positions are read again for it and not just for executions.
        if (close == "TRUE" || type == "EXECUTION")
            m_PositionLoader.OnNotice();
        if (type == "EXECUTION")
            m_ExecutionLoader.OnNotice();
    }
    // Reached by every notice not dropped above, whether or not it touches the positions.
    m_MarginLoader.OnNotice();
}

void CPositionManager::OnTimer(std::uintptr_t timerId) {
    // The loaders share m_Timers, so the id alone has to lead to the right one.
    m_Timers.dispatch(timerId);
}

void CPositionManager::StopTimers() {
    m_PositionLoader.KillDelayTimer();
}
