#include "platform/grid/GridView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <exception>

#include "platform/ui/Cursors.h"
#include "platform/ui/KeptScrollBar.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/QtColor.h"
#include "platform/ui/Repaint.h"

namespace platform::grid {

namespace {

QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

Rect ToRect(const QRect& r) {
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

// The scroll area of a scrolling view: it fills the view, and what its viewport receives (paints,
// mouse events, resizes) and its scroll bars' moves go to the view's handlers, as a scroll area's
// viewport events go to the area's own. The view holds the keyboard focus in its place.
class GridScrollArea final : public QAbstractScrollArea {
public:
    explicit GridScrollArea(GridView& view) : QAbstractScrollArea(&view), view_(view) {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setFocusProxy(&view);
        viewport()->setFocusProxy(&view);
        // A window repainted whole (a theme change) repaints every grid's scroll bars in a look
        // they already had; they lay down its kept pixels instead of having the style draw them.
        setHorizontalScrollBar(new platform::ui::KeptScrollBar(Qt::Horizontal));
        setVerticalScrollBar(new platform::ui::KeptScrollBar(Qt::Vertical));
        verticalScrollBar()->setSingleStep(1);
        horizontalScrollBar()->setSingleStep(1);
    }

    // The scroll keys, as a scroll area takes them.
    void scrollKey(QKeyEvent* event) { QAbstractScrollArea::keyPressEvent(event); }
    QSize hint() const { return QAbstractScrollArea::sizeHint(); }
    QSize minimumHint() const { return QAbstractScrollArea::minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override { view_.paintEvent(event); }
    void mousePressEvent(QMouseEvent* event) override { view_.mousePressEvent(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { view_.mouseReleaseEvent(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { view_.mouseDoubleClickEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override { view_.mouseMoveEvent(event); }
    // The area's resizes and its viewport's (a scroll bar shown or hidden) reach it here.
    void resizeEvent(QResizeEvent* event) override {
        QAbstractScrollArea::resizeEvent(event);
        view_.resizeEvent(event);
    }
    void scrollContentsBy(int dx, int dy) override { view_.scrollContentsBy(dx, dy); }

private:
    GridView& view_;
};

GridView::GridView(QWidget* parent, GridSurface surface) : QFrame(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (surface == GridSurface::Scrolling) {
        area_ = new GridScrollArea(*this);
        // The area laid its viewport out at a new child's size; it takes the view's room now,
        // hidden as it is, so the viewport has the view's size until the view is resized.
        if (area_->geometry() != contentsRect()) {
            area_->setGeometry(contentsRect());
            QEvent relayout(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(area_, &relayout);
        }
    }
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
}

GridView::~GridView() = default;

QWidget* GridView::viewport() const {
    return area_ ? area_->viewport() : const_cast<GridView*>(this);
}

QScrollBar* GridView::fixedScrollBar(Qt::Orientation orientation) const {
    QScrollBar*& bar = fixedBars_[orientation == Qt::Vertical ? 1 : 0];
    if (bar == nullptr) {
        bar = new QScrollBar(orientation, const_cast<GridView*>(this));
        bar->setRange(0, 0);
        bar->hide();
    }
    return bar;
}

QScrollBar* GridView::verticalScrollBar() const {
    return area_ ? area_->verticalScrollBar() : fixedScrollBar(Qt::Vertical);
}

QScrollBar* GridView::horizontalScrollBar() const {
    return area_ ? area_->horizontalScrollBar() : fixedScrollBar(Qt::Horizontal);
}

void GridView::setVerticalScrollBarPolicy(Qt::ScrollBarPolicy policy) {
    if (area_) {
        area_->setVerticalScrollBarPolicy(policy);
    } else {
        fixedPolicies_[1] = policy;
    }
}

void GridView::setHorizontalScrollBarPolicy(Qt::ScrollBarPolicy policy) {
    if (area_) {
        area_->setHorizontalScrollBarPolicy(policy);
    } else {
        fixedPolicies_[0] = policy;
    }
}

Qt::ScrollBarPolicy GridView::verticalScrollBarPolicy() const {
    return area_ ? area_->verticalScrollBarPolicy() : fixedPolicies_[1];
}

Qt::ScrollBarPolicy GridView::horizontalScrollBarPolicy() const {
    return area_ ? area_->horizontalScrollBarPolicy() : fixedPolicies_[0];
}

QSize GridView::maximumViewportSize() const {
    if (!area_)
        return size();
    // The area fills the view's contents, but a view resized while hidden is sent its resize, and
    // lays the area out, only when it is shown: until then the area still has its old size, and
    // what the view's new size adds or takes is added here, so that a window fitting its grid's
    // columns before the grid is shown fits them to the size it gave the grid.
    return area_->maximumViewportSize() + (contentsRect().size() - area_->size());
}

QSize GridView::sizeHint() const {
    return area_ ? area_->hint() : QFrame::sizeHint();
}

QSize GridView::minimumSizeHint() const {
    const int frame = 2 * frameWidth();
    return area_ ? area_->minimumHint() + QSize(frame, frame) : QFrame::minimumSizeHint();
}

const GridGeometry& GridView::geometry() {
    geometry_.update(core_);
    return geometry_;
}

Rect GridView::cellRect(int32_t row, int32_t col) {
    return geometry().cellRect(row, col);
}

CellHit GridView::hitTest(QPoint p) {
    const GridGeometry& g = geometry();
    const auto row = g.rowAtY(p.y());
    const auto col = g.colAtX(p.x());
    if (!row || !col) {
        return {};
    }
    return {*row, *col};
}

int32_t GridView::topRow() {
    return geometry().topRow();
}

void GridView::setTopRow(int32_t row) {
    geometry();
    geometry_.setTopRow(core_, row);
    redraw();
}

void GridView::redrawRange(const GridRange& range) {
    if (locked_) {
        redrawPending_ = true;
        return;
    }
    GridRange target = range;
    if (range.top == range.bottom && range.left == range.right) {
        if (auto covering = core_.coveredCells(range.top, range.left)) {
            target = *covering;
        }
    }
    const Rect r = geometry().rangeRect(target).intersectedWith(
        {0, 0, viewport()->width(), viewport()->height()});
    if (r.isEmpty()) {
        return;
    }
    if (batchDepth_ == 0) {
        markRect(r);
        return;
    }
    for (Rect& gathered : batched_) {
        if (gathered.containsRect(r)) {
            return;
        }
        if (gathered.top == r.top && gathered.bottom == r.bottom && r.left <= gathered.right &&
            gathered.left <= r.right) {
            gathered.left = std::min(gathered.left, r.left);
            gathered.right = std::max(gathered.right, r.right);
            return;
        }
    }
    batched_.push_back(r);
}

void GridView::markRect(const Rect& rect) {
    if (redrawByFrame_) {
        platform::ui::InvalidateWindowRectForFrame(viewport(), rect);
    } else {
        viewport()->update(ToQRect(rect));
    }
}

void GridView::endRedrawBatch() {
    if (--batchDepth_ > 0) {
        return;
    }
    std::vector<Rect> gathered;
    gathered.swap(batched_);
    for (const Rect& rect : gathered) {
        markRect(rect);
    }
    // The vector's storage serves the next batch.
    gathered.clear();
    batched_.swap(gathered);
}

void GridView::redraw() {
    if (locked_) {
        redrawPending_ = true;
        return;
    }
    updateScrollBars();
    viewport()->update();
}

bool GridView::lockUpdate(bool lock) {
    const bool was = locked_;
    locked_ = lock;
    if (was && !lock && redrawPending_) {
        redrawPending_ = false;
        redraw();
    }
    return was;
}

void GridView::updateScrollBars() {
    const GridGeometry& g = geometry();
    const int32_t firstRow = core_.frozenRows() + 1;
    // The largest top row that still leaves the last row fully in view: a top row past it
    // (set while the view was smaller, or asked for by a caller) would leave rows above it that
    // the scroll bar cannot reach and place every cell off where the bar says.
    const int32_t roomY = viewport()->height() - g.frozenHeight();
    int32_t lastTop = std::max(firstRow, core_.rowCount());
    while (lastTop > firstRow &&
           g.rowOffset(core_.rowCount() + 1) - g.rowOffset(lastTop - 1) <= roomY) {
        --lastTop;
    }
    if (g.topRow() > lastTop) {
        geometry_.setTopRow(core_, lastTop);
    }
    if (!area_) {
        return;
    }
    syncingScrollBars_ = true;
    const int32_t fit = std::max(1, g.rowsThatFit(viewport()->height()));
    const int32_t scrollRows = std::max(0, core_.rowCount() - firstRow + 1);
    verticalScrollBar()->setRange(0, std::max(0, scrollRows - fit));
    verticalScrollBar()->setPageStep(fit);
    verticalScrollBar()->setValue(g.topRow() - firstRow);
    const int32_t firstCol = core_.frozenCols() + 1;
    const int32_t roomX = viewport()->width() - g.frozenWidth();
    int32_t lastLeft = core_.colCount();
    // The largest left column that still leaves the last column fully in view.
    while (lastLeft > firstCol &&
           g.colOffset(core_.colCount() + 1) - g.colOffset(lastLeft - 1) <= roomX) {
        --lastLeft;
    }
    horizontalScrollBar()->setRange(0, std::max(0, lastLeft - firstCol));
    horizontalScrollBar()->setValue(g.leftCol() - firstCol);
    syncingScrollBars_ = false;
}

void GridView::scrollContentsBy(int, int) {
    if (syncingScrollBars_) {
        return;
    }
    geometry();
    geometry_.setTopRow(core_, core_.frozenRows() + 1 + verticalScrollBar()->value());
    geometry_.setLeftCol(core_, core_.frozenCols() + 1 + horizontalScrollBar()->value());
    viewport()->update();
}

void GridView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The view's own resize lays its area out, whose resize comes back here.
    if (area_ && area_->geometry() != contentsRect()) {
        area_->setGeometry(contentsRect());
        return;
    }
    updateScrollBars();
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (area_) {
        area_->scrollKey(event);
        return;
    }
    // Nothing to scroll: the scroll keys are taken all the same.
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            event->accept();
            return;
        default:
            break;
    }
    if (event->matches(QKeySequence::MoveToPreviousPage) ||
        event->matches(QKeySequence::MoveToNextPage)) {
        event->accept();
        return;
    }
    event->ignore();
}

void GridView::paintArea(QPainter& painter, const QRegion& region) {
    const Rect surface{0, 0, viewport()->width(), viewport()->height()};
    platform::ui::PainterContext dc(painter, surface);
    const GridGeometry& g = geometry();
    lastPaintedCells_ = 0;
    for (const QRect& r : region) {
        lastPaintedCells_ += PaintGrid(dc, core_, g, ToRect(r), outsideColor_, *this);
    }
}

void GridView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    try {
        paintArea(painter, event->region());
        lastPaintError_.clear();
    } catch (const std::exception& e) {
        lastPaintError_ = e.what();
        painter.fillRect(event->rect(), platform::ui::QColorOf(outsideColor_));
    } catch (...) {
        lastPaintError_ = "unknown exception while painting the grid";
        painter.fillRect(event->rect(), platform::ui::QColorOf(outsideColor_));
    }
}

QImage GridView::renderToImage() {
    QImage image(viewport()->size(), QImage::Format_RGB32);
    image.fill(platform::ui::QColorOf(outsideColor_));
    {
        QPainter painter(&image);
        try {
            paintArea(painter, QRegion(image.rect()));
        } catch (const std::exception& e) {
            lastPaintError_ = e.what();
        }
    }
    return image;
}

int32_t GridView::colEdgeAt(QPoint p) {
    const GridGeometry& g = geometry();
    const auto row = g.rowAtY(p.y());
    if (!row || *row > core_.frozenRows() || core_.frozenRows() < 0) {
        return -1;
    }
    for (int32_t c = 1; c <= core_.colCount(); ++c) {
        const Rect r = g.cellRect(*row, c);
        if (!r.isEmpty() && std::abs(p.x() - r.right) <= 2) {
            return c;
        }
    }
    return -1;
}

void GridView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const CellHit hit = hitTest(p);
    // A press takes the focus first, so an editor open in a cell ends before the press is
    // handled.
    if (focusPolicy() != Qt::NoFocus && !hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
    if (event->button() == Qt::LeftButton) {
        const int32_t edge = colEdgeAt(p);
        if (edge > 0 && allowTrackColWidth(edge)) {
            resizingCol_ = edge;
            resizeStartX_ = p.x();
            resizeStartWidth_ = core_.colWidth(edge);
            return;
        }
        pressed_ = hit;
        onLButtonDown(hit, p);
    } else if (event->button() == Qt::RightButton) {
        onRButtonDown(hit, event->globalPosition().toPoint());
    }
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint p = event->position().toPoint();
    if (resizingCol_ > 0) {
        resizingCol_ = -1;
        return;
    }
    const CellHit hit = hitTest(p);
    const CellHit pressed = pressed_;
    pressed_ = {};
    onLButtonUp(hit, p);
    if (hit.onCell() && hit.row == pressed.row && hit.col == pressed.col) {
        onCellClicked(hit, p);
    }
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint p = event->position().toPoint();
    const CellHit hit = hitTest(p);
    pressed_ = hit;
    onCellDoubleClicked(hit, p);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (resizingCol_ > 0) {
        core_.setColWidth(resizingCol_, resizingCol_,
                          std::max(0, resizeStartWidth_ + p.x() - resizeStartX_));
        redraw();
        return;
    }
    const CellHit hit = hitTest(p);
    if ((event->buttons() & Qt::LeftButton) && pressed_.onCell()) {
        onLButtonDrag(hit, p);
        return;
    }
    if (onMouseOver(hit, p)) {
        return;
    }
    const int32_t edge = colEdgeAt(p);
    platform::ui::SetWidgetCursor(viewport(), edge > 0 && allowTrackColWidth(edge)
                                                  ? platform::ui::CursorShape::SizeWE
                                                  : platform::ui::CursorShape::Arrow);
}

void GridView::cancelMode() {
    if (resizingCol_ > 0) {
        core_.setColWidth(resizingCol_, resizingCol_, resizeStartWidth_);
        resizingCol_ = -1;
        redraw();
    }
    pressed_ = {};
    if (QWidget::mouseGrabber() == viewport()) {
        viewport()->releaseMouse();
    }
}

void GridView::hideEvent(QHideEvent* event) {
    cancelMode();
    QFrame::hideEvent(event);
}

bool GridView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowBlocked:
        case QEvent::WindowDeactivate:
            cancelMode();
            break;
        case QEvent::Paint:
            // A scrolling view paints its cells on its area's viewport; its own paint draws its
            // frame only.
            if (area_) {
                QFrame::paintEvent(static_cast<QPaintEvent*>(event));
                return true;
            }
            break;
        case QEvent::ContentsRectChange:
            if (area_) {
                area_->setGeometry(contentsRect());
            }
            break;
        default:
            break;
    }
    return QFrame::event(event);
}

}  // namespace platform::grid
