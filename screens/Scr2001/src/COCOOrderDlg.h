#pragma once
// The OCO order form (tab 2, screen "2003"): two legs on one product, side, new/settle choice
// and quantity, sent together: OCO1 always the limit leg (指値), OCO2 always the trigger leg
// (トリガ), each with its own price, one shared quantity and expiry.
//
// The legs mirror each other: a click on a side or new/settle button of one leg checks the same
// button of the other. The condition buttons are fixed and disabled, and the order record always
// carries what they show. On 確認 the form writes the host's order record (order kind "3",
// OcoOrderRecord.h), checks it (all checks joined in check order, one "*" per failing leg on the
// labels), builds the positions to settle (SettlementRows.h), then submits at once (skip
// confirmation) or opens the OCO confirmation screen "2012". UI thread only.

#include <string>
#include <vector>

#include "COrderFormBase.h"
#include "SettlementPanel.h"

class CKXGrid;

class COCOOrderDlg : public COrderFormBase {
public:
    static constexpr int32_t kWidth = 432;
    static constexpr int32_t kHeight = 352;

    // Label grid rows.
    enum Row : int32_t {
        kRowHeading = 0,
        kRowSide,
        kRowNewSettle,
        kRowCondition,
        kRowPrice,
        kRowQuantity,
        kRowExpiry,
        kRowExpiry2,
        kRowCount
    };

    explicit COCOOrderDlg(Scr2001Form* host);
    ~COCOOrderDlg() override;

    // --- what the host calls ---
    void OnEveryActivation() override;
    void ResetForm() override;
    void ClearPriceInputs() override;
    void FillSettlementList() override;
    void ApplySideColour() override;
    bool TakesHandedOverPositions() const override { return true; }

    // --- CKXFormView ---
    void OnInitialUpdate() override;
    void ChangeFont(int32_t entry = -1, bool scale = false) override;
    void ChangeTheme(int32_t theme = -1) override;
    void OnChangeAutoNetting() override { ApplyAutoNetting(); }
    void OnGridEditKillFocus(QWidget* grid) override;
    void OnConfirmClicked() override;

    // --- for tests ---
    // Leg 0 (OCO1) or 1 (OCO2).
    const std::vector<CKXRadioButton*>& SideButtons(int32_t leg) const { return m_side[leg]; }
    const std::vector<CKXRadioButton*>& NewSettleButtons(int32_t leg) const {
        return m_newSettle[leg];
    }
    const std::vector<CKXRadioButton*>& ConditionButtons(int32_t leg) const {
        return m_condition[leg];
    }
    const std::vector<CKXRadioButton*>& ExpiryButtons() const { return m_expiry; }
    CKXMaskedEdit* PriceEdit(int32_t leg) const { return m_pPrice[leg]; }
    CKXMaskedEdit* QuantityEdit() const { return m_pQuantity; }
    CKXMaskedEdit* TimeEdit() const { return m_pTime; }
    QDateTimeEdit* DatePicker() const { return m_pDate; }
    CKXGrid* SettlementGrid() const { return m_pSettlement->Grid(); }
    bool SettlementShown() const { return m_pSettlement->IsShown(); }
    // The mode text handed to the confirmation screen ("OCO").
    const std::string& ModeText() const { return m_strMode; }

protected:
    void BuildControls() override;
    bool IsConfirmScreen(const std::string& screenNo) const override {
        return screenNo == "2010" || screenNo == "2012";
    }

private:
    void InitLabelGrid();
    void TakeLinkData();
    void ApplyPresetValues();
    void ApplyAutoNetting();
    void FixConditions();
    void OnSideClicked(int32_t leg, int32_t side);
    void OnNewSettleClicked(int32_t leg, int32_t value);
    void OnExpiryClicked(int32_t type);
    void UpdateDateTimeEnabling();
    void RefreshPriceLabel();
    void SetLatestRate(int32_t leg);
    std::string SideCode() const;
    void LayoutBottomControls(bool underSettlement);
    void HideSettlementList();
    void FillOrderRecord();
    bool CheckOrderInput();

    std::string m_strMode = "OCO";
    std::vector<CKXRadioButton*> m_side[2];
    std::vector<CKXRadioButton*> m_newSettle[2];
    std::vector<CKXRadioButton*> m_condition[2];
    CKXMaskedEdit* m_pPrice[2] = {};
    OrderSpinButton* m_pPriceSpin[2] = {};
    CKXButton* m_pPriceLatest[2] = {};
    CKXMaskedEdit* m_pQuantity = nullptr;
    ExpiryRadioGroup m_expiryGroup;
    std::vector<CKXRadioButton*> m_expiry;
    CKXStatic* m_pDateLabel = nullptr;
    QDateTimeEdit* m_pDate = nullptr;
    CKXStatic* m_pTimeLabel = nullptr;
    CKXMaskedEdit* m_pTime = nullptr;
    std::unique_ptr<SettlementPanel> m_pSettlement;
    // A currency-info hand-over waiting for its price rule (applied last).
};
