/*
 * Runs the order form for a single order, from laying out its controls to handing a checked order
 * record to screen "2008". Opening the form takes over link data, presets and handed-over
 * positions, in that order; the chosen execution condition then decides which price, trail and
 * expiry fields are open. On confirm, the controls are copied into the host's order record, the
 * checks read that record rather than the controls, and the settlement is built last. The record
 * and the handed-over positions belong to the host, so code here clears or refills shared state.
 * Errors come back as joined text and as marks on the label grid.
 */
#include "COneOrderDlg.h"

#include <QComboBox>
#include <cstdlib>

#include "KXBizManager/checks/OrderInputChecks.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/lists/BizGridLayouts.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "OrderFormGeometry.h"
#include "OrderPresets.h"
#include "Scr2001Form.h"

namespace {

// Label grid geometry: rows of the one leg, no heading; the settlement list below.
constexpr int32_t kCol1 = orderform::kGridLeft + 68;
// The offsets repeat the label grid's column widths from InitLabelGrid (68, 125, 88): 68 + 125 +
// 88 = 281 puts this at the start of the fourth column. Change the widths there and here together,
// or the controls no longer sit in their cells.
constexpr int32_t kCol3 = orderform::kGridLeft + 68 + 125 + 88;
// Rows have equal height, so a row's top is a plain multiple: row 2 starts two row heights below
// the grid's top. Passing kRowCount gives the bottom edge of the last row.
constexpr int32_t OneOrderRowTop(int32_t row) {
    return orderform::kGridTop + row * orderform::kRowHeight;
}
constexpr int32_t kOneOrderGridBottom = OneOrderRowTop(COneOrderDlg::kRowCount);
// The list block adds 7 of gap, 18 for its caption and 90 for its grid, so it ends 115 below the
// label grid. That 115 is the height handed to the settlement panel.
constexpr int32_t kOneOrderSettleTop = kOneOrderGridBottom + 7;
constexpr int32_t kOneOrderSettleGridTop = kOneOrderSettleTop + 18;
constexpr int32_t kOneOrderSettleGridHeight = 90;
constexpr int32_t kOneOrderSettleBottom = kOneOrderSettleGridTop + kOneOrderSettleGridHeight;
// The settlement list's share of the form's height.
constexpr int32_t kOneOrderSettleHeight = kOneOrderSettleBottom - kOneOrderGridBottom;

// Execution conditions by button, as the order record codes them.
constexpr const char* kConditionCodes[4] = {"0", "2", "1", "12"};
// The values index both m_condition and kConditionCodes, so button order, enum and codes must
// change together. The codes do not follow the index: button 1 (成行) is "2", button 2 (トリガ) is "1",
// button 3 (トリガ(指値)) is "12".
enum OrderConditionButton : int32_t {
    kOrderLimit = 0,
    kOrderMarket = 1,
    kOrderTrigger = 2,
    kOrderTriggerLimit = 3
};

}  // namespace

COneOrderDlg::COneOrderDlg(Scr2001Form* host)
    : COrderFormBase(host, Scr2001Form::kTabSingle, {kWidth, kHeight}) {}

COneOrderDlg::~COneOrderDlg() = default;

// --- controls -----------------------------------------------------------------------------------

void COneOrderDlg::BuildControls() {
    using orderform::kGridLeft;
    using orderform::kGridTop;
    using orderform::R;
    MakeLabelGrid(15186, R(kGridLeft, kGridTop, 524, kOneOrderGridBottom - kGridTop + 1));
    const auto y = [](int32_t row) { return OneOrderRowTop(row) + 3; };
    // The position in each radio vector is its meaning for the rest of the class:
    // CheckedIndex(m_side) giving 0 is read as buy and 1 as sell. The handlers get the same index.
    m_side = {MakeRadio(12002, "買", R(kCol1 + 4, y(kRowSide), 40, 17), true,
                        [this] { OnSideClicked(0); }),
              MakeRadio(12003, "売", R(kCol1 + 48, y(kRowSide), 40, 17), false,
                        [this] { OnSideClicked(1); })};
    // New/settle shares the side row and sits in its fourth column, so its label is addressed as
    // row kRowSide, column 2.
    m_newSettle = {MakeRadio(12004, "新規", R(kCol3 + 4, y(kRowSide), 48, 17), true,
                             [this] { OnNewSettleClicked(0); }),
                   MakeRadio(12005, "決済", R(kCol3 + 56, y(kRowSide), 48, 17), false,
                             [this] { OnNewSettleClicked(1); })};
    m_condition = {MakeRadio(12006, "指値", R(kCol1 + 4, y(kRowCondition), 44, 17), true,
                             [this] {
                                 // While a tab move is in progress a click on the first button is
                                 // ignored. Otherwise ApplyCondition would run for 指値 and wipe the
                                 // trigger price and trail width merely because the focus moved.
                                 if (!TabInProgress())
                                     ApplyCondition(kOrderLimit);
                             }),
                   MakeRadio(12007, "成行", R(kCol1 + 52, y(kRowCondition), 44, 17), false,
                             [this] { ApplyCondition(kOrderMarket); }),
                   MakeRadio(12008, "トリガ", R(kCol1 + 100, y(kRowCondition), 52, 17), false,
                             [this] { ApplyCondition(kOrderTrigger); }),
                   MakeRadio(12018, "トリガ(指値)", R(kCol1 + 156, y(kRowCondition), 84, 17), false,
                             [this] { ApplyCondition(kOrderTriggerLimit); })};

    m_pTrigger = MakePriceEdit(12019, R(kCol1 + 4, OneOrderRowTop(kRowTrigger) + 2, 84, 19));
    m_pTriggerSpin =
        MakeSpin(15037, R(kCol1 + 89, OneOrderRowTop(kRowTrigger) + 2, 14, 19), [this](int32_t d) {
            // A step sets a new price without the edit losing focus, so the error mark has to be
            // taken off here as well.
            StepPrice(*m_pTrigger, d);
            Labels().SetNormal(kRowTrigger, 0);
        });
    m_pTriggerLatest =
        MakeButton(15038, "最新レート", R(kCol1 + 108, OneOrderRowTop(kRowTrigger) + 1, 76, 21),
                   [this] { SetLatestRate(m_pTrigger, kRowTrigger); });
    m_pPrice = MakePriceEdit(12009, R(kCol1 + 4, OneOrderRowTop(kRowPrice) + 2, 84, 19));
    m_pPriceSpin =
        MakeSpin(15033, R(kCol1 + 89, OneOrderRowTop(kRowPrice) + 2, 14, 19), [this](int32_t d) {
            StepPrice(*m_pPrice, d);
            Labels().SetNormal(kRowPrice, 0);
        });
    m_pPriceLatest =
        MakeButton(15036, "最新レート", R(kCol1 + 108, OneOrderRowTop(kRowPrice) + 1, 76, 21),
                   [this] { SetLatestRate(m_pPrice, kRowPrice); });
    m_trail = {MakeRadio(12010, "有", R(kCol1 + 4, y(kRowTrail), 40, 17), true,
                         [this] {
                             // Same guard as on the first condition button; the second trail
                             // button needs none and passes its click straight on.
                             if (!TabInProgress())
                                 OnTrailClicked(0);
                         }),
               MakeRadio(12011, "無", R(kCol1 + 48, y(kRowTrail), 40, 17), false,
                         [this] { OnTrailClicked(1); })};
    m_pTrailWidth = MakePriceEdit(12012, R(kCol3 + 4, OneOrderRowTop(kRowTrail) + 2, 84, 19));
    m_pTrailSpin =
        MakeSpin(15034, R(kCol3 + 89, OneOrderRowTop(kRowTrail) + 2, 14, 19), [this](int32_t d) {
            StepPrice(*m_pTrailWidth, d);
            Labels().SetNormal(kRowTrail, 2);
        });
    m_pQuantity = MakeQtyEdit(12013, R(kCol1 + 4, OneOrderRowTop(kRowQuantity) + 2, 64, 19));
    MakeSpin(15035, R(kCol1 + 69, OneOrderRowTop(kRowQuantity) + 2, 14, 19), [this](int32_t d) {
        StepQuantity(*m_pQuantity, d);
        // The mark goes only if the step left something in the field, since an empty quantity
        // still deserves it.
        if (!Trimmed(m_pQuantity->GetWindowText()).empty())
            Labels().SetNormal(kRowQuantity, 0);
    });
    MakeQtyButtons(15168, {15169, 15170, 15171, 15172},
                   R(kCol1 + 92, OneOrderRowTop(kRowQuantity) + 1, 44, 21), m_pQuantity);
    MakeExpiryRadios(m_expiryGroup, {12014, 12015, 12016, 12020},
                     {R(kCol1 + 4, y(kRowExpiry), 44, 17), R(kCol1 + 50, y(kRowExpiry), 56, 17),
                      R(kCol1 + 108, y(kRowExpiry), 56, 17), R(kCol1 + 166, y(kRowExpiry), 68, 17)},
                     [this](int32_t choice) {
                         // Only choice 0 is held back during a tab move; the other choices take
                         // effect at once.
                         if (choice != 0 || !TabInProgress())
                             OnExpiryClicked(choice);
                     });
    m_expiry = m_expiryGroup.Buttons();
    // The date field holds "yyyy/mm/dd" beside its drop button in the substituted UI face, which
    // runs wider than the face the form was laid out for: the row uses the room up to the grid's
    // right edge.
    m_pDateLabel = MakeStatic(15192, "日付", R(kCol1 + 236, y(kRowExpiry), 35, 17));
    m_pDate = MakeDatePicker(15276, R(kCol1 + 271, OneOrderRowTop(kRowExpiry) + 2, 104, 19));
    m_pTimeLabel = MakeStatic(15194, "時刻", R(kCol1 + 375, y(kRowExpiry), 35, 17));
    m_pTime = MakeTimeEdit(15195, R(kCol1 + 410, OneOrderRowTop(kRowExpiry) + 2, 44, 19));

    // The panel also gets the height the list takes up, 115, besides the places of its caption and
    // grid.
    m_pSettlement = MakeSettlementPanel(
        15167, R(kGridLeft, kOneOrderSettleTop, 150, 16), CKXFormView::kDefaultBackgroundColorIndex,
        15185, R(kGridLeft, kOneOrderSettleGridTop, 412, kOneOrderSettleGridHeight),
        kOneOrderSettleHeight);
    // The controls start where they belong with the list shown. LayoutBottomControls computes the
    // same two points (8 and 30 below the list) and must stay in step with these.
    MakeConfirmControls(15061, 15191, 12017, 15003, {kGridLeft, kOneOrderSettleBottom + 8},
                        {kWidth - 210, kOneOrderSettleBottom + 30});

    // Labels go back to normal once their field has a value.
    const auto restoreWhenFilled = [this](CKXMaskedEdit* edit, int32_t row, int32_t col) {
        // The handler runs long after this function has returned, so edit, row and column are
        // captured by value. An edit left empty keeps its mark.
        OnEditLosesFocus(edit, [this, edit, row, col] {
            if (!Trimmed(edit->GetWindowText()).empty())
                Labels().SetNormal(row, col);
        });
    };
    restoreWhenFilled(m_pTrigger, kRowTrigger, 0);
    restoreWhenFilled(m_pPrice, kRowPrice, 0);
    restoreWhenFilled(m_pTrailWidth, kRowTrail, 2);
    restoreWhenFilled(m_pQuantity, kRowQuantity, 0);
    // The time has no label of its own; it shares the expiry row's label, as the checks do.
    restoreWhenFilled(m_pTime, kRowExpiry, 0);
}

// Columns 0 and 2 hold captions, columns 1 and 3 the value areas behind the controls. Only the
// side and trail rows have a second caption and value pair.
void COneOrderDlg::InitLabelGrid() {
    using Cell = OrderLabelGrid::Cell;
    std::vector<Cell> cells = {
        {kRowSide, 0, "売買", true},          {kRowSide, 2, "新規決済", true},
        {kRowCondition, 0, "執行条件", true}, {kRowTrigger, 0, "トリガ価格", true},
        {kRowPrice, 0, "価格", true},         {kRowTrail, 0, "トレール", true},
        {kRowTrail, 2, "トレール値幅", true}, {kRowQuantity, 0, "数量", true},
        {kRowExpiry, 0, "有効期限", true}};
    for (int32_t row = 0; row < kRowCount; ++row)
        cells.push_back({row, 1, "", false});
    cells.push_back({kRowSide, 3, "", false});
    cells.push_back({kRowTrail, 3, "", false});
    std::vector<OrderLabelGrid::Span> spans;
    // These five rows have no second pair, so their value cell runs across columns 1 to 3. A row
    // that gains a second pair must leave this list.
    for (int32_t row : {kRowCondition, kRowTrigger, kRowPrice, kRowQuantity, kRowExpiry})
        spans.push_back({row, 1, 1, 3});
    // The four widths add up to 523, one less than the 524 given to the grid control.
    Labels().Build({68, 125, 88, 242}, std::vector<int32_t>(kRowCount, orderform::kRowHeight),
                   cells, spans);
}

// --- initialisation -----------------------------------------------------------------------------

void COneOrderDlg::OnInitialUpdate() {
    COrderFormBase::OnInitialUpdate();
    InitQtyButtonMode();
    // Link data is read before the presets and the settlement list. FillSettlementList comes later
    // and overrides side, new/settle choice and quantity when positions were handed over.
    TakeLinkData();
    ApplyPresetValues();
    InitLabelGrid();
    SetDefaultDate(*m_pDate);
    m_pSettlement->InitGrid();
    LayoutBottomControls(true);

    // The rest of the link data: the price rule last.
    FillSettlementList();
    SyncConfirmChecks();
    ApplyAutoNetting();
    // Must follow ApplyAutoNetting, which enables these buttons again when auto netting is off.
    // Handed-over positions fix the order as a settlement, so the choice is locked here.
    if (!Host()->HandedOverPositions().positions.empty()) {
        for (CKXRadioButton* radio : m_newSettle)
            radio->setEnabled(false);
    }
    StartProductPrices();
    // Written after TakeLinkData, so this shifted price replaces one given as LINK_ORDER_PRICE.
    if (m_bCurrencyInfoGiven)
        m_pPrice->SetWindowText(PresetShiftedPrice(m_strLinkPrice, m_strLinkSide));
    UpdateDateTimeEnabling();
    // Needs the final side: link data or the settlement list may have changed it since the buttons
    // were built, and the label cells exist only after InitLabelGrid.
    ApplySideColour();
    RegisterFocusGroups({{m_side[0], m_side[1]},
                         {m_newSettle[0], m_newSettle[1]},
                         {m_condition[0], m_condition[1], m_condition[2], m_condition[3]},
                         {m_pTrigger},
                         {m_pPrice},
                         {m_trail[0], m_trail[1]},
                         {m_pTrailWidth},
                         {m_pQuantity},
                         {m_expiry[0], m_expiry[1], m_expiry[2], m_expiry[3]},
                         {m_pDate},
                         {m_pTime},
                         {SkipConfirmCheck()},
                         {KeepScreenCheck()},
                         {ConfirmButton()},
                         {Control(15003)}});
}

// Reads whatever the opening screen passed along; an absent or unknown value leaves its control as
// it is. Later items win: if the currency info says buy and LINK_ORDER_BUYSELL says sell, the form
// ends up on sell.
void COneOrderDlg::TakeLinkData() {
    void* pointer = nullptr;
    // The pointer arrives untyped and is cast without a check, so the sender must store exactly a
    // CLinkCurrencyInfo under this key and a CLinkPositionInfo under the next one.
    GetLinkDataItemPtr("LINK_CURRENCY_INFO", pointer);
    const auto* currency = static_cast<const CLinkCurrencyInfo*>(pointer);
    // Reset before the second lookup, so that a lookup which leaves its argument untouched cannot
    // pass the currency object off as positions.
    pointer = nullptr;
    GetLinkDataItemPtr("LINK_POSITION_INFO", pointer);
    const auto* positions = static_cast<const CLinkPositionInfo*>(pointer);
    std::string product, side, newSettle, condition, price, trigger;
    GetLinkDataItem("LINK_CURRENCY", product);
    GetLinkDataItem("LINK_ORDER_BUYSELL", side);
    GetLinkDataItem("LINK_ORDER_NEWSETTLE", newSettle);
    GetLinkDataItem("LINK_ORDER_CONDITION", condition);
    GetLinkDataItem("LINK_ORDER_PRICE", price);
    GetLinkDataItem("LINK_ORDER_TRIGGER_PRICE", trigger);

    TakeHandedOverPositions(positions);
    if (currency != nullptr) {
        TakeHandedOverCurrency(*currency);
        if (!currency->firstText.empty()) {
        }
        // secondText carries a side code. A valid one also selects 指値, which keeps the price field
        // open for the price OnInitialUpdate writes into it later.
        if (currency->secondText == kSideBuy || currency->secondText == kSideSell) {
            CheckOnly(m_side, currency->secondText == kSideBuy ? 0 : 1);
            CheckOnly(m_condition, kOrderLimit);
            ApplyCondition(kOrderLimit);
        }
        ApplySideColour();
    }
    if (!product.empty())
        Host()->SelectProduct(product);
    if (side == kSideBuy || side == kSideSell) {
        CheckOnly(m_side, side == kSideBuy ? 0 : 1);
        ApplySideColour();
    }
    if (newSettle == "0" || newSettle == "1")
        CheckOnly(m_newSettle, newSettle == "0" ? 0 : 1);
    // Turns the code back into a button index: "12" matches index 3 and so selects トリガ(指値). An
    // empty or unknown code matches nothing and keeps the current condition.
    for (int32_t i = 0; i < 4; ++i) {
        if (condition == kConditionCodes[i]) {
            CheckOnly(m_condition, i);
            ApplyCondition(i);
        }
    }
    // Prices come after the condition because ApplyCondition empties the fields it closes. A price
    // sent with a condition that does not use it would show in a closed field, but FillOrderRecord
    // leaves it out of the record.
    if (!price.empty())
        m_pPrice->SetWindowText(price);
    if (!trigger.empty())
        m_pTrigger->SetWindowText(trigger);
}

void COneOrderDlg::ApplyPresetValues() {
    ApplyPresets(*m_pQuantity, {&m_expiry});
}

// Under auto netting the new/settle choice does not apply: both buttons are cleared and locked,
// the record gets an empty isCloseOrder and CheckOrderInput skips that check. Switching it off
// reopens the buttons but selects neither.
void COneOrderDlg::ApplyAutoNetting() {
    const bool autoNetting = LoginInfoManager()->IsOrderAutoNetting();
    for (CKXRadioButton* radio : m_newSettle) {
        if (autoNetting)
            radio->SetCheck(0);
        radio->setEnabled(!autoNetting);
    }
}

void COneOrderDlg::OnChangeAutoNetting() {
    ApplyAutoNetting();
}

// --- handlers -----------------------------------------------------------------------------------

void COneOrderDlg::OnSideClicked(int32_t side) {
    // A tab move landing on the first button is not a choice by the user, so it must not clear the
    // mark.
    if (side == 0 && TabInProgress())
        return;
    Labels().SetNormal(kRowSide, 0);
    ApplySideColour();
}

void COneOrderDlg::OnNewSettleClicked(int32_t value) {
    if (value == 0 && TabInProgress())
        return;
    Labels().SetNormal(kRowSide, 2);
}

// Brings the form in line with a condition, without checking the condition button itself; callers
// that set it from code call CheckOnly first. Example: トリガ(指値) opens both prices, closes the trail
// and leaves the first two expiry choices. Fields being closed are emptied, so a value typed there
// is gone when the user switches back.
void COneOrderDlg::ApplyCondition(int32_t condition) {
    const auto enable = [](std::initializer_list<QWidget*> widgets, bool on) {
        for (QWidget* w : widgets)
            w->setEnabled(on);
    };
    const bool limitOn = condition == kOrderLimit || condition == kOrderTriggerLimit;
    const bool triggerOn = condition == kOrderTrigger || condition == kOrderTriggerLimit;
    if (!limitOn)
        m_pPrice->SetWindowText("");
    enable({m_pPrice, m_pPriceSpin, m_pPriceLatest}, limitOn);
    if (!triggerOn)
        m_pTrigger->SetWindowText("");
    enable({m_pTrigger, m_pTriggerSpin, m_pTriggerLatest}, triggerOn);
    // Trailing exists for the plain trigger condition alone. Unless 有 is already checked the form
    // falls back to 無, which is what happens when coming from another condition, since the branch
    // below unchecks both buttons.
    if (condition == kOrderTrigger) {
        enable({m_trail[0], m_trail[1]}, true);
        if (m_trail[0]->GetCheck() != 1) {
            CheckOnly(m_trail, 1);
            OnTrailClicked(1);
        } else {
            OnTrailClicked(0);
        }
    } else {
        // Index -1 checks none of the buttons, so FillOrderRecord writes an empty trailFlg for
        // these conditions.
        CheckOnly(m_trail, -1);
        enable({m_trail[0], m_trail[1]}, false);
        m_pTrailWidth->SetWindowText("");
        enable({m_pTrailWidth, m_pTrailSpin}, false);
    }
    const bool market = condition == kOrderMarket;
    // A market order carries no expiry, so the choice is dropped. It is not restored on leaving
    // 成行: the buttons open again but stay unchecked until one is picked.
    if (market) {
        CheckOnly(m_expiry, -1);
    } else if (condition == kOrderTriggerLimit) {
        // Only the two choices not offered with トリガ(指値) are unchecked; a choice among the first
        // two survives.
        m_expiry[2]->SetCheck(0);
        m_expiry[3]->SetCheck(0);
    }
    enable({m_expiry[0], m_expiry[1]}, !market);
    enable({m_expiry[2], m_expiry[3]}, !market && condition != kOrderTriggerLimit);
    if (market || condition == kOrderTriggerLimit) {
        SetDefaultDate(*m_pDate);
        m_pTime->SetWindowText("");
    }
    // Has to follow the expiry changes above, because it derives the date and time state from
    // those buttons.
    UpdateDateTimeEnabling();
    Labels().SetNormal(kRowCondition, 0);
    // Takes the marks off fields the new condition does not use, as they can no longer be wrong.
    // Marks on fields still in use stay until these are filled or checked again.
    switch (condition) {
        case kOrderLimit:
            Labels().SetNormal(kRowTrigger, 0);
            Labels().SetNormal(kRowTrail, 0);
            Labels().SetNormal(kRowTrail, 2);
            break;
        case kOrderMarket:
            for (int32_t row : {kRowTrigger, kRowPrice, kRowTrail, kRowExpiry})
                Labels().SetNormal(row, 0);
            Labels().SetNormal(kRowTrail, 2);
            break;
        // The trail labels need nothing here: OnTrailClicked has already dealt with them above.
        case kOrderTrigger:
            Labels().SetNormal(kRowPrice, 0);
            break;
        default:
            Labels().SetNormal(kRowTrail, 0);
            Labels().SetNormal(kRowTrail, 2);
            break;
    }
}

// The value is the button index, not the record's flag: 0 is 有, 1 is 無. Choosing 有 leaves a mark
// on the width label, since the width is still required; choosing 無 empties the width and clears
// both labels.
void COneOrderDlg::OnTrailClicked(int32_t value) {
    if (value == 0) {
        m_pTrailWidth->setEnabled(true);
        m_pTrailSpin->setEnabled(true);
        Labels().SetNormal(kRowTrail, 0);
        return;
    }
    m_pTrailWidth->SetWindowText("");
    m_pTrailWidth->setEnabled(false);
    m_pTrailSpin->setEnabled(false);
    Labels().SetNormal(kRowTrail, 0);
    Labels().SetNormal(kRowTrail, 2);
}

void COneOrderDlg::OnExpiryClicked(int32_t type) {
    // Only the last choice, index 3, uses the date and time, so picking any other puts the default
    // date back and empties the time.
    if (type < 3) {
        SetDefaultDate(*m_pDate);
        m_pTime->SetWindowText("");
    }
    UpdateDateTimeEnabling();
    Labels().SetNormal(kRowExpiry, 0);
}

void COneOrderDlg::UpdateDateTimeEnabling() {
    SetEnableYukoDateTime(*m_expiry[0], *m_expiry[1], *m_expiry[2], *m_expiry[3], *m_pDate,
                          *m_pTime);
}

// The rate depends on the side. With no side checked, an empty code is passed on.
void COneOrderDlg::SetLatestRate(CKXMaskedEdit* edit, int32_t row) {
    edit->SetWindowText(LatestRateFor(SideCode()));
    Labels().SetNormal(row, 0);
}

// Gives an empty string when neither side is checked, the state after ResetForm. FillOrderRecord
// passes that on, so the side check sees a missing value.
std::string COneOrderDlg::SideCode() const {
    const int32_t side = CheckedIndex(m_side);
    return side == 0 ? kSideBuy : side == 1 ? kSideSell : "";
}

// Radio buttons, date and time captions and value cells must get the same colours, or the buttons
// stand out from the cells behind them. Call it after any change of side made from code.
void COneOrderDlg::ApplySideColour() {
    const int32_t side = CheckedIndex(m_side);
    const int16_t back = SideBackColour(side);
    const int16_t text = SideTextColour(side);
    std::vector<CKXCheckBoxBase*> boxes;
    for (auto* group : {&m_side, &m_newSettle, &m_condition, &m_trail, &m_expiry})
        boxes.insert(boxes.end(), group->begin(), group->end());
    PaintSideControls(boxes, {m_pDateLabel, m_pTimeLabel}, text, back);
    std::vector<std::pair<int32_t, int32_t>> cells;
    // Column 1 is a value cell in each row; column 3 is one in the side and trail rows alone.
    for (int32_t row = 0; row < kRowCount; ++row)
        cells.emplace_back(row, 1);
    cells.emplace_back(kRowSide, 3);
    cells.emplace_back(kRowTrail, 3);
    Labels().SetValueColours(cells, text, back);
}

// --- settlement list ----------------------------------------------------------------------------

void COneOrderDlg::LayoutBottomControls(bool underSettlement) {
    // Without the list the controls move up by its 115, closing the gap. The second group of
    // controls sits 22 lower than the first in both cases.
    const int32_t top = underSettlement ? kOneOrderSettleBottom + 8 : kOneOrderGridBottom + 8;
    MoveConfirmControls({orderform::kGridLeft, top}, {kWidth - 210, top + 22});
}

void COneOrderDlg::HideSettlementList() {
    LayoutBottomControls(false);
    m_pSettlement->Hide();
}

// Turns the form into a settlement of the handed-over positions, or hides the list if there are
// none. Product and side come from the first position only, so the positions must share both.
void COneOrderDlg::FillSettlementList() {
    const std::vector<CPositionData*> positions = Host()->HandedOverPositions().View();
    if (positions.empty()) {
        HideSettlementList();
        return;
    }
    m_pSettlement->Show();
    LayoutBottomControls(true);
    const CPositionData& first = *positions.front();
    // The host's product and its combo are changed together, and only if they differ, so an
    // unchanged product is not set again.
    if (first.currencyPair != Host()->Product()) {
        Host()->SetProduct(first.currencyPair);
        SelCodeCombo(Host()->ProductCombo(), first.currencyPair);
    }
    // Product, side and quantity are locked because they follow from the positions. A bought
    // position gives a sell order: buySellType equal to kSideBuy checks index 1. ResetForm opens
    // them again.
    Host()->ProductCombo()->setEnabled(false);
    // The order trades against the positions.
    CheckOnly(m_side, first.buySellType == kSideBuy ? 1 : 0);
    ApplySideColour();
    for (CKXRadioButton* radio : m_side)
        radio->setEnabled(false);
    CheckOnly(m_newSettle, 1);
    // Fill returns the total for the listed positions, and that becomes the order quantity.
    m_pQuantity->SetWindowText(std::to_string(m_pSettlement->Fill(positions)));
    m_pQuantity->setEnabled(false);
}

void COneOrderDlg::OnGridEditKillFocus(QWidget* grid) {
    const int32_t sum = m_pSettlement->SettleQuantitySumAfterEdit(grid);
    // A negative result means there is no total to take over, so the quantity stays. Zero is a
    // real total and is written as "0".
    if (sum < 0)
        return;
    m_pQuantity->SetWindowText(std::to_string(sum));
    m_pQuantity->setEnabled(false);
}

// --- order record and checks --------------------------------------------------------------------

void COneOrderDlg::FillOrderRecord() {
    CLinkRegisterOrderInfo& record = Host()->OrderRecord();
    // The record is the host's and lives on between orders. Without clearing, an expiry date from
    // an earlier order would remain, since the date and time are written only for expiry index 3.
    record.ClearAll();
    record.compositeType = "0";
    record.currencyPair = Host()->Product();
    record.buySellType = SideCode();
    const int32_t newSettle = CheckedIndex(m_newSettle);
    // Neither button checked, as under auto netting, is written as empty and so differs from new
    // ("0") and settle ("1").
    record.isCloseOrder = newSettle == 0 ? "0" : newSettle == 1 ? "1" : "";
    const int32_t condition = CheckedIndex(m_condition);
    record.orderType = condition >= 0 ? kConditionCodes[condition] : "";
    record.triggerPrice = condition == kOrderTrigger || condition == kOrderTriggerLimit
                              ? m_pTrigger->GetWindowText()
                              : std::string();
    record.orderPrice = condition == kOrderMarket || condition == kOrderTrigger
                            ? std::string()
                            : m_pPrice->GetWindowText();
    record.orderQty = Trimmed(m_pQuantity->GetWindowText());
    const int32_t trail = CheckedIndex(m_trail);
    // The flag runs opposite to the button index: 有 is index 0 but flag "1", 無 is index 1 but flag
    // "0". Empty means neither is checked.
    record.trailFlg = trail == 0 ? "1" : trail == 1 ? "0" : "";
    record.trailDistance = m_pTrailWidth->GetWindowText();
    const int32_t expiry = CheckedIndex(m_expiry);
    record.expirationType = ExpiryCodeOfIndex(expiry);
    if (expiry == 3) {
        record.expirationYmd = GetDateCode(*m_pDate);
        record.expirationHm = Trimmed(m_pTime->GetWindowText());
    }
}

// Checks the record, so FillOrderRecord must have run first. The errors are joined in the order of
// the checks, and an empty result means the input passed.
std::string COneOrderDlg::CheckOrderInput() {
    const CLinkRegisterOrderInfo& r = Host()->OrderRecord();
    OrderLabelGrid& labels = Labels();
    std::string all;
    // Sets the mark on an error and removes it otherwise, so a second attempt also clears marks
    // left by the first.
    const auto mark = [&](const std::string& error, int32_t row, int32_t col) {
        all += error;
        labels.SetMark(row, col, error.empty() ? 0 : 1);
    };
    // The product is chosen outside the label grid, so its error adds text but marks no label.
    if (r.currencyPair.empty())
        all += MasterManager()->GetErrorMessage("7001", "商品") + "\n";
    mark(InputCheckValueS(0, "売買", r.buySellType, r.buySellType2, r.buySellType3), kRowSide, 0);
    if (!LoginInfoManager()->IsOrderAutoNetting()) {
        mark(InputCheckValueS(0, "新規決済", r.isCloseOrder, r.legOption2, r.legOption3), kRowSide,
             2);
    } else {
        labels.SetNormal(kRowSide, 2);
    }
    mark(InputCheckValueS(0, "執行条件", r.orderType, r.orderType2, r.orderType3), kRowCondition,
         0);
    const std::string& cond = r.orderType;
    // Each step runs only if the one before found nothing, so a price reports one error at most.
    // The presence check comes first because atof turns an empty text into 0.
    const auto priceChecks = [&](const char* label, const std::string& value, int32_t row) {
        std::string error = InputCheckValueS(0, label, value, "", "");
        if (error.empty())
            error = CheckPriceValueN(0, label, r.currencyPair, std::atof(value.c_str()), 0, 0);
        if (error.empty())
            error = CheckPriceLimit("", label, r.currencyPair, value, Host()->Mid());
        mark(error, row, 0);
    };
    // Which prices are checked follows the condition: "0" checks the price, "1" the trigger, "12"
    // both and "2" neither. With no condition chosen both are checked.
    if (cond == "1" || cond == "12" || cond.empty())
        priceChecks("トリガ価格", r.triggerPrice, kRowTrigger);
    else
        labels.SetNormal(kRowTrigger, 0);
    if (cond == "0" || cond == "12" || cond.empty())
        priceChecks("価格", r.orderPrice, kRowPrice);
    else
        labels.SetNormal(kRowPrice, 0);
    const bool trailCondition = cond.empty() || cond == "1";
    if (trailCondition && r.trailFlg.empty())
        mark(MasterManager()->GetErrorMessage("7001", "トレール") + "\n", kRowTrail, 0);
    else
        labels.SetNormal(kRowTrail, 0);
    // The width is required with 有 and also while the trail choice is missing, so both errors can
    // appear together. With 無 it is skipped.
    if (trailCondition && (r.trailFlg.empty() || r.trailFlg == "1")) {
        std::string error = CheckInputValueExist("", "トレール値幅", r.trailDistance);
        if (error.empty())
            error = CheckPriceLimit("", "トレール値幅", r.currencyPair, r.trailDistance, "");
        mark(error, kRowTrail, 2);
    } else {
        labels.SetNormal(kRowTrail, 2);
    }
    {
        std::string error = InputCheckValueS(0, "数量", r.orderQty, "", "");
        // atoi gives 0 for an empty text, but the number is used only once the presence check has
        // passed.
        const int32_t quantity = std::atoi(r.orderQty.c_str());
        if (error.empty())
            error = CheckQtyValueN("数量", quantity);
        if (error.empty())
            error = CheckQtyLimit("", r.currencyPair, "数量", quantity);
        mark(error, kRowQuantity, 0);
    }
    // Matches ApplyCondition, which clears the expiry for 成行; checking it here would reject every
    // market order.
    if (cond != "2")
        mark(CheckYuukoKigen("", "有効期限", r.expirationType, r.expirationYmd, r.expirationHm),
             kRowExpiry, 0);
    else
        labels.SetNormal(kRowExpiry, 0);
    return all;
}

std::string COneOrderDlg::BuildSettlement() {
    return m_pSettlement->BuildSettlement();
}

// The order of steps matters: the checks read the freshly filled record, the settlement is built
// only for input that passed, and the settled positions are fetched after that. An error at either
// stage stops before anything is handed over.
void COneOrderDlg::OnConfirmClicked() {
    FillOrderRecord();
    if (ShowErrors(CheckOrderInput())) {
        m_pSettlement->Grid()->setFocus();
        return;
    }
    if (ShowErrors(BuildSettlement()))
        return;
    HandOverRecord("2008", std::string(), Host()->SettledPositions());
}

// --- reset --------------------------------------------------------------------------------------

void COneOrderDlg::ClearPriceInputs() {
    // Trail width and quantity are left alone; only the two price levels are emptied.
    m_pTrigger->SetWindowText("");
    m_pPrice->SetWindowText("");
}

// Returns the form to an order without positions. No condition is selected here, so both price
// fields are left open, in line with CheckOrderInput, which checks both when the condition is
// empty.
void COneOrderDlg::ResetForm() {
    for (int32_t row = 0; row < kRowCount; ++row)
        Labels().SetNormal(row, 0);
    Labels().SetNormal(kRowSide, 2);
    Labels().SetNormal(kRowTrail, 2);
    Host()->ProductCombo()->setEnabled(true);
    // Enabling matters as much as unchecking: the side buttons may be locked by positions and
    // others by the last condition.
    for (auto* group : {&m_side, &m_newSettle, &m_condition, &m_trail, &m_expiry}) {
        for (CKXRadioButton* radio : *group) {
            radio->SetCheck(0);
            radio->setEnabled(true);
        }
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_pTrigger, m_pPrice, m_pTriggerSpin, m_pPriceSpin, m_pTriggerLatest, m_pPriceLatest,
             m_pTrailWidth, m_pTrailSpin, m_pQuantity})
        w->setEnabled(true);
    for (CKXMaskedEdit* edit : {m_pTrigger, m_pPrice, m_pTrailWidth, m_pQuantity, m_pTime})
        edit->SetWindowText("");
    SetDefaultDate(*m_pDate);
    UpdateDateTimeEnabling();
    ApplyPresetValues();
    // Needed a second time because the presets may have selected an expiry since the call above.
    UpdateDateTimeEnabling();
    // The positions are dropped along with the list; otherwise the next FillSettlementList would
    // show them and lock the form again.
    if (!Host()->HandedOverPositions().positions.empty() || m_pSettlement->IsShown()) {
        HideSettlementList();
        Host()->HandedOverPositions().ClearAll();
    }
    // Has to come after the loop above, which opened the new/settle buttons even if auto netting
    // requires them locked.
    ApplyAutoNetting();
    OnOrderQtyButtonChange();
    ApplySideColour();
}

void COneOrderDlg::ChangeFont(int32_t entry, bool scale) {
    COrderFormBase::ChangeFont(entry, scale);
    // Puts the bottom controls back where the list's current state wants them, once the form has
    // been shown.
    if (m_bShown)
        LayoutBottomControls(m_pSettlement->IsShown());
}

void COneOrderDlg::ChangeTheme(int32_t theme) {
    COrderFormBase::ChangeTheme(theme);
    // Both parts are tested because a theme change can reach the form before they exist;
    // m_pSettlement is null until BuildControls has run.
    if (LabelGrid())
        LabelGrid()->ApplyTheme();
    if (m_pSettlement)
        m_pSettlement->ApplyTheme();
}
