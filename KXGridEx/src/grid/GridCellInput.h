#pragma once
// GridCellInput: what the mouse and the context menu do to a CKXGrid. The grid passes on its
// view's mouse hooks (press, release, drag, click, double click, right button, hover, width
// dragging, cancel mode) and the menu commands; the input turns them into grid actions: messages
// to the parent window or the main window, sorting by a header, record and column selection,
// editing, and the values of the grid's own controls (check boxes, radio buttons, tabbed lists).
//
// Rules of this layer
// - It acts only through the grid: its cells, its repaints, its operations (Sort, ActivateEdit,
//   SetSelectionRow, ...) and its messages. It keeps no copy of the grid's descriptions.
// - It keeps the state of what the mouse began and nothing else: the bitmap button held down,
//   the current cell, a column selection. Cancel mode ends them.
// - A control's click area is the drawing's own geometry (GridCellControls.h, the radio-button
//   layout), so a click finds what was drawn.
// - Menus and pop-up lists run through the platform's menu interface (scripted in tests).
// UI thread only.

#include <QPoint>
#include <cstdint>

#include "platform/grid/GridView.h"

class CKXGrid;

class GridCellInput {
public:
    // grid owns the input and outlives it.
    explicit GridCellInput(CKXGrid& grid);

    void OnLButtonDown(const platform::grid::CellHit& hit, QPoint point);
    void OnLButtonUp(const platform::grid::CellHit& hit, QPoint point);
    void OnLButtonDrag(const platform::grid::CellHit& hit, QPoint point);
    void OnCellClicked(const platform::grid::CellHit& hit, QPoint point);
    void OnCellDoubleClicked(const platform::grid::CellHit& hit, QPoint point);
    void OnRButtonDown(const platform::grid::CellHit& hit, QPoint globalPoint);
    // Sets the cursor over a sortable header or a hand-cursor cell; false when it did not.
    bool OnMouseOver(const platform::grid::CellHit& hit, QPoint point);
    // Whether a column's width may be dragged: a column hidden by the header description may not.
    bool AllowTrackColWidth(int32_t col);
    // Ends a column selection and lets go of a held bitmap button.
    void CancelMode();
    // A context-menu command (40000-40002), chosen or sent to the grid.
    void RunMenuCommand(int32_t id);

    // The bitmap button held down, and the last pressed body cell (for the button's pictures).
    const platform::grid::CellHit& PressedButton() const { return buttonPressed_; }
    const platform::grid::CellHit& CurrentCell() const { return currentCell_; }

private:
    void ShowContextMenu(QPoint globalPoint);
    // The top-left cell of the covered range the hit lies in (the hit itself when none).
    platform::grid::CellHit CoveringCell(const platform::grid::CellHit& hit) const;
    bool InBitmapButtonImage(int32_t row, int32_t col, QPoint point);
    void DropTabbedCombo(int32_t row, int32_t col, QPoint point);

    CKXGrid& grid_;
    int32_t lastClickedRow_ = -1;
    platform::grid::CellHit buttonPressed_;  // bitmap button held down (pressed image)
    platform::grid::CellHit currentCell_;    // the last pressed body cell
    bool colSelecting_ = false;              // a header press selects columns
    int32_t colSelectAnchor_ = -1;
};
