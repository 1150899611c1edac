#pragma once
// The settlement panel of an order form: the caption "■決済相手情報" over the settlement list
// (SettlementRows.h), shown while positions are handed over to the screen and hidden otherwise.
//
// A form that settles handed-over positions owns one panel, made by COrderFormBase::
// MakeSettlementPanel. The panel takes a share of the form's design height: showing it gives the
// form its full height, hiding it takes the share away (the screen's frame follows, see
// COrderFormBase::SetDesignHeight). What the form fixes while positions are handed over (the
// product, the side, the quantity edit) stays with the form; the panel owns the list's widgets,
// its shown state, its rows and the close conditions built from them.
//
// The quantity-to-settle cells keep their white editable look in every theme: Fill paints them
// and ApplyTheme paints them again after a theme change.
//
// UI thread only. The widgets are children of the form and live as long as it does.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

class CKXGrid;
class CKXStatic;
class COrderFormBase;
class CPositionData;
class QWidget;

class SettlementPanel {
public:
    // caption and grid: the panel's widgets (children of form). fullHeight: the form's design
    // height with the panel shown; share: the height the panel takes of it.
    SettlementPanel(COrderFormBase& form, CKXStatic* caption, CKXGrid* grid, int32_t fullHeight,
                    int32_t share);

    // Sets the list up as a settlement list (business type 0, widths 138, 90, 90, 90).
    void InitGrid();

    bool IsShown() const { return m_bShown; }
    // Caption and list shown, the form at its full height.
    void Show();
    // Caption and list hidden, the form's height without the panel's share.
    void Hide();

    // One row per handed-over position (SettlementRows.h), the quantity-to-settle cells painted
    // white; returns the sum of the settlable quantities.
    int32_t Fill(const std::vector<CPositionData*>& positions);
    // The quantity-to-settle cells of the handed-over rows painted again (after a theme change).
    void ApplyTheme();

    // After an edit of `grid` ends: the sum of the handed-over rows' quantities to settle, or -1
    // when grid is not this panel's list or no positions are handed over.
    int32_t SettleQuantitySumAfterEdit(const QWidget* grid) const;
    // The sum of the handed-over rows' quantities to settle.
    int32_t SettleQuantitySum() const;

    // The close conditions of the host's order record, from the handed-over rows or looked up
    // (BuildOrderSettlement); the error text to show, empty when the order may go on.
    std::string BuildSettlement() const;

    CKXGrid* Grid() const { return m_pGrid; }

private:
    size_t HandedOverCount() const;

    COrderFormBase& m_form;
    CKXStatic* m_pCaption;
    CKXGrid* m_pGrid;
    int32_t m_nFullHeight;
    int32_t m_nShare;
    bool m_bShown = false;
};
