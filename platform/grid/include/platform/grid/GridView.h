#pragma once
// The grid widget: a GridCore drawn on a surface, with the operations list screens call directly
// (cell rectangle, top row, redraw of a range, lock-update) and mouse hooks for the grid wrapper.
//
// Surfaces
// - Scrolling (the default): the cells are drawn on the viewport of a scroll area that fills the
//   view, with its two scroll bars. The view takes the keyboard focus for it (its viewport's
//   focus goes to the view) and hands it the scroll keys; the viewport's paints, mouse events and
//   resizes reach the view's own handlers, as a scroll area's reach the area's. The scroll bars
//   keep the pixels of their looks (platform/ui/KeptScrollBar.h): a window repainted whole (a
//   theme change) lays down bars it already drew instead of having the style draw them again.
// - Fixed: a table sized to its cells that never scrolls (a confirmation's table). The view is
//   its own viewport and has no scroll area: no scroll bars, holders or viewport widget are made
//   for it (the scroll bar accessors make a hidden bar without range when asked). The wheel
//   passes to the parent and the scroll keys are taken without effect, as a scroll area with
//   nothing to scroll does; a top row set by a caller is held as in a scrolling view. It draws
//   no frame.
//
// Rules
// - Painting draws only the cells that meet the paint event's region (GridPainter.h); a write to
//   a cell is followed by redrawRange of that cell, so a change repaints only its cells.
// - A grid fed by live data (setRedrawByFrame) hands its range redraws to the frame clock
//   (platform/ui/Repaint.h): it paints at most once per frame interval however many cells change.
// - While updates are locked (lockUpdate(true)) redraw requests are noted, not sent; unlocking
//   repaints once when any was noted.
// - While a redraw batch is open (RedrawBatch) range redraws are gathered and marked when the
//   outermost batch ends: ranges in the same rows that meet or overlap are marked as one
//   rectangle (the changed cells of a row written by one price notice) and a range inside one
//   gathered already adds nothing, so a write of many cells marks its window a few times
//   instead of once per cell. Rows apart stay apart: nothing between them is marked.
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
#include <QFrame>
#include <cstdint>
#include <string>
#include <vector>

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

enum class GridSurface { Scrolling, Fixed };

class GridScrollArea;

class GridView : public QFrame, public GridPaintHooks {
public:
    explicit GridView(QWidget* parent = nullptr, GridSurface surface = GridSurface::Scrolling);
    ~GridView() override;

    GridSurface surface() const { return area_ ? GridSurface::Scrolling : GridSurface::Fixed; }
    // The widget the cells are painted on and the mouse is read from: the scroll area's viewport,
    // or the view itself when fixed.
    QWidget* viewport() const;
    // The scroll bars (never null). A fixed view's are made when first asked for, hidden and
    // without range, and never shown.
    QScrollBar* verticalScrollBar() const;
    QScrollBar* horizontalScrollBar() const;
    // When each scroll bar shows; a fixed view keeps the policy but shows none.
    void setVerticalScrollBarPolicy(Qt::ScrollBarPolicy policy);
    void setHorizontalScrollBarPolicy(Qt::ScrollBarPolicy policy);
    Qt::ScrollBarPolicy verticalScrollBarPolicy() const;
    Qt::ScrollBarPolicy horizontalScrollBarPolicy() const;
    // The viewport's size with no scroll bar shown.
    QSize maximumViewportSize() const;
    // A scrolling view's are its scroll area's (the minimum with the view's frame).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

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
    // Gathers the view's range redraws while it lives (see Rules). Batches nest.
    class RedrawBatch {
    public:
        explicit RedrawBatch(GridView& view) : view_(view) { ++view_.batchDepth_; }
        ~RedrawBatch() { view_.endRedrawBatch(); }
        RedrawBatch(const RedrawBatch&) = delete;
        RedrawBatch& operator=(const RedrawBatch&) = delete;

    private:
        GridView& view_;
    };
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
    // The scroll bars moved the cells (scrolling view only).
    virtual void scrollContentsBy(int dx, int dy);
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class GridScrollArea;

    void updateScrollBars();
    QScrollBar* fixedScrollBar(Qt::Orientation orientation) const;
    void paintArea(QPainter& painter, const QRegion& region);
    // Marks a rectangle of the viewport for repaint, by frame when the view redraws by frame.
    void markRect(const Rect& rect);
    void endRedrawBatch();

    // The scroll area of a scrolling view (a child that fills it); null when fixed.
    GridScrollArea* area_ = nullptr;
    // A fixed view's scroll bars, once asked for (children of the view, never shown), and its
    // policies.
    mutable QScrollBar* fixedBars_[2] = {nullptr, nullptr};
    Qt::ScrollBarPolicy fixedPolicies_[2] = {Qt::ScrollBarAsNeeded, Qt::ScrollBarAsNeeded};
    GridCore core_;
    GridGeometry geometry_;
    ColorRef outsideColor_ = platform::ui::Rgb(255, 255, 255);
    bool trackColWidth_ = true;
    bool locked_ = false;
    bool redrawPending_ = false;
    bool redrawByFrame_ = false;
    bool syncingScrollBars_ = false;
    int32_t batchDepth_ = 0;
    std::vector<Rect> batched_;  // the rectangles an open batch gathered
    CellHit pressed_;
    int32_t resizingCol_ = -1;
    int32_t resizeStartX_ = 0;
    int32_t resizeStartWidth_ = 0;
    int32_t lastPaintedCells_ = 0;
    std::string lastPaintError_;
};

}  // namespace platform::grid

#pragma GCC visibility pop
