#include "KXBizManager/forms/OrderSpinButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

OrderSpinButton::OrderSpinButton(QWidget* parent, std::function<void(int32_t)> onStep)
    : QWidget(parent), onStep_(std::move(onStep)) {
    setFocusPolicy(Qt::NoFocus);
}

void OrderSpinButton::Step(int32_t delta) {
    if (isEnabled() && onStep_)
        onStep_(delta);
}

void OrderSpinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const QColor face = palette().color(QPalette::Button);
    const QColor ink = isEnabled() ? palette().color(QPalette::ButtonText) : QColor(160, 160, 160);
    painter.fillRect(rect(), face);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(0, 0, w - 1, h / 2 - 1);
    painter.drawRect(0, h / 2, w - 1, h - h / 2 - 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const int cx = w / 2;
    const int q = h / 4;
    painter.drawPolygon(
        QPolygon({QPoint(cx - 3, q + 2), QPoint(cx + 3, q + 2), QPoint(cx, q - 1)}));
    painter.drawPolygon(
        QPolygon({QPoint(cx - 3, h - q - 2), QPoint(cx + 3, h - q - 2), QPoint(cx, h - q + 1)}));
}

void OrderSpinButton::mousePressEvent(QMouseEvent* event) {
    Step(event->position().y() < height() / 2.0 ? 1 : -1);
}
