/*
 * Opens the quick-order terms, the old-data notice and the version box over files written into the
 * shell install folder, and checks their texts, links and end codes. A test writes its files,
 * builds a dialog and queues a step in the scripted modal runner; runModal then hands the dialog
 * to that step, which acts as the user and returns the end code. Message boxes and opened web
 * addresses go to recorders held by the fixture. The install folder outlives a test, so the
 * fixture removes the text and settings files on both sides of each one.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "KXCommonLib/theme/CThemeManager.h"
#include "MainFrameTestSupport.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/ConnSettingDlg.h"
#include "dialogs/NoticeDlg.h"
#include "dialogs/VersionInfoDlg.h"
#include "dialogs/WebLink.h"
#include "platform/core/IniFile.h"

namespace {

namespace fs = std::filesystem;

class InfoDialogTest : public ::testing::Test {
protected:
    // A missing file is the starting state: the tests of the open error and of the bare "Ver. "
    // rely on it. fs::remove only returns false for a file that is not there, so a clean folder
    // passes too.
    void SetUp() override {
        root = shelltest::UseShellInstall().path();
        for (const char* file : {"Data/QuickAgree.txt", "Data/OldDataGotoWeb.txt", "Data/URL.ini",
                                 "Config/Version.ini"})
            fs::remove(fs::path(root) / file);
    }
    // The same removal serves as cleanup, so files of the last test here do not reach other tests
    // that use this install.
    void TearDown() override { SetUp(); }

    // Binary mode keeps the line ends exactly as the test gives them. The stream is a temporary,
    // closed at the end of the statement, so the text is on disk before a dialog reads it; an
    // existing file is replaced whole.
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(fs::path(root) / file, std::ios::binary) << text;
    }

    std::string root;
    std::vector<std::string> opened;
    // Takes the place of the real opener, so no browser starts. The lambda fills opened, which is
    // therefore declared first and destroyed last.
    ScopedWebLinkOpener opener{
        [this](const QUrl& url) { opened.push_back(url.toString().toStdString()); }};
    // Each scoped runner refers to the scripted one declared before it; members are destroyed in
    // reverse order, so the reference stays valid to the end.
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner useRunner{runner};
};

TEST_F(InfoDialogTest, QuickOrderTermsShowTheFileAndTheManualLink) {
    // The text mixes CRLF and a bare LF and has no line end after the last line, to show that all
    // three lines come out alike.
    Write("Data/QuickAgree.txt", "第1条 クイック注文\r\n第2条 同意\nlast line");
    Write("Data/URL.ini", "[SCREEN_URL]\r\nQUICK=https://example.jp/quick.pdf\r\n");
    CQuickAgreeDlg terms;
    runner.then([&](QDialog&) {
        // Each line ends in CRLF here, the last one included, whatever the file had.
        EXPECT_EQ(terms.GetNoticeText(), "第1条 クイック注文\r\n第2条 同意\r\nlast line\r\n");
        auto* edit = qobject_cast<QPlainTextEdit*>(terms.control(kIdNoticeTextEdit));
        EXPECT_TRUE(edit->isReadOnly());
        // QPlainTextEdit gives its text back with LF alone, so the same three lines compare
        // differently from GetNoticeText.
        EXPECT_EQ(edit->toPlainText().toStdString(), "第1条 クイック注文\n第2条 同意\nlast line\n");
        QLabel* link = terms.GetLink();
        EXPECT_NE(link->text().indexOf("https://example.jp/quick.pdf"), -1);
        EXPECT_NE(link->text().indexOf("クイック注文操作マニュアル"), -1);
        // Emitting the signal follows the path of a click on the link without needing its place on
        // the screen.
        emit link->linkActivated("https://example.jp/quick.pdf");
        return platform::ui::kIdCancelButton;
    });
    EXPECT_EQ(terms.runModal(), platform::ui::kIdCancelButton);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.jp/quick.pdf"});
}

TEST_F(InfoDialogTest, MissingTextFilesAreReportedWithAnEmptyText) {
    CQuickAgreeDlg terms;
    COldDataGotoWebDlg notice;
    // One step per runModal, queued before either dialog runs.
    runner.then([](QDialog&) { return platform::ui::kIdCancelButton; });
    runner.then([](QDialog&) { return platform::ui::kIdCancelButton; });
    terms.runModal();
    notice.runModal();
    // An assertion, since the two entries are indexed next.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].request.text, "QuickAgree.txt ファイルオープンエラー");
    EXPECT_EQ(boxes.shown()[1].request.text, "OldDataGotoWeb.txt ファイルオープンエラー");
    EXPECT_EQ(terms.GetNoticeText(), "");
}

// Only web addresses leave the program, whatever the settings file holds.
TEST_F(InfoDialogTest, WebLoginOpensOnlyWebAddresses) {
    // With the text in place the notice raises no open error, and only the address differs between
    // the cases.
    Write("Data/OldDataGotoWeb.txt", "過去の履歴はWEB版でご覧ください。");
    struct Case {
        const char* url;
        bool opens;
    };
    // Both web schemes pass, with or without a query; another scheme, a bare path and an empty
    // value must not reach the opener.
    const Case cases[] = {{"https://trade.example.jp/login", true},
                          {"http://trade.example.jp/login?a=1", true},
                          {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false},
                          {"/usr/bin/xterm", false},
                          {"", false}};
    for (const Case& c : cases) {
        // Cleared for each case, so the count below is 1 or 0 for this address alone.
        opened.clear();
        Write("Data/URL.ini", std::string("[SCREEN_URL]\nLOGIN=") + c.url + "\n");
        COldDataGotoWebDlg notice;
        runner.then([&](QDialog&) {
            qobject_cast<QAbstractButton*>(notice.control(platform::ui::kIdOkButton))->click();
            return notice.endCode();
        });
        // OK closes the notice with its own code even when the address is refused.
        EXPECT_EQ(notice.runModal(), platform::ui::kIdOkButton) << c.url;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    }
}

TEST_F(InfoDialogTest, VersionTextFromTheVersionFile) {
    EXPECT_EQ(VersionInfoText(), "Ver. ");
    Write("Config/Version.ini", "[VERSION_INFO]\nVER=3.1.4\n");
    EXPECT_EQ(VersionInfoText(), "Ver. 3.1.4");
    // The limit of 50 applies to the value without the prefix: 60 nines in the file give "Ver. "
    // and 50 nines.
    Write("Config/Version.ini", "[VERSION_INFO]\nVER=" + std::string(60, '9') + "\n");
    EXPECT_EQ(VersionInfoText(), "Ver. " + std::string(50, '9'));

    CVersionInfoDlg version;
    runner.then([&](QDialog&) {
        auto* text = qobject_cast<QLabel*>(version.control(kIdVersionText));
        EXPECT_EQ(text->text().toStdString(), "Ver. " + std::string(50, '9'));
        qobject_cast<QAbstractButton*>(version.control(kIdVersionClose))->click();
        return version.endCode();
    });
    // The close button has an id of its own, yet the box ends with the OK code.
    EXPECT_EQ(version.runModal(), platform::ui::kIdOkButton);
}

// Guards against an empty version box: shown, it holds the product's picture, name, version and
// copyright, and the licences of the libraries it uses in a read-only text that scrolls.
TEST_F(InfoDialogTest, VersionBoxShowsTheProductItsVersionCopyrightAndLicences) {
    // The link is not removed by the fixture, and creating it a second time would throw, hence the
    // check.
    if (!fs::exists(fs::path(root) / "Image"))
        fs::create_directory_symlink(fs::path(KX_RESOURCES_DIR) / "Image",
                                     fs::path(root) / "Image");
    ThemeManager()->ChangeThemeImage(0);
    Write("Config/Version.ini", "[VERSION_INFO]\nVER=1.0.0\n");
    CVersionInfoDlg version;
    runner.then([&](QDialog& shown) {
        // The step has to show the dialog itself: isVisible is false for a control whose window is
        // not shown.
        shown.show();
        // The condition never holds, so events are pumped for the whole 50 ms, which lets the box
        // lay itself out and paint.
        kxtest::PumpUntil([] { return false; }, 50);
        const auto text = [&](int32_t id) {
            auto* label = qobject_cast<QLabel*>(version.control(id));
            return label && label->isVisible() ? label->text().toStdString() : "<none>";
        };
        EXPECT_EQ(text(kIdVersionProduct), "Quorvex Zentiq");
        EXPECT_EQ(text(kIdVersionText), "Ver. 1.0.0");
        EXPECT_EQ(text(kIdVersionCopyright), kAboutCopyrightText);
        auto* notices = qobject_cast<QPlainTextEdit*>(version.control(kIdVersionNotices));
        EXPECT_TRUE(notices && notices->isVisible() && notices->isReadOnly());
        const std::string all = notices ? notices->toPlainText().toStdString() : "";
        const std::vector<std::pair<const char*, const char*>> licences{
            {"Qt", "LGPL"},         {"libcurl", "curl License"}, {"OpenSSL", "Apache License"},
            {"websocketpp", "BSD"}, {"libxml2", "MIT License"},  {"libxlsxwriter", "BSD"}};
        for (const auto& [library, licence] : licences) {
            // The licence is searched from the first mention of its library onwards, so one that
            // stands only above that name does not count.
            const std::size_t at = all.find(library);
            EXPECT_NE(at, std::string::npos) << library;
            if (at != std::string::npos) {
                EXPECT_NE(all.find(licence, at), std::string::npos) << library;
            }
        }
        // A maximum above 0 means that the text is taller than the field.
        EXPECT_GT(notices->verticalScrollBar()->maximum(), 0) << "the notices scroll";
        // The picture is drawn, not a plain panel: its middle differs from the ground.
        const QImage image = shown.grab().toImage();
        const QRect area = version.control(kIdVersionPicture)->geometry();
        EXPECT_NE(image.pixel(area.center().x(), 10), image.pixel(area.center().x(), 110));
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            image.save(QString("%1/version-box.png").arg(dir));
        qobject_cast<QAbstractButton*>(version.control(kIdVersionClose))->click();
        return version.endCode();
    });
    EXPECT_EQ(version.runModal(), platform::ui::kIdOkButton);
}

}  // namespace

namespace {

// Not a check: draws the dialogs for a person to look at (--gtest_also_run_disabled_tests,
// KX_RENDER_DIR).
TEST_F(InfoDialogTest, DISABLED_RenderDialogs) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    ASSERT_NE(dir, nullptr);
    Write("Data/QuickAgree.txt",
          "クイック注文は確認画面を表示せずに発注します。\n同意の上ご利用ください。");
    Write("Data/URL.ini", "[SCREEN_URL]\nQUICK=https://example.jp/quick.pdf\n");
    Write("Config/Version.ini", "[VERSION_INFO]\nVER=1.0.0\n");
    // Queues one step and runs the dialog at once, so each step meets its own dialog. The returned
    // code only ends the dialog; it is not looked at.
    auto render = [&](platform::ui::TemplateDialog& dialog, const char* name) {
        runner.then([&, name](QDialog& shown) {
            shown.show();
            kxtest::PumpUntil([] { return false; }, 100);
            shown.grab().save(QString("%1/%2.png").arg(dir, name));
            return 2;
        });
        dialog.runModal();
    };
    CConnSettingDlg conn;
    render(conn, "conn-setting");
    CQuickAgreeDlg quick;
    render(quick, "quick-agree");
    CVersionInfoDlg version;
    render(version, "version-info");
    CAboutDlg about;
    render(about, "about");
}

}  // namespace
