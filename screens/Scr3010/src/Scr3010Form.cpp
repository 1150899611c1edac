/*
 * Runs one screen form: a filter bar over a grid whose records each take two rows. CreateForm
 * builds the controls and OnInitialUpdate sets them up, so the pointers found by the first must
 * exist before the second runs. From then on data moves one way: Refill takes fresh copies from
 * the order manager, filters them with m_filter and writes their texts to the grid, while Search
 * changes the filter and asks for a new list that comes back through OnLinkDataEvent. The click
 * handlers read the record back from the grid's cells, hidden ones included, and hand a block to
 * the opened dialog or screen through the link store.
 */
#include "Scr3010Form.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <iterator>

#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

namespace {

using platform::grid::kAlignCenter;
using platform::grid::kAlignRight;

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;

constexpr const char* kLinkOrderInfo3010 = "LINK_ORDER_INFO";
constexpr const char* kLinkRelayOrderId3010 = "LINK_RELAYORDERID";
constexpr const char* kLinkCurrencyInfo3010 = "LINK_CURRENCY_INFO";
constexpr int kDialogAtPoint = 1;

// One grid column: the titles of the upper and lower header row, the width in pixels, and whether
// the header sorts by it. A width of 0 hides the column but its cells still hold text. The table
// below is indexed by the kCol constants, so its order must follow them.
struct Column3010 {
    const char* title1;
    const char* title2;
    int width;
    bool sortable;
};

// clang-format off
const Column3010 kColumnTable3010[relayorders::kColumns] = {
    {"連続", "", 0, false},
    {"連続番号", "", 85, false},
    {"注文状況", "注文手法", 92, false},
    {"商品", "", 25, true},
    {"商品", "", 60, true},
    {"売\n買", "", 30, true},
    {"新規\n決済", "", 40, true},
    {"執行条件", "", 60, true},
    {"価格", "", 75, true},
    {"注文中数量", "", 75, true},
    {"約定\n数量", "", 75, true},
    {"注文受付番号", "", 85, false},
    {"相手約定\n情報", "", 65, false},
    {"子注文番号", "", 85, false},
    {"ボタン表示フラグ", "", 0, false},
};
// clang-format on

}  // namespace

Scr3010Form::Scr3010Form() = default;

// Called from this destructor, while m_copies, m_children and the control pointers still exist; in
// the base class's destructor they would be gone.
Scr3010Form::~Scr3010Form() {
    OnDestroy();
}

// The positions here are repeated in the colour table of SetUpControls, for example 301, 5 for the
// relay-number edit, so a moved control has to be changed in both places.
platform::ui::DialogTemplate Scr3010Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 102;
    t.cx = 900;
    t.cy = 300;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    t.items = {
        TemplateItem(kIdPanel, ControlKind::Static, 3, 3, 620, 30),
        TemplateItem(kIdProductCombo, ControlKind::ComboBox, 10, 7, 198, 300),
        TemplateItem(kIdRelayNoLabel, ControlKind::Static, 217, 8, 84, 18, "連続注文番号"),
        TemplateItem(kIdRelayNoEdit, ControlKind::Edit, 301, 5, 95, 22),
        TemplateItem(kIdSideLabel, ControlKind::Static, 404, 8, 40, 18, "売買"),
        TemplateItem(kIdSideCombo, ControlKind::ComboBox, 448, 7, 80, 100),
        TemplateItem(kIdSearch, ControlKind::PushButton, 538, 8, 80, 22, "検索/更新"),
        TemplateItem(kIdGrid, ControlKind::Custom, 3, 40, 894, 257, "GRID"),
    };
    return t;
}

// Creates the controls from the template, then picks out by id those the form works with. The
// casts are unchecked: they rely on the factory making the expected class for each id. Returns
// false when creation fails or one of the six controls is missing.
bool Scr3010Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    // Has to be registered before Create, which builds the controls; the template gives the grid
    // only as a custom item.
    factory.setCreator(kIdGrid,
                       [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    AddCaptionedControls(factory);
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdPanel:
                m_pPanel = static_cast<CKXStatic*>(child);
                break;
            case kIdProductCombo:
                m_pProductCombo = static_cast<QComboBox*>(child);
                break;
            case kIdRelayNoEdit:
                m_pRelayNoEdit = static_cast<QLineEdit*>(child);
                break;
            case kIdSideCombo:
                m_pSideCombo = static_cast<QComboBox*>(child);
                break;
            case kIdSearch:
                m_pSearch = static_cast<CKXButton*>(child);
                break;
            case kIdGrid:
                m_pGrid = static_cast<CKXGrid*>(child);
                break;
            default:
                break;
        }
    }
    return m_pPanel && m_pProductCombo && m_pRelayNoEdit && m_pSideCombo && m_pSearch && m_pGrid;
}

// Expects that CreateForm returned true. The order matters: the edit gets its length limit before
// a linked number is put in, and the grid has its columns before the first refill writes to them.
void Scr3010Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    m_pSearch->SetFlatStyle(CKXButton::kNoBorder);
    m_pSearch->SetImageFile(100, 101, -1, -1);
    m_pSearch->SetTextHotColorIndex(23);
    SetUpControls();
    m_pGrid->Initialize(0, false, "");
    SetUpGrid();
    // Ended again in RemoveVodavoZeverInfo; in between, each publication under this key reaches
    // OnLinkDataEvent.
    SubscribeLinkItem(kLinkRelayOrderInfoReal);
    std::string relayOrderId;
    if (GetLinkDataItem(kLinkRelayOrderId3010, relayOrderId) && !relayOrderId.empty()) {
        m_pRelayNoEdit->setText(QString::fromStdString(relayOrderId));
        // Read back from the edit rather than taken from the link, so the filter equals the text
        // the user sees even if the edit cut it to its maximum length. Without a linked number the
        // filter stays empty and the first refill shows all records.
        m_filter.relayOrderId = m_pRelayNoEdit->text().toStdString();
    }
    // The manager holds the relay orders it read at start-up: no request.
    Refill();
}

// Gives the controls their colours and positions, names the grid's edges as anchors, moves the
// relay-number edit onto the panel and fills both combos. Called once, as it also connects the
// search button.
void Scr3010Form::SetUpControls() {
    const CColorInfo colors[] = {
        {kIdPanel, 1, -1, 18, 19, 3, 3},          {kIdProductCombo, 0, -1, -1, -1, 10, 7},
        {kIdRelayNoLabel, 1, 29, 18, -1, 217, 8}, {kIdRelayNoEdit, 0, 14, 15, -1, 301, 5},
        {kIdSideLabel, 1, 29, 18, -1, 404, 8},    {kIdSideCombo, 0, -1, -1, -1, 448, 7},
        {kIdSearch, 1, 21, -1, -1, 538, 8},       {kIdGrid, 1, -1, -1, -1, 3, 40},
    };
    const CCtrlManager::CBorderInfo anchor{
        kIdGrid, {1, 0, kEdgeLeft}, {1, 0, kEdgeTop}, {1, 0, kEdgeRight}, {1, 0, kEdgeBottom}};
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, &anchor, 1, true);

    // The relay-number edit stands on the header panel and takes digits only, at most ten: the
    // validator sees every change of its text (typing, paste, drop).
    const QPoint at = m_pRelayNoEdit->pos() - m_pPanel->pos();
    // A new parent hides a Qt widget and puts it at 0, 0, hence the move and the show after it.
    // The position must be worked out before: with the template's numbers, 301, 5 less the panel's
    // 3, 3 gives 298, 2.
    m_pRelayNoEdit->setParent(m_pPanel);
    m_pRelayNoEdit->move(at);
    m_pRelayNoEdit->show();
    m_pRelayNoEdit->setMaxLength(kRelayNoMaxLength);
    // The edit owns the validator and deletes it. The ten in the pattern repeats
    // kRelayNoMaxLength; change them together.
    m_pRelayNoEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,10}")), m_pRelayNoEdit));

    InitCodeCombo(this, m_pProductCombo, true, true);
    m_pSideCombo->clear();
    // The order is fixed by SideCodeOfIndex, which turns index 1 into "3" for buy and 2 into "1"
    // for sell; the blank entry filters nothing.
    m_pSideCombo->addItems({"", "買", "売"});
    m_pSideCombo->setCurrentIndex(0);
    QObject::connect(m_pSearch, &QAbstractButton::clicked, this, [this] { Search(); });
}

// Describes the grid in three steps, header, style and body, each filled in and then applied.
// Header and body are two rows high because a record takes two rows.
void Scr3010Form::SetUpGrid() {
    ScopedGridUpdateLock lock(*m_pGrid);
    tagGridHeaderInfo& header = m_pGrid->SetGridHeaderInfo(2, relayorders::kColumns);
    header.nRowHeight = 20;
    for (int c = 0; c < relayorders::kColumns; ++c) {
        const Column3010& column = kColumnTable3010[c];
        for (int r = 0; r < 2; ++r) {
            tagGridHeaderCellInfo& cell = header.ppCells[r][c];
            // Columns 0 and 14 have width 0 and are hidden. The last one still matters: it holds
            // the text that decides whether the "表示" button appears.
            cell.bVisible = column.width > 0;
            cell.nWidth = column.width;
            cell.szTitle = r == 0 ? column.title1 : column.title2;
            cell.nHorzAlign = kAlignCenter;
            cell.bSort = column.sortable;
        }
        tagGridHeaderCellInfo& top = header.ppCells[0][c];
        // A title spans both header rows except in the state column, which has two titles, and the
        // pair column, which lies under the flag column's title: that one also spans one column to
        // its right.
        if (c != relayorders::kColState && c != relayorders::kColPair) {
            top.bCover = true;
            top.nCoverRows = 1;
        }
        if (c == relayorders::kColFlag)
            top.nCoverCols = 1;
    }
    m_pGrid->ApplyGridHeaderInfo(false);

    tagGridStyleInfo& style = m_pGrid->GetGridStyleInfo(true);
    style.nInitRows = kInitialRows;
    style.bSort = true;
    m_pGrid->ApplyGridStyleInfo();

    tagGridBodyInfo& body = m_pGrid->SetGridBodyInfo(2, relayorders::kColumns);
    body.nRowHeight = 20;
    for (int c = 0; c < relayorders::kColumns; ++c) {
        // Price, amount and executed quantity, columns 8 to 10, are aligned right.
        const bool right = c >= relayorders::kColPrice && c <= relayorders::kColExecuted;
        for (int r = 0; r < 2; ++r) {
            tagGridBaseCellInfo& cell = body.ppCells[r][c];
            cell.bVisible = kColumnTable3010[c].width > 0;
            cell.nWidth = kColumnTable3010[c].width;
            cell.nHorzAlign = right ? kAlignRight : kAlignCenter;
        }
        // In the body only the state column shows two texts, one above the other. Elsewhere the
        // first row's cell covers the second, so a record's value is found in its first row;
        // RecordText depends on this.
        if (c != relayorders::kColState) {
            body.ppCells[0][c].bCover = true;
            body.ppCells[0][c].nCoverRows = 1;
        }
    }
    tagGridBaseCellInfo& flag = body.ppCells[0][relayorders::kColFlag];
    flag.wControl = kControlBitmapButton;
    flag.ctrl.nRefCol = relayorders::kColPair;
    flag.ctrl.szCondition = "国旗";
    body.ppCells[0][relayorders::kColPair].nCursor = 1;
    tagGridBaseCellInfo& side = body.ppCells[0][relayorders::kColSide];
    side.nColorKind = 1;
    side.nCompareMode = 3;
    side.nCompareCol = relayorders::kColSide;
    side.nRefCol = -1;
    // The colours follow the list by position: 買 takes 181 and 売 takes 182. The words must equal
    // the side texts written to the rows.
    side.szValueList = "買|売";
    side.nListColors[0] = 181;
    side.nListColors[1] = 182;
    body.ppCells[0][relayorders::kColPrice].nInputKind = 2;
    body.ppCells[0][relayorders::kColOrderAmount].nInputKind = 1;
    body.ppCells[0][relayorders::kColExecuted].nInputKind = 1;
    // A button is drawn where the condition column holds the condition text. The "表示" button looks
    // at the hidden flag column; the child column looks at itself, so "詳細" becomes a button there.
    // The click handler compares with the same texts, so change both together.
    const struct {
        int col;
        const char* caption;
        int conditionCol;
        const char* condition;
    } buttons[] = {{relayorders::kColCounterpart, relayorders::kShowText,
                    relayorders::kColButtonFlag, relayorders::kShowText},
                   {relayorders::kColChild, relayorders::kDetailText, relayorders::kColChild,
                    relayorders::kDetailText}};
    for (const auto& button : buttons) {
        tagGridBaseCellInfo& cell = body.ppCells[0][button.col];
        cell.wControl = kControlBitmapButton;
        cell.ctrl.bCondition = true;
        cell.ctrl.nRefCol = button.conditionCol;
        cell.ctrl.nRefRow = 0;
        cell.ctrl.nImageNormal = 100;
        cell.ctrl.nImagePressed = 101;
        cell.ctrl.nImageFocus = -1;
        cell.ctrl.szText = button.caption;
        cell.ctrl.szCondition = button.condition;
        cell.ctrl.nCaptionColor = 21;
    }
    m_pGrid->ApplyGridBodyInfo(0, -1, false);
}

// Rebuilding the combo loses its selection. The pair put back is the one of the applied filter,
// not a choice made since the last search; the filter itself does not change.
void Scr3010Form::OnChangeCurrencyList() {
    InitCodeCombo(this, m_pProductCombo, true, true);
    if (!m_filter.currencyPair.empty())
        SelCodeCombo(m_pProductCombo, m_filter.currencyPair);
}

void Scr3010Form::OnLinkDataEvent(const std::string& key) {
    if (key == kLinkRelayOrderInfoReal)
        Refill();
}

// Stores the filter from the controls and asks for a new list. The grid is not touched here: the
// rows change when the manager publishes and OnLinkDataEvent calls Refill.
void Scr3010Form::Search() {
    platform::ui::WaitCursorCount wait;
    wait.begin();
    // Index 0, the entry without a product, and -1, no selection, both give an empty pair, which
    // filters nothing.
    const int product = m_pProductCombo->currentIndex();
    m_filter.currencyPair =
        product > 0 ? m_pProductCombo->itemData(product, Qt::UserRole).toString().toStdString()
                    : std::string();
    m_filter.relayOrderId = m_pRelayNoEdit->text().toStdString();
    // With no current entry (-1) the side of the last search is kept.
    if (m_pSideCombo->currentIndex() >= 0)
        m_nSideIndex = m_pSideCombo->currentIndex();
    m_filter.buySellType = relayorders::SideCodeOfIndex(m_nSideIndex);
    // The manager reads the list again and publishes it; the filter applies at that refill.
    OrderInfoManager()->UserRequestRelayOrderInfo(this);
    wait.end();
}

// Rebuilds the grid from a new set of copies. Runs at opening and at each publication, and uses
// m_filter as it stands at that moment.
void Scr3010Form::Refill() {
    platform::ui::WaitCursorCount wait;
    wait.begin();
    ++m_nRefills;
    std::vector<CRelayOrderInfo*> copies;
    OrderInfoManager()->GetAllRelayOrderInfoData(copies);
    // The form takes ownership of the new raw pointers here, and the copies of the last refill are
    // destroyed. The pointers in shown refer to these copies, so m_copies must not change until
    // the rows are written.
    m_copies.clear();
    m_copies.reserve(copies.size());
    for (CRelayOrderInfo* copy : copies)
        m_copies.emplace_back(copy);
    // Collected from all copies, before the filter. An order whose children are filtered out still
    // shows them: with a buy filter, order 100 keeps its "詳細" button although its sell legs 101
    // and 102 are not listed.
    m_children = relayorders::CollectRelayChildren(copies);
    const std::vector<const CRelayOrderInfo*> shown =
        relayorders::FilterRelayOrders(copies, m_filter);
    const relayorders::FindOrder find = [](const std::string& id) -> const COrderInfo* {
        return id.empty() ? nullptr : OrderInfoManager()->FindOrderInfo(id);
    };

    ScopedGridUpdateLock lock(*m_pGrid);
    // As many records as are shown: the grid never keeps empty records beyond them, and never
    // fewer rows than its initial ones.
    m_pGrid->SetDataCount(static_cast<uint32_t>(shown.size()), true, true);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const relayorders::RelayRowTexts texts =
            relayorders::RelayRecordTexts(*shown[i], m_children, find);
        // Record i takes grid rows 2i and 2i + 1; record 3 stands in rows 6 and 7.
        const auto k = static_cast<uint32_t>(i * 2);
        // The child column is set up as a button column; this changes the one cell to show a
        // single child's number as text.
        if (texts.childAsText)
            m_pGrid->SetCellControl(static_cast<int>(k), relayorders::kColChild, 52513);
        for (uint32_t sub = 0; sub < 2; ++sub) {
            for (int c = 0; c < relayorders::kColumns; ++c) {
                const std::string& text = texts.cells[sub][c];
                // Empty texts are not written, so those cells hold what SetDataCount left in them.
                if (!text.empty())
                    m_pGrid->SetCellValue(k + sub, static_cast<uint32_t>(c), text, false, true,
                                          true);
            }
        }
    }
    m_pGrid->RedrawBlockColor();
    // The grid counts its header rows too, so the first record's row number equals the number of
    // header rows.
    m_pGrid->setTopRow(m_pGrid->GetHeaderRows());
    wait.end();
}

// Takes a body row from 0 and rounds it down to the record's first row: row 5 reads from row 4.
// The handlers look records up by these texts, since a filtered grid's rows do not match the
// positions in m_copies.
std::string Scr3010Form::RecordText(int32_t row, int32_t col) const {
    const int32_t first = row - row % 2;
    return m_pGrid->GetCellValue(static_cast<uint32_t>(first), static_cast<uint32_t>(col));
}

void Scr3010Form::OpenOrderDialog(const std::string& screenNo, CLinkOrderInfo& block, int32_t row,
                                  int32_t col) {
    // If the grid has no screen point for the cell, -1, -1 is passed instead.
    const std::optional<QPoint> at =
        m_pGrid->CellScreenPoint(static_cast<uint32_t>(row), static_cast<uint32_t>(col));
    const platform::ui::Point point =
        at ? platform::ui::Point{at->x(), at->y()} : platform::ui::Point{-1, -1};
    // Puts the address of the caller's block under the link key while this function runs. It must
    // stay declared before OpenDialog, and the dialog has to read the block during that call.
    ScopedLinkHandOver handOver(*this, kLinkOrderInfo3010, &block);
    OpenDialog(screenNo, "", kDialogAtPoint, nullptr, point);
}

void Scr3010Form::OnGridClickedButtonRowCol(QWidget* grid, int32_t row, int32_t col) {
    if (grid != m_pGrid)
        return;
    // An empty order number means one of the blank filler rows.
    const std::string orderNo = RecordText(row, relayorders::kColOrderNo);
    if (orderNo.empty())
        return;
    CLinkOrderInfo block;
    block.Clear();
    // The column alone is not enough: a FIFO settlement has the same cell but no flag text, and so
    // opens nothing.
    if (col == relayorders::kColCounterpart &&
        RecordText(row, relayorders::kColButtonFlag) == relayorders::kShowText) {
        block.cOrderId = orderNo;
        block.currencyPair = RecordText(row, relayorders::kColPair);
        OpenOrderDialog("3013", block, row, col);
    } else if (col == relayorders::kColChild &&
               RecordText(row, relayorders::kColChild) == relayorders::kDetailText) {
        // Uses the children of the last refill. For the test's order 100 the text is "101,102,";
        // an order without an entry gives an empty text.
        const auto it = m_children.find(orderNo);
        block.spareText3 = relayorders::ChildListText(
            it != m_children.end() ? it->second : std::vector<std::string>());
        OpenOrderDialog("3017", block, row, col);
    }
}

void Scr3010Form::OnGridClickedSelectRowCol(QWidget* grid, int32_t row, int32_t col) {
    if (grid != m_pGrid)
        return;
    // Read from the clicked row itself, not through RecordText, because the state column holds a
    // different text in each of the record's two rows.
    const std::string text =
        m_pGrid->GetCellValue(static_cast<uint32_t>(row), static_cast<uint32_t>(col));
    const std::string orderNo = RecordText(row, relayorders::kColOrderNo);
    if (orderNo.empty())
        return;
    // Null when the manager does not hold the order. The dialog still opens then, with the
    // distance or price as Clear left it.
    const COrderInfo* order = OrderInfoManager()->FindOrderInfo(orderNo);
    CLinkOrderInfo block;
    block.Clear();
    block.cOrderId = orderNo;
    if (col == relayorders::kColState && text == relayorders::kTrailText) {
        block.spareText3 = relayorders::kTrailText;
        if (order != nullptr)
            block.trailDistance = order->trailDistance;
        OpenOrderDialog("3017", block, row, col);
    } else if (col == relayorders::kColCondition && text == relayorders::kTriggerLimitText) {
        block.spareText3 = relayorders::kTriggerLimitText;
        if (order != nullptr)
            block.triggerPrice = order->triggerPrice;
        OpenOrderDialog("3017", block, row, col);
    }
}

void Scr3010Form::OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) {
    if (grid != m_pGrid || col != relayorders::kColPair ||
        !LoginInfoManager()->IsCurrencyDblClickOrderScreen())
        return;
    const std::string pair = RecordText(row, relayorders::kColPair);
    if (pair.empty())
        return;
    // Declared before the hand-over and therefore destroyed after it, so the link does not outlive
    // the object it points to.
    CLinkCurrencyInfo info;
    info.firstText = pair;
    ScopedLinkHandOver handOver(*this, kLinkCurrencyInfo3010, &info);
    OpenScreen(std::to_string(LoginInfoManager()->GetCurrencyDblClickOrderScreen()),
               kLinkCurrencyInfo3010);
}

// Ends the subscription made in OnInitialUpdate before the base class does its own part, so a
// later publication no longer starts a refill on this form.
void Scr3010Form::RemoveVodavoZeverInfo() {
    UnsubscribeLinkItem(kLinkRelayOrderInfoReal);
    CKXFormView::RemoveVodavoZeverInfo();
}
