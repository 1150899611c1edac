#pragma once
// The If-Done order form (tab 1, screen "2002"): a first order (the If leg) and a follow-up
// order (the Done leg) that settles it on the opposite side, sent in one request
// (order/neworder/NewOrderIfd). Each leg is limit, trigger or trigger-limit with its own expiry;
// one quantity serves both. A click on a side of either leg sets the opposite side on the other.
//
// On 確認 the form writes the host's order record (order kind "1", IfDoneOrderRecord.h), checks
// it (all checks joined; one "*" per failing leg on the labels), then submits at once (skip
// confirmation) or opens the confirmation screen "2010". The form takes no positions to settle.

#include <array>
#include <string>
#include <vector>

#include "COrderFormBase.h"
#include "IfDoneOrderRecord.h"

class CIFDoneOrderDlg : public COrderFormBase {
public:
    static constexpr int32_t kWidth = 520;
    static constexpr int32_t kHeight = 300;

    // Label grid rows.
    enum Row : int32_t {
        kRowHeading = 0,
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
    enum Leg : int32_t { kLegIf = 0, kLegDone = 1 };

    explicit CIFDoneOrderDlg(Scr2001Form* host);
    ~CIFDoneOrderDlg() override;

    // The text handed to the confirmation screen as ORDER_IFDONE_OCO ("IfDone").
    void SetModeText(const std::string& text) { m_strMode = text; }

    void OnEveryActivation() override;
    void ResetForm() override;
    void ClearPriceInputs() override;
    void ApplySideColour() override;

    void OnInitialUpdate() override;
    void ChangeFont(int32_t entry = -1, bool scale = false) override;
    void ChangeTheme(int32_t theme = -1) override;
    void OnChangeAutoNetting() override { WriteNewSettleRow(); }
    void OnConfirmClicked() override;

    // The inputs as the record is built from them.
    IfDoneInput ReadInput() const;

    // --- for tests ---
    const std::vector<CKXRadioButton*>& SideButtons(int32_t leg) const { return m_side[leg]; }
    const std::vector<CKXRadioButton*>& ConditionButtons(int32_t leg) const {
        return m_condition[leg];
    }
    const std::vector<CKXRadioButton*>& ExpiryButtons(int32_t leg) const { return m_expiry[leg]; }
    CKXMaskedEdit* TriggerEdit(int32_t leg) const { return m_pTrigger[leg]; }
    CKXMaskedEdit* PriceEdit(int32_t leg) const { return m_pPrice[leg]; }
    CKXMaskedEdit* QuantityEdit() const { return m_pQuantity; }
    CKXMaskedEdit* TimeEdit(int32_t leg) const { return m_pTime[leg]; }
    QDateTimeEdit* DatePicker(int32_t leg) const { return m_pDate[leg]; }

protected:
    void BuildControls() override;
    bool IsConfirmScreen(const std::string& screenNo) const override {
        return screenNo == "2010" || screenNo == "2012";
    }

private:
    void InitLabelGrid();
    void TakeLinkData();
    void ApplyPresetValues();
    void WriteNewSettleRow();
    void OnSideClicked(int32_t leg, int32_t side);
    void ApplyCondition(int32_t leg, int32_t condition);
    void OnExpiryClicked(int32_t leg, int32_t type);
    void UpdateDateTimeEnabling(int32_t leg);
    void SetLatestRate(CKXMaskedEdit* edit, int32_t leg, int32_t row);
    std::string SideCode(int32_t leg) const;
    void RefreshConditionLabel();
    void RefreshTriggerLabel();
    void RefreshPriceLabel();
    void RefreshExpiryLabel();

    std::string m_strMode = "IfDone";
    std::array<std::vector<CKXRadioButton*>, 2> m_side;
    std::array<std::vector<CKXRadioButton*>, 2> m_newSettle;
    std::array<std::vector<CKXRadioButton*>, 2> m_condition;
    std::array<ExpiryRadioGroup, 2> m_expiryGroups;
    std::array<std::vector<CKXRadioButton*>, 2> m_expiry;
    std::array<CKXMaskedEdit*, 2> m_pTrigger{};
    std::array<OrderSpinButton*, 2> m_pTriggerSpin{};
    std::array<CKXButton*, 2> m_pTriggerLatest{};
    std::array<CKXMaskedEdit*, 2> m_pPrice{};
    std::array<OrderSpinButton*, 2> m_pPriceSpin{};
    std::array<CKXButton*, 2> m_pPriceLatest{};
    CKXMaskedEdit* m_pQuantity = nullptr;
    std::array<CKXStatic*, 2> m_pDateLabel{};
    std::array<QDateTimeEdit*, 2> m_pDate{};
    std::array<CKXStatic*, 2> m_pTimeLabel{};
    std::array<CKXMaskedEdit*, 2> m_pTime{};
};
