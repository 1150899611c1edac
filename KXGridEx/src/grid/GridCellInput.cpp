/*
 * Mouse events arrive as grid cells and leave as repaints, stored values and messages posted to
 * the parent window. A press records what it started (column anchor, held bitmap button, clicked
 * row), a drag extends the column selection from that anchor, and release or CancelMode ends it;
 * OnCellClicked separately carries out the click, choosing by the cell's control. Rows numbered
 * less than headerRows are headers, and grid column 1 is the first described column, so messages
 * and description lookups use column - 1. Where readOnly is tested, a style that leaves it unset
 * counts as read-only.
 */
#include "GridCellInput.h"

#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

#include "KXGridEx/grid/CKXGrid.h"
#include "cells/GridCellControls.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuModel.h"
#include "platform/ui/PainterContext.h"

using platform::grid::CellStyle;
using platform::grid::GridRange;
using platform::grid::Rect;

namespace {

// A row and a column packed as the low and high 16-bit words of a message parameter.
platform::WParam MakeLong(int32_t low, int32_t high) {
    // The masks keep a negative number from spilling into the other word. Row 2 and column 1 give
    // 0x00010002; column -1, which a hit on grid column 0 produces, becomes 0xFFFF in the high
    // word. Numbers above 65535 lose their upper bits, so row 65536 arrives as 0.
    return (static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16);
}

// The activation flags that let a click start editing.
constexpr uint32_t kActivateOnAnyClick =
    kActivateOnClickInText | kActivateOnClick | kActivateOnCurrentCellClick;

}  // namespace

GridCellInput::GridCellInput(CKXGrid& grid) : grid_(grid) {}

// A button spread over a merged range is styled, held and reported through one cell, so callers
// pass a hit through here before they compose the button's style or store it as pressed.
platform::grid::CellHit GridCellInput::CoveringCell(const platform::grid::CellHit& hit) const {
    if (const auto covering = grid_.core().coveredCells(hit.row, hit.col)) {
        return {covering->top, covering->left};
    }
    return hit;
}

void GridCellInput::OnLButtonDown(const platform::grid::CellHit& hit, QPoint point) {
    if (!hit.onCell()) {
        return;
    }
    auto& core = grid_.core();
    const auto self = static_cast<platform::LParam>(grid_.handle());
    if (hit.row < grid_.m_desc.headerRows && grid_.IsList()) {
        // A header press selects its whole column when the style asks for column selection.
        if (grid_.m_desc.style.nColSelect != 0 && grid_.m_bRowSelection) {
            // The anchor is the end that stays fixed while OnLButtonDrag moves the other one. The
            // selection starts at headerRows, which leaves the header out, and ends at rowCount(),
            // the index of the last row.
            colSelecting_ = true;
            colSelectAnchor_ = hit.col;
            core.clearSelection();
            core.addSelection({grid_.m_desc.headerRows, hit.col, core.rowCount(), hit.col});
            grid_.redraw();
        }
        // Posted whether or not a column selection began. The row goes out as it is, while body
        // messages subtract headerRows first. Returning here leaves the current cell and the last
        // clicked row as they were.
        grid_.PostToParent(kGridClickedHeaderMessage, MakeLong(hit.row, hit.col - 1), self);
        return;
    }
    grid_.PostToParent(kGridClickedSelectMessage,
                       MakeLong(hit.row - grid_.m_desc.headerRows, hit.col - 1), self);
    // The old cell is kept long enough to repaint it, since its look can depend on being the
    // current cell. Pressing the same cell again needs no such repaint.
    const platform::grid::CellHit previous = currentCell_;
    currentCell_ = hit;
    if (previous.onCell() && (previous.row != hit.row || previous.col != hit.col)) {
        grid_.redrawRange(GridRange::cell(previous.row, previous.col));
    }
    // A button cell covering several rows is pressed anywhere on its picture, as one cell.
    const platform::grid::CellHit button = CoveringCell(hit);
    const CellStyle style = grid_.composeStyle(core, button.row, button.col);
    if (style.control.value_or(platform::grid::kControlStatic) == kControlBitmapButton &&
        InBitmapButtonImage(button.row, button.col, point)) {
        // The covering cell is stored, not the cell hit, so PressedButton() and the repaint on
        // release name the cell that carries the picture. A press beside the picture holds nothing
        // down.
        buttonPressed_ = button;
        grid_.redrawRange(GridRange::cell(button.row, button.col));
    }
    // Columns to the right of the described body select no record: with nCols at 5, grid column 5
    // selects and column 6 does not. The row is remembered because OnLButtonUp selects it again.
    if (grid_.m_bRowSelection && hit.col <= static_cast<int32_t>(grid_.m_desc.body.nCols)) {
        lastClickedRow_ = hit.row;
        grid_.SetSelectionRow(hit.row);
    }
}

void GridCellInput::OnLButtonUp(const platform::grid::CellHit& hit, QPoint) {
    if (buttonPressed_.onCell()) {
        // The repaint must come before the reset, which wipes the position it needs.
        grid_.redrawRange(GridRange::cell(buttonPressed_.row, buttonPressed_.col));
        buttonPressed_ = {};
    }
    if (!grid_.IsList()) {
        return;
    }
    auto& core = grid_.core();
    // Under these style settings a release clears the selection wherever the press began, so the
    // column selection lasts only while the button is down. The record selection removed with it
    // is restored below.
    if (grid_.m_desc.style.nColSelect != 0 && grid_.m_bRowSelection) {
        colSelecting_ = false;
        colSelectAnchor_ = -1;
        core.clearSelection();
        grid_.redraw();
    }
    // The clicked record stays selected as a whole.
    const bool onHeader = hit.row >= 0 && hit.row < grid_.m_desc.headerRows;
    // The lower bound rejects the initial -1, and the upper one a remembered row that lies beyond
    // the present end of the grid. A release over the header leaves the record unselected.
    if (grid_.m_bRowSelection && lastClickedRow_ >= grid_.m_desc.headerRows &&
        lastClickedRow_ <= core.rowCount() && !onHeader) {
        grid_.SetSelectionRow(lastClickedRow_);
    }
}

void GridCellInput::OnLButtonDrag(const platform::grid::CellHit& hit, QPoint) {
    if (!colSelecting_ || hit.col < 1) {
        return;
    }
    // A column selection reaches no further right than column nColSelect + 1.
    const int32_t limit = std::min(grid_.core().colCount(), grid_.m_desc.style.nColSelect + 1);
    // The pointer may be on either side of the anchor, hence the min and max. With nColSelect 3,
    // ten columns and anchor 2, dragging to column 7 gives limit 4 and selects 2 to 4; dragging to
    // column 1 selects 1 to 2.
    const int32_t to = std::min(hit.col, limit);
    const int32_t left = std::min(colSelectAnchor_, to);
    const int32_t right = std::max(colSelectAnchor_, to);
    // Each move rebuilds the selection from nothing, so columns drop out again when the pointer
    // turns back towards the anchor.
    grid_.core().clearSelection();
    grid_.core().addSelection({grid_.m_desc.headerRows, left, grid_.core().rowCount(), right});
    grid_.redraw();
}

bool GridCellInput::InBitmapButtonImage(int32_t row, int32_t col, QPoint point) {
    // The picture's size as last drawn, placed at this cell (centred when the cell centres).
    const tagGridCtrlInfo* ctrl = grid_.GetGridCellCtrlInfo(row, col);
    // The size comes from drawing, so a button without a recorded picture size cannot be hit.
    if (!ctrl || ctrl->rcImage.isEmpty() || ctrl->nImageHeight <= 0) {
        return false;
    }
    // The picture is drawn over the whole covered range when the cell covers one.
    Rect cell = grid_.cellRect(row, col);
    if (const auto covering = grid_.core().coveredCells(row, col)) {
        cell = grid_.geometry().rangeRect(*covering);
    }
    const CellStyle style = grid_.core().composedStyle(row, col);
    int32_t top = cell.top;
    if (style.vertAlign.value_or(platform::grid::kAlignTop) == platform::grid::kAlignVCenter) {
        // A cell with top 100 and height 60 holding a picture 20 high puts the picture's top at
        // 100 + (60 - 20) / 2 = 120. Horizontally the area starts at the cell's left edge.
        top = cell.top + (cell.height() - ctrl->nImageHeight) / 2;
    }
    const Rect area{cell.left, top, cell.left + ctrl->rcImage.width(), top + ctrl->nImageHeight};
    return area.contains({point.x(), point.y()});
}

void GridCellInput::OnCellClicked(const platform::grid::CellHit& hit, QPoint point) {
    auto& core = grid_.core();
    const auto self = static_cast<platform::LParam>(grid_.handle());
    if (hit.row < grid_.m_desc.headerRows) {
        if (!grid_.IsList() || !grid_.m_desc.style.bSort || core.rowCount() <= 1) {
            return;
        }
        // The casts also deal with grid column 0: -1 becomes a huge size_t and fails the size
        // test, so the lookup after it is not reached with a negative index.
        if (static_cast<size_t>(hit.row) >= grid_.m_desc.header.ppCells.size() ||
            static_cast<size_t>(hit.col - 1) >= grid_.m_desc.header.ppCells[hit.row].size() ||
            !grid_.m_desc.header.ppCells[hit.row][hit.col - 1].bSort) {
            return;
        }
        ESORT direction = ESORT_ASC;
        int32_t sortCol = hit.col;
        if (const auto covering = core.coveredCells(hit.row, hit.col)) {
            sortCol = covering->left;
        }
        // Repeated clicks on one header go round ascending, descending, unsorted and ascending
        // again. For a merged header the comparison uses its leftmost column.
        if (grid_.m_nLastSortRow == hit.row && grid_.m_nLastSortCol == sortCol) {
            direction = grid_.m_lastSortDirection == ESORT_NONE
                            ? ESORT_ASC
                            : (grid_.m_lastSortDirection == ESORT_ASC ? ESORT_DESC : ESORT_NONE);
        } else {
            // Another header starts afresh with ascending, whatever direction the previous one had
            // reached.
            grid_.m_lastSortDirection = ESORT_NONE;
        }
        grid_.Sort(static_cast<uint32_t>(hit.row), static_cast<uint32_t>(hit.col - 1), direction);
        // This has to follow the sort: block colours depend on a row's position, and colours that
        // cells hold of their own would otherwise stay over them after the records have moved.
        if (grid_.m_desc.style.bBlockColor) {
            grid_.RedrawBlockColor();
        }
        grid_.redraw();
        return;
    }
    const CellStyle style = grid_.composeStyle(core, hit.row, hit.col);
    const uint16_t control = style.control.value_or(platform::grid::kControlStatic);
    const platform::WParam cellParam = MakeLong(hit.row - grid_.m_desc.headerRows, hit.col - 1);
    // A button cell covering several rows is clicked anywhere on its picture, and reported as
    // its covering cell (the first row of the range).
    const platform::grid::CellHit button = CoveringCell(hit);
    const CellStyle buttonStyle = grid_.composeStyle(core, button.row, button.col);
    // Buttons are tested first and through the covering cell, because the cell under the pointer
    // may be a covered one with another control in its own style. A click beside the picture ends
    // here without a message.
    if (buttonStyle.control.value_or(platform::grid::kControlStatic) == kControlBitmapButton) {
        if (InBitmapButtonImage(button.row, button.col, point)) {
            grid_.PostToParent(kGridClickedButtonMessage,
                               MakeLong(button.row - grid_.m_desc.headerRows, button.col - 1),
                               self);
        }
    } else if (control == kControlTabbedCombo) {
        DropTabbedCombo(hit.row, hit.col, point);
    } else if (control == kControlCheckBox || control == kControlCheckBox3d) {
        // The box or its caption toggles the value and counts as a button click.
        const Rect cell = grid_.cellRect(hit.row, hit.col);
        // Without a caption the area is the box widened by one pixel on each side, over the full
        // cell height; with a caption it runs on to the cell's right edge.
        const Rect box = gridcontrols::CheckBoxRect(cell, style);
        const Rect area{box.left - 1, cell.top,
                        style.choiceList.value_or("").empty() ? box.right + 1 : cell.right,
                        cell.bottom};
        if (!style.readOnly.value_or(true) && area.contains({point.x(), point.y()})) {
            // Only "1" counts as checked, so an empty or unexpected value turns into "1". The
            // value is stored before the message is posted, so a parent that reads the cell on
            // receiving it finds the new state.
            core.setValue(hit.row, hit.col, style.valueOr() == "1" ? "0" : "1");
            grid_.redrawRange(GridRange::cell(hit.row, hit.col));
            grid_.PostToParent(kGridClickedButtonMessage, cellParam, self);
        }
    } else if (control == platform::grid::kControlPushButton) {
        grid_.PostToParent(kGridClickedButtonMessage, cellParam, self);
    } else if (control == kControlRadioButton && !style.readOnly.value_or(true)) {
        const Rect rect = grid_.cellRect(hit.row, hit.col);
        // The same layout and font measures as the drawing, so a click finds what was drawn.
        QImage surface(1, 1, QImage::Format_RGB32);
        // The one-pixel image is never shown; it only provides a painter on which the cell's font
        // can be measured. The font must be selected before the text metrics and label widths are
        // read.
        platform::ui::PainterContext dc(surface);
        platform::ui::ScopedFont font(dc, platform::grid::FontOfStyle(style));
        const auto& metrics = dc.textMetrics();
        const auto boxes = LayoutRadioButtons(rect, style.choiceList.value_or(""),
                                              metrics.height + metrics.externalLeading);
        std::vector<int> widths;
        for (const auto& b : boxes) {
            widths.push_back(dc.textExtent(b.label).cx);
        }
        const int index = HitTestRadioButtons(boxes, {point.x(), point.y()}, widths);
        if (index >= 0) {
            // Choosing the option already stored skips the write and the repaint but still posts
            // the click. A negative index means no option was hit.
            if (std::to_string(index) != style.valueOr()) {
                core.setValue(hit.row, hit.col, std::to_string(index));
                grid_.redrawRange(GridRange::cell(hit.row, hit.col));
            }
            grid_.PostToParent(kGridClickedButtonMessage, cellParam, self);
        }
    } else if (control == kControlBorderEdit) {
        // With none of these flags set a single click does not edit; double-click activation has
        // its own flag in OnCellDoubleClicked.
        if ((grid_.m_nActivateFlags & kActivateOnAnyClick) != 0) {
            grid_.ActivateEdit(hit.row, hit.col, point);
        }
    }
}

void GridCellInput::OnCellDoubleClicked(const platform::grid::CellHit& hit, QPoint point) {
    if (hit.onCell() && hit.row >= grid_.m_desc.headerRows &&
        (grid_.m_nActivateFlags & kActivateOnDoubleClick) != 0 &&
        grid_.composeStyle(grid_.core(), hit.row, hit.col)
                .control.value_or(platform::grid::kControlStatic) == kControlBorderEdit) {
        grid_.ActivateEdit(hit.row, hit.col, point);
    }
    // The message is posted for a double click on any body cell, editable or not, and after
    // editing has been started where the flag allows it.
    if (hit.onCell() && hit.row >= grid_.m_desc.headerRows) {
        grid_.PostToParent(kGridDoubleClickedMessage,
                           MakeLong(hit.row - grid_.m_desc.headerRows, hit.col - 1),
                           static_cast<platform::LParam>(grid_.handle()));
    }
}

void GridCellInput::OnRButtonDown(const platform::grid::CellHit&, QPoint globalPoint) {
    ShowContextMenu(globalPoint);
}

// With both features on, the two menus are shown one after the other: the second opens once the
// first has returned, whatever was chosen there. A result of 0 means no choice and runs nothing.
void GridCellInput::ShowContextMenu(QPoint globalPoint) {
    const platform::ui::Point at{globalPoint.x(), globalPoint.y()};
    if (grid_.m_bDDEUse) {
        platform::ui::MenuModel menu;
        menu.appendCommand(kGridMenuSetup, "Excel連動項目設定");
        menu.appendSeparator();
        menu.appendCommand(kGridMenuDdeUse, "Excel連動");
        if (const int32_t id = platform::ui::TrackPopupMenu(menu, at, &grid_)) {
            RunMenuCommand(id);
        }
    }
    if (grid_.m_bExcelUse) {
        platform::ui::MenuModel menu;
        menu.appendCommand(kGridMenuExcelUse, "Excelへエクスポート");
        if (const int32_t id = platform::ui::TrackPopupMenu(menu, at, &grid_)) {
            RunMenuCommand(id);
        }
    }
}

// The first two commands go to the main window and do nothing when there is none. The export goes
// to the grid's parent and does not need a main window.
void GridCellInput::RunMenuCommand(int32_t id) {
    auto& queue = platform::MessageQueue::ui();
    const platform::WindowHandle main = GridMainWindow();
    if (id == kGridMenuSetup && main != 0) {
        queue.post(main, kCommandMessage, kGridSetupCommandId, 0);
    } else if (id == kGridMenuDdeUse && main != 0) {
        queue.post(main, kDdeLinkRequestMessage, 0, 0);
    } else if (id == kGridMenuExcelUse) {
        grid_.PostToParent(kGridExcelExport, 0, 0);
    }
}

bool GridCellInput::OnMouseOver(const platform::grid::CellHit& hit, QPoint point) {
    if (!grid_.IsList() || !hit.onCell()) {
        return false;
    }
    using platform::ui::CursorShape;
    if (hit.row < grid_.m_desc.headerRows) {
        const bool sortable =
            static_cast<size_t>(hit.row) < grid_.m_desc.header.ppCells.size() &&
            static_cast<size_t>(hit.col - 1) < grid_.m_desc.header.ppCells[hit.row].size() &&
            grid_.m_desc.header.ppCells[hit.row][hit.col - 1].bSort;
        if (!sortable) {
            return false;
        }
        // The width-drag cursor appears only near an edge that may be dragged; the rest of a
        // sortable header shows the hand. Headers that do not sort have already returned false, so
        // this method sets no cursor for them.
        const int32_t edge = grid_.colEdgeAt(point);
        platform::ui::SetWidgetCursor(grid_.viewport(), edge > 0 && AllowTrackColWidth(edge)
                                                            ? CursorShape::SizeWE
                                                            : CursorShape::Hand);
        return true;
    }
    // In a merged range the value and description are taken from the top row, so the hand appears
    // over its lower rows too. An empty cell gets no hand.
    int32_t row = hit.row;
    if (const auto covering = grid_.core().coveredCells(hit.row, hit.col)) {
        row = covering->top;
    }
    const tagGridBaseCellInfo* cell = grid_.m_desc.body.At(grid_.InfoRowOf(row), hit.col - 1);
    if (cell && cell->nCursor == 1 && !grid_.CellValueAt(row, hit.col).empty()) {
        platform::ui::SetWidgetCursor(grid_.viewport(), CursorShape::Hand);
        return true;
    }
    return false;
}

bool GridCellInput::AllowTrackColWidth(int32_t col) {
    if (!grid_.trackColWidth()) {
        return false;
    }
    // A hidden column can still be dragged open if the first header row describes it as visible,
    // meaning it was hidden by something other than its description. Without such a description
    // the answer is no.
    if (!grid_.core().isColHidden(col)) {
        return true;
    }
    return !grid_.m_desc.header.ppCells.empty() &&
           static_cast<size_t>(col - 1) < grid_.m_desc.header.ppCells[0].size() &&
           grid_.m_desc.header.ppCells[0][col - 1].bVisible;
}

void GridCellInput::DropTabbedCombo(int32_t row, int32_t col, QPoint point) {
    const CellStyle style = grid_.core().composedStyle(row, col);
    if (style.readOnly.value_or(true)) {
        return;  // a read-only list shows its text but does not open
    }
    const auto choices = gridcontrols::TabbedChoices(style.choiceList.value_or(""));
    if (choices.empty()) {
        return;
    }
    // Each choice is a row of columns: the key column is what the cell stores, the text column
    // what the menu shows when not all columns are listed.
    const int key = gridcontrols::AttributeIndex(style, kAttrTabKeyColumn);
    const int text = gridcontrols::AttributeIndex(style, kAttrTabTextColumn);
    const bool all = style.userAttribute(kAttrTabShowAllColumns) == "1";
    platform::ui::MenuModel menu;
    const std::string titles(style.userAttribute(kAttrTabColumnTitles));
    if (all && !titles.empty()) {
        std::string line = titles;
        std::replace(line.begin(), line.end(), '\t', ' ');
        // The titles are a disabled entry with id -1, outside the range of choice ids, so they
        // cannot be taken for a choice.
        menu.appendCommand(-1, line);
        menu.setEnabled(-1, false);
        menu.appendSeparator();
    }
    for (size_t i = 0; i < choices.size(); ++i) {
        std::string line;
        if (all) {
            for (size_t c = 0; c < choices[i].size(); ++c) {
                line += (c ? "  " : "") + choices[i][c];
            }
        } else {
            line = gridcontrols::ColumnOf(choices[i], text);
        }
        // Ids start at 1 because 0 stands for no choice. When all columns are shown, "01" and
        // "Tokyo" become the line "01  Tokyo".
        menu.appendCommand(static_cast<int32_t>(i) + 1, line);
        if (gridcontrols::ColumnOf(choices[i], key) == style.valueOr()) {
            menu.setChecked(static_cast<int32_t>(i) + 1, true);
        }
    }
    const QPoint global = grid_.viewport()->mapToGlobal(point);
    const int32_t chosen = platform::ui::TrackPopupMenu(menu, {global.x(), global.y()}, &grid_);
    // The range test drops a closed menu; id 3 then picks choices[2], and its key, not the line
    // shown, goes into the cell.
    if (chosen >= 1 && static_cast<size_t>(chosen) <= choices.size()) {
        grid_.core().setValue(
            row, col, gridcontrols::ColumnOf(choices[static_cast<size_t>(chosen) - 1], key));
        grid_.redrawRange(GridRange::cell(row, col));
    }
}

void GridCellInput::CancelMode() {
    if (colSelecting_) {
        colSelecting_ = false;
        colSelectAnchor_ = -1;
        if (!grid_.m_bRowSelection) {
            grid_.core().clearSelection();
        }
    }
    // The button is let go without a click message, and the repaint again comes before its
    // position is wiped.
    if (buttonPressed_.onCell()) {
        grid_.redrawRange(GridRange::cell(buttonPressed_.row, buttonPressed_.col));
        buttonPressed_ = {};
    }
}
