#pragma once
// A person's mouse and keys on a chart window, as a script of steps run in order. Each step
// enters Qt as the window system's input does (kxtest/WindowInput.h: presses, moves with the
// button held, releases, double clicks, keys to the focus widget) or, for the wheel and the
// pointer leaving, as the platform's events; posted events are handled after every step, so a
// step sees what the previous one caused. Positions are in the chart widget's coordinates; its
// window must be shown.

#include <QApplication>
#include <QWheelEvent>
#include <functional>
#include <vector>

#include "kxtest/WindowInput.h"

namespace charttest {

class InputScript {
public:
    InputScript& move(QPoint at) {
        return add([at](QWidget* w) { kxtest::MouseMove(w, at); });
    }
    InputScript& press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        return add([at, button](QWidget* w) { kxtest::MousePress(w, at, button); });
    }
    InputScript& release(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        return add([at, button](QWidget* w) { kxtest::MouseRelease(w, at, button); });
    }
    InputScript& click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        return add([at, button](QWidget* w) { kxtest::MouseClick(w, at, button); });
    }
    InputScript& doubleClick(QPoint at) {
        return add([at](QWidget* w) { kxtest::MouseDoubleClick(w, at); });
    }
    // Press at from, move there in steps (each an event, as a hand moves), release at to.
    InputScript& drag(QPoint from, QPoint to, int steps = 8,
                      Qt::MouseButton button = Qt::LeftButton) {
        press(from, button);
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = from + (to - from) * i / steps;
            move(at);
        }
        return release(to, button);
    }
    // One notch is 120.
    InputScript& wheel(QPoint at, int delta) {
        return add([at, delta](QWidget* w) {
            QWheelEvent event(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&event);
            QApplication::sendEvent(w, &event);
        });
    }
    InputScript& key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return add([key, modifiers](QWidget* w) { kxtest::KeyClick(w, key, modifiers); });
    }
    // The pointer leaves the widget.
    InputScript& leave() {
        return add([](QWidget* w) {
            QEvent event(QEvent::Leave);
            QSpontaneKeyEvent::setSpontaneous(&event);
            QApplication::sendEvent(w, &event);
        });
    }
    // Any other step (a check between steps, a timer to let pass).
    InputScript& then(std::function<void(QWidget*)> step) { return add(std::move(step)); }

    void run(QWidget* widget) const {
        for (const auto& step : steps_) {
            step(widget);
            QApplication::processEvents();
        }
    }

private:
    InputScript& add(std::function<void(QWidget*)> step) {
        steps_.push_back(std::move(step));
        return *this;
    }

    std::vector<std::function<void(QWidget*)>> steps_;
};

}  // namespace charttest
