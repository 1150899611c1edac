/*
 * Exercises the theme manager against real folders: colours come from Data/ColorInfo.dat, pictures
 * from Data/ImageInfo.dat and the bitmaps under Image. The fixture tests build a scratch install
 * folder, write the tables they need and only then construct a manager over it; the last two tests
 * read the shipped resources instead. Colour lookups follow ChangeTheme, while loaded pictures
 * change only with ChangeThemeImage, so a test that wants a picture calls that first. Tests about
 * error boxes install a scripted runner before the manager exists and read the collected boxes
 * afterwards.
 */
#include "KXCommonLib/theme/CThemeManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintTracking.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::Rgb;

// An install folder of its own per test, removed afterwards.
class ThemeFolder : public ::testing::Test {
protected:
    // The process id and test name keep parallel runs apart, and clearing the folder first drops
    // anything left by an aborted run that had the same id. The Image subfolders are made here
    // because Write and Picture do not create folders.
    void SetUp() override {
        kxtest::TestApp();
        dir_ = fs::temp_directory_path() /
               ("kx-theme-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "Data");
        fs::create_directories(dir_ / "Image" / "0");
        fs::create_directories(dir_ / "Image" / "1");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // manager opens the file. Binary mode keeps line breaks exactly as given.
    void Write(const fs::path& relative, const std::string& text) const {
        std::ofstream(dir_ / relative, std::ios::binary) << text;
    }
    // ASSERT_TRUE needs a void function and on failure leaves only this helper, not the calling
    // test.
    void Picture(const fs::path& relative, int width, int height, QColor color) const {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(QString::fromStdString((dir_ / relative).string()), "BMP"));
    }
    std::string app() const { return dir_.string(); }

    fs::path dir_;
};

TEST_F(ThemeFolder, ColoursByIndexAndTheme) {
    Write("Data/ColorInfo.dat",
          "11:フォーム背景:(16,17,18):(236,238,241)\n"
          "24:上昇:RGB(255, 80)\n"
          "5:two fields\n");
    CThemeManager themes(app());
    // Theme -1 stands for the current theme, which is 0 until ChangeTheme is called, so this reads
    // the first colour of the line.
    EXPECT_EQ(Rgb(16, 17, 18), themes.GetColor(11, -1));
    EXPECT_EQ(Rgb(236, 238, 241), themes.GetColor(11, 1));
    // "RGB(255, 80)" holds only two runs of digits, so red is 255, green is 80 and blue stays 0.
    EXPECT_EQ(Rgb(255, 80, 0), themes.GetColor(24));
    EXPECT_EQ(0u, themes.GetColor(5));    // skipped line
    EXPECT_EQ(0u, themes.GetColor(999));  // unknown index
    themes.ChangeTheme(1);
    // The call without a theme now reads the second colour, where the same call would have given
    // (16,17,18) before the change.
    EXPECT_EQ(Rgb(236, 238, 241), themes.GetColor(11));
    // Theme 1 past the single colour of line 24: black instead of reading past the line.
    EXPECT_EQ(0u, themes.GetColor(24));
    EXPECT_EQ(0u, themes.GetColor(11, 7));
}

TEST_F(ThemeFolder, PicturesFollowChangeThemeImageNotChangeTheme) {
    Write("Data/ColorInfo.dat", "11:x:(1,1,1):(2,2,2)\n");
    // The second field decides the folder: 1 looks in Image/<theme>/, 0 directly in Image/. The
    // third is the key for lookup by currency. No picture is made for 501, so its entry exists
    // without a loadable file.
    Write("Data/ImageInfo.dat",
          "7:1::close.bmp\n"
          "500:0:USD/JPY:flag_usdjpy.bmp\n"
          "501:0:EUR/JPY:missing.bmp\n");
    // The widths differ, 20 against 22, so a size check tells which theme's folder a picture came
    // from.
    Picture("Image/0/close.bmp", 20, 18, Qt::black);
    Picture("Image/1/close.bmp", 22, 18, Qt::white);
    Picture("Image/flag_usdjpy.bmp", 24, 16, Qt::red);
    CThemeManager themes(app());
    EXPECT_EQ(nullptr, themes.GetImageHandle(7));  // no pictures before the first load

    themes.ChangeThemeImage(0);
    // Kept until the end of the test, past the switch to theme 1, to show that a holder's picture
    // survives the reload.
    const ThemeImage close0 = themes.GetImageHandle(7);
    ASSERT_NE(nullptr, close0);
    EXPECT_EQ((platform::ui::Size{20, 18}), themes.GetImageSize(7));
    EXPECT_EQ((platform::ui::Size{}), themes.GetImageSize(501));  // its file is missing
    EXPECT_EQ(nullptr, themes.GetImageHandle(501));
    EXPECT_EQ((platform::ui::Size{}), themes.GetImageSize(12345));
    EXPECT_NE(nullptr, themes.GetImageHandleForCurrency("USD/JPY"));
    // Keys are matched with their case.
    EXPECT_EQ(nullptr, themes.GetImageHandleForCurrency("usd/jpy"));

    // Theme 1 made current: colours follow at once, pictures still come from theme 0's folder,
    // and the file name already names theme 1's.
    themes.ChangeTheme(1);
    EXPECT_EQ((platform::ui::Size{20, 18}), themes.GetImageSize(7));
    // The name is built from the entry and the current theme, not from the picture that is loaded,
    // hence folder 1 here while the size above is still that of theme 0.
    EXPECT_EQ(app() + "/Image/1/close.bmp", themes.GetFileName(7));
    EXPECT_EQ(app() + "/Image/flag_usdjpy.bmp", themes.GetFileName(500));
    EXPECT_EQ("", themes.GetFileName(12345));
    EXPECT_EQ("/Image/1/", CThemeManager::GetImageFolder(1));

    themes.ChangeThemeImage(1);
    EXPECT_EQ((platform::ui::Size{22, 18}), themes.GetImageSize(7));
    // A control that kept the old picture can still draw it.
    EXPECT_EQ(20, close0->size().cx);
}

TEST_F(ThemeFolder, MissingFilesAreReportedAndLeaveEmptyTables) {
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scoped(boxes);
    CThemeManager themes(app());
    themes.ChangeThemeImage(0);
    EXPECT_EQ(0u, themes.GetColor(11));
    EXPECT_EQ(nullptr, themes.GetImageHandle(7));
    // Outside a paint the boxes are recorded at once, so no events need processing before the
    // count. The second box comes from ChangeThemeImage; a manager that never calls it reports the
    // colour file alone, as in the paint test below.
    ASSERT_EQ(2u, boxes.shown().size());
    EXPECT_EQ("ColorInfo.dat ファイルオープンエラー", boxes.shown()[0].request.text);
    EXPECT_EQ("ImageInfo.dat ファイルオープンエラー", boxes.shown()[1].request.text);
    EXPECT_EQ(platform::ui::kMessageBoxOk, boxes.shown()[0].request.style);
}

// A control that makes the theme manager the first time it paints, as the owner-drawn controls
// do. Guards the error box of a missing colour file: it must not open inside the paint.
class LazyControl : public QWidget {
public:
    // The runner is held by reference and must outlive the control, so the test declares it first.
    LazyControl(std::string app, const platform::ui::ScriptedMessageBoxRunner& boxes)
        : app_(std::move(app)), boxes_(boxes) {}
    std::unique_ptr<CThemeManager> themes;
    // Stays 0 if no paint ever runs, so it means something only once themes is known to be set.
    std::size_t boxesDuringPaint = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!themes)
            themes = std::make_unique<CThemeManager>(app_);
        QPainter painter(this);
        const ThemeColor c = themes->GetColor(11);
        painter.fillRect(rect(), QColor(platform::ui::RedOf(c), platform::ui::GreenOf(c),
                                        platform::ui::BlueOf(c)));
        // Counted last, so that a box opened by either the construction or the colour lookup would
        // be seen.
        boxesDuringPaint = boxes_.shown().size();
    }

private:
    std::string app_;
    const platform::ui::ScriptedMessageBoxRunner& boxes_;
};

TEST_F(ThemeFolder, TheErrorBoxOfAManagerMadeInsideAPaintComesAfterThePaint) {
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scoped(boxes);
    LazyControl control(app(), boxes);
    control.resize(40, 20);
    // grab() renders the widget into a pixmap, calling paintEvent before it returns, without
    // showing a window. The check on themes below proves that the paint took place.
    control.grab();
    ASSERT_NE(nullptr, control.themes);
    EXPECT_EQ(0u, control.boxesDuringPaint);

    QElapsedTimer deadline;
    deadline.start();
    // The postponed box needs the event loop to run. The five second limit turns a box that never
    // comes into a failed check instead of a hang.
    while (boxes.shown().empty() && deadline.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_FALSE(boxes.shown()[0].duringPaint);
    EXPECT_EQ("ColorInfo.dat ファイルオープンエラー", boxes.shown()[0].request.text);
}

// The shipped tables and pictures load in both themes, with the transparency the pictures carry.
TEST(ShippedTheme, EveryPictureLoadsInBothThemes) {
    kxtest::TestApp();
    CThemeManager themes(KX_RESOURCES_DIR);
    for (int theme : {0, 1}) {
        themes.ChangeTheme(theme);
        // Both calls are needed: ChangeTheme alone would leave the pictures of the previous round
        // loaded.
        themes.ChangeThemeImage(theme);
        for (int index : {1, 3, 7, 13, 25, 30, 100, 101, 109, 301, 302, 380, 400, 1010, 1012}) {
            EXPECT_NE(nullptr, themes.GetImageHandle(index)) << "theme " << theme << " " << index;
        }
        // A caption button is a glyph on a transparent ground.
        const ThemeImage close = themes.GetImageHandle(7);
        ASSERT_NE(nullptr, close);
        EXPECT_EQ((platform::ui::Size{20, 18}), close->size());
        EXPECT_EQ(0, close->image().pixelColor(0, 0).alpha());
        EXPECT_EQ(255, themes.GetImageHandle(1)->image().pixelColor(0, 5).alpha());
        EXPECT_NE(nullptr, themes.GetImageHandleForCurrency("USD/JPY"));
    }
    // The themes are passed explicitly because the loop leaves theme 1 current.
    EXPECT_NE(themes.GetColor(11, 0), themes.GetColor(11, 1));
}

TEST(ThemeManager, OneInstanceForTheProcessReadingTheInstallFolder) {
    kxtest::TestApp();
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scoped(boxes);
    // Set before the first ThemeManager() call of this test, so that the shared instance finds the
    // shipped tables. The scripted runner above would catch an error box, and the last check shows
    // there was none.
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    CThemeManager* themes = ThemeManager();
    EXPECT_EQ(themes, ThemeManager());
    EXPECT_NE(0u, themes->GetColor(11));
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
