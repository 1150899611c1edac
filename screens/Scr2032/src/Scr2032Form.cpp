/*
 * Builds a dialog with one order grid and three buttons, then fits it to what the opener left
 * among the link items. CreateForm has to succeed first, since OnInitialUpdate works on the
 * controls it makes. OnInitialUpdate picks the list by which pointer item is present and the
 * wording by two text items, which it keeps in members. The click handlers consult those texts
 * again later to decide what to answer and whether a grid button may open the detail dialog.
 */
#include "Scr2032Form.h"

#include <QAbstractButton>
#include <array>
#include <numeric>

#include "KXBizManager/lists/BizGridLayouts.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/kit/DialogLinkItems.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "MassOrderTables.h"
#include "platform/ui/WindowOps.h"

namespace {

using platform::ui::Rect;

// The four numbers are left, top, right and bottom edges, not sizes, within the 863 by 305 design
// area.
constexpr Rect kTitleRect2032{3, 2, 641, 26};
constexpr Rect kGridRect{3, 28, 859, 268};
constexpr Rect kOkRect2032{6, 274, 86, 298};
constexpr Rect kBackRect2032{91, 274, 171, 298};
constexpr Rect kExecutionsRect{176, 274, 256, 298};

// Widths and shown flags are matched by column index, so a column added or moved in one array must
// change in the other and in the code that fills the table.
constexpr std::array<int32_t, 11> kAllOrderWidths = {90, 90, 98, 60, 60, 60, 70, 75, 75, 50, 0};
constexpr std::array<bool, 11> kAllOrderShown = {true, true, true, true,  true, true,
                                                 true, true, true, false, false};
constexpr std::array<int32_t, 14> kBatchWidths = {80, 70, 60, 70, 60, 70,  75,
                                                  64, 50, 54, 50, 66, 100, 46};
// Only column 0 is off, the one FillBatchTable leaves unwritten.
constexpr std::array<bool, 14> kBatchShown = {false, true, true, true, true, true, true,
                                              true,  true, true, true, true, true, true};

// The id is set twice: as the control id for the platform layer and as the Qt object name in
// decimal, such as "8023".
template <typename T>
T* Make2032(QWidget* parent, int32_t id, Rect rect) {
    auto* control = new T(parent);
    platform::ui::SetControlId(control, id);
    control->setObjectName(QString::number(id));
    control->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    return control;
}

}  // namespace

Scr2032Form::Scr2032Form() = default;

// On failure it returns before any control is made, so the control pointers stay null and
// OnInitialUpdate must not follow.
bool Scr2032Form::CreateForm(QWidget* parent) {
    if (!Create(parent, Rect{0, 0, kDesignWidth, kDesignHeight}))
        return false;
    m_pTitle = Make2032<CKXStatic>(this, kIdTitle, kTitleRect2032);
    m_pTitle->SetWindowText("下記の注文内容を確認の上、取消ボタンを押してください。 ");
    m_pGrid = Make2032<CKXGrid>(this, kIdGrid, kGridRect);
    m_pOk = Make2032<CKXButton>(this, kIdOk, kOkRect2032);
    m_pOk->SetWindowText("取消");
    m_pBack = Make2032<CKXButton>(this, kIdBack, kBackRect2032);
    m_pBack->SetWindowText("戻る");
    m_pExecutions = Make2032<CKXButton>(this, kIdExecutions, kExecutionsRect);
    m_pExecutions->SetWindowText("約定照会へ");
    // `this` is also the context object, so Qt drops these connections when the form is destroyed
    // and no lambda runs on a dead form.
    QObject::connect(m_pOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
    QObject::connect(m_pBack, &QAbstractButton::clicked, this, [this] { OnBackClicked(); });
    QObject::connect(m_pExecutions, &QAbstractButton::clicked, this, [this] { OnApply(1, 3006); });
    // Qt keeps a child hidden if it is added to a parent that is already visible, hence the
    // explicit show. Only direct children are taken, which leaves widgets inside a control to that
    // control.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->show();
    return true;
}

void Scr2032Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    for (CKXButton* button : {m_pOk, m_pBack, m_pExecutions})
        ApplyDialogButtonLook(*button);
    // The last two values in each row repeat the control's left and top from the same constants
    // that placed it, so moving a control needs a change in one place only.
    std::vector<CColorInfo> colors = {
        {kIdTitle, 1, 16, 11, -1, kTitleRect2032.left, kTitleRect2032.top},
        {kIdGrid, 1, -1, -1, -1, kGridRect.left, kGridRect.top},
        {kIdOk, 1, 21, -1, -1, kOkRect2032.left, kOkRect2032.top},
        {kIdBack, 1, 21, -1, -1, kBackRect2032.left, kBackRect2032.top},
        {kIdExecutions, 1, 21, -1, -1, kExecutionsRect.left, kExecutionsRect.top},
    };
    SetControlInfo(colors.data(), static_cast<int32_t>(colors.size()), nullptr, 0, nullptr, 0,
                   true);

    DialogLinkItems items(*this);
    m_strCancelConfirm = items.Text("CANCELORDER_CONFIRM_ACCEPT");
    // The link item carries a bare address, so the type named here must be exactly the one the
    // opener stored under the key.
    const auto* all = items.Pointer<std::vector<COrderInfo*>>("LINK_ALL_ORDER_INFO");
    m_strConfirm = items.Text("ORDER_CONFIRM_ACCEPT");
    const auto* batch = items.Pointer<std::vector<CLinkOrderInfo*>>("LINK_MASS_ORDER_INFO");

    // The cancel list wins when both pointers are present. With neither, the grid is not set up at
    // all.
    if (all != nullptr) {
        m_pGrid->Initialize(0, false, std::string());
        SetGridBizType(*m_pGrid, kBizGridCancelOrders, kAllOrderWidths, 0, kAllOrderShown);
        // Up to five orders fit the rows the grid type brings; beyond that the count is raised.
        // Six orders give twelve body rows.
        if (all->size() > 5)
            m_pGrid->SetDataCount(static_cast<uint32_t>(all->size()), true, true);
        m_heads.clear();
        // A vector of plain pointers doesn't convert to one of const pointers, so the pointers are
        // copied. The records are not, and m_heads goes on pointing at the opener's.
        const std::vector<const COrderInfo*> orders(all->begin(), all->end());
        masscancel::FillAllOrderTable(*m_pGrid, orders, m_heads);
    } else if (batch != nullptr) {
        m_pGrid->Initialize(0, false, std::string());
        SetGridBizType(*m_pGrid, kBizGridCancelMultiLeg, kBatchWidths, 0, kBatchShown);
        if (batch->size() > 5)
            m_pGrid->SetDataCount(static_cast<uint32_t>(batch->size()), false, true);
        // The first order's currency pair sets the format for the whole batch. The checks come
        // first because an empty batch or a null first entry has no pair to look up.
        const std::string format =
            batch->empty() || batch->front() == nullptr
                ? std::string()
                : MasterManager()->GetPriceFormat(batch->front()->currencyPair);
        const std::vector<const CLinkOrderInfo*> orders(batch->begin(), batch->end());
        masscancel::FillBatchTable(*m_pGrid, orders, format);
    }

    // The cancel text outranks the confirm text. A non-empty value other than "2" asks about a
    // cancel, and "2" reports it as accepted. Only when it is empty does the confirm text count:
    // "1" asks about an order, anything else reports it as received.
    const bool cancelMode = !m_strCancelConfirm.empty();
    // The title is left alone here, as CreateForm already gave it the cancel question.
    if (cancelMode && m_strCancelConfirm != "2") {
        m_pOk->SetWindowText("取消");
        m_pBack->SetWindowText("戻る");
    } else if (cancelMode) {
        m_pTitle->SetWindowText("下記の注文内容で取消を受け付けました。");
        m_pOk->SetWindowText("閉じる");
        m_pBack->SetWindowText("注文一覧へ");
    } else if (m_strConfirm == "1") {
        m_pTitle->SetWindowText("下記の注文内容が正しければ、注文ボタンを押してください。");
        m_pOk->SetWindowText("注文");
        m_pBack->SetWindowText("戻る");
    } else {
        m_pTitle->SetWindowText("下記の内容で注文を受け付けました。 ");
        m_pOk->SetWindowText("閉じる");
        m_pBack->SetWindowText("注文一覧へ");
    }
    // Only the receipt of an order keeps the executions button.
    if (cancelMode || m_strConfirm == "1") {
        m_pExecutions->hide();
        m_pExecutions->setEnabled(false);
    }
    if (cancelMode) {
        // The cancel list has fewer columns: the grid and the form narrower.
        const auto narrower = static_cast<int32_t>(220 - 75 * FontManager()->GetFontRate(-1));
        // The cut shrinks as the font rate grows: at rate 1 it is 220 - 75 = 145, the same figure
        // the design width loses, and at 1.2 it is 220 - 90 = 130.
        m_pGrid->resize(m_pGrid->width() - narrower, m_pGrid->height());
        ShrinkDesignWidth(145);
    }
    // The title as wide as the grid's columns.
    const double rate = FontManager()->GetFontRate(-1);
    // The widths follow the mode text, whereas the list followed the pointer item, so the opener
    // has to store a matching pair. The cancel widths add up to 728, or 910 at a rate of 1.25.
    const int32_t columns = cancelMode
                                ? std::accumulate(kAllOrderWidths.begin(), kAllOrderWidths.end(), 0)
                                : std::accumulate(kBatchWidths.begin(), kBatchWidths.end(), 0);
    m_pTitle->resize(static_cast<int32_t>(columns * rate), m_pTitle->height());
}

// A "2" in either text means the order or cancel was already accepted, so the opener is sent to
// screen 3003; otherwise the dialog ends as cancelled.
void Scr2032Form::OnBackClicked() {
    if (m_strCancelConfirm != "2" && m_strConfirm != "2")
        OnCancel();
    else
        OnApply(1, 3003);
}

// Any confirm text turns the grid buttons off, so a receipt marked "2" ignores these clicks.
void Scr2032Form::OnGridClickedButtonRowCol(QWidget* grid, int32_t row, int32_t col) {
    if (grid != m_pGrid || !m_strConfirm.empty() || col != 8)
        return;
    const std::optional<QPoint> point =
        m_pGrid->CellScreenPoint(static_cast<uint32_t>(row), static_cast<uint32_t>(col));
    // Order number and currency pair are written only in the upper row of each pair, so an odd row
    // steps back by one: row 3 reads row 2.
    const auto first = static_cast<uint32_t>(row - row % 2);
    const std::string orderId = m_pGrid->GetCellValue(first, 0);
    // The block is a member reused by each click, so it is cleared first to keep values of an
    // earlier order out.
    m_detail.Clear();
    m_detail.currencyPair = m_pGrid->GetCellValue(first, 3);
    if (orderId.empty())
        return;
    // Outside a cancel only the currency pair is handed over.
    if (!m_strCancelConfirm.empty())
        m_detail.cOrderId = orderId;
    // Dialog 3013 reads the block while it opens; one that does not open takes nothing, and
    // the block is withdrawn either way, so no later reader finds this dialog's memory.
    ScopedLinkHandOver handOver(*this, "LINK_ORDER_INFO", &m_detail);
    // A cell without a screen position is passed as (-1, -1). `handOver` must stay a named local
    // so that the block is still in place during OpenDialog.
    const QPoint at = point.value_or(QPoint(-1, -1));
    OpenDialog("3013", std::string(), 1, nullptr, platform::ui::Point{at.x(), at.y()});
}
