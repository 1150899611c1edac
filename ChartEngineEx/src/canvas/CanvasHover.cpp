// The chart window's pointer aids as windows: the cross's three value tips, the data tip, the
// data window and the data list, the double click and the pointer leaving.

#include <QApplication>
#include <QMouseEvent>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "platform/ui/ListView.h"

using platform::ui::Point;
using platform::ui::Rect;

// Both search windows are handed the address of a model held by the canvas. The colours are
// written into the models first, and ApplyColors is called on each window afterwards.
void CCanvas::CreateHoverWindows() {
    for (auto& tip : m_pValueTip) {
        tip = std::make_unique<CMSToolTipCtrl>();
        tip->Create(this);
    }
    m_pSearchWnd = std::make_unique<CSearchWnd>();
    m_pSearchWnd->Create(this, CSearchWnd::Kind::DataWindow, &m_SearchWnd);
    m_pSearchWndList = std::make_unique<CSearchWnd>();
    m_pSearchWndList->Create(this, CSearchWnd::Kind::DataList, &m_SearchWndList);
    for (CSearchWndModel* model : {&m_SearchWnd, &m_SearchWndList}) {
        model->m_crBack = m_Properties.m_crDataWnd[0];
        model->m_crText = m_Properties.m_crDataWnd[1];
    }
    m_pSearchWnd->ApplyColors();
    m_pSearchWndList->ApplyColors();
}

void CCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        // Only the left button reaches the chart's own handler. The base class still sees the
        // double click of every button.
        OnLButtonDblClk({p.x(), p.y()});
    }
    QWidget::mouseDoubleClickEvent(event);
}

void CCanvas::leaveEvent(QEvent* event) {
    OnMouseLeave();
    // The cursor is applied after OnMouseLeave, so it reflects the state that the leave has left
    // behind.
    ApplyCursor();
    QWidget::leaveEvent(event);
}

bool CCanvas::event(QEvent* event) {
    // Another window taking the activation (the order change form, the order list, a dialog)
    // closes the pointer's tips, which would stay on top of it while the pointer rests here.
    if (event->type() == QEvent::WindowDeactivate) {
        m_bPositionTipShow = 0;
        HideDataTip();
        HideValueTips();
        HideDragTip();
    }
    // The event goes on to QWidget in every case. QWidget::event is what dispatches to handlers
    // such as leaveEvent and mouseDoubleClickEvent, so an early return would silence them.
    return QWidget::event(event);
}

void CCanvas::ShowValueTip(int32_t which, const Rect& rc, const std::string& text,
                           int32_t placement) {
    // The index is not checked, so it must lie within m_pValueTip. Before CreateHoverWindows has
    // run the entry is null and the call does nothing.
    CMSToolTipCtrl* tip = m_pValueTip[which].get();
    if (tip == nullptr) {
        return;
    }
    tip->ReplaceValueTip(rc, text, placement);
}

void CCanvas::HideValueTips() {
    for (auto& tip : m_pValueTip) {
        if (tip && tip->isVisible()) {
            tip->hide();
        }
    }
}

void CCanvas::ShowDataTip(Point pt, const std::string& text) {
    const QPoint global = mapToGlobal(QPoint(pt.x, pt.y));
    // The tip is placed by a screen rectangle, here ten pixels square around the point: a global
    // point of (300, 200) gives 295, 195, 305, 205.
    m_ToolTip.ReplaceDataTip({global.x() - 5, global.y() - 5, global.x() + 5, global.y() + 5}, text,
                             20);
}

bool CCanvas::DataTipVisible() const {
    return m_ToolTip.isVisible();
}

void CCanvas::HideDataTip() {
    m_ToolTip.hide();
}

bool CCanvas::ChartActive() const {
    const QWidget* active = QApplication::activeWindow();
    if (active == nullptr) {
        return false;
    }
    const QWidget* parent = parentWidget();
    const QWidget* grand = parent != nullptr ? parent->parentWidget() : nullptr;
    const QWidget* great = grand != nullptr ? grand->parentWidget() : nullptr;
    // With no grandparent, any active window of the program counts. Otherwise the grandparent must
    // be the active window, or the top-level window must be active and stand above the
    // grandparent.
    return grand == nullptr || active == grand || (active == window() && great != nullptr);
}

bool CCanvas::PointerOverCanvas(Point pt) const {
    // widgetAt gives the topmost widget at the screen point, so a child or another window covering
    // the canvas there makes this false.
    return QApplication::widgetAt(mapToGlobal(QPoint(pt.x, pt.y))) == this;
}

void CCanvas::SearchWndUpdate(int32_t which) {
    // 0 picks the data window and any other value the data list, as in SearchWndShow.
    CSearchWnd* wnd = which == 0 ? m_pSearchWnd.get() : m_pSearchWndList.get();
    if (wnd != nullptr) {
        wnd->ApplyColors();
        wnd->Refresh();
    }
}

void CCanvas::SearchWndShow(int32_t which, bool show) {
    CSearchWnd* wnd = which == 0 ? m_pSearchWnd.get() : m_pSearchWndList.get();
    if (wnd != nullptr) {
        wnd->setVisible(show);
    }
}

void CCanvas::PlaceSideWindows(const Rect& dataWnd, const Rect& dataList) {
    PlaceTrendBar();
    if (m_pSearchWnd) {
        m_pSearchWnd->setGeometry(dataWnd.left, dataWnd.top, dataWnd.width(), dataWnd.height());
        // SetRect passes an empty rectangle for a window that is switched off, which hides it
        // here.
        m_pSearchWnd->setVisible(m_bSearchData != 0 && !dataWnd.isEmpty());
    }
    if (m_pSearchWndList) {
        m_pSearchWndList->setGeometry(dataList.left, dataList.top, dataList.width(),
                                      dataList.height());
        m_pSearchWndList->setVisible(m_bSearchDataList != 0 && m_bExclusive == 0 &&
                                     !dataList.isEmpty());
    }
}
