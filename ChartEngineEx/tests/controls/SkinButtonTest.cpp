// The skinned bar button: its states under the mouse, the face it draws, its title lines, the
// picture cache shared by buttons, and the message of a release.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <chrono>
#include <memory>

#include "ChartEngineEx/controls/CSMCBarButtons.h"
#include "ControlsTestSupport.h"
#include "kxtest/TempDir.h"
#include "kxtest/WindowInput.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/RecordingContext.h"

using namespace platform::ui;
using chart_list::SkinFace;
using chart_list::SkinState;
using controls_test::Received;
using controls_test::RecordingParent;

namespace {

// Drives a skinned button with the mouse, records what it draws and tells its parent, and checks
// the pictures and tip it uses. WriteFace makes one-coloured 24 by 24 bitmap files in a temporary
// folder for the tests to load. The picture cache and its load counter are static and shared by
// every button, so the tests that load faces empty the cache at the end, and counts are compared
// with a starting value. The tip appears through a timer and needs a message pump.
std::string WriteFace(const kxtest::TempDir& dir, const std::string& name, QColor colour) {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(colour);
    const std::string path = dir.path() + "/" + name;
    image.save(QString::fromStdString(path), "BMP");
    return path;
}

}  // namespace

TEST(SkinButton, StatesFollowTheMouseAndAReleaseTellsTheParent) {
    kxtest::TestApp();
    RecordingParent parent;
    parent.setGeometry(100, 100, 200, 100);
    auto* button = new CSMCBarButtons;
    ASSERT_TRUE(button->Create(&parent, {10, 10, 90, 40}, 4711, "OK", true));
    button->SetReceiveMessage(true);
    parent.show();
    QApplication::processEvents();
    EXPECT_EQ(SkinState::Normal, button->State());
    // Mouse positions are relative to the button, which is 80 by 30. (20, 10) is inside it and the
    // later (150, 60) outside.
    kxtest::MouseMove(button, QPoint(20, 10));
    EXPECT_EQ(SkinState::Hover, button->State());
    kxtest::MousePress(button, QPoint(20, 10));
    EXPECT_EQ(SkinState::Pressed, button->State());
    // The button keeps following the mouse after a press: outside it reports PressedOutside, and
    // coming back makes it Pressed again without a new press.
    kxtest::MouseMove(button, QPoint(150, 60));
    EXPECT_EQ(SkinState::PressedOutside, button->State());
    kxtest::MouseMove(button, QPoint(20, 10));
    EXPECT_EQ(SkinState::Pressed, button->State());
    kxtest::MouseRelease(button, QPoint(20, 10));
    // Released is a state of its own and lasts until the pointer leaves, which the move over the
    // parent does below.
    EXPECT_EQ(SkinState::Released, button->State());
    // Comparing the whole list also proves that one release sends one message, with the control's
    // id in wParam.
    EXPECT_EQ((std::vector<Received>{{WM_SKINBUTTON_RELEASED, 4711, 0}}),
              parent.of(WM_SKINBUTTON_RELEASED));
    EXPECT_EQ(0x84Eu, WM_SKINBUTTON_RELEASED);
    kxtest::MouseMove(&parent, QPoint(180, 90));
    EXPECT_EQ(SkinState::Normal, button->State());
}

TEST(SkinButton, AFileIsLoadedOnceWhateverItsCaseAndItsGroupIsFreedForEveryButton) {
    kxtest::TestApp();
    kxtest::TempDir dir;
    const std::string normal = WriteFace(dir, "face.bmp", QColor(10, 120, 200));
    const std::string pressed = WriteFace(dir, "down.bmp", QColor(200, 40, 40));
    // Starts from an empty cache, so faces left by another test can't save a load and upset the
    // counts.
    CSMCBarButtons::BitmapListRemoveAll();
    const int32_t before = CSMCBarButtons::FilesLoaded();
    CSMCBarButtons a;
    CSMCBarButtons b;
    EXPECT_EQ(1, a.LoadBitampsFromFile(normal, pressed, 7));
    std::string upper = normal;
    // "face.bmp" has 8 characters, so only the file name changes case and the folder stays as it
    // was.
    upper.replace(upper.size() - 8, 8, "FACE.BMP");
    EXPECT_EQ(1, b.LoadBitampsFromFile(upper, pressed, 7));
    // Two buttons with two faces each made just two loads: the second button found both files in
    // the cache.
    EXPECT_EQ(before + 2, CSMCBarButtons::FilesLoaded());
    // Equal pointers show that the buttons share one picture instead of holding copies.
    EXPECT_EQ(a.Face(SkinFace::Normal), b.Face(SkinFace::Normal));
    EXPECT_EQ(a.Face(SkinFace::Normal), CSMCBarButtons::GetBitmap(upper, 7));  // cached
    EXPECT_EQ(before + 2, CSMCBarButtons::FilesLoaded());
    // A missing normal face leaves the faces as they were.
    EXPECT_EQ(0, a.LoadBitampsFromFile(dir.path() + "/none.bmp", pressed, 7));
    EXPECT_NE(nullptr, a.Face(SkinFace::Normal));
    // Deleting group 7 takes the faces from both buttons, so no button keeps a pointer to a freed
    // picture.
    CSMCBarButtons::SkinBitmapDelete(7);
    EXPECT_EQ(nullptr, a.Face(SkinFace::Normal));
    EXPECT_EQ(nullptr, b.Face(SkinFace::Pressed));
    EXPECT_EQ(SkinFace::None, a.ChosenFace());
    // The group has been freed, so the file is read again. The total is 2 for the first faces, 1
    // for the missing file and 1 here.
    CSMCBarButtons::GetBitmap(normal, 7);
    EXPECT_EQ(before + 4, CSMCBarButtons::FilesLoaded());  // none.bmp, then face.bmp again
    CSMCBarButtons::BitmapListRemoveAll();
}

// The face used to be composed and thrown away: the button drew only its title.
TEST(SkinButton, DrawsItsFaceStretchedInNinePartsUnderItsTitle) {
    kxtest::TestApp();
    kxtest::TempDir dir;
    const std::string normal = WriteFace(dir, "n.bmp", QColor(10, 120, 200));
    RecordingParent parent;
    auto* button = new CSMCBarButtons;
    ASSERT_TRUE(button->Create(&parent, {0, 0, 80, 30}, 1, "上`下", true));
    button->LoadBitampsFromFile(normal, normal, normal, normal, 3);
    // Fixed character sizes make the title's positions the same on every machine.
    const FixedPitchMeasurer measure(6, 12);
    {
        RecordingContext dc({0, 0, 80, 30}, measure);
        button->DrawItem(dc);
        // Without stretching the face is drawn as a single picture. The back-quote divides the
        // title into two texts.
        ASSERT_EQ(1u, dc.callsOf<BitmapCall>().size());
        const auto texts = dc.callsOf<TextCall>();
        ASSERT_EQ(2u, texts.size());
        EXPECT_EQ("上", texts[0].text);
        EXPECT_EQ("下", texts[1].text);
        EXPECT_EQ(2, texts[0].rect.top);
        // The first line ends at 17 and the second begins at 19, which leaves 2 pixels between
        // them.
        EXPECT_EQ(2 + 14 + 1, texts[0].rect.bottom);
        EXPECT_EQ(2 + 14 + 3, texts[1].rect.top);
        EXPECT_EQ(Rgb(255, 255, 255), texts[0].textColor);
        // The face comes before the title.
        EXPECT_TRUE(std::holds_alternative<BitmapCall>(dc.calls()[1].call));
    }
    button->SetStretch(true);
    button->SetTitle("`見出し");
    {
        RecordingContext dc({0, 0, 80, 30}, measure);
        button->DrawItem(dc);
        const auto pieces = dc.callsOf<BitmapCall>();
        // Edges of 6 pixels divide the 80 by 30 button into three columns and three rows, listed
        // row by row. Piece 0 is the top left corner, piece 4 the middle of 68 by 18, and piece 8
        // the bottom right corner.
        ASSERT_EQ(9u, pieces.size());
        EXPECT_EQ((Rect{0, 0, 6, 6}), pieces[0].dest);
        EXPECT_EQ((Rect{6, 6, 74, 24}), pieces[4].dest);
        EXPECT_EQ((Rect{74, 24, 80, 30}), pieces[8].dest);
        const auto texts = dc.callsOf<TextCall>();
        ASSERT_EQ(1u, texts.size());
        EXPECT_EQ("`見出し", texts[0].text);  // a leading back-quote is shown, on one line
    }
    CSMCBarButtons::BitmapListRemoveAll();
}

// The tip waits half a second for the pointer to rest, shows in its own pale yellow with black
// text, and goes at a press.
TEST(SkinButton, ToolTipShowsAfterHalfASecondInItsOwnLook) {
    kxtest::TestApp();
    platform::QtMessagePump pump;  // delivers the button's timers
    RecordingParent parent;
    parent.setGeometry(100, 100, 200, 100);
    auto* button = new CSMCBarButtons;
    ASSERT_TRUE(button->Create(&parent, {10, 10, 90, 40}, 4711, "OK", true));
    button->SetToolTip("チャートを印刷");
    parent.show();
    QApplication::processEvents();
    ToolTipWindow* tip = button->ToolTip();
    ASSERT_NE(tip, nullptr);

    // The time is taken before the move, so the measured span includes the whole delay and can't
    // come out shorter than it.
    const auto moved = std::chrono::steady_clock::now();
    kxtest::MouseMove(button, QPoint(20, 10));
    // Checked before the events are pumped, when the timer has had no chance to fire.
    EXPECT_FALSE(tip->isVisible());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return tip->isVisible(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - moved, std::chrono::milliseconds(500));
    EXPECT_EQ(tip->text(), "チャートを印刷");
    const QImage picture = tip->grab().toImage();
    // x = 2 at half height lies near the left edge, where the ground shows and not the text.
    EXPECT_EQ(picture.pixelColor(2, picture.height() / 2), QColor(254, 252, 225));
    // Smoothed text is mostly grey at its edges, so one pixel of pure black is enough. The search
    // stops at the first.
    bool blackText = false;
    for (int x = 0; x < picture.width() && !blackText; ++x) {
        for (int y = 0; y < picture.height() && !blackText; ++y) {
            blackText = picture.pixelColor(x, y) == QColor(0, 0, 0);
        }
    }
    EXPECT_TRUE(blackText);

    kxtest::MousePress(button, QPoint(20, 10));
    // Read straight after the press without pumping, so the press itself has to hide the tip.
    EXPECT_FALSE(tip->isVisible());
    // Completes the click, so the button isn't left pressed when the test ends.
    kxtest::MouseRelease(button, QPoint(20, 10));
}
