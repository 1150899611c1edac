/*
 * Runs the entry form for an order with one If leg followed by two OCO legs that trade the
 * opposite side. The controls are laid over a label grid, and both take their positions from the
 * same row and column constants. Handlers keep the three sides consistent, switch fields on and
 * off by condition and expiry, and mark captions whose input is missing. On confirmation the
 * controls are copied into the host's order record, that record is checked, and it is then
 * submitted or passed to a confirmation dialog. The controls and the label grid must exist before
 * any handler or refresh method runs.
 */
#include "CIFDOCOOrderDlg.h"

#include <QComboBox>

#include "IfdOcoOrderRecord.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "OrderFormGeometry.h"
#include "OrderPresets.h"
#include "Scr2001Form.h"

namespace {

// Label grid geometry: two heading rows, then the rows of the legs.
constexpr int32_t kWidths[4] = {76, 197, 160, 160};
// Running sums of kWidths: the columns start 0, 76, 273 and 433 pixels from the grid's left edge.
// A changed width has to be changed here and in the grid's total width in BuildControls too.
constexpr int32_t kColLeft[4] = {orderform::kGridLeft, orderform::kGridLeft + 76,
                                 orderform::kGridLeft + 76 + 197,
                                 orderform::kGridLeft + 76 + 197 + 160};
// The first two rows have the heading height, the others the row height. Row 4, for example,
// starts two headings and two rows below the grid's top. InitLabelGrid must give the grid the same
// heights, or the controls no longer sit on their cells.
constexpr int32_t IfdOcoRowTop(int32_t row) {
    return row < 2 ? orderform::kGridTop + row * orderform::kHeadingHeight
                   : orderform::kGridTop + 2 * orderform::kHeadingHeight +
                         (row - 2) * orderform::kRowHeight;
}
// The row count used as a row number gives the top of the row after the last one, which is the
// grid's bottom edge.
constexpr int32_t kIfdOcoGridBottom = IfdOcoRowTop(CIFDOCOOrderDlg::kRowCount);

}  // namespace

CIFDOCOOrderDlg::CIFDOCOOrderDlg(Scr2001Form* host)
    : COrderFormBase(host, Scr2001Form::kTabIfDoneOco, {kWidth, kHeight}) {}

CIFDOCOOrderDlg::~CIFDOCOOrderDlg() = default;

// --- controls -----------------------------------------------------------------------------------

void CIFDOCOOrderDlg::BuildControls() {
    using orderform::kGridLeft;
    using orderform::kGridTop;
    using orderform::kIfLimit;
    using orderform::kIfTrigger;
    using orderform::kIfTriggerLimit;
    using orderform::R;
    MakeLabelGrid(
        8021, R(kGridLeft, kGridTop, 76 + 197 + 160 + 160 + 1, kIfdOcoGridBottom - kGridTop + 1));
    const auto y = [](int32_t row) { return IfdOcoRowTop(row) + 3; };
    static constexpr int32_t kSideIds[3][2] = {{15130, 15131}, {15149, 15150}, {15032, 15033}};
    // Column 0 holds the captions, so leg 0 is placed in column 1. Within each pair 買 is index 0
    // and 売 is index 1; SideCode and OnSideClicked depend on that order.
    for (int32_t leg = 0; leg < 3; ++leg) {
        const int32_t x = kColLeft[leg + 1];
        m_side[leg] = {MakeRadio(kSideIds[leg][0], "買", R(x + 4, y(kRowSide), 40, 17), true,
                                 [this, leg] { OnSideClicked(leg, 0); }),
                       MakeRadio(kSideIds[leg][1], "売", R(x + 48, y(kRowSide), 40, 17), false,
                                 [this, leg] { OnSideClicked(leg, 1); })};
    }

    const int32_t xi = kColLeft[1];
    // The 指値 handler does nothing while focus is moving by Tab. Otherwise passing over the radio
    // would run ApplyIfCondition, which erases the trigger price already typed.
    m_ifCondition = {MakeRadio(15134, "指値", R(xi + 4, y(kRowCondition), 44, 17), true,
                               [this] {
                                   if (!TabInProgress())
                                       ApplyIfCondition(kIfLimit);
                               }),
                     MakeRadio(15135, "トリガ", R(xi + 52, y(kRowCondition), 52, 17), false,
                               [this] { ApplyIfCondition(kIfTrigger); }),
                     MakeRadio(15200, "トリガ(指値)", R(xi + 108, y(kRowCondition), 84, 17), false,
                               [this] { ApplyIfCondition(kIfTriggerLimit); })};
    const int32_t x1 = kColLeft[2];
    const int32_t x2 = kColLeft[3];
    // These radios need no handler: OnInitialUpdate fixes OCO1 on 指値 and OCO2 on トリガ and then
    // disables them.
    m_ocoCondition[0] = {
        MakeRadio(15153, "指値", R(x1 + 4, y(kRowCondition), 44, 17), true, nullptr),
        MakeRadio(15154, "トリガ", R(x1 + 52, y(kRowCondition), 52, 17), false, nullptr)};
    m_ocoCondition[1] = {
        MakeRadio(15068, "指値", R(x2 + 4, y(kRowCondition), 44, 17), true, nullptr),
        MakeRadio(15069, "トリガ", R(x2 + 52, y(kRowCondition), 52, 17), false, nullptr)};

    // Prices: the If trigger and OCO2 on the トリガ価格 row, the If limit and OCO1 on 価格.
    const auto priceRow = [&](int32_t x, int32_t row, int32_t editId, int32_t spinId,
                              int32_t latestId, CKXMaskedEdit*& edit, OrderSpinButton** spin,
                              CKXButton** latest, int32_t leg) {
        edit = MakePriceEdit(editId, R(x + 4, IfdOcoRowTop(row) + 2, 68, 19));
        // The handlers run long after this call has returned, so they keep a copy of the pointer
        // and not a reference to the parameter.
        CKXMaskedEdit* target = edit;
        // Picks the caption by row, because each of the two price rows holds one If field and one
        // OCO field and shares one count of missing prices.
        const auto refresh = [this, row] {
            if (row == kRowTrigger)
                RefreshTriggerLabel();
            else
                RefreshPriceLabel();
        };
        OrderSpinButton* s = MakeSpin(spinId, R(x + 73, IfdOcoRowTop(row) + 2, 14, 19),
                                      [this, target, refresh](int32_t d) {
                                          StepPrice(*target, d);
                                          refresh();
                                      });
        // The leg goes along because the latest rate depends on the side that leg trades.
        CKXButton* b = MakeButton(latestId, "最新レート", R(x + 90, IfdOcoRowTop(row) + 1, 66, 21),
                                  [this, target, leg] { SetLatestRate(target, leg); });
        OnEditLosesFocus(edit, refresh);
        // The OCO legs pass null for both. Their spin and rate buttons stay enabled, so no member
        // has to remember them.
        if (spin)
            *spin = s;
        if (latest)
            *latest = b;
    };
    priceRow(xi, kRowTrigger, 15201, 15202, 15140, m_pIfTrigger, &m_pIfTriggerSpin,
             &m_pIfTriggerLatest, kLegIf);
    // The OCO2 price belongs to the トリガ価格 row because that leg is the trigger one, so its handlers
    // refresh the trigger caption.
    priceRow(x2, kRowTrigger, 15071, 15072, 15073, m_pOco2Price, nullptr, nullptr, kLegOco2);
    priceRow(xi, kRowPrice, 15137, 15138, 15139, m_pIfLimit, &m_pIfLimitSpin, &m_pIfLimitLatest,
             kLegIf);
    priceRow(x1, kRowPrice, 15156, 15157, 15158, m_pOco1Price, nullptr, nullptr, kLegOco1);

    m_pQuantity = MakeQtyEdit(15141, R(xi + 4, IfdOcoRowTop(kRowQuantity) + 2, 56, 19));
    MakeSpin(15142, R(xi + 61, IfdOcoRowTop(kRowQuantity) + 2, 14, 19), [this](int32_t d) {
        StepQuantity(*m_pQuantity, d);
        // The mark is only taken away here, when a quantity is present. An empty field does not
        // set it; that is left to the check on confirmation.
        if (!Trimmed(m_pQuantity->GetWindowText()).empty())
            Labels().SetNormal(kRowQuantity, 0);
    });
    // Covers a quantity that was typed, which does not go through the spin handler above.
    OnEditLosesFocus(m_pQuantity, [this] {
        if (!Trimmed(m_pQuantity->GetWindowText()).empty())
            Labels().SetNormal(kRowQuantity, 0);
    });
    MakeQtyButtons(15026, {15178, 15177, 15179, 15180},
                   R(xi + 80, IfdOcoRowTop(kRowQuantity) + 1, 21, 21), m_pQuantity);

    // Expiries: the If leg's in column 1, the OCO legs' across columns 2 and 3.
    static constexpr int32_t kExpiryIds[2][4] = {{15144, 15145, 15146, 15203},
                                                 {15163, 15164, 15165, 12021}};
    // Each row lists the date label, the date picker, the time label and the time field, in that
    // order.
    static constexpr int32_t kDateIds[2][4] = {{15204, 15272, 15206, 15207},
                                               {15196, 15273, 15198, 15199}};
    for (int32_t which = 0; which < 2; ++which) {
        const int32_t x = which == 0 ? xi : x1;
        const int32_t* ids = kExpiryIds[which];
        // The If column is narrower: 日時指定 goes to the next row there.
        const int32_t dated = which == 0 ? kRowExpiry2 : kRowExpiry;
        const int32_t datedX = which == 0 ? x + 4 : x + 170;
        // Choice 0 is ignored while focus moves by Tab, since OnExpiryClicked would reset the date
        // and clear the time for it. The other choices are passed on at all times.
        MakeExpiryRadios(m_expiryGroups[which], {ids[0], ids[1], ids[2], ids[3]},
                         {R(x + 4, y(kRowExpiry), 44, 17), R(x + 50, y(kRowExpiry), 56, 17),
                          R(x + 108, y(kRowExpiry), 56, 17), R(datedX, y(dated), 68, 17)},
                         [this, which](int32_t choice) {
                             if (choice != 0 || !TabInProgress())
                                 OnExpiryClicked(which, choice);
                         });
        m_expiry[which] = m_expiryGroups[which].Buttons();
        const int32_t* dateIds = kDateIds[which];
        // The If column is 197 pixels wide and needs three rows: the time goes beside 日時指定 on the
        // second and the date on the third. The OCO legs have 160 + 160 = 320 pixels, so date and
        // time share the second row.
        if (which == 0) {
            m_pTimeLabel[0] = MakeStatic(dateIds[2], "時刻", R(x + 76, y(kRowExpiry2), 36, 17));
            m_pTime[0] =
                MakeTimeEdit(dateIds[3], R(x + 114, IfdOcoRowTop(kRowExpiry2) + 2, 46, 19));
            m_pDateLabel[0] = MakeStatic(dateIds[0], "日付", R(x + 4, y(kRowExpiry3), 36, 17));
            // The date fields are wide enough for a whole date beside the drop button in the
            // substituted UI face.
            m_pDate[0] =
                MakeDatePicker(dateIds[1], R(x + 42, IfdOcoRowTop(kRowExpiry3) + 2, 110, 19));
        } else {
            m_pDateLabel[1] = MakeStatic(dateIds[0], "日付", R(x + 4, y(kRowExpiry2), 36, 17));
            m_pDate[1] =
                MakeDatePicker(dateIds[1], R(x + 42, IfdOcoRowTop(kRowExpiry2) + 2, 110, 19));
            m_pTimeLabel[1] = MakeStatic(dateIds[2], "時刻", R(x + 158, y(kRowExpiry2), 36, 17));
            m_pTime[1] =
                MakeTimeEdit(dateIds[3], R(x + 196, IfdOcoRowTop(kRowExpiry2) + 2, 46, 19));
        }
        // Leaving the time field recounts the missing times, because typing alone does not update
        // the caption.
        OnEditLosesFocus(m_pTime[which], [this] { RefreshExpiryLabel(); });
    }

    MakeConfirmControls(15126, 15129, 15127, 15128, {kGridLeft, kIfdOcoGridBottom + 8},
                        {kWidth - 206, kIfdOcoGridBottom + 30});
}

void CIFDOCOOrderDlg::InitLabelGrid() {
    using orderform::kHeadingHeight;
    using orderform::kRowHeight;
    using Cell = OrderLabelGrid::Cell;
    std::vector<Cell> cells = {{kRowHeading, 0, "", true},
                               {kRowHeading2, 0, "", true},
                               {kRowHeading, 1, "－　If注文　－", false},
                               {kRowHeading, 2, "－　Done注文　－", false},
                               {kRowHeading2, 2, "－　OCO1　－", false},
                               {kRowHeading2, 3, "－　OCO2　－", false},
                               {kRowSide, 0, "売買", true},
                               {kRowNewSettle, 0, "新規決済", true},
                               {kRowCondition, 0, "執行条件", true},
                               {kRowTrigger, 0, "トリガ価格", true},
                               {kRowPrice, 0, "価格", true},
                               {kRowQuantity, 0, "数量", true},
                               {kRowExpiry, 0, "有効期限", true}};
    // Adds empty value cells for the three leg columns. WriteNewSettleRow fills one row of them
    // later, and ApplySideColour paints them all.
    for (int32_t row = kRowSide; row < kRowCount; ++row) {
        for (int32_t col = 1; col < 4; ++col)
            cells.push_back({row, col, "", false});
    }
    // A span gives the row, the column, the number of rows and the number of columns. {kRowExpiry,
    // 2, 3, 2} thus joins three expiry rows across both OCO columns, matching the single set of
    // expiry controls those legs share.
    const std::vector<OrderLabelGrid::Span> spans = {
        {kRowHeading, 1, 2, 1},                           // If注文 over both heading rows
        {kRowHeading, 2, 1, 2},                           // Done注文 over the OCO columns
        {kRowHeading, 0, 2, 1}, {kRowQuantity, 2, 1, 2},  // one quantity cell for the OCO legs
        {kRowExpiry, 0, 3, 1},  {kRowExpiry, 1, 3, 1},   {kRowExpiry, 2, 3, 2},
    };
    // These heights must agree with IfdOcoRowTop, from which the controls were placed.
    std::vector<int32_t> heights(kRowCount, kRowHeight);
    heights[kRowHeading] = kHeadingHeight;
    heights[kRowHeading2] = kHeadingHeight;
    Labels().Build({kWidths[0], kWidths[1], kWidths[2], kWidths[3]}, heights, cells, spans);
    Labels().Grid().setEnabled(false);
}

// --- initialisation -----------------------------------------------------------------------------

void CIFDOCOOrderDlg::OnInitialUpdate() {
    COrderFormBase::OnInitialUpdate();
    InitQtyButtonMode();
    // Has to come before the steps below, as TakeLinkData can reach the label refreshes through
    // ApplyIfCondition and WriteNewSettleRow writes into the cells.
    InitLabelGrid();
    Host()->HandedOverPositions().ClearAll();
    // BuildControls checks 指値 for both OCO legs, so the second call moves OCO2 to トリガ before the
    // radios are locked.
    CheckOnly(m_ocoCondition[0], 0);
    CheckOnly(m_ocoCondition[1], 1);
    for (int32_t leg = 0; leg < 2; ++leg) {
        for (CKXRadioButton* radio : m_ocoCondition[leg])
            radio->setEnabled(false);
    }
    SetDefaultDate(*m_pDate[0]);
    SetDefaultDate(*m_pDate[1]);
    // Comes before ApplySideColour, which reads the side that the link data may have checked.
    TakeLinkData();
    ApplyPresetValues();
    ApplySideColour();
    SyncConfirmChecks();
    WriteNewSettleRow();
    StartProductPrices();
    // One price goes into the If limit and both OCO fields as a starting value. The If trigger is
    // left out, since the hand-over selects the limit condition, under which that field is
    // disabled.
    if (m_bCurrencyInfoGiven) {
        const std::string price = PresetShiftedPrice(m_strLinkPrice, m_strLinkSide);
        for (CKXMaskedEdit* edit : {m_pIfLimit, m_pOco1Price, m_pOco2Price})
            edit->SetWindowText(price);
    }
    // Runs after the presets, because they can change which expiry radios are checked.
    UpdateDateTimeEnabling();
    // The groups go leg by leg and not row by row: the whole If column, then OCO1 with the shared
    // expiry, then OCO2, and the confirmation controls last.
    RegisterFocusGroups({{m_side[0][0], m_side[0][1]},
                         {m_ifCondition[0], m_ifCondition[1], m_ifCondition[2]},
                         {m_pIfTrigger},
                         {m_pIfLimit},
                         {m_pQuantity},
                         {m_expiry[0][0], m_expiry[0][1], m_expiry[0][2], m_expiry[0][3]},
                         {m_pDate[0]},
                         {m_pTime[0]},
                         {m_side[1][0], m_side[1][1]},
                         {m_ocoCondition[0][0], m_ocoCondition[0][1]},
                         {m_pOco1Price},
                         {m_expiry[1][0], m_expiry[1][1], m_expiry[1][2], m_expiry[1][3]},
                         {m_pDate[1]},
                         {m_pTime[1]},
                         {m_side[2][0], m_side[2][1]},
                         {m_ocoCondition[1][0], m_ocoCondition[1][1]},
                         {m_pOco2Price},
                         {SkipConfirmCheck()},
                         {KeepScreenCheck()},
                         {ConfirmButton()},
                         {Control(15128)}});
}

void CIFDOCOOrderDlg::TakeLinkData() {
    // Starts as null so that a lookup that finds nothing reads as no hand-over in the test below.
    void* pointer = nullptr;
    GetLinkDataItemPtr("LINK_CURRENCY_INFO", pointer);
    const auto* currency = static_cast<const CLinkCurrencyInfo*>(pointer);
    std::string product;
    GetLinkDataItem("LINK_CURRENCY", product);
    if (currency != nullptr) {
        TakeHandedOverCurrency(*currency);
        if (!currency->firstText.empty()) {
            // Any other side code leaves the sides and the condition as they are. For a buy the If
            // leg gets index 0 and both OCO legs 1 - 0 = 1, keeping them opposed.
            if (currency->secondText == kSideBuy || currency->secondText == kSideSell) {
                const int32_t side = currency->secondText == kSideBuy ? 0 : 1;
                CheckOnly(m_side[kLegIf], side);
                CheckOnly(m_side[kLegOco1], 1 - side);
                CheckOnly(m_side[kLegOco2], 1 - side);
                CheckOnly(m_ifCondition, orderform::kIfLimit);
                // Called directly so that fields, expiries and captions follow the radio just
                // checked; it must come after CheckOnly, because the refresh methods read the
                // radios.
                ApplyIfCondition(orderform::kIfLimit);
            }
        }
    }
    // Independent of the currency information: a product given alone is still selected.
    if (!product.empty())
        Host()->SelectProduct(product);
}

void CIFDOCOOrderDlg::ApplyPresetValues() {
    // The same preset expiry for the If leg and the OCO legs, mapped as in every order form.
    ApplyPresets(*m_pQuantity, {&m_expiry[0], &m_expiry[1]});
}

void CIFDOCOOrderDlg::WriteNewSettleRow() {
    // With automatic netting the new-or-settle choice does not apply, and all three legs show a
    // dash. Otherwise the If leg opens a position and both OCO legs settle it.
    const bool autoNetting = LoginInfoManager()->IsOrderAutoNetting();
    Labels().SetText(kRowNewSettle, 1, autoNetting ? " -" : "新規");
    Labels().SetText(kRowNewSettle, 2, autoNetting ? " -" : "決済");
    Labels().SetText(kRowNewSettle, 3, autoNetting ? " -" : "決済");
}

// --- handlers -----------------------------------------------------------------------------------

void CIFDOCOOrderDlg::OnSideClicked(int32_t leg, int32_t side) {
    // Focus arriving by Tab can land on the first radio of a pair, and treating that as a choice
    // would flip the sides of all three legs.
    if (side == 0 && TabInProgress())
        return;
    // The OCO legs share one side; the If leg trades the other.
    const int32_t ocoSide = leg == kLegIf ? 1 - side : side;
    // All three pairs are set from the one value, whichever leg was clicked. Clicking 買 on OCO1
    // gives ocoSide 0, so both OCO legs become 買 and the If leg 1 - 0 = 1, 売.
    CheckOnly(m_side[kLegIf], 1 - ocoSide);
    CheckOnly(m_side[kLegOco1], ocoSide);
    CheckOnly(m_side[kLegOco2], ocoSide);
    Labels().SetNormal(kRowSide, 0);
    ApplySideColour();
}

// Brings the If leg's fields in line with a condition. The matching radio must already be checked,
// since the refresh calls at the end read the radio group and not the argument.
void CIFDOCOOrderDlg::ApplyIfCondition(int32_t condition) {
    using orderform::kIfLimit;
    using orderform::kIfTrigger;
    using orderform::kIfTriggerLimit;
    // Limit uses only the limit price, trigger only the trigger price, and the combined condition
    // uses both.
    const bool limitOn = condition == kIfLimit || condition == kIfTriggerLimit;
    const bool triggerOn = condition == kIfTrigger || condition == kIfTriggerLimit;
    // A price that no longer applies is erased as well as disabled, because FillOrderRecord copies
    // the text of every price field whether it is enabled or not.
    if (!limitOn)
        m_pIfLimit->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{m_pIfLimit, m_pIfLimitSpin, m_pIfLimitLatest})
        w->setEnabled(limitOn);
    if (!triggerOn)
        m_pIfTrigger->clear();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_pIfTrigger, m_pIfTriggerSpin, m_pIfTriggerLatest})
        w->setEnabled(triggerOn);
    const bool longExpiries = condition != kIfTriggerLimit;
    // The combined condition does not offer the last two expiries. They are unchecked too, because
    // the checked index is read without asking whether the radio is enabled, and the date and time
    // that belonged to them are reset.
    if (!longExpiries) {
        m_expiry[0][2]->SetCheck(0);
        m_expiry[0][3]->SetCheck(0);
        SetDefaultDate(*m_pDate[0]);
        m_pTime[0]->clear();
    }
    m_expiry[0][0]->setEnabled(true);
    m_expiry[0][1]->setEnabled(true);
    m_expiry[0][2]->setEnabled(longExpiries);
    m_expiry[0][3]->setEnabled(longExpiries);
    // Follows the changes to the expiry radios, since the state of the date and time fields is
    // worked out from them.
    UpdateDateTimeEnabling();
    RefreshConditionLabel();
    RefreshTriggerLabel();
    RefreshPriceLabel();
    RefreshExpiryLabel();
}

void CIFDOCOOrderDlg::OnExpiryClicked(int32_t which, int32_t type) {
    // Types 0 to 2 need no date or time, so whatever was entered for 日時指定 is reset and cannot
    // reach the order record.
    if (type < 3) {
        SetDefaultDate(*m_pDate[which]);
        m_pTime[which]->clear();
        UpdateDateTimeEnabling();
        RefreshExpiryLabel();
        return;
    }
    UpdateDateTimeEnabling();
    // Choosing 日時指定 clears the mark at once, while the time may still be empty. It is counted
    // again when the time field loses focus.
    Labels().SetNormal(kRowExpiry, 0);
}

void CIFDOCOOrderDlg::UpdateDateTimeEnabling() {
    for (int32_t which = 0; which < 2; ++which) {
        SetEnableYukoDateTime(*m_expiry[which][0], *m_expiry[which][1], *m_expiry[which][2],
                              *m_expiry[which][3], *m_pDate[which], *m_pTime[which]);
    }
}

void CIFDOCOOrderDlg::SetLatestRate(CKXMaskedEdit* edit, int32_t leg) {
    edit->SetWindowText(LatestRateFor(SideCode(leg)));
    // These are the two fields on the トリガ価格 row; the other two share the 価格 row.
    if (edit == m_pIfTrigger || edit == m_pOco2Price)
        RefreshTriggerLabel();
    else
        RefreshPriceLabel();
}

std::string CIFDOCOOrderDlg::SideCode(int32_t leg) const {
    const int32_t side = CheckedIndex(m_side[leg]);
    // Gives an empty code when neither radio is checked, as after ResetForm.
    return side == 0 ? kSideBuy : side == 1 ? kSideSell : "";
}

void CIFDOCOOrderDlg::RefreshConditionLabel() {
    // The last argument is the number of marks to show: one when no If condition is chosen,
    // otherwise none.
    Labels().RefreshMark(kRowCondition, 0, CheckedIndex(m_ifCondition) < 0 ? 1 : 0);
}

void CIFDOCOOrderDlg::RefreshTriggerLabel() {
    const int32_t condition = CheckedIndex(m_ifCondition);
    int32_t stars = 0;
    // The If trigger is required unless the condition is limit. With no condition chosen the index
    // is negative and the field counts as required. Both fields empty under the trigger condition
    // give 2 marks; under limit the OCO2 price alone can give 1.
    if (Trimmed(m_pIfTrigger->GetWindowText()).empty() && condition != orderform::kIfLimit)
        ++stars;
    if (Trimmed(m_pOco2Price->GetWindowText()).empty())
        ++stars;
    Labels().RefreshMark(kRowTrigger, 0, stars);
}

void CIFDOCOOrderDlg::RefreshPriceLabel() {
    const int32_t condition = CheckedIndex(m_ifCondition);
    int32_t stars = 0;
    // The counterpart of the trigger count: the If limit is not needed when the condition is
    // trigger alone, while the OCO1 price is needed under every condition.
    if (Trimmed(m_pIfLimit->GetWindowText()).empty() && condition != orderform::kIfTrigger)
        ++stars;
    if (Trimmed(m_pOco1Price->GetWindowText()).empty())
        ++stars;
    Labels().RefreshMark(kRowPrice, 0, stars);
}

void CIFDOCOOrderDlg::RefreshExpiryLabel() {
    int32_t stars = 0;
    for (int32_t which = 0; which < 2; ++which) {
        const int32_t type = CheckedIndex(m_expiry[which]);
        // A missing time counts for 日時指定 and also when no expiry is chosen at all. Types 0 to 2
        // add nothing, so the result runs from 0 to 2, one for each expiry group.
        if ((type == 3 || type < 0) && Trimmed(m_pTime[which]->GetWindowText()).empty())
            ++stars;
    }
    Labels().RefreshMark(kRowExpiry, 0, stars);
}

void CIFDOCOOrderDlg::ApplySideColour() {
    // The If leg's side decides every colour. With no side chosen, -1 is passed for both
    // backgrounds, since 1 - side would otherwise give 2.
    const int32_t side = CheckedIndex(m_side[kLegIf]);
    // The OCO legs trade against the If leg: the other side's colour.
    const int16_t ifBack = SideBackColour(side);
    const int16_t ocoBack = SideBackColour(side < 0 ? -1 : 1 - side);
    const int16_t text = SideTextColour(side);
    std::vector<CKXCheckBoxBase*> ifBoxes(m_side[kLegIf].begin(), m_side[kLegIf].end());
    ifBoxes.insert(ifBoxes.end(), m_ifCondition.begin(), m_ifCondition.end());
    ifBoxes.insert(ifBoxes.end(), m_expiry[0].begin(), m_expiry[0].end());
    std::vector<CKXCheckBoxBase*> ocoBoxes;
    for (int32_t leg : {kLegOco1, kLegOco2})
        ocoBoxes.insert(ocoBoxes.end(), m_side[leg].begin(), m_side[leg].end());
    for (int32_t leg = 0; leg < 2; ++leg)
        ocoBoxes.insert(ocoBoxes.end(), m_ocoCondition[leg].begin(), m_ocoCondition[leg].end());
    // The second expiry group serves both OCO legs, so it takes their background.
    ocoBoxes.insert(ocoBoxes.end(), m_expiry[1].begin(), m_expiry[1].end());
    PaintSideControls(ifBoxes, {}, text, ifBack);
    PaintSideControls(ocoBoxes, {}, text, ocoBack);
    PaintSideControls({}, {m_pDateLabel[0], m_pTimeLabel[0]}, text, ifBack);
    PaintSideControls({}, {m_pDateLabel[1], m_pTimeLabel[1]}, text, ocoBack);
    // The radios and date labels above are painted even when the grid does not exist yet; only the
    // cell colours need it.
    if (LabelGrid() == nullptr)
        return;
    std::vector<std::pair<int32_t, int32_t>> ifCells;
    std::vector<std::pair<int32_t, int32_t>> ocoCells;
    // Starts at the side row, so the two heading rows keep their own colours.
    for (int32_t row = kRowSide; row < kRowCount; ++row) {
        ifCells.emplace_back(row, 1);
        ocoCells.emplace_back(row, 2);
        ocoCells.emplace_back(row, 3);
    }
    Labels().SetValueColours(ifCells, text, ifBack);
    Labels().SetValueColours(ocoCells, text, ocoBack);
}

// --- the order ----------------------------------------------------------------------------------

void CIFDOCOOrderDlg::FillOrderRecord() {
    // Sides, condition and expiries are passed as radio indexes, with -1 for no choice, so an
    // incomplete form can still be copied and then judged by the check. The OCO side and
    // conditions are not passed: the side follows from the If leg and the conditions are fixed.
    IfdOcoOrderInput input;
    input.currencyPair = Host()->Product();
    input.ifSide = CheckedIndex(m_side[kLegIf]);
    input.ifCondition = CheckedIndex(m_ifCondition);
    input.ifTriggerPrice = m_pIfTrigger->GetWindowText();
    input.ifLimitPrice = m_pIfLimit->GetWindowText();
    input.quantity = Trimmed(m_pQuantity->GetWindowText());
    input.ifExpiry = CheckedIndex(m_expiry[0]);
    input.ifExpiryDate = GetDateCode(*m_pDate[0]);
    input.ifExpiryTime = Trimmed(m_pTime[0]->GetWindowText());
    input.oco1Price = m_pOco1Price->GetWindowText();
    input.oco2Price = m_pOco2Price->GetWindowText();
    input.ocoExpiry = CheckedIndex(m_expiry[1]);
    input.ocoExpiryDate = GetDateCode(*m_pDate[1]);
    input.ocoExpiryTime = Trimmed(m_pTime[1]->GetWindowText());
    // Asked for again at this point, so the record follows the login setting in force when the
    // order is confirmed.
    input.autoNetting = LoginInfoManager()->IsOrderAutoNetting();
    FillIfdOcoOrderFields(input, Host()->OrderRecord());
}

void CIFDOCOOrderDlg::OnConfirmClicked() {
    // Must come first, because the check reads the host's record and not the controls.
    FillOrderRecord();
    const IfdOcoCheckResult result = CheckIfdOcoOrderInput(Host()->OrderRecord(), Host()->Mid());
    OrderLabelGrid& labels = Labels();
    // All six captions are written on every attempt, so a mark from an earlier attempt disappears
    // once its field is right. The marks are set before the message is shown.
    labels.SetMark(kRowSide, 0, result.sideMarks);
    labels.SetMark(kRowCondition, 0, result.conditionMarks);
    labels.SetMark(kRowTrigger, 0, result.triggerMarks);
    labels.SetMark(kRowPrice, 0, result.priceMarks);
    labels.SetMark(kRowQuantity, 0, result.quantityError ? 1 : 0);
    labels.SetMark(kRowExpiry, 0, result.expiryMarks);
    if (ShowErrors(result.message))
        return;
    // With the skip box checked the order goes out directly, and neither the record nor the accept
    // text is handed over.
    if (IsChecked(SkipConfirmCheck())) {
        Host()->SubmitOrder();
        return;
    }
    // Withdrawn when the confirmation has ended: one that does not open leaves no mode and no
    // record of this screen behind.
    ScopedLinkHandOver record(*this, "LINK_REGISTORDER_INFO", &Host()->OrderRecord());
    // Both hand-overs are named locals so that they last through OpenDialog. An unnamed object
    // would be destroyed at the end of its own statement.
    ScopedLinkText accept(*this, "ORDER_CONFIRM_ACCEPT", "1");
    OpenDialog("2014", std::string(), 3, nullptr, platform::ui::Point{-1, -1});
}

// --- reset --------------------------------------------------------------------------------------

void CIFDOCOOrderDlg::ResetForm() {
    for (int32_t row : {kRowSide, kRowCondition, kRowTrigger, kRowPrice, kRowQuantity, kRowExpiry})
        Labels().SetNormal(row, 0);
    if (QComboBox* combo = Host()->ProductCombo())
        combo->setEnabled(true);
    // -1 leaves every radio in the group unchecked, so a side must be chosen again before the
    // order can be complete.
    for (int32_t leg = 0; leg < 3; ++leg)
        CheckOnly(m_side[leg], -1);
    CheckOnly(m_ifCondition, -1);
    // With no condition chosen, both the trigger and the limit fields are open. ApplyIfCondition
    // is not used here, because it always switches off at least one of the two for a single
    // condition.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_pIfTrigger, m_pIfTriggerSpin, m_pIfTriggerLatest,
                                         m_pIfLimit, m_pIfLimitSpin, m_pIfLimitLatest})
        w->setEnabled(true);
    for (CKXMaskedEdit* edit : {m_pIfTrigger, m_pIfLimit, m_pOco1Price, m_pOco2Price, m_pQuantity})
        edit->clear();
    for (int32_t which = 0; which < 2; ++which) {
        CheckOnly(m_expiry[which], -1);
        // The combined trigger and limit condition may have disabled these two in the If group,
        // and the condition has just been cleared.
        m_expiry[which][2]->setEnabled(true);
        m_expiry[which][3]->setEnabled(true);
        SetDefaultDate(*m_pDate[which]);
        m_pTime[which]->clear();
    }
    UpdateDateTimeEnabling();
    ApplyPresetValues();
    // Repeated because the presets may have checked an expiry since the call above.
    UpdateDateTimeEnabling();
    WriteNewSettleRow();
    OnOrderQtyButtonChange();
    // Runs once the sides are cleared, so that the form takes the colours for no side.
    ApplySideColour();
}

void CIFDOCOOrderDlg::ClearPriceInputs() {
    // Only prices are erased. The quantity, sides and expiries stay, and the marks on the captions
    // are not recounted here.
    for (CKXMaskedEdit* edit : {m_pIfTrigger, m_pIfLimit, m_pOco1Price, m_pOco2Price})
        edit->clear();
}

// --- font and theme -----------------------------------------------------------------------------

void CIFDOCOOrderDlg::ChangeFont(int32_t entry, bool scale) {
    COrderFormBase::ChangeFont(entry, scale);
}

void CIFDOCOOrderDlg::ChangeTheme(int32_t theme) {
    COrderFormBase::ChangeTheme(theme);
    // The theme can change before InitLabelGrid has run, when there may be no grid to repaint.
    if (LabelGrid() != nullptr)
        LabelGrid()->ApplyTheme();
}
