#pragma once
// What the program's tests share: an install folder with the shipped data files, the shipped
// menu definition followed by the fixture screens of testing/plugins, and the fixture screen
// libraries; a frame made as the program makes it, without communication.
//
// Fixture screens: 9906 a dialog screen ("D"), 9914 a plain screen, 9998 a screen whose library
// is missing, 9904 a screen whose library makes no screen. The shipped screens (2001, 2006, ...)
// have no library in the fixture folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "KXCommonLib/screens/ScreenLoader.h"
#include "frame/MainFrame.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace shelltest {

inline std::string MenuLine(const std::string& number, const std::string& placement,
                            const std::string& title, const std::string& module) {
    auto pad = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    return pad(number, 4) + pad("1000", 4) + "M" + pad(placement, 1) + pad("", 2) + pad(title, 35) +
           pad(title, 35) + pad(module, 20) + "1" + "0" + "0";
}

class ShellInstall {
public:
    ShellInstall() {
        namespace fs = std::filesystem;
        const fs::path root(dir_.path());
        const fs::path shipped = fs::path(KX_RESOURCES_DIR) / "Data";
        fs::create_directories(root / "Data");
        fs::create_directories(root / "Config");
        fs::create_directories(root / "User" / "tester");
        for (const char* file :
             {"FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat", "CodeInfo.dat", "ErrorMessage.dat",
              "MainEnv.ini", "Menu.dat", "DDEItemInfo.dat", "SoundInfo.ini"})
            fs::copy_file(shipped / file, root / "Data" / file);
        std::ofstream(root / "Data" / "Menu.dat", std::ios::app)
            << "\r\n"
            << MenuLine("9906", "D", "Dialog", "Scr9906.dll") << "\r\n"
            << MenuLine("9914", "N", "Plain", "Scr9906.dll") << "\r\n"
            << MenuLine("9904", "N", "Failing", "Scr9904.dll") << "\r\n"
            << MenuLine("9998", "N", "Missing", "Scr9998.dll") << "\r\n";
        fs::create_directory_symlink(fs::path(KX_FIXTURE_DIR) / "Screen", root / "Screen");
        fs::create_directory_symlink(fs::path(KX_RESOURCES_DIR) / "Image", root / "Image");
    }
    const std::string& path() const { return dir_.path(); }

private:
    kxtest::TempDir dir_;
};

// The process's install folder, made current (the menu manager reads one file per process).
inline const ShellInstall& UseShellInstall() {
    kxtest::TestApp();
    static ShellInstall install;
    platform::SetAppPathForTesting(install.path());
    // Each test is a run of its own: a missing screen library is told of again.
    ScreenLoader::Instance().ForgetMissingTold();
    return install;
}

// A main frame made as the program makes it, without communication, with scripted message boxes
// and modal runs and an exit that is only counted.
class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UseShellInstall();
        ScreenManager("tester");
        MakeFrame();
    }

    // A new frame in place of the one before.
    void MakeFrame() {
        frame.reset();
        exits = 0;
        frame = std::make_unique<CMainFrame>();
        frame->quitApplication = [this] { ++exits; };
        ASSERT_TRUE(frame->Create(false));
        frame->resize(1000, 700);
        frame->show();
    }

    void TearDown() override {
        const std::vector<CKXMDIChildWnd*> open = ScreenManager()->GetOpenFrames();
        for (CKXMDIChildWnd* child : open)
            delete child;
        frame.reset();
    }

    std::size_t OpenScreens() const { return ScreenManager()->GetOpenFrames().size(); }

    platform::QtMessagePump pump;
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner useRunner{runner};
    std::unique_ptr<CMainFrame> frame;
    int exits = 0;
};

}  // namespace shelltest
