#include "KXBizManager/forms/OrderSpinButton.h"

OrderSpinButton::OrderSpinButton(QWidget* parent, std::function<void(int32_t)> onStep)
    : platform::ui::SpinButton(parent), onStep_(std::move(onStep)) {
    // Minimum below maximum: the up arrow's delta is +1.
    setRange(0, 100);
    setOnDelta([this](int32_t, int32_t delta) {
        Step(delta);
        return false;  // the form moves its own value; the spin keeps none
    });
}

void OrderSpinButton::Step(int32_t delta) {
    if (isEnabled() && onStep_)
        onStep_(delta);
}
