#pragma once
// The If-Done-OCO order form (tab 3, screen "2004"): a first order (the If leg: limit, trigger or
// trigger-limit) and, once it is filled, an OCO pair settling it: OCO1 a limit order, OCO2 a
// trigger order, both on the side opposite to the If leg, for the If leg's quantity, with one
// shared expiry. One request carries all three legs.
//
// A click on any side button sets the other legs: the OCO legs share one side, the If leg has the
// other. The OCO legs' conditions are fixed. On 確認 the form writes the host's order record
// (order kind "5", IfdOcoOrderRecord.h), checks it (all checks joined, one "*" per failing leg on
// the labels), then submits at once (skip confirmation) or opens the confirmation screen "2014".
// The form takes no positions to settle. UI thread only.

#include <string>
#include <vector>

#include "COrderFormBase.h"

class CIFDOCOOrderDlg : public COrderFormBase {
public:
    static constexpr int32_t kWidth = 600;
    static constexpr int32_t kHeight = 312;

    // Label grid rows.
    enum Row : int32_t {
        kRowHeading = 0,
        kRowHeading2,
        kRowSide,
        kRowNewSettle,
        kRowCondition,
        kRowTrigger,
        kRowPrice,
        kRowQuantity,
        kRowExpiry,
        kRowExpiry2,
        kRowExpiry3,
        kRowCount
    };
    // Legs: the If leg and the two OCO legs.
    enum Leg : int32_t { kLegIf = 0, kLegOco1 = 1, kLegOco2 = 2 };

    explicit CIFDOCOOrderDlg(Scr2001Form* host);
    ~CIFDOCOOrderDlg() override;

    // --- what the host calls ---
    void ResetForm() override;
    void ClearPriceInputs() override;
    void ApplySideColour() override;

    // --- CKXFormView ---
    void OnInitialUpdate() override;
    void ChangeFont(int32_t entry = -1, bool scale = false) override;
    void ChangeTheme(int32_t theme = -1) override;
    void OnChangeAutoNetting() override { WriteNewSettleRow(); }
    void OnConfirmClicked() override;

    // --- for tests ---
    const std::vector<CKXRadioButton*>& SideButtons(int32_t leg) const { return m_side[leg]; }
    const std::vector<CKXRadioButton*>& IfConditionButtons() const { return m_ifCondition; }
    const std::vector<CKXRadioButton*>& OcoConditionButtons(int32_t leg) const {
        return m_ocoCondition[leg - 1];
    }
    // 0: the If leg's expiry buttons, 1: the OCO legs'.
    const std::vector<CKXRadioButton*>& ExpiryButtons(int32_t which) const {
        return m_expiry[which];
    }
    CKXMaskedEdit* IfTriggerEdit() const { return m_pIfTrigger; }
    CKXMaskedEdit* IfLimitEdit() const { return m_pIfLimit; }
    CKXMaskedEdit* Oco1PriceEdit() const { return m_pOco1Price; }
    CKXMaskedEdit* Oco2PriceEdit() const { return m_pOco2Price; }
    CKXMaskedEdit* QuantityEdit() const { return m_pQuantity; }
    QDateTimeEdit* DatePicker(int32_t which) const { return m_pDate[which]; }
    CKXMaskedEdit* TimeEdit(int32_t which) const { return m_pTime[which]; }

protected:
    void BuildControls() override;
    bool IsConfirmScreen(const std::string& screenNo) const override { return screenNo == "2014"; }

private:
    void InitLabelGrid();
    void TakeLinkData();
    void ApplyPresetValues();
    void WriteNewSettleRow();
    void OnSideClicked(int32_t leg, int32_t side);
    void ApplyIfCondition(int32_t condition);
    void OnExpiryClicked(int32_t which, int32_t type);
    void UpdateDateTimeEnabling();
    void SetLatestRate(CKXMaskedEdit* edit, int32_t leg);
    std::string SideCode(int32_t leg) const;
    // Label refreshes: a marked label is marked again by what its fields hold now.
    void RefreshConditionLabel();
    void RefreshTriggerLabel();
    void RefreshPriceLabel();
    void RefreshExpiryLabel();
    void FillOrderRecord();

    std::vector<CKXRadioButton*> m_side[3];
    std::vector<CKXRadioButton*> m_ifCondition;
    std::vector<CKXRadioButton*> m_ocoCondition[2];
    CKXMaskedEdit* m_pIfTrigger = nullptr;
    OrderSpinButton* m_pIfTriggerSpin = nullptr;
    CKXButton* m_pIfTriggerLatest = nullptr;
    CKXMaskedEdit* m_pIfLimit = nullptr;
    OrderSpinButton* m_pIfLimitSpin = nullptr;
    CKXButton* m_pIfLimitLatest = nullptr;
    CKXMaskedEdit* m_pOco1Price = nullptr;
    CKXMaskedEdit* m_pOco2Price = nullptr;
    CKXMaskedEdit* m_pQuantity = nullptr;
    ExpiryRadioGroup m_expiryGroups[2];
    std::vector<CKXRadioButton*> m_expiry[2];
    CKXStatic* m_pDateLabel[2] = {};
    QDateTimeEdit* m_pDate[2] = {};
    CKXStatic* m_pTimeLabel[2] = {};
    CKXMaskedEdit* m_pTime[2] = {};
};
