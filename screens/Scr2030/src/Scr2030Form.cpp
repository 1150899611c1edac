/*
 * Shows a netting request, buy units set against sell units, in a grid where the user sets a
 * quantity per unit, and trims the request to what was chosen. CreateForm() must have returned
 * true before OnInitialUpdate(), which takes the link items, sets up the grid and fills it. Until
 * the register button is pressed the grid cells hold the working state; OnClickRegister() then
 * checks them through CheckQuantities() and writes them back to the netting. FromList() separates
 * two ways of working: quantities typed against one new unit in row 0, or rows picked by check box
 * on both sides.
 */
#include "Scr2030Form.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "KXBizManager/checks/OrderInputChecks.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/PositionSettlement.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/kit/DialogLinkItems.h"
#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

KX_SCREEN_LIBRARY(Scr2030, Scr2030Form)

namespace {

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;

constexpr const char* kLinkOrigin = "POSITIONNETTING_POSLIST_QUICK";
constexpr const char* kLinkLayout2030 = "POSITIONNETTING_REGISTER_ACCEPT";
constexpr const char* kLinkNetting = "LINK_POSITION_NETTING";
// Cell control for places that take no input: check cells and quantity cells get it when they are
// closed or have no unit behind them.
constexpr uint16_t kStaticCell = 52513;
// Open quantity cells keep this white ground and black text in every theme; ChangeTheme() sets
// them again.
constexpr platform::ui::ColorRef kInputBack = 0xFFFFFF;
constexpr platform::ui::ColorRef kInputText = 0x000000;
constexpr int32_t kPositionListScreen = 3004;

// An empty or non-numeric cell reads as 0, which the checks treat as no quantity. atoi stops at
// the first character that is not a digit, so "1,200" would give 1: cell values must come without
// separators.
int32_t Number2030(const std::string& text) {
    return std::atoi(text.c_str());
}

}  // namespace

Scr2030Form::Scr2030Form() = default;
Scr2030Form::~Scr2030Form() = default;

// The message text given here is replaced in both layouts by OnInitialUpdate(), while the captions
// of the buttons stay for the confirmation.
platform::ui::DialogTemplate Scr2030Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = kScreenNo;
    t.cx = 510;
    t.cy = 277;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    t.items = {
        TemplateItem(kIdMessage, ControlKind::Static, 3, 2, 392, 24,
                     "下記の注文内容を確認の上、取消ボタンを押してください。 "),
        TemplateItem(kIdGrid, ControlKind::Custom, 3, 26, 504, 210, "GRID"),
        TemplateItem(kIdRegister, ControlKind::PushButton, 176, 244, 80, 24, "登録"),
        TemplateItem(kIdPositionList, ControlKind::PushButton, 261, 244, 80, 24, "建玉一覧へ"),
        TemplateItem(kIdSelectAll, ControlKind::PushButton, 6, 244, 80, 24, "全選択"),
        TemplateItem(kIdDeselectAll, ControlKind::PushButton, 91, 244, 80, 24, "全解除"),
    };
    return t;
}

bool Scr2030Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    factory.setKindCreator(ControlKind::Static, [](QWidget* p, const DialogItem& item) {
        auto* label = new CKXStatic(p);
        label->SetWindowText(item.text);
        return static_cast<QWidget*>(label);
    });
    factory.setKindCreator(ControlKind::PushButton, [](QWidget* p, const DialogItem& item) {
        auto* button = new CKXButton(p);
        button->SetWindowText(item.text);
        return static_cast<QWidget*>(button);
    });
    // The grid is a Custom item of the template, so its creator is registered by control id rather
    // than by kind.
    factory.setCreator(kIdGrid,
                       [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdMessage:
                m_pMessage = dynamic_cast<CKXStatic*>(child);
                break;
            case kIdGrid:
                m_pGrid = dynamic_cast<CKXGrid*>(child);
                break;
            case kIdRegister:
                m_pRegister = dynamic_cast<CKXButton*>(child);
                break;
            case kIdPositionList:
                m_pPositionList = dynamic_cast<CKXButton*>(child);
                break;
            case kIdSelectAll:
                m_pSelectAll = dynamic_cast<CKXButton*>(child);
                break;
            case kIdDeselectAll:
                m_pDeselectAll = dynamic_cast<CKXButton*>(child);
                break;
            default:
                break;
        }
    }
    // A control that was not found, or whose cast failed, ends the creation here, so the
    // connections below and the later methods can use all six pointers untested.
    if (!m_pMessage || !m_pGrid || !m_pRegister || !m_pPositionList || !m_pSelectAll ||
        !m_pDeselectAll)
        return false;
    QObject::connect(m_pRegister, &QAbstractButton::clicked, this, [this] { OnClickRegister(); });
    QObject::connect(m_pPositionList, &QAbstractButton::clicked, this,
                     [this] { OnApply(1, kPositionListScreen); });
    QObject::connect(m_pSelectAll, &QAbstractButton::clicked, this,
                     [this] { OnClickSelectAll(true); });
    QObject::connect(m_pDeselectAll, &QAbstractButton::clicked, this,
                     [this] { OnClickSelectAll(false); });
    return true;
}

// Gives null for an id that is not one of the four buttons, and for all of them until CreateForm()
// has found the controls.
CKXButton* Scr2030Form::Button(int32_t id) const {
    switch (id) {
        case kIdRegister:
            return m_pRegister;
        case kIdPositionList:
            return m_pPositionList;
        case kIdSelectAll:
            return m_pSelectAll;
        case kIdDeselectAll:
            return m_pDeselectAll;
        default:
            return nullptr;
    }
}

void Scr2030Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    for (CKXButton* button : {m_pRegister, m_pPositionList, m_pSelectAll, m_pDeselectAll})
        ApplyDialogButtonLook(*button);

    DialogLinkItems items(*this);
    m_strLayout = items.Text(kLinkLayout2030);
    // Any text other than "1", an empty one included, means the receipt. This is settled first
    // because the colour and border tables below differ by layout.
    const bool receipt = m_strLayout != "1";
    // Builds the border rule of a control whose top refers to another control. The calls below
    // pass kIdGrid, so the buttons follow the grid and not the form.
    const auto anchored = [](int32_t id, int32_t topReference, int32_t topEdge) {
        CCtrlManager::CBorderInfo rule{};
        rule.nCtrlID = id;
        rule.left = {1, 0, 1};
        rule.top = {1, topReference, topEdge};
        rule.right = {3, 0, 3};
        rule.bottom = {4, 0, 4};
        return rule;
    };
    CCtrlManager::CBorderInfo gridRule{};
    gridRule.nCtrlID = kIdGrid;
    gridRule.left = {1, 0, 1};
    gridRule.top = {1, 0, 2};
    gridRule.right = {1, 0, 3};
    gridRule.bottom = {1, 0, 4};
    if (receipt) {
        // The receipt hides the two select buttons, so the register and position-list buttons get
        // their places at 6 and 91 instead of 176 and 261.
        const CColorInfo colors[] = {
            {kIdMessage, 1, 16, 11, -1, 3, 2},
            {kIdGrid, 1, -1, -1, -1, 3, 26},
            {kIdRegister, 1, 21, -1, -1, 6, 245},
            {kIdPositionList, 1, 21, -1, -1, 91, 245},
        };
        const CCtrlManager::CBorderInfo rules[] = {gridRule, anchored(kIdRegister, kIdGrid, 4),
                                                   anchored(kIdPositionList, kIdGrid, 4)};
        SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, rules,
                       static_cast<int32_t>(std::size(rules)), true);
    } else {
        const CColorInfo colors[] = {
            {kIdMessage, 1, 16, 11, -1, 3, 2},      {kIdGrid, 1, -1, -1, -1, 3, 26},
            {kIdSelectAll, 1, 21, -1, -1, 6, 245},  {kIdDeselectAll, 1, 21, -1, -1, 91, 245},
            {kIdRegister, 1, 21, -1, -1, 176, 245}, {kIdPositionList, 1, 21, -1, -1, 261, 245},
        };
        const CCtrlManager::CBorderInfo rules[] = {
            gridRule, anchored(kIdSelectAll, kIdGrid, 4), anchored(kIdDeselectAll, kIdGrid, 4),
            anchored(kIdRegister, kIdGrid, 4), anchored(kIdPositionList, kIdGrid, 4)};
        SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, rules,
                       static_cast<int32_t>(std::size(rules)), true);
    }

    m_strOrigin = items.Text(kLinkOrigin);
    // May be null: Fill() then shows closed rows only, and OnClickRegister() stops at its test for
    // no chosen unit. It has to be read before Fill() runs.
    m_pNetting = items.Pointer<CPositionNetting>(kLinkNetting);
    SetUpGrid();
    Fill();

    if (receipt) {
        m_pMessage->SetWindowText("下記の内容で注文を受け付けました。 ");
        m_pRegister->SetWindowText("約定履歴へ");
        m_pSelectAll->hide();
        m_pDeselectAll->hide();
    } else {
        m_pMessage->SetWindowText("下記の申請内容が正しければ、登録ボタンを押してください。");
    }
    // The label spans the grid's columns (the row-header column is hidden).
    int32_t width = 0;
    for (uint32_t col = 0; col < 7; ++col)
        width += m_pGrid->core().colWidth(static_cast<int32_t>(col) + 1);
    m_pMessage->resize(width, m_pMessage->height());
    // OnClickSelectAll() does not test FromList() itself. Disabling its buttons keeps it from
    // overwriting "新規" and "決済" in the check column with "1" or "0".
    if (FromList()) {
        m_pSelectAll->setEnabled(false);
        m_pDeselectAll->setEnabled(false);
    }
}

void Scr2030Form::SetUpGrid() {
    CKXGrid& grid = *m_pGrid;
    grid.Initialize(0, false, "");
    // One entry per grid column, in column order. The kCol constants and the plain indexes 2 and 4
    // address the same columns, so moving an entry means changing them too.
    struct Column {
        const char* top;
        const char* bottom;
        int width;
        int align;
    };
    // The date-time column holds "yyyy/mm/dd hh:mm:ss" whole in the substituted UI face, which
    // runs wider than the face the grid was laid out for; the amounts give the room up.
    static const Column kColumns[] = {
        {"選択", "", 35, 1},     {"商品", "", 58, 1},     {"申請内容", "約定成立日時", 140, 1},
        {"", "売買", 38, 1},     {"", "評価損益", 70, 2}, {"", "申請可能数量", 78, 2},
        {"", "申請数量", 60, 2},
    };
    tagGridHeaderInfo& header = grid.SetGridHeaderInfo(2, 7);
    for (uint32_t c = 0; c < 7; ++c) {
        for (uint32_t r = 0; r < 2; ++r) {
            tagGridHeaderCellInfo& cell = header.ppCells[r][c];
            cell.szTitle = r == 0 ? kColumns[c].top : kColumns[c].bottom;
            cell.nWidth = kColumns[c].width;
            cell.nHorzAlign = 1;
        }
    }
    // The cover counts name the further cells taken in: one more row makes "選択" and "商品" two rows
    // high, and four more columns stretch "申請内容" from column 2 to column 6.
    for (uint32_t c : {0u, 1u}) {
        header.ppCells[0][c].bCover = true;
        header.ppCells[0][c].nCoverRows = 1;
    }
    header.ppCells[0][2].bCover = true;
    header.ppCells[0][2].nCoverCols = 4;
    grid.ApplyGridHeaderInfo(false);

    tagGridStyleInfo& style = grid.GetGridStyleInfo(true);
    style.nInitRows = kMinimumRows;
    // Sorting must stay off: OnClickRegister() pairs rows with units by their order within each
    // side, so a reordered grid would put quantities on the wrong units.
    style.bSort = false;
    grid.ApplyGridStyleInfo();

    tagGridBodyInfo& body = grid.SetGridBodyInfo(1, 7);
    for (uint32_t c = 0; c < 7; ++c) {
        tagGridBaseCellInfo& cell = body.ppCells[0][c];
        cell.nWidth = kColumns[c].width;
        cell.nHorzAlign = kColumns[c].align;
    }
    body.ppCells[0][kColCheck].wControl = kControlCheckBox;
    // The cell is coloured by its own text: "買" takes the first list colour, 181, and "売" the
    // second, 182.
    tagGridBaseCellInfo& side = body.ppCells[0][kColSide];
    side.nColorKind = 1;
    side.nCompareMode = 3;
    side.nCompareCol = static_cast<int>(kColSide);
    side.nRefCol = -1;
    side.szValueList = "買|売";
    side.nListColors[0] = 181;
    side.nListColors[1] = 182;
    // Coloured by its own value: a loss takes 186, while zero and a gain share 187.
    tagGridBaseCellInfo& profit = body.ppCells[0][4];
    profit.bFormat = true;
    profit.bComma = true;
    profit.nColorKind = 1;
    profit.nCompareMode = 1;
    profit.nCompareCol = 4;
    profit.nRefCol = -1;
    profit.nUpColor = 187;
    profit.nZeroColor = 187;
    profit.nDownColor = 186;
    tagGridBaseCellInfo& available = body.ppCells[0][kColAvailable];
    available.bFormat = true;
    available.bComma = true;
    tagGridBaseCellInfo& quantity = body.ppCells[0][kColQuantity];
    quantity.wControl = kControlBorderEdit;
    // Five characters keep a typed quantity at 99999 or less, so the int32_t sums over the rows
    // stay far from overflowing.
    quantity.wMaxLength = 5;
    quantity.nInputKind = 1;
    grid.ApplyGridBodyInfo(0, -1, false);
    grid.SetSelectionNone();
}

void Scr2030Form::Fill() {
    CKXGrid& grid = *m_pGrid;
    ScopedGridUpdateLock hold(grid);
    uint32_t row = 0;
    if (m_pNetting != nullptr) {
        const std::size_t total = m_pNetting->buyUnits.size() + m_pNetting->sellUnits.size();
        // The grid already starts with kMinimumRows rows, so the count is raised only for more
        // units than that; fewer leave blank rows, closed at the end.
        if (total > static_cast<std::size_t>(kMinimumRows))
            grid.SetDataCount(static_cast<uint32_t>(total));
        const bool buysFirst = NettingBuyUnitsFirst(*m_pNetting);
        const CPositionNetting::UnitList& first =
            buysFirst ? m_pNetting->buyUnits : m_pNetting->sellUnits;
        const CPositionNetting::UnitList& second =
            buysFirst ? m_pNetting->sellUnits : m_pNetting->buyUnits;
        // From the list these are the new units: their quantity cell stays closed because the
        // total of the settling rows is written into row 0. The loops over the settling rows start
        // at row 1, so they count on exactly one unit here.
        for (const auto& unit : first) {
            FillRow(row, *unit);
            if (FromList()) {
                grid.SetCellValue(row, kColCheck, "新規");
                grid.SetCellControl(static_cast<int>(row), kColCheck, kStaticCell);
                grid.SetCellControl(static_cast<int>(row), kColQuantity, kStaticCell);
            } else {
                grid.SetCellValue(row, kColCheck, "1");
                OpenQuantity(row);
            }
            ++row;
        }
        // The units of the other side can take a quantity in both ways of working; from the list a
        // label replaces the check box, and the typed quantity alone decides whether the unit
        // takes part.
        for (const auto& unit : second) {
            FillRow(row, *unit);
            OpenQuantity(row);
            if (FromList()) {
                grid.SetCellValue(row, kColCheck, "決済");
                grid.SetCellControl(static_cast<int>(row), kColCheck, kStaticCell);
            } else {
                grid.SetCellValue(row, kColCheck, "1");
            }
            ++row;
        }
    }
    // Rows without a unit would otherwise offer the check box and edit field that SetUpGrid()
    // gives to the whole column.
    for (; row < static_cast<uint32_t>(kMinimumRows); ++row) {
        grid.SetCellControl(static_cast<int>(row), kColCheck, kStaticCell);
        grid.SetCellControl(static_cast<int>(row), kColQuantity, kStaticCell);
    }
}

// Leaves the quantity cell empty for the user. The currency pair must not be empty, because
// DataRows() takes the first row without one as the end of the data.
void Scr2030Form::FillRow(uint32_t row, const CPositionNettingUnit& unit) {
    CKXGrid& grid = *m_pGrid;
    grid.SetCellValue(row, kColPair, unit.currencyPair);
    grid.SetCellValue(row, 2, unit.executionDateTime);
    // This text is more than display: CheckQuantities() and OnClickRegister() read it back and
    // compare it with "買" to tell the two sides apart.
    grid.SetCellValue(row, kColSide, MasterManager()->GetCodeToStr("売買", unit.buySellType));
    grid.SetCellValue(row, 4, std::to_string(unit.baseSpotPl));
    grid.SetCellValue(row, kColAvailable, std::to_string(unit.possibleOrderAmount));
}

// Gives the open quantity cells their input colours again after the base class has changed the
// theme. OpenQuantity() does not touch the cell's value, so typed quantities survive. The grid is
// tested because a theme change can come before CreateForm().
void Scr2030Form::ChangeTheme(int32_t theme) {
    CKXFormView::ChangeTheme(theme);
    if (m_pGrid == nullptr)
        return;
    ScopedGridUpdateLock hold(*m_pGrid);
    for (std::size_t row = 0; row < m_openRows.size(); ++row) {
        if (m_openRows[row])
            OpenQuantity(static_cast<uint32_t>(row));
    }
}

// m_openRows grows on demand: opening row 3 first makes it four entries long, with rows 0 to 2
// marked closed. ChangeTheme() relies on these marks.
void Scr2030Form::OpenQuantity(uint32_t row) {
    if (m_openRows.size() <= row)
        m_openRows.resize(row + 1, false);
    m_openRows[row] = true;
    m_pGrid->SetCellControl(static_cast<int>(row), kColQuantity, kControlBorderEdit);
    m_pGrid->SetCellBackColor(row, kColQuantity, row, kColQuantity, kInputBack);
    m_pGrid->SetCellTextColor(row, kColQuantity, row, kColQuantity, kInputText);
}

void Scr2030Form::CloseQuantity(uint32_t row) {
    if (row < m_openRows.size())
        m_openRows[row] = false;
    // The value has to go as well: CheckQuantities() compares the quantity of every row with its
    // available amount before it looks at the check box.
    m_pGrid->SetCellValue(row, kColQuantity, "");
    m_pGrid->SetCellControl(static_cast<int>(row), kColQuantity, kStaticCell);
    // The row takes the grid's row colours again.
    m_pGrid->RedrawBlockColor();
}

// Counts the rows from the top up to the first one without a currency pair, which leaves out the
// blank rows that fill the grid up to kMinimumRows.
int32_t Scr2030Form::DataRows() const {
    int32_t rows = 0;
    const int body = m_pGrid->GetBodyRows();
    while (rows < body && !m_pGrid->GetCellValue(static_cast<uint32_t>(rows), kColPair).empty())
        ++rows;
    return rows;
}

// The clicked row is not needed: every data row is brought in line with its check box. Rows that
// were already open keep their typed quantity, and closed ones are merely emptied again.
void Scr2030Form::OnGridClickedButtonRowCol(QWidget* grid, int32_t /*row*/, int32_t col) {
    if (grid != m_pGrid || col != static_cast<int32_t>(kColCheck) || FromList())
        return;
    ScopedGridUpdateLock hold(*m_pGrid);
    const int32_t rows = DataRows();
    for (int32_t r = 0; r < rows; ++r) {
        const auto row = static_cast<uint32_t>(r);
        if (m_pGrid->GetCellValue(row, kColCheck) == "1")
            OpenQuantity(row);
        else
            CloseQuantity(row);
    }
}

void Scr2030Form::OnClickSelectAll(bool select) {
    {
        // Held in an inner block so that the lock is released before update() asks for the
        // repaint.
        ScopedGridUpdateLock hold(*m_pGrid);
        const int32_t rows = DataRows();
        for (int32_t r = 0; r < rows; ++r) {
            const auto row = static_cast<uint32_t>(r);
            m_pGrid->SetCellValue(row, kColCheck, select ? "1" : "0");
            if (select)
                OpenQuantity(row);
            else
                CloseQuantity(row);
        }
    }
    m_pGrid->update();
}

// From the list, cuts each settling quantity down to what is available and writes the total into
// row 0. With 5 and 3 available and 7 and 2 typed, the 7 is reported and becomes 5, and row 0
// shows 5 + 2 = 7. If no quantity is typed, row 0 keeps its text.
void Scr2030Form::OnGridEditKillFocus(QWidget* grid) {
    if (grid != m_pGrid || !FromList())
        return;
    const int32_t rows = DataRows();
    int32_t sum = 0;
    bool any = false;
    for (int32_t r = 1; r < rows; ++r) {
        const auto row = static_cast<uint32_t>(r);
        const std::string requested = m_pGrid->GetCellValue(row, kColQuantity);
        if (requested.empty())
            continue;
        int32_t quantity = Number2030(requested);
        const int32_t available = Number2030(m_pGrid->GetCellValue(row, kColAvailable));
        if (available < quantity) {
            ShowCode("7094");
            quantity = available;
            m_pGrid->SetCellValue(row, kColQuantity, std::to_string(available));
        }
        sum += quantity;
        any = true;
    }
    if (any)
        m_pGrid->SetCellValue(0, kColQuantity, std::to_string(sum));
}

// Reports the row and puts its available amount in place of the refused quantity, so the user sees
// the corrected value before pressing register again.
void Scr2030Form::RefuseQuantity(uint32_t row, bool select) {
    ShowCode("7094");
    if (select) {
        m_pGrid->core().clearSelection();
        // The selection counts rows from the top of the grid, header included: with two header
        // rows, data row 0 is row 2.
        m_pGrid->SetSelectionRow(static_cast<int>(row) + m_pGrid->GetHeaderRows());
    }
    m_pGrid->SetCellValue(row, kColQuantity, m_pGrid->GetCellValue(row, kColAvailable));
}

// Stops at the first row that asks for more than it has available, corrects it through
// RefuseQuantity() and returns false. True means that the quantities fit the rows; whether both
// sides match is left to OnClickRegister().
bool Scr2030Form::CheckQuantities() {
    const int32_t rows = DataRows();
    if (FromList()) {
        int32_t sum = 0;
        bool any = false;
        for (int32_t r = 1; r < rows; ++r) {
            const auto row = static_cast<uint32_t>(r);
            const std::string requested = m_pGrid->GetCellValue(row, kColQuantity);
            if (requested.empty())
                continue;
            if (Number2030(m_pGrid->GetCellValue(row, kColAvailable)) < Number2030(requested)) {
                RefuseQuantity(row, true);
                return false;
            }
            sum += Number2030(requested);
            any = true;
        }
        // Works the total out again, so that row 0 is current when OnClickRegister() reads it as
        // the quantity of the whole request.
        if (any)
            m_pGrid->SetCellValue(0, kColQuantity, std::to_string(sum));
        return true;
    }
    int32_t buyRequested = 0;
    int32_t sellRequested = 0;
    int32_t buyRows = 0;
    int32_t sellRows = 0;
    int32_t buyRow = -1;
    int32_t sellRow = -1;
    for (int32_t r = 0; r < rows; ++r) {
        const auto row = static_cast<uint32_t>(r);
        const int32_t requested = Number2030(m_pGrid->GetCellValue(row, kColQuantity));
        if (Number2030(m_pGrid->GetCellValue(row, kColAvailable)) < requested) {
            RefuseQuantity(row, true);
            return false;
        }
        if (m_pGrid->GetCellValue(row, kColCheck) != "1")
            continue;
        if (m_pGrid->GetCellValue(row, kColSide) == "買") {
            buyRequested += requested;
            ++buyRows;
            buyRow = r;
        } else {
            sellRequested += requested;
            ++sellRows;
            sellRow = r;
        }
    }
    // When exactly one row is ticked on one side and not exactly one on the other, that single row
    // has to cover the whole other side. One buy with 5 available against sells of 2, 2 and 2 is
    // refused, because 5 < 6. One against one leaves single at -1, as unequal totals are refused
    // later.
    int32_t single = -1;
    int32_t covered = 0;
    if (buyRows == 1 && sellRows != 1) {
        single = buyRow;
        covered = sellRequested;
    } else if (buyRows != 1 && sellRows == 1) {
        single = sellRow;
        covered = buyRequested;
    }
    if (single >= 0 &&
        Number2030(m_pGrid->GetCellValue(static_cast<uint32_t>(single), kColAvailable)) < covered) {
        RefuseQuantity(static_cast<uint32_t>(single), true);
        return false;
    }
    return true;
}

// Runs in three stages: check the cells, copy them into the units while adding up both sides, then
// refuse or trim the netting and end the dialog. In the receipt it ends the dialog at once and
// changes nothing.
void Scr2030Form::OnClickRegister() {
    if (IsReceipt()) {
        OnOK();
        return;
    }
    if (!CheckQuantities())
        return;
    std::string quantityText = FromList() ? m_pGrid->GetCellValue(0, kColQuantity) : std::string();
    int32_t buyCount = 0;
    int32_t sellCount = 0;
    int32_t buyAvailable = 0;
    int32_t sellAvailable = 0;
    int32_t buyRequested = 0;
    int32_t sellRequested = 0;
    std::vector<CPositionNettingUnit*> keptBuys;
    std::vector<CPositionNettingUnit*> keptSells;
    if (m_pNetting != nullptr) {
        // Each side has its own counter, so the n-th "買" row belongs to buyUnits[n] whichever side
        // is listed first. Rows "買", "売", "売" take buyUnits[0], sellUnits[0] and sellUnits[1]. The
        // counter must advance for rows that are not chosen too.
        std::size_t nextBuy = 0;
        std::size_t nextSell = 0;
        const int32_t rows = DataRows();
        for (int32_t r = 0; r < rows; ++r) {
            const auto row = static_cast<uint32_t>(r);
            const bool buyRow = m_pGrid->GetCellValue(row, kColSide) == "買";
            CPositionNetting::UnitList& list =
                buyRow ? m_pNetting->buyUnits : m_pNetting->sellUnits;
            std::size_t& next = buyRow ? nextBuy : nextSell;
            if (next >= list.size())
                continue;
            CPositionNettingUnit& unit = *list[next++];
            const std::string requested = m_pGrid->GetCellValue(row, kColQuantity);
            // From the list the check column holds a label and never "1", so row 0 always takes
            // part and the others do when their quantity is not 0.
            const bool chosen = m_pGrid->GetCellValue(row, kColCheck) == "1" ||
                                (FromList() && (r == 0 || Number2030(requested) != 0));
            if (!chosen) {
                unit.unitText.clear();
                continue;
            }
            // Written before the refusals below. That does no harm on a new attempt, since each
            // pass sets or clears the text of every listed unit again.
            unit.unitText = requested;
            (buyRow ? buyRequested : sellRequested) += Number2030(requested);
            // A ticked unit without a quantity still counts in the number of units and the
            // available total, but is dropped from the request.
            const bool keep = Number2030(requested) != 0;
            if (unit.buySellType == "3") {
                ++buyCount;
                buyAvailable += unit.possibleOrderAmount;
                if (keep)
                    keptBuys.push_back(&unit);
            } else {
                ++sellCount;
                sellAvailable += unit.possibleOrderAmount;
                if (keep)
                    keptSells.push_back(&unit);
            }
        }
    }
    // A null netting ends here too, as both counts are still 0; the code below can therefore use
    // m_pNetting untested.
    if (buyCount == 0 && sellCount == 0) {
        ShowCode("7091");
        return;
    }
    // At least one side must be a single unit: one against three passes, two against two does not.
    if (buyCount > 1 && sellCount > 1) {
        ShowCode("7089");
        return;
    }
    // The single unit must have enough available for the other side's total: buys of 3 and 4
    // against one sell with 6 available are refused, because 6 < 7.
    if ((buyCount > 1 && sellCount == 1 && sellAvailable < buyRequested) ||
        (buyCount == 1 && sellCount > 1 && buyAvailable < sellRequested)) {
        ShowCode("7090");
        return;
    }
    // Rows picked by check box need a quantity on both sides and equal totals. From the list this
    // is not tested, because row 0 already holds the sum of the others.
    if (!FromList()) {
        if (buyRequested == 0 || sellRequested == 0) {
            ShowCode("7095");
            return;
        }
        if (buyRequested != sellRequested) {
            ShowCode("7092");
            return;
        }
        // Both totals agree by now, so either one is the quantity of the request.
        if (buyCount == 1 || sellCount == 1)
            quantityText = std::to_string(buyRequested);
    }
    const int32_t quantity = Number2030(quantityText);
    if (quantity == 0) {
        ShowCode("7095");
        return;
    }
    // An empty text means that the quantity is accepted; otherwise it is the message to show.
    if (const std::string refusal = CheckQtyValueN("申請数量", quantity); !refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    // The request keeps only the units with a quantity, in row order; the others are freed.
    const auto rebuild = [](CPositionNetting::UnitList& list,
                            const std::vector<CPositionNettingUnit*>& kept) {
        CPositionNetting::UnitList rebuilt;
        // Moving a holder leaves the unit itself in place, so the collected pointers stay valid.
        // The slot it leaves can no longer match a later search.
        for (CPositionNettingUnit* unit : kept) {
            const auto at = std::find_if(list.begin(), list.end(),
                                         [unit](const auto& held) { return held.get() == unit; });
            if (at != list.end())
                rebuilt.push_back(std::move(*at));
        }
        list = std::move(rebuilt);
    };
    // Must wait until nothing can be refused any more: afterwards the lists no longer line up with
    // the grid rows, and another pass would pair rows with the wrong units.
    rebuild(m_pNetting->buyUnits, keptBuys);
    rebuild(m_pNetting->sellUnits, keptSells);
    // These totals add up the available amounts of the chosen units, not the requested ones: a
    // sell with 5 available and 2 requested adds 5.
    m_pNetting->buyNettingTotal = buyAvailable;
    m_pNetting->sellNettingTotal = sellAvailable;
    OnOK();
}

// The form itself owns the message box when it has no parent window.
void Scr2030Form::ShowMessage(const std::string& text) {
    KXMessageBox(GetParentWnd() ? GetParentWnd() : this, text, std::string(),
                 platform::ui::kMessageBoxOk);
}

void Scr2030Form::ShowCode(const char* code) {
    ShowMessage(MasterManager()->GetErrorMessage(code));
}
