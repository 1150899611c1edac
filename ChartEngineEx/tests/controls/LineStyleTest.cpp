// The line-style combo's items and options, and the line-style pop-up driven by the mouse and
// keys, with its owner recording what is posted.
#include <gtest/gtest.h>

#include <QApplication>

#include "ChartEngineEx/controls/CLineStyle.h"
#include "ControlsTestSupport.h"
#include "kxtest/WindowInput.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/RecordingContext.h"

using namespace platform::ui;
using controls_test::Received;
using controls_test::RecordingParent;

namespace {

// Checks the combo's item counts and drawing by option, then drives the pop-up from opening to its
// posted result. PopupOnOwner supplies an owner that records messages, opens the pop-up at a fixed
// point and waits for the post; OpenLinePopup finds the window among the top-level widgets. A
// release posts the selected row and Escape posts nothing. The live count taken before opening is
// the mark to which the pop-ups must return.
CLineStyleWnd* OpenLinePopup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* popup = dynamic_cast<CLineStyleWnd*>(w); popup && !popup->hasEnded())
            return popup;
    return nullptr;
}

TEST(LineStyleCombo, ItemsOfTheOptionsAndSwitchingThreeToOneToThree) {
    kxtest::TestApp();
    CLineStyleCombo combo;
    EXPECT_EQ(5, combo.count());  // option 0 keeps the fifth item, which it never draws
    EXPECT_EQ(0, combo.currentIndex());
    combo.SetStyleOption(3);
    EXPECT_EQ(5, combo.count());
    // Option 1 removes the fifth item and going back to 3 adds it again. The count is asserted
    // before itemText(4) is read.
    combo.SetStyleOption(1);
    EXPECT_EQ(4, combo.count());
    combo.SetStyleOption(3);
    ASSERT_EQ(5, combo.count());
    EXPECT_EQ(QString(), combo.itemText(4));  // added back with an empty text
    EXPECT_EQ(QString(" "), combo.itemText(3));

    // Fixed character sizes keep the drawing independent of the installed fonts.
    const FixedPitchMeasurer measure(6, 12);
    struct Case {
        int32_t option, index;
        bool drawn;
    };
    // Indexes -1 and 5 lie outside the list. Index 4 separates the options: with 0 the item exists
    // but stays blank, with 1 it is gone, and with 3 it is drawn.
    const Case cases[] = {{0, 3, true}, {0, 4, false},  {1, 4, false}, {2, 2, true},
                          {3, 4, true}, {3, -1, false}, {3, 5, false}, {1, -1, false}};
    for (const Case& c : cases) {
        // The combo is reused, so the option is set for every case. The context is new each time,
        // so its calls come from this one item.
        combo.SetStyleOption(c.option);
        RecordingContext dc({0, 0, 100, 20}, measure);
        combo.DrawItem(dc, {0, 0, 100, 16}, c.index, false);
        EXPECT_EQ(c.drawn, !dc.calls().empty()) << c.option << " " << c.index;
    }
}

struct PopupOnOwner {
    PopupOnOwner() {
        kxtest::TestApp();
        owner.setGeometry(300, 300, 200, 60);
        owner.show();
        // Counted before any pop-up is opened, so a later equal count means the one from this test
        // has been freed.
        before = CapturingPopup::liveCount();
    }
    CLineStyleWnd* open() {
        if (!CLineStyleWnd::Create(400, 310, owner.handle()))
            return nullptr;
        return OpenLinePopup();
    }
    // The result is posted, not sent, so the event loop has to run before it arrives. If nothing
    // comes within the limit, the list returned is empty.
    std::vector<Received> posted() {
        kxtest::PumpUntil([&] { return !owner.received.empty(); }, 500);
        return owner.of(WM_LINESTYLE_SELECTED);
    }
    platform::QtMessagePump pump;  // delivers the posted result
    RecordingParent owner;
    int32_t before = 0;
};

// For the point (400, 310) the window covers x 325 to 397 and y 173 to 307. That is 72 by 134: a
// client area of 66 by 128 with a 3-pixel frame on every side.
TEST(LineStylePopup, GrowsUpwardFromThePointAndPostsTheRowReleased) {
    PopupOnOwner f;
    CLineStyleWnd* popup = f.open();
    ASSERT_NE(nullptr, popup);
    // Client area (inside the 3-pixel frame) ends 3 pixels in from (400, 360) - 3.
    EXPECT_EQ(Rect({400 - 3 - 72, 310 - 3 - 134, 400 - 3, 310 - 3}), popup->screenRect());
    // y is 44, and (44 - 3) / 18 gives row 2.
    kxtest::MouseMove(popup, {30, 3 + 18 * 2 + 5});
    EXPECT_EQ(2, popup->selected());
    kxtest::MouseRelease(popup, {300, 300});  // anywhere: the mouse is captured
    const std::vector<Received> posted = f.posted();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ((Received{WM_LINESTYLE_SELECTED, 2, 0}), posted[0]);
    // The pop-up frees itself after the release, so the count is awaited and not read at once.
    EXPECT_TRUE(controls_test::PopupsFreed(f.before));
}

// No move comes before the release, so no row has been chosen. The -1 travels in a WParam, hence
// the cast on the expected value.
TEST(LineStylePopup, ReleasedWithoutPassingOverTheRowsPostsMinusOne) {
    PopupOnOwner f;
    CLineStyleWnd* popup = f.open();
    ASSERT_NE(nullptr, popup);
    kxtest::MouseRelease(popup, {-50, 10});
    const std::vector<Received> posted = f.posted();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(platform::WParam(-1), posted[0].wParam);
}

TEST(LineStylePopup, EscapeClosesWithoutAMessage) {
    PopupOnOwner f;
    CLineStyleWnd* popup = f.open();
    ASSERT_NE(nullptr, popup);
    kxtest::MouseMove(popup, {30, 20});
    kxtest::KeyClick(popup, Qt::Key_Escape);
    EXPECT_TRUE(controls_test::PopupsFreed(f.before));
    // The condition is never true, so this only runs the event loop for the given time. A message
    // posted late would then be in the list checked next.
    kxtest::PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(f.owner.received.empty());
}

// The client area is 128 high: the two lowest pixel rows give row 6, never a row 7 that no
// picture stands for.
TEST(LineStylePopup, TheLowestPixelsGiveTheLastRow) {
    PopupOnOwner f;
    CLineStyleWnd* popup = f.open();
    ASSERT_NE(nullptr, popup);
    // 127 / 18 is 7, one more than the last row, so the pop-up has to limit the result to 6.
    kxtest::MouseMove(popup, {30, 3 + 127});
    EXPECT_EQ(6, popup->selected());
    kxtest::MouseRelease(popup, {30, 3 + 127});
    const std::vector<Received> posted = f.posted();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(6u, posted[0].wParam);
}

TEST(LineStylePopup, AWindowThatCannotBeMadeIsFreed) {
    PopupOnOwner f;
    {
        // The fault is confined to this block. The count is then read without pumping, so the
        // failed window must be gone by the time Create returns.
        ScopedPopupCreationFault fault;
        EXPECT_FALSE(CLineStyleWnd::Create(400, 310, f.owner.handle()));
    }
    EXPECT_EQ(f.before, CapturingPopup::liveCount());
    EXPECT_EQ(nullptr, OpenLinePopup());
}

// Every row shows its sample: each row's band holds dark pixels.
TEST(LineStylePopup, EveryRowShowsASample) {
    PopupOnOwner f;
    CLineStyleWnd* popup = f.open();
    ASSERT_NE(nullptr, popup);
    const QImage shot = popup->grab().toImage();
    for (int32_t row = 0; row < kLineStyleRows; ++row) {
        int32_t dark = 0;
        // The band starts 5 pixels into the row and is 12 high and 60 wide. For row 6 it covers y
        // 116 to 127, still inside the window.
        const int32_t top = 3 + 5 + 18 * row;
        for (int32_t y = top; y < top + 12; ++y)
            for (int32_t x = 3 + 6; x < 3 + 66; ++x)
                dark += qGray(shot.pixel(x, y)) < 80;
        EXPECT_GT(dark, 10) << row;
    }
    kxtest::KeyClick(popup, Qt::Key_Escape);
}

}  // namespace
