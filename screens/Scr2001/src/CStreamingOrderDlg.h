#pragma once
// The streaming order form (tab 4, screen "2005"): the user chooses new or settle and a
// quantity, then clicks one of two large price buttons showing the live bid and ask; the click
// is the order, at the price the clicked button shows, sent without a confirmation screen.
//
// After a click the form locks both buttons (StreamingOrderLock.h): a failed order unlocks them
// (the screen's outcome hook); after an accepted order they stay locked until an order or
// execution notice of the product arrives: a rejection unlocks at once, an execution asks the
// gateway for the product's open contracts and unlocks on the answer. Every phase of the lock
// has a time limit, so the buttons never stay locked for good.
//
// The form registers itself for "order" and "execution" notices (every subject) from its first
// activation until it is torn down. The slippage allowance of the product sits in a hidden edit;
// it is checked with the order but not sent. UI thread only.

#include <array>
#include <string>
#include <vector>

#include "COrderFormBase.h"
#include "SettlementPanel.h"
#include "StreamingOrderLock.h"

class CKXGrid;

// Control ids of the streaming form.
inline constexpr int32_t kIdStreamLabelGrid = 15187;
inline constexpr int32_t kIdStreamNew = 15006;
inline constexpr int32_t kIdStreamSettle = 15007;
inline constexpr int32_t kIdStreamQty = 15008;
inline constexpr int32_t kIdStreamQtySpin = 15009;
inline constexpr int32_t kIdStreamQtyMode = 15183;
// The four value buttons; the label grid has the id between them.
inline constexpr std::array<int32_t, 4> kIdStreamQtyValues = {15184, 15185, 15188, 15189};
inline constexpr int32_t kIdStreamSlippage = 15014;
inline constexpr int32_t kIdStreamSlippageSpin = 15015;
inline constexpr int32_t kIdStreamBidCaption = 15012;
inline constexpr int32_t kIdStreamAskCaption = 15013;
inline constexpr int32_t kIdStreamSellButton = 15011;
inline constexpr int32_t kIdStreamBuyButton = 15010;
inline constexpr int32_t kIdStreamListCaption = 12051;
inline constexpr int32_t kIdStreamList = 8023;

inline constexpr const char* kPathOpenContractList = "reference/GetOpenContractList";

class CStreamingOrderDlg : public COrderFormBase {
public:
    static constexpr platform::ui::Size kDesignSize{522, 189};

    explicit CStreamingOrderDlg(Scr2001Form* host);
    ~CStreamingOrderDlg() override;

    // --- what the host calls ---
    void OnEveryActivation() override;
    void OnLaterActivation() override;
    void ResetForm() override;
    void OnClearClicked() override { ResetForm(); }
    void ClearPriceInputs() override;
    void FillSettlementList() override;
    bool TakesHandedOverPositions() const override { return true; }
    void EnableConfirmButton(bool) override {}
    void OnHostPricesChanged() override;
    void OnOrderOutcome(bool success) override;
    void OnProductChanged() override;
    void OnRealTimeServiceRestarted() override;
    void OnLatestPriceRequested() override;

    // Shows the prices on the buttons (sell: bid, buy: ask) and keeps them as the buttons'
    // price texts; enables or disables the buttons unless an order or a price request is under
    // way.
    void SetStreamingPrices(const std::string& bid, const std::string& ask);
    // The reset after an order and on a later activation without handed-over positions:
    // new/settle, quantity and slippage back to their presets, the settlement list hidden and
    // emptied, tabs 1 and 3 enabled again. The price buttons and the lock are not touched.
    void ResetStreamingForm();
    void ApplyAutoNetting();
    // A click on a price button: side "3" buys at the ask, "1" sells at the bid.
    void OnPriceButtonClicked(const std::string& side);

    // --- CKXFormView ---
    void OnInitialUpdate() override;
    void ChangeFont(int32_t entry = -1, bool scale = false) override;
    void ChangeTheme(int32_t theme = -1) override;
    void OnChangeAutoNetting() override { ApplyAutoNetting(); }
    void OnChangeOrderConfirmNotUse() override {}
    void OnChangeOrderLeaveNotUse() override {}
    void OnChangeSlipPage() override;
    void OnGridEditKillFocus(QWidget* grid) override;
    void RemoveVodavoZeverInfo() override;
    void onNoticeMessage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) override;

    // No confirm button and no confirmation screen.
    void OnConfirmClicked() override {}

    // --- for tests ---
    CKXButton* SellButton() const { return m_pSellButton; }
    CKXButton* BuyButton() const { return m_pBuyButton; }
    StreamingOrderLock& Lock() { return m_lock; }
    bool IsNoticeHandlerRegistered() const { return m_bNoticeRegistered; }
    CKXMaskedEdit* QuantityEdit() const { return m_pQty; }
    CKXMaskedEdit* SlippageEdit() const { return m_pSlippage; }
    CKXGrid* SettlementGrid() const { return m_pSettlement->Grid(); }
    bool IsSettlementListShown() const { return m_pSettlement->IsShown(); }

protected:
    void BuildControls() override;
    std::vector<CColorInfo> ControlColours() const override;
    bool IsConfirmScreen(const std::string&) const override { return false; }

private:
    void InitStreamingLabelGrid();
    void RequestOpenContractList(const std::string& product, const std::string& buySellType);
    // The answer to that request ends the contract lock, whatever it says.
    void OnOpenContractsOutcome(const ReplyOutcome& outcome);
    // The lock ended (answer, rejection or time limit): both buttons enabled.
    void UnlockBoth();
    // After a failed order: the buttons the allowed flags name enabled again.
    void UnlockAllowed();
    void ApplyPriceButtonImages();
    void SetNewSettle(int32_t index);
    // The close conditions of the order (handed-over rows or looked-up positions); false after
    // showing the error that stops the order.
    bool FillStreamingOrderRecord();
    void HideSettlementList();

    StreamingOrderLock m_lock;
    bool m_bNoticeRegistered = false;
    std::vector<CKXRadioButton*> m_newSettle;
    CKXMaskedEdit* m_pQty = nullptr;
    CKXMaskedEdit* m_pSlippage = nullptr;
    OrderSpinButton* m_pSlippageSpin = nullptr;
    CKXButton* m_pSellButton = nullptr;
    CKXButton* m_pBuyButton = nullptr;
    std::string m_strSellPrice;
    std::string m_strBuyPrice;
    std::unique_ptr<SettlementPanel> m_pSettlement;
};
