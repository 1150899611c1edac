// The chart screen's orders and positions: the marks built from the managers' data, their
// valuation from live prices, and the order actions the chart window asks for.
//
// Each cancel request carries its own continuation, so its reply is handled as the reply of
// that request (one order, or the cancel-all list it was sent with) however the replies of
// several requests interleave. Every reply ends the request's wait, whatever it holds.

#include <QPointer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/marks/ChartMarkRecords.h"
#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/format/LatestPrice.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/COrderInfo.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXBizManager/records/OrderLegs.h"
#include "KXBizManager/reply/ReplyList.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXBizManager/submit/OrderSubmit.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/prices/CPriceInfo.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "Scr3002/orders/ChartOrders.h"
#include "Scr3002/orders/ChartValuation.h"
#include "Scr3002Form.h"
#include "platform/ui/MdiChildFrame.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

// The message type id that RequestOrderStateHistory puts in its request header.
constexpr const char* kHistoryPath3002 = "reference/GetOrderStateHistory";
// Both bits are tested in the order lines' display option (m_current.order.m_nDispOption), not in
// the contract one. 0x20 sends a cancel without its confirm screen and 0x40 leaves out the
// receipt, so an option of 0x60 cancels with neither.
constexpr int32_t kHideCancelConfirm = 0x20;
constexpr int32_t kHideReceipt = 0x40;

// Chart messages carry text as a pointer inside an integer parameter. The text is copied at once,
// so the result does not depend on the sender's buffer, and a null pointer becomes an empty
// string.
std::string MessageText(platform::LParam value) {
    const char* text = reinterpret_cast<const char*>(value);
    return text != nullptr ? std::string(text) : std::string();
}

// Without a master manager the name falls back to "-", so a mark can still be built.
std::string CodeTableText(const char* group, const std::string& code) {
    return MasterManager() != nullptr ? MasterManager()->GetCodeToStr(group, code) : "-";
}

// A CodeText is either finished text, when its group is empty, or a code still to be looked up in
// that group of the code table.
std::string Resolve(const scr3002::CodeText& text) {
    return text.group.empty() ? text.text : CodeTableText(text.group.c_str(), text.code);
}

// An empty amount counts as 0 lots and skips the conversion. atoi stops at the first character
// that is not part of a whole number, so a converted quantity of "12.5" would give 12.
int32_t LotsOf(const std::string& pair, const std::string& amount) {
    if (amount.empty())
        return 0;
    return std::atoi(CalcOrderQty(pair, amount).c_str());
}

// Methods "1" and "2", and a method not listed here, end in 2022. CancelReceiptScreen below has
// another fallback: there "5", "6", "7" and unlisted methods end in 2027. The numbers returned
// here must stay in step with the confirm list in OnCloseDialog, or the user's consent would send
// nothing.
std::string CancelConfirmScreen(const std::string& method) {
    if (method == "0")
        return "2020";
    if (method == "3" || method == "4")
        return "2024";
    if (method == "5" || method == "6" || method == "7")
        return "2026";
    return "2022";
}

// The numbers returned here must also appear in the kReceipts list of OnCloseDialog, which acts on
// a receipt's button only for a listed screen.
std::string CancelReceiptScreen(const std::string& method) {
    if (method == "0")
        return "2021";
    if (method == "3" || method == "4")
        return "2025";
    if (method == "1" || method == "2")
        return "2023";
    return "2027";
}

}  // namespace

// The form holds this state through a shared pointer, while each cancel reply holds it weakly. A
// reply that arrives after the form let go of it can therefore tell, and touches nothing.
struct Scr3002Form::OrderState {
    scr3002::ChartValuation valuation;
    // The first handle is for the valuation pair and the second for the conversion pair.
    // RealSubscribeHyoka resets both before it subscribes again.
    PriceSubscription ticks1;
    PriceSubscription ticks2;
    // The pair names passed to the agent subscription, kept apart from the valuation so that the
    // same names are unsubscribed after the valuation has moved to other pairs. Empty means
    // nothing is subscribed.
    std::string subscribed1;
    std::string subscribed2;
    // The order a cancel or a change is working on. It has to outlive the message that filled it,
    // because OnCloseDialog reads the order id from it when the confirm screen is answered.
    CLinkOrderInfo block;
    // The cancel-all list: copies the form owns until the next refill.
    std::vector<std::unique_ptr<COrderInfo>> cancelAll;
    // Raw pointers into cancelAll, so they dangle once that list is cleared. The two lists must be
    // refilled together.
    std::vector<COrderInfo*> cancelAllView;  // handed to the confirm screen
    // The requests sent and not answered yet.
    int32_t pendingCancels = 0;
    // Grows by one for each valuation that redraws the whole chart; a valuation that only
    // refreshes the tooltip is not counted.
    int32_t repaints = 0;
    // The auto-scale button (13125), shown while the chart keeps a Y scale of the user's.
    QPointer<CKXButton> autoScale;
};

// The state is created on first use. The const getters do not create it and answer 0 or null while
// it does not exist.
Scr3002Form::OrderState& Scr3002Form::Orders() {
    if (!m_pOrders)
        m_pOrders = std::make_shared<OrderState>();
    return *m_pOrders;
}

int32_t Scr3002Form::ValuationRepaints() const {
    return m_pOrders ? m_pOrders->repaints : 0;
}
int32_t Scr3002Form::PendingCancels() const {
    return m_pOrders ? m_pOrders->pendingCancels : 0;
}

// --- marks
// ----------------------------------------------------------------------------------------

void Scr3002Form::SetPositionInfo() {
    // The old marks are removed and the current display settings handed over before the two lists
    // are built, so orders and contracts are both set under the same settings.
    m_wndChart.RemoveAllPositionInfo(-1);
    m_wndChart.SetPositionProperties(m_current.order, m_current.contract);
    m_wndChart.SetPositionInfo(0);
    SetChartOrderInfo();
    SetChartContractInfo();
}

// Rebuilds the order marks from scratch. With no manager, or no order that fits the chart, an
// empty list is set, which still replaces the earlier one.
void Scr3002Form::SetChartOrderInfo() {
    std::vector<std::unique_ptr<CChartOrderInfo>> records;
    if (OrderInfoManager() != nullptr) {
        COrderInfoManager::OrderList copies;
        OrderInfoManager()->GetAllOrderInfoData(copies);
        // The copies are walked from last to first, so the marks are listed in the reverse of the
        // manager's order.
        for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
            // The list holds raw pointers to copies this method must free. Taking ownership first
            // releases each one at the end of its pass, also when the filter below turns it down.
            std::unique_ptr<COrderInfo> order(*it);
            SetOrderChartOrderList(records, order.get());
        }
    }
    // The chart is given pointers into records, which is destroyed when this method returns. They
    // are valid during the calls below and no longer.
    std::vector<const CChartOrderInfo*> list;
    list.reserve(records.size());
    for (const auto& r : records)
        list.push_back(r.get());
    m_wndChart.SetOrderInfoList(list);
    m_wndChart.UpdatePositionTooltip(1);
}

// Appends one record if the order belongs on this chart. The result is 1 in both cases, so a
// caller learns from the size of the list, not from the result, whether a mark was added.
int32_t Scr3002Form::SetOrderChartOrderList(std::vector<std::unique_ptr<CChartOrderInfo>>& list,
                                            const COrderInfo* order) {
    if (order == nullptr || !scr3002::IsChartOrder(*order, m_strCode))
        return 1;
    const int32_t decimals = Decimals();
    auto r = std::make_unique<CChartOrderInfo>();
    r->m_strOrderNo = order->cOrderId;
    r->m_strOrderStatus = order->orderStatusType;
    r->m_strCompositeType = order->compositeType;
    r->m_strBuySell = order->buySellType;
    r->m_strNewSettle = order->isCloseOrder;
    r->m_strOrderType = order->orderType;
    r->m_strLimitPriceText = order->orderPrice;
    // The limit price is kept twice: as the order's own text and as a number scaled with the
    // chart's decimals. The start and trigger prices are scaled with the same decimals, which
    // keeps the three comparable.
    r->m_lLimitPrice = scr3002::ScaleOrderPrice(order->orderPrice, decimals);
    r->m_strOrderQty = order->orderAmount;
    r->m_strExecQty = order->executionAmount;
    r->m_lTrailStartPrice = scr3002::ScaleOrderPrice(order->trailStartPrice, decimals);
    r->m_strTrailDistance = order->trailDistance;
    r->m_strOrderDateTime = order->orderDatetime;
    r->m_strParentOrderNo = order->parentOrderId;
    r->m_strOcoOrderNo = order->ocoOrderId;
    r->m_strRelayOrderNo = order->cRelayOrderId;
    r->m_lTriggerPrice = scr3002::ScaleOrderPrice(order->triggerPrice, decimals);
    r->m_strTrailStatus = order->trailStatusType;
    r->m_strChangeable = order->isChangeable;
    r->m_strCancelable = order->isCancelable;
    // The names are resolved here, while the managers are at hand, so the record carries ready
    // text beside its codes.
    r->m_strStatusName = Resolve(scr3002::ChumonJokyoText(*order));
    r->m_strOrderMethodName = Resolve(scr3002::ChumonShuhoText(*order));
    r->m_strBuySellName = CodeTableText("売買", order->buySellType);
    r->m_strNewSettleName = CodeTableText("新規決済", order->isCloseOrder);
    r->m_strExecCondName = CodeTableText("執行条件", order->orderType);
    r->m_strExpiryName = toViewYuukokigen(order->expirationType, order->expirationDatetime);
    list.push_back(std::move(r));
    return 1;
}

// The relay order counterpart of the overload above, with the same filter and the same result of 1
// whether or not a record was added.
int32_t Scr3002Form::SetOrderChartOrderList(std::vector<std::unique_ptr<CChartOrderInfo>>& list,
                                            const CRelayOrderInfo* order) {
    if (order == nullptr || !scr3002::IsChartOrder(*order, m_strCode))
        return 1;
    auto r = std::make_unique<CChartOrderInfo>();
    // The field mapping is done by the shared helper. The lookup is passed in as a function, so
    // the names come from the same code table, with the same "-" fallback, as those of ordinary
    // orders.
    scr3002::FillRelayChartOrder(*r, *order, Decimals(),
                                 [](const std::string& group, const std::string& code) {
                                     return CodeTableText(group.c_str(), code);
                                 });
    list.push_back(std::move(r));
    return 1;
}

// Rebuilds the contract marks and restarts their live valuation. The order matters: the price
// feeds stop first, then the valuation is cleared and the marks replaced, and the feeds start
// last, because starting them values the new marks at once from cached prices.
void Scr3002Form::SetChartContractInfo() {
    OrderState& state = Orders();
    RealSubscribeHyoka(false);
    state.valuation.Clear();
    std::vector<std::unique_ptr<CChartContractInfo>> records;
    if (PositionManager() != nullptr) {
        PositionSet set = PositionManager()->GetPositionData(m_strCode);
        const int32_t decimals = Decimals();
        bool conversionNoted = false;
        // As with the orders, the walk runs from last to first.
        for (auto it = set.positions.rbegin(); it != set.positions.rend(); ++it) {
            const CPositionData* p = it->get();
            if (p == nullptr)
                continue;
            auto r = std::make_unique<CChartContractInfo>();
            // A position is identified by its number together with its sub number. The settle
            // action matches on both, so both must be kept in the record.
            r->m_strPositionNo = p->cContractId;
            r->m_strSubNo = p->cSubNo;
            r->m_strExecDateTime = p->executionDateTime;
            r->m_strBuySell = p->buySellType;
            r->m_nQuantity = p->noSettledAmount;
            r->m_nPossibleQuantity = p->possibleOrderAmount;
            r->m_lExecPrice = scr3002::ScaleOrderPrice(p->executionPrice, decimals);
            r->m_strExecPriceText = p->executionPrice;
            // The mark starts with the profit and swap held in the position data, which gives it
            // values before the first price is applied.
            r->m_llHyokaSoneki = p->baseSpotPl;
            r->m_llSwap = p->baseSwapInterest;
            r->m_strBuySellName = CodeTableText("売買", p->buySellType);
            // One conversion serves the whole chart. It comes from the first position in this
            // backward walk that names a quote currency, which is the last such position in the
            // set; the others are not consulted.
            if (!conversionNoted && !p->quoteCurrency.empty()) {
                state.valuation.SetConversion(p->quoteCurrency, p->conversionPriceToBaseCurrency,
                                              p->valuationRate);
                conversionNoted = true;
            }
            records.push_back(std::move(r));
        }
    }
    std::vector<const CChartContractInfo*> list;
    list.reserve(records.size());
    for (const auto& r : records)
        list.push_back(r.get());
    m_wndChart.SetContractInfoList(list);
    m_wndChart.UpdatePositionTooltip(0);
    // RealSubscribeHyoka reads the pairs from the valuation, so the pair has to be set before the
    // feeds are started. It is set even when there are no positions.
    state.valuation.SetValuationPair(m_strCode);
    RealSubscribeHyoka(true);
}

// Asks for the latest prices once and values the marks from the reply, without waiting for a tick.
// With no marks on the chart no request is made.
void Scr3002Form::RequestValuationPrices() {
    const CPositionArray* marks = m_wndChart.GetChartPositionArray();
    if (marks == nullptr || marks->size() == 0)
        return;
    asyncRequestWith(
        MakeGetLatestPriceRequest(std::string()),
        [this](const ReplyOutcome& outcome) {
            if (!outcome.IsGood())
                return;
            // A reply may hold several prices. The chart's code and the valuation pair are read
            // when the reply arrives, not when it was asked for, so after a change of pair the
            // prices of the old one are skipped.
            std::vector<CPriceInfo> prices;
            ReplyProcessGetLatestPrice(outcome.reply, prices);
            for (const CPriceInfo& price : prices) {
                // The conversion pair's rate follows its own price notices only.
                if (price.currencyPair != m_strCode &&
                    price.currencyPair != Orders().valuation.ValuationPair())
                    continue;
                CalcHyokaSonekiKIN(price.currencyPair, price.bidStreamingPrice,
                                   price.askStreamingPrice,
                                   CalcMidPrice(price.currencyPair, price.bidStreamingPrice,
                                                price.askStreamingPrice),
                                   1);
            }
        },
        true);
}

// --- valuation
// --------------------------------------------------------------------------------------

void Scr3002Form::RealSubscribeHyoka(bool start) {
    // Existing subscriptions are dropped whether starting or stopping, so a repeated start
    // replaces them and does not double the ticks.
    OrderState& state = Orders();
    state.ticks1.reset();
    state.ticks2.reset();
    if (!state.subscribed1.empty())
        unsubscribe("price", state.subscribed1);
    if (!state.subscribed2.empty())
        unsubscribe("price", state.subscribed2);
    state.subscribed1.clear();
    state.subscribed2.clear();
    if (!start)
        return;
    // Copies of the two names, valuation pair first. The index decides below which handle and
    // which name are stored, and an empty name leaves its place unused.
    const std::string pairs[2] = {state.valuation.ValuationPair(),
                                  state.valuation.ConversionPair()};
    for (const std::string& pair : pairs) {
        if (pair.empty())
            continue;
        // A cached price values the marks at once, so they need not wait for the first tick. Here
        // the trade price is the reference rate, and a trade price that is empty, not numeric or
        // zero reads as 0.0 and is skipped.
        if (const CPriceInfo* cached = GetPriceInfo(pair)) {
            if (std::atof(cached->tradePrice.c_str()) != 0.0)
                CalcHyokaSonekiKIN(pair, cached->bidStreamingPrice, cached->askStreamingPrice,
                                   cached->tradePrice, 0);
        }
    }
    // Shared by both pairs; the tick's own pair tells the valuation which one moved. If the tick
    // has no mid price and nothing is cached for the pair, the reference is passed on empty.
    const auto onTick = [this](const PriceTick& tick) {
        std::string reference = tick.mid;
        if (reference.empty()) {
            // A notice without both prices: the cached record's mid or trade price keeps the
            // reference rate current.
            if (const CPriceInfo* cached = GetPriceInfo(tick.pair))
                reference =
                    CalcMidPrice(tick.pair, cached->bidStreamingPrice, cached->askStreamingPrice);
        }
        // A side that is missing or zero is passed as "0", so the valuation receives one spelling
        // for a price that is not there.
        CalcHyokaSonekiKIN(tick.pair, tick.bid.IsNonZero() ? tick.bid.text : "0",
                           tick.ask.IsNonZero() ? tick.ask.text : "0", reference, 1);
    };
    for (int32_t i = 0; i < 2; ++i) {
        if (pairs[i].empty())
            continue;
        // The feed first: its first use attaches it to the bridge, so the agent subscription
        // that follows delivers its notices to it.
        (i == 0 ? state.ticks1 : state.ticks2) =
            PriceFeed().Subscribe(pairs[i], PriceTopics::Quotes, onTick);
        // Each pair is held in two layers, the feed handle and this agent subscription. The name
        // stored next is what the following call will unsubscribe, so both must be recorded for
        // the same pair.
        subscribe("price", pairs[i]);
        (i == 0 ? state.subscribed1 : state.subscribed2) = pairs[i];
    }
}

// Single entry point for cached prices, ticks and the price reply. The last parameter has no name
// and no effect, though callers pass 0 for cached prices and 1 for the others.
void Scr3002Form::CalcHyokaSonekiKIN(const std::string& pair, const std::string& bid,
                                     const std::string& ask, const std::string& referenceRate,
                                     int32_t) {
    OrderState& state = Orders();
    // While no valuation pair is set there is nothing to measure against, so a price that arrives
    // between the clearing of the valuation and its next setup is ignored.
    if (MasterManager() == nullptr || state.valuation.ValuationPair().empty())
        return;
    // This is the master record of the pair that moved, which may be the conversion pair; the
    // conversion pair's own record is looked up separately and stays null while there is no
    // conversion.
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(pair);
    const std::string& conversion = state.valuation.ConversionPair();
    const tagMASTER_INFO* conversionMaster =
        conversion.empty() ? nullptr : MasterManager()->GetCurrencyInfo(conversion);
    CPositionArray* marks = m_wndChart.GetChartPositionArray();
    if (marks == nullptr)
        return;
    // Apply works on the chart's own mark array, not on a copy. Its result drives both steps
    // below: the repaint decision also weighs the contract display option, while the tooltip needs
    // just one valued mark.
    const int32_t valued =
        state.valuation.Apply(*marks, pair, bid, ask, referenceRate, master, conversionMaster);
    if (scr3002::ChartValuation::NeedsRepaint(
            valued, static_cast<uint32_t>(m_current.contract.m_nDispOption))) {
        ++state.repaints;
        m_wndChart.ChangeChartMode(0);  // the whole chart drawn again
    }
    if (valued > 0)
        m_wndChart.UpdatePositionTooltip(2);  // a shown position tip takes the new values
}

// --- the auto-scale button and the frame's place
// ---------------------------------------------------------

void Scr3002Form::AddOrderControlCreators(platform::ui::ControlFactory& factory) {
    // Must be registered before the dialog's controls are created. TakeOrderControls accepts the
    // control only if it is a CKXButton, so without this creator the button would not be found.
    factory.setCreator(kIdAutoScale,
                       [](QWidget* p, const platform::ui::DialogItem& item) -> QWidget* {
                           auto* button = new CKXButton(p);
                           button->SetWindowText(item.text);
                           return button;
                       });
}

// Meant to run once, after the controls exist. A second run would connect the click again, and one
// press would then reset the scale twice.
void Scr3002Form::TakeOrderControls() {
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        if (platform::ui::ControlIdOf(child) != kIdAutoScale)
            continue;
        if (auto* button = dynamic_cast<CKXButton*>(child)) {
            // Held as a QPointer, which turns null by itself when the button is destroyed, so
            // later uses need only a null check.
            Orders().autoScale = button;
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [this] { OnBnClickedButtonAutoScale(); });
        }
    }
}

QWidget* Scr3002Form::AutoScaleButton() const {
    return m_pOrders ? m_pOrders->autoScale.data() : nullptr;
}

// Gives up the user's Y scale: the button is hidden, the stored user scale reset, the automatic
// scale switched on and the chart redrawn with it. The button returns when the chart reports a
// user scale through kYScaleModeChanged.
void Scr3002Form::OnBnClickedButtonAutoScale() {
    if (CKXButton* button = Orders().autoScale)
        button->hide();
    m_wndChart.InitUserSetYScale(0);
    m_wndChart.SetAutoScale();
    m_wndChart.update();
}

// Gives the place of a floating chart as "right,top,left", or an empty string for a docked one. A
// frame with left 100, top 50 and right 900 yields "900,50,100"; note that the right edge comes
// first.
std::string Scr3002Form::OutboundScreenPos() const {
    const platform::ui::MdiChildFrame* frame = nullptr;
    // Climbs the parent chain and stops at the nearest child frame. The form may be nested several
    // widgets deep, so its direct parent need not be the frame.
    for (QWidget* w = parentWidget(); w != nullptr && frame == nullptr; w = w->parentWidget())
        frame = dynamic_cast<const platform::ui::MdiChildFrame*>(w);
    if (frame == nullptr || !frame->isFloating())
        return std::string();
    // An outside frame's rectangle stays on the screen.
    const platform::ui::Rect r = platform::ui::WindowRectOnScreen(frame);
    // Three 32-bit numbers take at most 11 characters each, which with two commas and the
    // terminator makes 36, so the text is not cut.
    char pos[64];
    std::snprintf(pos, sizeof pos, "%d,%d,%d", r.right, r.top, r.left);
    return pos;
}

// --- order actions
// ----------------------------------------------------------------------------------

namespace {

// Returns the manager's own order, not a copy, so the caller must not free it. An empty id and the
// "-" placeholder of an unused leg both count as not found.
COrderInfo* FindOrder(const std::string& id) {
    if (OrderInfoManager() == nullptr || id.empty() || id == "-")
        return nullptr;
    for (COrderInfo* order : OrderInfoManager()->Orders()) {
        if (order != nullptr && order->cOrderId == id)
            return order;
    }
    return nullptr;
}

// Finds the first order that names the given id as its parent. An order that names itself as
// parent is passed over, otherwise a head order could be returned as its own child.
COrderInfo* FindChild(const std::string& parentId) {
    if (OrderInfoManager() == nullptr || parentId.empty())
        return nullptr;
    for (COrderInfo* order : OrderInfoManager()->Orders()) {
        if (order != nullptr && order->parentOrderId == parentId && order->cOrderId != parentId)
            return order;
    }
    return nullptr;
}

}  // namespace

// Handles what the chart window asks for. The result is 0 when the request was dealt with or the
// user declined, -1 when there is no suitable mark or order to act on, and no value for a message
// that is not handled here.
std::optional<platform::MessageResult> Scr3002Form::OnChartOrderMessage(
    const platform::Message& message) {
    using namespace chartmsg;
    OrderState& state = Orders();
    const CPositionInfo* selected = m_wndChart.GetSelectedPosition();
    const auto box = [this](const std::string& text, int32_t style) {
        return KXMessageBox(GetParentWnd(), text, std::string(), style);
    };
    switch (message.message) {
        case kOrderCancel: {
            // Style 1 asks a question, and an answer other than 1 ends the request before anything
            // is looked up or changed.
            if (box("注文を取消します。よろしいですか？", 1) != 1)
                return 0;
            if (selected == nullptr || !selected->IsOrder() || !selected->m_pOrderInfo)
                return -1;
            const std::string method = selected->m_pOrderInfo->m_strCompositeType;
            // The three ids stand for the group in a fixed order, the leading order in a and the
            // related ones in b and c. "-" marks a place not used. The branches below bring the
            // clicked order and its relatives into that order, whichever of them was clicked.
            std::string a = selected->m_pOrderInfo->m_strOrderNo, b = "-", c = "-";
            const COrderInfo* order = FindOrder(a);
            if (order == nullptr)
                return -1;
            if (method == "1") {
                if (const COrderInfo* child = FindChild(a))
                    b = child->cOrderId;
            } else if (method == "2") {
                // The clicked order is the second of its pair, so its parent takes the first
                // place. If the parent is no longer listed, the clicked order stays in a and
                // stands alone.
                if (FindOrder(order->parentOrderId) != nullptr) {
                    b = a;
                    a = order->parentOrderId;
                }
            } else if (method == "3") {
                if (FindOrder(order->ocoOrderId) != nullptr)
                    b = order->ocoOrderId;
            } else if (method == "4") {
                // The mirror of method "3": the partner goes first. With orders 21 (method "3")
                // and 22 (method "4"), a click on either gives a = 21 and b = 22.
                if (FindOrder(order->ocoOrderId) != nullptr) {
                    b = a;
                    a = order->ocoOrderId;
                }
            } else if (method == "5") {
                if (const COrderInfo* child = FindChild(a)) {
                    // Whichever child is found first leads to the other through its partner id.
                    // The one of method "6" is put in b and its partner in c, so the result does
                    // not depend on the order of the manager's list.
                    if (child->compositeType == "6") {
                        b = child->cOrderId;
                        c = child->ocoOrderId;
                    } else {
                        c = child->cOrderId;
                        b = child->ocoOrderId;
                    }
                }
            } else if (method == "6" || method == "7") {
                // Take parent 10 with children 12 (method "6") and 13 (method "7"). A click on 12
                // sets b = 12 and c = 13; a click on 13 sets b to its partner 12 and c = 13. Both
                // end with a = 10.
                if (FindOrder(order->parentOrderId) != nullptr) {
                    b = method == "6" ? a : order->ocoOrderId;
                    c = method == "6" ? order->ocoOrderId : a;
                    a = order->parentOrderId;
                }
            }
            const COrderInfo* main = FindOrder(a);
            if (main == nullptr && b == "-" && c == "-")
                return -1;
            // The block is reused between requests, so it is emptied first; otherwise the legs of
            // an earlier, larger group could remain beside a single order.
            state.block.Clear();
            if (main != nullptr)
                SetActionOrder(state.block, *main);
            // The place for the next related order. With a main order the related ones start at
            // leg 2; without one the first of them fills the main place.
            int32_t leg = main != nullptr ? 2 : 1;
            for (const std::string& id : {b, c}) {
                if (id == "-")
                    continue;
                if (const COrderInfo* related = FindOrder(id)) {
                    if (leg == 1)
                        SetActionOrder(state.block, *related);
                    else
                        SetLeg(state.block, leg, *related);
                }
                // The place advances even when the order was not found, so with a main order c
                // stays leg 3 after a missing b. An unused "-" is skipped earlier and takes up no
                // place.
                ++leg;
            }
            // For this order type the price is shown as "-", and the numeric value is cleared with
            // it so that text and number agree.
            if (state.block.orderType == "1") {
                state.block.orderPrice = "-";
                state.block.orderPriceValue = 0.0;
            }
            // The confirm screen takes the block and the cancel mode while it opens; with the
            // confirm switched off nothing takes them, and both are withdrawn all the same (the
            // mode left behind would open the next batch receipt as a cancel).
            ScopedLinkHandOver handOver(*this, "LINK_ORDER_INFO", &state.block);
            if ((m_current.order.m_nDispOption & kHideCancelConfirm) == 0) {
                ScopedLinkText mode(*this, "CANCELORDER_CONFIRM_ACCEPT", "1");
                // Nothing is sent yet. The order stays in the block, and OnCloseDialog sends the
                // cancel when this screen closes with result 1.
                OpenDialog(CancelConfirmScreen(method), std::string(), 3, nullptr,
                           platform::ui::Point{-1, -1});
                return 0;
            }
            // With the confirm switched off the cancel goes out directly. The block still had to
            // be filled above, since SendCancel takes the method for the receipt from it.
            SendCancel(selected->m_pOrderInfo->m_strOrderNo);
            return 0;
        }
        case kOrderCorrect: {
            const std::string price = MessageText(message.lParam);
            if (selected == nullptr || !selected->IsOrder() || !selected->m_pOrderInfo)
                return -1;
            const COrderInfo* order = FindOrder(selected->m_pOrderInfo->m_strOrderNo);
            if (order == nullptr)
                return -1;
            SetActionOrder(state.block, *order);
            state.block.version = order->version;
            // For a close order the contracts it settles are added to the block. The request
            // returns its reply directly, so they are in place before the change screen opens; if
            // it fails, the user is told where there is an error and the screen opens without
            // them.
            if (order->isCloseOrder == "1")
                RequestOrderStateHistory(*order);
            // The change screen takes the block and the price while it opens; its frame takes the
            // outside place of a floating chart. None of them outlives the open call: a screen
            // that took nothing would leave the price for the next order entry and the place for
            // the next chart, which moves its frame there.
            const std::string place = OutboundScreenPos();
            // Declared outside the condition so that they live until the screen has been opened.
            // For a docked chart they stay empty and no place is handed over.
            std::optional<ScopedLinkText> screenPos, outbound;
            if (!place.empty()) {
                screenPos.emplace(*this, "SCREEN_POS", place);
                outbound.emplace(*this, "OUTBOUND_FLAG", "1");
            }
            ScopedLinkHandOver handOver(*this, "LINK_ORDER_INFO", &state.block);
            // An order of type "1" is changed by its trigger price, so the price from the chart
            // goes under the trigger key; other types receive it as the order price.
            ScopedLinkText priceItem(
                *this, order->orderType == "1" ? "LINK_ORDER_TRIGGER_PRICE" : "LINK_ORDER_PRICE",
                price);
            OpenScreen("2007", "LINK_ORDER_INFO");
            return 0;
        }
        case kOrderMarket:
        case kOrderLimit:
        case kOrderTrigger: {
            // The order entry takes the items while it opens; one that did not open (or did not
            // take them) must not leave them for the next order entry the user opens.
            const char* condition = message.message == kOrderMarket  ? "2"
                                    : message.message == kOrderLimit ? "0"
                                                                     : "1";
            ScopedLinkText pair(*this, "LINK_CURRENCY", m_strCode);
            // The side arrives as text in the first parameter, and the price, where there is one,
            // as text in the second.
            ScopedLinkText side(*this, "LINK_ORDER_BUYSELL",
                                MessageText(static_cast<platform::LParam>(message.wParam)));
            ScopedLinkText newSettle(*this, "LINK_ORDER_NEWSETTLE", "0");
            ScopedLinkText conditionItem(*this, "LINK_ORDER_CONDITION", condition);
            // A market order hands over no price. The optional is declared outside the branches so
            // that the item is still in place when the order entry opens.
            std::optional<ScopedLinkText> priceItem;
            if (message.message == kOrderLimit)
                priceItem.emplace(*this, "LINK_ORDER_PRICE", MessageText(message.lParam));
            else if (message.message == kOrderTrigger)
                priceItem.emplace(*this, "LINK_ORDER_TRIGGER_PRICE", MessageText(message.lParam));
            OpenScreen("2001", std::string());
            return 0;
        }
        case kPositionSettle: {
            // Only a position mark with a quantity that can still be ordered may be settled.
            if (selected == nullptr || selected->IsOrder() || selected->GetPossibleQuantity() <= 0)
                return -1;
            const std::string screen = MessageText(static_cast<platform::LParam>(message.wParam));
            const std::string price = MessageText(message.lParam);
            // Declared before the hand-over that points to it. Locals are destroyed in reverse
            // order, so the hand-over is withdrawn before the positions it refers to are gone.
            CLinkPositionInfo link;
            if (PositionManager() != nullptr) {
                PositionSet set = PositionManager()->GetPositionData(m_strCode);
                for (auto& p : set.positions) {
                    // A mark may stand for several contracts. Taken are those that still have an
                    // orderable quantity and match the position in both number and sub number.
                    const bool chosen =
                        std::any_of(selected->m_arrContractInfo.begin(),
                                    selected->m_arrContractInfo.end(), [&](const auto& r) {
                                        return r->m_nPossibleQuantity > 0 &&
                                               r->m_strPositionNo == p->cContractId &&
                                               r->m_strSubNo == p->cSubNo;
                                    });
                    // The position is moved out of the local set, so link becomes its owner and
                    // frees it when this case ends.
                    if (chosen)
                        link.positions.push_back(std::move(p));
                }
            }
            // The opened screen copies the positions and takes the price while it opens; a
            // screen that takes none (one open already, one refused, one that does not read
            // them) must not leave them for the next screen, gone or stale.
            ScopedLinkHandOver handOver(*this, "LINK_POSITION_INFO", &link);
            ScopedLinkText priceItem(*this, "LINK_ORDER_PRICE", price);
            // Without a price the message names the screen to open. With one, the screen chosen in
            // the contract settings is opened instead, with condition "0", the same code the limit
            // order uses above.
            if (price.empty()) {
                OpenScreen(screen, std::string());
            } else {
                ScopedLinkText conditionItem(*this, "LINK_ORDER_CONDITION", "0");
                OpenScreen(std::to_string(m_current.contract.m_nOpenScreen), std::string());
            }
            return 0;
        }
        // The new option is only stored here. It takes effect when next read, for instance at the
        // next valuation for contracts, or the next cancel or its reply for orders.
        case kLineDisplayChanged:
            if (message.wParam == 1)
                m_current.order.m_nDispOption = static_cast<int32_t>(message.lParam);
            else
                m_current.contract.m_nDispOption = static_cast<int32_t>(message.lParam);
            return 0;
        case kYScaleModeChanged:
            // The button offers the way back to the automatic scale while the user's holds.
            if (CKXButton* button = state.autoScale)
                button->setVisible(message.lParam == 0);
            return 0;
        case kOpenOrderScreen: {
            ScopedLinkText pair(*this, "LINK_CURRENCY", m_strCode);
            OpenScreen(MessageText(static_cast<platform::LParam>(message.wParam)), std::string());
            return 0;
        }
        case kOrderCancelAll: {
            if (box(m_strCode + "の全注文を取消します。よろしいですか？", 1) != 1)
                return 0;
            // From here until the view is refilled below, the pointers in cancelAllView are stale,
            // so nothing in between may read them.
            state.cancelAll.clear();
            if (OrderInfoManager() != nullptr) {
                COrderInfoManager::OrderList copies;
                OrderInfoManager()->GetAllOrderInfoData(copies);
                for (COrderInfo* raw : copies) {
                    // Each copy is owned from the start, so those that do not belong on this chart
                    // are freed on the way.
                    std::unique_ptr<COrderInfo> order(raw);
                    if (!order || !scr3002::IsChartOrder(*order, m_strCode))
                        continue;
                    // The price is blanked in the form's copy, which leaves the manager's order as
                    // it was.
                    if (order->orderType == "1") {
                        order->orderPrice = "-";
                        order->orderPriceValue = 0.0;
                    }
                    state.cancelAll.push_back(std::move(order));
                }
            }
            state.cancelAllView.clear();
            for (const auto& order : state.cancelAll)
                state.cancelAllView.push_back(order.get());
            ScopedLinkHandOver handOver(*this, "LINK_ALL_ORDER_INFO", &state.cancelAllView);
            if ((m_current.order.m_nDispOption & kHideCancelConfirm) == 0) {
                ScopedLinkText mode(*this, "CANCELORDER_CONFIRM_ACCEPT", "1");
                // The list stays in the state while the screen is open, and RequestCancelOrderAll
                // sends from that same list once the screen closes with result 1.
                OpenDialog("2032", std::string(), 3, nullptr, platform::ui::Point{-1, -1});
                return 0;
            }
            RequestCancelOrderAll();
            return 0;
        }
        default:
            // No value, as opposed to 0, tells the caller that the message is still to be handled.
            return std::nullopt;
    }
}

// Fetches the contracts behind a close order and appends them to the block as close conditions. On
// a failed call, a bad status or a missing list it returns early and the block gains nothing.
void Scr3002Form::RequestOrderStateHistory(const COrderInfo& order) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->header().setMessageTypeId(kHistoryPath3002);
    message->setFieldValue("COrderId", order.cOrderId);
    kxl::ErrorInfo error;
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply = request(message, &error, true, false);
    const auto box = [this](const std::string& text) {
        KXMessageBox(GetParentWnd(), text, std::string(), 0);
    };
    if (!reply) {
        // A missing reply without an error code ends quietly; a message is shown only when there
        // is an error to report.
        if (error.getErrorCode() != 0)
            box(error.getErrorMessage());
        return;
    }
    std::string status, code, text;
    GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, text, std::string());
    if (status != "OK") {
        box(ReplyErrorText(code, text));
        return;
    }
    const kxl::ListData* contracts = ReplyListOf(*reply, "contractList");
    if (contracts == nullptr)
        return;
    ForEachReplyRecord(*contracts, [&](const kxl::RecordData& row) {
        auto condition = std::make_unique<CClosePositionCondition>();
        const tagMASTER_INFO* master =
            MasterManager()->GetCurrencyInfoByName(GetStringValue(row, "productName", true));
        // A product the master does not know leaves the pair and the price format empty; the row
        // is still added, with its contract id and texts.
        const std::string pair = master ? master->currencyPair : std::string();
        const std::string format = master ? MasterManager()->GetPriceFormat(pair) : "";
        condition->contractId = GetStringValue(row, "fxEContractPK", true);
        condition->conditionText4 = GetStringValue(row, "executionDateTime", true);
        condition->conditionText5 = GetStringValue(row, "buySellType", true);
        // The three amounts are converted to lots of the row's own pair, so they can be compared
        // with one another.
        condition->conditionLimit1 = LotsOf(pair, GetStringValue(row, "initialAmount", true));
        condition->conditionLimit2 = LotsOf(pair, GetStringValue(row, "settledAmount", true));
        condition->conditionValue2 = LotsOf(pair, GetStringValue(row, "possibleOrderAmount", true));
        condition->conditionText6 =
            toViewPrice(format, GetStringValue(row, "executionPrice", false), false);
        // "-" stands for no price. The number is then left as the new condition had it and is not
        // parsed from the dash.
        if (condition->conditionText6 != "-")
            condition->conditionPrice = std::atof(condition->conditionText6.c_str());
        Orders().block.closeConditions.push_back(std::move(condition));
    });
}

void Scr3002Form::SendCancel(const std::string& orderId) {
    // The order is looked up again by id, since it may have left the manager's list while the
    // confirm screen was open. In that case nothing is sent.
    COrderInfo* order = FindOrder(orderId);
    if (order == nullptr)
        return;
    std::vector<COrderInfo*> orders = {order};
    // The reply's receipt follows the method of the block this cancel filled.
    const std::string method = Orders().block.compositeType;
    // Copied now, like the method above, because the order belongs to the manager and may be gone
    // or replaced by the time the reply arrives.
    const bool settle = order->isCloseOrder == "1";
    SubmitCancel(orders, [this, method, settle](const ReplyOutcome& outcome) {
        if (!outcome.IsGood())
            return;
        // Positions are asked for again only after the cancel of a close order. This comes before
        // the receipt check, so they are refreshed with the receipt switched off too.
        if (settle && PositionManager() != nullptr)
            PositionManager()->RequestPositionInfo(true, "0", nullptr);
        if ((m_current.order.m_nDispOption & kHideReceipt) != 0)
            return;
        // The receipt reads only its buttons' kind, so no cancel mode is stored for it: one held
        // while the receipt is open would be taken by a batch receipt opened meanwhile.
        ScopedLinkText buttons(*this, "ORDER_RECEPTYON_BTN_TYPE", "3");
        OpenDialog(CancelReceiptScreen(method), std::string(), 3, nullptr,
                   platform::ui::Point{-1, -1});
    });
}

// Sends one cancel request for the orders chosen from the prepared list, so cancelAll must have
// been filled by kOrderCancelAll first.
void Scr3002Form::RequestCancelOrderAll() {
    OrderState& state = Orders();
    // Built in step with cancelAll, so an index that SelectCancelAll returns for the view names
    // the same order in the owned list.
    std::vector<const COrderInfo*> view;
    for (const auto& order : state.cancelAll)
        view.push_back(order.get());
    std::vector<COrderInfo*> orders;
    bool settle = false;
    for (std::size_t i : scr3002::SelectCancelAll(view)) {
        orders.push_back(state.cancelAll[i].get());
        // One close order among those sent is enough to have the positions fetched again after the
        // reply.
        settle = settle || state.cancelAll[i]->isCloseOrder == "1";
    }
    SubmitCancel(orders, [this, settle](const ReplyOutcome& outcome) {
        if (!outcome.IsGood())
            return;
        OrderState& s = Orders();
        std::vector<std::string> ids;
        // Order ids may come as a list, as a single field, or both; they are gathered into one
        // list before the copies are marked.
        if (const kxl::ListData* list = ReplyListOf(*outcome.reply, "orderIdList"))
            ForEachReplyRecord(*list, [&](const kxl::RecordData& row) {
                ids.push_back(GetStringValue(row, "orderId", true));
            });
        const std::string single = GetStringValue(outcome.reply, "ChumonUketsukeNO", true);
        if (!single.empty())
            ids.push_back(single);
        std::vector<COrderInfo*> copies;
        for (const auto& order : s.cancelAll)
            copies.push_back(order.get());
        // The whole list is passed, not just the orders that were sent, so the receipt can show
        // orders outside the reply as well.
        scr3002::MarkCancelAllReply(copies, ids, std::string());
        if (OrderInfoManager() != nullptr)
            OrderInfoManager()->RequestOrderInfo(true, "0", nullptr);
        if (PositionManager() != nullptr) {
            if (settle)
                PositionManager()->RequestPositionInfo(true, "0", nullptr);
            // Margin data is asked for after each good reply, while positions depend on a close
            // order being among those sent. Both come before the receipt check and so do not
            // depend on it.
            PositionManager()->RequestMarginInfoData(true);
        }
        if ((m_current.order.m_nDispOption & kHideReceipt) != 0)
            return;
        ScopedLinkText buttons(*this, "ORDER_RECEPTYON_BTN_TYPE", "3");
        OpenDialog("2033", std::string(), 3, nullptr, platform::ui::Point{-1, -1});
    });
}

// Common path of single and batch cancels. It counts the request, sends it, and on the reply first
// ends the wait, then runs the caller's step, then reports a failure. The caller's step also runs
// for a bad reply, so it must check the outcome itself.
void Scr3002Form::SubmitCancel(const std::vector<COrderInfo*>& orders,
                               std::function<void(const ReplyOutcome&)> then) {
    OrderState& state = Orders();
    // Counted before sending, so a reply that came during the send call would find its request
    // counted. If the request cannot be sent the count is taken back: 0 becomes 1, then 0 again.
    ++state.pendingCancels;
    std::weak_ptr<OrderState> alive = m_pOrders;
    const OrderSubmitResult sent = SubmitCancelOrderRequest_Imp(
        this, &orders, nullptr,
        OrderReplyRoute([this, alive, then = std::move(then)](const ReplyOutcome& outcome) {
            // Checked before anything else because the callback also holds a plain pointer to the
            // form. When the state is gone the reply is dropped without using that pointer.
            const std::shared_ptr<OrderState> s = alive.lock();
            if (!s)
                return;
            // Every reply ends this request's wait, with or without a status.
            s->pendingCancels = std::max(0, s->pendingCancels - 1);
            then(outcome);
            if (outcome.IsGood())
                return;
            ReplyFailureScreen screen;
            screen.errorText = [](const std::string& key) {
                return MasterManager()->GetErrorMessage(key);
            };
            screen.box = [this](const std::string& text) {
                KXMessageBox(GetParentWnd(), text, std::string(), 0);
            };
            HandleReplyFailure(outcome, screen);
        }),
        std::string());
    // A request that was not sent ends here, with the count restored and the reason shown to the
    // user.
    if (!sent.sent) {
        --state.pendingCancels;
        KXMessageBox(GetParentWnd(), sent.error, std::string(), 0);
    }
}

// Continues what OnChartOrderMessage began. Result 1 from a confirm screen sends the prepared
// cancel; other results from it send nothing, and the prepared order or list stays until the next
// request refills it.
void Scr3002Form::OnCloseDialog(const std::string& screenNo, int32_t result) {
    if (result == 1) {
        if (screenNo == "2020" || screenNo == "2022" || screenNo == "2024" || screenNo == "2026")
            SendCancel(Orders().block.cOrderId);
        else if (screenNo == "2032")
            RequestCancelOrderAll();
        // Result 1 ends here for other screens too, so a receipt closed with 1 opens nothing.
        return;
    }
    static const char* const kReceipts[] = {"2021", "2023", "2025", "2027", "2033"};
    const bool receipt =
        std::find(std::begin(kReceipts), std::end(kReceipts), screenNo) != std::end(kReceipts);
    // The result doubles as the number of the screen to go to: a receipt closed with 3003
    // activates screen "3003".
    if (receipt && (result == 3003 || result == 3005))
        ActiveScreen(std::to_string(result), std::string());
}

// Passes the login's netting setting on to the chart as 1 or 0. Without a login manager the chart
// keeps the setting it has.
void Scr3002Form::OnChangeAutoNetting() {
    if (LoginInfoManager() != nullptr)
        m_wndChart.SetAutoTrader(LoginInfoManager()->IsOrderAutoNetting() ? 1 : 0);
}
