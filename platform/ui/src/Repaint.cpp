#include "platform/ui/Repaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace platform::ui {

void InvalidateWindow(QWidget* widget) {
    if (widget != nullptr) {
        widget->update();
    }
}

void InvalidateWindowRect(QWidget* widget, const Rect& rect) {
    if (widget != nullptr && !rect.isEmpty()) {
        widget->update(rect.left, rect.top, rect.width(), rect.height());
    }
}

void UpdateWindowNow(QWidget* widget) {
    if (widget != nullptr && widget->isVisible()) {
        // Marked areas wait as an update request on the top-level window.
        QCoreApplication::sendPostedEvents(widget->window(), QEvent::UpdateRequest);
    }
}

void RedrawWindowNow(QWidget* widget) {
    if (widget != nullptr && widget->isVisible()) {
        widget->repaint();
    }
}

}  // namespace platform::ui
