/*
 * Lays out the confirmation dialog at its full design size, then fills and shrinks it once the
 * opener's items are known. CreateForm makes the six controls and must have succeeded before
 * OnInitialUpdate, which uses their pointers without a check. OnInitialUpdate takes the link
 * items, has the scr2008 functions turn the blocks into table and settlement rows, writes those
 * into the two grids and picks the texts. The layout constants feed the controls, the colour
 * records and the collapsed bands alike, so a changed rectangle stays in step in all three.
 */
#include "Scr2008Form.h"

#include <QAbstractButton>
#include <vector>

#include "KXBizManager/lists/BizGridLayouts.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/kit/DialogLinkItems.h"
#include "KXCommonLib/kit/FormBandCollapse.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr2008Table.h"
#include "platform/ui/WindowOps.h"

namespace {

using platform::ui::Rect;

// The form as designed (pixels at font rate 1): the table for all eight rows, the settlement
// section 5 pixels under it, the buttons 5 pixels under that, the form 2 pixels below them.
constexpr int32_t kRowHeight2008 = 20;
constexpr Rect kTitleRect2008{3, 2, 431, 26};
// Eight rows of 20 and one more pixel: 29 + 161 puts the bottom at 190, 5 above the caption's top
// of 195. Hidden rows are later cut upwards from this bottom.
constexpr Rect kTableRect2008{3, 29, 432, 29 + scr2008::kTableRows* kRowHeight2008 + 1};
constexpr Rect kCaptionRect2008{3, 195, 185, 219};
constexpr Rect kPositionsRect2008{3, 220, 341, 304};
// Also the end of the settlement band that OnInitialUpdate can remove: 195 to 309 takes the
// caption, the list and the gap under the list, and leaves the gap under the table for the
// buttons.
constexpr int32_t kButtonTop2008 = 309;
constexpr Rect kOkRect2008{6, kButtonTop2008, 86, kButtonTop2008 + 24};
constexpr Rect kBackRect2008{91, kButtonTop2008, 171, kButtonTop2008 + 24};

// Rect holds edges while setGeometry wants a size, so the button from 6 to 86 becomes 80 wide. The
// id set here is the one the CColorInfo records refer to.
template <typename T, typename... Args>
T* Make2008(QWidget* parent, int32_t id, Rect rect, Args... args) {
    auto* control = new T(parent, args...);
    platform::ui::SetControlId(control, id);
    control->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    return control;
}

// Handed to the table functions as their CodeText, so they get code texts without calling the
// master manager for them.
std::string CodeText2008(const std::string& group, const std::string& code) {
    return MasterManager()->GetCodeToStr(group, code);
}

}  // namespace

Scr2008Form::Scr2008Form() = default;

bool Scr2008Form::CreateForm(QWidget* parent) {
    if (!Create(parent, Rect{0, 0, kDesignWidth, kDesignHeight}))
        return false;
    m_pTitle = Make2008<CKXStatic>(this, kIdTitle, kTitleRect2008);
    m_pTitle->SetWindowText("下記の内容で注文を受け付けました。 ");
    m_pTable = Make2008<CKXGrid>(this, kIdTable, kTableRect2008);
    m_pCaption = Make2008<CKXStatic>(this, kIdCaption, kCaptionRect2008);
    m_pCaption->SetWindowText("■決済相手情報");
    m_pPositions = Make2008<CKXGrid>(this, kIdPositions, kPositionsRect2008);
    m_pOk = Make2008<CKXButton>(this, kIdOk, kOkRect2008);
    // The button texts set here are those of an accepted order; OnInitialUpdate replaces them only
    // when it asks for a confirmation.
    m_pOk->SetWindowText("閉じる");
    m_pBack = Make2008<CKXButton>(this, kIdBack, kBackRect2008);
    m_pBack->SetWindowText("注文一覧へ");
    QObject::connect(m_pOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
    // 3003 is reported whether the button reads "注文一覧へ" or "戻る"; only its text depends on the
    // case.
    QObject::connect(m_pBack, &QAbstractButton::clicked, this, [this] { OnApply(1, 3003); });
    return true;
}

void Scr2008Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    for (CKXButton* button : {m_pOk, m_pBack})
        ApplyDialogButtonLook(*button);
    // The positions repeat the design rectangles because CollapseFormBands gets these records
    // along with the form, before SetControlInfo receives them.
    std::vector<CColorInfo> colors = {
        {kIdTitle, 1, 16, 11, -1, kTitleRect2008.left, kTitleRect2008.top},
        {kIdTable, 1, -1, -1, -1, kTableRect2008.left, kTableRect2008.top},
        {kIdCaption, 1, 16, 11, -1, kCaptionRect2008.left, kCaptionRect2008.top},
        {kIdPositions, 1, -1, -1, -1, kPositionsRect2008.left, kPositionsRect2008.top},
        {kIdOk, 1, 21, -1, -1, kOkRect2008.left, kOkRect2008.top},
        {kIdBack, 1, 21, -1, -1, kBackRect2008.left, kBackRect2008.top},
    };

    DialogLinkItems items(*this);
    m_strMode = items.Text("ORDER_REGISTER_MODIFY");
    m_strConfirm = items.Text("ORDER_CONFIRM_ACCEPT");
    auto* block = items.Pointer<CLinkRegisterOrderInfo>("LINK_REGISTORDER_INFO");
    // Taken so that it does not stay in the store; the list shown is the block's.
    items.Pointer<void>("LINK_POSITION_INFO");
    auto* order = items.Pointer<CLinkOrderInfo>("LINK_ORDER_INFO");
    auto* change = items.Pointer<CLinkModifyOrderInfo>("LINK_MODIFYORDER_INFO");
    // Every mode other than "1" takes the change path below; when its blocks are missing, that
    // path yields the labels alone.
    const bool newOrder = m_strMode == "1";
    // Must come before the tables are built, since they pass the format on to toViewPrice.
    if (block)
        m_strPriceFormat = MasterManager()->GetPriceFormat(block->currencyPair);
    else if (change)
        m_strPriceFormat = MasterManager()->GetPriceFormat(change->currencyPair);

    // The table.
    const scr2008::HiddenRows hidden = scr2008::HiddenRowsFor(m_strMode, m_strConfirm);
    const bool confirmation = m_strConfirm == "1";
    const LabelValueTableBuilder table =
        newOrder ? scr2008::NewOrderTable(block, m_strPriceFormat, hidden, CodeText2008)
                 : scr2008::ChangeTable(order, change, m_strPriceFormat, confirmation, hidden,
                                        CodeText2008);
    m_pTable->Initialize(1, false, std::string());
    // The order matters: SetGridTableInfo gives the record for this size, Build fills it, and
    // ApplyGridTableInfo then works on the filled cells.
    table.Build(m_pTable->SetGridTableInfo(table.Rows(), table.Columns()));
    m_pTable->ApplyGridTableInfo(false);

    // The settlement list.
    m_pPositions->Initialize(0, false, std::string());
    const int32_t widths[] = {140, 90, 90};
    SetGridBizType(*m_pPositions, kBizGridSettledPositions, widths, 0);
    std::vector<scr2008::PositionRow> positions;
    if (newOrder && block)
        positions = scr2008::NewOrderPositions(*block);
    else if (!newOrder && change)
        positions = scr2008::ChangePositions(*change);
    // The rows must exist before the loop below writes to them, so a longer list is grown first:
    // five positions ask for five rows. Up to three are written without growing the list.
    if (positions.size() > 3)
        m_pPositions->SetDataCount(static_cast<uint32_t>(positions.size()), false, true);
    for (size_t i = 0; i < positions.size(); ++i) {
        for (uint32_t col = 0; col < 3; ++col)
            m_pPositions->SetCellValue(static_cast<uint32_t>(i), col, positions[i][col]);
    }

    // Title and buttons.
    if (newOrder && confirmation) {
        m_pTitle->SetWindowText("下記の注文内容が正しければ、注文ボタンを押してください。");
        m_pOk->SetWindowText("注文");
        m_pBack->SetWindowText("戻る");
    } else if (newOrder) {
        m_pTitle->SetWindowText("下記の内容で注文を受け付けました。 ");
    } else if (confirmation) {
        m_pTitle->SetWindowText("下記の注文変更内容が正しければ、変更ボタンを押してください。");
        m_pOk->SetWindowText("変更");
        m_pBack->SetWindowText("戻る");
    } else {
        m_pTitle->SetWindowText("下記の注文内容で変更を受け付けました。");
    }

    // What is left out leaves the form: the hidden rows' band at the table's foot, and the
    // settlement section of an order that settles nothing.
    const bool noSettlement = (newOrder && block && block->isCloseOrder != "1") ||
                              (m_strMode == "2" && order && order->isCloseOrder != "1");
    // noSettlement stays false while the block or order it asks about is missing, so the
    // settlement section is then kept.
    std::vector<FormBand> bands;
    const int32_t hiddenHeight = table.HiddenRows() * kRowHeight2008;
    // The shown rows close up, so the free space is at the table's foot: two hidden rows give 40
    // pixels, from 150 to 190. With no hidden row the band has height 0.
    bands.push_back({kTableRect2008.bottom - hiddenHeight, hiddenHeight});
    if (noSettlement)
        bands.push_back({kCaptionRect2008.top, kButtonTop2008 - kCaptionRect2008.top});
    // Both bands are in design pixels, so the second is not corrected for the first. Confirming a
    // new order that settles nothing removes 40 + 114 pixels, and the height goes from 335 to 181.
    CollapseFormBands(*this, bands, &colors);
    SetControlInfo(colors.data(), static_cast<int32_t>(colors.size()), nullptr, 0, nullptr, 0,
                   true);
}
