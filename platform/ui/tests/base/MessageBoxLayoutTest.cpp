/*
 * Checks the message box functions as plain calculations on values, with no window opened. A style
 * word is turned into buttons, icon, default button and Escape result; a text size is turned into
 * rectangles for text, icon and buttons; and a finished box size is turned into a screen position.
 * The tests share no state. Expected values are either written out in tables or expressed as
 * relations between the returned rectangles, so most metric values can change without touching the
 * layout test.
 */
#include "platform/ui/MessageBoxLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform::ui;

TEST(MessageBoxStyle, ButtonsIconsDefaultsAndEscape) {
    struct Case {
        int32_t style;
        std::vector<int32_t> ids;
        MessageBoxIcon icon;
        int32_t defaultButton;
        int32_t escape;
    };
    // Each style combines a button kind with optional icon and default-button flags by OR. The
    // Yes/No row shows that Escape gives kIdNo there, as that box has no Cancel button.
    const std::vector<Case> cases = {
        {kMessageBoxOk, {kIdOk}, MessageBoxIcon::None, kIdOk, kIdOk},
        {kMessageBoxOkCancel | kMessageBoxIconExclamation,
         {kIdOk, kIdCancel},
         MessageBoxIcon::Exclamation,
         kIdOk,
         kIdCancel},
        {kMessageBoxYesNo | kMessageBoxIconQuestion | kMessageBoxDefaultSecond,
         {kIdYes, kIdNo},
         MessageBoxIcon::Question,
         kIdNo,
         kIdNo},
        // A second default on a one-button box keeps the only button.
        {kMessageBoxOk | kMessageBoxIconStop | kMessageBoxDefaultSecond,
         {kIdOk},
         MessageBoxIcon::Stop,
         kIdOk,
         kIdOk},
        // Button kinds the system does not use show OK.
        {0x3 | kMessageBoxIconInformation, {kIdOk}, MessageBoxIcon::Information, kIdOk, kIdOk},
    };
    for (const Case& c : cases) {
        // Only the ids are gathered, in display order, so a swapped pair of buttons fails the
        // comparison as well as a missing one.
        std::vector<int32_t> ids;
        for (const MessageBoxButton& b : MessageBoxButtons(c.style))
            ids.push_back(b.id);
        EXPECT_EQ(c.ids, ids) << "style " << c.style;
        EXPECT_EQ(c.icon, MessageBoxIconOf(c.style)) << "style " << c.style;
        EXPECT_EQ(c.defaultButton, MessageBoxDefaultButton(c.style)) << "style " << c.style;
        EXPECT_EQ(c.escape, MessageBoxEscapeResult(c.style)) << "style " << c.style;
    }
    EXPECT_EQ("はい", MessageBoxButtons(kMessageBoxYesNo)[0].text);
    EXPECT_EQ("いいえ", MessageBoxButtons(kMessageBoxYesNo)[1].text);
}

TEST(MessageBoxLayout, TextIconAndButtonsDoNotOverlapAndButtonsSitBottomRight) {
    const MessageBoxMetrics m;
    for (const bool icon : {false, true}) {
        // The three texts cover one narrower than the buttons may need, one of several lines and
        // one very wide line. With the two icon states and two button counts this makes 12
        // layouts.
        for (const Size text : {Size{40, 12}, Size{300, 60}, Size{900, 12}}) {
            for (int32_t buttons : {1, 2}) {
                const MessageBoxGeometry g = LayoutMessageBox(text, icon, buttons, m);
                SCOPED_TRACE(testing::Message()
                             << "icon " << icon << " text " << text << " buttons " << buttons);
                EXPECT_EQ(icon, !g.icon.isEmpty());
                EXPECT_EQ(text, g.text.size());
                const Rect client{0, 0, g.client.cx, g.client.cy};
                // Widening the text rectangle by the margin on both sides checks the left and
                // right margins in a single containment test.
                EXPECT_TRUE(client.containsRect(g.text.inflatedBy(m.margin, 0)));
                EXPECT_GE(g.buttonBand.top, g.text.bottom + m.margin);
                if (icon) {
                    EXPECT_LE(g.icon.right + m.iconGap, g.text.left);
                    EXPECT_GE(g.buttonBand.top, g.icon.bottom + m.margin);
                }
                ASSERT_EQ(static_cast<std::size_t>(buttons), g.buttons.size());
                EXPECT_EQ(g.client.cx - m.margin, g.buttons.back().right);
                EXPECT_EQ(g.buttonBand.bottom, g.client.cy);
                // Starting at 1 compares each button with its left neighbour, so a box with one
                // button skips the loop.
                for (std::size_t i = 1; i < g.buttons.size(); ++i)
                    EXPECT_EQ(g.buttons[i - 1].right + m.buttonGap, g.buttons[i].left);
                EXPECT_GE(g.client.cx, m.minClientWidth);
            }
        }
    }
}

TEST(MessageBoxLayout, OneLineTextIsCentredOnTheIcon) {
    const MessageBoxGeometry g = LayoutMessageBox({100, 12}, true, 1);
    EXPECT_EQ(g.icon.top + (32 - 12) / 2, g.text.top);
}

TEST(MessageBoxLayout, WidthCapIsFiveEighthsOfTheWorkArea) {
    // 1920 * 5 / 8 = 1200. For a width of 300 the ratio would give only 187, and the expected 240
    // shows that a lower bound takes over.
    EXPECT_EQ(1200, MessageBoxTextWidthCap({0, 0, 1920, 1040}));
    EXPECT_EQ(240, MessageBoxTextWidthCap({0, 0, 300, 200}));
}

TEST(PlaceMessageBox, CentredOnTheOwnerAndKeptInsideTheWorkArea) {
    const Rect work{0, 0, 1920, 1040};
    const Rect desktop{0, 0, 1920, 1080};
    struct Case {
        const char* what;
        Rect owner;
        Size box;
        Point expected;
    };
    // In the bottom case the owner's centre is (200, 1000), so a 200 x 150 box would start at y
    // 925 and end at 1075. It is moved up to 1040 - 150 - 1 = 889. Without an owner the full
    // desktop height counts: 540 - 50 = 490, not the 470 that the work area would give.
    const std::vector<Case> cases = {
        {"centred", {100, 100, 900, 700}, {200, 100}, {400, 350}},
        {"crosses the bottom: ends one pixel inside", {0, 900, 400, 1100}, {200, 150}, {100, 889}},
        {"crosses the right edge", {1800, 100, 2000, 300}, {400, 100}, {1519, 150}},
        {"both edges", {1800, 1000, 2000, 1100}, {400, 200}, {1519, 839}},
        {"negative becomes 0", {-400, -300, 0, 0}, {300, 200}, {0, 0}},
        {"no owner: centred on the desktop", {}, {200, 100}, {860, 490}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PlaceMessageBox(c.box, c.owner, work, desktop)) << c.what;
}

}  // namespace
