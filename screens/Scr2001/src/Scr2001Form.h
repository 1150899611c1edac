#pragma once
// The order entry screen (screens "2001" to "2005"): a host form with the product combo box, the
// position-list and order-list buttons and a tab strip with one order form per tab (single,
// If-Done, OCO, If-Done-OCO, streaming).
//
// The host owns what the forms share: the product with its latest bid, ask and mid, the order
// record the active form fills, the positions handed over for settlement and those looked up for
// a settling order, the quantity-button mode and the skip-confirmation and keep-screen choices.
// It keeps the latest-price request and the "price" subscription of its product, and it sends
// the orders of every form and handles their outcome (Scr2001Submit.cpp):
// - every request goes with a continuation (CVodavoZeverWnd::asyncRequestWith) that knows what
//   it asked: the latest price, the single order, or one part of a split order;
// - an order above the product's maximum quantity goes as parts (SplitOrderParts.h), each part's
//   continuation naming its submit and its index; a time-out or transport error marks its part
//   "不明" so the split always completes;
// - after a successful order the receipt screen of the order kind opens (receipt screens on),
//   or the screen closes unless kept open (never after a streaming order).
//
// Forms reach the host through their pointer to it (COrderFormBase::Host()). UI thread only.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KXBizManager/forms/OrderQtyButtonGroup.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXCommonLib/forms/CKXFormView.h"

class CKXButton;
class CKXTabCtrl;
class COrderFormBase;
class QComboBox;

// Control ids of the host.
inline constexpr int32_t kIdProductCombo = 12030;
inline constexpr int32_t kIdPositionListButton = 15002;
inline constexpr int32_t kIdOrderListButton = 15003;
inline constexpr int32_t kIdOrderTab = 8022;

class Scr2001Form : public CKXFormView {
public:
    enum Tab : int32_t {
        kTabSingle = 0,
        kTabIfDone = 1,
        kTabOco = 2,
        kTabIfDoneOco = 3,
        kTabStreaming = 4,
        kTabCount = 5
    };
    // The design size of the host's template (pixels at the design font).
    static constexpr int32_t kTemplateWidth = 434;
    static constexpr int32_t kTemplateHeight = 314;
    // The host's own row above the tab strip, and the strip's height.
    static constexpr int32_t kTabTop = 30;
    static constexpr int32_t kTabStripBottom = 102;

    static const char* TabTitle(int32_t tab);
    static const char* TabScreenNo(int32_t tab);
    // The frame caption of a tab's screen when the menu file has none.
    static const char* DefaultScreenTitle(int32_t tab);
    // The receipt screen after a successful order, by order kind and execution condition; empty
    // when the kind has none. btnType: the ORDER_RECEPTYON_BTN_TYPE text.
    static std::string ReceiptScreenFor(const std::string& orderKind, const std::string& condition,
                                        std::string* btnType);

    Scr2001Form();
    ~Scr2001Form() override;

    bool Create(QWidget* parent);

    // --- CKXFormView ---
    void OnInitialUpdate() override;
    void ChangeFont(int32_t entry = -1, bool scale = false) override;
    void ChangeTheme(int32_t theme = -1) override;
    void OnSelchangeCodeCombo(const std::string& currencyPair) override;
    using CKXFormView::OnSelchangeCodeCombo;
    void OnChangeCurrencyList() override;
    void OnChangeAutoNetting() override;
    void OnOrderQtyButtonChange() override;
    void OnChangeOrderConfirmNotUse() override;
    void OnChangeOrderLeaveNotUse() override;
    void OnChangeSlipPage() override;
    void onRealTimeServiceStarted() override;
    // The price feed's prices stopped being current, or are current again: while they are not,
    // the screen shows no price (the streaming buttons show none and cannot be pressed); once
    // they are, it asks for the product's latest price.
    void OnPricesCurrent(bool current);
    void SaveScreenData(const std::string& iniPath, const std::string& section) override;
    bool LoadScreenData(const std::string& iniPath, const std::string& section) override;
    bool LoadScreenActiveData(int32_t active) override;
    // After the framework has shown the screen: the focus goes to the product combo box when it
    // is enabled, else into the active form's first group (an active screen only).
    void OnOpenScreenAfter() override;
    void OnScreenTabChange(int32_t tab) override;
    void OnCloseDialog(const std::string& screenNo, int32_t result) override;
    void RemoveVodavoZeverInfo() override;
    void TradingSessionStatus(const std::string&) override {}
    platform::MessageResult WindowProc(platform::Message& message) override;

    // --- notices (Scr2001Submit.cpp) ---
    // A quote: shown when it is of the product the screen subscribed.
    void OnPriceTick(const PriceTick& tick);

    // --- operations the forms call ---

    // Sends the order record (split above the product's maximum). Nothing without a master
    // record of the product. Disables the active form's confirm button (tabs 0-3).
    void SubmitOrder();
    void RequestLatestPrice();
    void SetPriceSubscription(bool on);
    // Selects the product in the combo box; an empty text changes nothing; a product the combo
    // box lacks leaves it without selection and the product empty.
    void SelectProduct(const std::string& product);
    // The active form's reset after a successful order.
    void ResetActiveForm();
    // Moves the focus to the next (backward: previous) enabled focus group of the list after
    // the one holding `current` (from the start / end without one). The focused window, or null.
    QWidget* MoveFocusByGroup(bool backward, QWidget* current, int32_t list);
    // Moves the focus into the host's own groups (product combo, 建玉一覧, 注文一覧) from their
    // start (backward: end).
    void FocusHostGroups(bool backward);
    void SetScreenTitle(int32_t tab);

    // --- shared state ---
    CLinkRegisterOrderInfo& OrderRecord() { return m_OrderRecord; }
    CLinkPositionInfo& HandedOverPositions() { return m_HandedOverPositions; }
    CLinkPositionInfo& LookedUpPositions() { return m_LookedUpPositions; }
    // The positions the checked order record settles, handed to its confirmation: the handed-over
    // list when there is one, else the looked-up list for a settling order; null for a new order.
    CLinkPositionInfo* SettledPositions() {
        if (!m_HandedOverPositions.positions.empty())
            return &m_HandedOverPositions;
        return m_OrderRecord.isCloseOrder == "1" ? &m_LookedUpPositions : nullptr;
    }
    const std::vector<std::unique_ptr<CLinkOrderInfo>>& SplitOrders() const {
        return m_SplitOrders;
    }
    // Bumped by every submit; the continuations of split parts carry it.
    uint32_t SplitEpoch() const { return m_nSplitEpoch; }
    // Whether a click on a form's order button counts. Not while an order is out, nor for a
    // double-click's time after the form was reset for an accepted order: those clicks belong
    // to the order just sent (a fast double or triple click), and on the emptied form they
    // would only mark every field as missing.
    bool TakesOrderClick() const;
    int32_t TotalQuantity() const { return m_nTotalQty; }
    const std::string& Product() const { return m_strProduct; }
    void SetProduct(const std::string& product) { m_strProduct = product; }
    const std::string& Bid() const { return m_strBid; }
    const std::string& Ask() const { return m_strAsk; }
    const std::string& Mid() const { return m_strMid; }
    void SetPrices(const std::string& bid, const std::string& ask, const std::string& mid);
    int32_t ActiveTab() const { return m_nActiveTab; }
    COrderFormBase* Form(int32_t tab) const;
    COrderFormBase* ActiveForm() const { return Form(m_nActiveTab); }
    int32_t QtyButtonMode() const { return m_qtyButtons.mode; }
    void SetQtyButtonMode(int32_t mode) { m_qtyButtons.mode = mode; }
    int32_t QtyButtonIndex() const { return m_qtyButtons.index; }
    void SetQtyButtonIndex(int32_t index) { m_qtyButtons.index = index; }
    // The quantity-button choice the five forms share.
    OrderQtyButtonState& QtyButtonState() { return m_qtyButtons; }
    int32_t SkipConfirmState() const { return m_nSkipConfirm; }
    void SetSkipConfirmState(int32_t state) { m_nSkipConfirm = state; }
    int32_t KeepScreenState() const { return m_nKeepScreen; }
    void SetKeepScreenState(int32_t state) { m_nKeepScreen = state; }
    // The skip-confirmation / keep-screen choice: the host's state, or the user setting while
    // the state is -1.
    bool EffectiveSkipConfirm() const;
    bool EffectiveKeepScreen() const;
    bool IsShiftHeld() const { return m_bShiftHeld; }
    void SetShiftHeld(bool held) { m_bShiftHeld = held; }
    QComboBox* ProductCombo() const { return m_pCombo; }
    CKXTabCtrl* TabCtrl() const { return m_pTab.get(); }
    // Enables or disables tabs and repaints the strip.
    void EnableTabs(std::initializer_list<int32_t> tabs, bool enable);
    // The focus groups: list 0 the host's controls, 1-5 the forms in tab order.
    using FocusGroup = std::vector<QWidget*>;
    std::vector<FocusGroup>& FocusGroups(int32_t list) { return m_FocusGroups[list]; }
    // The screen's frame window (or this form when it has none).
    QWidget* FrameWindow() const;
    // Resizes the host to the row above the tabs, the tab strip and the form at the font rate,
    // and the frame so that its client holds the host.
    void FitFrameToForm(const COrderFormBase& form);
    // Test hook: the screen frame's WM_CLOSE (posted after an order when the screen closes).
    int32_t CloseRequests() const { return m_nCloseRequests; }
    // Order answers handled so far (replies, time-outs and errors of order requests).
    int32_t OrderOutcomes() const { return m_nOrderOutcomes; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Scr2001FormTestAccess;
    void OnTabSelected(int32_t index);
    // One part of a split order, as its request's continuation names it.
    struct SplitPartRef {
        uint32_t epoch = 0;  // the submit that sent it
        uint32_t index = 0;  // its place in m_SplitOrders
    };
    // The outcome of the latest-price request.
    void OnLatestPriceOutcome(const ReplyOutcome& outcome);
    void ProcessLatestPriceReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    // The continuation of an order request: the single order (no part) or one split part.
    ReplyContinuation OrderOutcomeTo(std::optional<SplitPartRef> part);
    void OnOrderOutcome(const ReplyOutcome& outcome, std::optional<SplitPartRef> part);
    void OnOrderReplied(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                        std::optional<SplitPartRef> part);
    void OnOrderRefused(const ReplyOutcome& outcome, std::optional<SplitPartRef> part);
    // A time-out or transport error: whether the order was taken is unknown.
    void OnOrderFailed(std::optional<SplitPartRef> part);
    void ShowReplyError(const ReplyOutcome& outcome);
    void RestoreButtonsAfterFailure();
    // The part of the current split a continuation names, or null (a part of an earlier split).
    CLinkOrderInfo* SplitPartOf(const SplitPartRef& part) const;
    bool AllSplitPartsAnswered() const;
    void OpenMassOrderResult();
    void AfterSuccessWithoutReceipt(int32_t condition);
    void RequestFrameClose();
    void PlaceForms();
    void ApplyButtonLook(CKXButton* button, bool focused);
    void ClearSplitOrders();
    void SubmitSplitNew(int32_t max);
    void SubmitSplitClose(int32_t max);
    void SendRecord(const CLinkRegisterOrderInfo& record, const SplitPartRef& part);

    CLinkRegisterOrderInfo m_OrderRecord;
    CLinkPositionInfo m_HandedOverPositions;
    CLinkPositionInfo m_LookedUpPositions;
    std::vector<std::unique_ptr<CLinkOrderInfo>> m_SplitOrders;
    // The parts as the mass-order result screen reads them (LINK_MASS_ORDER_INFO): a list of
    // CLinkOrderInfo pointers, as every screen that splits orders hands it over.
    std::vector<CLinkOrderInfo*> m_SplitOrderList;
    uint32_t m_nSplitEpoch = 0;
    bool m_bOrderInFlight = false;                         // from sending to its outcome
    std::chrono::steady_clock::time_point m_orderResetAt;  // the form's reset after an order
    int32_t m_nTotalQty = 0;
    std::string m_strProduct;
    std::string m_strBid;
    std::string m_strAsk;
    std::string m_strMid;
    std::string m_strSubscribed;  // the product of the live "price" subscription
    int32_t m_nActiveTab = 0;
    std::array<COrderFormBase*, kTabCount> m_pForms{};
    std::array<bool, kTabCount> m_bFormInitialised{};
    OrderQtyButtonState m_qtyButtons;
    int32_t m_nSkipConfirm = -1;
    int32_t m_nKeepScreen = -1;
    bool m_bShiftHeld = false;
    bool m_bFocusFirstMessage = true;
    std::array<std::vector<FocusGroup>, kTabCount + 1> m_FocusGroups;
    QComboBox* m_pCombo = nullptr;
    CKXButton* m_pPositionListButton = nullptr;
    CKXButton* m_pOrderListButton = nullptr;
    std::unique_ptr<CKXTabCtrl> m_pTab;
    int32_t m_nCloseRequests = 0;
    int32_t m_nOrderOutcomes = 0;
    // The price feed's quotes; those of the subscribed product are shown. Last, so it ends
    // first.
    PriceSubscription m_priceTicks =
        PriceFeed().Subscribe(std::string(CPriceFeed::kAllPairs), PriceTopics::Quotes,
                              [this](const PriceTick& tick) { OnPriceTick(tick); });
    PriceSubscription m_pricesCurrent =
        PriceFeed().WatchCurrent([this](bool current) { OnPricesCurrent(current); });
};
