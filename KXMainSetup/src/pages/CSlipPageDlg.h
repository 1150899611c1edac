#pragma once
// The slippage page (menu id 6006): the switch for streaming orders' slippage (有効 / 無効) and
// each shown product's allowance, 15 products a grid (SlippageRows.h says which). 無効 puts the
// stored allowances back at once and locks both grids. Saving sends
// SubmitRegisterSlippageInfoRequest; when the broker takes it, the preset's slippage kind and the
// products' master records take the sent values and the main window is told (WM_USER+2602 kind
// 3), so the order entry screen's streaming tab uses them; a refused save puts the stored values
// and switch back. UI thread only.

#include <vector>

#include "KXMainSetup/setup/CSetupBaseDlg.h"

class CKXGrid;
class QRadioButton;
struct tagMASTER_INFO;

inline constexpr int32_t kSlipPageTemplateId = 12004;
inline constexpr int32_t kIdSlipValid = 12045;
inline constexpr int32_t kIdSlipInvalid = 12046;
inline constexpr int32_t kIdSlipLabel = 12047;
inline constexpr int32_t kIdSlipFrame = 12048;
inline constexpr int32_t kIdSlipSet = 12049;
inline constexpr int32_t kIdSlipLeftGrid = 8005;
inline constexpr int32_t kIdSlipRightGrid = 8006;

// The page's template (12004).
platform::ui::DialogTemplate SlipPageTemplate();

class CSlipPageDlg : public CSetupBaseDlg {
public:
    CSlipPageDlg();

    int SaveData() override { return ApplyData(false); }
    int ApplyData(bool apply) override;

protected:
    void OnInitDialog() override;

private:
    void InitGrid(CKXGrid& grid, std::size_t first);
    // Every shown product's stored allowance back into its row.
    void RestoreStoredValues();
    // The radio buttons from the stored kind; the grids are locked unless it is "02".
    void RestoreSwitch();
    void SetGridsEditable(bool editable);
    void OnValid();
    void OnInvalid();

    std::vector<tagMASTER_INFO*> m_Products;
    CKXGrid* m_pGrids[2] = {nullptr, nullptr};
    QRadioButton* m_pValid = nullptr;
    QRadioButton* m_pInvalid = nullptr;
};
