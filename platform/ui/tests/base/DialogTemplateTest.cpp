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

// A template that follows the user's font size scales its size, its items and its font by the
// chosen size against the reference size; the others keep their design size.
TEST(DialogTemplate, AFollowingTemplateTakesTheUsersFontSize) {
    DialogTemplate dlg;
    dlg.cx = 235;
    dlg.cy = 81;
    dlg.items = {{1, ControlKind::PushButton, 180, 58, 50, 16, kStyleNone, "OK", ""}};
    DialogTemplate following = dlg;
    following.followsFontSize = true;
    SetTemplateFontSize(11, 9);
    EXPECT_EQ((Size{353, 122}), dlg.clientSize());
    EXPECT_EQ((Rect{270, 87, 345, 111}), dlg.itemRect(dlg.items[0]));
    EXPECT_EQ(-12, dlg.font().height);
    // 353 * 11 / 9 = 431.4, 122 * 11 / 9 = 149.1; the item's place and size each scaled:
    // 270 -> 330, 87 -> 106, 75 -> 92, 24 -> 29; the 12 px font -> 15 px.
    EXPECT_EQ((Size{431, 149}), following.clientSize());
    EXPECT_EQ((Rect{330, 106, 422, 135}), following.itemRect(following.items[0]));
    EXPECT_EQ(-15, following.font().height);
    SetTemplateFontSize(8, 9);
    EXPECT_EQ((Size{314, 108}), following.clientSize());
    SetTemplateFontSize(0, 0);
    EXPECT_EQ(dlg.clientSize(), following.clientSize());
    EXPECT_EQ(-12, following.font().height);
}

}  // namespace
