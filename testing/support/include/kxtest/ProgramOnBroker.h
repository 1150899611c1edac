#pragma once
// A logged-in program against the simulated broker, for the benchmarks that drive the settings
// dialog and the screens outside GoogleTest: an install folder with the shipped data files and
// pictures, the message pump, a stand-in main window, the communication stack started, the login
// of "tr01", the product list, the menu file, the account and the user's settings (sound,
// display, DDE items, the user's products) and the user's theme made current. Message boxes are
// answered by a script and recorded (boxes()). Whatever fails ends the process with the reason
// on stderr: a benchmark measured on a half-made program measures nothing.
//
// Construct it after the QApplication and keep it alive for the whole run; one per process. The
// benchmark includes bench/common (BenchLogin.h). Header only; links kx-test-support and the
// libraries of the managers. UI thread only.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "BenchLogin.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/prices/PriceInfoTable.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"

namespace kxtest {

// Ends the benchmark with the reason.
[[noreturn]] inline void BenchFail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
}

class ProgramOnBroker {
public:
    // mainWindow answers the messages the settings pages and screens send to the main window
    // (0 when none is given).
    explicit ProgramOnBroker(platform::MessageHandler mainWindow = {})
        : broker_(app_, {"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat", "SoundInfo.ini",
                         "gwmessagedef.txt", "SystemErrors.txt", "FontInfo.dat", "ColorInfo.dat",
                         "ImageInfo.dat", "Menu.dat", "MainEnv.ini", "OrderScreen.ini",
                         "OrderQtyButton.ini"}),
          frameWindow_(mainWindow ? std::move(mainWindow)
                                  : [](platform::Message&) { return platform::MessageResult(0); }) {
        std::setlocale(LC_NUMERIC, "C");
        if (!broker_.error().empty())
            BenchFail(broker_.error());
        if (!broker_.InstallPictures())
            BenchFail("the pictures could not be installed");
        platform::SetAppPathForTesting(app_.path());
        CVodavoZeverWnd::SetMainFrame({frameWindow_.handle(), &prices_, &reloginText_});
        if (!VodavoZeverWnd()->initComm())
            BenchFail("the communication stack did not start");
        VodavoZeverWnd()->startComm();
        if (std::string error; !BenchLogin("tr01", "Pw&s3cret=+x", error))
            BenchFail("login failed: " + error);
        if (!MasterManager()->RequestGetAllProductList(false))
            BenchFail("the product list did not load");
        MenuManager()->LoadMenuFile();
        CLoginInfoManager* login = LoginInfoManager();
        login->RequestAccountInfo(false, true);
        login->LoadUserDDEItemInfo();
        login->LoadAllUserInfo();
        MasterManager()->LoadUserCurrency();
        ThemeManager()->ChangeTheme(login->GetThemeIdx());
        ThemeManager()->ChangeThemeImage(login->GetThemeIdx());
    }
    ProgramOnBroker(const ProgramOnBroker&) = delete;
    ProgramOnBroker& operator=(const ProgramOnBroker&) = delete;

    const std::string& appPath() const { return app_.path(); }
    platform::WindowHandle mainWindow() const { return frameWindow_.handle(); }
    platform::ui::ScriptedMessageBoxRunner& boxes() { return boxes_; }
    // Ends the process when a message box was shown: a measured cycle must not stop for one.
    void failOnBoxes() const {
        if (!boxes_.shown().empty())
            BenchFail("a message box was shown: " + boxes_.shown().front().request.text);
    }

private:
    TempDir app_;
    SimBrokerInstall broker_;
    platform::QtMessagePump pump_;
    platform::MessageWindow frameWindow_;
    CPriceInfoTable prices_;
    std::string reloginText_;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
};

}  // namespace kxtest
