#pragma once
// A chart screen in an install folder of its own (the build's shipped files linked in) with a
// logged-in user, so that User/<login id> is a folder the test owns; the form is shown with a
// daily chart of 60 bars built from history records.

#include <QTest>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/ChartLog.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "Scr3002/history/ChartBars.h"
#include "Scr3002Form.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"

namespace chart_user_install {

// The shipped files a chart screen logged in at the simulated broker reads from its install.
inline std::vector<std::string> LoggedInInstallFiles() {
    return {"ErrorMessage.dat", "CodeInfo.dat",     "DDEItemInfo.dat", "SoundInfo.ini",
            "gwmessagedef.txt", "SystemErrors.txt", "ColorInfo.dat",   "FontInfo.dat",
            "ImageInfo.dat",    "Menu.dat",         "ChartProduct.ini"};
}

inline void LogIn(const std::string& loginId) {
    CAccountInfo account;
    account.loginId = loginId;
    LoginInfoManager()->SetAccountInfo(account);
}

// Daily bars of a drifting price, oldest first as the chart service sends them.
inline std::vector<scr3002::HistoryRecord> DailyPage(int days) {
    std::vector<scr3002::HistoryRecord> page;
    int price = 150000;
    for (int i = 0; i < days; ++i) {
        const int open = price;
        price += ((i * 7919) % 41 - 20) * 40;
        const int high = std::max(open, price) + 150;
        const int low = std::min(open, price) - 150;
        const int day = 20260101 + (i / 28) * 100 + i % 28;
        page.push_back({std::to_string(day), "000000", std::to_string(open), std::to_string(high),
                        std::to_string(low), std::to_string(price),
                        std::to_string(1000 + (i * 37) % 900), "0"});
    }
    return page;
}

struct ChartUserInstall {
    static constexpr const char* kLogin = "zq100001";
    ChartUserInstall() {
        namespace fs = std::filesystem;
        kxtest::TestApp();
        for (const char* folder : {"Config", "Data", "Image"})
            fs::create_symlink(fs::path(KX_DIST_DIR) / folder, fs::path(app.path()) / folder);
        platform::SetAppPathForTesting(app.path());
        LogIn(kLogin);
        ChartLogUserCount() = 0;
        host.resize(900, 600);
        form = new Scr3002Form;
        EXPECT_TRUE(form->CreateForm(&host));
        form->OnInitialUpdate();
        form->setGeometry(0, 0, 900, 600);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        scr3002::BarCollector bars;
        bars.AddPage(DailyPage(60), scr3002::VolumeSource::BarVolume);
        EXPECT_TRUE(form->BuildChart(bars.Bars(), 101, 3, "USD/JPY"));
        form->Chart().PaintNow();
    }
    ~ChartUserInstall() {
        delete form;
        LogIn("");
        ChartLogUserCount() = 0;
        platform::SetAppPathForTesting(KX_DIST_DIR);
    }
    std::string UserFolder() const { return app.path() + "/User/" + kLogin; }
    // Every file under the user's folder, relative to it.
    std::vector<std::string> UserFiles() const {
        namespace fs = std::filesystem;
        std::vector<std::string> files;
        if (!fs::exists(UserFolder()))
            return files;
        for (const auto& entry : fs::recursive_directory_iterator(UserFolder()))
            files.push_back(fs::relative(entry.path(), UserFolder()).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    platform::QtMessagePump pump;  // posted window messages are dispatched by the loop
    kxtest::TempDir app;
    QWidget host;
    Scr3002Form* form = nullptr;
};

}  // namespace chart_user_install
