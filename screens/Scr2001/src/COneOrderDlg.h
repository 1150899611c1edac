#pragma once
// The single-order form (tab 0, screen "2001"): one new or settling order, buy or sell, limit
// (指値), market (成行), trigger (トリガ, optionally trailing) or trigger-limit (トリガ(指値)).
//
// On 確認 it writes the host's order record (order kind "0"), checks it (all checks, joined in
// check order, failing labels marked), builds the positions to settle (handed-over positions,
// each row checked against its own position; or positions looked up oldest first), then submits
// at once (skip confirmation) or opens the confirmation screen "2008".
//
// Positions handed over (LINK_POSITION_INFO) fill the settlement list: product, side and
// new/settle are fixed, the quantity is the sum of the rows' quantities to settle.

#include <vector>

#include "COrderFormBase.h"
#include "SettlementPanel.h"

class COneOrderDlg : public COrderFormBase {
public:
    // Design size at the design font (pixels).
    static constexpr int32_t kWidth = 530;
    static constexpr int32_t kHeight = 352;

    explicit COneOrderDlg(Scr2001Form* host);
    ~COneOrderDlg() override;

    // Label grid rows.
    enum Row : int32_t {
        kRowSide = 0,
        kRowCondition,
        kRowTrigger,
        kRowPrice,
        kRowTrail,
        kRowQuantity,
        kRowExpiry,
        kRowCount
    };

    void OnInitialUpdate() override;
    void ChangeFont(int32_t entry = -1, bool scale = false) override;
    void ChangeTheme(int32_t theme = -1) override;
    void OnChangeAutoNetting() override;
    void OnGridEditKillFocus(QWidget* grid) override;
    void OnConfirmClicked() override;
    void ResetForm() override;
    void ClearPriceInputs() override;
    void FillSettlementList() override;
    void ApplySideColour() override;
    bool TakesHandedOverPositions() const override { return true; }

    // Writes the host's order record from the controls (the first step of 確認).
    void FillOrderRecord();
    // The input checks over the order record; the joined error texts (empty when fine).
    std::string CheckOrderInput();
    // Builds the close conditions of a settling order; an error text when it cannot.
    std::string BuildSettlement();

    // Test access to the inputs.
    std::vector<CKXRadioButton*> SideButtons() const { return m_side; }
    std::vector<CKXRadioButton*> NewSettleButtons() const { return m_newSettle; }
    std::vector<CKXRadioButton*> ConditionButtons() const { return m_condition; }
    std::vector<CKXRadioButton*> TrailButtons() const { return m_trail; }
    std::vector<CKXRadioButton*> ExpiryButtons() const { return m_expiry; }
    CKXMaskedEdit* TriggerEdit() const { return m_pTrigger; }
    CKXMaskedEdit* PriceEdit() const { return m_pPrice; }
    CKXMaskedEdit* TrailEdit() const { return m_pTrailWidth; }
    CKXMaskedEdit* QuantityEdit() const { return m_pQuantity; }
    CKXMaskedEdit* TimeEdit() const { return m_pTime; }
    QDateTimeEdit* DatePicker() const { return m_pDate; }
    CKXGrid* SettlementGrid() const { return m_pSettlement->Grid(); }
    bool SettlementShown() const { return m_pSettlement->IsShown(); }

protected:
    void BuildControls() override;
    bool IsConfirmScreen(const std::string& screenNo) const override { return screenNo == "2008"; }

private:
    void OnSideClicked(int32_t side);
    void OnNewSettleClicked(int32_t value);
    void ApplyCondition(int32_t condition);
    void OnTrailClicked(int32_t value);
    void OnExpiryClicked(int32_t type);
    void ApplyPresetValues();
    void ApplyAutoNetting();
    void InitLabelGrid();
    void TakeLinkData();
    void LayoutBottomControls(bool underSettlement);
    void HideSettlementList();
    void UpdateDateTimeEnabling();
    void SetLatestRate(CKXMaskedEdit* edit, int32_t row);
    std::string SideCode() const;

    std::vector<CKXRadioButton*> m_side;
    std::vector<CKXRadioButton*> m_newSettle;
    std::vector<CKXRadioButton*> m_condition;
    std::vector<CKXRadioButton*> m_trail;
    ExpiryRadioGroup m_expiryGroup;
    std::vector<CKXRadioButton*> m_expiry;
    CKXMaskedEdit* m_pTrigger = nullptr;
    CKXMaskedEdit* m_pPrice = nullptr;
    CKXMaskedEdit* m_pTrailWidth = nullptr;
    CKXMaskedEdit* m_pQuantity = nullptr;
    CKXMaskedEdit* m_pTime = nullptr;
    QDateTimeEdit* m_pDate = nullptr;
    OrderSpinButton* m_pTriggerSpin = nullptr;
    OrderSpinButton* m_pPriceSpin = nullptr;
    OrderSpinButton* m_pTrailSpin = nullptr;
    CKXButton* m_pTriggerLatest = nullptr;
    CKXButton* m_pPriceLatest = nullptr;
    CKXStatic* m_pDateLabel = nullptr;
    CKXStatic* m_pTimeLabel = nullptr;
    std::unique_ptr<SettlementPanel> m_pSettlement;
};
