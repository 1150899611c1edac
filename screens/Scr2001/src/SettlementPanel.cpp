/*
 * Keeps an order form's settlement caption, list and design height in step, and leaves rows,
 * painting and sums to the settlement-row functions. Painting after a theme change, sums and edits
 * take their row count from the host's handed-over positions at the moment of the call, so filler
 * rows stay out of them.
 */
#include "SettlementPanel.h"

#include "COrderFormBase.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr2001Form.h"
#include "SettlementRows.h"

SettlementPanel::SettlementPanel(COrderFormBase& form, CKXStatic* caption, CKXGrid* grid,
                                 int32_t fullHeight, int32_t share)
    : m_form(form),
      m_pCaption(caption),
      m_pGrid(grid),
      m_nFullHeight(fullHeight),
      m_nShare(share) {}

void SettlementPanel::InitGrid() {
    InitSettlementGrid(*m_pGrid);
}

void SettlementPanel::Show() {
    m_bShown = true;
    m_pCaption->show();
    m_pGrid->show();
    m_form.SetDesignHeight(m_nFullHeight);
}

void SettlementPanel::Hide() {
    m_bShown = false;
    m_pCaption->hide();
    m_pGrid->hide();
    // Worked out from the stored full height, not the current one, so hiding twice does not take
    // the share away twice.
    m_form.SetDesignHeight(m_nFullHeight - m_nShare);
}

int32_t SettlementPanel::Fill(const std::vector<CPositionData*>& positions) {
    return FillSettlementRows(*m_pGrid, positions);
}

void SettlementPanel::ApplyTheme() {
    PaintSettleQuantityCells(*m_pGrid, HandedOverCount());
}

int32_t SettlementPanel::SettleQuantitySumAfterEdit(const QWidget* grid) const {
    // -1 tells the caller to ignore the edit, whereas 0 is a real sum, as when the cells are
    // blank.
    if (grid != m_pGrid || HandedOverCount() == 0)
        return -1;
    return SettleQuantitySum();
}

int32_t SettlementPanel::SettleQuantitySum() const {
    return SumSettleQuantities(*m_pGrid, HandedOverCount());
}

std::string SettlementPanel::BuildSettlement() const {
    return BuildOrderSettlement(*m_form.Host(), *m_pGrid);
}

size_t SettlementPanel::HandedOverCount() const {
    return m_form.Host()->HandedOverPositions().positions.size();
}
