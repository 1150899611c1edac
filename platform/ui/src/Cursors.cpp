#include "platform/ui/Cursors.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace platform::ui {

namespace {

int g_waitOverrides = 0;

Qt::CursorShape QtShape(CursorShape shape) {
    switch (shape) {
        case CursorShape::Wait:
            return Qt::WaitCursor;
        case CursorShape::Hand:
            return Qt::PointingHandCursor;
        case CursorShape::SizeWE:
            return Qt::SizeHorCursor;
        case CursorShape::Arrow:
            break;
    }
    return Qt::ArrowCursor;
}

}  // namespace

void SetWidgetCursor(QWidget* widget, CursorShape shape) {
    if (widget)
        widget->setCursor(QCursor(QtShape(shape)));
}

CursorShape WidgetCursor(const QWidget* widget) {
    if (!widget)
        return CursorShape::Arrow;
    switch (widget->cursor().shape()) {
        case Qt::WaitCursor:
            return CursorShape::Wait;
        case Qt::PointingHandCursor:
            return CursorShape::Hand;
        case Qt::SizeHorCursor:
            return CursorShape::SizeWE;
        default:
            return CursorShape::Arrow;
    }
}

WaitCursorCount::~WaitCursorCount() {
    if (count_ > 0) {
        count_ = 1;
        end();
    }
}

void WaitCursorCount::begin() {
    if (++count_ == 1) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        ++g_waitOverrides;
    }
}

bool WaitCursorCount::end() {
    if (count_ == 0)
        return false;
    if (--count_ > 0)
        return false;
    QApplication::restoreOverrideCursor();
    --g_waitOverrides;
    return true;
}

bool IsWaitCursorShown() {
    return g_waitOverrides > 0;
}

}  // namespace platform::ui
