#include "KXBizManager/forms/OrderSpinButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <vector>

#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"

namespace order_spin_button_test {

// The order form's spin is the kit's spin: a click on the upper half steps up (+1), on the lower
// half down (-1), each click once, and a disabled spin steps nothing.
TEST(OrderSpinButton, ClicksStepUpAndDownOnce) {
    kxtest::TestApp();
    QWidget form;
    form.resize(120, 40);
    std::vector<int32_t> steps;
    auto* spin = new OrderSpinButton(&form, [&](int32_t delta) { steps.push_back(delta); });
    spin->setGeometry(80, 5, 16, 22);
    form.show();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form.isVisible(); }));
    struct Case {
        QPoint at;
        int32_t delta;
    };
    // Many clicks the same way: the spin keeps no position that could stop at an end.
    const Case cases[] = {{{8, 3}, 1}, {{8, 18}, -1}, {{8, 3}, 1}, {{8, 3}, 1}, {{8, 20}, -1}};
    std::vector<int32_t> expected;
    for (const Case& c : cases) {
        kxtest::MouseClick(spin, c.at);
        expected.push_back(c.delta);
    }
    for (int i = 0; i < 150; ++i)
        spin->arrow(platform::ui::SpinArrow::Up);
    expected.insert(expected.end(), 150, 1);
    EXPECT_EQ(expected, steps);
    spin->setEnabled(false);
    kxtest::MouseClick(spin, QPoint(8, 3));
    spin->Step(1);
    EXPECT_EQ(expected.size(), steps.size());
}

}  // namespace order_spin_button_test
