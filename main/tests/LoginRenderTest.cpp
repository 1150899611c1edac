// The login dialog and the progress dialog drawn offscreen in both themes. With KX_RENDER_DIR
// set the pictures are also written there as PNG files, for a person to look at.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <fstream>

#include "KXCommonLib/controls/CHtmlCtrl.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "agreement/AgreeDocDlg.h"
#include "dialogs/WebLink.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "login/CLoginDlg.h"
#include "platform/core/AppPath.h"
#include "platform/ui/Dialog.h"
#include "startup/CInitProgressDialog.h"

namespace {

// Draws the widget into an image without showing it. The magenta ground makes any area the widget
// leaves unpainted stand out.
QImage Render(QWidget& widget, const std::string& name) {
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    widget.render(&image);
    // Without the variable nothing is written, so an ordinary run leaves no files behind.
    if (const char* dir = std::getenv("KX_RENDER_DIR"))
        image.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    return image;
}

TEST(LoginRenderTest, LoginAndProgressDialogsDrawInBothThemes) {
    kxtest::TestApp();
    kxtest::TempDir app;
    ASSERT_EQ(0, ::mkdir(app.file("Data").c_str(), 0700));
    ASSERT_EQ(0, ::mkdir(app.file("Config").c_str(), 0700));
    // Copied in binary mode to keep the bytes as they are. Each stream is a temporary, so its file
    // is closed before the next one is written.
    for (const char* name : {"FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat", "URL.ini",
                             "LoginPanelA.html", "LoginPanelB.html"})
        std::ofstream(app.file(std::string("Data/") + name), std::ios::binary)
            << kxtest::ReadFile(std::string(KX_RESOURCES_DIR) + "/Data/" + name);
    platform::SetAppPathForTesting(app.path());

    QRgb progressBackground[2] = {};
    for (int theme = 0; theme < 2; ++theme) {
        // The theme is switched before the dialogs are built, so each is created in the theme it
        // is drawn in.
        ThemeManager()->ChangeTheme(theme);
        CLoginDlg login;
        login.InitDialog();
        login.IdEdit()->setText("zq100001");
        const QImage l = Render(login, "login-theme" + std::to_string(theme));
        // The login window is white in every theme, with the local panels filled in.
        EXPECT_EQ(l.pixel(5, 100), qRgb(255, 255, 255));
        // Same column as the white pixel above, but at y 50, where the line runs.
        EXPECT_NE(l.pixel(5, 50), qRgb(255, 255, 255)) << "the separator line";
        EXPECT_FALSE(login.PanelA()->toPlainText().isEmpty());
        EXPECT_FALSE(login.PanelB()->toPlainText().isEmpty());

        AgreeDocDlg agreement;
        // Must be set before InitDialog for the caption to follow it. Tying it to the theme covers
        // both captions in two turns: theme 0 gives "閉じる", theme 1 "後で確認".
        agreement.m_bLater = theme == 1;
        agreement.InitDialog();
        Render(agreement, "agreement-theme" + std::to_string(theme));
        EXPECT_EQ(agreement.CloseButton()->text(), theme == 1 ? "後で確認" : "閉じる");

        CInitProgressDialog progress;
        const QImage p = Render(progress, "progress-theme" + std::to_string(theme));
        EXPECT_EQ(p.size(), QSize(401, 281));
        // A pixel near the corner stands for the background; the two are compared after the loop.
        progressBackground[theme] = p.pixel(3, 3);
    }
    EXPECT_NE(progressBackground[0], progressBackground[1])
        << "the progress dialog follows the theme";
    // The theme manager outlives this test, so later tests in the process get theme 0 back.
    ThemeManager()->ChangeTheme(0);
}

}  // namespace

namespace {

// The "こちら" link opens its address only when it is a web address.
TEST(LoginLinkTest, TheForgottenIdLinkOpensOnlyWebAddresses) {
    kxtest::TestApp();
    platform::ui::ScriptedModalRunner noBoxes;
    const platform::ui::ScopedModalRunner scope(noBoxes);
    std::vector<std::string> opened;
    // Records the address in place of opening a browser.
    const ScopedWebLinkOpener opener(
        [&](const QUrl& url) { opened.push_back(url.toString().toStdString()); });
    for (const char* address :
         {"file:///etc/passwd", "javascript:alert(1)", "", "https://www.example.invalid/forgot/"}) {
        // A new folder for each address, so every dialog reads a URL.ini holding just that one.
        kxtest::TempDir app;
        ASSERT_EQ(0, ::mkdir(app.file("Data").c_str(), 0700));
        std::ofstream(app.file("Data/URL.ini")) << "[LOGIN_URL]\n03=" << address << "\n";
        std::ofstream(app.file("Data/FontInfo.dat"))
            << kxtest::ReadFile(std::string(KX_RESOURCES_DIR) + "/Data/FontInfo.dat");
        platform::SetAppPathForTesting(app.path());
        CLoginDlg login;
        login.InitDialog();
        login.ForgotLink()->click();
    }
    // Four clicks and one entry: the file, script and empty addresses were dropped, and as the
    // next line shows, without a message box.
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.example.invalid/forgot/"});
    EXPECT_TRUE(noBoxes.titles().empty());
}

}  // namespace
