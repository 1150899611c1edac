/*
 * Draws a pair of up and down arrows and turns clicks and arrow keys into steps of a position kept
 * in a range. A mouse press, a key press on the widget and a key press caught from the buddy line
 * edit all end in arrow(), which works out the step, asks onDelta_ and writes the result back. The
 * buddy's text is both output and input: showPosition() fills it, and arrow() reads it again
 * before stepping.
 */
#include "platform/ui/SpinButton.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace platform::ui {

SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    position_ = ClampedPosition(range_, 0);
}

// The filter comes off the old buddy first, or its arrow keys would go on stepping this control. A
// null buddy just detaches, and a new one shows the current position at once, replacing its text.
void SpinButton::setBuddy(QLineEdit* buddy) {
    if (buddy_)
        buddy_->removeEventFilter(this);
    buddy_ = buddy;
    if (buddy_) {
        buddy_->installEventFilter(this);
        showPosition();
    }
}

// Sends the present position through setPosition() again, so it is clamped to the new range and
// the buddy's text follows.
void SpinButton::setRange(int32_t minimum, int32_t maximum) {
    range_ = SpinRange{minimum, maximum};
    setPosition(position_);
}

void SpinButton::setPosition(int32_t position) {
    position_ = ClampedPosition(range_, position);
    showPosition();
}

void SpinButton::showPosition() {
    if (buddy_)
        buddy_->setText(QString::number(position_));
}

void SpinButton::arrow(SpinArrow which) {
    if (!isEnabled())
        return;
    // A position typed into the buddy counts from where it stands.
    if (buddy_) {
        bool ok = false;
        const int32_t typed = buddy_->text().toInt(&ok);
        // Text that is not a whole number, an empty field included, leaves position_ as it was.
        if (ok)
            position_ = ClampedPosition(range_, typed);
    }
    const int32_t delta = ArrowDelta(range_, which);
    // onDelta_ sees the position before the step and can refuse it by returning false; the buddy's
    // text then stays untouched.
    if (onDelta_ && !onDelta_(position_, delta))
        return;
    position_ = SteppedPosition(range_, position_, delta, wrap_);
    showPosition();
}

void SpinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    // With an odd height the lower half gets the spare row: 25 splits into 12 and 13.
    const int upperHeight = h / 2;
    const QColor face = palette().color(QPalette::Button);
    const QColor pressed = palette().color(QPalette::Mid);
    const QColor ink =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    painter.fillRect(0, 0, w, upperHeight, pressedHalf_ == 1 ? pressed : face);
    painter.fillRect(0, upperHeight, w, h - upperHeight, pressedHalf_ == -1 ? pressed : face);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(0, 0, w - 1, upperHeight - 1);
    painter.drawRect(0, upperHeight, w - 1, h - upperHeight - 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const int cx = w / 2;
    const int q = h / 4;
    // For a height of 24, q is 6: the up arrow has its base at y 8 and its tip at 4, the down
    // arrow its base at 16 and its tip at 20.
    painter.drawPolygon(
        QPolygon({QPoint(cx - 3, q + 2), QPoint(cx + 4, q + 2), QPoint(cx, q - 2)}));
    painter.drawPolygon(
        QPolygon({QPoint(cx - 3, h - q - 2), QPoint(cx + 4, h - q - 2), QPoint(cx, h - q + 2)}));
}

void SpinButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const bool upper = event->position().y() < height() / 2.0;
    pressedHalf_ = upper ? 1 : -1;
    update();
    arrow(upper ? SpinArrow::Up : SpinArrow::Down);
}

void SpinButton::mouseReleaseEvent(QMouseEvent*) {
    pressedHalf_ = 0;
    update();
}

void SpinButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up)
        arrow(SpinArrow::Up);
    else if (event->key() == Qt::Key_Down)
        arrow(SpinArrow::Down);
    else
        QWidget::keyPressEvent(event);
}

bool SpinButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            arrow(key == Qt::Key_Up ? SpinArrow::Up : SpinArrow::Down);
            // Returning true keeps the key from the line edit, even when arrow() made no step.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace platform::ui
