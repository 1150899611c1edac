#pragma once
// The order change screen (screen 2007): one working order as a fixed table, with the inputs of
// what may change laid over it: the price (a limit order), the trigger price (a stop order), the
// quantity (for a closing order, the quantity taken from each settled position, in the partner
// list below the table) and the expiry. The confirm button checks the input and then opens the
// change confirmation (screen 2018) or, with "確認画面を表示しない。" ticked, sends the change at
// once; a successful change opens the receipt (screen 2019), or closes the screen when the user
// switched receipts off.
//
// Openers hand the order over as a CLinkOrderInfo under LINK_ORDER_INFO (and may hand a new
// price under LINK_ORDER_PRICE or LINK_ORDER_TRIGGER_PRICE); an open screen takes a new order
// through OnLinkDataEvent("LINK_ORDER_INFO"). The screen shows the latest rate of the order's
// pair from a latest-price request and the price feed's quotes. UI thread only.

#include <QDateTimeEdit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/forms/ExpiryRadioGroup.h"
#include "KXBizManager/forms/OrderLabelGrid.h"
#include "KXBizManager/forms/OrderQtyButtonGroup.h"
#include "KXBizManager/forms/OrderSpinButton.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXMaskedEdit.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/reply/ReplyOutcome.h"

class CKXGrid;

class Scr2007Form : public CKXFormView {
public:
    // Rows of the order table.
    enum Row : int32_t {
        kRowOrderId = 0,
        kRowOrderTime = 1,
        kRowPair = 2,
        kRowNewClose = 3,
        kRowTrigger = 4,
        kRowPrice = 5,
        kRowTrail = 6,
        kRowQuantity = 7,
        kRowExpiry = 8,
    };
    static constexpr int32_t kDesignWidth = 476;
    static constexpr int32_t kDesignHeight = 432;

    Scr2007Form();
    ~Scr2007Form() override;

    bool CreateForm(QWidget* parent);

    // --- CKXFormView ---
    void OnInitialUpdate() override;
    void ChangeFont(int32_t entry = -1, bool scale = false) override;
    void ChangeTheme(int32_t theme = -1) override;
    void OnChangeOrderConfirmNotUse() override;
    void OnOrderQtyButtonChange() override;
    void SaveScreenData(const std::string&, const std::string&) override {}
    bool LoadScreenData(const std::string&, const std::string&) override { return true; }
    void OnLinkDataEvent(const std::string& key) override;
    void OnOpenScreenAfter() override;
    void OnRClickMenuEvent(const std::string&) override {}
    void OnCloseDialog(const std::string& screenNo, int32_t result) override;
    void OnGridEditKillFocus(QWidget* grid) override;
    void RemoveVodavoZeverInfo() override;

    // --- the user's actions (what the controls' handlers call) ---
    void OnConfirmClicked();
    void OnLatestRateClicked(int32_t row);
    void OnExpiryClicked(int32_t choice);
    void OnSkipConfirmClicked();
    void StepPrice(int32_t row, int32_t delta);
    void StepQuantity(int32_t delta);

    // The joined messages of the input checks (empty: valid); marks or clears each row's label.
    std::string CheckChangeInput();
    // Sends "order/change/ChangeOrder" for the change block.
    void RequestChangeOrder();

    // --- for tests ---
    const CLinkOrderInfo& Order() const { return m_order; }
    const CLinkModifyOrderInfo& Change() const { return m_change; }
    OrderLabelGrid& Labels() { return *m_pLabels; }
    CKXGrid& PartnerGrid() { return *m_pPartners; }
    CKXMaskedEdit& TriggerEdit() { return *m_pTrigger; }
    CKXMaskedEdit& PriceEdit() { return *m_pPrice; }
    CKXMaskedEdit& QuantityEdit() { return *m_pQuantity; }
    CKXMaskedEdit& TimeEdit() { return *m_pTime; }
    QDateTimeEdit& DatePicker() { return *m_pDate; }
    ExpiryRadioGroup& Expiry() { return m_expiry; }
    CKXButton& ConfirmButton() { return *m_pConfirm; }
    CKXCheckButton& SkipConfirmCheck() { return *m_pSkipConfirm; }
    CKXStatic& PartnerCaption() { return *m_pPartnerCaption; }
    OrderQtyButtonGroup& QtyButtons() { return m_qtyButtons; }
    QWidget* Control(int32_t id) const;
    bool ShowsPartnerSection() const { return m_bPartnerMode; }
    const std::string& Bid() const { return m_strBid; }
    const std::string& Ask() const { return m_strAsk; }
    const std::string& Mid() const { return m_strMid; }

private:
    void BuildControls();
    void BuildOrderTable();
    void TakeHandedOverOrder();
    void TakeHandedOverPrices();
    void FillFromOrder();
    void FillPartners();
    void EnableByCondition();
    void ResetLabel(int32_t row);
    void ApplyEditColours(int32_t theme);
    void ApplyLayout(bool partnerMode);
    void StartPrices();
    void StopPrices();
    void RequestLatestPrice();
    void OnLatestPriceOutcome(const ReplyOutcome& outcome);
    void OnChangeOutcome(const ReplyOutcome& outcome);
    void OnPriceTick(const PriceTick& tick);
    void ShowBox(const std::string& text);
    void ShowChangeTimeout();
    std::vector<int32_t> PartnerQuantities() const;
    bool HasOrder() const { return !m_order.cOrderId.empty(); }

    CKXButton* MakeButton(int32_t id, const char* text, platform::ui::Rect rect,
                          std::function<void()> onClick);
    CKXMaskedEdit* MakeEdit(int32_t id, platform::ui::Rect rect, const char* valid, int32_t limit);
    CKXStatic* MakeStatic(int32_t id, const char* text, platform::ui::Rect rect);
    void Register(int32_t id, QWidget* widget);
    void OnLosesFocus(QWidget* widget, std::function<void()> handler);

    CLinkOrderInfo m_order;
    CLinkModifyOrderInfo m_change;
    std::string m_strBid;
    std::string m_strAsk;
    std::string m_strMid;
    std::string m_strShownNewClose;
    std::string m_strSubscribed;
    OrderQtyButtonState m_qtyState;
    int32_t m_nExpiryChoice = -1;
    bool m_bPartnerMode = true;  // the form as designed shows the partner section
    bool m_bLaidOut = false;

    std::unique_ptr<OrderLabelGrid> m_pLabels;
    CKXMaskedEdit* m_pTrigger = nullptr;
    CKXMaskedEdit* m_pPrice = nullptr;
    CKXMaskedEdit* m_pQuantity = nullptr;
    CKXMaskedEdit* m_pTime = nullptr;
    OrderSpinButton* m_pTriggerSpin = nullptr;
    OrderSpinButton* m_pPriceSpin = nullptr;
    OrderSpinButton* m_pQuantitySpin = nullptr;
    CKXButton* m_pTriggerRate = nullptr;
    CKXButton* m_pPriceRate = nullptr;
    OrderQtyButtonGroup m_qtyButtons;
    ExpiryRadioGroup m_expiry;
    CKXStatic* m_pDateLabel = nullptr;
    QDateTimeEdit* m_pDate = nullptr;
    CKXStatic* m_pTimeLabel = nullptr;
    CKXStatic* m_pPartnerCaption = nullptr;
    CKXGrid* m_pPartners = nullptr;
    CKXCheckButton* m_pSkipConfirm = nullptr;
    CKXButton* m_pConfirm = nullptr;
    CKXStatic* m_pNote1 = nullptr;
    CKXStatic* m_pNote2 = nullptr;
    std::vector<std::pair<int32_t, QWidget*>> m_controls;
    std::vector<std::unique_ptr<QObject>> m_filters;
    // The price feed's quotes of the order's pair. Last, so it ends first.
    PriceSubscription m_priceTicks;
};
