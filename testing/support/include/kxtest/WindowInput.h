#pragma once
// Mouse, key and drag input delivered as the window system delivers it. Mouse and key events
// enter Qt where the platform's do (Qt GUI's window-system entry, the one Qt Test uses), so
// everything Qt does with real input happens: the widget under the pointer gets the press, the
// motion and release follow it there, a mouse or keyboard grabber takes them instead, enter and
// leave pass between widgets, a second press soon after a first one is a double click, a click
// gives the focus, keys go to the focus widget after the shortcut check. Drags enter at the
// window (QWindow) as the platform's drag does, whose widget layer finds the drop target under
// the pointer and sends it enter, move and leave.
//
// Positions are in the coordinates of the widget given; its window must have been shown. Header
// only, for the GUI test programs (no Qt Test library: only Qt GUI's exported entry points and
// Qt Test's header-only spontaneous-event marker).

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <vector>

// Qt GUI's entry points for input from the window system (exported, declared by Qt Test).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace kxtest {

namespace input_detail {

// The clock of the events (milliseconds) and the buttons held, as the window system keeps them.
struct PointerState {
    int clock = 1000;
    Qt::MouseButtons held;
    QPointer<QWindow> window;  // the window the pointer is in
};

inline PointerState& Pointer() {
    static PointerState state;
    return state;
}

// Hands an event to a window as the window system does.
inline void SendFromWindowSystem(QWindow* window, QEvent* event) {
    QSpontaneKeyEvent::setSpontaneous(event);
    QApplication::sendEvent(window, event);
}

// The pointer comes into the window (leaving the one it was in), as the platform reports it.
inline void EnterWindow(QWindow* window, QPointF inWindow, QPointF global) {
    PointerState& pointer = Pointer();
    if (pointer.window == window)
        return;
    if (pointer.window) {
        QEvent leave(QEvent::Leave);
        SendFromWindowSystem(pointer.window, &leave);
    }
    pointer.window = window;
    QEnterEvent enter(inWindow, inWindow, global);
    SendFromWindowSystem(window, &enter);
}

inline void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                  Qt::KeyboardModifiers modifiers, int elapsed) {
    // What the window system reported before (a window shown under the pointer) comes first.
    QApplication::processEvents();
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    const QPointF global = widget->mapToGlobal(QPointF(at));
    const QPointF inWindow = window->mapFromGlobal(global);
    PointerState& pointer = Pointer();
    EnterWindow(window, inWindow, global);
    if (type == QEvent::MouseButtonPress)
        pointer.held |= button;
    else if (type == QEvent::MouseButtonRelease)
        pointer.held &= ~Qt::MouseButtons(button);
    pointer.clock += elapsed;
    qt_handleMouseEvent(window, inWindow, global, pointer.held, button, type, modifiers,
                        pointer.clock);
    QApplication::processEvents();
}

// Longer than any double-click interval: the next press is a press of its own.
inline constexpr int kPause = 1000;

}  // namespace input_detail

// The pointer moves to a point of widget (with the buttons held as they are).
inline void MouseMove(QWidget* widget, QPoint at) {
    input_detail::Mouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::NoModifier, 10);
}

inline void MousePress(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    input_detail::Mouse(widget, QEvent::MouseButtonPress, at, button, modifiers,
                        input_detail::kPause);
}

inline void MouseRelease(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    input_detail::Mouse(widget, QEvent::MouseButtonRelease, at, button, modifiers, 10);
}

// The pointer comes to the point, then the button goes down and up there.
inline void MouseClick(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    MouseMove(widget, at);
    MousePress(widget, at, button);
    MouseRelease(widget, at, button);
}

// Two clicks in quick succession at the point: Qt makes the second press a double click.
inline void MouseDoubleClick(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    MouseClick(widget, at, button);
    input_detail::Mouse(widget, QEvent::MouseButtonPress, at, button, Qt::NoModifier, 50);
    MouseRelease(widget, at, button);
}

// A key goes down and up in the window that holds widget.
inline void KeyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = {}) {
    QApplication::processEvents();
    QWindow* window = widget->window()->windowHandle();
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text, false, 1);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text, false, 1);
    QApplication::processEvents();
}

// Data dragged over the window that holds widget along the points of path (widget coordinates),
// then taken away again without a drop. The action the window offered at the last point
// (Qt::IgnoreAction when it takes no drop there).
inline Qt::DropAction DragAcross(QWidget* widget, const std::vector<QPoint>& path,
                                 const QMimeData& data) {
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    Qt::DropAction last = Qt::IgnoreAction;
    bool entered = false;
    for (const QPoint& point : path) {
        const QPoint inWindow = window->mapFromGlobal(widget->mapToGlobal(point));
        if (!entered) {
            QDragEnterEvent enter(inWindow, offered, &data, Qt::LeftButton, Qt::NoModifier);
            input_detail::SendFromWindowSystem(window, &enter);
            entered = true;
        }
        QDragMoveEvent move(inWindow, offered, &data, Qt::LeftButton, Qt::NoModifier);
        input_detail::SendFromWindowSystem(window, &move);
        last = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }
    if (entered) {
        QDragLeaveEvent leave;
        input_detail::SendFromWindowSystem(window, &leave);
    }
    return last;
}

}  // namespace kxtest
