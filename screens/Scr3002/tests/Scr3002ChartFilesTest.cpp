// The chart screen gives its chart window the user's folder for the chart files: the chart log
// is read from User/<login id>/chartInfo/user/chart.log when the screen opens and written there
// when the last chart screen closes.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <filesystem>
#include <string>

#include "ChartEngineEx/canvas/ChartLog.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "Scr3002Form.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"

namespace {

namespace fs = std::filesystem;

void LogIn(const std::string& loginId) {
    CAccountInfo account;
    account.loginId = loginId;
    LoginInfoManager()->SetAccountInfo(account);
}

// An install folder of its own whose shipped files are the build's.
struct ChartFilesInstall {
    ChartFilesInstall() {
        kxtest::TestApp();
        // The process-wide theme manager reads its colours and pictures from the install folder
        // it is first made in: the built one, which outlives this folder (made here, it kept
        // reading pictures from a folder gone after the test, and later tests' buttons had none).
        platform::SetAppPathForTesting(KX_DIST_DIR);
        ThemeManager();
        for (const char* folder : {"Config", "Data", "Image"})
            fs::create_symlink(fs::path(KX_DIST_DIR) / folder, fs::path(app.path()) / folder);
        platform::SetAppPathForTesting(app.path());
        LogIn("zq100001");
    }
    ~ChartFilesInstall() {
        LogIn("");
        ChartLogUserCount() = 0;
        ChartTextColour() = 0x000000FF;
        platform::SetAppPathForTesting(KX_DIST_DIR);
    }
    std::string LogPath() const { return app.path() + "/User/zq100001/chartInfo/user/chart.log"; }
    kxtest::TempDir app;
};

TEST(Scr3002ChartFiles, ChartLogLivesInTheUsersFolder) {
    ChartFilesInstall install;
    ChartLogUserCount() = 0;
    {
        QWidget host;
        host.resize(900, 600);
        auto* form = new Scr3002Form;
        ASSERT_TRUE(form->CreateForm(&host));
        form->OnInitialUpdate();
        EXPECT_EQ(ChartLogUserCount(), 1);
        EXPECT_EQ(form->Chart().GetRunTimePath(), install.app.path() + "/User/zq100001");
        ChartTextColour() = 0x0000FF00;  // the text tool's dialog stored a green
        delete form;
    }
    ASSERT_TRUE(fs::exists(install.LogPath()));
    EXPECT_EQ(ChartLogUserCount(), 0);

    ChartTextColour() = 0x000000FF;
    QWidget host;
    auto* form = new Scr3002Form;
    ASSERT_TRUE(form->CreateForm(&host));
    form->OnInitialUpdate();
    EXPECT_EQ(ChartTextColour(), 0x0000FF00u);  // read back from the user's chart log
    delete form;
}

}  // namespace
