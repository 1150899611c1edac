/*
 * Runs the streaming order form, where a click on the sell or buy price button sends an order at
 * the price that button shows. Prices from the host go to the two buttons and are kept in
 * m_strSellPrice and m_strBuyPrice; a click puts the kept price into the host's order record,
 * checks the record, locks both buttons and submits. m_lock carries the state between these steps:
 * a failed outcome, a rejection notice, the end of the open-contract request, a product change or
 * a service restart releases it. Positions handed over turn the form into a settlement of those
 * positions, with a fixed quantity and one side to trade.
 */
#include "CStreamingOrderDlg.h"

#include <QComboBox>
#include <cstdlib>
#include <iterator>

#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr2001Form.h"
#include "StreamingOrderRecord.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/VodavoZever.h"

namespace {

// The registration and both removals loop over this one list, so a type added here is also
// withdrawn.
constexpr const char* kNoticeTypes2001[] = {"order", "execution"};
// The slippage setting kind of the order preset that puts the product's allowance in use.
constexpr const char* kSlippageInUse = "02";
// The list caption and grid, hidden without positions to settle, take this much height; the
// form keeps a margin under its label grid, whose rows follow the font's height rather than its
// rate.
constexpr int32_t kListHeight = 110;
// Rows count from 0, so this is the third row built by InitStreamingLabelGrid.
constexpr int32_t kRowSlippage = 2;  // the label grid row "スリッページ"

// The currency pair of a notice's product id: the master's, or the id without "SPOT_".
std::string PairOfProductId(const std::string& productId) {
    // The result is compared with the host's chosen product, which is a currency pair and not a
    // product id.
    if (const tagMASTER_INFO* master = MasterManager()->GetProductInfo(productId))
        return master->currencyPair;
    // An id the master lacks, such as "SPOT_ABC", gives "ABC"; an id of five characters or fewer
    // has nothing after the prefix and gives an empty pair.
    return productId.size() > 5 ? productId.substr(5) : std::string();
}

}  // namespace

// The lock gets UnlockBoth as its callback. UnlockBoth uses the price buttons without a null
// check, so the callback must not run before BuildControls has made them.
CStreamingOrderDlg::CStreamingOrderDlg(Scr2001Form* host)
    : COrderFormBase(host, Scr2001Form::kTabStreaming, kDesignSize),
      m_lock([this] { UnlockBoth(); }) {}

CStreamingOrderDlg::~CStreamingOrderDlg() {
    // Never leave the agent with a handler that is gone.
    if (m_bNoticeRegistered) {
        // The flag is already false when RemoveVodavoZeverInfo ran earlier, so the handlers are
        // not withdrawn twice.
        if (kxl::VodavoZever* agent = Agent()) {
            for (const char* type : kNoticeTypes2001)
                agent->removeMessageHandler(type, "*", this);
        }
        m_bNoticeRegistered = false;
    }
}

// --- controls -----------------------------------------------------------------------------------

void CStreamingOrderDlg::BuildControls() {
    // The width 68 + 208 and the height of three rows of 23 repeat the column and row sizes in
    // InitStreamingLabelGrid; change both places together, or the controls laid over the cells no
    // longer match them.
    MakeLabelGrid(kIdStreamLabelGrid, {6, 6, 6 + 68 + 208, 6 + 3 * 23});
    m_newSettle = {
        MakeRadio(kIdStreamNew, "新規", {80, 9, 132, 27}, true,
                  [this] {
                      // While focus is being moved by Tab, a click on this button must not count
                      // as the user choosing 新規, or it would replace a 決済 choice already made.
                      if (!TabInProgress())
                          SetNewSettle(0);
                  }),
        MakeRadio(kIdStreamSettle, "決済", {136, 9, 188, 27}, false, [this] { SetNewSettle(1); }),
    };
    m_pQty = MakeQtyEdit(kIdStreamQty, {80, 32, 128, 50});
    // The error mark on the 数量 label goes as soon as a step leaves a quantity in the edit, without
    // waiting for the next order check.
    MakeSpin(kIdStreamQtySpin, {129, 32, 143, 50}, [this](int32_t delta) {
        StepQuantity(*m_pQty, delta);
        if (!Trimmed(m_pQty->GetWindowText()).empty())
            Labels().SetNormal(1, 0);
    });
    // Typed quantities clear the mark here, when the edit loses the focus; an edit left empty
    // keeps it.
    OnEditLosesFocus(m_pQty, [this] {
        if (!Trimmed(m_pQty->GetWindowText()).empty())
            Labels().SetNormal(1, 0);
    });
    MakeQtyButtons(kIdStreamQtyMode, kIdStreamQtyValues, {148, 32, 172, 50}, m_pQty);

    m_pSlippage = MakePriceEdit(kIdStreamSlippage, {80, 55, 148, 73});
    m_pSlippageSpin = MakeSpin(kIdStreamSlippageSpin, {149, 55, 163, 73},
                               [this](int32_t delta) { StepPrice(*m_pSlippage, delta); });

    MakeStatic(kIdStreamBidCaption, "買気配", {290, 6, 400, 22});
    MakeStatic(kIdStreamAskCaption, "売気配", {406, 6, 516, 22});
    m_pSellButton = MakeButton(kIdStreamSellButton, "", {290, 24, 400, 75},
                               [this] { OnPriceButtonClicked(kSideSell); });
    m_pBuyButton = MakeButton(kIdStreamBuyButton, "", {406, 24, 516, 75},
                              [this] { OnPriceButtonClicked(kSideBuy); });
    platform::ui::SetControlId(m_pSellButton, kIdStreamSellButton);
    platform::ui::SetControlId(m_pBuyButton, kIdStreamBuyButton);
    // Both buttons start disabled because no price has arrived yet; SetStreamingPrices or one of
    // the unlock methods enables them.
    for (CKXButton* button : {m_pSellButton, m_pBuyButton}) {
        button->SetRealEffectType(3);
        button->SetUseBidAskSize(true);
        button->setEnabled(false);
    }

    m_pSettlement = MakeSettlementPanel(kIdStreamListCaption, {6, 82, 200, 98}, kColorNeutralBack,
                                        kIdStreamList, {6, 100, 440, 184}, kListHeight);
}

std::vector<CColorInfo> CStreamingOrderDlg::ControlColours() const {
    // The price buttons draw the price in fonts derived from the one the framework gives them.
    return {{kIdStreamSellButton, 1, kColorSideText, 11},
            {kIdStreamBuyButton, 1, kColorSideText, 11}};
}

void CStreamingOrderDlg::InitStreamingLabelGrid() {
    // Cells are given as row, then column: column 0 holds the captions that take the error marks,
    // so (0, 0) is 新規決済 and (1, 0) is 数量.
    Labels().Build({68, 208}, {23, 23, 23},
                   {{0, 0, "新規決済", true},
                    {1, 0, "数量", true},
                    {2, 0, "スリッページ", true},
                    {0, 1, "", false},
                    {1, 1, "", false},
                    {2, 1, "", false}},
                   {});
    // The grid is only a backdrop: the radio buttons and the quantity edit lie over its second
    // column and take the input.
    Labels().Grid().setEnabled(false);
    // The allowance travels with the order but is never typed: its edit stays hidden.
    m_pSlippage->hide();
    m_pSlippageSpin->hide();
}

void CStreamingOrderDlg::ApplyPriceButtonImages() {
    // The price pictures of the font size: rise, unchanged and fall.
    const int32_t font = GetFontEntry();
    for (CKXButton* button : {m_pSellButton, m_pBuyButton}) {
        // Each font entry owns three consecutive image numbers: entry 0 uses 131 to 133, entry 1
        // uses 134 to 136.
        button->SetRealImageFile(131 + 3 * font, 132 + 3 * font, 133 + 3 * font);
        button->update();
    }
}

// --- initialisation -----------------------------------------------------------------------------

void CStreamingOrderDlg::OnInitialUpdate() {
    COrderFormBase::OnInitialUpdate();
    ChangeFontForCtrl();
    ApplyPriceButtonImages();
    InitQtyButtonMode();

    // Link items handed to the screen.
    void* pointer = nullptr;
    std::string linkedPair;
    if (GetLinkDataItemPtr("LINK_CURRENCY_INFO", pointer) && pointer != nullptr)
        linkedPair = static_cast<CLinkCurrencyInfo*>(pointer)->firstText;
    // Cleared so that the currency pointer found above can never be cast to position data.
    pointer = nullptr;
    if (GetLinkDataItemPtr("LINK_POSITION_INFO", pointer))
        TakeHandedOverPositions(static_cast<const CLinkPositionInfo*>(pointer));
    std::string linkedCurrency;
    GetLinkDataItem("LINK_CURRENCY", linkedCurrency);

    // The preset quantity goes in before FillSettlementList, which replaces it with the sum to
    // settle when positions were handed over.
    ApplyPresets(*m_pQty, {});
    // The grid cells must exist before OnChangeSlipPage writes the allowance into one of them.
    InitStreamingLabelGrid();
    m_pSettlement->InitGrid();

    Host()->SelectProduct(linkedCurrency);
    if (!linkedPair.empty()) {
        // A pair from LINK_CURRENCY_INFO is chosen after LINK_CURRENCY and so wins over it.
        Host()->SelectProduct(linkedPair);
        QComboBox* combo = Host()->ProductCombo();
        // The combo box stays open only when no product ended up chosen, so that the user can
        // still pick one.
        if (combo)
            combo->setEnabled(Host()->Product().empty());
    }
    FillSettlementList();
    ApplyAutoNetting();
    // ApplyAutoNetting enables the radio buttons when netting is off, so this has to follow it to
    // keep the user from changing what the settlement needs.
    if (!Host()->HandedOverPositions().positions.empty()) {
        for (CKXRadioButton* radio : m_newSettle)
            radio->setEnabled(false);
    }
    // Prices and allowance both depend on the product, so they come after every step that can
    // choose it.
    StartProductPrices();
    OnChangeSlipPage();

    // The flag keeps a second run from registering the same handlers again.
    if (kxl::VodavoZever* agent = Agent(); agent != nullptr && !m_bNoticeRegistered) {
        for (const char* type : kNoticeTypes2001)
            agent->addMessageHandler(type, "*", this);
        m_bNoticeRegistered = true;
    }
    RegisterFocusGroups({{m_newSettle[0], m_newSettle[1]}, {m_pQty}, {m_pSlippage}});
}

// --- activation ---------------------------------------------------------------------------------

void CStreamingOrderDlg::OnEveryActivation() {
    // Shown with the product and the latest prices (the host also hands them on after showing).
    for (CKXButton* button : {m_pSellButton, m_pBuyButton})
        button->SetButtonDrawCurrency(Host()->Product());
    // These are prices the host already holds, so the pending state in m_lock is left alone,
    // unlike in OnHostPricesChanged.
    SetStreamingPrices(Host()->Bid(), Host()->Ask());
}

void CStreamingOrderDlg::OnLaterActivation() {
    if (!Host()->HandedOverPositions().positions.empty()) {
        FillSettlementList();
        // The Tab flag is raised before the focus moves, so that focus reaching 新規 does not undo
        // the 決済 choice FillSettlementList has just made.
        SetTabInProgress(true);
        FocusFirstGroup();
    } else {
        ResetForm();
    }
    SetFocusControlInit(nullptr);
}

// Netting is applied second because the reset enables both radio buttons, which must stay disabled
// under auto netting.
void CStreamingOrderDlg::ResetForm() {
    ResetStreamingForm();
    ApplyAutoNetting();
}

void CStreamingOrderDlg::ResetStreamingForm() {
    if (QComboBox* combo = Host()->ProductCombo())
        combo->setEnabled(true);
    for (CKXRadioButton* radio : m_newSettle) {
        radio->SetCheck(0);
        radio->setEnabled(true);
    }
    Labels().SetNormal(0, 0);
    Labels().SetNormal(1, 0);
    // Emptied first because ApplyPresets writes a quantity only when the user has one preset; the
    // old text would otherwise survive the reset.
    m_pQty->SetWindowText("");
    m_pQty->setEnabled(true);
    m_pSlippage->SetWindowText("");
    ApplyPresets(*m_pQty, {});
    OnChangeSlipPage();
    // Either sign of a settlement is enough: the list is hidden, the host's positions are dropped
    // and both sides may trade again. Were the positions kept, the next activation would fill the
    // list once more.
    if (!Host()->HandedOverPositions().positions.empty() || m_pSettlement->IsShown()) {
        HideSettlementList();
        Host()->HandedOverPositions().ClearAll();
        m_lock.SetAllowed(true, true);
    }
    OnOrderQtyButtonChange();
    // Taking handed-over positions disables the If-Done tabs, so the reset has to open them again.
    Host()->EnableTabs({Scr2001Form::kTabIfDone, Scr2001Form::kTabIfDoneOco}, true);
}

// Under auto netting the user does not choose between new and settle: nothing is checked, and
// CheckedIndex then hands -1 to the order input. OnPriceButtonClicked passes the same setting to
// its check.
void CStreamingOrderDlg::ApplyAutoNetting() {
    const bool autoNetting = LoginInfoManager()->IsOrderAutoNetting();
    for (CKXRadioButton* radio : m_newSettle) {
        if (autoNetting)
            radio->SetCheck(0);
        radio->setEnabled(!autoNetting);
    }
}

// Making a choice also clears the error mark a failed check left on the 新規決済 label.
void CStreamingOrderDlg::SetNewSettle(int32_t index) {
    CheckOnly(m_newSettle, index);
    Labels().SetNormal(0, 0);
}

// --- prices and the lock ------------------------------------------------------------------------

void CStreamingOrderDlg::ClearPriceInputs() {
    // The kept prices are what a click sends, so they are emptied together with the display; the
    // old product's price cannot go out with the new product.
    m_strSellPrice.clear();
    m_strBuyPrice.clear();
    for (CKXButton* button : {m_pSellButton, m_pBuyButton})
        button->SetInit(0);
}

void CStreamingOrderDlg::OnProductChanged() {
    for (CKXButton* button : {m_pSellButton, m_pBuyButton}) {
        button->SetButtonDrawCurrency(Host()->Product());
        button->update();
    }
    // The buttons take the new product even on a hidden tab, but the lock and the allowance are
    // touched only while this form is the active one.
    if (Host()->ActiveTab() != Scr2001Form::kTabStreaming)
        return;
    // A new product: whatever was awaited for the old one no longer matters.
    m_lock.Unlock();
    m_lock.SetPricePending(false);
    UnlockBoth();
    OnChangeSlipPage();
}

void CStreamingOrderDlg::OnRealTimeServiceRestarted() {
    m_lock.Unlock();
    m_lock.SetPricePending(false);
    UnlockBoth();
}

void CStreamingOrderDlg::OnLatestPriceRequested() {
    // The pending state ends with the next prices in OnHostPricesChanged, or with a product
    // change, a service restart or a failed order.
    m_lock.SetPricePending(true);
}

void CStreamingOrderDlg::OnHostPricesChanged() {
    // Cleared before SetStreamingPrices, which asks m_lock whether the buttons are locked.
    m_lock.SetPricePending(false);
    SetStreamingPrices(Host()->Bid(), Host()->Ask());
}

void CStreamingOrderDlg::SetStreamingPrices(const std::string& bid, const std::string& ask) {
    // With handed-over positions only the side that settles them may trade.
    const bool handedOver = !Host()->HandedOverPositions().positions.empty();
    // Selling uses the bid and buying the ask. The allowed side counts only while positions are
    // handed over: for bought positions the buy entry gets false and the sell entry true.
    const struct {
        CKXButton* button;
        std::string* shown;
        const std::string& price;
        bool allowed;
    } buttons[] = {{m_pSellButton, &m_strSellPrice, bid, !handedOver || m_lock.IsSellAllowed()},
                   {m_pBuyButton, &m_strBuyPrice, ask, !handedOver || m_lock.IsBuyAllowed()}};
    for (const auto& b : buttons) {
        // The button's present state goes into the decision along with the price, the lock and the
        // allowed side, so a price tick alone does not decide whether the button can be clicked.
        b.button->setEnabled(StreamingButtonEnabledAfterPrice(b.button->isEnabled(), b.price,
                                                              m_lock.IsLocked(), b.allowed));
        b.button->SetBidAsk(b.price);
        *b.shown = b.price;
        b.button->update();
    }
}

// After success the buttons stay disabled, since acceptance is not yet the fill. After failure
// there is no notice to wait for, so the lock ends here.
void CStreamingOrderDlg::OnOrderOutcome(bool success) {
    if (success) {
        // Accepted: the notices of the product unlock, within the notice limit.
        m_lock.AwaitNotice();
        return;
    }
    m_lock.Unlock();
    m_lock.SetPricePending(false);
    UnlockAllowed();
}

void CStreamingOrderDlg::UnlockBoth() {
    for (CKXButton* button : {m_pSellButton, m_pBuyButton}) {
        button->setEnabled(true);
        button->update();
    }
}

// Unlike UnlockBoth, this respects the allowed sides: after a failed order to settle bought
// positions, only the sell button comes back.
void CStreamingOrderDlg::UnlockAllowed() {
    if (m_lock.IsBuyAllowed())
        m_pBuyButton->setEnabled(true);
    if (m_lock.IsSellAllowed())
        m_pSellButton->setEnabled(true);
    m_pSellButton->update();
    m_pBuyButton->update();
}

// --- the order ----------------------------------------------------------------------------------

void CStreamingOrderDlg::OnPriceButtonClicked(const std::string& side) {
    // The order takes the text kept with the button's last update, so the price sent is the one
    // the user saw. An unusable price ends the click without a message.
    const std::string price = side == kSideBuy ? m_strBuyPrice : m_strSellPrice;
    if (!IsStreamingPriceUsable(price))
        return;
    CLinkRegisterOrderInfo& record = Host()->OrderRecord();
    StreamingOrderInput input;
    input.currencyPair = Host()->Product();
    input.side = side;
    input.price = price;
    input.quantity = Trimmed(m_pQty->GetWindowText());
    input.slippage = m_pSlippage->GetWindowText();
    input.newSettle = CheckedIndex(m_newSettle);
    // The host's own record is filled before the checks, because the checks read the record and
    // SubmitOrder sends it.
    FillStreamingOrderFields(input, record);
    // The settlement part reports its own error, so a failure here leaves without reaching the
    // input checks or the lock.
    if (!FillStreamingOrderRecord())
        return;

    const StreamingCheckResult check =
        CheckStreamingOrderInput(record, LoginInfoManager()->IsOrderAutoNetting());
    // Each label is either marked or set back, so a field corrected since the last click loses its
    // mark.
    if (check.newSettleError)
        Labels().SetMark(0, 0);
    else
        Labels().SetNormal(0, 0);
    if (check.quantityError)
        Labels().SetMark(1, 0);
    else
        Labels().SetNormal(1, 0);
    // ShowErrors returns false when the text is empty, and only then is the order sent.
    if (ShowErrors(check.message)) {
        m_pSettlement->Grid()->setFocus();
        return;
    }
    // Lock and buttons are set before SubmitOrder; set afterwards, they would override an outcome
    // reported during the call and leave the form locked.
    m_lock.LockForOrder();
    m_pSellButton->setEnabled(false);
    m_pBuyButton->setEnabled(false);
    Host()->SubmitOrder();
}

void CStreamingOrderDlg::OnChangeSlipPage() {
    const CPreSetInfo* preset = LoginInfoManager()->GetPreSetInfo();
    // A user without preset information is treated like one whose setting puts no allowance in
    // use.
    if (preset != nullptr && preset->presetText5 == kSlippageInUse) {
        m_pSlippage->setEnabled(true);
        if (const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(Host()->Product()))
            m_pSlippage->SetWindowText(StreamingSlippageAllowance(*master));
    } else {
        m_pSlippage->SetWindowText("");
        m_pSlippage->setEnabled(false);
    }
    // The edit stays hidden: the スリッページ row shows the allowance the order will carry, or
    // " -" when the user's settings put none in use.
    const std::string allowance = m_pSlippage->GetWindowText();
    Labels().SetText(kRowSlippage, 1, allowance.empty() ? " -" : allowance);
}

// --- notices and the open-contract request ------------------------------------------------------

void CStreamingOrderDlg::onNoticeMessage(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) {
    if (!notice)
        return;
    const std::string topic = notice->header().getMessageTypeId();
    if (topic != "order" && topic != "execution")
        return;
    const std::string type = GetStringValue(notice->header(), "notificationType", true);
    const std::string productId = GetStringValue(notice, "productId", true);
    // The lock belongs to an order for the chosen product, so a notice for another pair must not
    // lock or release it.
    if (Host()->Product().empty() || PairOfProductId(productId) != Host()->Product())
        return;
    // A fill locks the buttons again until the open-contract request ends. A rejection brings no
    // fill, so it frees them at once; other notice types leave the lock as it is.
    if (type == "EXECUTION") {
        m_lock.LockForContracts();
        m_pSellButton->setEnabled(false);
        m_pBuyButton->setEnabled(false);
        RequestOpenContractList(Host()->Product(), GetStringValue(notice, "buySellType", true));
    } else if (type == "CREATE_ORDER_REJECTED") {
        m_lock.Unlock();
        UnlockBoth();
    }
}

void CStreamingOrderDlg::RequestOpenContractList(const std::string& product,
                                                 const std::string& buySellType) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kPathOpenContractList);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    // One row is enough: OnOpenContractsOutcome looks at how the request ended and never reads the
    // contracts.
    message->setFieldValue("pageSize", std::string("1"));
    message->setFieldValue("pageNo", std::string("0"));
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(product);
    message->setFieldValue("productId", master ? master->productId : std::string());
    // The side narrows the request only when the notice carried one; otherwise the field is left
    // out.
    if (!buySellType.empty())
        message->setFieldValue("buySellType", buySellType);
    message->setFieldValue("sortItemSortKey", std::string("productId"));
    message->setFieldValue("sortItemAsk", std::string("1"));
    asyncRequestWith(
        kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()),
        [this](const ReplyOutcome& outcome) { OnOpenContractsOutcome(outcome); }, false);
}

void CStreamingOrderDlg::OnOpenContractsOutcome(const ReplyOutcome& outcome) {
    switch (outcome.kind) {
        case ReplyKind::Good:
        case ReplyKind::Ng:
        case ReplyKind::SessionError:
            // Any answer means the fill has settled: the buttons are free again.
            m_lock.Unlock();
            // An answer also lifts the one-side limit that a settlement set; the failure cases
            // below end the lock but keep that limit.
            m_lock.SetAllowed(true, true);
            UnlockBoth();
            return;
        case ReplyKind::AgentError:
            // A redirect is the bridge's to handle.
            if (outcome.error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading &&
                outcome.error.getErrorCode() == 302)
                return;
            // Other agent errors are handled like a timeout, so that a failed request does not
            // hold the buttons.
            [[fallthrough]];
        case ReplyKind::Timeout:
            // The base of forms would tell the user the list could not be read; this request only
            // waits for the fill to settle, so its failure just ends the lock.
            m_lock.Unlock();
            UnlockBoth();
            return;
        case ReplyKind::Canceled:
            return;
    }
}

// Clearing the flag here tells the destructor that the handlers are gone and lets a later
// OnInitialUpdate register them again.
void CStreamingOrderDlg::RemoveVodavoZeverInfo() {
    if (m_bNoticeRegistered) {
        if (kxl::VodavoZever* agent = Agent()) {
            for (const char* type : kNoticeTypes2001)
                agent->removeMessageHandler(type, "*", this);
        }
        m_bNoticeRegistered = false;
    }
    COrderFormBase::RemoveVodavoZeverInfo();
}

// --- font and theme -----------------------------------------------------------------------------

void CStreamingOrderDlg::ChangeFont(int32_t entry, bool scale) {
    COrderFormBase::ChangeFont(entry, scale);
    // The pictures are chosen by font entry, so a call with -1 keeps them. The null check covers a
    // font change that arrives before BuildControls has made the buttons.
    if (entry != -1 && m_pSellButton != nullptr)
        ApplyPriceButtonImages();
}

void CStreamingOrderDlg::ChangeTheme(int32_t theme) {
    COrderFormBase::ChangeTheme(theme);
    // A theme change can also come before the controls are made, so the grid and the settlement
    // panel are each tested first.
    if (LabelGrid() != nullptr)
        Labels().ApplyTheme();
    if (m_pSettlement)
        m_pSettlement->ApplyTheme();
}

// --- settlement ---------------------------------------------------------------------------------

void CStreamingOrderDlg::HideSettlementList() {
    m_pSettlement->Hide();
}

void CStreamingOrderDlg::FillSettlementList() {
    const std::vector<CPositionData*> positions = Host()->HandedOverPositions().View();
    if (positions.empty()) {
        HideSettlementList();
        return;
    }
    m_pSettlement->Show();
    // The first position sets the product and the side for the whole list, so the positions handed
    // over must share both.
    const CPositionData& first = *positions.front();
    ShowSettledProduct(first.currencyPair);
    // Only the side that settles the positions may be clicked.
    const bool boughtPositions = first.buySellType == kSideBuy;
    m_pSellButton->setEnabled(boughtPositions);
    m_pBuyButton->setEnabled(!boughtPositions);
    // The arguments are buy, then sell: bought positions (side "3") give false and true, matching
    // the buttons just set. The lock keeps this so that later prices and UnlockAllowed follow it.
    m_lock.SetAllowed(!boughtPositions, boughtPositions);
    CheckOnly(m_newSettle, 1);
    // The quantity is the sum over the list: positions to settle of 3 and 2 show 5. The edit is
    // disabled so that it cannot drift from the list; changes go through the grid.
    const int32_t sum = m_pSettlement->Fill(positions);
    m_pQty->SetWindowText(std::to_string(sum));
    m_pQty->setEnabled(false);
}

bool CStreamingOrderDlg::FillStreamingOrderRecord() {
    // An empty text means success. An error is shown at once and kept for LastCheckText, and false
    // makes OnPriceButtonClicked give up the order.
    const std::string error = m_pSettlement->BuildSettlement();
    if (error.empty())
        return true;
    KXMessageBox(Host()->FrameWindow(), error, std::string(), 0);
    m_strLastCheck = error;
    return false;
}

void CStreamingOrderDlg::OnGridEditKillFocus(QWidget* grid) {
    // A negative result means there is no sum to take over and leaves the quantity alone; 0 is a
    // real sum and is written.
    if (const int32_t sum = m_pSettlement->SettleQuantitySumAfterEdit(grid); sum >= 0) {
        m_pQty->SetWindowText(std::to_string(sum));
        m_pQty->setEnabled(false);
    }
}
