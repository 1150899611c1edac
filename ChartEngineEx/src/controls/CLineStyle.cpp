#include "ChartEngineEx/controls/CLineStyle.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/PainterContext.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

CLineStyleCombo::CLineStyleCombo(QWidget* parent) : OwnerDrawCombo(parent, 16) {
    setDrawItem([this](QPainter& painter, const QRect& rect, int32_t index, bool selected) {
        const Rect item = Rect::fromPointSize({rect.x(), rect.y()}, {rect.width(), rect.height()});
        PainterContext dc(painter, item);
        DrawItem(dc, item, index, selected);
    });
    PreSubclassWindow();
}

CLineStyleCombo::~CLineStyleCombo() = default;

void CLineStyleCombo::PreSubclassWindow() {
    for (std::size_t i = 0; i < m_arrItems.size(); ++i)
        addItem(" ");
    setCurrentIndex(0);
}

void CLineStyleCombo::SetStyleOption(int32_t option) {
    m_nStyleOption = option;
    if (option == 3) {
        if (count() <= 4)
            addItem("");
    } else if (count() > 4) {
        removeItem(4);
    }
    update();
}

void CLineStyleCombo::DrawItem(DrawingContext& dc, const Rect& rect, int32_t index,
                               bool selected) const {
    // An index without an item (a cleared selection draws its field with -1) draws nothing.
    if (index < 0 || index >= static_cast<int32_t>(m_arrItems.size()))
        return;
    DrawLineStyleItem(dc, rect, m_nStyleOption, index, m_arrItems[static_cast<size_t>(index)],
                      selected);
}

CLineStyleWnd::CLineStyleWnd(platform::WindowHandle owner) : CapturingPopup(owner) {
    setMouseTracking(true);
}

bool CLineStyleWnd::Create(int32_t x, int32_t y, platform::WindowHandle owner) {
    // Created at (x - 72, y - 50), 72 x 50, then placed so that its client area ends at the
    // first window's client bottom-right: the pop-up grows upward from near the point.
    const Rect first{x - kWidth, y - 50, x, y};
    const Rect firstClient = first.deflatedBy(kFrame, kFrame);
    const Rect placed{firstClient.right - kWidth, firstClient.bottom - kHeight, firstClient.right,
                      firstClient.bottom};
    return CapturingPopup::open(new CLineStyleWnd(owner), placed);
}

Rect CLineStyleWnd::clientArea() const {
    return {0, 0, kWidth - 2 * kFrame, kHeight - 2 * kFrame};
}

void CLineStyleWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    {
        // The dialog frame: a raised edge and a ring of the face colour.
        PainterContext dc(painter, ClientRectOf(this));
        const Rect outer = ClientRectOf(this);
        dc.drawEdge(outer, Edge::Raised, EdgeSides::All);
        dc.frameRect(outer.deflatedBy(2, 2), GetSystemColor(SystemColor::ButtonFace));
    }
    // The rows, in the client area inside the frame.
    painter.translate(kFrame, kFrame);
    PainterContext inner(painter, clientArea());
    DrawLineStylePopup(inner, clientArea(), m_nSelected);
}

void CLineStyleWnd::mouseMoveEvent(QMouseEvent* event) {
    if (hasEnded())
        return;
    const QPoint p = event->position().toPoint() - QPoint(kFrame, kFrame);
    const int32_t row = LineStyleRowAt({p.x(), p.y()}, clientArea());
    if (row >= 0 && row != m_nSelected) {
        m_nSelected = row;
        update();
    }
}

void CLineStyleWnd::leftButtonReleased(Point, bool) {
    postToOwner(WM_LINESTYLE_SELECTED, static_cast<platform::WParam>(m_nSelected), 0);
    end();
}
