/*
 * Keeps the child frames of an MDI area in one list, frontmost first, along with the frame that is
 * active. Attaching and raising move a frame to the head of that list and to the top of the widget
 * stack together, so the two orders agree. Activation raises first, then tells the old frame, the
 * new frame and the callback. Losing the active frame hands activation to the frontmost visible
 * one left. A resize refits the maximized frames and lines up the minimized ones along the bottom
 * edge.
 */
#include "platform/ui/MdiClient.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

#include "platform/ui/MdiChildFrame.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/WindowOps.h"

namespace platform::ui {

MdiClient::MdiClient(QWidget* parent) : QWidget(parent) {}

MdiClient::~MdiClient() {
    // Frames still inside die with the widget; they must not call back into a half-destroyed
    // client.
    for (MdiChildFrame* frame : frames_)
        frame->client_ = nullptr;
    frames_.clear();
    active_ = nullptr;
}

void MdiClient::attach(MdiChildFrame* frame) {
    // The new frame goes to the front but does not become active: active_ changes only once
    // activateFrame runs for it.
    frames_.insert(frames_.begin(), frame);
    frame->raise();
}

void MdiClient::detach(MdiChildFrame* frame) {
    const auto it = std::find(frames_.begin(), frames_.end(), frame);
    if (it == frames_.end())
        return;
    frames_.erase(it);
    activateNextAfter(frame);
}

// Does nothing unless the given frame is the active one. The frame may still be in the list, so
// the search skips it by pointer as well as skipping hidden frames.
void MdiClient::activateNextAfter(MdiChildFrame* frame) {
    if (active_ != frame)
        return;
    // Cleared before the hand-over, so activateFrame finds no previous frame and the one leaving
    // gets no activationChanged(false).
    active_ = nullptr;
    MdiChildFrame* next = nullptr;
    for (MdiChildFrame* candidate : frames_) {
        if (candidate != frame && candidate->isVisible()) {
            next = candidate;
            break;
        }
    }
    if (next) {
        activateFrame(next);
    } else if (onActiveFrameChanged) {
        // With a successor, activateFrame makes this call; only the case of no visible frame left
        // has to report null here.
        onActiveFrameChanged(nullptr);
    }
}

void MdiClient::raiseFrame(MdiChildFrame* frame) {
    const auto it = std::find(frames_.begin(), frames_.end(), frame);
    if (it == frames_.end())
        return;
    // Brings the one frame to the head and keeps the order of the rest: with A, B, C and C raised,
    // the list becomes C, A, B.
    std::rotate(frames_.begin(), it, it + 1);
    frame->raise();
}

// Null clears the activation; a frame that is not in the list is ignored. A frame that is already
// active is still raised, but nobody is notified again.
void MdiClient::activateFrame(MdiChildFrame* frame) {
    if (frame && std::find(frames_.begin(), frames_.end(), frame) == frames_.end())
        return;
    if (frame)
        raiseFrame(frame);
    if (frame == active_)
        return;
    MdiChildFrame* previous = active_;
    // Set before the notifications, so code they run already sees the new active frame.
    active_ = frame;
    if (previous)
        previous->activationChanged(false);
    if (frame) {
        frame->activationChanged(true);
        // The keyboard goes to the frame's pane unless something inside already has it.
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !frame->isAncestorOf(focus))
            frame->setFocus(Qt::OtherFocusReason);
    }
    if (onActiveFrameChanged)
        onActiveFrameChanged(frame);
}

void MdiClient::setBackgroundColor(ColorRef color) {
    background_ = color;
    update();
}

void MdiClient::setBackgroundPainter(std::function<void(DrawingContext&)> painter) {
    backgroundPainter_ = std::move(painter);
    update();
}

void MdiClient::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PainterContext dc(painter, area());
    if (backgroundPainter_)
        backgroundPainter_(dc);
    else
        dc.fillRect(area(), background_);
}

void MdiClient::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (MdiChildFrame* frame : frames_) {
        if (frame->isOwnMaximized())
            MoveWindowTo(frame, area());
    }
    arrangeMinimized();
}

void MdiClient::arrangeMinimized() {
    // Oldest first from the left, as the frames were opened (the z-order list holds the newest
    // first).
    int32_t x = 0;
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
        MdiChildFrame* frame = *it;
        if (!frame->isMinimizedFrame())
            continue;
        const FrameBorders b = frame->borders();
        // Only the borders and caption count, so a minimized frame has no client height. Slots
        // advance only for minimized frames: the second one starts at x = minimizedWidth.
        const int32_t h = b.top + b.bottom;
        MoveWindowTo(frame, {x, height() - h, x + kSystemMetrics.minimizedWidth, height()});
        x += kSystemMetrics.minimizedWidth;
    }
}

}  // namespace platform::ui
