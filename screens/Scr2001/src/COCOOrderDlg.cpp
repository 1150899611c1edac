/*
 * Runs the OCO order form, where two legs share one side, one new/settle choice, one quantity and
 * one expiry and differ in condition and price. Start-up builds the controls, takes over linked
 * currency, price and positions, then applies the netting and colour rules that depend on them.
 * The click handlers keep the paired radios of both legs equal, so the record can be read from the
 * first leg alone. Handed-over positions switch the form to settling: they fix side and quantity
 * and show a list whose edits feed the quantity. Confirming fills the host's order record, checks
 * that record, builds the settlement, and then submits or opens screen "2012".
 */
#include "COCOOrderDlg.h"

#include <QComboBox>

#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "OcoOrderRecord.h"
#include "OrderFormGeometry.h"
#include "OrderPresets.h"
#include "Scr2001Form.h"

namespace {

// Label grid geometry: one heading row, then the rows of the legs; the settlement list below.
constexpr int32_t kLegWidth = 175;
// Left edges of the two leg columns, 175 apart; the controls of a leg are placed relative to its
// entry, over the grid column of the same leg.
constexpr int32_t kLegLeft[2] = {orderform::kGridLeft + orderform::kLabelWidth,
                                 orderform::kGridLeft + orderform::kLabelWidth + kLegWidth};
// The top of the row after the last one is the bottom edge of the grid, so adding a row moves
// everything below it.
constexpr int32_t kOcoGridBottom = orderform::OneHeadingRowTop(COCOOrderDlg::kRowCount);
constexpr int32_t kOcoSettleTop = kOcoGridBottom + 7;
constexpr int32_t kOcoSettleGridTop = kOcoSettleTop + 18;
constexpr int32_t kOcoSettleGridHeight = 80;
constexpr int32_t kOcoSettleBottom = kOcoSettleGridTop + kOcoSettleGridHeight;
// The space the list takes below the grid: 7 gap + 18 caption + 80 grid = 105.
// LayoutBottomControls moves the confirm controls by this same amount.
constexpr int32_t kOcoSettleHeight = kOcoSettleBottom - kOcoGridBottom;

}  // namespace

COCOOrderDlg::COCOOrderDlg(Scr2001Form* host)
    : COrderFormBase(host, Scr2001Form::kTabOco, {kWidth, kHeight}) {}

COCOOrderDlg::~COCOOrderDlg() = default;

// --- controls -----------------------------------------------------------------------------------

void COCOOrderDlg::BuildControls() {
    using orderform::kGridLeft;
    using orderform::kGridTop;
    using orderform::kLabelWidth;
    using orderform::OneHeadingRowTop;
    using orderform::R;
    MakeLabelGrid(15186, R(kGridLeft, kGridTop, kLabelWidth + 2 * kLegWidth + 1,
                           kOcoGridBottom - kGridTop + 1));
    const auto y = [](int32_t row) { return OneHeadingRowTop(row) + 3; };
    // The inner index is the value CheckedIndex yields: 0 for 買, 1 for 売. The first leg's ids
    // therefore stand in descending order; sorting them would give the two buttons each other's
    // ids.
    static constexpr int32_t kSideIds[2][2] = {{15023, 15022}, {15029, 15030}};
    static constexpr int32_t kNewSettleIds[2][2] = {{15064, 15065}, {15066, 15067}};
    static constexpr int32_t kConditionIds[2][2] = {{15024, 15025}, {15042, 15043}};
    static constexpr int32_t kPriceIds[2][3] = {{15026, 15027, 15028}, {15045, 15046, 15047}};
    for (int32_t leg = 0; leg < 2; ++leg) {
        const int32_t x = kLegLeft[leg];
        m_side[leg] = {MakeRadio(kSideIds[leg][0], "買", R(x + 4, y(kRowSide), 40, 17), true,
                                 [this, leg] { OnSideClicked(leg, 0); }),
                       MakeRadio(kSideIds[leg][1], "売", R(x + 48, y(kRowSide), 40, 17), false,
                                 [this, leg] { OnSideClicked(leg, 1); })};
        m_newSettle[leg] = {
            MakeRadio(kNewSettleIds[leg][0], "新規", R(x + 4, y(kRowNewSettle), 48, 17), true,
                      [this, leg] { OnNewSettleClicked(leg, 0); }),
            MakeRadio(kNewSettleIds[leg][1], "決済", R(x + 56, y(kRowNewSettle), 48, 17), false,
                      [this, leg] { OnNewSettleClicked(leg, 1); })};
        // No click handler is needed, because FixConditions sets these radios once and disables
        // them.
        m_condition[leg] = {MakeRadio(kConditionIds[leg][0], "指値",
                                      R(x + 4, y(kRowCondition), 44, 17), true, nullptr),
                            MakeRadio(kConditionIds[leg][1], "トリガ",
                                      R(x + 52, y(kRowCondition), 52, 17), false, nullptr)};
        m_pPrice[leg] =
            MakePriceEdit(kPriceIds[leg][0], R(x + 4, OneHeadingRowTop(kRowPrice) + 2, 72, 19));
        // The lambda captures leg by value, since it runs long after the loop has ended. Setting
        // text from a button does not pass through the focus-loss handler, so the label is
        // refreshed here as well.
        m_pPriceSpin[leg] =
            MakeSpin(kPriceIds[leg][1], R(x + 77, OneHeadingRowTop(kRowPrice) + 2, 14, 19),
                     [this, leg](int32_t d) {
                         StepPrice(*m_pPrice[leg], d);
                         RefreshPriceLabel();
                     });
        m_pPriceLatest[leg] = MakeButton(kPriceIds[leg][2], "最新レート",
                                         R(x + 94, OneHeadingRowTop(kRowPrice) + 1, 76, 21),
                                         [this, leg] { SetLatestRate(leg); });
        OnEditLosesFocus(m_pPrice[leg], [this] { RefreshPriceLabel(); });
    }

    const int32_t x = kLegLeft[0];
    m_pQuantity = MakeQtyEdit(15055, R(x + 4, OneHeadingRowTop(kRowQuantity) + 2, 64, 19));
    // The quantity mark goes away only once the field holds text; an empty field keeps its mark.
    // Leaving the field by hand follows the same rule below.
    MakeSpin(15034, R(x + 69, OneHeadingRowTop(kRowQuantity) + 2, 14, 19), [this](int32_t d) {
        StepQuantity(*m_pQuantity, d);
        if (!Trimmed(m_pQuantity->GetWindowText()).empty())
            Labels().SetNormal(kRowQuantity, 0);
    });
    OnEditLosesFocus(m_pQuantity, [this] {
        if (!Trimmed(m_pQuantity->GetWindowText()).empty())
            Labels().SetNormal(kRowQuantity, 0);
    });
    MakeQtyButtons(15031, {15181, 15182, 15176, 15175},
                   R(x + 92, OneHeadingRowTop(kRowQuantity) + 1, 44, 21), m_pQuantity);

    // Choice 0 is ignored while a tab is in progress, because OnExpiryClicked(0) would reset the
    // date and clear the time when the focus merely lands on the first radio.
    MakeExpiryRadios(m_expiryGroup, {15049, 15051, 15054, 15208},
                     {R(x + 4, y(kRowExpiry), 44, 17), R(x + 50, y(kRowExpiry), 56, 17),
                      R(x + 108, y(kRowExpiry), 56, 17), R(x + 166, y(kRowExpiry), 68, 17)},
                     [this](int32_t choice) {
                         if (choice != 0 || !TabInProgress())
                             OnExpiryClicked(choice);
                     });
    m_expiry = m_expiryGroup.Buttons();
    m_pDateLabel = MakeStatic(15210, "日付", R(x + 4, y(kRowExpiry2), 36, 17));
    // Wide enough for a whole date beside the drop button in the substituted UI face.
    m_pDate = MakeDatePicker(13064, R(x + 42, OneHeadingRowTop(kRowExpiry2) + 2, 110, 19));
    m_pTimeLabel = MakeStatic(15212, "時刻", R(x + 158, y(kRowExpiry2), 36, 17));
    m_pTime = MakeTimeEdit(15213, R(x + 196, OneHeadingRowTop(kRowExpiry2) + 2, 46, 19));
    // A missing or wrong time is marked on the first expiry row, where CheckOrderInput puts its
    // expiry mark, so that row is the one to clear and not the row the field lies on.
    OnEditLosesFocus(m_pTime, [this] {
        if (!Trimmed(m_pTime->GetWindowText()).empty())
            Labels().SetNormal(kRowExpiry, 0);
    });

    m_pSettlement = MakeSettlementPanel(
        15168, R(kGridLeft, kOcoSettleTop, 150, 16), CKXFormView::kDefaultBackgroundColorIndex,
        15185, R(kGridLeft, kOcoSettleGridTop, kWidth - 2 * kGridLeft, kOcoSettleGridHeight),
        kOcoSettleHeight);
    // These are the positions LayoutBottomControls(true) computes: 8 below the list, and 22
    // further down for the second point. Keep both places in step.
    MakeConfirmControls(15062, 15190, 12020, 15063, {kGridLeft, kOcoSettleBottom + 8},
                        {kWidth - 206, kOcoSettleBottom + 30});
}

void COCOOrderDlg::InitLabelGrid() {
    using orderform::kHeadingHeight;
    using orderform::kLabelWidth;
    using orderform::kRowHeight;
    using Cell = OrderLabelGrid::Cell;
    std::vector<Cell> cells = {{kRowHeading, 0, "", true},
                               {kRowHeading, 1, "－　OCO1　－", false},
                               {kRowHeading, 2, "－　OCO2　－", false},
                               {kRowSide, 0, "売買", true},
                               {kRowNewSettle, 0, "新規決済", true},
                               {kRowCondition, 0, "執行条件", true},
                               {kRowPrice, 0, "価格", true},
                               {kRowQuantity, 0, "数量", true},
                               {kRowExpiry, 0, "有効期限", true},
                               {kRowExpiry2, 0, "有効期限2", true}};
    // Each value row needs a cell per leg even where the text stays empty, because ApplySideColour
    // paints columns 1 and 2 of all these rows.
    for (int32_t row = kRowSide; row < kRowCount; ++row) {
        cells.push_back({row, 1, "", false});
        cells.push_back({row, 2, "", false});
    }
    // Quantity and expiry apply to both legs, so their two value cells are merged into one.
    std::vector<OrderLabelGrid::Span> spans;
    for (int32_t row : {kRowQuantity, kRowExpiry, kRowExpiry2})
        spans.push_back({row, 1, 1, 2});
    std::vector<int32_t> heights(kRowCount, kRowHeight);
    heights[kRowHeading] = kHeadingHeight;
    Labels().Build({kLabelWidth, kLegWidth, kLegWidth}, heights, cells, spans);
    // The grid only draws the background of the form; disabled, it takes no clicks or keyboard
    // focus from the controls laid over it.
    Labels().Grid().setEnabled(false);
}

// --- initialisation -----------------------------------------------------------------------------

void COCOOrderDlg::OnInitialUpdate() {
    COrderFormBase::OnInitialUpdate();
    InitQtyButtonMode();
    TakeLinkData();
    SyncConfirmChecks();
    // Must follow TakeLinkData, which may check 決済 for handed-over positions; with auto netting
    // on, that choice has to be cleared again.
    ApplyAutoNetting();
    // With positions to settle, the new/settle choice is locked. This has to come after
    // ApplyAutoNetting, which enables the same radios when auto netting is off.
    if (!Host()->HandedOverPositions().positions.empty()) {
        for (int32_t leg = 0; leg < 2; ++leg) {
            for (CKXRadioButton* radio : m_newSettle[leg])
                radio->setEnabled(false);
        }
    }
    StartProductPrices();
    // Both legs start from the same shifted price. It replaces a price that TakeLinkData may have
    // written to one of them.
    if (m_bCurrencyInfoGiven) {
        const std::string price = PresetShiftedPrice(m_strLinkPrice, m_strLinkSide);
        m_pPrice[0]->SetWindowText(price);
        m_pPrice[1]->SetWindowText(price);
    }
    UpdateDateTimeEnabling();
    ApplySideColour();
    // The groups run down the first leg, through the shared quantity and expiry, then down the
    // second leg and on to the confirm controls. Radios of one choice form one group, with the
    // button of index 0 first.
    RegisterFocusGroups({{m_side[0][0], m_side[0][1]},
                         {m_newSettle[0][0], m_newSettle[0][1]},
                         {m_condition[0][0], m_condition[0][1]},
                         {m_pPrice[0]},
                         {m_pQuantity},
                         {m_expiry[0], m_expiry[1], m_expiry[2], m_expiry[3]},
                         {m_pDate},
                         {m_pTime},
                         {m_side[1][0], m_side[1][1]},
                         {m_newSettle[1][0], m_newSettle[1][1]},
                         {m_condition[1][0], m_condition[1][1]},
                         {m_pPrice[1]},
                         {SkipConfirmCheck()},
                         {KeepScreenCheck()},
                         {ConfirmButton()},
                         {Control(15063)}});
}

void COCOOrderDlg::TakeLinkData() {
    void* pointer = nullptr;
    GetLinkDataItemPtr("LINK_CURRENCY_INFO", pointer);
    const auto* currency = static_cast<const CLinkCurrencyInfo*>(pointer);
    // Cleared between the two lookups, so that a lookup which leaves the pointer untouched cannot
    // pass the currency object on as positions.
    pointer = nullptr;
    GetLinkDataItemPtr("LINK_POSITION_INFO", pointer);
    const auto* positions = static_cast<const CLinkPositionInfo*>(pointer);
    std::string product, condition, price;
    GetLinkDataItem("LINK_CURRENCY", product);
    GetLinkDataItem("LINK_ORDER_CONDITION", condition);
    GetLinkDataItem("LINK_ORDER_PRICE", price);

    // The order of steps matters: presets come first, linked values overwrite them, and the
    // positions have the last word in FillSettlementList. The label grid must be built before any
    // label is changed.
    TakeHandedOverPositions(positions);
    ApplyPresetValues();
    InitLabelGrid();
    FixConditions();
    SetDefaultDate(*m_pDate);
    m_pSettlement->InitGrid();
    LayoutBottomControls(true);

    // A linked side goes to both legs at once, since they must agree. A side text other than buy
    // or sell leaves the radios as they are.
    if (currency != nullptr) {
        TakeHandedOverCurrency(*currency);
        if (!currency->firstText.empty()) {
            if (currency->secondText == kSideBuy || currency->secondText == kSideSell) {
                const int32_t side = currency->secondText == kSideBuy ? 0 : 1;
                CheckOnly(m_side[0], side);
                CheckOnly(m_side[1], side);
            }
            ApplySideColour();
        }
    }
    if (!product.empty())
        Host()->SelectProduct(product);
    // The legs' conditions never change; a handed-over price goes to the leg whose condition
    // matches the one it came with, so what the form shows is what it sends.
    if (!price.empty())
        m_pPrice[OcoHandOverPriceLeg(condition) - 1]->SetWindowText(price);
    // The linked condition is not copied to the radios, which are fixed; it only selects the leg
    // for the price and clears the mark. OcoHandOverPriceLeg counts legs from 1, hence the
    // subtraction above.
    if (!condition.empty())
        Labels().SetNormal(kRowCondition, 0);
    // Runs last because positions override the linked side and the preset quantity, and lock both.
    FillSettlementList();
}

// The presets can touch the expiry choice, so callers run UpdateDateTimeEnabling afterwards to
// bring the date and time fields into line.
void COCOOrderDlg::ApplyPresetValues() {
    ApplyPresets(*m_pQuantity, {&m_expiry});
}

// With auto netting the choice between new and settle does not apply: both legs are left unchecked
// and disabled. Without it the radios are enabled and their checks stay as they were, which also
// undoes an earlier lock.
void COCOOrderDlg::ApplyAutoNetting() {
    const bool autoNetting = LoginInfoManager()->IsOrderAutoNetting();
    for (int32_t leg = 0; leg < 2; ++leg) {
        for (CKXRadioButton* radio : m_newSettle[leg]) {
            if (autoNetting)
                radio->SetCheck(0);
            radio->setEnabled(!autoNetting);
        }
    }
}

// The first leg is always the limit order (index 0) and the second always the trigger order (index
// 1). ResetForm leaves these radios alone, so the pairing lasts as long as the form.
void COCOOrderDlg::FixConditions() {
    CheckOnly(m_condition[0], 0);
    CheckOnly(m_condition[1], 1);
    for (int32_t leg = 0; leg < 2; ++leg) {
        for (CKXRadioButton* radio : m_condition[leg])
            radio->setEnabled(false);
    }
}

// --- activation ---------------------------------------------------------------------------------

void COCOOrderDlg::OnEveryActivation() {
    // Restored on each activation; OnConfirmClicked hands this text to the confirmation screen.
    m_strMode = "OCO";
    // The headings can only be written once the grid exists; before that, InitLabelGrid supplies
    // the same texts.
    if (LabelGrid() != nullptr) {
        Labels().SetText(kRowHeading, 1, "－　OCO1　－");
        Labels().SetText(kRowHeading, 2, "－　OCO2　－");
    }
    for (int32_t leg = 0; leg < 2; ++leg) {
        for (CKXRadioButton* radio : m_newSettle[leg])
            radio->show();
    }
}

// Returns the form to plain entry: inputs are emptied and unlocked first, then presets, netting
// and colours are applied on top. Any positions being settled are dropped, so a reset also leaves
// settlement mode.
void COCOOrderDlg::ResetForm() {
    for (int32_t row = kRowSide; row <= kRowExpiry; ++row)
        Labels().SetNormal(row, 0);
    if (QComboBox* combo = Host()->ProductCombo())
        combo->setEnabled(true);
    for (int32_t leg = 0; leg < 2; ++leg) {
        for (auto* group : {&m_side[leg], &m_newSettle[leg]}) {
            for (CKXRadioButton* radio : *group) {
                radio->SetCheck(0);
                radio->setEnabled(true);
            }
        }
        m_pPrice[leg]->clear();
        m_pPrice[leg]->setEnabled(true);
    }
    m_pQuantity->clear();
    m_pQuantity->setEnabled(true);
    CheckOnly(m_expiry, -1);
    for (CKXRadioButton* radio : m_expiry)
        radio->setEnabled(true);
    m_pDate->setEnabled(true);
    SetDefaultDate(*m_pDate);
    m_pTime->clear();
    // Run here for the state without any expiry, and again after the presets, which may have
    // chosen one.
    UpdateDateTimeEnabling();
    ApplyPresetValues();
    UpdateDateTimeEnabling();
    // The list and the host's positions go together; keeping the positions would let a later fill
    // bring the settlement back.
    if (!Host()->HandedOverPositions().positions.empty() || m_pSettlement->IsShown()) {
        HideSettlementList();
        Host()->HandedOverPositions().ClearAll();
    }
    // Must follow the loop above, which enables the new/settle radios regardless of auto netting.
    ApplyAutoNetting();
    OnOrderQtyButtonChange();
    ApplySideColour();
}

void COCOOrderDlg::ClearPriceInputs() {
    m_pPrice[0]->clear();
    m_pPrice[1]->clear();
}

// --- handlers -----------------------------------------------------------------------------------

void COCOOrderDlg::OnSideClicked(int32_t leg, int32_t side) {
    // Tabbing onto the first button counts as a click on 買. Without this return, moving the focus
    // through a leg would copy 買 to the other leg of a sell order.
    if (side == 0 && TabInProgress())
        return;
    // Both legs always trade the same side.
    CheckOnly(m_side[1 - leg], side);
    Labels().SetNormal(kRowSide, 0);
    ApplySideColour();
}

void COCOOrderDlg::OnNewSettleClicked(int32_t leg, int32_t value) {
    if (value == 0 && TabInProgress())
        return;
    // 1 - leg is the other leg (0 gives 1, 1 gives 0). FillOrderRecord reads only the first leg,
    // so a click on the second must reach it here.
    CheckOnly(m_newSettle[1 - leg], value);
    Labels().SetNormal(kRowNewSettle, 0);
}

void COCOOrderDlg::OnExpiryClicked(int32_t type) {
    // Only type 3 uses a date and time. The other types put the date back to its default and empty
    // the time, while choosing 3 keeps what is there.
    if (type < 3) {
        SetDefaultDate(*m_pDate);
        m_pTime->clear();
    }
    UpdateDateTimeEnabling();
    Labels().SetNormal(kRowExpiry, 0);
}

void COCOOrderDlg::UpdateDateTimeEnabling() {
    SetEnableYukoDateTime(*m_expiry[0], *m_expiry[1], *m_expiry[2], *m_expiry[3], *m_pDate,
                          *m_pTime);
}

// Works only on a row already marked, so no star appears before the first check. The stars then
// follow the number of empty prices: filling one of two goes from 2 to 1, filling both removes the
// mark. Other price rules wait for CheckOrderInput.
void COCOOrderDlg::RefreshPriceLabel() {
    if (!Labels().IsMarked(kRowPrice, 0))
        return;
    int32_t empty = 0;
    for (CKXMaskedEdit* edit : m_pPrice)
        empty += Trimmed(edit->GetWindowText()).empty() ? 1 : 0;
    Labels().SetMark(kRowPrice, 0, empty);
}

void COCOOrderDlg::SetLatestRate(int32_t leg) {
    // The rate depends on the side; with neither radio checked, an empty side code is passed to
    // LatestRateFor.
    const int32_t side = CheckedIndex(m_side[leg]);
    m_pPrice[leg]->SetWindowText(LatestRateFor(side == 0 ? kSideBuy : side == 1 ? kSideSell : ""));
    RefreshPriceLabel();
}

// The first leg speaks for both. The result is empty while no side is chosen.
std::string COCOOrderDlg::SideCode() const {
    const int32_t side = CheckedIndex(m_side[0]);
    return side == 0 ? kSideBuy : side == 1 ? kSideSell : "";
}

// One colour serves the whole form and comes from the first leg, so callers set the sides of both
// legs before calling this.
void COCOOrderDlg::ApplySideColour() {
    const int32_t side = CheckedIndex(m_side[0]);
    const int16_t back = SideBackColour(side);
    const int16_t text = SideTextColour(side);
    std::vector<CKXCheckBoxBase*> boxes(m_expiry.begin(), m_expiry.end());
    for (int32_t leg = 0; leg < 2; ++leg) {
        for (auto* group : {&m_side[leg], &m_newSettle[leg], &m_condition[leg]})
            boxes.insert(boxes.end(), group->begin(), group->end());
    }
    PaintSideControls(boxes, {m_pDateLabel, m_pTimeLabel}, text, back);
    // The controls can be coloured before the label grid exists; the cells are then left out.
    if (LabelGrid() == nullptr)
        return;
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t row = kRowSide; row < kRowCount; ++row) {
        cells.emplace_back(row, 1);
        cells.emplace_back(row, 2);
    }
    Labels().SetValueColours(cells, text, back);
}

// --- settlement list ----------------------------------------------------------------------------

void COCOOrderDlg::LayoutBottomControls(bool underSettlement) {
    // Without the list, the confirm controls move up by 105 to sit 8 below the label grid.
    const int32_t top = underSettlement ? kOcoSettleBottom + 8 : kOcoGridBottom + 8;
    MoveConfirmControls({orderform::kGridLeft, top}, {kWidth - 206, top + 22});
}

void COCOOrderDlg::HideSettlementList() {
    LayoutBottomControls(false);
    m_pSettlement->Hide();
}

// Puts the form into settlement mode, or hides the list when there are no positions. Product and
// side are taken from the first position, which stands for all of them.
void COCOOrderDlg::FillSettlementList() {
    const std::vector<CPositionData*> positions = Host()->HandedOverPositions().View();
    if (positions.empty()) {
        HideSettlementList();
        return;
    }
    m_pSettlement->Show();
    LayoutBottomControls(true);
    const CPositionData& first = *positions.front();
    ShowSettledProduct(first.currencyPair);
    // Both legs trade against the positions.
    const int32_t side = first.buySellType == kSideBuy ? 1 : 0;
    for (int32_t leg = 0; leg < 2; ++leg) {
        CheckOnly(m_side[leg], side);
        for (CKXRadioButton* radio : m_side[leg])
            radio->setEnabled(false);
        CheckOnly(m_newSettle[leg], 1);
    }
    ApplySideColour();
    // The quantity is the sum that the list returns and is locked, so from here on it changes only
    // through edits in the list.
    m_pQuantity->SetWindowText(std::to_string(m_pSettlement->Fill(positions)));
    m_pQuantity->setEnabled(false);
}

void COCOOrderDlg::OnGridEditKillFocus(QWidget* grid) {
    // A negative result means there is no sum to take over, and the quantity stays as it is. Zero
    // is a real sum and is written.
    const int32_t sum = m_pSettlement->SettleQuantitySumAfterEdit(grid);
    if (sum < 0)
        return;
    m_pQuantity->SetWindowText(std::to_string(sum));
    m_pQuantity->setEnabled(false);
}

// --- the order ----------------------------------------------------------------------------------

void COCOOrderDlg::FillOrderRecord() {
    OcoOrderInput input;
    input.currencyPair = Host()->Product();
    input.side = CheckedIndex(m_side[0]);
    input.newSettle = CheckedIndex(m_newSettle[0]);
    input.price1 = m_pPrice[0]->GetWindowText();
    input.price2 = m_pPrice[1]->GetWindowText();
    input.quantity = Trimmed(m_pQuantity->GetWindowText());
    input.expiry = CheckedIndex(m_expiry);
    // The date field holds a default date even when unused, so it is read only for the dated
    // expiry.
    if (input.expiry == 3) {
        input.expiryDate = GetDateCode(*m_pDate);
        input.expiryTime = Trimmed(m_pTime->GetWindowText());
    }
    input.autoNetting = LoginInfoManager()->IsOrderAutoNetting();
    FillOcoOrderFields(input, Host()->OrderRecord());
}

// Returns true when an error was shown, which tells the caller to stop. It checks the record and
// not the controls, so FillOrderRecord must have run just before. Every mark is rewritten, and a
// count of zero removes the star of an earlier attempt.
bool COCOOrderDlg::CheckOrderInput() {
    const OcoCheckResult result = CheckOcoOrderInput(
        Host()->OrderRecord(), LoginInfoManager()->IsOrderAutoNetting(), Host()->Mid());
    OrderLabelGrid& labels = Labels();
    labels.SetMark(kRowSide, 0, result.sideMarks);
    labels.SetMark(kRowNewSettle, 0, result.newSettleMarks);
    labels.SetMark(kRowCondition, 0, result.conditionMarks);
    labels.SetMark(kRowPrice, 0, result.priceMarks);
    labels.SetMark(kRowQuantity, 0, result.quantityError ? 1 : 0);
    labels.SetMark(kRowExpiry, 0, result.expiryError ? 1 : 0);
    return ShowErrors(result.message);
}

void COCOOrderDlg::OnConfirmClicked() {
    FillOrderRecord();
    if (CheckOrderInput()) {
        m_pSettlement->Grid()->setFocus();
        return;
    }
    // The settlement is built only after the order itself has passed, and before both ways out,
    // because submitting and confirming both need it.
    if (ShowErrors(m_pSettlement->BuildSettlement()))
        return;
    if (IsChecked(SkipConfirmCheck())) {
        Host()->SubmitOrder();
        return;
    }
    // Withdrawn when the confirmation has ended: one that does not open leaves no mode and no
    // record of this screen behind.
    ScopedLinkText kind(*this, "ORDER_IFDONE_OCO", m_strMode);
    ScopedLinkHandOver record(*this, "LINK_REGISTORDER_INFO", &Host()->OrderRecord());
    // The record and the positions are handed over as pointers to objects the host holds, so they
    // outlive the scope of this method.
    ScopedLinkHandOver settled(*this, "LINK_POSITION_INFO", Host()->SettledPositions());
    ScopedLinkText accept(*this, "ORDER_CONFIRM_ACCEPT", "1");
    // Opened last, with all four link items in place; they are withdrawn as the method returns.
    OpenDialog("2012", std::string(), 3, nullptr, platform::ui::Point{-1, -1});
}

// --- font and theme -----------------------------------------------------------------------------

void COCOOrderDlg::ChangeFont(int32_t entry, bool scale) {
    COrderFormBase::ChangeFont(entry, scale);
    // The place of the confirm controls depends on whether the list is showing, so it is set again
    // after the base class has applied the font.
    if (m_bShown)
        LayoutBottomControls(m_pSettlement->IsShown());
}

void COCOOrderDlg::ChangeTheme(int32_t theme) {
    COrderFormBase::ChangeTheme(theme);
    // A theme change may arrive before the grid or the settlement panel has been made, hence the
    // two checks.
    if (LabelGrid() != nullptr)
        LabelGrid()->ApplyTheme();
    if (m_pSettlement)
        m_pSettlement->ApplyTheme();
}
