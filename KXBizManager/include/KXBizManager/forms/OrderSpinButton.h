#pragma once
// The small up-down button beside an order form's price and quantity edits: the dialog kit's
// spin (platform/ui SpinButton.h) over the range 0 to 100, so the upper half steps up (+1) and
// the lower half down (-1); the form decides what a step does, and the spin keeps no position.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <functional>

#include "platform/ui/SpinButton.h"

#pragma GCC visibility push(default)

class OrderSpinButton : public platform::ui::SpinButton {
public:
    explicit OrderSpinButton(QWidget* parent, std::function<void(int32_t delta)> onStep);
    // Steps as a click would (delta > 0 up).
    void Step(int32_t delta);

private:
    std::function<void(int32_t)> onStep_;
};

#pragma GCC visibility pop
