/*
 * Shows a preview of the working-order list, with its filter row and one made-up order, in a theme
 * that need not be the program's current one. CreateForm must succeed first, because it collects
 * the control pointers that the other methods use without a test. OnInitialUpdate then registers
 * the colour entries and fills the grid. Each later ChangeTheme recolours the labels from those
 * entries and the buttons from fixed colour numbers.
 */
#include "pages/ColorForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <iterator>

#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/lists/WorkingOrderListLayout.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

namespace {

using platform::ui::ControlKind;
using platform::ui::DialogItem;

// One cell of the sample order: column, first-row text, second-row text.
struct SampleCell {
    // SetUpGrid casts this to an unsigned column number, so it must not be negative.
    int32_t col;
    const char* first;
    const char* second;
};
// clang-format off
const SampleCell kSampleOrder[] = {
    {workingorder::kColState, "有効", "単一"},
    {workingorder::kColPair, "USD/JPY", ""},
    {workingorder::kColSide, "買", ""},
    {workingorder::kColNewSettle, "新規", ""},
    {workingorder::kColCondition, "指値", ""},
    {workingorder::kColPrice, "110.035", "1"},
    {workingorder::kColTrail, "-", "-"},
    {workingorder::kColTrigger, "-", ""},
    {workingorder::kColExpiry, "無期限", ""},
    {workingorder::kColExecuted, "-", ""},
    {workingorder::kColOrderTime, "2016/11/21/16:06:46", ""},
    {workingorder::kColOrderNo, "1000006508", ""},
    {workingorder::kColCancelFlag, "1", ""},
    {workingorder::kColHistoryFlag, "1", ""},
};
// clang-format on

// The sample order is the grid's only record.
constexpr int32_t kPreviewRecords = 1;

}  // namespace

ColorForm::ColorForm() = default;

ColorForm::~ColorForm() {
    // Called from the destructor, this runs the version known to ColorForm; an override in a
    // derived class would not be reached.
    OnDestroy();
}

platform::ui::DialogTemplate ColorForm::Template() {
    platform::ui::DialogTemplate t;
    t.id = kTemplateId;
    // The list screen's filter row and grid, narrowed to the settings page's width.
    t.cx = 477;
    t.cy = 181;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    using platform::ui::kStyleNone;
    // The strip and the grid keep a margin of 3 all round: 3 + 471 leaves 3 of the width 477, and
    // 38 + 140 leaves 3 of the height 181. A change of form size has to be carried into these
    // items.
    t.items = {
        {kIdStrip, ControlKind::Static, 3, 3, 471, 30, kStyleNone, "", ""},
        {kIdPairCombo, ControlKind::ComboBox, 8, 7, 80, 300, kStyleNone, "", ""},
        {kIdOrderNoLabel, ControlKind::Static, 92, 8, 84, 20, kStyleNone, "注文受付番号", ""},
        {kIdOrderNoEdit, ControlKind::Edit, 178, 5, 80, 22, kStyleNone, "", ""},
        {kIdSideLabel, ControlKind::Static, 262, 8, 36, 20, kStyleNone, "売買", ""},
        {kIdSideCombo, ControlKind::ComboBox, 300, 7, 40, 100, kStyleNone, "", ""},
        {kIdSearch, ControlKind::PushButton, 344, 8, 64, 22, kStyleNone, "検索/更新", ""},
        {kIdCancelAll, ControlKind::PushButton, 410, 8, 64, 22, kStyleNone, "全注文取消", ""},
        {kIdGrid, ControlKind::Custom, 3, 38, 471, 140, kStyleNone, "GRID", ""},
    };
    return t;
}

// Creates the window, then sorts its children into the member pointers by id. It returns false
// when creation fails or when one of the six controls is missing, so true means that all the
// pointers can be used.
bool ColorForm::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    factory.setCreator(kIdGrid,
                       [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    AddCaptionedControls(factory);
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdGrid:
                // The casts in this switch are unchecked, so the factory has to create exactly the
                // named class for each id.
                m_pGrid = static_cast<CKXGrid*>(child);
                break;
            case kIdPairCombo:
                m_pPairCombo = static_cast<QComboBox*>(child);
                break;
            case kIdOrderNoEdit:
                m_pOrderNoEdit = static_cast<QLineEdit*>(child);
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
            default:
                break;
        }
    }
    return m_pGrid && m_pPairCombo && m_pOrderNoEdit && m_pSideCombo && m_pSearch && m_pCancelAll;
}

void ColorForm::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    SetUpControls();
    SetUpGrid();
    // Gives the buttons their images and style at the start, before a theme number is known;
    // ChangeTheme repeats the call with the real one.
    ColourButtons(-1);
}

void ColorForm::SetUpControls() {
    // The last two numbers of each entry repeat the item's x and y from Template, for example 92,
    // 8 for the order number label. Moving an item means changing both tables. ColourLabels later
    // looks up the label entries by id.
    const CColorInfo colors[] = {
        {kIdStrip, 1, -1, 18, 19, 3, 3},         {kIdPairCombo, 0, -1, -1, -1, 8, 7},
        {kIdOrderNoLabel, 1, 29, 18, -1, 92, 8}, {kIdOrderNoEdit, 0, 14, 15, -1, 178, 5},
        {kIdSideLabel, 1, 29, 18, -1, 262, 8},   {kIdSideCombo, 0, -1, -1, -1, 300, 7},
        {kIdSearch, 1, 21, -1, -1, 344, 8},      {kIdCancelAll, 1, 93, -1, -1, 410, 8},
        {kIdGrid, 1, -1, -1, -1, 3, 38},
    };
    const CCtrlManager::CBorderInfo anchor{
        kIdGrid, {1, 0, kEdgeLeft}, {1, 0, kEdgeTop}, {1, 0, kEdgeRight}, {1, 0, kEdgeBottom}};
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, &anchor, 1, true);

    InitCodeCombo(this, m_pPairCombo, true, true);
    m_pOrderNoEdit->setMaxLength(20);
    m_pSideCombo->clear();
    m_pSideCombo->addItems({"", "買", "売"});
    m_pSideCombo->setCurrentIndex(0);
}

// The list layout is set first, then the record count, then the cells. The lock holds back grid
// updates from the record count to the end of the method.
void ColorForm::SetUpGrid() {
    using namespace workingorder;
    m_pGrid->Initialize(0, false, "");
    SetWorkingOrderListLayout(*m_pGrid, kPreviewRecords);
    ScopedGridUpdateLock lock(*m_pGrid);
    // One record, written cell by cell into body rows 0 and 1: the preview needs no order
    // records behind its rows and never looks a row up.
    m_pGrid->SetDataCount(kPreviewRecords, true, true);
    for (const SampleCell& cell : kSampleOrder) {
        const auto col = static_cast<uint32_t>(cell.col);
        m_pGrid->SetCellValue(0, col, cell.first, false, true, true);
        // One order takes two rows. An empty second text is skipped, so row 1 keeps what the
        // layout gave that cell.
        if (*cell.second != '\0')
            m_pGrid->SetCellValue(1, col, cell.second, false, true, true);
    }
    // The sample order has no entry for these two columns; their cells are set to the static kind
    // instead.
    m_pGrid->SetCellControl(0, kColRelay, platform::grid::kControlStatic);
    m_pGrid->SetCellControl(0, kColCounterpart, platform::grid::kControlStatic);
}

// The base class goes first because it tells the labels of the theme, and they then take the
// current theme's colours. ColourLabels has to run afterwards to replace those with the previewed
// ones.
void ColorForm::ChangeTheme(int32_t theme) {
    CKXFormView::ChangeTheme(theme);
    ColourLabels(theme);
    ColourButtons(theme);
}

void ColorForm::ColourLabels(int32_t theme) {
    // The labels take their colours from the program's current theme when told of a theme;
    // the preview shows another one, so it colours them itself from their colour entries.
    const CThemeManager& themes = *ThemeManager();
    for (int32_t id : {kIdStrip, kIdOrderNoLabel, kIdSideLabel}) {
        auto* label = dynamic_cast<CKXStatic*>(platform::ui::ChildWindowById(this, id));
        const CColorInfo* info = GetCtrlManager().GetColorInfo(id);
        // A label without a colour entry is passed over and keeps its colours.
        if (label == nullptr || info == nullptr)
            continue;
        // An entry without a border colour uses its background for the border. The two text labels
        // have 18 and -1, so their border becomes 18 and does not stand out; the strip has 18 and
        // 19 and keeps 19.
        const int32_t border = info->nColor3 == -1 ? info->nColor2 : info->nColor3;
        label->SetColor(themes.GetColor(info->nColor1, theme),
                        themes.GetColor(info->nColor2, theme), themes.GetColor(border, theme));
        label->update();
    }
}

// The theme number goes with each colour index, so that the colours come from the previewed theme.
// Both button pointers must have been set by CreateForm.
void ColorForm::ColourButtons(int32_t theme) {
    m_pSearch->SetFlatStyle(CKXButton::kNoBorder);
    m_pSearch->SetImageFile(100, 101, -1, -1);
    m_pSearch->SetColorIndex(21, -1, theme);
    m_pSearch->SetTextHotColorIndex(23, theme);
    m_pSearch->SetRadioSelectedColorIndex(23, theme);
    m_pCancelAll->SetFlatStyle(CKXButton::kNoBorder);
    m_pCancelAll->SetImageFile(109, 110, -1, -1);
    m_pCancelAll->SetTextHotColorIndex(93, theme);
    m_pSearch->update();
    m_pCancelAll->update();
}
