#include "platform/ui/MdiChildFrame.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/ui/MdiClient.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/WindowOps.h"

namespace platform::ui {

namespace {

Point GlobalPointOf(const QMouseEvent* event) {
    const QPoint p = event->globalPosition().toPoint();
    return {p.x(), p.y()};
}

Point LocalPointOf(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

// Activates the frame under every press before the widget under the pointer handles it, so a
// click on a form's control brings its screen to the front as a click on the caption does.
class PressActivationFilter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
            watched->isWidgetType()) {
            if (MdiChildFrame* frame = FrameOfWidget(static_cast<QWidget*>(watched)))
                frame->mouseActivate();
        }
        return false;
    }
};

void InstallPressActivation() {
    static PressActivationFilter* filter = nullptr;
    if (filter || !QApplication::instance())
        return;
    filter = new PressActivationFilter;
    filter->setParent(QApplication::instance());
    QApplication::instance()->installEventFilter(filter);
}

}  // namespace

MdiChildFrame* FrameOfWidget(QWidget* widget) {
    // Within the widget's own window only: a dialog or pop-up owned by a frame is not inside it.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<MdiChildFrame*>(w))
            return frame;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

MdiChildFrame::MdiChildFrame(MdiClient* client) : QWidget(client), client_(client) {
    InstallPressActivation();
    setAttribute(Qt::WA_Hover, true);
    setMouseTracking(true);
    hide();
    if (client_)
        client_->attach(this);
    else
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

MdiChildFrame::~MdiChildFrame() {
    if (client_)
        client_->detach(this);
}

void MdiChildFrame::setFrameStyle(const FrameStyle& style) {
    style_ = style;
    placePane();
    update();
}

Rect MdiChildFrame::clientRect() const {
    const FrameBorders b = borders();
    Rect r{b.left, b.top, width() - b.right, height() - b.bottom};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

void MdiChildFrame::setTitle(const std::string& utf8) {
    title_ = utf8;
    setWindowTitle(QString::fromStdString(utf8));
    update();
}

Size MdiChildFrame::minimumTrackSize() const {
    const FrameBorders b = borders();
    int32_t buttons = 0;
    for (const MdiCaptionButton& button : buttons_) {
        if (button.visible)
            buttons += button.rect.width() + 2;
    }
    return {b.left + b.right + buttons + 2 * kSystemMetrics.edge, b.top + b.bottom};
}

int MdiChildFrame::buttonAt(Point windowPoint) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].visible && buttons_[i].rect.contains(windowPoint))
            return static_cast<int>(i);
    }
    return -1;
}

int32_t MdiChildFrame::hitTest(Point windowPoint) const {
    const int index = buttonAt(windowPoint);
    if (index >= 0)
        return buttons_[static_cast<std::size_t>(index)].hitCode;
    return FrameHitTest(style_, frameSize(), windowPoint);
}

void MdiChildFrame::setCaptionButtons(std::vector<MdiCaptionButton> buttons) {
    if (buttons == buttons_)
        return;
    buttons_ = std::move(buttons);
    if (hot_ >= static_cast<int>(buttons_.size()))
        hot_ = -1;
    if (pressed_ >= static_cast<int>(buttons_.size()))
        pressed_ = -1;
    update();
}

void MdiChildFrame::setHot(int index) {
    if (index == hot_)
        return;
    hot_ = index;
    update();
    hotButtonChanged(index);
}

void MdiChildFrame::defaultSysCommand(int32_t command, int32_t lParam) {
    switch (command) {
        case syscmd::kMove:
        case syscmd::kSize:
            // Only a press on the frame starts a drag; there is no keyboard move or size.
            if (leftDown_) {
                dragHit_ = command == syscmd::kMove ? hit::kCaption : lParam;
                dragStart_ = WindowRectInParent(this);
                grabMouse();
            }
            break;
        case syscmd::kMaximize:
            if (isFloating())
                showMaximized();
            else
                ownMaximize();
            break;
        case syscmd::kLeaveOwnMaximize:
            leaveOwnMaximize();
            break;
        case syscmd::kMinimize:
            minimizeFrame();
            break;
        case syscmd::kRestore:
            restoreFrame();
            break;
        case syscmd::kClose:
            close();
            break;
        default:
            break;
    }
}

void MdiChildFrame::ownMaximize() {
    if (isFloating() || ownMaximized_)
        return;
    if (isMinimizedFrame())
        restoreFrame();
    restoreRect_ = WindowRectInParent(this);
    ownMaximized_ = true;
    MoveWindowTo(this, client_->area());
    update();
}

void MdiChildFrame::leaveOwnMaximize() {
    if (!ownMaximized_)
        return;
    ownMaximized_ = false;
    if (restoreRect_)
        MoveWindowTo(this, *restoreRect_);
    restoreRect_.reset();
    update();
}

bool MdiChildFrame::isMinimizedFrame() const {
    if (isFloating())
        return isMinimized();
    return GetWindowPlacement(this).state == ShowState::Minimized;
}

bool MdiChildFrame::isSystemMaximized() const {
    return isFloating() && isMaximized();
}

void MdiChildFrame::minimizeFrame() {
    if (isFloating()) {
        showMinimized();
        return;
    }
    if (isMinimizedFrame())
        return;
    SetWindowPlacement(this, {WindowRectInParent(this), ShowState::Minimized});
    client_->arrangeMinimized();
    update();
}

void MdiChildFrame::restoreFrame() {
    if (isFloating()) {
        showNormal();
        return;
    }
    if (!isMinimizedFrame())
        return;
    // Back in the normal state, at the normal rectangle.
    SetWindowPlacement(this, {GetWindowPlacement(this).normal, ShowState::Normal});
    client_->arrangeMinimized();
    update();
}

void MdiChildFrame::floatOnDesktop(const Rect& screenRect, bool topMost) {
    if (ownMaximized_) {
        ownMaximized_ = false;
        restoreRect_.reset();
    }
    if (!isFloating()) {
        if (isMinimizedFrame())
            SetWindowPlacement(this, {GetWindowPlacement(this).normal, ShowState::Normal});
        MdiClient* old = client_;
        client_ = nullptr;
        old->detach(this);
    }
    ReparentToTopLevel(this, screenRect, TopLevelFrame::Frameless, topMost);
    placePane();
}

void MdiChildFrame::dockInto(MdiClient* client, const Rect& rect) {
    if (!client)
        return;
    if (client_ && client_ != client) {
        MdiClient* old = client_;
        client_ = nullptr;
        old->detach(this);
    }
    ReparentToChild(this, client, rect);
    if (client_ != client) {
        client_ = client;
        client_->attach(this);
    }
    placePane();
}

void MdiChildFrame::activate() {
    if (client_) {
        client_->activateFrame(this);
        return;
    }
    raise();
    activateWindow();
    // The window system may answer later (or, off screen, not at all): draw active now.
    activationChanged(true);
}

void MdiChildFrame::mouseActivate() {
    if (client_ && client_->activeFrame() == this && client_->frames().front() == this)
        return;
    if (!client_ && activeLook_ && isActiveWindow())
        return;
    activate();
}

void MdiChildFrame::activationChanged(bool active) {
    setActiveLook(active);
}

void MdiChildFrame::setActiveLook(bool active) {
    if (active == activeLook_)
        return;
    activeLook_ = active;
    update();
}

void MdiChildFrame::paintNonClient(DrawingContext& dc) {
    const Size size = frameSize();
    const FrameBorders b = borders();
    const ColorRef face = GetSystemColor(SystemColor::ButtonFace);
    const ColorRef shadow = GetSystemColor(SystemColor::ButtonShadow);
    dc.fillRect({0, 0, size.cx, b.top}, face);
    dc.fillRect({0, 0, b.left, size.cy}, face);
    dc.fillRect({size.cx - b.right, 0, size.cx, size.cy}, face);
    dc.fillRect({0, size.cy - b.bottom, size.cx, size.cy}, face);
    dc.frameRect({0, 0, size.cx, size.cy}, shadow);
    const Rect caption = captionRect();
    if (caption.isEmpty())
        return;
    const ColorRef band = activeLook_ ? GetSystemColor(SystemColor::Highlight) : shadow;
    dc.fillRect(caption, band);
    ScopedFont font(dc, LogicalFont::fromPoints("MS UI Gothic", 9, kWeightBold));
    dc.setTextColor(GetSystemColor(SystemColor::HighlightText));
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.drawText(title_, caption.deflatedBy(4, 0),
                TextFormat::SingleLine | TextFormat::VCenter | TextFormat::EndEllipsis |
                    TextFormat::NoPrefix);
}

void MdiChildFrame::moving(Rect&) {}

void MdiChildFrame::captionDoubleClicked() {
    if (isMinimizedFrame() || isSystemMaximized())
        sendSysCommand(syscmd::kRestore);
    else if (ownMaximized_)
        sendSysCommand(syscmd::kLeaveOwnMaximize);
    else if (style_.maximizeBox)
        sendSysCommand(syscmd::kMaximize);
}

void MdiChildFrame::placePane() {
    if (QWidget* pane = ChildWindowById(this, kPaneControlId))
        MoveWindowTo(pane, clientRect());
}

void MdiChildFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PainterContext dc(painter, {0, 0, width(), height()});
    if (!ChildWindowById(this, kPaneControlId))
        dc.fillRect(clientRect(), GetSystemColor(SystemColor::ButtonFace));
    paintNonClient(dc);
}

void MdiChildFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePane();
}

void MdiChildFrame::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    moved();
}

void MdiChildFrame::mousePressEvent(QMouseEvent* event) {
    const Point local = LocalPointOf(event);
    const int32_t code = hitTest(local);
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int button = buttonAt(local);
    if (button >= 0) {
        if (buttons_[static_cast<std::size_t>(button)].enabled) {
            pressed_ = button;
            pressedInside_ = true;
            grabMouse();
            update();
        }
        return;
    }
    // The drag starts where the press was, not where the pointer is by now.
    dragPointer_ = GlobalPointOf(event);
    leftDown_ = true;
    if (code == hit::kCaption) {
        sendSysCommand(syscmd::kMove, code);
    } else if (IsSizingHit(code) && code != hit::kBorder) {
        sendSysCommand(syscmd::kSize, code);
    }
    leftDown_ = false;
}

void MdiChildFrame::mouseMoveEvent(QMouseEvent* event) {
    const Point local = LocalPointOf(event);
    if (pressed_ >= 0) {
        const bool inside = buttons_[static_cast<std::size_t>(pressed_)].rect.contains(local);
        if (inside != pressedInside_) {
            pressedInside_ = inside;
            update();
        }
        return;
    }
    if (dragHit_ != hit::kNowhere) {
        const Point now = GlobalPointOf(event);
        Rect proposed =
            DragRect(dragHit_, dragStart_, {now.x - dragPointer_.x, now.y - dragPointer_.y},
                     minimumTrackSize());
        if (dragHit_ == hit::kCaption)
            moving(proposed);
        MoveWindowTo(this, proposed);
        return;
    }
    setHot(buttonAt(local));
    // The pointer shows which way a press on the border sizes the frame.
    switch (hitTest(local)) {
        case hit::kLeft:
        case hit::kRight:
            setCursor(Qt::SizeHorCursor);
            break;
        case hit::kTop:
        case hit::kBottom:
            setCursor(Qt::SizeVerCursor);
            break;
        case hit::kTopLeft:
        case hit::kBottomRight:
            setCursor(Qt::SizeFDiagCursor);
            break;
        case hit::kTopRight:
        case hit::kBottomLeft:
            setCursor(Qt::SizeBDiagCursor);
            break;
        default:
            unsetCursor();
            break;
    }
}

void MdiChildFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        const Point local = LocalPointOf(event);
        const int32_t code = hitTest(local);
        if (code != hit::kClient && code != hit::kNowhere)
            nonClientRightButtonUp(code, GlobalPointOf(event));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (pressed_ >= 0) {
        const int index = pressed_;
        const bool inside =
            buttons_[static_cast<std::size_t>(index)].rect.contains(LocalPointOf(event));
        pressed_ = -1;
        pressedInside_ = false;
        releaseMouse();
        update();
        if (inside)
            sendSysCommand(buttons_[static_cast<std::size_t>(index)].command);
        return;
    }
    endDrag();
}

void MdiChildFrame::endDrag() {
    if (dragHit_ == hit::kNowhere)
        return;
    dragHit_ = hit::kNowhere;
    releaseMouse();
}

void MdiChildFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && buttonAt(LocalPointOf(event)) < 0 &&
        hitTest(LocalPointOf(event)) == hit::kCaption) {
        endDrag();
        captionDoubleClicked();
        return;
    }
    mousePressEvent(event);
}

void MdiChildFrame::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (pressed_ < 0)
        setHot(-1);
}

void MdiChildFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isFloating())
        activationChanged(isActiveWindow());
}

void MdiChildFrame::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden frame (a closed one waits hidden for its deletion) is no longer the active one.
    if (client_ && client_->activeFrame() == this) {
        activationChanged(false);
        client_->activateNextAfter(this);
    }
}

}  // namespace platform::ui
