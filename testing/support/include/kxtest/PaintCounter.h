#pragma once
// Counts the paint events a widget receives, and gathers the area they paint, for tests that
// check a widget repaints when it should, only what changed, and stops repainting when nothing
// changes.

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace kxtest {

// Watches one widget from construction on through an event filter; the widget must outlive the
// counter. The paint events still reach the widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    QRegion painted;  // widget coordinates

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

}  // namespace kxtest
