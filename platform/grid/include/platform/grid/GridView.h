#pragma once
// The grid widget: a GridCore drawn on a QAbstractScrollArea, with the operations list screens
// call directly (cell rectangle, top row, redraw of a range, lock-update) and mouse hooks for the
// grid wrapper.
//
// Rules
// - Painting draws only the cells that meet the paint event's region (GridPainter.h); a write to
//   a cell is followed by redrawRange of that cell, so a change repaints only its cells.
// - A grid fed by live data (setRedrawByFrame) hands its range redraws to the frame clock
//   (platform/ui/Repaint.h): it paints at most once per frame interval however many cells change.
// - While updates are locked (lockUpdate(true)) redraw requests are noted, not sent; unlocking
//   repaints once when any was noted.
// - No exception leaves a paint event: a failing paint fills the area with the outside colour,
//   keeps the message of the failure (lastPaintError) and leaves the grid usable.
// - Vertical scrolling is by whole rows (topRow), horizontal by whole columns.
// - Mouse: a press takes the keyboard focus before it is handled (so an editor in a cell loses
//   it first); a press and a release on the same cell make a click; a double click reports its
//   cell; the right button reports its cell and the screen position. Rows and columns are
//   grid coordinates; -1 when the point is on no cell. A press on the right edge of a header
//   cell of row 0 drags the column's width when width tracking is on. A move with the left button
//   held after a press on a cell reports a drag.
// - Cancel mode (a modal window opens over the grid, its window is deactivated or hidden, or a
//   caller asks): a running column-width drag is undone, the pressed cell is forgotten and the
//   mouse is released, so no later move or release continues what was begun.
// UI thread only.

#include <QAbstractScrollArea>
#include <cstdint>
#include <string>

#include "platform/grid/GridCore.h"
#include "platform/grid/GridGeometry.h"
#include "platform/grid/GridPainter.h"

#pragma GCC visibility push(default)

namespace platform::grid {

struct CellHit {
    int32_t row = -1;
    int32_t col = -1;
    bool onCell() const { return row >= 0 && col >= 0; }
};

class GridView : public QAbstractScrollArea, public GridPaintHooks {
public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    GridCore& core() { return core_; }
    const GridCore& core() const { return core_; }
    const GridGeometry& geometry();

    // Colour of the area outside the cells.
    void setOutsideColor(ColorRef color) { outsideColor_ = color; }
    ColorRef outsideColor() const { return outsideColor_; }
    void setTrackColWidth(bool enable) { trackColWidth_ = enable; }
    bool trackColWidth() const { return trackColWidth_; }

    // The cell's rectangle in viewport pixels; empty when it is not in view.
    Rect cellRect(int32_t row, int32_t col);
    CellHit hitTest(QPoint viewportPoint);
    int32_t topRow();
    void setTopRow(int32_t row);
    // Schedules a repaint of the cells of the range (the whole covering range of covered cells).
    void redrawRange(const GridRange& range);
    // Schedules a repaint of everything and refreshes the scroll bars.
    void redraw();
    // Range redraws wait for the next frame (see Rules); off by default.
    void setRedrawByFrame(bool byFrame) { redrawByFrame_ = byFrame; }
    bool redrawByFrame() const { return redrawByFrame_; }
    // Returns the previous lock state.
    bool lockUpdate(bool lock);
    bool isUpdateLocked() const { return locked_; }

    // Cells drawn by the last paint event, and the rectangles its region held (for tests and the
    // benchmark: a repaint after one write touches only that cell).
    int32_t lastPaintedCells() const { return lastPaintedCells_; }
    const std::string& lastPaintError() const { return lastPaintError_; }

    // Draws the whole viewport into a QImage of its size (for pictures and tests).
    QImage renderToImage();

    // Ends every mouse operation in progress (see Rules). Overrides call this first.
    virtual void cancelMode();
    bool isTrackingColWidth() const { return resizingCol_ > 0; }
    // The cell the left button went down on and has not been released over yet; none when no
    // button is held.
    const CellHit& pressedCell() const { return pressed_; }

protected:
    // Mouse hooks, called after the view's own handling.
    virtual void onLButtonDown(const CellHit& hit, QPoint point) {}
    virtual void onLButtonUp(const CellHit& hit, QPoint point) {}
    // A move with the left button held after a press on a cell.
    virtual void onLButtonDrag(const CellHit& hit, QPoint point) {}
    virtual void onCellClicked(const CellHit& hit, QPoint point) {}
    virtual void onCellDoubleClicked(const CellHit& hit, QPoint point) {}
    virtual void onRButtonDown(const CellHit& hit, QPoint globalPoint) {}
    // Returns true when it set the cursor itself.
    virtual bool onMouseOver(const CellHit& hit, QPoint point) { return false; }
    // Whether the column's width may be dragged; by default trackColWidth().
    virtual bool allowTrackColWidth(int32_t col) { return trackColWidth_; }
    // The column whose right edge is under the point in row 0, or -1.
    int32_t colEdgeAt(QPoint point);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateScrollBars();
    void paintArea(QPainter& painter, const QRegion& region);

    GridCore core_;
    GridGeometry geometry_;
    ColorRef outsideColor_ = platform::ui::Rgb(255, 255, 255);
    bool trackColWidth_ = true;
    bool locked_ = false;
    bool redrawPending_ = false;
    bool redrawByFrame_ = false;
    bool syncingScrollBars_ = false;
    CellHit pressed_;
    int32_t resizingCol_ = -1;
    int32_t resizeStartX_ = 0;
    int32_t resizeStartWidth_ = 0;
    int32_t lastPaintedCells_ = 0;
    std::string lastPaintError_;
};

}  // namespace platform::grid

#pragma GCC visibility pop
