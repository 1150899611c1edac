// The status bar (layout, repaints, icons, the click on the message pane), the dialog bar and
// the MDI client's background modes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <filesystem>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "MainFrameTestSupport.h"
#include "frame/CMdiClient.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/PainterContext.h"
#include "statusbar/CDialogBarExt.h"
#include "statusbar/CKXStatusBar.h"
#include "statusbar/StatusBarLayout.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using platform::ui::Rect;
using platform::ui::Rgb;

// The mask drops the alpha byte, so pixels compare by colour alone. qRgb sets alpha to 255, so an
// expected value built with it has to be masked the same way.
QRgb Pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0x00FFFFFF;
}
// Splits the platform colour into channels and packs them in Qt's order, masked like Pixel so that
// the two results can be compared directly.
QRgb ToQRgb(platform::ui::ColorRef c) {
    return qRgb(platform::ui::RedOf(c), platform::ui::GreenOf(c), platform::ui::BlueOf(c)) &
           0x00FFFFFF;
}

// A 2 x 2 picture of four colours, so each pixel shows which part of it landed where.
std::string WriteQuadPicture(const std::string& folder) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 0));
    const std::string path = folder + "/quad.bmp";
    image.save(QString::fromStdString(path), "BMP");
    return path;
}

// The folder has a fixed name under the system's temp directory and is not removed here, so the
// pictures can still be looked at after the run. create_directories accepts a folder that is
// already there.
std::string OutputFolder() {
    const std::string folder = std::filesystem::temp_directory_path() / "kx-statusbar-render";
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

TEST(StatusBarLayoutTest, PanesTakeTheirWidthsAndTheStretchPaneTheRest) {
    struct Case {
        const char* what;
        std::vector<StatusPaneSpec> panes;
        int32_t width;
        int32_t grip;
        std::vector<Rect> expected;
    };
    // A text or an icon adds its own width plus 4, and panes stand 2 apart: 150 + 16 + 8 = 174,
    // text alone 20 + 4 = 24, icon alone 16 + 4 = 20. In the narrow case the limit is 120 - 18 =
    // 102, so the first pane of 154 is cut there and the other two stay in the result as empty
    // rectangles, which keeps the pane indexes valid.
    const Case cases[] = {
        {"text and icon add 8",
         {{150, 16, false}, {10, 0, true}, {40, 0, false}},
         400,
         18,
         // 174, 14 + spare, 44; spare = 382 - 174 - 14 - 44 - 4 = 146
         {{0, 2, 174, 26}, {176, 2, 336, 26}, {338, 2, 382, 26}}},
        {"no grip, no stretch",
         {{20, 0, false}, {0, 16, false}},
         100,
         0,
         {{0, 2, 24, 26}, {26, 2, 46, 26}}},
        {"narrow: cut at the limit, later panes empty",
         {{150, 0, false}, {10, 0, true}, {40, 0, false}},
         120,
         18,
         {{0, 2, 102, 26}, {}, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, LayoutStatusPanes(c.panes, c.width, 26, c.grip)) << c.what;
}

TEST(StatusBarLayoutTest, MaximisedFrameOrNoGripHasNone) {
    // The grip takes the scroll bar's width plus 1, here 17 + 1 = 18, but no more than the bar's
    // height, so a bar 10 high gets 10. Being maximised or having no grip each gives 0 on its own.
    EXPECT_EQ(18, StatusGripWidth(false, true, 17, 26));
    EXPECT_EQ(10, StatusGripWidth(false, true, 17, 10));
    EXPECT_EQ(0, StatusGripWidth(true, true, 17, 26));
    EXPECT_EQ(0, StatusGripWidth(false, false, 17, 26));
}

class StatusBarTest : public shelltest::FrameFixture {
protected:
    // The status icons of the shipped images in the install folder.
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path images = fs::path(shelltest::UseShellInstall().path()) / "Image";
        fs::create_directories(images);
        // copy_file throws when its target exists, so icons already in the install folder are
        // skipped.
        for (const char* icon : {"icon_clock.bmp", "icon_torihiki.bmp", "logo_back.bmp"}) {
            if (!fs::exists(images / icon))
                fs::copy_file(fs::path(KX_RESOURCES_DIR) / "Image" / icon, images / icon);
        }
        // Comes after the copies, so that whatever the base set-up loads from the Image folder
        // finds the icons there.
        shelltest::FrameFixture::SetUp();
    }

    // Looks the bar up through the frame at each call, so a test that calls MakeFrame again
    // reaches the bar of the current frame. Don't keep the reference across such a call.
    CKXStatusBar& Bar() { return *frame->GetStatusBar(); }
};

// The frame's bar: four panes as the frame sets them up, the clock pane 150 wide with its icon
// counted in, the message pane stretching.
TEST_F(StatusBarTest, FrameSetsUpFourPanes) {
    // Stops the test on a wrong count, because the lines below read panes up to index 3.
    ASSERT_EQ(4, Bar().PaneCount());
    EXPECT_EQ("CAP", Bar().GetPaneText(2));
    EXPECT_EQ("NUM", Bar().GetPaneText(3));
    EXPECT_EQ(CKXStatusBar::kPaneStretch, Bar().GetPaneStyle(1));
    // 150 + 4 = 154. Had the icon's 16 been added on top of the 150, the pane would be 150 + 16 +
    // 8 = 174 wide, as in the layout test.
    EXPECT_EQ(154, Bar().GetPaneRect(0).width());
    EXPECT_EQ(44, Bar().GetPaneRect(2).width());
    EXPECT_EQ(48, Bar().GetPaneRect(3).width());
    EXPECT_GE(Bar().height(), CKXStatusBar::kMinHeight);
    // What is left between the last pane's right edge and the bar's right edge is the grip's area.
    const Rect grip{Bar().GetPaneRect(3).right, 0, Bar().width(), Bar().height()};
    EXPECT_EQ(CKXStatusBar::kScrollBarWidth + 1, grip.width());
}

// A maximised frame's bar has no size grip: the panes reach the right edge.
TEST_F(StatusBarTest, MaximisedFrameHasNoGrip) {
    EXPECT_EQ(CKXStatusBar::kScrollBarWidth + 1, Bar().GripWidth());
    frame->showMaximized();
    // Maximising reaches the bar through events, so the test pumps them until the last pane
    // touches the right edge and gives up after the time limit.
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return Bar().GetPaneRect(3).right == Bar().width(); }, 5000));
    EXPECT_EQ(0, Bar().GripWidth());
    EXPECT_EQ(Bar().width(), Bar().GetPaneRect(3).right);
}

TEST_F(StatusBarTest, SameTextTwiceRepaintsOnce) {
    // Setting up the frame may already have repainted panes, so the test counts from here and not
    // from 0.
    const int before = Bar().PaneRepaints();
    EXPECT_TRUE(Bar().SetPaneText(1, "message"));
    EXPECT_FALSE(Bar().SetPaneText(1, "message"));
    EXPECT_EQ(before + 1, Bar().PaneRepaints());
    // The valid indexes are 0 to 3. An unknown pane is refused with the same false that an
    // unchanged text gives.
    EXPECT_FALSE(Bar().SetPaneText(7, "no such pane"));
}

// A click on the message pane sends the open-screen message for the customer-notice screen,
// unless the pane shows no message.
TEST_F(StatusBarTest, ClickOnTheMessagePaneOpensTheNoticeScreenOnlyWithAMessage) {
    // Declared before the target window, since the window's handler writes to it by reference and
    // must not outlive it.
    std::vector<std::pair<std::string, platform::LParam>> opened;
    platform::MessageWindow target([&](platform::Message& m) -> platform::MessageResult {
        if (m.message == kOpenScreenMessage)
            opened.emplace_back(reinterpret_cast<const char*>(m.wParam), m.lParam);
        return 0;
    });
    Bar().SetOpenScreenWindow(target.handle());
    const Rect pane = Bar().GetPaneRect(1);
    const QPoint inside(pane.left + 5, pane.top + 5);
    // Two blanks, not an empty text: a pane showing only spaces also counts as having no message.
    Bar().SetPaneText(1, "  ");
    Bar().OnClick(inside);
    EXPECT_TRUE(opened.empty());
    Bar().SetPaneText(1, "10:00 USD/JPY 買 注文が約定しました。[注文番号] 1");
    // The message is set by now, so this click shows that the position matters too, and not just
    // whether there is a text.
    Bar().OnClick(QPoint(Bar().GetPaneRect(0).left + 3, inside.y()));
    EXPECT_TRUE(opened.empty()) << "the clock pane opens nothing";
    QMouseEvent click(QEvent::MouseButtonRelease, inside, Bar().mapToGlobal(inside), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    // The earlier clicks called OnClick directly. This one sends a real left-button release, which
    // also covers the way from Qt's mouse event to OnClick. sendEvent returns after the event is
    // handled, so the result can be checked at once.
    QCoreApplication::sendEvent(&Bar(), &click);
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ("7001", opened[0].first);
    EXPECT_EQ(0, opened[0].second);
}

// An order notice through the frame: pane 1 shows the line with the order icon.
TEST_F(StatusBarTest, OrderNoticeFillsTheMessagePaneWithItsIcon) {
    frame->OnPostStartupSetup();
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageTypeId("execution");
    m->header().setFieldValue("notificationType", "EXECUTION");
    m->setFieldValue("timestamp", "2026/12/14 10:00:00");
    m->setFieldValue("orderId", "77");
    m->setFieldValue("productId", "SPOT_EUR/JPY");
    m->setFieldValue("buySellType", "1");
    frame->onNoticeMessage(kxl::RefCountedPtr<kxl::VodavoZeverMessage>(m.get()));
    // The line is put together from the notice's fields: the timestamp, the pair without its
    // "SPOT_" prefix, 売 for buySellType 1, the fixed sentence and the order id.
    EXPECT_EQ("2026/12/14 10:00:00 EUR/JPY 売 注文が約定しました。[注文番号] 77",
              Bar().GetPaneText(1));
    EXPECT_EQ(frame->GetOrderStatusText(), Bar().GetPaneText(1));
    ASSERT_NE(nullptr, Bar().GetPaneInfo(1));
    EXPECT_EQ(16, Bar().GetPaneInfo(1)->iconWidth);
    EXPECT_EQ(16, Bar().GetPaneInfo(0)->iconWidth) << "the clock icon";
}

// Icons are drawn with RGB(240, 240, 240) clear, so the pane's fill shows through.
TEST_F(StatusBarTest, IconMaskColourIsClear) {
    QImage icon(4, 4, QImage::Format_RGB32);
    icon.fill(qRgb(240, 240, 240));
    icon.setPixel(1, 1, qRgb(200, 0, 0));
    Bar().SetPaneText(1, "x");
    Bar().SetPaneIcon(1, platform::ui::Bitmap::fromImage(icon));
    QImage image(Bar().size(), QImage::Format_RGB32);
    {
        platform::ui::PainterContext dc(image);
        Bar().Draw(dc);
    }
    const Rect pane = Bar().GetPaneRect(1);
    // The icon starts 2 right of the pane's left edge and is centred in the height left inside a
    // 1-pixel border. For a pane from 2 to 26 that gives y = 2 + 1 + (24 - 2 - 4) / 2 = 12.
    const int x = pane.left + 2;
    const int y = pane.top + 1 + (pane.height() - 2 - 4) / 2;
    EXPECT_EQ(ToQRgb(Rgb(240, 240, 240)), Pixel(image, x, y));
    EXPECT_EQ(qRgb(200, 0, 0) & 0xFFFFFF, Pixel(image, x + 1, y + 1));
}

// Background modes, by pixels: centred, stretched and tiled (a small picture covers the whole
// area); a picture that does not load leaves the plain colour.
TEST(MdiBackgroundTest, ModesPlaceThePictureByPixels) {
    kxtest::TestApp();
    kxtest::TempDir dir;
    const std::string quad = WriteQuadPicture(dir.path());
    const QRgb red = qRgb(255, 0, 0) & 0xFFFFFF, green = qRgb(0, 255, 0) & 0xFFFFFF,
               blue = qRgb(0, 0, 255) & 0xFFFFFF, yellow = qRgb(255, 255, 0) & 0xFFFFFF;
    const QRgb back = ToQRgb(Rgb(10, 20, 30));

    // Each call builds its own client, so no mode or picture carries over from one case to the
    // next. It returns whether the picture loaded together with the painted 10 x 6 area.
    auto render = [&](int32_t mode, const std::string& file) {
        CMdiClient background;
        background.SetBackColor(Rgb(10, 20, 30));
        background.SetDisplayMode(mode);
        const bool loaded = background.LoadBackground(file, true);
        QImage image(10, 6, QImage::Format_RGB32);
        platform::ui::PainterContext dc(image);
        background.Paint(dc, {0, 0, 10, 6});
        return std::make_pair(loaded, image);
    };

    const auto [centredLoaded, centred] = render(CMdiClient::kCentered, quad);
    EXPECT_TRUE(centredLoaded);
    // The 2 x 2 picture starts at ((10 - 2) / 2, (6 - 2) / 2) = (4, 2), so it covers x 4 to 5 and
    // y 2 to 3 and the corners keep the back colour.
    EXPECT_EQ(red, Pixel(centred, 4, 2));
    EXPECT_EQ(yellow, Pixel(centred, 5, 3));
    EXPECT_EQ(back, Pixel(centred, 0, 0));
    EXPECT_EQ(back, Pixel(centred, 9, 5));

    const auto [stretchedLoaded, stretched] = render(CMdiClient::kStretched, quad);
    EXPECT_EQ(red, Pixel(stretched, 0, 0));
    EXPECT_EQ(green, Pixel(stretched, 9, 0));
    EXPECT_EQ(blue, Pixel(stretched, 0, 5));
    EXPECT_EQ(yellow, Pixel(stretched, 9, 5));

    const auto [tiledLoaded, tiled] = render(2, quad);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            // Tiling starts at the area's top left, so pixel (x, y) shows picture pixel (x % 2, y
            // % 2): (5, 3) shows (1, 1), which is yellow.
            const QRgb expected =
                (y % 2 == 0) ? (x % 2 == 0 ? red : green) : (x % 2 == 0 ? blue : yellow);
            ASSERT_EQ(expected, Pixel(tiled, x, y)) << x << "," << y;
        }
    }

    // Uses the tiled mode because a loaded picture would then cover every pixel, so the back
    // colour at (5, 3) means nothing was drawn.
    const auto [missingLoaded, missing] = render(2, dir.path() + "/none.bmp");
    EXPECT_FALSE(missingLoaded);
    EXPECT_EQ(back, Pixel(missing, 5, 3));
}

// Without the user's own picture the logo background of the install folder is used.
TEST(MdiBackgroundTest, OwnPictureOffLoadsTheLogoBackground) {
    kxtest::TestApp();
    kxtest::TempDir dir;
    std::filesystem::create_directories(dir.path() + "/Image");
    WriteQuadPicture(dir.path() + "/Image");
    std::filesystem::rename(dir.path() + "/Image/quad.bmp", dir.path() + "/Image/logo_back.bmp");
    // The application path is shared by the whole process, so it is put back at the end for the
    // tests that follow.
    const std::string previous = platform::GetAppPath();
    platform::SetAppPathForTesting(dir.path());
    CMdiClient background;
    // With false the given file name is ignored and the logo loads. With true the same missing
    // file fails, and the logo does not step in for it.
    EXPECT_TRUE(background.LoadBackground("/nowhere/mine.bmp", false));
    EXPECT_FALSE(background.LoadBackground("/nowhere/mine.bmp", true));
    platform::SetAppPathForTesting(previous);
}

// The background-change message reads the user's four background settings into the MDI client.
TEST_F(StatusBarTest, BackgroundChangeAppliesTheUsersSettings) {
    kxtest::TempDir dir;
    const std::string quad = WriteQuadPicture(dir.path());
    CLoginInfoManager* login = LoginInfoManager();
    login->SetBackColor(Rgb(10, 20, 30));
    login->SetBackImageUse(1);
    login->SetBackImageFile(quad);
    login->SetBackImageDispIdx(CMdiClient::kStretched);
    platform::SendWindowMessage(frame->handle(), kBackgroundChangeMessage, 0, 0);
    QWidget* client = frame->GetMdiClient();
    const QImage stretched = client->grab().toImage();
    const int w = stretched.width(), h = stretched.height();
    ASSERT_GT(w, 10);
    EXPECT_EQ(qRgb(255, 0, 0) & 0xFFFFFF, Pixel(stretched, 0, 0));
    EXPECT_EQ(qRgb(255, 255, 0) & 0xFFFFFF, Pixel(stretched, w - 1, h - 1));

    // A picture is showing at this point, so the second message must also clear it when the new
    // file can't be loaded.
    login->SetBackImageFile(dir.path() + "/missing.bmp");
    platform::SendWindowMessage(frame->handle(), kBackgroundChangeMessage, 0, 0);
    const QImage plain = client->grab().toImage();
    EXPECT_EQ(ToQRgb(Rgb(10, 20, 30)), Pixel(plain, 0, 0));
    EXPECT_EQ(ToQRgb(Rgb(10, 20, 30)), Pixel(plain, w / 2, h / 2));
    // The login manager is reached through a global function and keeps its values after this test,
    // so the settings are reset.
    login->SetBackImageUse(0);
    login->SetBackImageFile("");
    login->SetBackImageDispIdx(0);
    login->SetBackColor(0);
}

TEST_F(StatusBarTest, DialogBarFormFollowsTheBarsSize) {
    CDialogBarExt bar;
    EXPECT_FALSE(bar.Create(nullptr));
    QLabel* form = nullptr;
    ASSERT_TRUE(bar.Create([&](QWidget* parent) { return form = new QLabel(parent); }));
    // Shown before resizing, because Qt puts off the resize event of a hidden widget until it is
    // shown, and the form gets its new size from the bar's resize.
    bar.show();
    bar.resize(640, 48);
    EXPECT_EQ(QRect(0, 0, 640, 48), form->geometry());
    EXPECT_EQ(&bar, form->parentWidget());
}

namespace {

// A toolbar form that counts what the frame tells it.
class CountingForm : public CKXFormView {
public:
    void ChangeTheme(int32_t theme) override { themes.push_back(theme); }
    void OnChangeUserInfo(int32_t kind) override { kinds.push_back(kind); }
    std::vector<int32_t> themes;
    std::vector<int32_t> kinds;
};

}  // namespace

// The frame hands the theme change and the other user-setting changes on to the toolbar form,
// whose screen tabs it gives to the screen manager.
TEST_F(StatusBarTest, ToolbarFormHearsThemeAndUserSettingChanges) {
    CountingForm* form = nullptr;
    // Has to be set before OnPostStartupSetup, which calls it. The form gets the bar as its Qt
    // parent, and the local pointer is only there to look at it.
    frame->makeToolbarForm = [&](QWidget* parent) {
        form = new CountingForm();
        form->setParent(parent);
        form->resize(400, 40);
        return form;
    };
    frame->OnPostStartupSetup();
    ASSERT_NE(nullptr, form);
    EXPECT_EQ(form, frame->ToolbarForm());
    platform::SendWindowMessage(frame->handle(), kThemeChangeMessage, 0, 0);
    platform::SendWindowMessage(frame->handle(), kOrderSettingChangeMessage, 9, 0);
    platform::SendWindowMessage(frame->handle(), kOrderSettingChangeMessage, 0, 0);
    EXPECT_EQ(std::vector<int32_t>{-1}, form->themes);
    EXPECT_EQ(std::vector<int32_t>{9}, form->kinds) << "kind 0 is the auto-netting change only";
}

// For people: the frame's dialog bar, status bar and background in both themes, written as PNG
// files.
TEST_F(StatusBarTest, RenderForPeople) {
    CThemeManager* themes = ThemeManager();
    const int32_t saved = themes->GetCurrentTheme();
    for (int32_t theme : {0, 1}) {
        themes->ChangeTheme(theme);
        themes->ChangeThemeImage(theme);
        // A new frame is made after the theme change, so all its parts are built under that theme.
        // The toolbar factory belongs to the frame and so is set again each time round.
        MakeFrame();
        frame->makeToolbarForm = [](QWidget* parent) {
            auto* form = new QLabel("  toolbar form", parent);
            form->resize(600, 36);
            return form;
        };
        LoginInfoManager()->SetBackColor(theme == 0 ? Rgb(58, 64, 76) : Rgb(226, 230, 236));
        frame->OnPostStartupSetup();
        frame->resize(900, 500);
        Bar().SetPaneText(0, "2026/12/14 10:11");
        kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
        m->header().setMessageTypeId("execution");
        m->header().setFieldValue("notificationType", "EXECUTION");
        m->setFieldValue("timestamp", "2026/12/14 10:11:12");
        m->setFieldValue("orderId", "123");
        m->setFieldValue("productId", "SPOT_USD/JPY");
        m->setFieldValue("buySellType", "3");
        frame->onNoticeMessage(kxl::RefCountedPtr<kxl::VodavoZeverMessage>(m.get()));
        ASSERT_NE(nullptr, frame->GetDialogBar());
        // The dialog bar takes its height from the form, which the factory made 36 high.
        EXPECT_EQ(36, frame->GetDialogBar()->height());
        // Lets pending layout and paint events run, so that the picture shows the finished frame.
        QCoreApplication::processEvents();
        const QImage image = frame->grab().toImage();
        const std::string file = OutputFolder() + "/frame-theme" + std::to_string(theme) + ".png";
        EXPECT_TRUE(image.save(QString::fromStdString(file)));
    }
    LoginInfoManager()->SetBackColor(0);
    // Colours and pictures are switched by separate calls, so both are needed to bring the saved
    // theme back.
    themes->ChangeTheme(saved);
    themes->ChangeThemeImage(saved);
}
