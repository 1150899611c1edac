/*
 * Draws and drives the chart's scroll bar, its slider and the splitter strips between panes. For
 * the two bars the geometry, hit testing and steps live in m_Model: the widget stores the pointer
 * state there, asks for Action and passes the step to its parent as a message. Two timers repeat
 * the step while a part other than the thumb is held. Parts are known by number: 3 is the thumb,
 * and on the scroll bar 2 is the left arrow and 1 the right. A splitter drags an outline over the
 * canvas's front surface and reports the height on release.
 */
#include "ChartEngineEx/canvas/CChartScrollBar.h"

#include <QMouseEvent>
#include <QPainter>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartCursors.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/records/CProperties.h"
#include "platform/ui/Color.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/WindowOps.h"

using platform::ui::GetSystemColor;
using platform::ui::PainterContext;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Rgb;
using platform::ui::SystemColor;

namespace {

constexpr platform::ui::ColorRef kFace = Rgb(214, 215, 220);
// A held part acts on the press and then from 600 ms on, every 100 ms: the delay timer only starts
// the repeat timer, so the first repeat comes 500 + 100 ms after the press.
constexpr std::chrono::milliseconds kDelay{500};
constexpr std::chrono::milliseconds kRepeat{100};

void EtchTopBottom(platform::ui::DrawingContext& dc, const Rect& r) {
    const auto shadow = GetSystemColor(SystemColor::ButtonShadow);
    const auto light = GetSystemColor(SystemColor::ButtonHighlight);
    dc.fillRect({r.left, r.top, r.right, r.top + 1}, shadow);
    dc.fillRect({r.left, r.top + 1, r.right, r.top + 2}, light);
    dc.fillRect({r.left, r.bottom - 2, r.right, r.bottom - 1}, shadow);
    dc.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, light);
}

void Raised(platform::ui::DrawingContext& dc, const Rect& r) {
    const auto light = GetSystemColor(SystemColor::ButtonHighlight);
    dc.fillRect({r.left, r.top, r.right, r.top + 1}, light);
    dc.fillRect({r.left, r.top, r.left + 1, r.bottom}, light);
    // The dark sides are drawn last and so take the two corners they share with the light ones.
    dc.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, Rgb(0, 0, 0));
    dc.fillRect({r.right - 1, r.top, r.right, r.bottom}, Rgb(0, 0, 0));
}

void Sunken(platform::ui::DrawingContext& dc, const Rect& r) {
    const auto light = GetSystemColor(SystemColor::ButtonHighlight);
    const Rect in{r.left + 1, r.top + 1, r.right, r.bottom};
    dc.fillRect({in.left, in.top, in.right, in.top + 1}, Rgb(0, 0, 0));
    dc.fillRect({in.left, in.top, in.left + 1, in.bottom}, Rgb(0, 0, 0));
    dc.fillRect({in.left, in.bottom - 1, in.right, in.bottom}, light);
    dc.fillRect({in.right - 1, in.top, in.right, in.bottom}, light);
}

// A filled arrow head on a grid of fifths by sixths. For a part 20 wide and 18 high at the origin,
// w5 is 4, h6 is 3 and cy is 9: the left arrow has its tip at (8, 9) and its base from (12, 3) to
// (12, 15), the right one its tip at (12, 9) and its base from (8, 4) to (8, 14).
void Triangle(platform::ui::DrawingContext& dc, const Rect& r, bool left) {
    const int32_t w5 = r.width() / 5;
    const int32_t h6 = r.height() / 6;
    const int32_t cy = (r.top + r.bottom) / 2;
    platform::ui::ScopedBrush brush(dc, platform::ui::Brush::solid(Rgb(0, 0, 0)));
    platform::ui::ScopedPen pen(dc, platform::ui::Pen::solid(Rgb(0, 0, 0)));
    if (left) {
        const Point p[3] = {
            {r.left + 2 * w5, cy}, {r.left + 3 * w5, cy - 2 * h6}, {r.left + 3 * w5, cy + 2 * h6}};
        dc.polygon(p, 3);
    } else {
        const Point p[3] = {{r.right - 2 * w5, cy},
                            {r.right - 3 * w5, cy - 2 * h6 + 1},
                            {r.right - 3 * w5, cy + 2 * h6 - 1}};
        dc.polygon(p, 3);
    }
}

// Packs a screen position with y in the upper and x in the lower 16 bits: (300, 200) becomes 200 *
// 65536 + 300 = 13107500. x is masked so that a negative one, on a screen left of the main one,
// does not spill into y.
platform::LParam ScreenLParam(const QWidget* w, QPoint local) {
    const QPoint s = w->mapToGlobal(local);
    return static_cast<platform::LParam>((static_cast<uint32_t>(s.y()) << 16) |
                                         (static_cast<uint32_t>(s.x()) & 0xFFFF));
}

}  // namespace

// ------------------------------------------------------------------------------- scroll bar

CChartScrollBar::CChartScrollBar(TBBUTTONPROP* prop)
    : m_pProp(prop),
      binding_(this, [this](platform::Message& message) { return OnMessage(message); }),
      m_Timers(binding_.handle(), 100) {
    // Hover highlighting and tips need moves with no button down. The timers report to binding_'s
    // handle, so binding_ has to be constructed before m_Timers.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CChartScrollBar::~CChartScrollBar() = default;

int32_t CChartScrollBar::Create(QWidget* parent) {
    setParent(parent);
    setObjectName("ChartSliderBar");
    setGeometry(100, 100, 200, 200);
    show();
    return 1;
}

void CChartScrollBar::SetRect(const Rect& rc) {
    m_Model.SetRect(rc);
    m_pProp->rc = m_Model.m_rcElement;
}

void CChartScrollBar::SetScrollInfo(int32_t min, int32_t max, int32_t page, int32_t position,
                                    bool redraw) {
    m_Model.SetInfo(min, max, page, position);
    if (redraw) {
        update();
    }
}

void CChartScrollBar::SetScrollPos(int32_t position, bool redraw) {
    m_Model.SetPos(position);
    if (redraw) {
        update();
    }
}

// Posts the step, if the model gives one, so the bar handles it after the current event is done;
// the slider sends its step instead and waits. The handle in lParam tells the bar which control it
// came from.
void CChartScrollBar::RunAction() {
    if (const auto step = m_Model.Action()) {
        if (QWidget* bar = parentWidget()) {
            platform::MessageQueue::ui().post(
                platform::ui::HandleOfWidget(bar), chartmsg::kScrollAction,
                chartmsg::MakeLong(static_cast<uint32_t>(step->position), step->code),
                static_cast<platform::LParam>(binding_.handle()));
        }
    }
}

void CChartScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint p = event->position().toPoint();
    m_Model.m_ptLast = {p.x(), p.y()};
    m_Model.m_nPressed = m_Model.HitTest({p.x(), p.y()});
    m_Model.m_nHover = m_Model.m_nPressed;
    m_Model.m_ptDown = {p.x(), p.y()};
    // Pressing the thumb only begins a drag: it neither steps nor repeats, and the moves do the
    // work.
    if (m_Model.m_nPressed != 3) {
        RunAction();
    }
    update();
    if (m_Model.m_nPressed != 3) {
        m_Timers.kill(kRepeatTimer);
        m_Timers.start(kDelayTimer, kDelay);
    }
    // Moves and the release keep coming here even when the pointer leaves the bar.
    grabMouse();
}

// Qt reports the second press of a quick pair as a double click and not as a press, so this
// handler has to step too; otherwise fast clicks on an arrow would lose every other step.
void CChartScrollBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint p = event->position().toPoint();
    m_Model.m_ptLast = {p.x(), p.y()};
    m_Model.m_nPressed = m_Model.HitTest({p.x(), p.y()});
    m_Model.m_nHover = m_Model.m_nPressed;
    if (m_Model.m_nPressed != 3) {
        RunAction();
    }
    update();
    m_Timers.kill(kRepeatTimer);
    m_Timers.start(kDelayTimer, kDelay);
}

void CChartScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Tested before m_nPressed is cleared. A thumb pressed at x 40 and released at x 55 is laid
    // out again from the model's state; one released at x 40 is left as it is.
    if (m_Model.m_nPressed == 3 && m_Model.m_ptDown.x != event->position().toPoint().x()) {
        m_Model.LayoutThumb();
    }
    m_Model.m_nPressed = 0;
    update();
    releaseMouse();
    m_Timers.kill(kDelayTimer);
    m_Timers.kill(kRepeatTimer);
}

void CChartScrollBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    m_Model.m_nPrevHover = m_Model.m_nHover;
    // Kept before m_ptLast is overwritten: the thumb test below needs it to leave purely vertical
    // moves without an action.
    const int32_t lastX = m_Model.m_ptLast.x;
    m_Model.m_ptLast = {p.x(), p.y()};
    const bool inside = rect().contains(p);
    if (inside) {
        m_Model.m_nHover = m_Model.HitTest({p.x(), p.y()});
    } else {
        // With the pointer outside nothing is hovered, but m_nPressed stays, so a held arrow loses
        // its sunken look while a held thumb goes on dragging.
        m_Model.m_nHover = 0;
        if (m_Model.m_nPressed == 0) {
            releaseMouse();
        }
    }
    if (!inside || m_Model.m_nHover != m_Model.m_nPrevHover) {
        update();
    }
    if (m_Model.m_nPressed == 3 && p.x() != lastX) {
        update();
        RunAction();
    }
    SendTip(event);
}

void CChartScrollBar::SendTip(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) != 0 || parentWidget() == nullptr) {
        return;
    }
    const platform::WindowHandle bar = platform::ui::HandleOfWidget(parentWidget());
    if (rect().contains(event->position().toPoint())) {
        platform::MessageQueue::ui().send(bar, chartmsg::kShowTipText, 0,
                                          ScreenLParam(this, event->position().toPoint()));
    } else {
        platform::MessageQueue::ui().send(bar, chartmsg::kHideTipText, 0, 0);
    }
}

void CChartScrollBar::leaveEvent(QEvent*) {
    if (parentWidget() != nullptr) {
        platform::MessageQueue::ui().send(platform::ui::HandleOfWidget(parentWidget()),
                                          chartmsg::kHideTipText, 0, 0);
    }
}

platform::MessageResult CChartScrollBar::OnMessage(platform::Message& message) {
    if (message.message != platform::kTimerMessage) {
        return 0;
    }
    if (message.wParam == kDelayTimer) {
        m_Timers.kill(kDelayTimer);
        m_Timers.start(kRepeatTimer, kRepeat);
    } else if (message.wParam == kRepeatTimer) {
        RunAction();
        update();
    }
    return 0;
}

void CChartScrollBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Rect r = platform::ui::ClientRectOf(this);
    PainterContext dc(painter, r);
    dc.fillRect(r, kFace);
    EtchTopBottom(dc, r);
    const int32_t pressed = m_Model.m_nPressed;
    const int32_t hover = m_Model.m_nHover;
    // An arrow looks sunken only while it is pressed and still under the pointer, raised when
    // hovered with nothing pressed, and flat in the remaining cases, such as the left arrow while
    // the right one is held.
    const auto arrow = [&](const Rect& part, int32_t code, bool left) {
        if (pressed == code && hover == code) {
            Sunken(dc, part);
        } else if (pressed == 0 && hover == code) {
            Raised(dc, part);
        } else {
            dc.frameRect(part, Rgb(0, 0, 0));
        }
        Triangle(dc, part, left);
    };
    arrow(m_Model.m_rcLeft, 2, true);
    arrow(m_Model.m_rcRight, 1, false);
    const Rect& thumb = m_Model.m_rcThumb;
    if (pressed == 3 || (pressed == 0 && hover == 3)) {
        Raised(dc, thumb);
    } else {
        dc.frameRect(thumb, Rgb(0, 0, 0));
    }
}

// ----------------------------------------------------------------------------------- slider

CChartSliderBar::CChartSliderBar(TBBUTTONPROP* prop)
    : m_pProp(prop),
      binding_(this, [this](platform::Message& message) { return OnMessage(message); }),
      m_Timers(binding_.handle(), 100) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CChartSliderBar::~CChartSliderBar() = default;

int32_t CChartSliderBar::Create(QWidget* parent) {
    setParent(parent);
    setObjectName("ChartSliderBar");
    setGeometry(100, 100, 200, 200);
    show();
    return 1;
}

void CChartSliderBar::SetRect(const Rect& rc) {
    m_Model.SetRect(rc);
    m_pProp->rc = m_Model.m_rcElement;
}

void CChartSliderBar::SetPos(int32_t position) {
    m_Model.SetPos(position);
    update();
}

void CChartSliderBar::SetMax(int32_t max) {
    m_Model.SetMax(max);
    update();
}

void CChartSliderBar::RunAction() {
    if (const auto step = m_Model.Action()) {
        if (QWidget* bar = parentWidget()) {
            platform::MessageQueue::ui().send(
                platform::ui::HandleOfWidget(bar), chartmsg::kSliderAction,
                chartmsg::MakeLong(static_cast<uint32_t>(step->position), step->code),
                static_cast<platform::LParam>(binding_.handle()));
        }
    }
}

// Moves the slider by the wheel and sends the bar the resulting position at once, since the bar's
// answer is the return value; without a parent the slider still moves and the answer is 0. The
// step goes out under the page-left code, not a code of its own.
platform::MessageResult CChartSliderBar::Wheel(int32_t delta) {
    const int32_t position = m_Model.Wheel(delta);
    update();
    if (QWidget* bar = parentWidget()) {
        return platform::MessageQueue::ui().send(
            platform::ui::HandleOfWidget(bar), chartmsg::kSliderAction,
            chartmsg::MakeLong(static_cast<uint32_t>(position), chartmsg::kPageLeft),
            static_cast<platform::LParam>(binding_.handle()));
    }
    return 0;
}

void CChartSliderBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint p = event->position().toPoint();
    m_Model.m_ptLast = {p.x(), p.y()};
    m_Model.m_ptDown = {p.x(), p.y()};
    m_Model.m_nPressed = m_Model.HitTest({p.x(), p.y()});
    m_Model.m_nHover = m_Model.m_nPressed;
    // Unlike on the scroll bar, the thumb is not left out here: the model decides whether the
    // press gives a step.
    RunAction();
    update();
    if (m_Model.m_nPressed != 3) {
        m_Timers.kill(kRepeatTimer);
        m_Timers.start(kDelayTimer, kDelay);
    }
    grabMouse();
}

void CChartSliderBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_Model.m_nPressed = 0;
    update();
    releaseMouse();
    m_Timers.kill(kDelayTimer);
    m_Timers.kill(kRepeatTimer);
}

void CChartSliderBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    m_Model.m_nPrevHover = m_Model.m_nHover;
    m_Model.m_ptLast = {p.x(), p.y()};
    const bool inside = rect().contains(p);
    m_Model.m_nHover = inside ? m_Model.HitTest({p.x(), p.y()}) : 0;
    if (!inside && m_Model.m_nPressed == 0) {
        releaseMouse();
    }
    if (!inside || m_Model.m_nHover != m_Model.m_nPrevHover) {
        update();
    }
    if (m_Model.m_nPressed == 3) {
        RunAction();
        update();
    }
    if ((event->buttons() & Qt::LeftButton) == 0 && parentWidget() != nullptr) {
        const platform::WindowHandle bar = platform::ui::HandleOfWidget(parentWidget());
        if (inside) {
            platform::MessageQueue::ui().send(bar, chartmsg::kShowTipText, 0,
                                              ScreenLParam(this, p));
        } else {
            platform::MessageQueue::ui().send(bar, chartmsg::kHideTipText, 0, 0);
        }
    }
}

void CChartSliderBar::leaveEvent(QEvent*) {
    if (parentWidget() != nullptr) {
        platform::MessageQueue::ui().send(platform::ui::HandleOfWidget(parentWidget()),
                                          chartmsg::kHideTipText, 0, 0);
    }
}

platform::MessageResult CChartSliderBar::OnMessage(platform::Message& message) {
    if (message.message != platform::kTimerMessage) {
        return 0;
    }
    if (message.wParam == kDelayTimer) {
        m_Timers.kill(kDelayTimer);
        m_Timers.start(kRepeatTimer, kRepeat);
    } else if (message.wParam == kRepeatTimer) {
        RunAction();
        update();
    }
    return 0;
}

void CChartSliderBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Rect r = platform::ui::ClientRectOf(this);
    PainterContext dc(painter, r);
    dc.fillRect(r, kFace);
    EtchTopBottom(dc, r);
    dc.frameRect(m_Model.m_rcGroove, Rgb(0, 0, 0));
    const Rect& thumb = m_Model.m_rcThumb;
    if (m_Model.m_nPressed == 3 || m_Model.m_nHover == 3) {
        dc.drawEdge(thumb, platform::ui::Edge::RaisedInner);
    } else {
        dc.fillRect(thumb, Rgb(0, 0, 0));
    }
    // The inner face goes on last: over a black thumb it leaves a frame one pixel wide, and over
    // the raised edge it keeps the border.
    dc.fillRect({thumb.left + 1, thumb.top + 1, thumb.right - 1, thumb.bottom - 1}, kFace);
}

// --------------------------------------------------------------------------------- splitter

CDivideWnd::CDivideWnd() {
    // Its paint fills all of it: the chart's picture beneath is never shown.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(ChartCursor(chartcursors::kSplit));
}

CDivideWnd::~CDivideWnd() = default;

int32_t CDivideWnd::Create(CCanvas* canvas, int32_t index, CProperties* properties) {
    m_pCanvas = canvas;
    m_nIndex = index;
    m_pProperties = properties;
    setParent(canvas);
    setObjectName("Edge window");
    setGeometry(0, 0, 0, 0);
    hide();
    return 1;
}

// Lays a strip three pixels high over the pane's top edge, from just inside the left index gap to
// the end of the right one. With gaps of 10 and a region from x 50 to 450 with its top at 200, it
// starts at (41, 199), is 419 wide and ends at x 460.
void CDivideWnd::Place(const Rect& region) {
    const int32_t gL = m_pProperties != nullptr ? m_pProperties->m_nLeftIndexGap : 10;
    const int32_t gR = m_pProperties != nullptr ? m_pProperties->m_nRightIndexGap : 10;
    setGeometry(region.left - gL + 1, region.top - 1, region.width() - 1 + gL + gR, 3);
}

void CDivideWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Rect r = platform::ui::ClientRectOf(this);
    PainterContext dc(painter, r);
    const COLORREF back = m_pProperties != nullptr ? m_pProperties->m_crBack : 0x00501400;
    dc.fillRect({r.left - 2, r.top - 2, r.right + 2, r.bottom + 2}, back);
    if (m_pProperties != nullptr && m_pProperties->m_nDivideWndDispOpt == 1) {
        // Half of the height of 3 is 1, the middle row, which lies on the pane's top edge.
        const int32_t y = r.height() / 2;
        dc.fillRect({r.left, y, r.right, y + 1}, m_pProperties->m_crIndexFrame);
    }
}

void CDivideWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_bDragging != 0) {
        return;
    }
    setFocus();
    m_nStartY = event->position().toPoint().y();
    m_bDragging = 1;
    grabMouse();
}

void CDivideWnd::mouseMoveEvent(QMouseEvent* event) {
    const int32_t y = event->position().toPoint().y();
    if (m_bDragging == 0 || y == m_nStartY || m_pCanvas == nullptr) {
        return;
    }
    platform::ui::WindowSurface& surface = m_pCanvas->FrontSurface();
    // Drawing the same focus rectangle twice removes it, so the outline at the old place is taken
    // off before the new one is drawn. Equal left and right mean that none is shown yet.
    if (m_rcFocus.left != m_rcFocus.right) {
        surface.dc().focusRect(m_rcFocus);
        surface.flush(m_rcFocus);
    }
    const QRect own = geometry();
    // y is relative to the splitter, which stays put during the drag, so adding its own top gives
    // the canvas position: a top of 199 and a y of 30 put the outline at 230.
    m_rcFocus = {own.left(), own.top() + y + 1, own.left() + own.width(),
                 own.top() + y + 1 + own.height()};
    surface.dc().focusRect(m_rcFocus);
    surface.flush(m_rcFocus);
}

void CDivideWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_bDragging == 0) {
        return;
    }
    // The last outline has to come off the front surface before the canvas hears of the move.
    if (m_pCanvas != nullptr && m_rcFocus.left != m_rcFocus.right) {
        m_pCanvas->FrontSurface().dc().focusRect(m_rcFocus);
        m_pCanvas->FrontSurface().flush(m_rcFocus);
    }
    m_bDragging = 0;
    releaseMouse();
    m_rcFocus = {};
    if (m_pCanvas != nullptr) {
        // Sent after the drag state is cleared, so the canvas may move or hide the splitter while
        // handling it. A press and release without a move is reported as well.
        platform::MessageQueue::ui().send(
            m_pCanvas->handle(), chartmsg::kDivideMoved, static_cast<platform::WParam>(m_nIndex),
            static_cast<platform::LParam>(event->position().toPoint().y()));
    }
}
