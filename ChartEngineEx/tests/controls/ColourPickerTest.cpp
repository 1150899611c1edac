// The colour picker and its palette pop-up, driven by mouse and keys as a person uses them, with
// the picker's parent (and the pop-up's owner) recording the messages they receive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ControlsTestSupport.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;
using controls_test::Received;
using controls_test::RecordingParent;

namespace {

constexpr int32_t kPickerId = 1201;

// Finds the pop-up among Qt's top-level widgets, since a click on the picker hands back no
// pointer. A pop-up that has ended can still be in that list until it is freed, so ended ones are
// skipped; null means that none is open.
CColourPopup* OpenColourPopup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* popup = dynamic_cast<CColourPopup*>(w); popup && !popup->hasEnded())
            return popup;
    return nullptr;
}

// The middle of a cell in the pop-up's own coordinates, which serves both as a mouse position and
// as a pixel to sample in a grab of the pop-up.
QPoint CellCentre(const CColourPopup& popup, PaletteCell cell) {
    Rect r;
    popup.palette().calcCellRect(cell, r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A picker with the id kPickerId on a shown parent that records its messages. The id comes back as
// the lParam of those messages, which is how the tests tell that the picker passed them on.
struct PickerOnParent {
    PickerOnParent() {
        kxtest::TestApp();
        parent.setGeometry(100, 100, 300, 200);
        picker = new CColourPicker(&parent);
        SetControlId(picker, kPickerId);
        MoveWindowTo(picker, {10, 10, 90, 31});
        picker->SetWindowSize();
        parent.show();
        kxtest::PumpUntil([&] { return parent.isVisible(); });
    }
    // Clicks the picker and returns the pop-up this opens, or null if none came up. The previous
    // pop-up has to be ended first, or the search could return that one.
    CColourPopup* click() {
        kxtest::MouseClick(picker, {20, 10});
        return OpenColourPopup();
    }
    RecordingParent parent;
    CColourPicker* picker = nullptr;
};

// Converts the pixel to a ColorRef so that it can be compared exactly with table entries and
// system colours.
ColorRef PixelAt(const QImage& image, QPoint p) {
    return ColorRefOf(image.pixelColor(p));
}

TEST(ColourPopup, CellsShowTheTableAndTheInitialColourMarksItsCell) {
    PickerOnParent f;
    // Pop-ups are counted against this starting value, so the later checks ask whether this test's
    // own pop-ups are gone.
    const int32_t before = CapturingPopup::liveCount();
    f.picker->SetColour(Rgb(255, 104, 32));  // "Orange", row 1 column 1
    CColourPopup* popup = f.click();
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(f.picker->IsPopupOpen());
    EXPECT_EQ((PaletteCell{1, 1}), popup->initialCell());
    const QImage shot = popup->grab().toImage();
    // The table runs row by row, eight colours to a row: index 9 is cell {9 / 8, 9 % 8} = {1, 1},
    // the cell marked above.
    for (int32_t i = 0; i < kColourCount; ++i)
        EXPECT_EQ(s_ColourTable[size_t(i)].crColour,
                  PixelAt(shot, CellCentre(*popup, {i / 8, i % 8})))
            << s_ColourTable[size_t(i)].szName;
    // Opening announces itself exactly once, with the picker's present colour as wParam.
    const std::vector<Received> dropped = f.parent.of(WM_COLOURPICKER_DROPDOWN);
    ASSERT_EQ(1u, dropped.size());
    EXPECT_EQ((Received{WM_COLOURPICKER_DROPDOWN, Rgb(255, 104, 32), kPickerId}), dropped[0]);
    kxtest::KeyClick(popup, Qt::Key_Escape);
    EXPECT_TRUE(controls_test::PopupsFreed(before));

    f.picker->SetColour(Rgb(1, 2, 3));  // in no cell
    popup = f.click();
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(kCustomBoxCell, popup->initialCell());
    // No cell has the initial look (the highlight-coloured ground around the swatch).
    const QImage plain = popup->grab().toImage();
    for (int32_t i = 0; i < kColourCount; ++i) {
        Rect r;
        popup->palette().calcCellRect({i / 8, i % 8}, r);
        // Two pixels in from the cell's corner is ground outside the swatch, so this pixel shows
        // the highlight if there is one. The centre would show the swatch colour either way.
        EXPECT_EQ(GetSystemColor(SystemColor::ButtonFace), PixelAt(plain, {r.left + 2, r.top + 2}))
            << i;
    }
    kxtest::KeyClick(popup, Qt::Key_Escape);
    EXPECT_TRUE(controls_test::PopupsFreed(before));
}

// One pop-up takes all the keys in turn, so each step starts from the cell where the one before
// ended. The initial colour is in no cell, which makes it easy to tell from a table colour in the
// messages.
TEST(ColourPopup, ArrowsWrapInTheRowAndReachTheCustomBox) {
    PickerOnParent f;
    const ColorRef initial = Rgb(1, 2, 3);
    f.picker->SetColour(initial);
    CColourPopup* popup = f.click();
    ASSERT_NE(nullptr, popup);
    struct Step {
        int key;
        PaletteCell to;
    };
    // Left and Right wrap within the row, {0, 0] to {0, 7} and back. Up and Down go round a ring
    // that includes the custom box: Up from row 0 reaches the box, Up again the last row, 4, and
    // Down retraces the way.
    const Step steps[] = {
        {Qt::Key_Down, {0, 0}},       {Qt::Key_Left, {0, 7}}, {Qt::Key_Right, {0, 0}},
        {Qt::Key_Up, kCustomBoxCell}, {Qt::Key_Up, {4, 0}},   {Qt::Key_Down, kCustomBoxCell},
        {Qt::Key_Down, {0, 0}},
    };
    for (const Step& s : steps) {
        kxtest::KeyClick(popup, s.key);
        EXPECT_EQ(s.to, popup->hot()) << s.key;
        const std::vector<Received> changes = f.parent.of(WM_COLOURPICKER_SELCHANGE);
        // Stops the test here if nothing has arrived, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(changes.empty());
        // The custom box has no table entry; moving onto it reports the colour the pop-up was
        // opened with.
        const ColorRef expected = s.to.isCustomBox() ? initial : popup->palette().colourAt(s.to);
        EXPECT_EQ((Received{WM_COLOURPICKER_SELCHANGE, expected, kPickerId}), changes.back());
    }
    kxtest::KeyClick(popup, Qt::Key_Escape);
}

// Beside the custom box, just above the grid, the mouse already highlights row 0.
TEST(ColourPopup, TheMarginUnderTheCustomBoxSelectsRowZero) {
    PickerOnParent f;
    CColourPopup* popup = f.click();
    ASSERT_NE(nullptr, popup);
    const ColourPalette& palette = popup->palette();
    // x = 1 is in the left margin, so the point misses the custom box although its y is still
    // level with the box's lower part.
    kxtest::MouseMove(popup, {1, palette.margin() + palette.customBoxRect().height() - 5});
    EXPECT_EQ((PaletteCell{0, 0}), popup->hot());
    EXPECT_EQ(s_ColourTable[0].crColour, f.parent.of(WM_COLOURPICKER_SELCHANGE).back().wParam);
    kxtest::KeyClick(popup, Qt::Key_Escape);
}

TEST(ColourPopup, EscapeGivesTheInitialColourAndATrackingPickerReturnsToIt) {
    PickerOnParent f;
    const ColorRef initial = Rgb(1, 2, 3);
    f.picker->SetColour(initial);
    f.picker->SetTrackSelection(true);
    CColourPopup* popup = f.click();
    ASSERT_NE(nullptr, popup);
    // Two moves, so that the picker has to follow the latest cell and not just the first. Cell {3,
    // 4} is index 3 * 8 + 4 = 28.
    kxtest::MouseMove(popup, CellCentre(*popup, {2, 3}));
    kxtest::MouseMove(popup, CellCentre(*popup, {3, 4}));
    EXPECT_EQ(s_ColourTable[28].crColour, f.picker->GetColour());  // tracked
    // Drops the drop-down and selection messages, so that the list compared below holds just what
    // Escape causes.
    f.parent.received.clear();
    kxtest::KeyClick(popup, Qt::Key_Escape);
    // The whole list is compared: the close-up comes before the cancel, both carry the initial
    // colour and not the tracked one, and no further selection change is sent.
    const std::vector<Received> expected = {
        {WM_COLOURPICKER_CLOSEUP, initial, kPickerId},
        {WM_COLOURPICKER_SELENDCANCEL, initial, kPickerId},
    };
    EXPECT_EQ(expected, f.parent.received);
    EXPECT_EQ(initial, f.picker->GetColour());
    EXPECT_FALSE(f.picker->IsPopupOpen());
}

TEST(ColourPopup, ReleaseInsideChoosesAndOutsideCancels) {
    PickerOnParent f;
    const int32_t before = CapturingPopup::liveCount();
    f.picker->SetColour(Rgb(1, 2, 3));
    CColourPopup* popup = f.click();
    ASSERT_NE(nullptr, popup);
    // Row 3, column 1 is index 3 * 8 + 1 = 25.
    const QPoint cell = CellCentre(*popup, {3, 1});
    kxtest::MouseMove(popup, cell);
    kxtest::MousePress(popup, cell);
    kxtest::MouseRelease(popup, cell);
    EXPECT_EQ((Received{WM_COLOURPICKER_SELENDOK, s_ColourTable[25].crColour, kPickerId}),
              f.parent.received.back());
    EXPECT_EQ(s_ColourTable[25].crColour, f.picker->GetColour());
    EXPECT_TRUE(controls_test::PopupsFreed(before));

    // The second pop-up opens with the colour just chosen, so its cancel reports entry 25 and not
    // Rgb(1, 2, 3).
    popup = f.click();
    ASSERT_NE(nullptr, popup);
    kxtest::MouseMove(popup, CellCentre(*popup, {0, 2}));
    // The point is relative to the pop-up, so it lies above and to the left of it. The release
    // cancels even though the move before it highlighted a cell.
    kxtest::MouseRelease(popup, {-30, -30});
    EXPECT_EQ((Received{WM_COLOURPICKER_SELENDCANCEL, s_ColourTable[25].crColour, kPickerId}),
              f.parent.received.back());
    EXPECT_TRUE(controls_test::PopupsFreed(before));
}

// The owner gets the end messages straight from a pop-up opened without a picker (the tool
// bar's colour button), with lParam 0.
TEST(ColourPopup, OwnerGetsTheEndMessageWithLParamZero) {
    kxtest::TestApp();
    RecordingParent owner;
    owner.setGeometry(50, 50, 200, 100);
    owner.show();
    ASSERT_TRUE(CColourPopup::Open(60, 60, Rgb(0, 0, 0), owner.handle(), 10, "More..."));
    CColourPopup* popup = OpenColourPopup();
    ASSERT_NE(nullptr, popup);
    // Two Rights end on index 1, cell {0, 1}: the first does not step past {0, 0}.
    kxtest::KeyClick(popup, Qt::Key_Right);
    kxtest::KeyClick(popup, Qt::Key_Right);
    kxtest::KeyClick(popup, Qt::Key_Return);
    EXPECT_EQ((Received{WM_COLOURPICKER_SELENDOK, s_ColourTable[1].crColour, 0}),
              owner.received.back());
}

TEST(ColourPopup, StaysOnTheScreenAndOpensAboveItsOwnerNearTheBottom) {
    kxtest::TestApp();
    RecordingParent owner;
    owner.setGeometry(50, 50, 200, 40);
    owner.show();
    const Rect desktop = DesktopRect();
    // Measured from the window on screen, because the pop-up's expected position near the bottom
    // depends on it.
    const int32_t ownerHeight = WindowRectOnScreen(&owner).height();
    struct Case {
        const char* name;
        Point at;
    };
    const Case cases[] = {
        {"past the right edge", {desktop.right - 50, 100}},
        {"left of 0", {-40, 100}},
        {"near the bottom", {100, desktop.bottom - 30}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(CColourPopup::Open(c.at.x, c.at.y, 0, owner.handle(), 10, "More..."));
        CColourPopup* popup = OpenColourPopup();
        ASSERT_NE(nullptr, popup);
        const Rect r = popup->screenRect();
        // The branch is picked from the opening point: the first case has y = 100 and a positive
        // x, the second a negative x, and the last falls through to the bottom check.
        if (c.at.x > 0 && c.at.y == 100) {
            EXPECT_EQ(desktop.right, r.right) << c.name;
        } else if (c.at.x < 0) {
            EXPECT_EQ(0, r.left) << c.name;
        } else {
            // The pop-up's bottom edge goes one owner height above the requested y. With an owner
            // 40 px high, a request at desktop.bottom - 30 ends at desktop.bottom - 70.
            EXPECT_EQ(c.at.y - ownerHeight, r.bottom) << c.name;  // above the owner
        }
        // Ends this pop-up before the next case opens its own, since OpenColourPopup returns the
        // first open one it meets.
        kxtest::KeyClick(popup, Qt::Key_Escape);
        controls_test::PopupsFreed(0);
    }
}

TEST(ColourPopup, MoreRunsTheColourDialogWhoseCancelGivesTheInitialColour) {
    PickerOnParent f;
    ScriptedCommonDialogs dialogs;
    // Declared after the script it refers to, so it is destroyed first and the script outlives it.
    ScopedCommonDialogs scoped(dialogs);
    // One answer for two runs of the dialog: the first pass gets this colour, and the second finds
    // no answer left, which counts as a cancel.
    dialogs.colors.push_back(Rgb(10, 20, 30));
    const ColorRef initial = Rgb(255, 0, 0);
    f.picker->SetColour(initial);
    for (const ColorRef expected : {Rgb(10, 20, 30), initial}) {
        CColourPopup* popup = f.click();
        ASSERT_NE(nullptr, popup);
        // Down enters the grid and Up from row 0 reaches the custom box, where Return runs the
        // dialog instead of choosing a cell.
        kxtest::KeyClick(popup, Qt::Key_Down);
        kxtest::KeyClick(popup, Qt::Key_Up);  // the custom box
        ASSERT_TRUE(popup->hot().isCustomBox());
        kxtest::KeyClick(popup, Qt::Key_Return);
        EXPECT_EQ((Received{WM_COLOURPICKER_SELENDOK, expected, kPickerId}),
                  f.parent.received.back());
        // The first pass leaves the dialog's colour in the picker. Without this reset the second
        // pop-up would open with that colour and its cancel would report it.
        f.picker->SetColour(initial);
    }
    ASSERT_EQ(2u, dialogs.colorRequests.size());
    EXPECT_EQ(initial, dialogs.colorRequests[0].initial);
}

// A pop-up whose window cannot be made is freed at once, and its picker stays closed without
// announcing a drop-down.
TEST(ColourPopup, AWindowThatCannotBeMadeLeavesThePickerClosedAndIsFreed) {
    PickerOnParent f;
    const int32_t before = CapturingPopup::liveCount();
    {
        // The fault lasts to the end of this block, so the click after it can make a window again.
        ScopedPopupCreationFault fault;
        EXPECT_EQ(nullptr, f.click());
    }
    EXPECT_FALSE(f.picker->IsPopupOpen());
    EXPECT_TRUE(f.parent.of(WM_COLOURPICKER_DROPDOWN).empty());
    EXPECT_EQ(before, CapturingPopup::liveCount());
    // The picker still opens its pop-up afterwards.
    CColourPopup* popup = f.click();
    ASSERT_NE(nullptr, popup);
    kxtest::KeyClick(popup, Qt::Key_Escape);
}

// A release on a monitor above the primary one has negative screen coordinates; inside the
// pop-up it still chooses.
TEST(ColourPopup, AReleaseAtNegativeScreenCoordinatesInsideChooses) {
    kxtest::TestApp();
    RecordingParent owner;
    owner.setGeometry(100, -400, 200, 40);
    owner.show();
    ASSERT_TRUE(CColourPopup::Open(120, -300, Rgb(1, 2, 3), owner.handle(), 10, "More..."));
    CColourPopup* popup = OpenColourPopup();
    ASSERT_NE(nullptr, popup);
    // The case depends on the pop-up really lying above y = 0; if it had been moved onto the
    // primary screen, the release below would prove nothing.
    ASSERT_LT(popup->screenRect().top, 0);
    // Row 4, column 7 is index 39, the white cell. The point is positive within the pop-up
    // although its screen y is negative.
    const QPoint cell = CellCentre(*popup, {4, 7});
    kxtest::MouseMove(popup, cell);
    kxtest::MousePress(popup, cell);
    kxtest::MouseRelease(popup, cell);
    ASSERT_FALSE(owner.received.empty());
    EXPECT_EQ((Received{WM_COLOURPICKER_SELENDOK, Rgb(255, 255, 255), 0}), owner.received.back());
}

TEST(ColourPicker, DrawsTheSwatchTheCaptionAndTheDisabledLook) {
    PickerOnParent f;
    const ColorRef red = Rgb(255, 0, 0);
    f.picker->SetBkColour(red);
    f.picker->setText("");
    // The arrow bounds the swatch on the right; the loops below keep a few pixels clear of it and
    // of the outer edge, where borders would be counted.
    const Rect arrow = f.picker->ArrowRect();
    QImage shot = f.picker->grab().toImage();
    // Without a caption the swatch is all swatch colour.
    for (int32_t x = 4; x < arrow.left - 3; ++x)
        EXPECT_EQ(red, PixelAt(shot, {x, shot.height() / 2})) << x;

    f.picker->SetTextColour(Rgb(0, 0, 255));
    f.picker->setText("Abc");
    shot = f.picker->grab().toImage();
    int32_t captionPixels = 0;
    for (int32_t x = 4; x < arrow.left - 3; ++x)
        for (int32_t y = 4; y < shot.height() - 4; ++y)
            captionPixels += PixelAt(shot, {x, y}) != red;
    EXPECT_GT(captionPixels, 5);

    f.picker->setEnabled(false);
    shot = f.picker->grab().toImage();
    // Disabled, the swatch area shows the button face and no longer the red set above.
    EXPECT_EQ(GetSystemColor(SystemColor::ButtonFace), PixelAt(shot, {5, shot.height() / 2}));
    bool blackArrow = false;
    for (int32_t x = arrow.left; x < arrow.right; ++x)
        for (int32_t y = arrow.top; y < arrow.bottom; ++y)
            blackArrow = blackArrow || PixelAt(shot, {x, y}) == Rgb(0, 0, 0);
    EXPECT_FALSE(blackArrow);  // the inactive arrow
}

TEST(ColourPicker, ColourByModeAndDataExchange) {
    PickerOnParent f;
    // Background and text get different colours, so the value returned shows which of the two the
    // mode selects.
    f.picker->SetBkColour(Rgb(1, 1, 1));
    f.picker->SetTextColour(Rgb(2, 2, 2));
    EXPECT_EQ(Rgb(1, 1, 1), f.picker->GetColour());
    f.picker->SetSelectionMode(1);
    EXPECT_EQ(Rgb(2, 2, 2), f.picker->GetColour());
    ColorRef value = 0;
    {
        // Reading from the controls goes by the selection mode as well: in mode 1 the exchange
        // delivers the text colour.
        DataExchange dx(f.parent, ExchangeDirection::FromControls);
        DDX_ColourButton(dx, kPickerId, value);
        EXPECT_TRUE(dx.ok());
    }
    EXPECT_EQ(Rgb(2, 2, 2), value);
    // In mode 2 the exchange writes the background and leaves the text colour as it was.
    f.picker->SetSelectionMode(2);
    value = Rgb(9, 9, 9);
    {
        DataExchange dx(f.parent, ExchangeDirection::ToControls);
        DDX_ColourButton(dx, kPickerId, value);
    }
    EXPECT_EQ(Rgb(9, 9, 9), f.picker->GetBkColour());
    EXPECT_EQ(Rgb(2, 2, 2), f.picker->GetTextColour());
}

}  // namespace
