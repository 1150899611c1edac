#include "frame/MainFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <filesystem>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/popup/COrderContractDlg.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "MainFrameTestSupport.h"
#include "dialogs/AboutDlg.h"
#include "frame/MdiKeyFilter.h"
#include "frame/ShellMessages.h"
#include "kxtest/QtLoop.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/FlatTree.h"
#include "platform/ui/MdiChildFrame.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/StandardMessageBox.h"

namespace {

using shelltest::FrameFixture;

class MainFrameTest : public FrameFixture {
protected:
    void Command(int32_t id) {
        platform::SendWindowMessage(frame->handle(), kCommandMessage,
                                    static_cast<platform::WParam>(id), 0);
    }
    void OpenScreenMessage(const std::string& number, const std::string& parameter) {
        platform::SendWindowMessage(frame->handle(), kOpenScreenMessage,
                                    reinterpret_cast<platform::WParam>(number.c_str()),
                                    reinterpret_cast<platform::LParam>(parameter.c_str()));
    }
    void Key(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(target, &press);
    }
};

TEST_F(MainFrameTest, MenuBarComesFromTheMenuDefinition) {
    QStringList titles;
    for (QAction* action : frame->menuBar()->actions())
        titles << action->text();
    ASSERT_GE(titles.size(), 6);
    EXPECT_EQ(titles.mid(0, 3), (QStringList{"ファイル", "注文", "照会"}));
    QStringList file;
    for (QAction* action : frame->menuBar()->actions().front()->menu()->actions())
        file << action->text();
    EXPECT_TRUE(file.contains("ログアウト")) << file.join(",").toStdString();
    EXPECT_TRUE(file.contains("全画面を閉じる"));
}

TEST_F(MainFrameTest, MenuCommandsOpenByTheScreenFlag) {
    Command(9914);
    EXPECT_EQ(OpenScreens(), 1u);
    EXPECT_TRUE(boxes.shown().empty());

    runner.then([](QDialog&) { return 1; });
    Command(9906);
    EXPECT_EQ(runner.titles().size(), 1u) << "a \"D\" screen runs as a modal dialog";
    EXPECT_EQ(OpenScreens(), 1u);

    // Screens whose library is not there: the loader's message, and nothing opens.
    for (int32_t id : {9998, 2001}) {
        const std::size_t before = boxes.shown().size();
        Command(id);
        ASSERT_EQ(boxes.shown().size(), before + 1) << id;
        const std::string& text = boxes.shown().back().request.text;
        EXPECT_EQ(text.rfind("ファイルが見つかりません", 0), 0u) << text;
        EXPECT_NE(text.find(id == 9998 ? "Scr9998.so" : "Scr2001.so"), std::string::npos) << text;
    }
    EXPECT_EQ(OpenScreens(), 1u);

    // Numbers without a record, or out of range, do nothing.
    for (int32_t id : {4321, 0, 10001})
        Command(id);
    EXPECT_EQ(OpenScreens(), 1u);
    EXPECT_EQ(boxes.shown().size(), 2u);
}

TEST_F(MainFrameTest, QuickOrderScreenNeedsTheTermsAccepted) {
    int linked = 7;
    DataLinkManager()->SetLinkDataItemPtr(0, "LINK_FROM_PANEL", &linked, 1, 0);
    LoginInfoManager()->SetQuickOrderUse(false);

    runner.then([](QDialog&) { return platform::ui::kIdCancelButton; });
    OpenScreenMessage("2006", "LINK_FROM_PANEL");
    ASSERT_EQ(runner.titles().size(), 1u);
    EXPECT_EQ(runner.titles()[0], "クイック注文のご利用に関する同意事項");
    EXPECT_FALSE(LoginInfoManager()->GetQuickOrderUse());
    void* pointer = &linked;
    EXPECT_EQ(DataLinkManager()->GetLinkDataItemPtr("LINK_FROM_PANEL", pointer), 1);
    EXPECT_EQ(pointer, nullptr) << "a refusal clears the caller's link item";
    EXPECT_EQ(OpenScreens(), 0u);

    // Accepted: the flag is stored and the screen is opened (its library is not built here).
    runner.then([](QDialog&) { return platform::ui::kIdOkButton; });
    Command(2006);
    EXPECT_TRUE(LoginInfoManager()->GetQuickOrderUse());
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_NE(boxes.shown().back().request.text.find("Scr2006.so"), std::string::npos);
    // Once accepted, the terms are not shown again.
    Command(2006);
    EXPECT_EQ(runner.titles().size(), 2u);
}

TEST_F(MainFrameTest, OpenScreenMessageClearsTheLinkItemWhenNothingOpens) {
    int linked = 1;
    DataLinkManager()->SetLinkDataItemPtr(0, "LINK_TO_MISSING", &linked, 1, 0);
    OpenScreenMessage("9998", "LINK_TO_MISSING");
    void* pointer = &linked;
    EXPECT_EQ(DataLinkManager()->GetLinkDataItemPtr("LINK_TO_MISSING", pointer), 1);
    EXPECT_EQ(pointer, nullptr);
    OpenScreenMessage("9914", "");
    EXPECT_EQ(OpenScreens(), 1u);
}

// A screen library whose CreateScreen makes no screen: the user is told, from the menu and from
// a screen's request alike, and nothing opens (it once failed without a word).
TEST_F(MainFrameTest, ScreenThatCannotBeMadeIsReported) {
    int linked = 1;
    DataLinkManager()->SetLinkDataItemPtr(0, "LINK_TO_FAILING", &linked, 1, 0);
    Command(9904);
    OpenScreenMessage("9904", "LINK_TO_FAILING");
    ASSERT_EQ(boxes.shown().size(), 2u);
    for (const auto& shown : boxes.shown())
        EXPECT_EQ(shown.request.text, "画面生成エラー\n");
    EXPECT_EQ(OpenScreens(), 0u);
    void* pointer = &linked;
    EXPECT_EQ(DataLinkManager()->GetLinkDataItemPtr("LINK_TO_FAILING", pointer), 1);
    EXPECT_EQ(pointer, nullptr);
}

TEST_F(MainFrameTest, AboutBoxShowsTheNameVersionAndCopyright) {
    const std::string version =
        platform::JoinPath(platform::GetAppPath(), platform::kConfigFolder, "Version.ini");
    platform::IniFile(version).WriteString("VERSION_INFO", "VER", "2.3.4");
    std::vector<std::string> texts;
    int32_t ended = 0;
    runner.then([&](QDialog& dialog) {
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts.push_back(label->text().toStdString());
        auto& about = dynamic_cast<platform::ui::TemplateDialog&>(dialog);
        auto* ok = qobject_cast<QPushButton*>(about.control(platform::ui::kIdOkButton));
        if (ok != nullptr)
            ok->click();
        ended = about.endCode();
        return ended;
    });
    Command(ID_APP_ABOUT);
    std::filesystem::remove(version);
    ASSERT_EQ(runner.titles().size(), 1u);
    EXPECT_EQ(runner.titles()[0], "Quorvex Zentiq のバージョン情報");
    EXPECT_EQ(texts,
              (std::vector<std::string>{kAboutProductText, "Ver. 2.3.4", kAboutCopyrightText}));
    EXPECT_EQ(ended, platform::ui::kIdOkButton);
}

TEST_F(MainFrameTest, ClosingAsksBeforeTheProgramLogsOut) {
    boxes.answerNext(platform::ui::kIdNo);
    frame->close();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].request.text, kLogoutQuestion);
    // A question, titled as one (it was titled "エラー") and centred over the frame.
    EXPECT_EQ(boxes.shown()[0].request.owner.data(), frame.get());
    EXPECT_EQ(platform::ui::StandardMessageBox(boxes.shown()[0].request).windowTitle(),
              QStringLiteral("確認"));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->IsTornDown());
    EXPECT_EQ(exits, 0);

    // The system menu's close asks the same; the logout command posts the exit after a Yes.
    boxes.answerNext(platform::ui::kIdNo);
    platform::SendWindowMessage(frame->handle(), kSysCommandMessage, kSysCommandClose, 0);
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(exits, 0);

    boxes.answerNext(platform::ui::kIdYes);
    platform::SendWindowMessage(frame->handle(), kCommandMessage, kCmdLogout, 0);
    EXPECT_EQ(exits, 0) << "the exit is posted, not run inside the command";
    ASSERT_TRUE(kxtest::PumpUntil([&] { return exits == 1; }, 5000));
    EXPECT_TRUE(frame->IsTornDown());
    EXPECT_EQ(boxes.shown().size(), 3u);
}

// Ctrl+F6 walks the screens in order and wraps; Ctrl+F4 closes the active one; without a
// screen Ctrl+F4 reaches the focused window.
TEST_F(MainFrameTest, CtrlF4AndCtrlF6) {
    class KeyCounter : public QWidget {
    public:
        using QWidget::QWidget;
        int presses = 0;

    protected:
        void keyPressEvent(QKeyEvent*) override { ++presses; }
    };
    auto* focused = new KeyCounter(frame.get());
    Key(focused, Qt::Key_F4);
    EXPECT_EQ(focused->presses, 1);

    for (int i = 0; i < 3; ++i)
        Command(9914);
    platform::ui::MdiClient* client = frame->GetMdiClient();
    const std::vector<platform::ui::MdiChildFrame*> order = client->frames();  // top first
    ASSERT_EQ(order.size(), 3u);
    ASSERT_EQ(client->activeFrame(), order[0]);
    // Each press activates the frame below and sends the active one to the bottom, so three
    // presses visit every screen and come back.
    for (platform::ui::MdiChildFrame* expected : {order[1], order[2], order[0], order[1]}) {
        Key(focused, Qt::Key_F6);
        EXPECT_EQ(client->activeFrame(), expected);
        EXPECT_EQ(client->frames().front(), expected);
    }
    EXPECT_EQ(focused->presses, 1) << "Ctrl+F6 is swallowed";

    Key(focused, Qt::Key_F4);
    EXPECT_EQ(focused->presses, 1) << "Ctrl+F4 with an active screen is swallowed";
    ASSERT_TRUE(kxtest::PumpUntil([&] { return OpenScreens() == 2u; }, 5000));
    EXPECT_NE(client->activeFrame(), order[1]);
}

TEST_F(MainFrameTest, EnvironmentTitleAfterTheStartUpLoad) {
    struct Case {
        const char* type;
        const char* title;
    };
    const Case cases[] = {{"0", "Quorvex Zentiq ステージング環境"},
                          {"1", "Quorvex Zentiq テスト環境"},
                          {"2", "Quorvex Zentiq"},
                          {"", "Quorvex Zentiq"}};
    const std::string system =
        platform::JoinPath(platform::GetAppPath(), platform::kConfigFolder, "System.ini");
    for (const Case& c : cases) {
        frame->setWindowTitle("Quorvex Zentiq");
        platform::IniFile(system).WriteString("SYSENV", "TYPE", c.type);
        frame->OnPostStartupSetup();
        EXPECT_EQ(frame->windowTitle().toStdString(), c.title) << c.type;
    }
    std::filesystem::remove(system);
}

// A missing settings library is reported and does not keep the business library from loading.
TEST_F(MainFrameTest, LibrariesLoadIndependently) {
    namespace fs = std::filesystem;
    const fs::path business = fs::path(platform::GetAppPath()) / CMainFrame::kBusinessLibraryFile;
    fs::remove(business);
    fs::create_symlink(fs::path(KX_DIST_DIR) / CMainFrame::kBusinessLibraryFile, business);
    frame->OnPostStartupSetup();
    fs::remove(business);
    EXPECT_FALSE(frame->HasSettingsLibrary());
    EXPECT_TRUE(frame->HasBusinessLibrary());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].request.text,
              LoadErrorText(ENOENT, CMainFrame::kSettingsLibraryFile));
    // Loaded once: a second set-up reports the settings library again and keeps the other.
    frame->OnPostStartupSetup();
    EXPECT_TRUE(frame->HasBusinessLibrary());
}

// Guards the settings dialog's page list that repeated its entries once per start of the
// program in the process: every new main frame read the menu definition again and appended its
// records to the ones read before, and the list walks them all.
TEST_F(MainFrameTest, SettingsPagesAreListedOnceAfterTheProgramStartsAgain) {
    MakeFrame();  // the program started again in this process
    namespace fs = std::filesystem;
    // The settings library and the plain library it needs beside it.
    const std::vector<fs::path> libraries = {CMainFrame::kSettingsLibraryFile,
                                             "libKXMainSetup-base.so"};
    const fs::path app(platform::GetAppPath());
    for (const fs::path& file : libraries) {
        fs::remove(app / file);
        fs::create_symlink(fs::path(KX_DIST_DIR) / file, app / file);
    }
    frame->OnPostStartupSetup();
    for (const fs::path& file : libraries)
        fs::remove(app / file);
    ASSERT_TRUE(frame->HasSettingsLibrary());

    std::vector<std::string> pages;
    runner.then([&pages](QDialog& dialog) {
        if (auto* list = platform::ui::FirstDescendantOfType<platform::ui::FlatTree>(&dialog))
            for (int32_t i = 0; i < list->itemCount(); ++i)
                pages.push_back(list->text(i));
        return platform::ui::kIdCancelButton;
    });
    Command(6001);
    ASSERT_FALSE(pages.empty()) << "the settings dialog did not open";
    std::vector<std::string> once = pages;
    std::sort(once.begin(), once.end());
    once.erase(std::unique(once.begin(), once.end()), once.end());
    EXPECT_EQ(pages.size(), once.size()) << testing::PrintToString(pages);
}

// Guards against the order-message pop-up opening partly below the screen and falling behind
// the main window: chosen from the menu, it shows wholly inside the work area of its screen (also
// after it was left partly outside it), above the main window, which owns it.
TEST_F(MainFrameTest, OrderMessagePopUpShowsInsideTheWorkAreaAboveTheMainWindow) {
    namespace fs = std::filesystem;
    const fs::path business = fs::path(platform::GetAppPath()) / CMainFrame::kBusinessLibraryFile;
    fs::remove(business);
    fs::create_symlink(fs::path(KX_DIST_DIR) / CMainFrame::kBusinessLibraryFile, business);
    frame->OnPostStartupSetup();
    fs::remove(business);
    ASSERT_TRUE(frame->HasBusinessLibrary());
    QAction* show = nullptr;
    for (QAction* menu : frame->menuBar()->actions())
        if (menu->menu())
            for (QAction* item : menu->menu()->actions())
                if (item->text() == "注文通知")
                    show = item;
    ASSERT_NE(nullptr, show);

    show->trigger();
    COrderContractDlg* popup = OrderContractDlg();
    ASSERT_NE(nullptr, popup);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return popup->isVisible(); }, 2000));
    const QRect area = popup->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(popup->frameGeometry()))
        << "frame " << popup->frameGeometry().y() << "+" << popup->frameGeometry().height();
    ASSERT_NE(nullptr, popup->windowHandle());
    // A tool window that belongs to the main window: window managers keep it above its owner.
    EXPECT_EQ(Qt::Tool, popup->windowType());
    EXPECT_EQ(frame->windowHandle(), popup->windowHandle()->transientParent());

    // Left partly below the work area (as a window manager may put it when it frames the
    // window after it was placed), it comes back inside when it is shown again.
    popup->move(popup->x(), area.bottom() - 40);
    kxtest::PumpUntil([] { return false; }, 50);
    show->trigger();
    kxtest::PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(area.contains(popup->frameGeometry()))
        << "frame " << popup->frameGeometry().y() << "+" << popup->frameGeometry().height();
    DeleteOrderMsgDlg();
}

// Not a check: draws the frame with screens in both themes for a person to look at
// (--gtest_also_run_disabled_tests, KX_RENDER_DIR).
TEST_F(MainFrameTest, DISABLED_RenderBothThemes) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    ASSERT_NE(dir, nullptr);
    Command(9914);
    Command(9914);
    frame->OnPostStartupSetup();
    for (int theme : {0, 1}) {
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        ScreenManager()->ChangeTheme(theme);
        kxtest::PumpUntil([] { return false; }, 200);
        frame->grab().save(QString("%1/mainframe-theme%2.png").arg(dir).arg(theme));
    }
}

}  // namespace
