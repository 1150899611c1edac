#pragma once
// The small up-down button beside an order form's price and quantity edits. A click on the
// upper half steps up, on the lower half down; the form decides what a step does.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <QWidget>
#include <cstdint>
#include <functional>

#pragma GCC visibility push(default)

class OrderSpinButton : public QWidget {
public:
    explicit OrderSpinButton(QWidget* parent, std::function<void(int32_t delta)> onStep);
    // Steps as a click would (delta > 0 up).
    void Step(int32_t delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void(int32_t)> onStep_;
};

#pragma GCC visibility pop
