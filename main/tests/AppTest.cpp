#include "app/KXMainApp.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "MainFrameTestSupport.h"
#include "dialogs/ConnSettingDlg.h"
#include "frame/MainFrame.h"
#include "kxtest/TempDir.h"
#include "platform/core/IniFile.h"
#include "relogin/Launcher.h"

namespace {

namespace fs = std::filesystem;

TEST(AppTest, RunsOnlyWithTheLaunchersArgument) {
    using Args = std::vector<std::string>;
    EXPECT_TRUE(IsStartedByLauncher(Args{"/OK"}));
    for (const Args& other : {Args{}, Args{"/ok"}, Args{"/OK "}, Args{"/OK", "/OK"}, Args{"OK"},
                              Args{"/OK", "x"}, Args{" /OK"}})
        EXPECT_FALSE(IsStartedByLauncher(other)) << (other.empty() ? "" : other[0]);
}

class AppStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::UseShellInstall();
        setenv("XDG_DATA_HOME", userData.path().c_str(), 1);
        fs::remove(CConnSettingDlg::SettingsPath());
    }
    void TearDown() override {
        fs::remove(CConnSettingDlg::SettingsPath());
        unsetenv("XDG_DATA_HOME");
    }

    // The program goes through the login and stops before the start-up load: no agent, no
    // progress dialog, no load and no quit.
    static void StopAtTheStartupLoad(CKXMainApp& app) {
        app.bringUpComm = false;
        app.prepareStartupLoad = [](CMainFrame& frame) {
            frame.quitApplication = [] {};
            frame.runInitProgress = [] {};
            frame.startupLoad = [] {};
        };
    }

    kxtest::TempDir userData;
    int launches = 0;
    bool launchResult = true;
    ScopedLauncherStarter starter{[this] {
        ++launches;
        return launchResult;
    }};
    platform::QtMessagePump pump;
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
};

TEST_F(AppStartTest, WithoutTheArgumentTheLauncherStartsAndTheProgramEnds) {
    for (bool started : {true, false}) {
        launchResult = started;
        CKXMainApp app({"/ok"});
        bool loginShown = false;
        app.runLogin = [&](CMainFrame&) {
            loginShown = true;
            return std::optional<LoginOutcome>();
        };
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(app.GetMainFrame(), nullptr);
        EXPECT_FALSE(loginShown);
        app.ExitInstance();
    }
    EXPECT_EQ(launches, 2);
    ASSERT_EQ(boxes.shown().size(), 1u) << "only the failed start is reported";
    EXPECT_EQ(boxes.shown()[0].request.text, kLauncherStartFailedText);
}

TEST_F(AppStartTest, ProxySettingLeftByTheProxyToolIsTakenOver) {
    const fs::path left = fs::path(platform::UserAppDataFolder()) / "Config" / "CommInfo.ini";
    // Without the file the settings are not touched.
    TakeOverProxySetting();
    EXPECT_FALSE(fs::exists(CConnSettingDlg::SettingsPath()));

    fs::create_directories(left.parent_path());
    std::ofstream(left) << "[PROXY]\nTYPE=1\nSERVER=proxy.example.jp\nPORT=8080\n";
    TakeOverProxySetting();
    EXPECT_FALSE(fs::exists(left));
    const platform::IniFile settings(CConnSettingDlg::SettingsPath());
    EXPECT_EQ(settings.GetString("PROXY", "TYPE", ""), "1");
    EXPECT_EQ(settings.GetString("PROXY", "SERVER", ""), "proxy.example.jp");
    EXPECT_EQ(settings.GetString("PROXY", "PORT", ""), "8080");

    // A value that is not a proxy setting is not copied; the file still goes.
    std::ofstream(left) << "[PROXY]\nTYPE=1\nSERVER=evil host\nPORT=1\n";
    TakeOverProxySetting();
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(settings.GetString("PROXY", "SERVER", ""), "proxy.example.jp");
}

TEST_F(AppStartTest, OldDesktopEntriesAreRenamedAndPointAtTheProgram) {
    const fs::path desktop = fs::path(userData.path()) / "Desktop";
    const fs::path menu = fs::path(userData.path()) / "menu";
    fs::create_directories(desktop);
    fs::create_directories(menu);
    std::ofstream(desktop / "Quorvex Zentiq.desktop") << "[Desktop Entry]\nExec=old\n";
    std::ofstream(menu / "クオルヴェクスZentiq.desktop") << "already renamed\n";

    EXPECT_FALSE(RepairDesktopEntries({menu.string()})) << "a renamed entry is left alone";
    EXPECT_TRUE(RepairDesktopEntries({desktop.string(), menu.string()}));
    EXPECT_FALSE(fs::exists(desktop / "Quorvex Zentiq.desktop"));
    std::ifstream entry(desktop / "クオルヴェクスZentiq.desktop");
    const std::string text((std::istreambuf_iterator<char>(entry)), {});
    const std::string program = platform::JoinPath(platform::GetAppPath(), "Quorvex Zentiq");
    EXPECT_NE(text.find("Exec=\"" + program + "\"\n"), std::string::npos) << text;
    std::ifstream untouched(menu / "クオルヴェクスZentiq.desktop");
    std::string line;
    std::getline(untouched, line);
    EXPECT_EQ(line, "already renamed");
}

TEST_F(AppStartTest, LoginThenTheUsersSettingsClockAndStartUpLoad) {
    // The theme of the saved id's own settings file before the login.
    platform::IniFile(CConnSettingDlg::SettingsPath()).WriteString("LOGIN", "ID", "tester");
    platform::IniFile(platform::JoinPath(platform::GetAppPath(), "User", "tester", "MainEnv.ini"))
        .WriteString("THEME", "INDEX", "1");

    CKXMainApp app({"/OK"});
    app.bringUpComm = false;
    std::vector<std::string> steps;
    int themeAtLogin = -1;
    app.prepareStartupLoad = [&](CMainFrame& frame) {
        frame.quitApplication = [] {};
        frame.runInitProgress = [&] { steps.push_back("progress"); };
        frame.startupLoad = [&] { steps.push_back("load"); };
    };
    app.runLogin = [&](CMainFrame& frame) {
        themeAtLogin = ThemeManager()->GetCurrentTheme();
        EXPECT_FALSE(frame.IsLoggedIn());
        return std::optional<LoginOutcome>(LoginOutcome{"tester", "secret", "20261214093000"});
    };
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(themeAtLogin, 1);
    EXPECT_TRUE(frame->IsLoggedIn());
    EXPECT_EQ(LoginInfoManager()->GetLoginID(), "tester");
    EXPECT_TRUE(frame->ServerClock().IsStarted());
    EXPECT_TRUE(frame->ServerClock().Now().GetYear() == 2026);
    // The login time is kept: the news screens start from the day before it.
    EXPECT_EQ(LoginInfoManager()->GetFromDateForNews(), "20261213");
    EXPECT_EQ(steps, std::vector<std::string>{"progress"});
    ASSERT_TRUE(kxtest::PumpUntil([&] { return steps.size() == 2; }, 5000));
    EXPECT_EQ(steps.back(), "load");
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(app.GetMainFrame(), nullptr);
}

// The pictures of the saved login id's theme are read before the login; the same user's login
// keeps them (they were read twice, on the way to the start-up load), another theme's login reads
// its own.
TEST_F(AppStartTest, LoginReadsThePicturesOfAnotherThemeOnly) {
    struct Case {
        const char* loginId;
        const char* folder;  // the pictures' theme folder after the login
        bool kept;
    };
    for (const Case& c : {Case{"tester", "/Image/1/", true}, Case{"other", "/Image/0/", false}}) {
        SCOPED_TRACE(c.loginId);
        platform::IniFile(CConnSettingDlg::SettingsPath()).WriteString("LOGIN", "ID", "tester");
        platform::IniFile(
            platform::JoinPath(platform::GetAppPath(), "User", "tester", "MainEnv.ini"))
            .WriteString("THEME", "INDEX", "1");
        CKXMainApp app({"/OK"});
        StopAtTheStartupLoad(app);
        // A picture of the theme read before the login.
        int32_t index = -1;
        ThemeImage before = nullptr;
        app.runLogin = [&](CMainFrame&) {
            for (int32_t i = 0; i < 2000 && index < 0; ++i) {
                if (ThemeManager()->GetImageHandle(i))
                    index = i;
            }
            before = ThemeManager()->GetImageHandle(index);
            return std::optional<LoginOutcome>(LoginOutcome{c.loginId, "secret", "20261214093000"});
        };
        ASSERT_TRUE(app.InitInstance());
        ASSERT_GE(index, 0);
        EXPECT_EQ(ThemeManager()->GetImageHandle(index) == before, c.kept);
        EXPECT_NE(ThemeManager()->GetFileName(index).find(c.folder), std::string::npos)
            << ThemeManager()->GetFileName(index);
        EXPECT_NE(ThemeManager()->GetImageHandle(index), nullptr);
        EXPECT_EQ(app.ExitInstance(), 0);
    }
}

// A saved theme index outside the themes of the colour table (the shipped one has two) made
// every colour 0 and painted every text black on black: it stands for theme 0, in the theme taken
// before the login and in the logged-in user's.
struct SavedThemeCase {
    const char* name;
    const char* saved;
    int32_t theme;
};

class AppSavedThemeTest : public AppStartTest,
                          public ::testing::WithParamInterface<SavedThemeCase> {};

TEST_P(AppSavedThemeTest, ThemeOutsideTheColourTableStandsForTheFirst) {
    const std::string id = "themetester";
    const std::string folder = platform::JoinPath(platform::GetAppPath(), "User", id);
    fs::create_directories(folder);
    platform::IniFile(CConnSettingDlg::SettingsPath()).WriteString("LOGIN", "ID", id);
    platform::IniFile(platform::JoinPath(folder, "MainEnv.ini"))
        .WriteString("THEME", "INDEX", GetParam().saved);

    CKXMainApp app({"/OK"});
    StopAtTheStartupLoad(app);
    int32_t themeAtLogin = -100;
    app.runLogin = [&](CMainFrame&) {
        themeAtLogin = ThemeManager()->GetCurrentTheme();
        return std::optional<LoginOutcome>(LoginOutcome{id, "secret", "20261214093000"});
    };
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(themeAtLogin, GetParam().theme);
    EXPECT_EQ(ThemeManager()->GetCurrentTheme(), GetParam().theme);
    // The active tab's text (83) on its background (84): readable, not one colour on the other.
    EXPECT_NE(ThemeManager()->GetColor(83), ThemeManager()->GetColor(84));
    EXPECT_EQ(app.ExitInstance(), 0);
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    SavedThemes, AppSavedThemeTest,
    ::testing::Values(SavedThemeCase{"Silver", "1", 1}, SavedThemeCase{"PastTheLast", "2", 0},
                      SavedThemeCase{"Negative", "-1", 0}, SavedThemeCase{"FarOut", "99", 0}),
    [](const ::testing::TestParamInfo<SavedThemeCase>& info) { return info.param.name; });

// The program ended inside the start-up load (a request given up): no event loop is run.
TEST_F(AppStartTest, ProgramEndedDuringTheStartUpLoadRunsNoEventLoop) {
    CKXMainApp app({"/OK"});
    app.bringUpComm = false;
    app.prepareStartupLoad = [](CMainFrame& frame) {
        frame.quitApplication = [] {};
        frame.runInitProgress = [&frame] { frame.ExitProgram(); };
    };
    app.runLogin = [](CMainFrame&) {
        return std::optional<LoginOutcome>(LoginOutcome{"tester", "secret", "20261214093000"});
    };
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(app.GetMainFrame()->IsTornDown());
    app.ExitInstance();
}

// While the login dialog runs, the frame is parked: nothing of it reaches the screen (it once
// showed at the top left behind the login dialog); once the login ends it is placed where it was
// recorded and the start-up load shows it there.
TEST_F(AppStartTest, FrameStaysOffTheScreenUntilTheLoginEnds) {
    CKXMainApp app({"/OK"});
    app.bringUpComm = false;
    bool shownDuringLogin = true;
    bool parkedDuringLogin = false;
    QRect placement;
    app.prepareStartupLoad = [](CMainFrame& frame) {
        frame.quitApplication = [] {};
        frame.runInitProgress = [] {};
    };
    app.runLogin = [&](CMainFrame& frame) {
        placement = frame.GetNormalPlacement();
        // The user takes a moment over the login dialog.
        kxtest::PumpUntil([] { return false; }, 300);
        QWindow* window = frame.windowHandle();
        shownDuringLogin = window != nullptr && window->isVisible();
        parkedDuringLogin = frame.IsParked();
        return std::optional<LoginOutcome>(LoginOutcome{"tester", "secret", "20261214093000"});
    };
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    EXPECT_FALSE(shownDuringLogin) << "the frame reached the screen during the login";
    EXPECT_TRUE(parkedDuringLogin) << "the parking timer did not run during the login";
    EXPECT_FALSE(frame->IsParked());
    EXPECT_FALSE(frame->isVisible());
    // The start-up load's end shows the frame (a layout, or maximised without one).
    frame->show();
    kxtest::PumpUntil([] { return false; }, 100);
    ASSERT_NE(frame->windowHandle(), nullptr);
    EXPECT_TRUE(frame->windowHandle()->isVisible());
    // At the recorded size, on the screen (the platform may add its frame around it).
    EXPECT_EQ(frame->size(), placement.size());
    EXPECT_TRUE(frame->screen()->geometry().contains(frame->frameGeometry().topLeft()))
        << frame->frameGeometry().x() << "," << frame->frameGeometry().y();
    app.ExitInstance();
}

TEST_F(AppStartTest, CancelledLoginEndsTheProgram) {
    CKXMainApp app({"/OK"});
    app.bringUpComm = false;
    app.runLogin = [](CMainFrame&) { return std::optional<LoginOutcome>(); };
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(app.GetMainFrame()->IsLoggedIn());
    app.ExitInstance();
}

}  // namespace
