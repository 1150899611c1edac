/*
 * Checks the arithmetic that sizes the message box and places its text and buttons, on plain
 * numbers without a window. The layout tests start from Template, set the measured inputs and
 * compare what LayoutKXMsgDlg returns. The text decides the size of the dialog, and the buttons of
 * styles 0, 1 and 4 are set from its right and bottom edges. The last test covers the splitting of
 * a message into lines.
 */
#include "KXCommonLib/msgbox/KXMsgDlgLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::ui::Rect;
using platform::ui::Size;

// Rectangles are left, top, right, bottom, so both buttons are 75 by 21, a size they keep when
// moved. The expected numbers below depend on these values.
KXMsgDlgInput Template(int32_t style) {
    KXMsgDlgInput in;
    in.text = {42, 23, 350, 80};
    in.first = {188, 87, 263, 108};
    in.second = {270, 87, 345, 108};
    in.lineHeight = 12;
    in.style = style;
    return in;
}

TEST(KXMsgDlgLayout, GrowsWithItsWidestLineUpToTheCap) {
    struct Case {
        int32_t widest;
        int32_t newlines;
        int32_t wrapped;
        Size dialog;
        int32_t textWidth;
        int32_t textHeight;
    };
    // The cap is tested on widest + 50, before the left 42 is added, which is why 974 still gives
    // 1066. In the last row 4 wrapped lines make the text 4 * 12 + 5 = 53 and the dialog 23 + 53 +
    // 44 = 120 high.
    const std::vector<Case> cases = {
        // width = widest + left 42 + 50; text = width - 42 - 20; height = 23 + lines*12+5 + 44
        {200, 0, 0, {292, 84}, 230, 17},
        {200, 2, 0, {292, 108}, 230, 41},
        {974, 0, 0, {1066, 84}, 1004, 17},  // 974 + 50 = 1024: not past the cap
        {975, 0, 0, {1024, 84}, 962, 17},   // past it: 1024 wide
        // A long line wrapped at the capped text width takes the lines it needs.
        {3000, 0, 4, {1024, 120}, 962, 53},
    };
    for (const Case& c : cases) {
        KXMsgDlgInput in = Template(0);
        in.widestLine = c.widest;
        in.newlineCount = c.newlines;
        in.wrappedLines = c.wrapped;
        const KXMsgDlgGeometry g = LayoutKXMsgDlg(in);
        EXPECT_EQ(c.dialog, g.dialog) << "widest " << c.widest;
        EXPECT_EQ(c.textWidth, g.text.width()) << "widest " << c.widest;
        EXPECT_EQ(c.textHeight, g.text.height()) << "widest " << c.widest;
        EXPECT_EQ((platform::ui::Point{42, 23}), g.text.topLeft());
    }
}

TEST(KXMsgDlgLayout, AnEmptyMessageIsOneLineTwentyWideTenHigh) {
    KXMsgDlgInput in = Template(0);
    in.emptyMessage = true;
    // Must be ignored for an empty message: counted, it would make the dialog 500 + 42 + 50 = 592
    // wide.
    in.widestLine = 500;
    const KXMsgDlgGeometry g = LayoutKXMsgDlg(in);
    EXPECT_EQ((Size{112, 82}), g.dialog);  // 20 + 42 + 50; 23 + 15 + 44
    EXPECT_EQ(15, g.text.height());
}

TEST(KXMsgDlgLayout, CaptionAndFrameAddToTheHeight) {
    KXMsgDlgInput in = Template(0);
    in.widestLine = 100;
    in.captionHeight = 22;
    in.frameSize = 3;
    const KXMsgDlgGeometry g = LayoutKXMsgDlg(in);
    // Caption 22 and frame 3 are each added once to the 84 of a one-line box.
    EXPECT_EQ(84 + 25, g.dialog.cy);
    EXPECT_EQ(84 - 10, g.first.bottom);  // the button sits in the client area
}

TEST(KXMsgDlgLayout, ButtonsAndIconByStyle) {
    for (const int32_t style : {0, 1, 4, 2}) {
        KXMsgDlgInput in = Template(style);
        in.widestLine = 300;  // width 392, height 84
        const KXMsgDlgGeometry g = LayoutKXMsgDlg(in);
        SCOPED_TRACE(style);
        switch (style) {
            case 0:
                EXPECT_EQ(KXMsgDlgIcon::Exclamation, g.icon);
                EXPECT_FALSE(g.secondVisible);
                // Right edge 392 - 20 = 372 and bottom 84 - 10 = 74; less 75 and 21 that gives 297
                // and 53.
                EXPECT_EQ((Rect{297, 53, 372, 74}), g.first);
                break;
            case 1:
            case 4:
                EXPECT_EQ(style == 1 ? KXMsgDlgIcon::Exclamation : KXMsgDlgIcon::Question, g.icon);
                EXPECT_TRUE(g.secondVisible);
                EXPECT_EQ((Rect{297, 53, 372, 74}), g.second);
                // Ends 10 before the second button, at 287, and starts 75 further left.
                EXPECT_EQ((Rect{212, 53, 287, 74}), g.first);
                // Style 1 returns empty texts here; the dialog still shows "OK" on its first
                // button.
                EXPECT_EQ(style == 4 ? "はい" : "", g.firstText);
                EXPECT_EQ(style == 4 ? "いいえ" : "", g.secondText);
                break;
            default:  // other styles keep the template's buttons
                EXPECT_EQ(KXMsgDlgIcon::None, g.icon);
                EXPECT_EQ(Template(style).first, g.first);
                EXPECT_EQ(Template(style).second, g.second);
                EXPECT_TRUE(g.secondVisible);
        }
    }
}

TEST(KXMsgDlgLines, SplitAtLineFeedsKeepingEmptyLines) {
    // Each line feed adds one line, so n of them give n + 1 lines and the result is not empty even
    // for an empty message.
    EXPECT_EQ((std::vector<std::string>{"a", "", "b"}), KXMsgDlgLines("a\n\nb"));
    EXPECT_EQ((std::vector<std::string>{""}), KXMsgDlgLines(""));
    EXPECT_EQ((std::vector<std::string>{"x", ""}), KXMsgDlgLines("x\n"));
}

}  // namespace
