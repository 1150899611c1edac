// Cursors, the clipboard, keys and the beep hook, and the tooltip window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "kxtest/TestApp.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Color.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ToolTip.h"

namespace {

using namespace platform::ui;

// With no override cursor this reads as an arrow, the same as an override that is an arrow. Checks
// that the wait cursor is gone therefore compare overrideCursor() with nullptr instead.
Qt::CursorShape OverrideShape() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

TEST(WaitCursorCount, TheFirstBeginShowsItTheLastEndTakesItAwayAndCountsNest) {
    kxtest::TestApp();
    // Two separate counts share the application's one override cursor, so each must keep its own
    // number while the cursor stays up until both are back at 0.
    WaitCursorCount bridge, manager;
    EXPECT_FALSE(manager.end());  // at 0: stays 0, cursor untouched
    EXPECT_EQ(0, manager.count());
    EXPECT_FALSE(IsWaitCursorShown());

    bridge.begin();
    bridge.begin();
    EXPECT_EQ(Qt::WaitCursor, OverrideShape());
    manager.begin();
    // end() answers for its own count only: bridge goes from 2 to 1 and gives false, then from 1
    // to 0 and gives true, although manager still holds the cursor.
    EXPECT_FALSE(bridge.end());
    EXPECT_TRUE(bridge.end());
    EXPECT_EQ(Qt::WaitCursor, OverrideShape());  // the manager still waits
    EXPECT_TRUE(manager.end());
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    EXPECT_FALSE(IsWaitCursorShown());

    {
        WaitCursorCount forgotten;
        forgotten.begin();
    }  // a count that dies while waiting takes its cursor away
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
}

TEST(Cursors, WidgetShapes) {
    kxtest::TestApp();
    QWidget widget;
    // Arrow comes last so that it has to replace an earlier shape; tried first, it could pass
    // merely as the widget's default.
    for (CursorShape shape :
         {CursorShape::Hand, CursorShape::SizeWE, CursorShape::Wait, CursorShape::Arrow}) {
        SetWidgetCursor(&widget, shape);
        EXPECT_EQ(shape, WidgetCursor(&widget));
    }
}

TEST(Clipboard, TextRoundTripsAsUtf8) {
    kxtest::TestApp();
    SetClipboardText("110.255 円");
    EXPECT_EQ("110.255 円", GetClipboardText());
}

TEST(Keys, QtKeysMapToTheDesignsCodes) {
    struct Case {
        int qtKey;
        bool keypad;
        int32_t code;
    };
    // The keypad flag separates keys that share one Qt code: Key_5 gives '5' or kKeyNumpad0 + 5,
    // and Key_Period gives kKeyPeriod or kKeyDecimal. Function keys count up from kKeyF1, so F3 is
    // kKeyF1 + 2. A key without a code gives kKeyNone.
    for (const Case& c :
         {Case{Qt::Key_Return, false, kKeyReturn}, Case{Qt::Key_Enter, true, kKeyReturn},
          Case{Qt::Key_Escape, false, kKeyEscape}, Case{Qt::Key_Tab, false, kKeyTab},
          Case{Qt::Key_PageUp, false, kKeyPageUp}, Case{Qt::Key_PageDown, false, kKeyPageDown},
          Case{Qt::Key_5, false, '5'}, Case{Qt::Key_5, true, kKeyNumpad0 + 5},
          Case{Qt::Key_V, false, 'V'}, Case{Qt::Key_Period, false, kKeyPeriod},
          Case{Qt::Key_Period, true, kKeyDecimal}, Case{Qt::Key_F3, false, kKeyF1 + 2},
          Case{Qt::Key_Backspace, false, kKeyBack}, Case{Qt::Key_Delete, false, kKeyDelete},
          Case{Qt::Key_VolumeUp, false, kKeyNone}}) {
        EXPECT_EQ(c.code, KeyCodeOf(c.qtKey, c.keypad)) << "Qt key " << c.qtKey;
    }
}

TEST(Keys, BeepsGoToTheHookWhileItIsInPlace) {
    kxtest::TestApp();
    int beeps = 0;
    {
        // The lambda holds beeps by reference, so the counter is declared outside the block and
        // outlives the hook.
        ScopedBeepHook hook([&] { ++beeps; });
        Beep();
        {
            int inner = 0;
            // The innermost hook takes the beep alone, and the outer one is back once this one is
            // destroyed. The three beeps thus go outer, inner, outer, which leaves beeps at 2.
            ScopedBeepHook nested([&] { ++inner; });
            Beep();
            EXPECT_EQ(1, inner);
        }
        Beep();
    }
    EXPECT_EQ(2, beeps);
}

TEST(ToolTipWindow, SizedToItsTextAndPaintedInTheTooltipColours) {
    kxtest::TestApp();
    ToolTipWindow tip;
    tip.showText("元に戻す（縮小）", {100, 100});
    ASSERT_TRUE(tip.isVisible());
    const Size size = tip.sizeFor("元に戻す（縮小）");
    EXPECT_EQ(QSize(size.cx, size.cy), tip.size());
    EXPECT_GT(size.cx, tip.sizeFor("元").cx);
    const QImage image = tip.grab().toImage();
    const ColorRef background = GetSystemColor(SystemColor::InfoBackground);
    // Pixel (2, 1) lies just inside the frame and clear of the glyphs, so it shows the plain
    // background.
    EXPECT_EQ(QColor(RedOf(background), GreenOf(background), BlueOf(background)),
              image.pixelColor(2, 1));
    EXPECT_EQ(QColor(118, 118, 118), image.pixelColor(0, 0));  // the frame

    // Near the work area's corner the tip moves back inside.
    tip.showText("文字サイズ", {100000, 100000});
    // The requested point is far beyond the screen, so a tip left where it was asked for would
    // have x at 100000 and fail the next check.
    EXPECT_LE(tip.geometry().right(), 100000);
    EXPECT_LT(tip.x(), 100000);
    // An empty text hides a tip that is already showing, rather than leaving an empty box.
    tip.showText("", {0, 0});
    EXPECT_FALSE(tip.isVisible());
}

}  // namespace
