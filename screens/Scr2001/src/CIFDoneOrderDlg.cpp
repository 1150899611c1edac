/*
 * Runs an order form with two linked legs, index 0 (If) and 1 (Done), which trade opposite sides
 * and share one quantity. Each leg has its own radio groups, price edits and expiry controls, kept
 * in arrays indexed by leg, while its cells in the label grid sit in column leg + 1. Radio clicks
 * go to handlers that keep the legs, the enabled fields and the label marks consistent; code that
 * checks buttons itself calls the needed follow-up steps. On confirm the controls are read into a
 * plain input struct, turned into the host's order record, checked there, and handed over only if
 * no error was shown.
 */
#include "CIFDoneOrderDlg.h"

#include <QComboBox>

#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "OrderFormGeometry.h"
#include "OrderPresets.h"
#include "Scr2001Form.h"

namespace {

// Label grid geometry: one heading row, then the rows of the legs. A leg is wide enough for a
// whole date in its date field (the substituted UI face runs wider than the one the form was
// first laid out for) beside the time.
constexpr int32_t kLegWidths[2] = {215, 222};
// Left edge of a leg's column. Only two legs are supported: leg 1 starts 215 pixels to the right
// of leg 0, the width of the first entry in kLegWidths.
constexpr int32_t LegLeft(int32_t leg) {
    return orderform::kGridLeft + orderform::kLabelWidth + (leg == 0 ? 0 : kLegWidths[0]);
}
// The top that a row after the last one would have, which is the lower edge of the grid. Adding a
// row to the enum therefore moves the bottom controls down with it.
constexpr int32_t kIfDoneGridBottom = orderform::OneHeadingRowTop(CIFDoneOrderDlg::kRowCount);

}  // namespace

CIFDoneOrderDlg::CIFDoneOrderDlg(Scr2001Form* host)
    : COrderFormBase(host, Scr2001Form::kTabIfDone, {kWidth, kHeight}) {}

CIFDoneOrderDlg::~CIFDoneOrderDlg() = default;

// --- controls -----------------------------------------------------------------------------------

void CIFDoneOrderDlg::BuildControls() {
    using orderform::kGridLeft;
    using orderform::kGridTop;
    using orderform::kIfLimit;
    using orderform::kIfTrigger;
    using orderform::kIfTriggerLimit;
    using orderform::kLabelWidth;
    using orderform::OneHeadingRowTop;
    using orderform::R;
    MakeLabelGrid(15186, R(kGridLeft, kGridTop, kLabelWidth + kLegWidths[0] + kLegWidths[1] + 1,
                           kIfDoneGridBottom - kGridTop + 1));
    // The id tables are indexed by leg, then by the button's place in its group. That place is
    // also the value CheckedIndex gives and the handlers compare with, so the order within a row
    // must not change. The ids are not consecutive throughout: the fourth expiry button is 15257
    // or 15258, apart from the first three.
    const int32_t sideIds[2][2] = {{15218, 15219}, {15220, 15221}};
    const int32_t newSettleIds[2][2] = {{15222, 15223}, {15224, 15225}};
    const int32_t conditionIds[2][3] = {{15226, 15227, 15228}, {15229, 15230, 15231}};
    const int32_t triggerIds[2][3] = {{15232, 15233, 15234}, {15235, 15236, 15237}};
    const int32_t priceIds[2][3] = {{15238, 15239, 15240}, {15241, 15242, 15243}};
    const int32_t expiryIds[2][4] = {{15251, 15252, 15253, 15257}, {15254, 15255, 15256, 15258}};
    const int32_t dateIds[2][2] = {{15259, 15274}, {15263, 15275}};
    const int32_t timeIds[2][2] = {{15261, 15262}, {15265, 15266}};
    // Radios and statics are 17 high and start 3 below the row top, edits are 19 high at 2,
    // buttons 21 high at 1. All of them thus share a middle 11.5 pixels below the row top; a
    // changed height needs a changed offset.
    const auto y = [](int32_t row) { return OneHeadingRowTop(row) + 3; };
    for (int32_t leg = 0; leg < 2; ++leg) {
        const int32_t x = LegLeft(leg) + 4;
        // The handlers capture leg by value, since they run long after this loop variable is gone.
        // Button 0 is buy and button 1 is sell, which SideCode and OnSideClicked rely on.
        m_side[leg] = {MakeRadio(sideIds[leg][0], "買", R(x, y(kRowSide), 40, 17), true,
                                 [this, leg] { OnSideClicked(leg, 0); }),
                       MakeRadio(sideIds[leg][1], "売", R(x + 44, y(kRowSide), 40, 17), false,
                                 [this, leg] { OnSideClicked(leg, 1); })};
        m_newSettle[leg] = {
            MakeRadio(newSettleIds[leg][0], "新規", R(x, y(kRowNewSettle), 48, 17), true,
                      [this] { Labels().SetNormal(kRowNewSettle, 0); }),
            MakeRadio(newSettleIds[leg][1], "決済", R(x + 52, y(kRowNewSettle), 48, 17), false,
                      [this] { Labels().SetNormal(kRowNewSettle, 0); })};
        m_condition[leg] = {
            MakeRadio(conditionIds[leg][0], "指値", R(x, y(kRowCondition), 44, 17), true,
                      [this, leg] {
                          // Applying the limit condition blanks the leg's trigger price, so a
                          // click reported while a tab move is in progress must not get through to
                          // it. Only the first button of the group has this guard.
                          if (!TabInProgress())
                              ApplyCondition(leg, kIfLimit);
                      }),
            MakeRadio(conditionIds[leg][1], "トリガ", R(x + 46, y(kRowCondition), 52, 17), false,
                      [this, leg] { ApplyCondition(leg, kIfTrigger); }),
            MakeRadio(conditionIds[leg][2], "トリガ(指値)", R(x + 100, y(kRowCondition), 88, 17),
                      false, [this, leg] { ApplyCondition(leg, kIfTriggerLimit); })};
        m_pTrigger[leg] =
            MakePriceEdit(triggerIds[leg][0], R(x, OneHeadingRowTop(kRowTrigger) + 2, 84, 19));
        m_pTriggerSpin[leg] =
            MakeSpin(triggerIds[leg][1], R(x + 85, OneHeadingRowTop(kRowTrigger) + 2, 14, 19),
                     [this, leg](int32_t d) {
                         // Stepping changes the text from code, so the label is brought up to date
                         // here instead of waiting for the edit to lose focus.
                         StepPrice(*m_pTrigger[leg], d);
                         RefreshTriggerLabel();
                     });
        m_pTriggerLatest[leg] = MakeButton(
            triggerIds[leg][2], "最新レート", R(x + 104, OneHeadingRowTop(kRowTrigger) + 1, 76, 21),
            [this, leg] { SetLatestRate(m_pTrigger[leg], leg, kRowTrigger); });
        m_pPrice[leg] =
            MakePriceEdit(priceIds[leg][0], R(x, OneHeadingRowTop(kRowPrice) + 2, 84, 19));
        m_pPriceSpin[leg] =
            MakeSpin(priceIds[leg][1], R(x + 85, OneHeadingRowTop(kRowPrice) + 2, 14, 19),
                     [this, leg](int32_t d) {
                         StepPrice(*m_pPrice[leg], d);
                         RefreshPriceLabel();
                     });
        m_pPriceLatest[leg] = MakeButton(
            priceIds[leg][2], "最新レート", R(x + 104, OneHeadingRowTop(kRowPrice) + 1, 76, 21),
            [this, leg] { SetLatestRate(m_pPrice[leg], leg, kRowPrice); });
        // Both legs use the same quantity, so its controls are made once, in the If column. The
        // Done leg has no quantity field of its own.
        if (leg == 0) {
            m_pQuantity = MakeQtyEdit(15244, R(x, OneHeadingRowTop(kRowQuantity) + 2, 64, 19));
            MakeSpin(15245, R(x + 65, OneHeadingRowTop(kRowQuantity) + 2, 14, 19),
                     [this](int32_t d) {
                         StepQuantity(*m_pQuantity, d);
                         if (!Trimmed(m_pQuantity->GetWindowText()).empty())
                             Labels().SetNormal(kRowQuantity, 0);
                     });
            MakeQtyButtons(15246, {15247, 15248, 15249, 15250},
                           R(x + 88, OneHeadingRowTop(kRowQuantity) + 1, 40, 21), m_pQuantity);
        }
        // Three buttons share the first expiry row and the fourth stands alone on the second,
        // above the date and time that belong to it.
        MakeExpiryRadios(
            m_expiryGroups[leg],
            {expiryIds[leg][0], expiryIds[leg][1], expiryIds[leg][2], expiryIds[leg][3]},
            {R(x, y(kRowExpiry), 44, 17), R(x + 48, y(kRowExpiry), 56, 17),
             R(x + 108, y(kRowExpiry), 56, 17), R(x, y(kRowExpiry2), 70, 17)},
            [this, leg](int32_t choice) {
                // Choice 0 resets the leg's date and blanks its time, so it is ignored during a
                // tab move, as with the limit button above.
                if (choice != 0 || !TabInProgress())
                    OnExpiryClicked(leg, choice);
            });
        m_expiry[leg] = m_expiryGroups[leg].Buttons();
        m_pDateLabel[leg] = MakeStatic(dateIds[leg][0], "日付", R(x, y(kRowExpiry3), 36, 17));
        // The third expiry row is packed tightly: the date runs from x + 36 to x + 142, the time
        // label starts at x + 143 and the time edit ends at x + 210. With x 4 pixels inside the
        // leg, that is 214 of the 215 pixels of the If leg, so nothing here can grow without
        // widening kLegWidths.
        m_pDate[leg] =
            MakeDatePicker(dateIds[leg][1], R(x + 36, OneHeadingRowTop(kRowExpiry3) + 2, 106, 19));
        m_pTimeLabel[leg] = MakeStatic(timeIds[leg][0], "時刻", R(x + 143, y(kRowExpiry3), 36, 17));
        m_pTime[leg] =
            MakeTimeEdit(timeIds[leg][1], R(x + 179, OneHeadingRowTop(kRowExpiry3) + 2, 31, 19));
        OnEditLosesFocus(m_pTrigger[leg], [this] { RefreshTriggerLabel(); });
        OnEditLosesFocus(m_pPrice[leg], [this] { RefreshPriceLabel(); });
        OnEditLosesFocus(m_pTime[leg], [this] { RefreshExpiryLabel(); });
        // The new/settle choice is fixed for each leg, so these radios are neither shown nor
        // usable; WriteNewSettleRow puts text in the grid cells in their place.
        for (CKXRadioButton* radio : m_newSettle[leg]) {
            radio->hide();
            radio->setEnabled(false);
        }
    }
    // Unlike the price labels, this one is only ever cleared here: leaving the field empty does
    // not add a mark, and an existing mark stays until a quantity is present or the next check or
    // reset.
    OnEditLosesFocus(m_pQuantity, [this] {
        if (!Trimmed(m_pQuantity->GetWindowText()).empty())
            Labels().SetNormal(kRowQuantity, 0);
    });
    // The settlement list of the other forms is never shown here: the bottom controls sit
    // directly under the label grid.
    MakeConfirmControls(15268, 15269, 15270, 15271, {kGridLeft, kIfDoneGridBottom + 3},
                        {kWidth - 210, kIfDoneGridBottom + 26});
}

// Lays out three columns: the row labels, the If leg and the Done leg. Marks go on the cells in
// column 0, values and side colours on columns 1 and 2.
void CIFDoneOrderDlg::InitLabelGrid() {
    using orderform::kHeadingHeight;
    using orderform::kLabelWidth;
    using orderform::kRowHeight;
    using Cell = OrderLabelGrid::Cell;
    std::vector<Cell> cells = {{kRowHeading, 1, "－　If注文　－", false},
                               {kRowHeading, 2, "－　Done注文　－", false},
                               {kRowSide, 0, "売買", true},
                               {kRowNewSettle, 0, "新規決済", true},
                               {kRowCondition, 0, "執行条件", true},
                               {kRowTrigger, 0, "トリガ価格", true},
                               {kRowPrice, 0, "価格", true},
                               {kRowQuantity, 0, "数量", true},
                               {kRowExpiry, 0, "有効期限", true},
                               {kRowHeading, 0, "", true}};
    // Each row below the heading gets an empty value cell per leg, so that text and colours can be
    // set on it later.
    for (int32_t row = kRowSide; row < kRowCount; ++row) {
        cells.push_back({row, 1, "", false});
        cells.push_back({row, 2, "", false});
    }
    std::vector<int32_t> heights(kRowCount, kRowHeight);
    heights[0] = kHeadingHeight;
    // The expiry cell spans three rows in each of the three columns. kRowExpiry2 and kRowExpiry3
    // therefore have no label of their own, and marks for expiry go on kRowExpiry.
    Labels().Build({kLabelWidth, kLegWidths[0], kLegWidths[1]}, heights, cells,
                   {{kRowExpiry, 0, 3, 1}, {kRowExpiry, 1, 3, 1}, {kRowExpiry, 2, 3, 1}});
}

// --- initialisation -----------------------------------------------------------------------------

void CIFDoneOrderDlg::OnInitialUpdate() {
    // The order matters: the grid is built before anything writes to its labels, and presets and
    // default dates come before the link data so that handed-over values are applied on top of
    // them.
    COrderFormBase::OnInitialUpdate();
    InitQtyButtonMode();
    InitLabelGrid();
    ApplyPresetValues();
    for (int32_t leg = 0; leg < 2; ++leg)
        SetDefaultDate(*m_pDate[leg]);
    TakeLinkData();
    // This form never settles handed-over positions.
    Host()->HandedOverPositions().ClearAll();
    SyncConfirmChecks();
    WriteNewSettleRow();
    StartProductPrices();
    // With handed-over currency information, both legs start from the same shifted preset price.
    // It replaces a price that TakeLinkData wrote to the If leg from LINK_ORDER_PRICE, so this
    // must stay after that call.
    if (m_bCurrencyInfoGiven) {
        const std::string price = PresetShiftedPrice(m_strLinkPrice, m_strLinkSide);
        m_pPrice[kLegIf]->SetWindowText(price);
        m_pPrice[kLegDone]->SetWindowText(price);
    }
    // Which date and time fields are usable depends on the checked expiry button, so this waits
    // until presets and link data have been applied.
    for (int32_t leg = 0; leg < 2; ++leg)
        UpdateDateTimeEnabling(leg);
    ApplySideColour();
    // Focus runs through the whole If leg, then the whole Done leg, then the bottom controls. A
    // set of radios counts as one group. The iterator pairs are needed because a vector of
    // CKXRadioButton pointers does not convert to a vector of QWidget pointers.
    std::vector<std::vector<QWidget*>> groups;
    for (int32_t leg = 0; leg < 2; ++leg) {
        groups.push_back({m_side[leg].begin(), m_side[leg].end()});
        groups.push_back({m_newSettle[leg].begin(), m_newSettle[leg].end()});
        groups.push_back({m_condition[leg].begin(), m_condition[leg].end()});
        groups.push_back({m_pTrigger[leg]});
        groups.push_back({m_pPrice[leg]});
        if (leg == 0)
            groups.push_back({m_pQuantity});
        groups.push_back({m_expiry[leg].begin(), m_expiry[leg].end()});
        groups.push_back({m_pDate[leg]});
        groups.push_back({m_pTime[leg]});
    }
    groups.push_back({SkipConfirmCheck()});
    groups.push_back({KeepScreenCheck()});
    groups.push_back({ConfirmButton()});
    groups.push_back({Control(15271)});
    RegisterFocusGroups(std::move(groups));
}

// Applies what the opening screen handed over. Each item is optional: a null currency pointer or
// an empty string leaves the matching controls as the presets set them.
void CIFDoneOrderDlg::TakeLinkData() {
    void* pointer = nullptr;
    GetLinkDataItemPtr("LINK_CURRENCY_INFO", pointer);
    const auto* currency = static_cast<const CLinkCurrencyInfo*>(pointer);
    pointer = nullptr;
    GetLinkDataItemPtr("LINK_POSITION_INFO", pointer);
    std::string product, condition, price;
    GetLinkDataItem("LINK_CURRENCY", product);
    GetLinkDataItem("LINK_ORDER_CONDITION", condition);
    GetLinkDataItem("LINK_ORDER_PRICE", price);
    if (currency != nullptr) {
        TakeHandedOverCurrency(*currency);
        if (!currency->firstText.empty()) {
        }
        // The handed-over side is the If leg's: for kSideBuy, button 0 is checked on the If leg
        // and button 1 on the Done leg. With another value both the sides and the conditions are
        // left alone.
        if (currency->secondText == kSideBuy || currency->secondText == kSideSell) {
            const int32_t side = currency->secondText == kSideBuy ? 0 : 1;
            CheckOnly(m_side[kLegIf], side);
            CheckOnly(m_side[kLegDone], 1 - side);
            for (int32_t leg = 0; leg < 2; ++leg) {
                // Checking the button and applying the condition are separate steps here:
                // ApplyCondition sets which fields are enabled and blanks the unused ones, but
                // does not check the button itself.
                CheckOnly(m_condition[leg], orderform::kIfLimit);
                ApplyCondition(leg, orderform::kIfLimit);
            }
        }
        ApplySideColour();
    }
    if (!product.empty())
        Host()->SelectProduct(product);
    // A code's position is the index of the condition button it selects, so "12" checks button 2,
    // trigger with limit. Only the If leg is affected, and an unknown code changes nothing.
    const char* const codes[] = {"0", "1", "12"};
    for (int32_t i = 0; i < 3; ++i) {
        if (condition == codes[i]) {
            CheckOnly(m_condition[kLegIf], i);
            RefreshConditionLabel();
        }
    }
    if (!price.empty())
        m_pPrice[kLegIf]->SetWindowText(price);
}

// Used both at first display and by ResetForm, so a reset returns to the same presets. The single
// quantity and both legs' expiry groups are filled in one call.
void CIFDoneOrderDlg::ApplyPresetValues() {
    ApplyPresets(*m_pQuantity, {&m_expiry[0], &m_expiry[1]});
}

void CIFDoneOrderDlg::WriteNewSettleRow() {
    // The If leg opens a position and the Done leg settles it, unless automatic netting is on;
    // then neither word applies and both cells show a dash. The setting is read anew on each call,
    // so calling this again is enough after it changes.
    const bool autoNetting = LoginInfoManager()->IsOrderAutoNetting();
    Labels().SetText(kRowNewSettle, 1, autoNetting ? " -" : "新規");
    Labels().SetText(kRowNewSettle, 2, autoNetting ? " -" : "決済");
    for (int32_t leg = 0; leg < 2; ++leg) {
        for (CKXRadioButton* radio : m_newSettle[leg])
            radio->setEnabled(false);
    }
}

void CIFDoneOrderDlg::OnEveryActivation() {
    // Restores the headings and the hidden radios, and rewrites the new/settle text so that a
    // netting setting changed in the meantime is picked up. The text is left alone until m_bShown
    // is set.
    Labels().SetText(kRowHeading, 1, "－　If注文　－");
    Labels().SetText(kRowHeading, 2, "－　Done注文　－");
    for (int32_t leg = 0; leg < 2; ++leg) {
        for (CKXRadioButton* radio : m_newSettle[leg])
            radio->hide();
    }
    if (m_bShown)
        WriteNewSettleRow();
}

// --- handlers -----------------------------------------------------------------------------------

void CIFDoneOrderDlg::OnSideClicked(int32_t leg, int32_t side) {
    // A first-button click during a tab move must not count, because it would flip the side of the
    // other leg as well.
    if (side == 0 && TabInProgress())
        return;
    // The two legs always trade opposite sides.
    CheckOnly(m_side[1 - leg], 1 - side);
    Labels().SetNormal(kRowSide, 0);
    ApplySideColour();
}

// Makes a leg's fields match its condition. Limit uses only the price, trigger only the trigger
// price, and trigger with limit uses both. The caller must already have the matching radio
// checked, since the label refreshes at the end read the radios, not the argument.
void CIFDoneOrderDlg::ApplyCondition(int32_t leg, int32_t condition) {
    using orderform::kIfLimit;
    using orderform::kIfTrigger;
    using orderform::kIfTriggerLimit;
    const bool limitOn = condition == kIfLimit || condition == kIfTriggerLimit;
    const bool triggerOn = condition == kIfTrigger || condition == kIfTriggerLimit;
    // A field that is switched off is also blanked, because ReadInput takes the text of every
    // field without looking at whether it is enabled.
    if (!limitOn)
        m_pPrice[leg]->SetWindowText("");
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_pPrice[leg], m_pPriceSpin[leg], m_pPriceLatest[leg]})
        w->setEnabled(limitOn);
    if (!triggerOn)
        m_pTrigger[leg]->SetWindowText("");
    for (QWidget* w : std::initializer_list<QWidget*>{m_pTrigger[leg], m_pTriggerSpin[leg],
                                                      m_pTriggerLatest[leg]})
        w->setEnabled(triggerOn);
    // Trigger with limit allows only the first two expiry choices. If button 2 or 3 was checked,
    // the leg is left with no expiry until the user picks one; no other button is checked in its
    // place.
    const bool longExpiry = condition != kIfTriggerLimit;
    if (!longExpiry) {
        m_expiry[leg][2]->SetCheck(0);
        m_expiry[leg][3]->SetCheck(0);
        SetDefaultDate(*m_pDate[leg]);
        m_pTime[leg]->SetWindowText("");
    }
    m_expiry[leg][0]->setEnabled(true);
    m_expiry[leg][1]->setEnabled(true);
    m_expiry[leg][2]->setEnabled(longExpiry);
    m_expiry[leg][3]->setEnabled(longExpiry);
    // Must follow the unchecking above, as it works from the expiry button that is checked now.
    UpdateDateTimeEnabling(leg);
    RefreshConditionLabel();
    RefreshTriggerLabel();
    RefreshPriceLabel();
    RefreshExpiryLabel();
}

void CIFDoneOrderDlg::OnExpiryClicked(int32_t leg, int32_t type) {
    // Choices 0 to 2 do not use the date and time fields, so any values typed for choice 3 are
    // dropped. Choice 3 keeps what the fields hold.
    if (type < 3) {
        SetDefaultDate(*m_pDate[leg]);
        m_pTime[leg]->SetWindowText("");
        UpdateDateTimeEnabling(leg);
        RefreshExpiryLabel();
        return;
    }
    UpdateDateTimeEnabling(leg);
    Labels().SetNormal(kRowExpiry, 0);
}

void CIFDoneOrderDlg::UpdateDateTimeEnabling(int32_t leg) {
    SetEnableYukoDateTime(*m_expiry[leg][0], *m_expiry[leg][1], *m_expiry[leg][2],
                          *m_expiry[leg][3], *m_pDate[leg], *m_pTime[leg]);
}

// The rate is looked up for the given leg's own side, so the two legs ask for opposite sides. The
// row only selects which label to refresh and must match the edit passed in.
void CIFDoneOrderDlg::SetLatestRate(CKXMaskedEdit* edit, int32_t leg, int32_t row) {
    edit->SetWindowText(LatestRateFor(SideCode(leg)));
    if (row == kRowTrigger)
        RefreshTriggerLabel();
    else
        RefreshPriceLabel();
}

std::string CIFDoneOrderDlg::SideCode(int32_t leg) const {
    // With no side checked, as after ResetForm, the index is negative and the result is an empty
    // string.
    const int32_t side = CheckedIndex(m_side[leg]);
    return side == 0 ? kSideBuy : side == 1 ? kSideSell : "";
}

// A marked label is marked again with one "*" per leg whose field is still missing.
void CIFDoneOrderDlg::RefreshConditionLabel() {
    int32_t missing = 0;
    for (int32_t leg = 0; leg < 2; ++leg)
        missing += CheckedIndex(m_condition[leg]) < 0 ? 1 : 0;
    Labels().RefreshMark(kRowCondition, 0, missing);
}

// Counts the legs that need a trigger price and have none. With a limit If leg and a trigger Done
// leg whose trigger is blank, the count is 1. A leg with no condition checked is counted too while
// its field is blank.
void CIFDoneOrderDlg::RefreshTriggerLabel() {
    int32_t missing = 0;
    for (int32_t leg = 0; leg < 2; ++leg) {
        if (CheckedIndex(m_condition[leg]) != orderform::kIfLimit &&
            Trimmed(m_pTrigger[leg]->GetWindowText()).empty())
            ++missing;
    }
    Labels().RefreshMark(kRowTrigger, 0, missing);
}

// The mirror of the trigger count: only a plain trigger leg does without a price, so trigger with
// limit can be counted under both labels.
void CIFDoneOrderDlg::RefreshPriceLabel() {
    int32_t missing = 0;
    for (int32_t leg = 0; leg < 2; ++leg) {
        if (CheckedIndex(m_condition[leg]) != orderform::kIfTrigger &&
            Trimmed(m_pPrice[leg]->GetWindowText()).empty())
            ++missing;
    }
    Labels().RefreshMark(kRowPrice, 0, missing);
}

void CIFDoneOrderDlg::RefreshExpiryLabel() {
    int32_t missing = 0;
    for (int32_t leg = 0; leg < 2; ++leg) {
        // Choices 0 to 2 need no time and are never counted; choice 3 is counted while its time is
        // blank.
        const int32_t type = CheckedIndex(m_expiry[leg]);
        if ((type == 3 || type < 0) && Trimmed(m_pTime[leg]->GetWindowText()).empty())
            ++missing;
    }
    Labels().RefreshMark(kRowExpiry, 0, missing);
}

void CIFDoneOrderDlg::ApplySideColour() {
    // Only the If leg's side is read, so the colours are right only while the legs hold opposite
    // sides or neither has one. Code that checks a side button must set both legs before calling
    // this.
    const int32_t side = CheckedIndex(m_side[kLegIf]);
    for (int32_t leg = 0; leg < 2; ++leg) {
        // The If leg takes its own side's colour, the Done leg the other one.
        const bool buy = (side == 0) == (leg == kLegIf);
        // With If on buy (side 0), the comparison above is true for leg 0 and false for leg 1,
        // giving backgrounds 0 and 1; with If on sell they swap. With no side, both legs get the
        // background for -1.
        const int16_t back = SideBackColour(side < 0 ? -1 : buy ? 0 : 1);
        const int16_t text = SideTextColour(side);
        std::vector<CKXCheckBoxBase*> boxes;
        for (auto* group : {&m_side[leg], &m_newSettle[leg], &m_condition[leg], &m_expiry[leg]})
            boxes.insert(boxes.end(), group->begin(), group->end());
        PaintSideControls(boxes, {m_pDateLabel[leg], m_pTimeLabel[leg]}, text, back);
        std::vector<std::pair<int32_t, int32_t>> cells;
        for (int32_t row = kRowSide; row < kRowCount; ++row) {
            // The new/settle row is left out here and coloured below, because its text colour
            // depends only on whether a side is chosen.
            if (row != kRowNewSettle)
                cells.emplace_back(row, leg + 1);
        }
        Labels().SetValueColours(cells, text, back);
        Labels().SetValueColours({{kRowNewSettle, leg + 1}},
                                 side < 0 ? kColorRowText : kColorSideText, back);
    }
}

// --- confirm ------------------------------------------------------------------------------------

IfDoneInput CIFDoneOrderDlg::ReadInput() const {
    // Copies the controls as they stand, without checking them. A radio group with nothing checked
    // gives a negative index, which the later steps receive as it is.
    IfDoneInput input;
    input.product = Host()->Product();
    input.quantity = m_pQuantity->GetWindowText();
    input.autoNetting = LoginInfoManager()->IsOrderAutoNetting();
    for (int32_t leg = 0; leg < 2; ++leg) {
        IfDoneLegInput& in = input.legs[leg];
        in.side = CheckedIndex(m_side[leg]);
        in.condition = CheckedIndex(m_condition[leg]);
        in.trigger = m_pTrigger[leg]->GetWindowText();
        in.price = m_pPrice[leg]->GetWindowText();
        in.expiry = CheckedIndex(m_expiry[leg]);
        in.date = GetDateCode(*m_pDate[leg]);
        in.time = m_pTime[leg]->GetWindowText();
    }
    return input;
}

void CIFDoneOrderDlg::OnConfirmClicked() {
    // The record is written first because the check works on the record, not on the controls. When
    // the check fails, the host's record therefore already holds the rejected input.
    FillIfDoneRecord(ReadInput(), Host()->OrderRecord());
    const IfDoneCheckResult check = CheckIfDoneRecord(Host()->OrderRecord(), Host()->Mid(),
                                                      LoginInfoManager()->IsOrderAutoNetting());
    // Maps each entry of check.stars to a grid row, so the order must follow that of the check's
    // results. Every row is written, including those with a count of zero.
    const int32_t rows[kIfdCheckRowCount] = {kRowSide,  kRowNewSettle, kRowCondition, kRowTrigger,
                                             kRowPrice, kRowQuantity,  kRowExpiry};
    for (int32_t i = 0; i < kIfdCheckRowCount; ++i)
        Labels().SetMark(rows[i], 0, check.stars[i]);
    // A true result means errors were shown: the marks stay on the labels and the record is not
    // handed over.
    if (ShowErrors(check.text))
        return;
    HandOverRecord("2010", m_strMode, nullptr);
}

// --- reset --------------------------------------------------------------------------------------

void CIFDoneOrderDlg::ClearPriceInputs() {
    // Clears only the four price texts. Sides, conditions, enabled states and label marks stay as
    // they are.
    for (int32_t leg = 0; leg < 2; ++leg) {
        m_pTrigger[leg]->SetWindowText("");
        m_pPrice[leg]->SetWindowText("");
    }
}

void CIFDoneOrderDlg::ResetForm() {
    // Stops at kRowExpiry because its label cell covers the two rows after it.
    for (int32_t row = kRowSide; row <= kRowExpiry; ++row)
        Labels().SetNormal(row, 0);
    Host()->ProductCombo()->setEnabled(true);
    for (int32_t leg = 0; leg < 2; ++leg) {
        for (auto* group : {&m_side[leg], &m_newSettle[leg], &m_condition[leg], &m_expiry[leg]}) {
            // All buttons are released, including expiry choices that a trigger-with-limit
            // condition had disabled, since no condition is checked after this.
            for (CKXRadioButton* radio : *group) {
                radio->SetCheck(0);
                radio->setEnabled(true);
            }
        }
        for (QWidget* w : std::initializer_list<QWidget*>{m_pTrigger[leg], m_pTriggerSpin[leg],
                                                          m_pTriggerLatest[leg], m_pPrice[leg],
                                                          m_pPriceSpin[leg], m_pPriceLatest[leg]})
            w->setEnabled(true);
        m_pTrigger[leg]->SetWindowText("");
        m_pPrice[leg]->SetWindowText("");
        SetDefaultDate(*m_pDate[leg]);
        m_pTime[leg]->SetWindowText("");
    }
    m_pQuantity->SetWindowText("");
    m_pQuantity->setEnabled(true);
    // Comes after the clearing above, which would otherwise wipe the preset quantity and expiry.
    // The date and time enabling then follows from the expiry the presets chose.
    ApplyPresetValues();
    for (int32_t leg = 0; leg < 2; ++leg)
        UpdateDateTimeEnabling(leg);
    // Must run after the loop that enabled every radio, because it disables the new/settle ones
    // again.
    WriteNewSettleRow();
    OnOrderQtyButtonChange();
    // No side is checked at this point, so both legs go back to the colours for no side.
    ApplySideColour();
}

void CIFDoneOrderDlg::ChangeFont(int32_t entry, bool scale) {
    COrderFormBase::ChangeFont(entry, scale);
}

void CIFDoneOrderDlg::ChangeTheme(int32_t theme) {
    COrderFormBase::ChangeTheme(theme);
    // The grid is themed separately, after the base class, and is skipped if it does not exist
    // yet.
    if (LabelGrid())
        LabelGrid()->ApplyTheme();
}
