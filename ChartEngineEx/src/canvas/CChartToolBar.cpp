/*
 * Draws and runs the chart window's tool bars: a row or column of buttons, separators, a slider
 * and a scroll bar, plus a bottom bar with a fixed set of them. Descriptors go in through
 * AddButtons, Create then parents and counts the widgets, and SetSize lays them out using those
 * counts, so that order matters. A button click sends the descriptor's id to the parent canvas as
 * kCommand, while tip requests and slider or scroll actions pass through the bar's OnMessage. The
 * widgets point at descriptors owned elsewhere, which have to outlive them.
 */
#include "ChartEngineEx/canvas/CChartToolBar.h"

#include <QMouseEvent>
#include <QPainter>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/CChartScrollBar.h"
#include "ChartEngineEx/canvas/ChartBarModels.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/controls/CLineStyle.h"
#include "platform/core/AppPath.h"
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

constexpr platform::ui::ColorRef kBarFace = Rgb(214, 216, 220);

// Packs a widget-local point as screen coordinates, y in the high 16 bits and x in the low 16, the
// layout that OnMessage unpacks for kShowTipText. Screen point (300, 200) becomes 0x00C8012C. The
// mask on x matters: a negative x would otherwise set the upper bits and wipe out y.
platform::LParam ScreenPointLParam(const QWidget* widget, QPoint local) {
    const QPoint screen = widget->mapToGlobal(local);
    return static_cast<platform::LParam>((static_cast<uint32_t>(screen.y()) << 16) |
                                         (static_cast<uint32_t>(screen.x()) & 0xFFFF));
}

// The etched lines along the long sides of a horizontal bar's control.
void EtchBar(platform::ui::DrawingContext& dc, const Rect& r) {
    const auto shadow = GetSystemColor(SystemColor::ButtonShadow);
    const auto light = GetSystemColor(SystemColor::ButtonHighlight);
    dc.fillRect({r.left, r.top, r.right, r.top + 1}, shadow);
    dc.fillRect({r.left, r.top + 1, r.right, r.top + 2}, light);
    dc.fillRect({r.left, r.bottom - 2, r.right, r.bottom - 1}, shadow);
    dc.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, light);
}

// Draws one image centred in the area; shift moves it right and down by that many pixels, which
// gives the pressed look.
void DrawCell(platform::ui::DrawingContext& dc, const CChartToolBar* bar, int32_t image,
              const Rect& area, int32_t shift) {
    // Without a bitmap the button keeps its face and edges and just has no picture.
    if (bar == nullptr || !bar->ButtonBitmap()) {
        return;
    }
    const int32_t w = bar->GetBitmapWidth();
    const int32_t h = bar->GetBitmapHeight();
    // The strip holds ten cells per row, so image 13 sits in column 3 of row 1; with 16 by 16
    // cells its source is (48, 16).
    const Point source{(image % 10) * w, (image / 10) * h};
    const int32_t x = area.left + (area.width() - w) / 2 + shift;
    const int32_t y = area.top + (area.height() - h) / 2 + shift;
    const auto* bitmap = bar->ButtonBitmap().get();
    // The cell of the strip, drawn at its own size.
    platform::ui::ScopedClip clip(dc, {x, y, x + w, y + h});
    // The whole strip is drawn, moved back by the cell's offset so that the wanted cell lands at
    // (x, y); the clip above keeps its neighbours from showing.
    dc.drawBitmapAt(bitmap, {x - source.x, y - source.y});
}

void DrawSunken(platform::ui::DrawingContext& dc, const Rect& r) {
    const auto dark = GetSystemColor(SystemColor::DarkShadow);
    const auto light = GetSystemColor(SystemColor::ButtonHighlight);
    dc.fillRect({r.left, r.top, r.right, r.top + 1}, dark);
    dc.fillRect({r.left, r.top, r.left + 1, r.bottom}, dark);
    dc.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, light);
    dc.fillRect({r.right - 1, r.top, r.right, r.bottom}, light);
}

}  // namespace

// ---------------------------------------------------------------------------------- buttons

CChartButton::CChartButton(TBBUTTONPROP* prop)
    : m_pProp(prop), binding_(this, [](platform::Message&) { return 0; }) {
    // Move events have to arrive with no button held, because hover and tips are driven from
    // mouseMoveEvent.
    setMouseTracking(true);
}

CChartButton::~CChartButton() = default;

// Attaches the button to its bar. Qt hides a widget when its parent changes, so show() has to
// follow setParent(). The geometry is only a placeholder until the bar's SetSize places the
// button.
int32_t CChartButton::Create(CChartToolBar* bar) {
    m_pBar = bar;
    setParent(bar);
    setObjectName(m_pProp->nKind == TBBUTTONPROP::kSplit ||
                          m_pProp->nKind == TBBUTTONPROP::kSplitCheck
                      ? "ChartToolbar"
                      : "ChartButton");
    setGeometry(100, 100, 200, 200);
    show();
    return 1;
}

void CChartButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Rect r = platform::ui::ClientRectOf(this);
    PainterContext dc(painter, r);
    dc.fillRect(r, kBarFace);
    // A separator is a two-pixel groove and takes no hover, check or image drawing. At a width of
    // 5, x is 2, so the shadow fills column 1 and the highlight column 2.
    if (m_pProp->nKind == TBBUTTONPROP::kSeparator) {
        const int32_t x = r.width() / 2;
        dc.fillRect({x - 1, r.top + 2, x, r.bottom - 3}, GetSystemColor(SystemColor::ButtonShadow));
        dc.fillRect({x, r.top + 2, x + 1, r.bottom - 3},
                    GetSystemColor(SystemColor::ButtonHighlight));
        return;
    }
    EtchBar(dc, r);
    // The face starts two pixels in from top and bottom, so the edges drawn next don't cover the
    // etched lines.
    const Rect face{r.left, r.top + 2, r.right, r.bottom - 2};
    // A held button looks sunken only while the cursor is over it, so sliding off shows that
    // letting go will do nothing. A checked button stays sunken either way.
    const bool sunken = (m_bHover && m_bPressed) || m_nCheck != 0;
    if (sunken) {
        DrawSunken(dc, face);
    } else if (m_bHover) {
        dc.drawEdge(face, platform::ui::Edge::RaisedInner);
    }
    // The image shifts only during a press, not for the checked state, so a press on a checked
    // button is still visible.
    DrawCell(dc, m_pBar, m_pProp->nImage, face, m_bHover && m_bPressed ? 1 : 0);
}

void CChartButton::mouseMoveEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != m_bHover) {
        m_bHover = inside;
        update();
    }
    // The grab keeps move events coming after the cursor has left the button, which is how the
    // move that clears m_bHover gets here. During a press the grab is kept outside as well, so the
    // release still reaches this button.
    if (inside) {
        grabMouse();
    } else if (!m_bPressed) {
        releaseMouse();
    }
    if (m_pBar == nullptr) {
        return;
    }
    auto& queue = platform::MessageQueue::ui();
    // Tips are asked for only while hovering with no mouse button down; a drag or a move outside
    // hides the tip instead.
    if (inside && event->buttons() == Qt::NoButton) {
        queue.send(m_pBar->handle(), chartmsg::kShowTipText, 0,
                   ScreenPointLParam(this, event->position().toPoint()));
    } else {
        queue.send(m_pBar->handle(), chartmsg::kHideTipText, 0, 0);
    }
}

void CChartButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_bPressed = true;
    // Hover is worked out again here because the release handler needs it set, and a press may
    // come without a move before it.
    m_bHover = rect().contains(event->position().toPoint());
    update();
}

// Qt delivers the second press of a fast double click as this event, so it is treated as a press;
// otherwise quick clicking would lose every second click. The call is virtual, so a split button
// also records which part was hit.
void CChartButton::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void CChartButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    m_bPressed = false;
    // The check flips before the command goes out, so a handler that reads the button's state
    // finds the new value. A release outside changes nothing.
    if (m_pProp->nKind == TBBUTTONPROP::kCheck && inside) {
        m_nCheck = m_nCheck == 0 ? 1 : 0;
    }
    update();
    if (!inside) {
        releaseMouse();
    }
    // The command needs both a hover left from the press or a later move and a release inside the
    // button; dragging off before letting go cancels the click.
    if (m_bHover && inside && m_pBar != nullptr) {
        if (CCanvas* canvas = m_pBar->Canvas()) {
            platform::MessageQueue::ui().send(canvas->handle(), chartmsg::kCommand,
                                              static_cast<platform::WParam>(m_pProp->nID), 0);
        }
    }
    if (!inside) {
        m_bHover = false;
        update();
    }
}

void CChartButton::leaveEvent(QEvent*) {
    if (m_pBar != nullptr) {
        platform::MessageQueue::ui().send(m_pBar->handle(), chartmsg::kHideTipText, 0, 0);
    }
}

// Keeps the bar-relative rectangle in the descriptor and splits the button, in its own
// coordinates, into face and arrow. For a 32 by 20 button the client is {1, 1, 31, 19}, the face
// {1, 1, 19, 19} and the arrow {20, 1, 31, 19}. SetSize has to call this before painting, since
// both parts are drawn from these rectangles.
void CChartMsButton::SetRect(const Rect& rc) {
    m_pProp->rc = rc;
    const Rect client{1, 1, rc.width() - 1, rc.height() - 1};
    m_rcButton = {client.left, client.top, client.right - 12, client.bottom};
    m_rcArrow = {client.right - 11, client.top, client.right, client.bottom};
}

void CChartMsButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Rect r = platform::ui::ClientRectOf(this);
    PainterContext dc(painter, r);
    dc.fillRect(r, kBarFace);
    EtchBar(dc, r);
    const bool pressedButton = m_bPressed && m_nPressedPart == 1;
    const bool pressedArrow = m_bPressed && m_nPressedPart == 2;
    for (const auto& [part, pressed] :
         {std::pair{m_rcButton, pressedButton}, std::pair{m_rcArrow, pressedArrow}}) {
        // Comparing left edges tells the face from the arrow, so the checked state sinks only the
        // face while a press sinks whichever part was hit.
        if (pressed || (part.left == m_rcButton.left && m_nCheck != 0)) {
            DrawSunken(dc, part);
        } else if (m_bHover) {
            dc.drawEdge(part, platform::ui::Edge::RaisedInner);
        }
    }
    DrawCell(dc, m_pBar, m_pProp->nImage, m_rcButton, pressedButton ? 1 : 0);
    const int32_t cx = (m_rcArrow.left + m_rcArrow.right) / 2;
    const int32_t cy = (m_rcArrow.top + m_rcArrow.bottom) / 2;
    // A small downward triangle around the arrow part's centre. For an arrow part of {20, 1, 31,
    // 19} the centre is (25, 10) and the corners are (22, 9), (28, 9) and (25, 12).
    const Point tri[3] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
    platform::ui::ScopedBrush brush(dc, platform::ui::Brush::solid(Rgb(0, 0, 0)));
    platform::ui::ScopedPen pen(dc, platform::ui::Pen::solid(Rgb(0, 0, 0)));
    dc.polygon(tri, 3);
}

void CChartMsButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Part 1 is the face and part 2 the arrow. The limit is a fixed pixel column that suits a
    // 32-pixel button, where SetRect starts the arrow at 20; it does not follow m_rcArrow if the
    // width changes.
    m_nPressedPart = event->position().toPoint().x() > 19 ? 2 : 1;
    CChartButton::mousePressEvent(event);
}

// Replaces the base handler rather than extending it, because a release on the arrow must not flip
// the check and the clicked part has to be stored before the command is sent.
void CChartMsButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint p = event->position().toPoint();
    const bool inside = rect().contains(p);
    // Copied first, since m_nPressedPart is cleared below for painting while the command handler
    // still needs to know the part.
    const int32_t part = m_nPressedPart;
    if (m_pProp->nKind == TBBUTTONPROP::kSplitCheck && inside && p.x() < 19) {
        m_nCheck = m_nCheck == 0 ? 1 : 0;
    }
    m_bPressed = false;
    m_nPressedPart = 0;
    update();
    if (m_bHover && inside && m_pBar != nullptr) {
        // The chart window's command handler asks which part was clicked (OnSplitCommand).
        m_nPrevPressedPart = part;
        if (CCanvas* canvas = m_pBar->Canvas()) {
            platform::MessageQueue::ui().send(canvas->handle(), chartmsg::kCommand,
                                              static_cast<platform::WParam>(m_pProp->nID), 0);
        }
    }
    if (!inside) {
        m_bHover = false;
        releaseMouse();
        update();
    }
}

// ------------------------------------------------------------------------------------- bars

CChartToolBar::CChartToolBar()
    : binding_(this, [this](platform::Message& message) { return OnMessage(message); }) {
    // The overflow button's descriptor is a member of the bar and never enters m_arrCtrl, so
    // lookups by id don't find it and layout and tips handle it separately.
    m_ExtProp.nKind = TBBUTTONPROP::kOverflow;
    m_ExtProp.nID = kOverflowCommand;
    m_ExtProp.strTip = "見えないボタン";
}

// The widgets are deleted here, ahead of the QWidget base destructor. A deleted child removes
// itself from its parent, so Qt does not delete it a second time.
CChartToolBar::~CChartToolBar() {
    for (Entry& entry : m_arrCtrl) {
        delete entry.widget;
    }
    m_arrCtrl.clear();
}

// Null when the bar has no parent or the parent is not a CCanvas, so callers test the result
// before using it.
CCanvas* CChartToolBar::Canvas() const {
    return dynamic_cast<CCanvas*>(parentWidget());
}

// Entries must already have been added, as only those present now are parented and counted. Hidden
// entries are counted too; ShowMagLinkBtn corrects the count for the one it toggles.
int32_t CChartToolBar::Create(QWidget* parent) {
    setParent(parent);
    setObjectName("ChartToolbar");
    setGeometry(100, 100, 200, 200);
    m_ToolTip.Create(this);
    for (Entry& entry : m_arrCtrl) {
        // The casts rely on AddButtons having stored a kind that matches the class it created; a
        // new kind needs a case in both switches.
        switch (entry.kind) {
            case TBBUTTONPROP::kPush:
            case TBBUTTONPROP::kCheck:
            case TBBUTTONPROP::kSeparator:
                static_cast<CChartButton*>(entry.widget)->Create(this);
                if (entry.kind == TBBUTTONPROP::kSeparator) {
                    ++m_nSepCnt;
                } else {
                    ++m_nButtonCnt;
                }
                break;
            case TBBUTTONPROP::kSplit:
            case TBBUTTONPROP::kSplitCheck:
                static_cast<CChartButton*>(entry.widget)->Create(this);
                ++m_nMSButtonCnt;
                break;
            case TBBUTTONPROP::kSlider:
                static_cast<CChartSliderBar*>(entry.widget)->Create(this);
                break;
            case TBBUTTONPROP::kScroll:
                static_cast<CChartScrollBar*>(entry.widget)->Create(this);
                break;
            default:
                break;
        }
    }
    m_pExtButton = std::make_unique<CChartButton>(&m_ExtProp);
    m_pExtButton->Create(this);
    m_pExtButton->hide();
    // Set only once the overflow button exists, because SetSize uses that button without a null
    // test on a vertical bar. Resize events before this point are ignored.
    m_bCreated = 1;
    show();
    return 1;
}

// Loads the image strip by number: 217 gives /Image/chart/toolbar217.png under the application
// path. The result is 1 even if loading fails, and DrawCell then leaves the image out.
int32_t CChartToolBar::AddBitmap(int32_t first, int32_t resourceId) {
    m_nFirstBitmap = first;
    m_nBitmapID = resourceId;
    m_pBitmap = platform::ui::Bitmap::load(platform::GetAppPath() + "/Image/chart/toolbar" +
                                           std::to_string(resourceId) + ".png");
    return 1;
}

// Makes the widget that suits the descriptor's kind and appends it, so the order of calls is the
// order on the bar. The descriptor must stay alive as long as the widget. An unknown kind adds
// nothing yet still returns 1.
int32_t CChartToolBar::AddButtons(TBBUTTONPROP* prop) {
    QWidget* widget = nullptr;
    CBaseEmnt* element = nullptr;
    switch (prop->nKind) {
        case TBBUTTONPROP::kPush:
        case TBBUTTONPROP::kSeparator:
        case TBBUTTONPROP::kCheck: {
            auto* button = new CChartButton(prop);
            widget = button;
            element = button;
            break;
        }
        case TBBUTTONPROP::kSplit:
        case TBBUTTONPROP::kSplitCheck: {
            auto* button = new CChartMsButton(prop);
            widget = button;
            element = button;
            break;
        }
        case TBBUTTONPROP::kSlider: {
            auto* slider = new CChartSliderBar(prop);
            widget = slider;
            element = slider;
            break;
        }
        case TBBUTTONPROP::kScroll: {
            auto* scroll = new CChartScrollBar(prop);
            widget = scroll;
            element = scroll;
            break;
        }
        default:
            return 1;
    }
    // Both pointers refer to the same object: one for Qt geometry and visibility, the other for
    // the shared element interface. Only the widget pointer is deleted.
    m_arrCtrl.push_back({prop->nKind, widget, element});
    return 1;
}

TBBUTTONPROP* CChartToolBar::GetButtonInfo(int32_t id) const {
    CBaseEmnt* element = GetCtrl(id);
    return element != nullptr ? element->GetDesc() : nullptr;
}

// Swaps the descriptor of a button. Sliders and scroll bars fail the cast, so for their ids, as
// for unknown ones, the result is 0.
int32_t CChartToolBar::SetButtonInfo(int32_t id, TBBUTTONPROP* prop) {
    for (Entry& entry : m_arrCtrl) {
        if (entry.element->GetID() == id) {
            if (auto* button = dynamic_cast<CChartButton*>(entry.element)) {
                button->SetDesc(prop);
                return 1;
            }
        }
    }
    return 0;
}

void CChartToolBar::SetButtonState(int32_t id, int32_t state) {
    for (Entry& entry : m_arrCtrl) {
        if (entry.element->GetID() == id) {
            entry.element->SetState(state);
            entry.widget->update();
            return;
        }
    }
}

// Returns the first entry with this id, so an id has to be unique for its control to be reachable.
// Separators share id 0.
CBaseEmnt* CChartToolBar::GetCtrl(int32_t id) const {
    for (const Entry& entry : m_arrCtrl) {
        if (entry.element->GetID() == id) {
            return entry.element;
        }
    }
    return nullptr;
}

int32_t CChartToolBar::GetCtrlKind(int32_t id) const {
    for (const Entry& entry : m_arrCtrl) {
        if (entry.element->GetID() == id) {
            return entry.kind;
        }
    }
    return -1;
}

// Changes only the flag; the widget itself appears or disappears at the next SetSize.
void CChartToolBar::ShowButton(int32_t id, bool show) {
    if (CBaseEmnt* element = GetCtrl(id)) {
        element->SetShow(show ? 1 : 0);
    }
}

CChartScrollBar* CChartToolBar::ScrollBar() const {
    // The ids here and in SliderBar match the first two rows of the bottom bar's table. A bar
    // without such a control, or with another type under that id, gives null.
    return dynamic_cast<CChartScrollBar*>(GetCtrl(2000));
}

CChartSliderBar* CChartToolBar::SliderBar() const {
    return dynamic_cast<CChartSliderBar*>(GetCtrl(2001));
}

bool CChartToolBar::OverflowShown() const {
    // isHidden() reports an explicit hide, so the answer does not depend on whether the bar's own
    // window is on screen.
    return m_pExtButton && !m_pExtButton->isHidden();
}

// Docks the 20-pixel bar along the parent's bottom edge for location 0, otherwise along its right
// edge. In an 800 by 600 parent that is (0, 580, 800, 20) or (780, 0, 20, 600). A changed size
// leads to resizeEvent and so to a new layout.
void CChartToolBar::AutoSize() {
    QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return;
    }
    if (m_nLocation == 0) {
        setGeometry(0, parent->height() - 20, parent->width(), 20);
    } else {
        setGeometry(parent->width() - 20, 0, 20, parent->height());
    }
}

void CChartToolBar::SetSelfResize(int32_t flag) {
    m_bSelfResize = flag;
    if (m_bCreated != 0) {
        SetSize();
    }
}

// Places the controls one after another along the bar. Callers check m_bCreated first, since the
// vertical branch needs the overflow button.
void CChartToolBar::SetSize() {
    chartbar::BarLengths lengths;
    if (m_bSelfResize != 0) {
        lengths = chartbar::ComputeLengths(width(), m_nButtonCnt, m_nSepCnt, m_nMSButtonCnt,
                                           m_bSimpleMode);
    }
    // Size of a control along the bar's long axis, so a width on a horizontal bar and a height on
    // a vertical one.
    auto extent = [&](int32_t kind) {
        switch (kind) {
            case TBBUTTONPROP::kSeparator:
                return 5;
            case TBBUTTONPROP::kSlider:
                return lengths.slider;
            case TBBUTTONPROP::kScroll:
                return lengths.scroll;
            case TBBUTTONPROP::kSplit:
            case TBBUTTONPROP::kSplitCheck:
                return m_nMSButtonWidth;
            default:
                return m_nButtonWidth;
        }
    };
    if (m_nLocation == 0) {
        int32_t x = 0;
        int32_t laid = 0;
        for (Entry& entry : m_arrCtrl) {
            if (entry.kind > 6) {
                break;
            }
            // Simple mode keeps only the first two entries, which on the bottom bar are the scroll
            // bar and the slider. A hidden entry still counts below, so a third control never
            // moves up to take its place.
            if (m_bSimpleMode && laid >= 2) {
                entry.widget->setGeometry(0, 0, 0, 0);
                entry.widget->hide();
                continue;
            }
            if (entry.element->IsShow() == 0) {
                entry.widget->setGeometry(0, 0, 0, 0);
                entry.widget->hide();
                ++laid;
                continue;
            }
            const int32_t w = extent(entry.kind);
            const Rect rc{x, 0, x + w, height()};
            // The element gets its rectangle before the widget is shown, because a split button
            // derives its face and arrow parts from it.
            entry.element->SetRect(rc);
            entry.widget->setGeometry(rc.left, rc.top, rc.width(), rc.height());
            entry.widget->show();
            x += w;
            ++laid;
        }
        return;
    }
    // Vertical bar: as many controls as fit from the top, the rest behind the overflow button.
    const int32_t bottom = height();
    int32_t y = 1;
    m_nFirstHidden = -1;
    for (size_t i = 0; i < m_arrCtrl.size(); ++i) {
        Entry& entry = m_arrCtrl[i];
        if (entry.element->IsShow() == 0) {
            entry.widget->setGeometry(0, 0, 0, 0);
            entry.widget->hide();
            continue;
        }
        const int32_t h = extent(entry.kind);
        // Controls stop where they no longer fit or would leave under 15 pixels, the room the
        // overflow button takes. With bottom 100, y 70 and height 20, only 10 would remain, so
        // this entry is hidden unless it is the last one, which needs no overflow button after it.
        if (m_nFirstHidden < 0 && (y + h > bottom || bottom - y - h < 30 - 19 + 4)) {
            if (y + h > bottom || i + 1 < m_arrCtrl.size()) {
                m_nFirstHidden = static_cast<int32_t>(i);
            }
        }
        // Once one entry has been cut off, the later ones are hidden too, even a small one that
        // would fit, so the order stays unbroken.
        if (m_nFirstHidden >= 0) {
            entry.widget->setGeometry(0, 0, 0, 0);
            entry.widget->hide();
            continue;
        }
        const Rect rc{0, y, width(), y + h};
        entry.element->SetRect(rc);
        entry.widget->setGeometry(rc.left, rc.top, rc.width(), rc.height());
        entry.widget->show();
        y += h;
    }
    if (m_nFirstHidden < 0) {
        m_pExtButton->hide();
    } else {
        // This comes to bottom - 15 up to bottom - 2, the strip that the test above kept free.
        const Rect rc{0, bottom - 4 + 19 - 30, width(), bottom - 2};
        m_ExtProp.rc = rc;
        m_pExtButton->setGeometry(rc.left, rc.top, rc.width(), rc.height());
        m_pExtButton->show();
    }
}

void CChartToolBar::resizeEvent(QResizeEvent*) {
    if (m_bCreated != 0) {
        SetSize();
    }
}

void CChartToolBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Rect r = platform::ui::ClientRectOf(this);
    PainterContext dc(painter, r);
    dc.fillRect(r, kBarFace);
    dc.drawEdge(r, platform::ui::Edge::Etched);
}

// Finds the visible control under a screen point and shows its tip, with the rectangle converted
// to bar coordinates. A separator ends the search without a tip.
void CChartToolBar::ShowTipAt(Point screen) {
    const QPoint global(screen.x, screen.y);
    for (const Entry& entry : m_arrCtrl) {
        if (entry.widget->isHidden()) {
            continue;
        }
        const QRect window(entry.widget->mapToGlobal(QPoint(0, 0)), entry.widget->size());
        if (!window.contains(global)) {
            continue;
        }
        if (entry.kind == TBBUTTONPROP::kSeparator) {
            return;
        }
        QRect tip = window;
        // Long controls centre the tip's rectangle on the cursor instead of on themselves. With
        // the cursor at x 300 and a width of 200 the left edge becomes 200, and the half-width
        // shift on a horizontal bar then brings it to 300, right at the cursor.
        if (entry.kind == TBBUTTONPROP::kSlider || entry.kind == TBBUTTONPROP::kScroll) {
            tip.moveLeft(global.x() - tip.width() / 2);
        }
        if (m_nLocation == 0) {
            tip.translate(tip.width() / 2, 0);
        }
        const QPoint local = mapFromGlobal(tip.topLeft());
        m_ToolTip.ShowToolTip(
            {local.x(), local.y(), local.x() + tip.width(), local.y() + tip.height()},
            entry.element->GetDesc()->strTip, 10, m_nLocation);
        return;
    }
    if (m_pExtButton && !m_pExtButton->isHidden()) {
        QRect window(m_pExtButton->mapToGlobal(QPoint(0, 0)), m_pExtButton->size());
        if (window.contains(global)) {
            window.translate(window.width(), 0);
            const QPoint local = mapFromGlobal(window.topLeft());
            m_ToolTip.ShowToolTip(
                {local.x(), local.y(), local.x() + window.width(), local.y() + window.height()},
                m_ExtProp.strTip, 10, m_nLocation);
        }
    }
}

platform::MessageResult CChartToolBar::OnMessage(platform::Message& message) {
    switch (message.message) {
        case chartmsg::kScrollAction:
        case chartmsg::kSliderAction: {
            CCanvas* canvas = Canvas();
            if (canvas == nullptr) {
                return 0;
            }
            // The high 16 bits carry the action code and the low 16 the position: 0x00050064 means
            // code 5 at position 100. Positions are therefore limited to 0 to 65535.
            const auto code = static_cast<uint32_t>((message.wParam >> 16) & 0xFFFF);
            const auto position = static_cast<uint32_t>(message.wParam & 0xFFFF);
            if (message.message == chartmsg::kScrollAction) {
                canvas->ScrollAction(code, position);
            } else {
                canvas->SliderAction(code, position);
            }
            return 0;
        }
        case chartmsg::kShowTipText: {
            const auto l = static_cast<uint32_t>(message.lParam);
            // The casts to int16_t restore the sign, so points on a monitor left of or above the
            // primary one survive: 0xFFF6 reads as -10.
            ShowTipAt({static_cast<int16_t>(l & 0xFFFF), static_cast<int16_t>(l >> 16)});
            return 0;
        }
        case chartmsg::kHideTipText:
            m_ToolTip.hide();
            return 0;
        default:
            return 0;
    }
}

// ------------------------------------------------------------------------------- bottom bar

CChartBtmBar::CChartBtmBar() {
    AddBitmap(16, 217);
    struct Row {
        int32_t kind;
        int32_t id;
        int32_t image;
        const char* tip;
    };
    // Row order is layout order, and simple mode depends on the first two rows. The ids are also
    // written out in ScrollBar, SliderBar, OnSplitCommand, ShowMagLinkBtn and OnMessage, so a
    // change here has to be made there as well.
    static constexpr Row kRows[16] = {
        {TBBUTTONPROP::kScroll, 2000, 0, "表示位置調整"},
        {TBBUTTONPROP::kSlider, 2001, 0, "拡大・縮小"},
        {TBBUTTONPROP::kPush, 2013, 0, "現在拡大固定"},
        {TBBUTTONPROP::kSeparator, 0, 0, "SEP"},
        {TBBUTTONPROP::kPush, 2002, 1, "全体表示"},
        {TBBUTTONPROP::kCheck, 2003, 2, "インジケーター表示切替"},
        {TBBUTTONPROP::kPush, 2004, 3, "インデックス設定"},
        {TBBUTTONPROP::kCheck, 2014, 4, "逆転チャート"},
        {TBBUTTONPROP::kSplit, 2005, 5, "線スタイル"},
        {TBBUTTONPROP::kSplit, 2006, 6, "色"},
        {TBBUTTONPROP::kCheck, 2007, 7, "クロスライン"},
        {TBBUTTONPROP::kPush, 2008, 8, "老眼鏡拡大"},
        {TBBUTTONPROP::kSeparator, 0, 0, "SEP"},
        {TBBUTTONPROP::kCheck, 2010, 9, "データウィンドウ"},
        {TBBUTTONPROP::kCheck, 2011, 10, "データ一覧"},
        {TBBUTTONPROP::kCheck, 2012, 11, "Tooltipデータ表示"},
    };
    for (const Row& row : kRows) {
        auto prop = std::make_unique<TBBUTTONPROP>();
        prop->nKind = row.kind;
        prop->nID = row.id;
        prop->nImage = row.image;
        prop->strTip = row.tip;
        AddButtons(prop.get());
        // The bar owns the descriptors through unique_ptr, so the pointers given to the widgets
        // stay valid while the vector grows.
        m_Props.push_back(std::move(prop));
    }
    m_bSelfResize = 1;
}

// The widgets must go before m_Props, which is destroyed after this body and before the base
// destructor runs. Clearing the list leaves the base loop with nothing to delete twice.
CChartBtmBar::~CChartBtmBar() {
    for (Entry& entry : m_arrCtrl) {
        delete entry.widget;
    }
    m_arrCtrl.clear();
}

void CChartBtmBar::OnSplitCommand(int32_t id) {
    auto* button = dynamic_cast<CChartMsButton*>(GetCtrl(id));
    CCanvas* canvas = Canvas();
    if (button == nullptr || canvas == nullptr || (id != 2005 && id != 2006)) {
        return;
    }
    // A click on the face applies the remembered style or colour again without opening a popup; a
    // click on the arrow goes on to the popup.
    if (button->ClickedPart() == 1) {
        if (id == 2005) {
            platform::MessageQueue::ui().post(canvas->handle(), chartmsg::kLineStyleChosen,
                                              static_cast<platform::WParam>(m_nCurStyle), 0);
        } else {
            platform::MessageQueue::ui().send(canvas->handle(), chartmsg::kColorChosen,
                                              static_cast<platform::WParam>(m_crCurrent), 0);
        }
        return;
    }
    // Popups are placed from the button's top right corner on screen. With that corner at (500,
    // 600) the palette opens at (352, 482) and the line style window at (500, 603).
    const QPoint topRight = button->mapToGlobal(QPoint(button->width(), 0));
    if (id == 2006) {
        // The palette opens on black, whatever colour the bar kept.
        CColourPopup::Open(topRight.x() - 148, topRight.y() - 118, 0, handle(), 10, "More...");
    } else {
        CLineStyleWnd::Create(topRight.x(), topRight.y() + 3, handle());
    }
}

void CChartBtmBar::ShowMagLinkBtn(int32_t show) {
    CBaseEmnt* button = GetCtrl(2013);
    // Leaving early when nothing changes keeps the button count right; a repeated call would
    // otherwise adjust it twice.
    if (button == nullptr || (button->IsShow() != 0) == (show != 0)) {
        return;
    }
    button->SetShow(show != 0 ? 1 : 0);
    // The count feeds the slider and scroll bar lengths, so it has to change before SetSize shares
    // out the space.
    AdjustCounts(show != 0 ? 1 : -1, 0);
    if (m_bCreated != 0) {
        SetSize();
    }
}

// Handles the line style and colour choices and leaves other messages to the base bar. A choice is
// remembered first, so a later click on the button's face can repeat it, and is then passed to the
// canvas if there is one.
platform::MessageResult CChartBtmBar::OnMessage(platform::Message& message) {
    if (message.message == chartmsg::kBarLineStyle) {
        m_nCurStyle = static_cast<int32_t>(message.wParam);
        if (CCanvas* canvas = Canvas()) {
            platform::MessageQueue::ui().post(canvas->handle(), chartmsg::kLineStyleChosen,
                                              message.wParam, 0);
        }
        // Hover is dropped so that the button is not left drawn as raised once the choice has been
        // made.
        if (auto* button = dynamic_cast<CChartButton*>(GetCtrl(2005))) {
            button->SetHover(false);
        }
        update();
        return 0;
    }
    if (message.message == chartmsg::kBarColourChosen) {
        m_crCurrent = static_cast<COLORREF>(message.wParam);
        if (CCanvas* canvas = Canvas()) {
            platform::MessageQueue::ui().send(canvas->handle(), chartmsg::kColorChosen,
                                              message.wParam, 0);
        }
        if (auto* button = dynamic_cast<CChartButton*>(GetCtrl(2006))) {
            button->SetHover(false);
        }
        update();
        return 1;
    }
    return CChartToolBar::OnMessage(message);
}
