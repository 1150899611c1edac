#include "platform/ui/DialogTemplate.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::ui;

TEST(DialogTemplate, ItemsConvertWithTheTemplateFontsFixedBaseUnits) {
    DialogTemplate dlg;
    dlg.cx = 235;
    dlg.cy = 81;
    dlg.fontFace = "MS UI Gothic";
    dlg.fontPoints = 9;  // base units 6 x 12
    dlg.items = {
        {3000, ControlKind::Static, 5, 15, 20, 20, kStyleNone, "", ""},
        {1, ControlKind::PushButton, 180, 58, 50, 16, kStyleDefault | kStyleTabStop, "OK", ""},
        {12030, ControlKind::ComboBox, 10, 8, 60, 120, kStyleDropDownList, "", ""},
    };
    ASSERT_EQ((DialogBaseUnits{6, 12}), dlg.baseUnits());
    EXPECT_EQ((Size{353, 122}), dlg.clientSize());
    ASSERT_NE(nullptr, dlg.find(1));
    // 180 * 6 / 4 = 270, 58 * 12 / 8 = 87, 50 * 6 / 4 = 75, 16 * 12 / 8 = 24.
    EXPECT_EQ((Rect{270, 87, 345, 111}), dlg.itemRect(*dlg.find(1)));
    // A combo box's height is the dropped-down list: 120 * 12 / 8 = 180.
    EXPECT_EQ(180, dlg.itemRect(*dlg.find(12030)).height());
    EXPECT_EQ(nullptr, dlg.find(2));

    dlg.fontPoints = 6;  // 4 x 8: forms designed at 6 pt stay at their design size
    EXPECT_EQ((Size{235, 81}), dlg.clientSize());
}

}  // namespace
