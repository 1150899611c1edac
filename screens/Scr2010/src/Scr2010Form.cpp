/*
 * Turns the order handed over by the opener into a two-column table, one column per leg, with a
 * list of settled positions under it. CreateForm has to run first: it makes the controls
 * OnInitialUpdate works on and gives them the texts of an accepted order. OnInitialUpdate reads
 * the items, writes table and list, switches the texts for a confirmation, and closes the gaps of
 * what was left out before it registers the colours.
 */
#include "Scr2010Form.h"

#include <QAbstractButton>
#include <array>
#include <vector>

#include "KXBizManager/forms/RegisterLegTexts.h"
#include "KXBizManager/lists/BizGridLayouts.h"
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

// The form as designed (pixels at font rate 1): the table for all ten rows, the settlement
// section 5 pixels under it, the buttons 5 pixels under that, the form 2 pixels below them.
constexpr int32_t kRowHeight2010 = 20;
constexpr int32_t kTableRows2010 = 10;
constexpr Rect kTitleRect2010{3, 2, 431, 26};
// The extra pixel makes the table 201 high: it ends at 228 and the caption starts 5 below, at 233.
// The tops under the table are plain numbers, so a new row count or height has to be carried into
// them and into kDesignHeight by hand.
constexpr Rect kTableRect2010{3, 27, 433, 27 + kTableRows2010* kRowHeight2010 + 1};
constexpr Rect kCaptionRect2010{3, 233, 185, 257};
constexpr Rect kPositionsRect2010{3, 258, 341, 342};
constexpr int32_t kButtonTop2010 = 347;
constexpr Rect kOkRect2010{6, kButtonTop2010, 86, kButtonTop2010 + 24};
constexpr Rect kBackRect2010{91, kButtonTop2010, 171, kButtonTop2010 + 24};

template <typename T, typename... Args>
T* Make2010(QWidget* parent, int32_t id, Rect rect, Args... args) {
    auto* control = new T(parent, args...);
    platform::ui::SetControlId(control, id);
    control->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    return control;
}

}  // namespace

Scr2010Form::Scr2010Form() = default;

bool Scr2010Form::CreateForm(QWidget* parent) {
    if (!Create(parent, Rect{0, 0, kDesignWidth, kDesignHeight}))
        return false;
    m_pTitle = Make2010<CKXStatic>(this, kIdTitle, kTitleRect2010);
    m_pTitle->SetWindowText("下記の内容で注文を受け付けました。");
    m_pTable = Make2010<CKXGrid>(this, kIdTable, kTableRect2010);
    m_pCaption = Make2010<CKXStatic>(this, kIdCaption, kCaptionRect2010);
    m_pCaption->SetWindowText("■決済相手情報");
    m_pPositions = Make2010<CKXGrid>(this, kIdPositions, kPositionsRect2010);
    m_pOk = Make2010<CKXButton>(this, kIdOk, kOkRect2010);
    m_pOk->SetWindowText("閉じる");
    m_pBack = Make2010<CKXButton>(this, kIdBack, kBackRect2010);
    m_pBack->SetWindowText("注文一覧へ");
    // The form is the context object of both connections, so Qt drops them when it goes and the
    // captured this is not used afterwards. A confirmation changes the button texts, not these
    // handlers.
    QObject::connect(m_pOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
    QObject::connect(m_pBack, &QAbstractButton::clicked, this, [this] { OnApply(1, 3003); });
    return true;
}

void Scr2010Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    for (CKXButton* button : {m_pOk, m_pBack})
        ApplyDialogButtonLook(*button);
    std::vector<CColorInfo> colors = {
        {kIdTitle, 1, 16, 11, -1, kTitleRect2010.left, kTitleRect2010.top},
        {kIdTable, 1, -1, -1, -1, kTableRect2010.left, kTableRect2010.top},
        {kIdCaption, 1, 16, 11, -1, kCaptionRect2010.left, kCaptionRect2010.top},
        {kIdPositions, 1, -1, -1, -1, kPositionsRect2010.left, kPositionsRect2010.top},
        {kIdOk, 1, 21, -1, -1, kOkRect2010.left, kOkRect2010.top},
        {kIdBack, 1, 21, -1, -1, kBackRect2010.left, kBackRect2010.top},
    };

    DialogLinkItems items(*this);
    m_strKind = items.Text("ORDER_IFDONE_OCO");
    m_strConfirm = items.Text("ORDER_CONFIRM_ACCEPT");
    auto* block = items.Pointer<CLinkRegisterOrderInfo>("LINK_REGISTORDER_INFO");
    // Taken so that it does not stay in the store; the list shown is the block's.
    items.Pointer<void>("LINK_POSITION_INFO");
    // A kind other than "IfDone", an empty one included, gets the OCO headings, while the trigger
    // row is dropped for exactly "OCO".
    const bool ifDone = m_strKind == "IfDone";
    const bool confirmation = m_strConfirm == "1";

    // The table: one column per leg.
    std::array<RegisterLegTexts, 2> legs;
    std::string orderNo, pair;
    if (block) {
        const std::string format = MasterManager()->GetPriceFormat(block->currencyPair);
        for (int leg : {0, 1})
            legs[leg] = RegisterLegTextsOf(*block, leg, format);
        orderNo = block->tailText3;
        pair = block->currencyPair;
    }
    // Picks the same text from both legs, in column order. It reads legs by reference, so it gives
    // texts only after the loop above.
    const auto both = [&](std::string RegisterLegTexts::*field) {
        return std::vector<std::string>{legs[0].*field, legs[1].*field};
    };
    // AddUnless leaves a row out when its condition holds, and HiddenRows later gives the height
    // to cut from the form. Each bit of labelValues marks a value drawn as a label, 0b11 for both
    // headings. The columns take 108 + 160 + 160 = 428 of the table's 430 pixels.
    LabelValueTableBuilder table({108, 160, 160});
    table.AddUnless(confirmation, {.label = "注文受付番号", .values = {orderNo}})
        .Add({.label = "商品", .values = {pair}})
        .Add({.label = "",
              .values = {ifDone ? "－　If注文　－" : "－　OCO1　－",
                         ifDone ? "－　Done注文　－" : "－　OCO2　－"},
              .valueAlign = 1,
              .labelValues = 0b11})
        .Add({.label = "売買",
              .values = both(&RegisterLegTexts::side),
              .valueTextColors = {legs[0].sideColor, legs[1].sideColor}})
        .Add({.label = "新規決済", .values = both(&RegisterLegTexts::newSettle)})
        .Add({.label = "執行条件", .values = both(&RegisterLegTexts::condition)})
        .AddUnless(m_strKind == "OCO",
                   {.label = "トリガ価格", .values = both(&RegisterLegTexts::trigger)})
        .Add({.label = "価格", .values = both(&RegisterLegTexts::price)})
        .Add({.label = "数量", .values = both(&RegisterLegTexts::quantity)})
        .Add({.label = "有効期限", .values = both(&RegisterLegTexts::expiry)});
    m_pTable->Initialize(1, false, std::string());
    // Rows is asked for once all rows are added, so the grid gets the size without the left-out
    // ones: an OCO confirmation has 10 - 2 = 8. The description has to be filled before it is
    // applied.
    table.Build(m_pTable->SetGridTableInfo(table.Rows(), table.Columns()));
    m_pTable->ApplyGridTableInfo(false);

    // The settlement list: the positions a settling OCO order closes, their execution
    // date-times as handed over.
    m_pPositions->Initialize(0, false, std::string());
    const int32_t widths[] = {140, 90, 90};
    SetGridBizType(*m_pPositions, kBizGridSettledPositions, widths, 0);
    const bool settles = block && block->isCloseOrder == "1";
    if (!ifDone && settles) {
        const CloseConditionList& positions = block->closeConditions;
        // More than three positions need the row count raised before their cells are written; a
        // shorter list uses the rows already there.
        if (positions.size() > 3)
            m_pPositions->SetDataCount(static_cast<uint32_t>(positions.size()), false, true);
        for (size_t i = 0; i < positions.size(); ++i) {
            // A null entry leaves its row unwritten; later positions keep their own row numbers
            // and do not move up.
            if (!positions[i])
                continue;
            const auto row = static_cast<uint32_t>(i);
            m_pPositions->SetCellValue(row, 0, positions[i]->conditionText4);
            m_pPositions->SetCellValue(row, 1, std::to_string(positions[i]->closeQty));
            m_pPositions->SetCellValue(row, 2, positions[i]->conditionText6);
        }
    }

    if (confirmation) {
        m_pTitle->SetWindowText("下記の注文内容が正しければ、注文ボタンを押してください。");
        m_pOk->SetWindowText("注文");
        m_pBack->SetWindowText("戻る");
    }

    // The left-out rows' band at the table's foot, and the settlement section of an If-Done
    // order or of an order that settles nothing.
    std::vector<FormBand> bands;
    const int32_t hiddenHeight = table.HiddenRows() * kRowHeight2010;
    bands.push_back({kTableRect2010.bottom - hiddenHeight, hiddenHeight});
    // This band runs from 233 to the buttons at 347, so the gap above the buttons goes with it and
    // the one under the table stays. An OCO confirmation that settles nothing shrinks by 40 + 114,
    // from 373 to 219. Without a block an OCO keeps the section, with an empty list.
    if (ifDone || (block && !settles))
        bands.push_back({kCaptionRect2010.top, kButtonTop2010 - kCaptionRect2010.top});
    CollapseFormBands(*this, bands, &colors);
    SetControlInfo(colors.data(), static_cast<int32_t>(colors.size()), nullptr, 0, nullptr, 0,
                   true);
}
