/*
 * Runs a pop-up that holds the mouse and keyboard from opening until it ends. open checks the
 * owner, shows the pop-up, calls opened and then takes both grabs; a left release or Escape
 * reaches a handler whose base version calls end. The owner is kept as a queue handle, and
 * messages to it go through the UI queue. A live count follows construction and destruction.
 */
#include "platform/ui/CapturingPopup.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

namespace platform::ui {

namespace {

int32_t& LivePopups() {
    static int32_t count = 0;
    return count;
}

int32_t& CreationFaults() {
    static int32_t faults = 0;
    return faults;
}

}  // namespace

CapturingPopup::CapturingPopup(platform::WindowHandle owner)
    : QWidget(WidgetOfHandle(owner), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                         Qt::NoDropShadowWindowHint),
      owner_(owner) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    ++LivePopups();
}

CapturingPopup::~CapturingPopup() {
    // Repeats the releases of end, for a pop-up that is deleted without having been ended.
    ReleaseCaptureFrom(this);
    if (QWidget::keyboardGrabber() == this)
        releaseKeyboard();
    --LivePopups();
}

bool CapturingPopup::open(CapturingPopup* popup, const Rect& screenRect) {
    if (!popup)
        return false;
    // open takes over the pop-up: when creation is refused it is deleted here, so the caller must
    // not use the pointer after false.
    if (CreationFaults() > 0 || !platform::MessageQueue::ui().isWindow(popup->owner_)) {
        delete popup;
        return false;
    }
    popup->setGeometry(QRectOf(screenRect));
    popup->show();
    popup->opened();
    // opened may already have ended the pop-up. Taking the grabs now would give the input to a
    // hidden widget. Reading ended_ still works because end defers the deletion.
    if (popup->ended_)
        return true;
    SetCaptureTo(popup);
    popup->grabKeyboard();
    return true;
}

Rect CapturingPopup::screenRect() const {
    return WindowRectOnScreen(this);
}

int32_t CapturingPopup::liveCount() {
    return LivePopups();
}

void CapturingPopup::end() {
    if (ended_)
        return;
    // Set first, so that a repeated or nested call returns at once and the handlers below ignore
    // further input.
    ended_ = true;
    ReleaseCaptureFrom(this);
    if (QWidget::keyboardGrabber() == this)
        releaseKeyboard();
    hide();
    // end is reached from the pop-up's own event handlers, which are still on the stack, so the
    // object may go only after control is back in the event loop.
    deleteLater();
}

void CapturingPopup::leftButtonReleased(Point, bool) {
    end();
}

void CapturingPopup::escapePressed() {
    end();
}

platform::MessageResult CapturingPopup::sendToOwner(uint32_t message, platform::WParam wParam,
                                                    platform::LParam lParam) const {
    return platform::MessageQueue::ui().send(owner_, message, wParam, lParam);
}

void CapturingPopup::postToOwner(uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam) const {
    platform::MessageQueue::ui().post(owner_, message, wParam, lParam);
}

void CapturingPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (ended_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    const Point screenPoint{global.x(), global.y()};
    // With the mouse captured, the release can happen outside the pop-up; the flag tells the
    // handler which case it is.
    leftButtonReleased(screenPoint, screenRect().contains(screenPoint));
}

void CapturingPopup::keyPressEvent(QKeyEvent* event) {
    if (!ended_ && event->key() == Qt::Key_Escape) {
        escapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

ScopedPopupCreationFault::ScopedPopupCreationFault() {
    // A count rather than a flag, so guards can nest: open keeps failing until the last one is
    // gone.
    ++CreationFaults();
}

ScopedPopupCreationFault::~ScopedPopupCreationFault() {
    --CreationFaults();
}

}  // namespace platform::ui
