#pragma once
// The display page's preview of the working-order list ("注文一覧"): the list screen's filter
// row (product, order number, buy/sell, 検索/更新, 全注文取消) over a grid with the list's own
// layout (KXBizManager/lists/WorkingOrderListLayout.h) holding one fixed sample order. The
// sample shows the change, cancel and history buttons and neither the counterpart nor the
// chained-order button. The form sends no requests and answers no clicks: it only shows how the
// list looks in the theme and font being chosen. UI thread only.

#include <cstdint>

#include "KXCommonLib/forms/CKXFormView.h"
#include "platform/ui/DialogTemplate.h"

class CKXButton;
class CKXGrid;
class QComboBox;
class QLineEdit;

class ColorForm : public CKXFormView {
public:
    static constexpr int32_t kTemplateId = 8000;
    static constexpr int32_t kIdStrip = 12237;
    static constexpr int32_t kIdPairCombo = 12042;
    static constexpr int32_t kIdOrderNoLabel = 12233;
    static constexpr int32_t kIdOrderNoEdit = 12234;
    static constexpr int32_t kIdSideLabel = 12235;
    static constexpr int32_t kIdSideCombo = 12236;
    static constexpr int32_t kIdSearch = 12217;
    static constexpr int32_t kIdCancelAll = 12220;
    static constexpr int32_t kIdGrid = 8001;

    ColorForm();
    ~ColorForm() override;

    // The form's template (477 x 181, "MS UI Gothic" 6, the list screen's font).
    static platform::ui::DialogTemplate Template();
    // Creates the form with its controls as a visible child of parent (the preview frame).
    bool CreateForm(QWidget* parent);

    // Lays out and colours the controls, sets the grid up and writes the sample order.
    void OnInitialUpdate() override;
    // Recolours the form, its grid, its labels and its two buttons in the theme (-1: current).
    void ChangeTheme(int32_t theme = -1) override;

    CKXGrid* Grid() const { return m_pGrid; }
    CKXButton* SearchButton() const { return m_pSearch; }
    CKXButton* CancelAllButton() const { return m_pCancelAll; }

private:
    void SetUpControls();
    void SetUpGrid();
    void ColourLabels(int32_t theme);
    void ColourButtons(int32_t theme);

    CKXGrid* m_pGrid = nullptr;
    QComboBox* m_pPairCombo = nullptr;
    QLineEdit* m_pOrderNoEdit = nullptr;
    QComboBox* m_pSideCombo = nullptr;
    CKXButton* m_pSearch = nullptr;
    CKXButton* m_pCancelAll = nullptr;
};
