// The screen child frame: its themed non-client drawing, caption buttons and hit codes, snapping,
// own maximise, desktop mode, the font-size menu, the per-screen settings file, and screens
// loaded from fixture libraries (Scr9908 logs the frame's calls, Scr9906 its link data).
#include "KXCommonLib/frames/CKXMDIChildWnd.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/screens/ScreenLayout.h"
#include "KXCommonLib/screens/ScreenLoader.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "controls/ControlsTestSupport.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/ToolTip.h"
#include "platform/ui/WindowOps.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using ui::Rect;

namespace {

// The fixed-size screens in OpenScreen use 0x40CA0000, which is this value without the bits
// 0x00050000. The two styles also give different frame borders: 4 pixels at the sides here, 3
// there.
constexpr uint32_t kSizableStyle = 0x40CF0000;

// Builds one fixed-width menu record. The fields have no separators, so a value that is too short
// or too long would shift what follows; the padding prevents both.
std::string MenuLine(const std::string& number, const std::string& module, char sizing,
                     char fontButton) {
    // resize cuts as well as fills: "9931" stays as it is in a field of 4, while a longer text
    // would lose its end. Widths count bytes, so the values here should stay ASCII.
    auto pad = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    // The padded fields take 4 + 4 + 2 + 2 + 35 + 35 + 20 = 102 bytes. The sizing flag therefore
    // stands at offset 102, a constant "0" at 103 and the font-button flag at 104.
    return pad(number, 4) + pad("1000", 4) + "MN" + pad("", 2) + pad("Frame", 35) +
           pad("Frame " + number, 35) + pad(module, 20) + sizing + "0" + fontButton;
}

// An install folder with the shipped tables and pictures, the fixture screens and these tests'
// menu records: 9931 sizable, 9932 of fixed size, 9933 with its own font-size button (all
// Scr9908), 9934 the link-data logging form (Scr9906), and 2003, a screen that keeps its active
// data in layouts (Scr9908).
class FrameInstall {
public:
    // The tables are copied into the temporary folder, while the pictures and fixture screens are
    // only linked to their source folders. The throwing overloads of the filesystem calls are
    // used, so a missing resource stops the set-up at once.
    FrameInstall() {
        const fs::path root(dir_.path());
        fs::create_directories(root / "Data");
        for (const char* file : {"FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat"})
            fs::copy_file(fs::path(KX_RESOURCES_DIR) / "Data" / file, root / "Data" / file);
        fs::create_directory_symlink(fs::path(KX_RESOURCES_DIR) / "Image", root / "Image");
        fs::create_directory_symlink(fs::path(KX_FIXTURE_DIR) / "Screen", root / "Screen");
    }
    std::string path(const std::string& relative) const { return dir_.path() + "/" + relative; }
    const std::string& root() const { return dir_.path(); }

private:
    // Owns the folder, so the paths handed out by path() and root() are good only while this
    // object lives. UseFrameInstall keeps it in a static for that reason.
    kxtest::TempDir dir_;
};

// Makes the install once per process and hands the same one to each test, but sets the application
// path and both theme settings again on every call, since a test may have changed them. The path
// is set before the managers are asked for.
const FrameInstall& UseFrameInstall() {
    kxtest::TestApp();
    static FrameInstall install;
    platform::SetAppPathForTesting(install.root());
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
    CMenuManager* menus = MenuManager();
    // The menu records are appended to a file and must go in once. Finding 9931 is taken as proof
    // that the whole group is there, so a record added below needs no check of its own.
    if (!menus->GetMenuInfo("9931")) {
        fs::create_directories(fs::path(menus->GetMenuFilePath()).parent_path());
        // The leading line break keeps the first record off the end of a last line that has none.
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // LoadMenuFile reads the file.
        std::ofstream(menus->GetMenuFilePath(), std::ios::app)
            << "\n"
            << MenuLine("9931", "Scr9908.dll", '1', '0') << "\n"
            << MenuLine("9932", "Scr9908.dll", '0', '0') << "\n"
            << MenuLine("9933", "Scr9908.dll", '1', '1') << "\n"
            << MenuLine("9934", "Scr9906.dll", '1', '0') << "\n"
            << MenuLine("2003", "Scr9908.dll", '1', '0') << "\n";
        menus->LoadMenuFile();
    }
    return install;
}

// Reads the "calls" property that the fixture form keeps as its log, and drops a leading number
// with the space after it: "12 ChangeFont:3:1" becomes "ChangeFont:3:1". The frame must have a
// form, and a log entry must not be empty.
QStringList FrameFormCallsOf(const CKXMDIChildWnd* frame) {
    QStringList calls;
    for (const QString& entry : frame->GetForm()->property("calls").toStringList())
        calls << (entry.front().isDigit() ? entry.section(' ', 1) : entry);
    return calls;
}

// Sends the event synchronously, so its effects can be checked on return. A move reports no button
// as its cause, while the buttons argument tells which ones are held down during it.
void SendMouse(QWidget* widget, QEvent::Type type, ui::Point local, Qt::MouseButtons buttons) {
    const QPointF pos(local.x, local.y);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A caption drag by delta, as the user does it.
void DragCaption(QWidget* frame, ui::Point delta) {
    // The point (60, 10) lies in the 24-pixel caption, right of the icon and left of the buttons
    // at the widths used here. Its screen position is taken before the press, because local
    // coordinates change once the frame moves.
    const QPointF start = frame->mapToGlobal(QPointF(60, 10));
    SendMouse(frame, QEvent::MouseButtonPress, {60, 10}, Qt::LeftButton);
    const QPointF end = start + QPointF(delta.x, delta.y);
    // The target is fixed on the screen and mapped back to the frame for the local position, so
    // both positions in the event agree. The left button is passed as held, which makes this a
    // drag and not a hover.
    QMouseEvent move(QEvent::MouseMove, frame->mapFromGlobal(end), end, Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &move);
    // mapFromGlobal is called afresh here: the frame may have moved or snapped during the move
    // event, so the local point of the release can differ from that of the move.
    QMouseEvent release(QEvent::MouseButtonRelease, frame->mapFromGlobal(end), end, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &release);
}

// Gives each test a host window of 900 by 700 with an MDI client filling it, plus a message pump
// and scripted message boxes. Frames made through MakeFrame or OpenScreen are tracked in frames
// and deleted in TearDown, before the host and its client are destroyed with the members.
class ChildFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        install = &UseFrameInstall();
        // The name given here is also the folder name under User that IniPath builds and the next
        // line deletes; the three must stay the same. Emptying the folder keeps settings saved by
        // one test from placing the screens of the next.
        ScreenManager("frames");
        fs::remove_all(install->path("User/frames"));
        host = std::make_unique<QWidget>();
        host->resize(900, 700);
        client = new ui::MdiClient(host.get());
        client->setGeometry(0, 0, 900, 700);
        host->show();
        // The frames find their snapping neighbours and other open screens through this callback.
        // It captures the fixture, so it must be taken away again before the fixture goes.
        CKXMDIChildWnd::SetOpenFramesSource([this] {
            std::vector<CKXMDIChildWnd*> open;
            // A closed frame leaves a null QPointer in the list rather than being removed from it,
            // so null entries are skipped.
            for (const QPointer<CKXMDIChildWnd>& frame : frames) {
                if (frame)
                    open.push_back(frame);
            }
            return open;
        });
    }
    void TearDown() override {
        // The callback goes first, so that nothing run by the deletions below can ask for a list
        // that is being taken apart.
        CKXMDIChildWnd::SetOpenFramesSource(nullptr);
        // The loop runs over a copy, so a change to frames during a deletion cannot upset it.
        // Entries already deleted by a test are null, and deleting null does nothing.
        for (const QPointer<CKXMDIChildWnd>& frame : std::vector<QPointer<CKXMDIChildWnd>>(frames))
            delete frame.data();
    }
    // The shipped tables and pictures, whatever folder the process's theme manager was made for.
    static CThemeManager& Themes() {
        static CThemeManager themes(KX_RESOURCES_DIR);
        // The comma expression runs ChangeThemeImage(0) once, as part of initialising the static.
        // Later calls leave the pictures alone, so a test that switches this shared manager must
        // switch it back itself.
        static const bool pictures = (themes.ChangeThemeImage(0), true);
        (void)pictures;
        return themes;
    }
    // The theme manager is set before Create, so the frame is built with the fixture's own tables
    // rather than the process-wide ones. The frame belongs to the client as its Qt child and is
    // also tracked for TearDown.
    CKXMDIChildWnd* MakeFrame(const Rect& rect, uint32_t style = kSizableStyle) {
        auto* frame = new CKXMDIChildWnd(client);
        frame->SetThemeManager(&Themes());
        frame->Create("Rates", style, rect);
        frame->show();
        frames.push_back(frame);
        return frame;
    }
    // A frame with the screen of the menu record loaded; null when it failed.
    CKXMDIChildWnd* OpenScreen(const std::string& number, const std::string& parameter = {}) {
        // EXPECT is used because ASSERT cannot return from a function with a result. The code
        // after it therefore has to cope with a null record, which it does with the "menu &&"
        // tests.
        const tagMENU_INFO* menu = MenuManager()->GetMenuInfo(number);
        EXPECT_NE(menu, nullptr) << number;
        auto* frame = new CKXMDIChildWnd(client);
        frame->SetThemeManager(&Themes());
        frame->SetFontSizeButton(menu && menu->fontSizeButton == "1");
        // The 10 by 10 rectangle is only a start value: CreateScreen replaces it with the saved
        // place, or with the design size when there are no settings.
        frame->Create("Frame " + number, menu && menu->sizing == "0" ? 0x40CA0000 : kSizableStyle,
                      {0, 0, 10, 10});
        if (!frame->CreateScreen(menu, parameter, false, nullptr, false)) {
            // The frame is not yet in the tracked list here, so it has to be deleted on the spot.
            delete frame;
            return nullptr;
        }
        frame->show();
        frames.push_back(frame);
        return frame;
    }
    // Deletes the frame directly, which also makes it write its settings. The QPointer in frames
    // turns null by itself, so TearDown does not delete it a second time.
    void Close(CKXMDIChildWnd* frame) { delete frame; }
    std::string IniPath(const std::string& number) const {
        return install->path("User/frames/" + number + ".ini");
    }

    // Points at the static install and is not owned by the fixture.
    const FrameInstall* install = nullptr;
    platform::QtMessagePump pump;  // posted messages and timers of the frames
    // Owns the client and, through it, the frames as Qt children. TearDown deletes the tracked
    // frames before this is released.
    std::unique_ptr<QWidget> host;
    ui::MdiClient* client = nullptr;
    // Guarded pointers, because a test or a close command may delete a frame before TearDown does.
    std::vector<QPointer<CKXMDIChildWnd>> frames;
    // Must be declared before useBoxes: members are destroyed in reverse order, so the guard lets
    // go of the runner while the runner still exists.
    ui::ScriptedMessageBoxRunner boxes;
    ui::ScopedMessageBoxRunner useBoxes{boxes};
};

// --- drawing -------------------------------------------------------------------------------------

TEST_F(ChildFrameTest, NonClientPaintUsesTheActiveOrInactivePicturesAndBorderColours) {
    CKXMDIChildWnd* frame = MakeFrame({0, 0, 300, 200});
    CThemeManager* themes = &Themes();
    for (const bool active : {true, false}) {
        // Sets the look directly, without activating a frame, so both variants can be drawn from
        // the same window into a recording context.
        frame->setActiveLook(active);
        ui::RecordingContext dc({0, 0, 300, 200}, FixedMeasure());
        frame->renderNonClient(dc);
        // The inactive border colours lie 16 entries after the active ones: the outermost left
        // line is 201 when active and 217 when inactive.
        const int32_t shift = active ? 0 : 16;
        // Borders, one line at a time from the outside in: first, middle, middle, last.
        const std::vector<ui::FillRectCall> fills = dc.callsOf<ui::FillRectCall>();
        // Finds a fill by its exact rectangle and returns the first match. A miss records a
        // failure with the dump of the drawing calls and returns a dummy colour, so the remaining
        // lines are still checked.
        const auto fillAt = [&](const Rect& rect) {
            for (const ui::FillRectCall& fill : fills) {
                if (fill.rect == rect)
                    return fill.color;
            }
            ADD_FAILURE() << "no fill of " << rect << "\n" << dc.dump();
            return ui::ColorRef{0};
        };
        EXPECT_EQ(fillAt({0, 24, 1, 200}), themes->GetColor(201 + shift));
        EXPECT_EQ(fillAt({1, 24, 2, 199}), themes->GetColor(202 + shift));
        EXPECT_EQ(fillAt({3, 24, 4, 197}), themes->GetColor(204 + shift));
        EXPECT_EQ(fillAt({299, 24, 300, 200}), themes->GetColor(209 + shift));
        EXPECT_EQ(fillAt({296, 24, 297, 197}), themes->GetColor(212 + shift));
        EXPECT_EQ(fillAt({0, 199, 300, 200}), themes->GetColor(213 + shift));
        EXPECT_EQ(fillAt({2, 197, 298, 198}), themes->GetColor(214 + shift));
        EXPECT_EQ(fillAt({3, 196, 297, 197}), themes->GetColor(216 + shift));
        // If both colours were equal, the checks above could not tell the active look from the
        // inactive one.
        EXPECT_NE(themes->GetColor(201), themes->GetColor(217));

        // The caption: left, middle and right pictures over the whole top, then the icon, the
        // title and the buttons (close, maximise, minimise).
        const std::vector<ui::BitmapCall> bitmaps = dc.callsOf<ui::BitmapCall>();
        // Three caption pieces, the icon and three buttons make seven. ASSERT is needed because
        // the indexes below would otherwise run past the end.
        ASSERT_EQ(bitmaps.size(), 7u) << dc.dump();
        const auto image = [&](int32_t index) { return themes->GetImageHandle(index).get(); };
        // Without loaded pictures, expected and drawn handles could both be null and the
        // comparisons would pass without meaning anything.
        ASSERT_NE(image(1), nullptr);
        EXPECT_EQ(bitmaps[0].bitmap, image(active ? 1 : 2));
        // The end pieces keep a width of 6 and the middle one fills what is left, here from 6 to
        // 300 - 6 = 294.
        EXPECT_EQ(bitmaps[0].dest, (Rect{0, 0, 6, 24}));
        EXPECT_EQ(bitmaps[1].bitmap, image(active ? 3 : 4));
        EXPECT_EQ(bitmaps[1].dest, (Rect{6, 0, 294, 24}));
        EXPECT_EQ(bitmaps[2].bitmap, image(active ? 5 : 6));
        EXPECT_EQ(bitmaps[2].dest, (Rect{294, 0, 300, 24}));
        EXPECT_EQ(bitmaps[3].bitmap, image(30));
        EXPECT_EQ(bitmaps[3].dest, (Rect{4, 6, 20, 22}));
        EXPECT_EQ(bitmaps[4].bitmap, image(7));
        EXPECT_EQ(bitmaps[5].bitmap, image(13));
        EXPECT_EQ(bitmaps[6].bitmap, image(10));

        const std::vector<ui::TextCall> texts = dc.callsOf<ui::TextCall>();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "Rates");
        EXPECT_EQ(texts[0].textColor, themes->GetColor(active ? 236 : 237));
        // Inset 4 pixels after the icon and 3 before the leftmost button.
        EXPECT_EQ(texts[0].rect.left, 24);
        EXPECT_EQ(texts[0].rect.right, bitmaps[6].dest.left - 3);
    }
}

TEST_F(ChildFrameTest, CaptionButtonsRunRightToLeftTwoPixelsApartWithTheirHitCodes) {
    CKXMDIChildWnd* frame = MakeFrame({0, 0, 400, 250});
    // The two setters are followed by UpdateCaptionButtons, so the list read below holds the
    // optional buttons with their rectangles worked out.
    frame->SetDesktopButton(true);
    frame->SetFontSizeButton(true);
    frame->UpdateCaptionButtons();
    std::vector<CCaptionButton> shown;
    for (const CCaptionButton& button : frame->GetCaptionButtons()) {
        if (button.visible)
            shown.push_back(button);
    }
    // Codes and pictures are listed from right to left: close, maximise, minimise, then the
    // desktop button and the font-size button.
    const std::vector<int32_t> codes = {20, 9, 8, 100, 200};
    const std::vector<int32_t> images = {7, 13, 10, 19, 25};
    ASSERT_EQ(shown.size(), codes.size());
    // The first button ends 4 pixels from the frame's right edge. With 20-pixel buttons and gaps
    // of 2 the left edges come to 376, 354, 332, 310 and 288.
    int32_t right = 400 - 4;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].hitCode, codes[i]);
        EXPECT_EQ(shown[i].image, images[i]);
        EXPECT_EQ(shown[i].rect, (Rect{right - 20, 5, right, 23}));
        // Tests a point inside the drawn rectangle, so drawing and hit testing have to use the
        // same layout.
        EXPECT_EQ(frame->hitTest({shown[i].rect.left + 5, 10}), codes[i]);
        right = shown[i].rect.left - 2;
    }
    EXPECT_EQ(shown[3].toolTip, "画面外へ");
    EXPECT_EQ(shown[4].toolTip, "文字サイズ");
    // x 100 lies left of the last button at 288 and so is plain caption, while x 399 is the
    // outermost column of the right border.
    EXPECT_EQ(frame->hitTest({100, 10}), ui::hit::kCaption);
    EXPECT_EQ(frame->hitTest({399, 100}), ui::hit::kRight);

    // Own-maximised: the restore button takes the maximise button's place, the sizing border
    // answers as nowhere, and the frame cannot be dragged.
    frame->sendSysCommand(ui::syscmd::kMaximize);
    ASSERT_TRUE(frame->isOwnMaximized());
    EXPECT_EQ(ui::WindowRectInParent(frame), (Rect{0, 0, 900, 700}));
    EXPECT_EQ(frame->hitTest({899, 100}), ui::hit::kNowhere);
    EXPECT_EQ(frame->hitTest({400, 10}), ui::hit::kCaption);
    // Looks among the shown buttons only, as a hidden one may stay in the list. The cast in the
    // last return gives the lambda one return type, which a bare nullptr would not.
    const auto visible = [&](int32_t code) {
        for (const CCaptionButton& button : frame->GetCaptionButtons()) {
            if (button.visible && button.hitCode == code)
                return &button;
        }
        return static_cast<const CCaptionButton*>(nullptr);
    };
    ASSERT_NE(visible(ui::hit::kLeaveOwnMaximizeButton), nullptr);
    EXPECT_EQ(visible(ui::hit::kLeaveOwnMaximizeButton)->toolTip, "元に戻す（縮小）");
    EXPECT_EQ(visible(ui::hit::kMaxButton), nullptr);
    // The drag would move the frame by 40 pixels both ways if own-maximised frames could be
    // dragged.
    DragCaption(frame, {40, 40});
    EXPECT_EQ(ui::WindowRectInParent(frame), (Rect{0, 0, 900, 700}));

    // Closing another screen restores this one's state without losing its way back.
    QPointer<CKXMDIChildWnd> other = MakeFrame({500, 300, 700, 450});
    other->sendSysCommand(ui::syscmd::kClose);
    EXPECT_TRUE(frame->isOwnMaximized());
    frame->sendSysCommand(ui::syscmd::kLeaveOwnMaximize);
    EXPECT_EQ(ui::WindowRectInParent(frame), (Rect{0, 0, 400, 250}));
    EXPECT_TRUE(other.isNull() || !other->isVisible());
}

// --- moving
// ----------------------------------------------------------------------------------------

TEST_F(ChildFrameTest, AMovedFrameSnapsToANeighbourThreePixelsAwayButNotSix) {
    // This frame never moves: its right edge at 300 and its bottom at 250 are the lines the other
    // one snaps to.
    CKXMDIChildWnd* fixedOne = MakeFrame({100, 100, 300, 250});
    CKXMDIChildWnd* moved = MakeFrame({400, 120, 600, 270});
    struct Case {
        int32_t dx;
        int32_t expectedLeft;
    };
    // Its left edge lands 3, then 6, then 5 pixels right of the other's right edge (300).
    for (const Case& c : {Case{-97, 300}, Case{-94, 306}, Case{-95, 300}}) {
        // Puts the frame back, so that each case starts from 400 and not from where the last one
        // ended.
        ui::MoveWindowPosition(moved, {400, 120});
        DragCaption(moved, {c.dx, 0});
        EXPECT_EQ(ui::WindowRectInParent(moved).left, c.expectedLeft) << "dx " << c.dx;
    }
    // Below: its top 3 pixels under the other's bottom.
    ui::MoveWindowPosition(moved, {150, 400});
    DragCaption(moved, {0, -147});
    EXPECT_EQ(ui::WindowRectInParent(moved).topLeft(), (ui::Point{150, 250}));
    EXPECT_EQ(ui::WindowRectInParent(fixedOne), (Rect{100, 100, 300, 250}));
}

// Before, "移動" of a screen tab's menu and of the caption's menu did nothing: a move had to
// start with a press on the caption.
TEST_F(ChildFrameTest, TheTabMenusMoveIsAKeyboardMoveThatSnapsToNeighbours) {
    CKXMDIChildWnd* still = MakeFrame({100, 100, 300, 250});
    CKXMDIChildWnd* moved = MakeFrame({400, 120, 600, 270});
    // The main window's screen tab bar, over the bottom of the client; it goes with the host,
    // after the frames.
    auto& tabs = *new CKXTabCtrl(host.get());
    ASSERT_TRUE(tabs.Create(CKXTabCtrl::STYLE_3D_SCROLLED, {0, 676, 900, 698}, host.get(), 1059,
                            CKXBaseTabCtrl::LOCATION_TOP));
    tabs.EnableActiveTabCloseButton(true);
    // The order sets the tab indexes used below: 0 is the frame that stays, 1 the one that moves.
    for (CKXMDIChildWnd* frame : {still, moved})
        tabs.AddTab(frame, frame->title());
    ui::ScriptedPopupMenuRunner menus;
    ui::ScopedPopupMenuRunner useMenus(menus);
    // Asks for the rectangle on each call, so the point stays right if the tabs are laid out anew
    // between clicks.
    const auto tabCentre = [&](int32_t index) {
        Rect r;
        tabs.GetTabRect(index, r);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };

    // The choice has to be queued before the click, since the scripted menu answers while the
    // mouse event is being handled.
    menus.chooseNext(kTabMenuMove);
    kxtest::MousePress(&tabs, tabCentre(1), Qt::RightButton);
    kxtest::MouseRelease(&tabs, tabCentre(1), Qt::RightButton);
    ASSERT_TRUE(moved->isKeyboardTracking());
    EXPECT_EQ(client->activeFrame(), moved);
    // Twelve steps left bring its left edge 4 pixels from the other's right edge: it snaps.
    for (int i = 0; i < 12; ++i)
        kxtest::KeyClick(host.get(), Qt::Key_Left);
    EXPECT_EQ(ui::WindowRectInParent(moved), (Rect{300, 120, 500, 270}));
    kxtest::KeyClick(host.get(), Qt::Key_Return);
    EXPECT_FALSE(moved->isKeyboardTracking());
    EXPECT_EQ(ui::WindowRectInParent(still), (Rect{100, 100, 300, 250}));

    // The caption's own menu sizes it from the keyboard.
    menus.chooseNext(ui::syscmd::kSize);
    kxtest::MouseClick(moved, {60, 10}, Qt::RightButton);
    // The bottom goes from 270 to 286, which is two steps of 8 for three presses: the first Down
    // only picks the bottom edge, the next two move it. Return ends the sizing.
    for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
        kxtest::KeyClick(host.get(), key);
    EXPECT_EQ(ui::WindowRectInParent(moved), (Rect{300, 120, 500, 286}));

    // Own-maximised inside the main window it stays where it is.
    moved->sendSysCommand(ui::syscmd::kMaximize);
    menus.chooseNext(kTabMenuMove);
    kxtest::MousePress(&tabs, tabCentre(1), Qt::RightButton);
    kxtest::MouseRelease(&tabs, tabCentre(1), Qt::RightButton);
    EXPECT_FALSE(moved->isKeyboardTracking());
    kxtest::KeyClick(host.get(), Qt::Key_Left);
    EXPECT_EQ(ui::WindowRectInParent(moved), (Rect{0, 0, 900, 700}));
}

// --- desktop mode --------------------------------------------------------------------------------

TEST_F(ChildFrameTest, DesktopModeFloatsTheFrameAndBringsItBackToItsInsidePlace) {
    CKXMDIChildWnd* frame = MakeFrame({120, 80, 420, 280});
    frame->SetDesktopButton(true);
    // Taken while the frame is still inside, to show that going out does not shift it on the
    // screen. The inside place is kept separately, in the client's coordinates.
    const Rect onScreen = ui::WindowRectOnScreen(frame);
    frame->sendSysCommand(ui::syscmd::kDesktopMode);
    EXPECT_TRUE(frame->IsDesktopMode());
    EXPECT_TRUE(frame->isFloating());
    EXPECT_TRUE(frame->isWindow());
    EXPECT_TRUE(ui::IsTopMost(frame));
    EXPECT_TRUE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(ui::WindowRectOnScreen(frame), onScreen);
    EXPECT_EQ(frame->GetInsideRect(), (Rect{120, 80, 420, 280}));
    // While floating, the frame is no longer counted among the client's frames; coming back below
    // makes it the active one again.
    EXPECT_EQ(client->frames().size(), 0u);
    const CCaptionButton* desktop = nullptr;
    for (const CCaptionButton& button : frame->GetCaptionButtons()) {
        if (button.hitCode == ui::hit::kDesktopButton)
            desktop = &button;
    }
    ASSERT_NE(desktop, nullptr);
    // Inside the main window this button has picture 19; outside it changes to 22 and to the tip
    // for going back in, while its hit code stays the same.
    EXPECT_EQ(desktop->image, 22);
    EXPECT_EQ(desktop->toolTip, "画面内へ");
    // Reads the button list on each call, so the same lambda serves both outside and inside.
    const auto maximizeShown = [&] {
        for (const CCaptionButton& button : frame->GetCaptionButtons()) {
            if (button.command == ui::syscmd::kMaximize && button.visible)
                return true;
        }
        return false;
    };
    // Outside it is a pop-up without a maximise box; inside it has one again.
    EXPECT_FALSE(maximizeShown());

    // Outside, a caption drag is a move on the screen; the inside place stays.
    frame->sendSysCommand(ui::syscmd::kDesktopMode);
    EXPECT_FALSE(frame->IsDesktopMode());
    EXPECT_FALSE(frame->isWindow());
    EXPECT_EQ(frame->parentWidget(), client);
    EXPECT_EQ(ui::WindowRectInParent(frame), (Rect{120, 80, 420, 280}));
    EXPECT_EQ(client->activeFrame(), frame);
    EXPECT_TRUE(maximizeShown());

    // Going out while own-maximised keeps the rectangle from before the maximise as the inside
    // place, and the status posted with the command is applied once inside again.
    frame->sendSysCommand(ui::syscmd::kMaximize);
    frame->sendSysCommand(ui::syscmd::kDesktopMode);
    EXPECT_EQ(frame->GetInsideRect(), (Rect{120, 80, 420, 280}));
    // The 3 is a window status, the same value the settings file holds for a maximised screen. It
    // is posted and not applied at once, hence the pumping before the check.
    frame->sendSysCommand(ui::syscmd::kDesktopMode, 3);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return frame->isOwnMaximized(); }));
    EXPECT_EQ(frame->restoreRect(), (Rect{120, 80, 420, 280}));
}

// --- settings ------------------------------------------------------------------------------------

TEST(ScreenWindowState, RoundTripsAndNeverReadsMinimised) {
    kxtest::TempDir dir;
    const std::string path = dir.file("user/2001.ini");
    // A case holds what is written and the two results that may differ from it: the status read
    // back, and whether the inside place survives.
    struct Case {
        ScreenWindowState written;
        int32_t readStatus;
        bool insideKept;
    };
    // The fields are left, top, width, height, inside left, inside top, status and out flag. The
    // inside place comes back only with the out flag set: the first case writes 5 and reads -1,
    // the second writes 30 and reads 30. Status 2 in the last case comes back as 1.
    const Case cases[] = {
        {{10, 20, 300, 200, 5, 6, 1, 0}, 1, false},
        {{-4, 7, 640, 480, 30, 40, 3, 1}, 3, true},
        {{1, 2, 3, 4, 50, 60, 2, 1}, 1, true},
    };
    for (const Case& c : cases) {
        // The 2 is the font entry and becomes part of the section name, so sizes for other entries
        // can stand in the same file. Reading entry 0 below finds nothing and gives width 0.
        ASSERT_TRUE(c.written.Write(path, 2));
        const ScreenWindowState read = ScreenWindowState::Read(path, 2);
        EXPECT_EQ(read.left, c.written.left);
        EXPECT_EQ(read.top, c.written.top);
        EXPECT_EQ(read.width, c.written.width);
        EXPECT_EQ(read.height, c.written.height);
        EXPECT_EQ(read.isOut, c.written.isOut);
        EXPECT_EQ(read.windowStatus, c.readStatus);
        EXPECT_EQ(read.inLeft, c.insideKept ? c.written.inLeft : -1);
        // Another font entry has a place of its own.
        EXPECT_EQ(ScreenWindowState::Read(path, 0).width, 0);
        // Starts the next case from an empty file, so no value of this one can pass for something
        // the next has written.
        std::filesystem::remove(path);
    }
    // Minimised is stored as normal too, not only read so.
    ASSERT_TRUE((ScreenWindowState{1, 2, 3, 4, -1, -1, 2, 0}).Write(path, 2));
    // Reads the file directly, past ScreenWindowState. The default 0 differs from the expected 1
    // and 3, so a missing key would fail the test.
    EXPECT_EQ(platform::IniFile(path).GetInt("POS", "WindowStatus", 0), 1);
    EXPECT_EQ(platform::IniFile(path).GetInt("SIZE_2", "WIDTH", 0), 3);
}

TEST(ScreenWindowState, OnlyPlainNamesBecomeTheSettingsPath) {
    // The path is process-wide, so it is put back at the end. The checks between are EXPECTs,
    // which do not leave the test early and so cannot skip that.
    const std::string previous = platform::GetAppPath();
    platform::SetAppPathForTesting("/opt/app");
    EXPECT_EQ(CKXMDIChildWnd::ScreenIniPath("u1", "2001"), "/opt/app/User/u1/2001.ini");
    // Both parts become path components. A parent folder, a slash or an empty part gives an empty
    // path, and not one outside the User folder.
    for (const auto& [login, screen] : std::vector<std::pair<std::string, std::string>>{
             {"..", "2001"}, {"a/b", "2001"}, {"", "2001"}, {"u1", "../2001"}, {"u1", ""}}) {
        EXPECT_EQ(CKXMDIChildWnd::ScreenIniPath(login, screen), "") << login << " " << screen;
    }
    platform::SetAppPathForTesting(previous);
}

// --- screens -------------------------------------------------------------------------------------

TEST_F(ChildFrameTest, TheSettingsFilePlacesTheScreenAndAFixedSizeScreenKeepsItsSize) {
    // Left 50, top 60, width 500 and height 400 give the rectangle {50, 60, 550, 460}. It is saved
    // under the current font entry, the one the screen will look up when it opens.
    const ScreenWindowState saved{50, 60, 500, 400, -1, -1, 1, 0};
    ASSERT_TRUE(saved.Write(IniPath("9931"), FontManager()->GetCurFontIndex()));
    ASSERT_TRUE(saved.Write(IniPath("9932"), FontManager()->GetCurFontIndex()));

    CKXMDIChildWnd* sizable = OpenScreen("9931");
    ASSERT_NE(sizable, nullptr);
    EXPECT_EQ(ui::WindowRectInParent(sizable), (Rect{50, 60, 550, 460}));
    EXPECT_TRUE(FrameFormCallsOf(sizable).contains(
        QString::fromStdString("LoadScreenData:" + IniPath("9931") + ":DATA")));
    // The form covers the client area.
    EXPECT_EQ(ui::WindowRectInParent(sizable->GetForm()), (Rect{4, 24, 496, 396}));

    CKXMDIChildWnd* fixedSize = OpenScreen("9932");
    ASSERT_NE(fixedSize, nullptr);
    // The saved position is used but the saved size of 500 by 400 is not. The outer size is the
    // design size of 300 by 200 times the font ratio, plus borders of 3 + 3 = 6 across and 23 + 3
    // = 26 down.
    const ui::FrameBorders b = fixedSize->CalcFrameBorders();
    EXPECT_EQ(b, (ui::FrameBorders{3, 23, 3, 3}));
    const double ratio = FontManager()->GetFontRate(-1);
    EXPECT_EQ(ui::WindowRectInParent(fixedSize),
              Rect::fromPointSize({50, 60}, {static_cast<int32_t>(300 * ratio) + 6,
                                             static_cast<int32_t>(200 * ratio) + 26}));

    // Closing writes the place back, with the screen's own data under "DATA".
    ui::MoveWindowTo(sizable, {70, 90, 370, 290});
    // Maximised after the move, so that the file can show both facts: the normal rectangle of 300
    // by 200 at (70, 90), and status 3 next to it.
    sizable->sendSysCommand(ui::syscmd::kMaximize);
    Close(sizable);
    const ScreenWindowState back =
        ScreenWindowState::Read(IniPath("9931"), FontManager()->GetCurFontIndex());
    EXPECT_EQ(back.left, 70);
    EXPECT_EQ(back.top, 90);
    EXPECT_EQ(back.width, 300);
    EXPECT_EQ(back.height, 200);
    EXPECT_EQ(back.windowStatus, 3);
    EXPECT_EQ(back.isOut, 0);

    // Saved maximised, the screen opens maximised inside the main window.
    CKXMDIChildWnd* again = OpenScreen("9931");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isOwnMaximized());
    EXPECT_EQ(again->restoreRect(), (Rect{70, 90, 370, 290}));
}

TEST_F(ChildFrameTest, WithoutSettingsTheScreenOpensAtItsDesignSizeTimesTheFontRatio) {
    // SetUp has emptied the settings folder, so no saved place exists and the design size decides.
    // The sizable borders add 4 + 4 = 8 across and 24 + 4 = 28 down.
    CKXMDIChildWnd* frame = OpenScreen("9931");
    ASSERT_NE(frame, nullptr);
    const double ratio = FontManager()->GetFontRate(-1);
    EXPECT_EQ(
        ui::WindowRectInParent(frame).size(),
        (ui::Size{static_cast<int32_t>(300 * ratio) + 8, static_cast<int32_t>(200 * ratio) + 28}));
}

TEST_F(ChildFrameTest, AMissingLibraryIsReportedAndCreatesNothing) {
    // A record made by hand is enough, as CreateScreen takes the record and does not look the
    // number up in the menu.
    tagMENU_INFO menu;
    menu.menuNo = "9939";
    menu.moduleName = "Scr9999.dll";
    auto frame = std::make_unique<CKXMDIChildWnd>(client);
    frame->Create("x", kSizableStyle, {0, 0, 10, 10});
    EXPECT_EQ(frame->CreateScreen(&menu, "", false, nullptr, false), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The menu names the module with .dll, but the message gives the file that was really looked
    // for: the same name with .so in the Screen folder.
    EXPECT_EQ(boxes.shown()[0].request.text,
              "ファイルが見つかりません: " + install->path("Screen/Scr9999.so") +
                  "\nこの画面はご利用いただけません。");
    EXPECT_EQ(frame->GetForm(), nullptr);
}

TEST_F(ChildFrameTest, TheFontSizeMenuRescalesOnlyAFrameWithItsOwnButton) {
    CKXMDIChildWnd* own = OpenScreen("9933");
    CKXMDIChildWnd* plain = OpenScreen("9931");
    // Both frames are needed below, and OpenScreen returns null on failure.
    ASSERT_TRUE(own && plain);
    ui::ScriptedPopupMenuRunner menus;
    ui::ScopedPopupMenuRunner useMenus(menus);
    menus.chooseNext(kFontSizeSmallCommand);
    own->sendSysCommand(ui::syscmd::kFontSizeMenu);
    ASSERT_EQ(menus.shown().size(), 1u);
    // The recorded items show the menu as it opened, before the choice took effect, so the mark
    // still stands at the middle size.
    EXPECT_EQ(menus.shown()[0].items, (std::vector<std::string>{"大", "[x] 中", "小"}));
    const CCaptionButton* font = nullptr;
    for (const CCaptionButton& button : own->GetCaptionButtons()) {
        if (button.hitCode == ui::hit::kFontSizeButton)
            font = &button;
    }
    ASSERT_NE(font, nullptr);
    // The menu hangs from the caption's lower edge at y 24, in line with the button's left side.
    EXPECT_EQ(menus.shown()[0].at, ui::ClientToScreen(own, {font->rect.left, 24}));
    EXPECT_EQ(own->GetFrameFontEntry(), 3);
    // The second number tells where the change came from: 1 for a choice made in this frame, 0 for
    // a change passed down to the screens, as the checks below show.
    EXPECT_EQ(FrameFormCallsOf(own).back(), "ChangeFont:3:1");

    // The screen manager's font change passes over the frame with its own size.
    own->ChangeFont(0);
    plain->ChangeFont(0);
    EXPECT_EQ(FrameFormCallsOf(own).back(), "ChangeFont:3:1");
    EXPECT_EQ(FrameFormCallsOf(plain).back(), "ChangeFont:0:0");
    // The font command as a message.
    platform::MessageQueue::ui().send(plain->handle(), kCommandMessage, kFontSizeLargeCommand, 0);
    EXPECT_EQ(FrameFormCallsOf(plain).back(), "ChangeFont:0:1");
}

TEST_F(ChildFrameTest, BroadcastsAndLinkDataReachTheForm) {
    CKXMDIChildWnd* frame = OpenScreen("9931");
    ASSERT_NE(frame, nullptr);
    frame->ChangeTheme(1);
    frame->ChangeCurrencyList();
    frame->ChangeAutoNetting();
    frame->ChangeOrderConfirmNotUse();
    frame->ChangeOrderQtyButton();
    frame->ChangeOrderLeaveNotUse();
    frame->ChangeSlipPage();
    frame->OnChangeUserInfo(4);
    frame->onRealTimeServiceStarted();
    frame->TradingSessionStatus("OPEN");
    // Taken after the last broadcast. The form's entries do not all carry the frame's method
    // names: ChangeOrderQtyButton is logged as OnOrderQtyButtonChange.
    const QStringList calls = FrameFormCallsOf(frame);
    const QStringList expected = {"ChangeTheme:1",
                                  "OnChangeCurrencyList",
                                  "OnChangeAutoNetting",
                                  "OnChangeOrderConfirmNotUse",
                                  "OnOrderQtyButtonChange",
                                  "OnChangeOrderLeaveNotUse",
                                  "OnChangeSlipPage",
                                  "OnChangeUserInfo:4",
                                  "onRealTimeServiceStarted",
                                  "TradingSessionStatus:OPEN"};
    // Compares just the last ten entries, so what the form logged while opening does not matter,
    // but the order of the broadcasts does.
    EXPECT_EQ(calls.mid(calls.size() - expected.size()), expected);

    CKXMDIChildWnd* linked = OpenScreen("9934", "P1");
    ASSERT_NE(linked, nullptr);
    // The message carries the bare pointer. send handles it before returning, so the text has only
    // to live through the call.
    const char* key = "LINK_CURRENCY";
    platform::MessageQueue::ui().send(linked->handle(), kLinkDataMessage,
                                      reinterpret_cast<platform::WParam>(key), 0);
    // Here the whole log is compared: the opening parameter must arrive first and the link key
    // after it, with nothing between.
    EXPECT_EQ(FrameFormCallsOf(linked),
              (QStringList{"OnInitialUpdate:P1", "OnLinkDataEvent:LINK_CURRENCY"}));
}

TEST_F(ChildFrameTest, ARectangleIsFittedIntoTheMainWindow) {
    CKXMDIChildWnd* frame = MakeFrame({0, 0, 100, 100});
    struct Case {
        Rect given;
        Rect fitted;
    };
    // The client is 900 by 700 and a caption 24 high. A top of -20 is beyond half a caption (12)
    // and moves to 0, while -10 stays. A top of 690 is below 700 - 24 = 676, so the bottom goes to
    // 700. Sizes are kept, even for the frame that is 800 high.
    const Case cases[] = {
        {{50, -20, 350, 180}, {50, 0, 350, 200}},      // more than half a caption above the top
        {{50, -10, 350, 190}, {50, -10, 350, 190}},    // half a caption: stays
        {{50, 690, 350, 890}, {50, 500, 350, 700}},    // below the bottom less a caption
        {{50, 690, 350, 1490}, {50, 0, 350, 800}},     // taller than the client: top at the top
        {{-250, 50, 50, 250}, {0, 50, 300, 250}},      // right edge near the left
        {{-250, 50, 70, 250}, {-250, 50, 70, 250}},    // four small buttons in: stays
        {{890, 50, 1190, 250}, {600, 50, 900, 250}},   // left edge near the right
        {{870, 50, 1170, 250}, {870, 50, 1170, 250}},  // a caption button in: stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame->ReplaceRect(c.given), c.fitted) << c.given;
}

TEST_F(ChildFrameTest, FromALayoutTheItemPlacesTheScreenAndOnlyTradingScreensGetTheirActiveData) {
    // The layout item takes the part of the settings file: rectangle, status 3 for maximised, and
    // the file and section ("01" in place of "DATA") from which the form loads its data.
    tagSCREENINFOITEM item;
    item.key = "01";
    item.rect = {40, 30, 440, 330};
    item.status = 3;
    item.active = 1;
    item.iniPath = install->path("User/frames/layout.ini");
    // Passes true and the item to CreateScreen, unlike OpenScreen, which opens without a layout.
    // The frame is tracked even if the check fails, so TearDown still deletes it.
    const auto open = [&](const std::string& number) {
        auto* frame = new CKXMDIChildWnd(client);
        frame->Create("Frame", kSizableStyle, {0, 0, 10, 10});
        EXPECT_EQ(frame->CreateScreen(MenuManager()->GetMenuInfo(number), "", true, &item, false),
                  1);
        frames.push_back(frame);
        return frame;
    };
    CKXMDIChildWnd* trading = open("2003");
    const QStringList calls = FrameFormCallsOf(trading);
    EXPECT_TRUE(calls.contains(QString::fromStdString("LoadScreenData:" + item.iniPath + ":01")))
        << calls.join(", ").toStdString();
    EXPECT_TRUE(calls.contains("LoadScreenActiveData:1"));
    EXPECT_TRUE(trading->isOwnMaximized());
    // The item's rectangle becomes the place to restore to, although the frame opens maximised
    // over the whole client.
    EXPECT_EQ(trading->restoreRect(), item.rect);

    // The same item and the same library under another menu number: the screen number decides
    // whether the active data is passed on, not the form.
    CKXMDIChildWnd* other = open("9931");
    EXPECT_FALSE(FrameFormCallsOf(other).join(",").contains("LoadScreenActiveData"));
}

TEST_F(ChildFrameTest, AHoveredButtonShowsItsTipAfterTheDelayAndHidesItLater) {
    CKXMDIChildWnd* frame = MakeFrame({0, 0, 300, 200});
    frame->SetDesktopButton(true);
    frame->UpdateCaptionButtons();
    const CCaptionButton* desktop = nullptr;
    for (const CCaptionButton& button : frame->GetCaptionButtons()) {
        if (button.hitCode == ui::hit::kDesktopButton)
            desktop = &button;
    }
    ASSERT_NE(desktop, nullptr);
    // Moves without a button held, 3 pixels inside the button's corner, which makes it the hot
    // one. No tip window exists yet at this point.
    SendMouse(frame, QEvent::MouseMove, {desktop->rect.left + 3, desktop->rect.top + 3},
              Qt::NoButton);
    ASSERT_GE(frame->hotButton(), 0);
    EXPECT_EQ(ui::FirstDescendantOfType<ui::ToolTipWindow>(frame), nullptr);
    // The delays are the frame's timers: deliver them rather than wait.
    auto& queue = platform::MessageQueue::ui();
    // send runs the timer handler before it returns, so the tip can be looked for on the next
    // line.
    queue.send(frame->handle(), platform::kTimerMessage, kToolTipShowTimer, 0);
    auto* tip = ui::FirstDescendantOfType<ui::ToolTipWindow>(frame);
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), "画面外へ");
    queue.send(frame->handle(), platform::kTimerMessage, kToolTipHideTimer, 0);
    EXPECT_FALSE(tip->isVisible());
    // Leaving the button hides the tip at once and stops its timer.
    queue.send(frame->handle(), platform::kTimerMessage, kToolTipShowTimer, 0);
    // The point (100, 100) is far below the caption. The tip found earlier is checked again, so it
    // has to be hidden and not destroyed.
    SendMouse(frame, QEvent::MouseMove, {100, 100}, Qt::NoButton);
    EXPECT_FALSE(tip->isVisible());
}

// Renders a frame in both themes for looking at (KX_CONTROL_SHOTS names the folder).
TEST_F(ChildFrameTest, RendersInBothThemes) {
    for (const int32_t theme : {0, 1}) {
        // Switches the fixture's shared manager, not the process-wide one. The frames of the first
        // round stay open, and those of the second are put at the same places.
        Themes().ChangeTheme(theme);
        Themes().ChangeThemeImage(theme);
        CKXMDIChildWnd* active = MakeFrame({10, 10, 330, 190});
        active->SetDesktopButton(true);
        active->SetFontSizeButton(true);
        active->UpdateCaptionButtons();
        CKXMDIChildWnd* inactive = MakeFrame({340, 10, 660, 190});
        // Longer than the caption has room for, so the picture shows how the title is shortened.
        inactive->setTitle("とても長い画面タイトルは末尾が省略されて表示されます");
        // The other frame was made and shown last, so the first one is activated by hand before
        // the picture is taken.
        client->activateFrame(active);
        SaveShot(*host, "child_frame_theme" + std::to_string(theme));
        EXPECT_TRUE(active->isActiveLook());
        EXPECT_FALSE(inactive->isActiveLook());
        // The caption's system menu of an own-maximised screen: restore, minimise and close.
        active->sendSysCommand(ui::syscmd::kMaximize);
        QMenu menu;
        // The menu is only drawn and never run, so the handler for choices is empty. adjustSize
        // gives it the size that popping up would otherwise set.
        ui::FillMenu(menu, active->systemMenu(), [](int32_t) {});
        menu.adjustSize();
        SaveShot(menu, "child_frame_system_menu_theme" + std::to_string(theme));
        active->sendSysCommand(ui::syscmd::kLeaveOwnMaximize);
    }
    // The manager lives on after this test, and others compare against its colours and pictures,
    // so theme 0 is put back.
    Themes().ChangeTheme(0);
    Themes().ChangeThemeImage(0);
}

}  // namespace

namespace {

// The screens of the kit's entry macro (KX_SCREEN_PLUGIN): the forms alive in a library.
int KitFormsAliveIn(const char* module) {
    // Returns -1 when the library cannot be loaded or does not export the counter, so neither case
    // can pass for a count of 0. The result object stays in scope until the counter has been
    // called.
    ScreenLoadResult loaded = ScreenLoader::Instance().LoadLibrary(module);
    if (!loaded.library)
        return -1;
    auto* alive = loaded.library->library().function<int()>("KitFormsAlive");
    return alive ? alive() : -1;
}

}  // namespace

// Guards: a form whose window failed left alive by the library, the creation error told twice,
// and a frame left holding a form that has no window.
TEST_F(ChildFrameTest, AKitScreenWhoseWindowFailsIsDeletedAndToldOnce) {
    tagMENU_INFO menu;
    menu.menuNo = "9940";
    menu.moduleName = "Scr9910.dll";
    auto frame = std::make_unique<CKXMDIChildWnd>(client);
    frame->Create("x", kSizableStyle, {0, 0, 10, 10});
    // The library itself loads here and the failure comes later, when the form's window is made.
    // The message is therefore the creation error and not the one about a missing file.
    EXPECT_EQ(frame->CreateScreen(&menu, "", false, nullptr, false), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].request.text, "画面生成エラー\n");
    EXPECT_EQ(frame->GetForm(), nullptr);
    // The frame is still alive at this point, so a count of 0 means that the failed form was
    // deleted at once and not left for the frame's end.
    EXPECT_EQ(KitFormsAliveIn("Scr9910.dll"), 0);
}

TEST_F(ChildFrameTest, AKitScreenOpensInItsFrameAndGoesWithIt) {
    tagMENU_INFO menu;
    menu.menuNo = "9941";
    menu.moduleName = "Scr9909.dll";
    // Kept out of the fixture's list and owned here, so that the test itself decides when the
    // frame goes.
    auto frame = std::make_unique<CKXMDIChildWnd>(client);
    frame->SetThemeManager(&Themes());
    frame->Create("x", kSizableStyle, {0, 0, 300, 200});
    EXPECT_EQ(frame->CreateScreen(&menu, "", false, nullptr, false), 1);
    ASSERT_NE(frame->GetForm(), nullptr);
    EXPECT_EQ(frame->GetForm()->parentWidget(), frame.get());
    EXPECT_TRUE(boxes.shown().empty());
    // The count of 1 before the reset gives the 0 after it its meaning: the counter does see the
    // form, and deleting the frame deletes the form with it.
    EXPECT_EQ(KitFormsAliveIn("Scr9909.dll"), 1);
    frame.reset();
    EXPECT_EQ(KitFormsAliveIn("Scr9909.dll"), 0);
}
