/*
 * Builds and runs a list of working orders in a grid, two grid rows to an order, with a filter
 * strip above it. RefreshOrderList takes ownership of a fresh copy of the manager's orders,
 * arranges them into groups and passes these to FillOrderGrid, which filters and writes the rows.
 * Search only stores the filter and asks the manager for new data; the grid changes when the
 * manager's event arrives at OnLinkDataEvent. The pointer lists m_groups, m_sorted, m_shown and
 * m_byId all depend on m_orders, so a refresh ends the life of every order pointer taken earlier.
 * Clicks find their order through the order number written in the grid, not through a row index.
 */
#include "Scr3003Form.h"

#include <QComboBox>
#include <QLineEdit>
#include <iterator>

#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/lists/WorkingOrderListLayout.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "WorkingOrderRows.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

namespace {

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;

// Keys for handing data to the screens opened from a row. They differ from kLinkOrderInfoReal,
// which is the event this form listens to.
constexpr const char* kLinkOrderInfo3003 = "LINK_ORDER_INFO";
constexpr const char* kLinkRelayOrderId3003 = "LINK_RELAYORDERID";
constexpr const char* kLinkCurrencyInfo3003 = "LINK_CURRENCY_INFO";

// The columns whose cells join over the rows of a whole group.
const int32_t kGroupJoinedColumns[] = {workingorder::kColChange, workingorder::kColCancel,
                                       workingorder::kColCounterpart};

}  // namespace

Scr3003Form::Scr3003Form() = default;

// OnDestroy runs here while the members still exist and virtual calls still reach this class's
// overrides; from the base class's destructor neither would hold.
Scr3003Form::~Scr3003Form() {
    OnDestroy();
}

platform::ui::DialogTemplate Scr3003Form::Template() {
    using platform::ui::kStyleDisabled;
    using platform::ui::kStyleHidden;
    using platform::ui::kStyleNone;
    platform::ui::DialogTemplate t;
    t.id = 3003;
    // Taller than the 181 the list was first laid out with, which showed two and a half rows:
    // the grid holds its header and ten rows at the design font.
    t.cx = 1137;
    // The height follows from the grid: top 38 plus height 244 is 282, plus a margin of 3 gives
    // 285. The width works the same way, 3 + 1131 + 3 = 1137. Change the grid's item and these two
    // together.
    t.cy = 285;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    // The five items between the mass-cancel button and the grid start hidden and disabled. Two of
    // them, kIdOrderEntry and kIdSettleEntry, must still stay in the list, because CreateForm
    // fails without them.
    t.items = {
        TemplateItem(kIdStrip, ControlKind::Static, 3, 3, 842, 30, kStyleNone, ""),
        TemplateItem(kIdPairCombo, ControlKind::ComboBox, 10, 7, 212, 300, kStyleNone, ""),
        TemplateItem(kIdOrderNoLabel, ControlKind::Static, 230, 8, 84, 20, kStyleNone,
                     "注文受付番号"),
        TemplateItem(kIdOrderNoEdit, ControlKind::Edit, 314, 5, 130, 22, kStyleNone, ""),
        TemplateItem(kIdNewSettleLabel, ControlKind::Static, 452, 8, 62, 20, kStyleNone,
                     "新規決済"),
        TemplateItem(kIdNewSettleCombo, ControlKind::ComboBox, 517, 7, 56, 100, kStyleNone, ""),
        TemplateItem(kIdSideLabel, ControlKind::Static, 578, 8, 38, 20, kStyleNone, "売買"),
        TemplateItem(kIdSideCombo, ControlKind::ComboBox, 620, 7, 50, 100, kStyleNone, ""),
        TemplateItem(kIdSearch, ControlKind::PushButton, 676, 8, 80, 22, kStyleNone, "検索/更新"),
        TemplateItem(kIdCancelAll, ControlKind::PushButton, 762, 8, 80, 22, kStyleNone,
                     "全注文取消"),
        TemplateItem(kIdRelayStatic, ControlKind::Static, 830, 8, 10, 20,
                     kStyleHidden | kStyleDisabled, ""),
        TemplateItem(kIdRelayLabel, ControlKind::Static, 840, 8, 80, 20,
                     kStyleHidden | kStyleDisabled, "連続注文登録"),
        TemplateItem(kIdRelayCombo, ControlKind::ComboBox, 920, 7, 60, 100,
                     kStyleHidden | kStyleDisabled, ""),
        TemplateItem(kIdOrderEntry, ControlKind::PushButton, 990, 8, 70, 22,
                     kStyleHidden | kStyleDisabled, "注文入力へ"),
        TemplateItem(kIdSettleEntry, ControlKind::PushButton, 1062, 8, 70, 22,
                     kStyleHidden | kStyleDisabled, "決済指定へ"),
        TemplateItem(kIdGrid, ControlKind::Custom, 3, 38, 1131, 244, kStyleNone, "GRID"),
    };
    return t;
}

// Creates the controls from Template and then picks up the pointers the other methods use.
// OnInitialUpdate and the fills use those pointers without a null check, so they may run only
// after this has returned true.
bool Scr3003Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    // The grid's item is of the Custom kind, so its widget comes from this creator. The cast to
    // CKXGrid below relies on it.
    factory.setCreator(kIdGrid,
                       [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    // The casts to CKXStatic and CKXButton below are unchecked, so the factory has to make exactly
    // these types for those ids.
    AddCaptionedControls(factory);
    if (!Create(parent, Template(), factory))
        return false;
    // Children are matched by control id, not by position, so the order of the template's items
    // does not matter here. Labels and the hidden relay controls fall to the default case and get
    // no pointer.
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdGrid:
                m_pGrid = static_cast<CKXGrid*>(child);
                break;
            case kIdStrip:
                m_pStrip = static_cast<CKXStatic*>(child);
                break;
            case kIdPairCombo:
                m_pPairCombo = static_cast<QComboBox*>(child);
                break;
            case kIdOrderNoEdit:
                m_pOrderNoEdit = static_cast<QLineEdit*>(child);
                break;
            case kIdNewSettleCombo:
                m_pNewSettleCombo = static_cast<QComboBox*>(child);
                break;
            case kIdSideCombo:
                m_pSideCombo = static_cast<QComboBox*>(child);
                break;
            case kIdSearch:
                m_pSearch = static_cast<CKXButton*>(child);
                break;
            case kIdCancelAll:
                m_pCancelAll = static_cast<CKXButton*>(child);
                break;
            case kIdOrderEntry:
                m_pOrderEntry = static_cast<CKXButton*>(child);
                break;
            case kIdSettleEntry:
                m_pSettleEntry = static_cast<CKXButton*>(child);
                break;
            default:
                break;
        }
    }
    // One missing control fails the whole creation.
    return m_pGrid && m_pStrip && m_pPairCombo && m_pOrderNoEdit && m_pNewSettleCombo &&
           m_pSideCombo && m_pSearch && m_pCancelAll && m_pOrderEntry && m_pSettleEntry;
}

void Scr3003Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    for (CKXButton* button : {m_pSearch, m_pOrderEntry, m_pSettleEntry}) {
        button->SetFlatStyle(CKXButton::kNoBorder);
        button->SetImageFile(100, 101, -1, -1);
        button->SetTextHotColorIndex(23);
    }
    m_pCancelAll->SetFlatStyle(CKXButton::kNoBorder);
    m_pCancelAll->SetImageFile(109, 110, -1, -1);
    m_pCancelAll->SetTextHotColorIndex(93);
    SetUpControls();
    SetUpGrid();
    // Subscribed last, because an event leads to RefreshOrderList, which writes to the grid and
    // reads the combos set up just above. Nothing is listed yet at this point; LoadScreenData or
    // the first event does the first fill.
    SubscribeLinkItem(kLinkOrderInfoReal);
}

void Scr3003Form::SetUpControls() {
    // The last two numbers of an entry repeat the control's left and top from Template, for
    // example 10, 7 for the pair combo. Keep both places in step when a control moves.
    const CColorInfo colors[] = {
        {kIdStrip, 1, -1, 18, 19, 3, 3},
        {kIdPairCombo, 0, -1, -1, -1, 10, 7},
        {kIdOrderNoLabel, 1, 29, 18, -1, 230, 8},
        {kIdOrderNoEdit, 0, 14, 15, -1, 314, 5},
        {kIdNewSettleLabel, 1, 29, 18, -1, 452, 8},
        {kIdNewSettleCombo, 0, -1, -1, -1, 517, 7},
        {kIdSideLabel, 1, 29, 18, -1, 578, 8},
        {kIdSideCombo, 0, -1, -1, -1, 620, 7},
        {kIdSearch, 1, 21, -1, -1, 676, 8},
        {kIdCancelAll, 1, 93, -1, -1, 762, 8},
        {kIdGrid, 1, -1, -1, -1, 3, 38},
    };
    // The grid is the one control with an anchor entry, and it names all four edges; the strip and
    // the filter controls have none.
    const CCtrlManager::CBorderInfo anchor{
        kIdGrid, {1, 0, kEdgeLeft}, {1, 0, kEdgeTop}, {1, 0, kEdgeRight}, {1, 0, kEdgeBottom}};
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, &anchor, 1, true);

    // The order-number edit sits on the strip, where the template's position puts it.
    const QPoint at = m_pOrderNoEdit->pos() - m_pStrip->pos();
    // Qt moves a widget to (0, 0) and hides it when its parent changes. The offset is therefore
    // taken before this call, and both move and show are needed after it. In template units the
    // offset is 314 - 3 = 311 across and 5 - 3 = 2 down.
    m_pOrderNoEdit->setParent(m_pStrip);
    m_pOrderNoEdit->move(at);
    m_pOrderNoEdit->show();
    m_pOrderNoEdit->setMaxLength(20);

    InitCodeCombo(this, m_pPairCombo, true, true);
    m_pNewSettleCombo->clear();
    // The blank first entry stands for no filter. This combo is evaluated by its text, which is
    // looked up as a code name, so the wording matters and the order does not.
    m_pNewSettleCombo->addItems({"", "決済", "新規"});
    m_pNewSettleCombo->setCurrentIndex(0);
    m_pSideCombo->clear();
    // Here the order matters: Search stores the index and FillOrderGrid turns 1 and 2 into side
    // codes. Inserting or swapping entries would filter for the wrong side.
    m_pSideCombo->addItems({"", "買", "売"});
    m_pSideCombo->setCurrentIndex(0);
    m_pSettleEntry->setEnabled(!LoginInfoManager()->IsOrderAutoNetting());
    // The hidden order-entry buttons keep their template state and have no action.
    QObject::connect(m_pSearch, &QAbstractButton::clicked, this, [this] { Search(); });
    // Passing this as the context object ends the connection with the form, so the lambda cannot
    // run on a destroyed one. The same holds for the search button.
    QObject::connect(m_pCancelAll, &QAbstractButton::clicked, this, [this] { CancelAllOrders(); });
}

void Scr3003Form::SetUpGrid() {
    m_pGrid->Initialize(0, false, "");
    SetWorkingOrderListLayout(*m_pGrid, kInitialRows);
}

// Refills the combo after a change of the pair list and selects the applied pair again. The pair
// comes from m_filter, so a choice made in the combo but not yet searched is not put back.
void Scr3003Form::OnChangeCurrencyList() {
    InitCodeCombo(this, m_pPairCombo, true, true);
    if (!m_filter.currencyPair.empty())
        SelCodeCombo(m_pPairCombo, m_filter.currencyPair);
}

void Scr3003Form::OnChangeAutoNetting() {
    m_pSettleEntry->setEnabled(!LoginInfoManager()->IsOrderAutoNetting());
}

// Writes both keys blank, which also overwrites any value the section held before.
void Scr3003Form::SaveScreenData(const std::string& iniPath, const std::string& section) {
    platform::IniFile ini(iniPath);
    const std::vector<platform::IniFile::Entry> entries{{section, "CURRENCY", ""},
                                                        {section, "ORDERNO", ""}};
    ini.WriteEntries(entries);
}

bool Scr3003Form::LoadScreenData(const std::string& iniPath, const std::string& section) {
    // The keys are read and left unused: a reopened list never restores a filter.
    const platform::IniFile ini(iniPath);
    (void)ini.GetString(section, "CURRENCY", "");
    (void)ini.GetString(section, "ORDERNO", "");
    // The filter is emptied before the refresh below, which already applies it. The new/settle and
    // side combos are not touched; on a newly made form they stand on their blank entry.
    m_filter.currencyPair.clear();
    m_filter.cOrderId.clear();
    SelCodeCombo(m_pPairCombo, "");
    m_pOrderNoEdit->clear();
    RefreshOrderList();
    return true;
}

void Scr3003Form::OnLinkDataEvent(const std::string& key) {
    if (key == kLinkOrderInfoReal)
        RefreshOrderList();
}

// Undoes the subscription made in OnInitialUpdate before the base class does its own part, so no
// further list event is asked for during the teardown.
void Scr3003Form::RemoveVodavoZeverInfo() {
    UnsubscribeLinkItem(kLinkOrderInfoReal);
    CKXFormView::RemoveVodavoZeverInfo();
}

// Rebuilds the list from the manager's orders. The applied filter survives this, the header sort
// does not. References to orders from before the call are dangling afterwards, so callers must
// look an order up again by its number.
void Scr3003Form::RefreshOrderList() {
    platform::ui::WaitCursorCount wait;
    wait.begin();
    std::vector<COrderInfo*> copies;
    OrderInfoManager()->GetAllOrderInfoData(copies);
    // Emptied from the dependents to the owner: m_shown points into the group lists, these and
    // m_byId point to the orders, and m_orders owns them and goes last.
    m_shown.clear();
    m_sorted.clear();
    m_groups.clear();
    m_byId.clear();
    m_orders.clear();
    // With the room reserved, emplace_back cannot fail on growing the vector, which would leak the
    // raw copy it was about to own.
    m_orders.reserve(copies.size());
    for (COrderInfo* copy : copies) {
        if (copy == nullptr)
            continue;
        m_orders.emplace_back(copy);
        // Each order is prepared before ArrangeOrderGroups sees it, so the arrangement and the
        // rows work on prepared records.
        PrepareWorkingOrder(*copy);
        // If an order number occurs twice, the first order keeps the entry and lookups by number
        // return that one.
        m_byId.try_emplace(copy->cOrderId, copy);
    }
    m_groups = ArrangeOrderGroups(m_orders);
    ClearSortMarker();
    FillOrderGrid(m_groups);
    wait.end();
}

// Puts the plain header text back and forgets the sorted cell. The guard covers the state before
// any sort, when row and column are -1 and must not be cast to unsigned.
void Scr3003Form::ClearSortMarker() {
    if (m_nSortRow >= 0 && m_nSortCol >= 0)
        m_pGrid->SetHeaderText(static_cast<uint32_t>(m_nSortRow), static_cast<uint32_t>(m_nSortCol),
                               WorkingOrderHeaderText(m_nSortRow, m_nSortCol));
    m_nSortRow = -1;
    m_nSortCol = -1;
    m_sortMode = SortMode::Arranged;
}

// Filters the groups and writes them from row 0. The argument has to be m_groups or m_sorted,
// because m_shown keeps pointers into it after the return; a temporary list would leave them
// dangling.
void Scr3003Form::FillOrderGrid(const OrderGroupList& groups) {
    ScopedGridUpdateLock lock(*m_pGrid);
    const std::string newSettleText = m_pNewSettleCombo->currentText().toStdString();
    if (!newSettleText.empty())
        m_filter.isCloseOrder = MasterDataLookup().CodeToStr("新規決済", newSettleText);
    // Selection 1 becomes code "3", 2 becomes "1", and 0 leaves the side unfiltered.
    // m_nSideSelection is set in Search alone, so moving the combo has no effect until then.
    m_filter.buySellType = m_nSideSelection == 1 ? "3" : m_nSideSelection == 2 ? "1" : "";
    m_shown = FilterOrderGroups(groups, m_filter);
    std::size_t records = 0;
    for (const OrderGroup* group : m_shown)
        records += group->members.size();
    // The data count is the orders shown (a filter leaves no empty rows behind them); the grid
    // keeps its initial empty rows below a shorter list.
    m_pGrid->SetDataCount(static_cast<uint32_t>(records), true, true);
    // Example: a group of two orders and then a single one give 3 records. The group takes rows 0
    // to 3 and its joined cells run from first = 0 to row - 1 = 3; the single order takes rows 4
    // and 5 and gets no join.
    int32_t row = 0;
    for (const OrderGroup* group : m_shown) {
        const int32_t first = row;
        bool head = true;
        for (const COrderInfo* order : group->members) {
            SetOrderRow(row, *order, head);
            head = false;
            row += 2;
        }
        if (group->members.size() > 1) {
            for (int32_t col : kGroupJoinedColumns)
                m_pGrid->SetCoveredCells(static_cast<uint32_t>(first), static_cast<uint32_t>(col),
                                         static_cast<uint32_t>(row - 1),
                                         static_cast<uint32_t>(col));
        }
    }
    m_pGrid->RedrawBlockColor();
    // Each fill scrolls back to the top, also one caused by a list event while the user was
    // further down.
    m_pGrid->setTopRow(0);
}

// Writes one order into row and row + 1; row must be the even first row of the pair. Empty texts
// are skipped, so this method does not blank a cell that still holds text.
void Scr3003Form::SetOrderRow(int32_t row, const COrderInfo& order, bool groupHead) {
    const WorkingOrderRow texts = MakeWorkingOrderRow(order, groupHead);
    const auto r1 = static_cast<uint32_t>(row);
    for (int32_t c = 0; c < workingorder::kColumns; ++c) {
        if (!texts.first[c].empty())
            m_pGrid->SetCellValue(r1, static_cast<uint32_t>(c), texts.first[c], false, true, true);
        if (!texts.second[c].empty())
            m_pGrid->SetCellValue(r1 + 1, static_cast<uint32_t>(c), texts.second[c], false, true,
                                  true);
    }
    // Turns a button cell of the first sub-row into a plain one where the order offers no such
    // action. It works in this direction only; nothing here makes a cell a button again.
    const auto plain = [&](int32_t col) {
        m_pGrid->SetCellControl(row, col, platform::grid::kControlStatic);
    };
    if (!texts.historyButton)
        plain(workingorder::kColHistory);
    if (!texts.relayButton)
        plain(workingorder::kColRelay);
    if (!texts.cancelButton)
        plain(workingorder::kColCancel);
    if (!texts.counterpartButton)
        plain(workingorder::kColCounterpart);
    if (!texts.changeButton)
        plain(workingorder::kColChange);
}

void Scr3003Form::OnGridClickedHeader(QWidget* grid, int32_t row, int32_t col) {
    if (grid != m_pGrid)
        return;
    // Has to come before the comparison below, since m_nSortRow and m_nSortCol hold resolved
    // cells. Header cells without a sort key are ignored and leave the present sort as it is.
    ResolveWorkingOrderHeaderCell(row, col);
    OrderSortKey key;
    if (!WorkingOrderSortKey(row, col, key))
        return;
    const bool sameCell = row == m_nSortRow && col == m_nSortCol;
    if (!sameCell && m_nSortRow >= 0)
        m_pGrid->SetHeaderText(static_cast<uint32_t>(m_nSortRow), static_cast<uint32_t>(m_nSortCol),
                               WorkingOrderHeaderText(m_nSortRow, m_nSortCol));
    SortMode mode = SortMode::Ascending;
    if (sameCell) {
        // Repeated clicks on one cell go ascending, descending, arranged and then ascending again.
        // The cell stays remembered in the arranged state, which is why the last case exists. A
        // click on another cell starts at ascending.
        mode = m_sortMode == SortMode::Ascending    ? SortMode::Descending
               : m_sortMode == SortMode::Descending ? SortMode::Arranged
                                                    : SortMode::Ascending;
    }
    const std::string plainText = WorkingOrderHeaderText(row, col);
    if (mode == SortMode::Arranged) {
        m_pGrid->SetHeaderText(static_cast<uint32_t>(row), static_cast<uint32_t>(col), plainText);
        FillOrderGrid(m_groups);
    } else {
        // Sorting works on a copy, so m_groups keeps the arranged order for the third click. The
        // assignment can invalidate what m_shown points to; it must not be read until
        // FillOrderGrid below has replaced it.
        m_sorted = m_groups;
        SortOrderGroups(
            m_sorted, key,
            mode == SortMode::Ascending ? SortDirection::Ascending : SortDirection::Descending);
        m_pGrid->SetHeaderText(static_cast<uint32_t>(row), static_cast<uint32_t>(col),
                               plainText + (mode == SortMode::Ascending ? "△" : "▽"));
        FillOrderGrid(m_sorted);
    }
    m_nSortRow = row;
    m_nSortCol = col;
    m_sortMode = mode;
}

// Takes over the filter row and requests the list. The filter is complete before the request goes
// out, because the refresh that follows reads m_filter. The grid is not redrawn here.
void Scr3003Form::Search() {
    platform::ui::WaitCursorCount wait;
    wait.begin();
    const QVariant pair = m_pPairCombo->currentData(Qt::UserRole);
    // Without a selected entry the data is invalid and the pair filter becomes empty, which means
    // every pair.
    m_filter.currencyPair = pair.isValid() ? pair.toString().toStdString() : std::string();
    m_filter.cOrderId = m_pOrderNoEdit->text().toStdString();
    // Cleared first, so that going back to the blank entry removes an earlier new/settle filter.
    m_filter.isCloseOrder.clear();
    const std::string newSettleText = m_pNewSettleCombo->currentText().toStdString();
    if (!newSettleText.empty())
        m_filter.isCloseOrder = MasterDataLookup().CodeToStr("新規決済", newSettleText);
    // An index of -1, no selection, keeps the side chosen before.
    if (m_pSideCombo->currentIndex() >= 0)
        m_nSideSelection = m_pSideCombo->currentIndex();
    OrderInfoManager()->UserRequestOrderInfo(this);
    wait.end();
}

// The pointer belongs to m_orders and is valid until the next refresh.
COrderInfo* Scr3003Form::FindOrderById(const std::string& cOrderId) const {
    if (cOrderId.empty())
        return nullptr;
    const auto it = m_byId.find(cOrderId);
    return it == m_byId.end() ? nullptr : it->second;
}

COrderInfo* Scr3003Form::OrderOfRow(int32_t row) const {
    if (row < 0)
        return nullptr;
    // Both sub-rows lead to the first, which carries the order number: rows 6 and 7 both give 6.
    // Reading the number from the cell keeps this right under any sort or filter, and the empty
    // filler rows give a blank number and so null.
    const int32_t first = row - row % 2;
    return FindOrderById(m_pGrid->GetCellValue(static_cast<uint32_t>(first),
                                               static_cast<uint32_t>(workingorder::kColOrderNo)));
}

void Scr3003Form::OnGridClickedButtonRowCol(QWidget* grid, int32_t row, int32_t col) {
    if (grid != m_pGrid)
        return;
    COrderInfo* order = OrderOfRow(row);
    if (order == nullptr)
        return;
    switch (col) {
        case workingorder::kColChange:
            // The change and cancel actions get the first sub-row, while OpenContracts gets the
            // clicked row because it places its dialog beside that very cell.
            ChangeOrder(*order, row - row % 2);
            break;
        case workingorder::kColCancel:
            CancelOrder(*order, row - row % 2);
            break;
        case workingorder::kColCounterpart:
            OpenContracts(*order, row, col);
            break;
        case workingorder::kColHistory:
            OpenHistory(*order);
            break;
        case workingorder::kColRelay:
            // A relay number of "-" counts as none, just like an empty one, and opens nothing.
            if (!order->cRelayOrderId.empty() && order->cRelayOrderId != "-") {
                ScopedLinkText relay(*this, kLinkRelayOrderId3003, order->cRelayOrderId);
                OpenScreen("3010", "");
            }
            break;
        default:
            break;
    }
}

void Scr3003Form::OpenContracts(const COrderInfo& order, int32_t row, int32_t col) {
    // The block is shared by the row actions, so it is cleared before filling; otherwise fields
    // from an earlier use would reach the dialog.
    m_linkOrder.Clear();
    m_linkOrder.currencyPair = order.currencyPair;
    m_linkOrder.cOrderId = order.cOrderId;
    // The dialog opens beside the clicked cell: its left edge, its vertical middle, where the
    // cell lies now (after any scroll).
    const std::optional<QPoint> at =
        m_pGrid->CellScreenPoint(static_cast<uint32_t>(row), static_cast<uint32_t>(col));
    // If the grid reports no screen point for the cell, (-1, -1) is passed instead of a position.
    const platform::ui::Point point =
        at ? platform::ui::Point{at->x(), at->y()} : platform::ui::Point{-1, -1};
    ScopedLinkHandOver handOver(*this, kLinkOrderInfo3003, &m_linkOrder);
    OpenDialog("3013", "", kDialogPopup, nullptr, point);
}

void Scr3003Form::OpenHistory(const COrderInfo& order) {
    m_linkOrder.Clear();
    m_linkOrder.currencyPair = order.currencyPair;
    m_linkOrder.cOrderId = order.cOrderId;
    // Declared before the dialog call, so the block is already handed over when the dialog opens.
    ScopedLinkHandOver handOver(*this, kLinkOrderInfo3003, &m_linkOrder);
    OpenDialog("3016", "", kDialogCentredInWorkArea);
}

// Acts on the pair column alone and uses the text of the clicked row itself, so a blank cell does
// nothing. The user's setting can also switch the double-click off.
void Scr3003Form::OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) {
    if (grid != m_pGrid || col != workingorder::kColPair || row < 0)
        return;
    const std::string pair =
        m_pGrid->GetCellValue(static_cast<uint32_t>(row), static_cast<uint32_t>(col));
    CLoginInfoManager* login = LoginInfoManager();
    if (pair.empty() || !login->IsCurrencyDblClickOrderScreen())
        return;
    // A local block is enough here, but it must be declared before handOver: locals are destroyed
    // in reverse order, so the hand-over ends while info still exists.
    CLinkCurrencyInfo info;
    info.firstText = pair;
    ScopedLinkHandOver handOver(*this, kLinkCurrencyInfo3003, &info);
    OpenScreen(std::to_string(login->GetCurrencyDblClickOrderScreen()), kLinkCurrencyInfo3003);
}

// ChangeOrder, CancelOrder, CancelAllOrders and OnCloseDialog: OrderActions.cpp.
