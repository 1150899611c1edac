/*
 * Shows the position totals of the rate panel's currency pair in a grid and turns its three
 * buttons into close orders and a netting request. Positions arrive as copies on a link event, are
 * revalued on quote ticks and written to the cells; the side lists of m_PositionSum point into
 * m_PositionList, so the two must change together. A close that meets working settle orders runs
 * in stages over several callbacks: cancel, reply and notice in either order, reload, then build
 * and send. Member flags carry it from stage to stage. Replies share HandleFailure, and CreateForm
 * must come before the other calls that touch the controls.
 */
#include "CPositionForm.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/popup/OrderLogText.h"
#include "KXBizManager/popup/OrderMsgPopup.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/positions/ContractNettingRequest.h"
#include "KXBizManager/positions/PositionSettlement.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXBizManager/startup/InitRetry.h"
#include "KXBizManager/submit/OrderSubmit.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "PositionSumGrid.h"
#include "QuickOrderMath.h"
#include "RatePanelReplies.h"
#include "platform/ui/MessageBoxLayout.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/VodavoZever.h"

namespace {

// ShowError opens no box for this code. A log line written by the refusal callback still appears,
// because that callback runs before ShowError.
constexpr const char* kSilentErrorCode = "BTM-00000007";
constexpr const char* kCancelBeforeClose = "注文中の指値注文を取り消して、決済注文を実行しますか？";
// Used as a printf format by TellWhatStaysOpen, so it must keep exactly one %d, which takes the
// lots left open.
constexpr const char* kLeftOpenText =
    "決済注文中の建玉%d枚は決済されずに残ります。\n注文一覧をご確認ください。";
// Registering and removing both walk this list, while onNoticeMessage compares the two names
// itself. A type added here is dropped there until that test knows it too.
constexpr const char* kNoticeTypes2006[] = {"execution", "order"};

// The longest value, -9223372036854775808, takes 20 characters and a terminator, so 32 bytes are
// enough for the whole range.
std::string Int64Text(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
}

}  // namespace

CPositionForm::CPositionForm() {
    m_CloseOrder.ClearAll();
}

// The settle order lists hold raw pointers that the form owns, so their orders have to be deleted
// here; clearing the vectors alone would leak them.
CPositionForm::~CPositionForm() {
    OnDestroy();
    ClearSettleOrderLists();
    ClearPositionList();
    m_Netting.ClearItem();
}

// Keeps the address of the host, which therefore has to outlive the form. When the window cannot
// be created it returns false and no grid or button exists.
bool CPositionForm::CreateForm(RatePanelHost& ratePanel) {
    m_pRatePanel = &ratePanel;
    if (!Create(ratePanel.PanelWindow(), platform::ui::Rect{0, 0, kDesignWidth, kDesignHeight}))
        return false;
    CreateControls();
    return true;
}

void CPositionForm::CreateControls() {
    m_pGrid = new CKXGrid(this);
    platform::ui::SetControlId(m_pGrid, IDC_GRID);
    // The valuation row changes with every price notice: painted once per frame.
    m_pGrid->setRedrawByFrame(true);
    m_pGrid->setGeometry(1, 2, 270, 144);
    // The buttons lie on the lower edge of the grid: they span y 125 to 145, while the grid
    // reaches from 2 to 146. A width of 88 at x 1, 91 and 181 leaves a gap of 2 between
    // neighbours.
    const auto button = [this](int32_t id, int32_t x) {
        auto* b = new CKXButton(this);
        platform::ui::SetControlId(b, id);
        b->setGeometry(x, 125, 88, 20);
        return b;
    };
    m_pCloseSell = button(IDC_CLOSE_SELL, 1);
    m_pCloseSell->SetWindowText("建玉決済");
    m_pNetting = button(IDC_NETTING, 91);
    m_pNetting->SetWindowText("建玉整理");
    m_pCloseBuy = button(IDC_CLOSE_BUY, 181);
    m_pCloseBuy->SetWindowText("建玉決済");
    // Passing the form as context makes Qt drop the connection when the form is destroyed, so the
    // lambda cannot run on a dead object.
    QObject::connect(m_pCloseSell, &QAbstractButton::clicked, this, [this] { OnClickCloseSell(); });
    QObject::connect(m_pNetting, &QAbstractButton::clicked, this, [this] { OnClickNetting(); });
    QObject::connect(m_pCloseBuy, &QAbstractButton::clicked, this, [this] { OnClickCloseBuy(); });
}

void CPositionForm::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    // The last two values of each row equal the x and y given to setGeometry in CreateControls; a
    // control that is moved needs both places changed.
    static const CColorInfo kColors[] = {
        {IDC_CLOSE_SELL, 1, 21, -1, -1, 1, 125},
        {IDC_NETTING, 1, 21, -1, -1, 91, 125},
        {IDC_CLOSE_BUY, 1, 21, -1, -1, 181, 125},
        {IDC_GRID, 1, -1, -1, -1, 1, 2},
    };
    SetControlInfo(kColors, static_cast<int32_t>(std::size(kColors)), nullptr, 0, nullptr, 0, true);
    for (CKXButton* b : {m_pCloseSell, m_pNetting, m_pCloseBuy}) {
        b->SetImageFile(100, 101, -1, -1);
        b->SetFlatStyle(CKXButton::kNoBorder);
        b->SetTextHotColorIndex(23);
    }
    m_pGrid->Initialize(1, false, std::string());
    position_sum_grid::BuildTable(*m_pGrid);
    m_pGrid->SetBackColorIdx(GetBackgroundColorIndex());
    // The grid only displays, so it takes no input. The buttons were created as children of the
    // form, not of the grid, and so are not disabled along with it.
    m_pGrid->setEnabled(false);
    m_pGrid->m_bRedrawChildren = 1;
    m_pGrid->m_arrChildWnd = {m_pCloseSell, m_pNetting, m_pCloseBuy};
    LayButtonsOverGrid();
    OnChangeAutoNetting();
    SubscribeLinkItem(kLinkPositionInfoReal);
    SubscribeLinkItem(kLinkExecutionHisReal);
    // The flag keeps a second call from registering the handlers twice. Without an agent it stays
    // false, so a later call can still register them.
    if (kxl::VodavoZever* agent = Agent(); agent && !m_bNoticesRegistered) {
        for (const char* type : kNoticeTypes2006)
            agent->addMessageHandler(type, "*", this);
        m_bNoticesRegistered = true;
    }
}

void CPositionForm::LayButtonsOverGrid() {
    if (m_pGrid)
        position_sum_grid::LayButtonsOver(*m_pGrid, {m_pCloseSell, m_pNetting, m_pCloseBuy});
}

// The buttons are placed from the grid, so they are laid out again only after the base class has
// dealt with the font.
void CPositionForm::ChangeFont(int32_t entry, bool scale) {
    CKXFormView::ChangeFont(entry, scale);
    LayButtonsOverGrid();
}

void CPositionForm::ChangeTheme(int32_t theme) {
    CKXFormView::ChangeTheme(theme);
    for (CKXButton* b : {m_pCloseSell, m_pNetting, m_pCloseBuy})
        b->SetTextHotColorIndex(23, theme);
    if (m_pGrid)
        m_pGrid->ApplyGridTableInfo(true);
}

void CPositionForm::OnChangeAutoNetting() {
    // With auto-netting the positions are settled by new orders: the three buttons stay off.
    EnableButtons(!LoginInfoManager()->IsOrderAutoNetting());
}

void CPositionForm::EnableButtons(bool enable) {
    // Auto-netting overrides the caller: EnableButtons(true) still leaves the buttons off. The
    // setting is read on each call, so callers need not check it themselves.
    const bool on = enable && !LoginInfoManager()->IsOrderAutoNetting();
    for (CKXButton* b : {m_pCloseSell, m_pNetting, m_pCloseBuy}) {
        if (b)
            b->setEnabled(on);
    }
}

// True only when all three buttons are on. Unlike EnableButtons it does not test the pointers, so
// the controls must already exist.
bool CPositionForm::ButtonsEnabled() const {
    return m_pCloseSell->isEnabled() && m_pNetting->isEnabled() && m_pCloseBuy->isEnabled();
}

void CPositionForm::RemoveVodavoZeverInfo() {
    if (kxl::VodavoZever* agent = Agent(); agent && m_bNoticesRegistered) {
        for (const char* type : kNoticeTypes2006)
            agent->removeMessageHandler(type, "*", this);
    }
    // Cleared even when no agent was there to remove from, so that a later OnInitialUpdate
    // registers again.
    m_bNoticesRegistered = false;
    UnsubscribeLinkItem(kLinkPositionInfoReal);
    UnsubscribeLinkItem(kLinkExecutionHisReal);
    CKXFormView::RemoveVodavoZeverInfo();
}

// --- positions -----------------------------------------------------------------------------------

void CPositionForm::ClearPositionList() {
    // ClearPositionList, LoadFromManager and AppendPosition all call this before they change the
    // list; any new method that changes it should do the same.
    PositionsChanged();
    m_PositionSum.Clear();  // its side lists point into the list
    m_PositionList.clear();
}

// Appends to the list but replaces the totals, so the caller clears the list first, as
// OnLinkDataEvent does. Otherwise old positions would stay in the list without being part of the
// sum. An empty pair changes nothing.
void CPositionForm::LoadFromManager(const std::string& currencyPair) {
    if (currencyPair.empty())
        return;
    PositionsChanged();
    PositionSet copies = PositionManager()->GetPositionData(currencyPair);
    if (const CPositionSumData* sum = copies.FindSum(currencyPair))
        m_PositionSum = *sum;  // its lists point at the copies the form takes below
    else
        m_PositionSum.Clear();
    // Only the owning pointer moves, not the position behind it. The addresses that the sum's side
    // lists hold therefore stay valid after the copies set has gone.
    for (auto& position : copies.positions)
        m_PositionList.push_back(std::move(position));
    PositionManager()->GetYakuJyoHistorySum(currencyPair, m_ExecutionSum);
}

// Rows and columns count from 1 in this form and from 0 in the grid: row 4, column 3 reads cell
// (3, 2). Passing 0 would wrap round to a huge unsigned index.
std::string CPositionForm::CellText(int32_t row, int32_t col) const {
    return m_pGrid->GetCellValue(static_cast<uint32_t>(row - 1), static_cast<uint32_t>(col - 1));
}

void CPositionForm::SetCell(int32_t row, int32_t col, const std::string& text, bool blink) {
    m_pGrid->SetCellValue(static_cast<uint32_t>(row - 1), static_cast<uint32_t>(col - 1), text,
                          blink);
}

void CPositionForm::OnLinkDataEvent(const std::string& key, void* /*data*/) {
    OnLinkDataEvent(key);
}

// A position event rebuilds the list, revalues it at the latest known prices and only then draws,
// so the cells show current valuations. With no price yet, the manager's own figures are shown. An
// execution event refreshes row 5 alone.
void CPositionForm::OnLinkDataEvent(const std::string& key) {
    if (!m_pRatePanel)
        return;
    const std::string& pair = m_pRatePanel->GetCurrencyPair();
    if (key == kLinkPositionInfoReal) {
        ClearPositionList();
        LoadFromManager(pair);
        if (const CPriceInfo* price = GetPriceInfo(pair)) {
            CalcPositionHyokaSoneki(
                pair, price->bidStreamingPrice, price->askStreamingPrice,
                CalcMidPrice(pair, price->bidStreamingPrice, price->askStreamingPrice));
        }
        DispPositionSum(false);
        // Has to follow the load: a close that waits for this reload is built from the positions
        // that have just come in.
        if (m_bAwaitingReload)
            CompleteAwaitedReload();
    } else if (key == kLinkExecutionHisReal) {
        PositionManager()->GetYakuJyoHistorySum(pair, m_ExecutionSum);
        DispExecutionRow();
        m_pGrid->RedrawCell(0, 0, 5, 2);
    }
}

// The count decides, not the amount: executions that add up to zero show "0", and a side without
// executions shows "-". Column 3 is the buy side and column 1 the sell side.
void CPositionForm::DispExecutionRow() {
    SetCell(5, 3, m_ExecutionSum.buyCount >= 1 ? Int64Text(m_ExecutionSum.buySettlePl) : "-",
            false);
    SetCell(5, 1, m_ExecutionSum.sellCount >= 1 ? Int64Text(m_ExecutionSum.sellSettlePl) : "-",
            false);
}

void CPositionForm::DispPositionSum(bool withExecutions) {
    const std::string pair = m_pRatePanel ? m_pRatePanel->GetCurrencyPair() : std::string();
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(pair);
    const int32_t decimals = master ? master->priceDecimals : kUnknownProductDecimals;
    const CPositionSumData& s = m_PositionSum;
    // Fills one side's column: quantity in row 2, average price in row 3, valuation in row 4 and
    // swap in row 6. Row 5 belongs to DispExecutionRow, which is why the dashes for an empty side
    // skip it.
    const auto side = [&](int32_t col, int32_t qty, int64_t sum, int64_t pl, int64_t swap) {
        if (qty < 1) {
            for (int32_t row : {2, 3, 4, 6})
                SetCell(row, col, "-", false);
            return;
        }
        SetCell(2, col, std::to_string(qty), false);
        SetCell(3, col, GetDispYakujoAVGKIN(pair, sum, qty, decimals), false);
        SetCell(4, col, Int64Text(pl), false);
        SetCell(6, col, Int64Text(swap), false);
    };
    side(3, s.buyAmount, s.buyAmountPriceSum, s.buySpotPl, s.buySwapInterest);
    side(1, s.sellAmount, s.sellAmountPriceSum, s.sellSpotPl, s.sellSwapInterest);
    if (withExecutions)
        DispExecutionRow();
    m_pGrid->RedrawCell(0, 0, 5, 2);
    for (CKXButton* b : {m_pCloseSell, m_pNetting, m_pCloseBuy})
        b->update();
}

void CPositionForm::WriteValuationRow() {
    // Every price notice comes here: a valuation that did not move is not written again, so
    // its cell is neither repainted nor highlighted.
    const auto write = [this](int32_t col, int64_t value) {
        const std::string text = Int64Text(value);
        if (text != CellText(4, col))
            SetCell(4, col, text, true);
    };
    // A side without positions is left alone, so the "-" from DispPositionSum stays instead of
    // being replaced by a number on the next tick.
    if (!m_PositionSum.buyPositions.empty())
        write(3, m_PositionSum.buySpotPl);
    if (!m_PositionSum.sellPositions.empty())
        write(1, m_PositionSum.sellSpotPl);
}

void CPositionForm::CalcPositionHyokaSoneki(const std::string& currencyPair, const std::string& bid,
                                            const std::string& ask, const std::string& mid) {
    // Revalue works on the totals themselves, and its result tells whether row 4 needs another
    // look. Ticks and reloads both come through here.
    if (m_valuation.Revalue(m_PositionSum, currencyPair, bid, ask, mid))
        WriteValuationRow();
}

// --- notices ------------------------------------------------------------------------------------

namespace {

// The notice that ends the cancel before a close: a done cancel comes as "CANCEL_ORDER_REQUEST"
// (the name in the main window's notice table) or as "CANCEL_ORDER_ACCEPTED"; either completes it.
bool IsCancelDoneNotice(const std::string& kind) {
    return kind == "CANCEL_ORDER_REQUEST" || kind == "CANCEL_ORDER_ACCEPTED";
}

}  // namespace

bool CPositionForm::IsOneOfTheCancelledOrders(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) const {
    // Other cancels of the pair (an OCO partner, an expiry) carry the same kind: only a notice of
    // an order this panel cancelled completes its cancel. A notice without an order number is
    // taken as the panel's.
    const std::string orderId = GetStringValue(notice, "orderId", true);
    return orderId.empty() ||
           std::any_of(m_CancelOrders.begin(), m_CancelOrders.end(),
                       [&](const COrderInfo* order) { return order->cOrderId == orderId; });
}

std::string CPositionForm::PairOfProduct(const std::string& productId) const {
    if (const tagMASTER_INFO* product = MasterManager()->GetProductInfo(productId))
        return product->currencyPair;
    // For an unknown product the pair is taken as what follows the first five characters:
    // "ABCD_USD/JPY" gives "USD/JPY". The size test matters because substr throws when the start
    // lies beyond the end; five characters or fewer give an empty pair.
    return productId.size() > 5 ? productId.substr(5) : std::string();
}

void CPositionForm::OnQuoteTick(const PriceTick& tick) {
    CalcPositionHyokaSoneki(tick.pair, tick.bid.text, tick.ask.text,
                            CalcMidPrice(tick.pair, tick.bid.text, tick.ask.text));
}

void CPositionForm::onNoticeMessage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) {
    if (!notice || !m_pRatePanel)
        return;
    const std::string type = notice->header().getMessageTypeId();
    if (type != "execution" && type != "order")
        return;
    // The push channel puts the event's kind in the notice's header; the body is the order.
    const std::string kind = GetStringValue(notice->header(), "notificationType", true);
    const std::string productId = GetStringValue(notice, "productId", true);
    // The product id is tested for emptiness as well, since an empty id gives an empty pair, which
    // would match a panel that has no pair yet.
    if (PairOfProduct(productId) != m_pRatePanel->GetCurrencyPair() || productId.empty())
        return;
    if (kind == "EXECUTION") {
        // The position manager reloads on the same notice; the buttons wait for it.
        m_pRatePanel->EnableOrderButtons(false);
        m_bAwaitingReload = true;
    } else if (kind == "CREATE_ORDER_REJECTED") {
        m_pRatePanel->EnableOrderButtons(true);
    } else if (IsCancelDoneNotice(kind) && IsOneOfTheCancelledOrders(notice)) {
        // The reply and the notice of a cancel can come in either order. After the reply, this
        // notice starts the reload; before it, the notice is only remembered and OnCancelOutcome
        // starts the reload. Once the wait flag is cleared, further notices of the same cancel do
        // nothing here.
        if (m_bWaitCancelAccepted) {
            m_bWaitCancelAccepted = false;
            ReloadBeforeClose();
        } else if (m_bCancelPending) {
            // The notice overtook the cancel's reply: the reply goes on at once.
            m_bCancelAcceptedEarly = true;
        }
    }
}

// --- reloads ------------------------------------------------------------------------------------

void CPositionForm::ReloadBeforeClose() {
    // Both flags are set before the manager is called, so they are in place whenever the link
    // event of the reload arrives.
    m_bAwaitingReload = true;
    m_bCloseAfterReload = true;
    // A reload under way restarts, so the one that comes in was asked for after the cancel.
    PositionManager()->OnPositionsChanged();
}

void CPositionForm::CompleteAwaitedReload() {
    m_bAwaitingReload = false;
    bool closeSent = false;
    bool closeBuilt = false;
    // Reads and clears the flag in one step, so a later reload cannot send the close again. A
    // reload that merely follows an execution finds it false and goes straight on to the buttons.
    if (std::exchange(m_bCloseAfterReload, false) && !m_CancelOrders.empty()) {
        // spareText3 holds the result of the cancel for each order: empty while there is none,
        // "成功" or "失敗" once OnCancelOutcome has written it. A single order without success stops
        // the close, because its lots may still be held.
        const bool allCancelled =
            std::all_of(m_CancelOrders.begin(), m_CancelOrders.end(),
                        [](const COrderInfo* o) { return !o->spareText3.empty(); });
        const bool cancelSucceeded =
            std::all_of(m_CancelOrders.begin(), m_CancelOrders.end(),
                        [](const COrderInfo* o) { return o->spareText3 == "成功"; });
        if (allCancelled && cancelSucceeded &&
            (m_nCloseKind == kCloseSell || m_nCloseKind == kCloseBuy)) {
            closeBuilt = true;
            // A total of 0 means that nothing can be closed, so no order goes out and the buttons
            // come back below.
            closeSent = BuildCloseOrder(m_nCloseKind) > 0;
        }
        // The cancelled orders have served their purpose. Once the list is empty, only a cancel
        // notice without an order number still counts as the panel's own.
        ClearSettleOrderLists();
        if (closeSent)
            SendClose();
    }
    // A close that just left keeps the buttons off until its own execution comes back.
    if (!m_pRatePanel->IsBoardHosted() && !closeSent)
        m_pRatePanel->EnableOrderButtons(true);
    // Comes last because the message box waits for the user, and by then the close has been sent
    // and the buttons are set. It depends on the close having been built, not sent, so the user is
    // also told when no lot could be closed.
    if (closeBuilt)
        TellWhatStaysOpen();
}

// Takes ownership of one position and adds it to the running totals of its side. Side "3" counts
// as buy and everything else as sell.
void CPositionForm::AppendPosition(std::unique_ptr<CPositionData> position) {
    PositionsChanged();
    CPositionSumData& s = m_PositionSum;
    // The raw pointer stays good when the list grows, since growth moves the owning pointers and
    // not the positions. The side lists rely on this.
    CPositionData* p = m_PositionList.emplace_back(std::move(position)).get();
    // Each added position overwrites the pair, quote currency and conversion price of the whole
    // sum, so the list must hold positions of one pair only.
    s.currencyPair = p->currencyPair;
    s.quoteCurrency = p->quoteCurrency;
    s.conversionPriceToBaseCurrency = p->conversionPriceToBaseCurrency;
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(p->currencyPair);
    const int32_t d = master ? master->priceDecimals : kUnknownProductDecimals;
    // Lots times the scaled price, summed per side; DispPositionSum derives the average from that
    // sum and the quantity. The cast makes the product 64 bits wide before it is formed.
    const int64_t value =
        static_cast<int64_t>(p->noSettledAmount) * QuickPriceToScaled(p->executionPrice, d);
    if (p->buySellType == "3") {
        s.buyAmount += p->noSettledAmount;
        s.buyPossibleAmount += p->possibleOrderAmount;
        s.buyAmountPriceSum += value;
        s.buySpotPl += p->baseSpotPl;
        s.buySwapInterest += p->baseSwapInterest;
        s.buyPositions.push_back(p);
    } else {
        s.sellAmount += p->noSettledAmount;
        s.sellPossibleAmount += p->possibleOrderAmount;
        s.sellAmountPriceSum += value;
        s.sellSpotPl += p->baseSpotPl;
        s.sellSwapInterest += p->baseSwapInterest;
        s.sellPositions.push_back(p);
    }
}

// --- close and netting ---------------------------------------------------------------------------

void CPositionForm::ClearSettleOrderLists() {
    // The orders in both lists belong to the form. Clearing after the delete leaves no dangling
    // pointers, so the method can be called again at any time, as CloseSide and the destructor do.
    for (auto* list : {&m_CancelOrders, &m_OtherSettleOrders}) {
        for (COrderInfo* order : *list)
            delete order;
        list->clear();
    }
}

QWidget* CPositionForm::MessageOwner() const {
    if (!m_pRatePanel)
        return nullptr;
    QWidget* owner = m_pRatePanel->PanelFrame();
    return owner ? owner : m_pRatePanel->PanelWindow();
}

void CPositionForm::OnClickCloseSell() {
    // Sell positions are closed by buying, so the working settle orders to look for are those of
    // side "3", the same side that BuildCloseOrder gives the new order.
    CloseSide(kCloseSell, "3");
}

void CPositionForm::OnClickCloseBuy() {
    CloseSide(kCloseBuy, "1");
}

// Starts the close of one side. Without working settle orders it is built and sent at once;
// otherwise the user is asked, the cancel goes out, and the close itself is sent much later from
// CompleteAwaitedReload. The kind is kept in a member for that reason.
void CPositionForm::CloseSide(int32_t kind, const std::string& settleSide) {
    ClearSettleOrderLists();
    const bool toCancel = OrderInfoManager()->IsExistSettleOrder(
        m_pRatePanel->GetCurrencyPair(), settleSide, m_CancelOrders, m_OtherSettleOrders);
    m_nCloseKind = kind;
    if (!toCancel) {
        if (BuildCloseOrder(kind) > 0)
            SendClose();
        TellWhatStaysOpen();
        return;
    }
    // Anything but Yes ends here, with the working orders untouched and nothing sent.
    if (KXMessageBox(MessageOwner(), kCancelBeforeClose, std::string(),
                     platform::ui::kMessageBoxYesNo) != platform::ui::kIdYes)
        return;
    // Flags left from an earlier cancel are reset before the new one goes out, or an old notice
    // could be taken as the answer to this one.
    m_bWaitCancelAccepted = false;
    m_bCancelAcceptedEarly = false;
    const OrderSubmitResult sent = SubmitCancelOrderRequest_Imp(
        this, &m_CancelOrders, nullptr,
        ReplyContinuation([this](const ReplyOutcome& outcome) { OnCancelOutcome(outcome); }),
        std::string());
    if (!sent.sent) {
        KXMessageBox(MessageOwner(), sent.error, std::string(), platform::ui::kMessageBoxOk);
        return;
    }
    // Set only once the request has left. From here until the reply, a matching notice is stored
    // as early instead of being ignored.
    m_bCancelPending = true;
    m_pRatePanel->EnableOrderButtons(false);
}

// Fills m_CloseOrder with one condition per closable position and returns the total lots, with 0
// telling the caller not to send. The lots that cannot be closed are counted in m_nLeftOpenLots
// for TellWhatStaysOpen.
int32_t CPositionForm::BuildCloseOrder(int32_t kind) {
    m_CloseOrder.ClearAll();
    m_CloseOrder.currencyPair = m_pRatePanel->GetCurrencyPair();
    m_CloseOrder.compositeType = "0";
    m_CloseOrder.orderType = "2";
    m_CloseOrder.buySellType = kind == kCloseSell ? "3" : "1";
    m_CloseOrder.orderPrice = "0";
    m_CloseOrder.expirationType.clear();
    m_CloseOrder.expirationYmd.clear();
    m_CloseOrder.expirationHm.clear();
    m_CloseOrder.trailFlg.clear();
    m_CloseOrder.trailDistance = "0";
    m_CloseOrder.isCloseOrder = "1";
    m_CloseOrder.parentOrderId.clear();
    const std::vector<CPositionData*>* positions = nullptr;
    if (kind == kCloseSell)
        positions = &m_PositionSum.sellPositions;
    else if (kind == kCloseBuy)
        positions = &m_PositionSum.buyPositions;
    else
        return 0;
    // Each position closes what the other working settle orders that name it leave of it: its
    // closable quantity, which the open-contract list gives per position. The order list does
    // not say which positions an order holds, so the other settle orders of the side are never
    // taken off every position (that left most of a close-all open).
    int32_t total = 0;
    m_nLeftOpenLots = 0;
    for (const CPositionData* p : *positions) {
        // Positions with 10 open and 10 closable, and 5 open and 2 closable, give quantities 10
        // and 2, a total of 12 and 3 lots left open. The lower bound of 0 also matters to
        // std::clamp, whose upper limit must not be below its lower one.
        const int32_t open = std::max(0, p->noSettledAmount);
        const int32_t quantity = std::clamp(p->possibleOrderAmount, 0, open);
        m_nLeftOpenLots += open - quantity;
        if (quantity == 0)
            continue;
        m_CloseOrder.closeConditions.push_back(
            std::make_unique<CCloseCondition>(CloseConditionFor(*p, quantity)));
        total += quantity;
    }
    m_CloseOrder.orderQty = std::to_string(total);
    return total;
}

// Sends what BuildCloseOrder left in m_CloseOrder, so that must have run first with a result above
// 0. The quantity is read back from the order's text.
void CPositionForm::SendClose() {
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(m_CloseOrder.currencyPair);
    const int32_t quantity = std::atoi(m_CloseOrder.orderQty.c_str());
    m_pRatePanel->SetOrderQty(quantity);
    m_pRatePanel->EnableOrderButtons(false);
    // Only a quantity above the maximum is split: with a maximum of 100, an order of 100 goes out
    // whole and one of 101 goes in parts. Without master data the order is sent as it is.
    if (master && quantity > master->maxOrderQtyValue) {
        m_pRatePanel->SendSplitOrders(
            this, m_CloseOrder, [this](const SplitPartKey& part, const ReplyOutcome& outcome) {
                OnSplitPartOutcome(part, outcome);
            });
        return;
    }
    const OrderSubmitResult sent = SubmitRegisterOrderRequest_Imp(
        this, &m_CloseOrder,
        ReplyContinuation([this](const ReplyOutcome& outcome) { OnCloseOutcome(outcome); }),
        std::string());
    // A request that did not leave brings no reply, so nothing else would turn the buttons back
    // on.
    if (!sent.sent) {
        KXMessageBox(MessageOwner(), sent.error, std::string(), platform::ui::kMessageBoxOk);
        m_pRatePanel->EnableOrderButtons(true);
    }
}

void CPositionForm::TellWhatStaysOpen() {
    // A close of every position that leaves some open says so: those lots are held by other
    // working settle orders.
    if (m_nLeftOpenLots <= 0)
        return;
    char text[256];
    std::snprintf(text, sizeof text, kLeftOpenText, static_cast<int>(m_nLeftOpenLots));
    KXMessageBox(MessageOwner(), text, std::string(), platform::ui::kMessageBoxOk);
}

void CPositionForm::OnClickNetting() {
    BuildPositionNetting();
}

// Collects the positions of both sides into m_Netting, refuses when a side is missing, and then
// either opens the confirmation or submits directly.
void CPositionForm::BuildPositionNetting() {
    m_Netting.ClearItem();
    // Quote currency "USD" gives "USD/JPY", the rate that turns profit into yen. A yen quote would
    // give "JPY/JPY", which does no harm because the units of yen pairs do not use the conversion.
    const std::string conversionPair =
        m_PositionSum.quoteCurrency.empty() ? std::string() : m_PositionSum.quoteCurrency + "/JPY";
    const tagMASTER_INFO* conversion =
        conversionPair.empty() ? nullptr : MasterManager()->GetCurrencyInfo(conversionPair);
    m_Netting.nettingText = m_PositionSum.currencyPair;
    const auto units = [&](const std::vector<CPositionData*>& positions,
                           CPositionNetting::UnitList& out, int32_t& total) {
        for (const CPositionData* p : positions) {
            auto unit = std::make_unique<CPositionNettingUnit>();
            // The unit is a copy, so the yen valuation set below changes only the netting record
            // and not the position shown in the grid.
            unit->DataCopy(*p);
            // The length test comes first because compare throws when its start lies outside the
            // text. "USD/JPY" keeps its copied profit, while "EUR/USD" is recalculated, provided
            // the conversion pair is known.
            const bool yen = p->currencyPair.size() >= 3 &&
                             p->currencyPair.compare(p->currencyPair.size() - 3, 3, "JPY") == 0;
            if (!yen && conversion)
                unit->baseSpotPl = CalcKessaiTsukaHyokaSonekiKIN_Imp(unit.get(), conversion);
            total += p->possibleOrderAmount;
            out.push_back(std::move(unit));
        }
    };
    units(m_PositionSum.buyPositions, m_Netting.buyUnits, m_Netting.buyNettingTotal);
    units(m_PositionSum.sellPositions, m_Netting.sellUnits, m_Netting.sellNettingTotal);
    // Netting sets buys against sells, so both sides are needed: 7091 when neither has positions,
    // 7087 without buys and 7088 without sells.
    const char* missing = nullptr;
    if (m_Netting.buyUnits.empty() && m_Netting.sellUnits.empty())
        missing = "7091";
    else if (m_Netting.buyUnits.empty())
        missing = "7087";
    else if (m_Netting.sellUnits.empty())
        missing = "7088";
    if (missing) {
        KXMessageBox(MessageOwner(), MasterManager()->GetErrorMessage(missing), std::string(),
                     platform::ui::kMessageBoxOk);
        return;
    }
    // Can call for the confirmation even though the user has switched confirmations off; the
    // numbers of positions and the total lots of both sides decide.
    const bool forced =
        NettingNeedsConfirmation(m_Netting.buyUnits.size(), m_Netting.sellUnits.size(),
                                 m_Netting.buyNettingTotal, m_Netting.sellNettingTotal);
    // The confirmation takes the record and its modes while it opens; without one (or when it
    // does not open) nothing takes them. Either way none is left behind for a later reader,
    // which could come after the panel has gone.
    ScopedLinkText origin(*this, "POSITIONNETTING_POSLIST_QUICK", "2");
    ScopedLinkText layout(*this, "POSITIONNETTING_REGISTER_ACCEPT", "1");
    // Hands over the address of the member, not of a local, so the record still exists when
    // OnCloseDialog submits it.
    ScopedLinkHandOver handOver(*this, "LINK_POSITION_NETTING", &m_Netting);
    if (!LoginInfoManager()->IsOrderConfirmNotUse() || forced) {
        OpenDialog("2030", std::string(), kDialogCentredInWorkArea);
        return;
    }
    // No confirmation screen: each position nets what the screen would have proposed.
    FillDirectNettingQuantities(m_Netting.buyUnits, m_Netting.sellUnits);
    m_pRatePanel->EnableOrderButtons(false);
    if (!SubmitPositionNetting(m_Netting))
        m_pRatePanel->EnableOrderButtons(true);
}

// False means that no request could be built, and the caller must turn the buttons back on itself.
// True means only that it was passed on; the result comes to OnNettingOutcome.
bool CPositionForm::SubmitPositionNetting(CPositionNetting& netting) {
    const kxl::RefCountedPtr<kxl::MappedMessage> message = MakeContractNettingRequest(netting);
    if (!message)
        return false;
    asyncRequestWith(
        kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()),
        [this](const ReplyOutcome& outcome) { OnNettingOutcome(outcome); }, true);
    return true;
}

// Result 1 of the confirmation submits m_Netting, the record that was handed to that screen. The
// other accepted results are themselves screen numbers and are opened as such; anything else just
// closes.
void CPositionForm::OnCloseDialog(const std::string& screenNo, int32_t result) {
    if (screenNo == "2030") {
        if (result == 1) {
            m_pRatePanel->EnableOrderButtons(false);
            if (!SubmitPositionNetting(m_Netting))
                m_pRatePanel->EnableOrderButtons(true);
        } else if (result == 3004) {
            ActiveScreen("3004", std::string());
        }
    } else if (screenNo == "2031") {
        if (result == 3004 || result == 3006)
            ActiveScreen(std::to_string(result), std::string());
    } else if (screenNo == "2017" || screenNo == "2035") {
        if (result == 3003 || result == 3004 || result == 3006)
            ActiveScreen(std::to_string(result), std::string());
    }
}

// --- replies -------------------------------------------------------------------------------------

void CPositionForm::AddOrderMessageText(const std::string& text) {
    tagOrderMsgInfo message;
    message.strDateTime = MasterManager()->GetServerTimeString();
    message.strMessage = text;
    AddOrderMsgDataFromScreen(&message, kOrderMsgShow);
}

void CPositionForm::ShowError(const std::string& errorCode, const std::string& errorText) {
    if (errorCode == kSilentErrorCode)
        return;
    KXMessageBox(MessageOwner(), ReplyErrorText(errorCode, errorText), std::string(),
                 platform::ui::kMessageBoxOk);
}

void CPositionForm::OpenReceipt(const char* screenNo) {
    // With receipts switched off the user sees the result in the lists; nothing is opened.
    if (LoginInfoManager()->IsOrderAcceptNotUse()) {
        SetLinkDataItemPtr("LINK_POSITION_INFO", nullptr, 1, 0);
        return;
    }
    ScopedLinkText buttons(*this, "ORDER_RECEPTYON_BTN_TYPE", "2");
    OpenDialog(screenNo, std::string(), kDialogCentredInWorkArea);
}

void CPositionForm::OnNettingListReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply) {
    // The error shown is that of the last refused sub-request (an accepted one after it has
    // none); a refusal that reads empty is a re-login, which the main frame takes over.
    bool allOk = true;
    bool refused = false;
    std::string lastCode, lastText;
    for (int32_t i = 0; i < reply->getSubMessageCount(); ++i) {
        std::string status, code, text;
        GetMessageStatusAndErrorInfoAndClientMessageId(reply->getSubMessage(i), status, code, text,
                                                       "EXCEPTION");
        if (status == "OK")
            continue;
        allOk = false;
        if (status.empty() && code.empty() && text.empty())
            continue;
        refused = true;
        lastCode = code;
        lastText = text;
    }
    // Reached with replies such as OK followed by an entirely empty refusal: no box, no receipt
    // and no change to the buttons. With OK, a refusal with a code, then OK, the refusal's code is
    // kept and shown below.
    if (!refused && !allOk)
        return;
    if (allOk) {
        // The netting receipt is the order receipt's "2031": it reads its button kind alone.
        PositionManager()->OnPositionsChanged();
        OpenReceipt("2031");
        return;
    }
    m_pRatePanel->EnableOrderButtons(true);
    char line[256];
    std::snprintf(line, sizeof line, "%s %sの受付にエラーが発生しました。",
                  m_Netting.nettingText.c_str(), "建玉整理登録");
    AddOrderMessageText(line);
    KXMessageBox(m_pRatePanel->PanelWindow(), ReplyErrorText(lastCode, lastText), std::string(),
                 platform::ui::kMessageBoxOk);
}

// Returns false only for a good reply, on which the caller carries on; true means the outcome has
// been dealt with. onRefused runs for a refusal and onUnanswered for a timeout or agent error,
// both before the message box, so the flags are already settled while the box waits.
bool CPositionForm::HandleFailure(const ReplyOutcome& outcome,
                                  const std::function<void()>& onRefused,
                                  const std::function<void()>& onUnanswered) {
    switch (outcome.kind) {
        case ReplyKind::Good:
            return false;
        // Neither callback runs for these two kinds, so flags, buttons and link data stay as they
        // were.
        case ReplyKind::SessionError:  // the main frame takes over
        case ReplyKind::Canceled:
            return true;
        case ReplyKind::Ng:
            m_pRatePanel->EnableOrderButtons(true);
            SetLinkDataItemPtr("LINK_POSITION_INFO", nullptr, 1, 0);
            onRefused();
            ShowError(outcome.code, outcome.text);
            return true;
        case ReplyKind::Timeout:
        case ReplyKind::AgentError:
            break;
    }
    const bool error = outcome.kind == ReplyKind::AgentError;
    // A maintenance redirect ends the session; a redirect without a location is an ordinary
    // failure.
    if (error && IsInitRedirectError(outcome.error)) {
        m_pRatePanel->EnableOrderButtons(true);
        return true;
    }
    SetLinkDataItemPtr("LINK_POSITION_INFO", nullptr, 1, 0);
    // Without an answer the request may still have been carried out, so this is kept apart from a
    // refusal and the message advises checking the lists.
    onUnanswered();
    KXMessageBox(m_pRatePanel->PanelWindow(),
                 MasterManager()->GetErrorMessage("99993") + kCheckListsAdvice, std::string(),
                 platform::ui::kMessageBoxOk);
    // Whatever the request, nothing more will bring the buttons back.
    m_pRatePanel->EnableOrderButtons(true);
    if (error)
        showError(outcome.error);
    return true;
}

// A refusal is logged with the side taken from the request that was sent. Success opens the
// receipt and leaves the buttons off, since the execution notice and its reload bring them back.
void CPositionForm::OnCloseOutcome(const ReplyOutcome& outcome) {
    const auto refused = [&] {
        AddOrderMessageText(MakeErrLogMsg("注文", m_CloseOrder.currencyPair,
                                          GetStringValue(outcome.request, "buySellType", true),
                                          m_CloseOrder.compositeType, m_CloseOrder.orderType,
                                          m_CloseOrder.isCloseOrder, std::string()));
    };
    if (HandleFailure(outcome, refused, [] {}))
        return;
    if (m_nCloseKind == kCloseSell || m_nCloseKind == kCloseBuy)
        OpenReceipt("2017");
}

void CPositionForm::OnSplitPartOutcome(const SplitPartKey& part, const ReplyOutcome& outcome) {
    // Builds a callback that holds the part by reference. That works because HandleFailure calls
    // it before returning; it must not be stored for later.
    const auto answer = [&](SplitPartResult result) {
        return
            [this, &part, result] { m_pRatePanel->AnswerSplitPart(part, std::string(), result); };
    };
    // No reply: the gateway may have taken the part.
    if (HandleFailure(outcome, answer(SplitPartResult::Refused), answer(SplitPartResult::Unknown)))
        return;
    m_pRatePanel->AnswerSplitPart(part, GetStringValue(outcome.reply, "cOrderId", true),
                                  SplitPartResult::Accepted);
}

// One reply answers for the whole list of cancelled orders, so each of them gets the same result
// text, which CompleteAwaitedReload tests before it builds the close.
void CPositionForm::OnCancelOutcome(const ReplyOutcome& outcome) {
    const auto refused = [this] {
        m_bCancelPending = false;
        m_bCancelAcceptedEarly = false;
        for (COrderInfo* order : m_CancelOrders) {
            order->spareText3 = "失敗";
            AddOrderMessageText(MakeErrLogMsg("注文取消", order->currencyPair, order->buySellType,
                                              order->compositeType, order->orderType,
                                              order->isCloseOrder, order->cOrderId));
        }
    };
    // With the pending flag off, and the wait flag off since CloseSide, a cancel notice that comes
    // in later does not start a close the user no longer expects.
    const auto unanswered = [this] {
        m_bCancelPending = false;
        m_bCancelAcceptedEarly = false;
    };
    if (HandleFailure(outcome, refused, unanswered))
        return;
    for (COrderInfo* order : m_CancelOrders)
        order->spareText3 = "成功";
    m_bCancelPending = false;
    // The notice has already come, so no other would follow to start the reload. Otherwise the
    // form waits for it, because the lots may still be held until the cancel is done.
    if (m_bCancelAcceptedEarly) {
        m_bCancelAcceptedEarly = false;
        ReloadBeforeClose();
    } else {
        m_bWaitCancelAccepted = true;
    }
}

// A refusal is logged under the pair kept in m_Netting. On success the positions are reloaded
// first and the receipt opens after that.
void CPositionForm::OnNettingOutcome(const ReplyOutcome& outcome) {
    const auto refused = [this] {
        char line[256];
        std::snprintf(line, sizeof line, "%s %sの受付にエラーが発生しました。",
                      m_Netting.nettingText.c_str(), "建玉整理登録");
        AddOrderMessageText(line);
    };
    if (HandleFailure(outcome, refused, [] {}))
        return;
    PositionManager()->OnPositionsChanged();
    OpenReceipt("2031");
}

void CPositionForm::onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                            const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                            void* user) {
    CKXFormView::onReply(reply, request, user);
    // The panel's own requests carry their continuations: what comes here is the answer of an
    // older netting request, one message or a list of them.
    if (!reply || !m_pRatePanel)
        return;
    if (reply->getSubMessageCount() > 0)
        OnNettingListReply(reply);
    else
        HandleFailure(
            ReadReplyOutcome(reply, request), [] {}, [] {});
}

void CPositionForm::onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                              void* user) {
    CVodavoZeverWnd::onTimeout(request, user);
    // Dresses the timeout up as an outcome, so it takes the same path as a reply with a
    // continuation. The callbacks are empty because no particular request is known here.
    ReplyOutcome outcome;
    outcome.kind = ReplyKind::Timeout;
    outcome.request = request;
    if (m_pRatePanel)
        HandleFailure(
            outcome, [] {}, [] {});
}

void CPositionForm::onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                            const kxl::ErrorInfo& error, void* user) {
    CVodavoZeverWnd::onError(request, error, user);
    ReplyOutcome outcome;
    outcome.kind = ReplyKind::AgentError;
    outcome.request = request;
    // HandleFailure needs the error itself, both to recognise a maintenance redirect and to show
    // it after the general message.
    outcome.error = error;
    if (m_pRatePanel)
        HandleFailure(
            outcome, [] {}, [] {});
}
