#pragma once
// A left click sent straight to a widget, for tests whose widgets are never shown: the press and
// the release go to the widget itself (QCoreApplication::sendEvent), so no window, pointer
// position or double-click timing is involved. A test that needs real window-system input (the
// widget under the pointer, grabs, double clicks) uses WindowInput.h instead.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QWidget>

namespace kxtest {

// A press and release of the left button in the middle of the widget, as a person clicks.
// The widget must not be null.
inline void SendClick(QWidget* widget) {
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(local);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, local, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

}  // namespace kxtest
