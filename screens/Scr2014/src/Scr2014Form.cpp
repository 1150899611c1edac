/*
 * Shows three order legs side by side in one table, filled once from the items the opener handed
 * over. CreateForm makes the controls with the texts of an accepted order, and OnInitialUpdate
 * needs them to exist. It reads the items, collects the rows, cuts the height of a left-out row
 * from the form and registers the colours. After that it builds the table, adjusts one heading
 * cell and applies the result.
 */
#include "Scr2014Form.h"

#include <QAbstractButton>
#include <array>
#include <vector>

#include "KXBizManager/forms/RegisterLegTexts.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/kit/DialogLinkItems.h"
#include "KXCommonLib/kit/FormBandCollapse.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/kit/LabelValueTable.h"
#include "platform/ui/WindowOps.h"

namespace {

using platform::ui::Rect;

// The form as designed (pixels at font rate 1): the table for all eleven rows, the buttons
// 5 pixels under it, the form 2 pixels below them.
constexpr int32_t kRowHeight2014 = 20;
constexpr int32_t kTableRows2014 = 11;
constexpr int kColumnWidth2014 = 107;
constexpr Rect kTitleRect2014{3, 2, 431, 26};
constexpr Rect kTableRect2014{3, 27, 433, 27 + kTableRows2014* kRowHeight2014 + 1};
constexpr int32_t kButtonTop2014 = kTableRect2014.bottom + 5;
constexpr Rect kOkRect2014{6, kButtonTop2014, 86, kButtonTop2014 + 24};
constexpr Rect kBackRect2014{91, kButtonTop2014, 171, kButtonTop2014 + 24};
// Ties the header's height to the rows here: the table ends at 27 + 11 * 20 + 1 = 248, the buttons
// run from 253 to 277, the form ends at 279. A twelfth row stops the build until kDesignHeight is
// raised by 20.
static_assert(kBackRect2014.bottom + 2 == Scr2014Form::kDesignHeight);

template <typename T, typename... Args>
T* Make2014(QWidget* parent, int32_t id, Rect rect, Args... args) {
    auto* control = new T(parent, args...);
    platform::ui::SetControlId(control, id);
    control->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    return control;
}

}  // namespace

Scr2014Form::Scr2014Form() = default;

bool Scr2014Form::CreateForm(QWidget* parent) {
    if (!Create(parent, Rect{0, 0, kDesignWidth, kDesignHeight}))
        return false;
    m_pTitle = Make2014<CKXStatic>(this, kIdTitle, kTitleRect2014);
    m_pTitle->SetWindowText("下記の内容で注文を受け付けました。");
    // The table is sized to its rows and never scrolls: it is drawn without a scroll area.
    m_pTable = Make2014<CKXGrid>(this, kIdTable, kTableRect2014, GridEnvironment{},
                                 platform::grid::GridSurface::Fixed);
    m_pOk = Make2014<CKXButton>(this, kIdOk, kOkRect2014);
    m_pOk->SetWindowText("閉じる");
    m_pBack = Make2014<CKXButton>(this, kIdBack, kBackRect2014);
    m_pBack->SetWindowText("注文一覧へ");
    QObject::connect(m_pOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
    QObject::connect(m_pBack, &QAbstractButton::clicked, this, [this] { OnApply(1, 3003); });
    return true;
}

void Scr2014Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    for (CKXButton* button : {m_pOk, m_pBack})
        ApplyDialogButtonLook(*button);
    std::vector<CColorInfo> colors = {
        {kIdTitle, 1, 16, 11, -1, kTitleRect2014.left, kTitleRect2014.top},
        {kIdTable, 1, -1, -1, -1, kTableRect2014.left, kTableRect2014.top},
        {kIdOk, 1, 21, -1, -1, kOkRect2014.left, kOkRect2014.top},
        {kIdBack, 1, 21, -1, -1, kBackRect2014.left, kBackRect2014.top},
    };

    DialogLinkItems items(*this);
    m_strConfirm = items.Text("ORDER_CONFIRM_ACCEPT");
    auto* block = items.Pointer<CLinkRegisterOrderInfo>("LINK_REGISTORDER_INFO");
    const bool confirmation = m_strConfirm == "1";

    // Without a block the legs keep their empty texts, so the rows below are added in the same way
    // and show their labels alone.
    std::array<RegisterLegTexts, 3> legs;
    std::string orderNo, pair;
    if (block) {
        const std::string format = MasterManager()->GetPriceFormat(block->currencyPair);
        for (int leg : {0, 1, 2})
            legs[leg] = RegisterLegTextsOf(*block, leg, format);
        orderNo = block->tailText3;
        pair = block->currencyPair;
    }
    const auto all = [&](std::string RegisterLegTexts::*field) {
        return std::vector<std::string>{legs[0].*field, legs[1].*field, legs[2].*field};
    };
    // The two heading rows have to stay next to each other: labelRows 2 stretches the empty label
    // over both, and the empty first value of the second row lies under the If heading. The Done
    // heading is the last of two values in a row with three value columns, so it takes the
    // remaining two.
    LabelValueTableBuilder table(
        {kColumnWidth2014, kColumnWidth2014, kColumnWidth2014, kColumnWidth2014});
    table.AddUnless(confirmation, {.label = "注文受付番号", .values = {orderNo}})
        .Add({.label = "商品", .values = {pair}})
        // The If heading covers two rows; the Done heading spans the two OCO legs above theirs.
        .Add({.label = "",
              .values = {"－　If注文　－", "－　Done注文　－"},
              .valueAlign = 1,
              .labelRows = 2,
              .labelValues = 0b11})
        .Add({.label = "",
              .values = {"", "－　OCO1　－", "－　OCO2　－"},
              .valueAlign = 1,
              .labelValues = 0b111})
        .Add({.label = "売買",
              .values = all(&RegisterLegTexts::side),
              .valueTextColors = {legs[0].sideColor, legs[1].sideColor, legs[2].sideColor}})
        .Add({.label = "新規決済", .values = all(&RegisterLegTexts::newSettle)})
        .Add({.label = "執行条件", .values = all(&RegisterLegTexts::condition)})
        .Add({.label = "トリガ価格", .values = all(&RegisterLegTexts::trigger)})
        .Add({.label = "価格", .values = all(&RegisterLegTexts::price)})
        .Add({.label = "数量", .values = all(&RegisterLegTexts::quantity)})
        .Add({.label = "有効期限", .values = all(&RegisterLegTexts::expiry)});
    m_pTable->Initialize(1, false, std::string());
    if (confirmation) {
        m_pTitle->SetWindowText("下記の注文内容が正しければ、注文ボタンを押してください。");
        m_pOk->SetWindowText("注文");
        m_pBack->SetWindowText("戻る");
    }
    const int32_t hiddenHeight = table.HiddenRows() * kRowHeight2014;
    // A confirmation hides one row: the band runs from 228 to 248 and the form shrinks from 279 to
    // 259. The colour list holds design positions, so it goes through this call before
    // SetControlInfo reads it.
    CollapseFormBands(*this, {FormBand{kTableRect2014.bottom - hiddenHeight, hiddenHeight}},
                      &colors);
    // The controls take their colours and the form's font before the table is built: the
    // table is then applied once, in those colours and at that font, where registering the
    // grid after it applied the whole table a second time for the theme.
    SetControlInfo(colors.data(), static_cast<int32_t>(colors.size()), nullptr, 0, nullptr, 0,
                   true);
    tagGridTableInfo& description = m_pTable->SetGridTableInfo(table.Rows(), table.Columns());
    // The description is held by reference, so Build and the change to the heading cell both work
    // on the grid's own data. The change has to stand between Build, which fills the cells, and
    // ApplyGridTableInfo.
    table.Build(description);
    // The If heading comes after the order number and product rows, so its index is 2, or 1 when a
    // confirmation has no order number row. A row added above it has to be counted here too.
    const size_t headingRow = confirmation ? 1 : 2;
    tagGridTableCellInfo& ifHeading = description.ppCells[headingRow][1];
    ifHeading.bCover = true;
    // The count is of further rows: 1 makes the cell cover its own row and the next.
    ifHeading.nCoverRows = 1;
    m_pTable->ApplyGridTableInfo(false);
}
