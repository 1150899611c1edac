#pragma once
// An install folder pointing at the simulated broker on 127.0.0.1 (the shipped data files and
// menu), message boxes recorded and answered OK, launcher starts counted and not run, and room
// for a main frame that the test makes; the teardown releases the frame and the communication
// stack.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "MainFrameTestSupport.h"
#include "kxtest/FunctionRef.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"
#include "relogin/Launcher.h"

namespace shelltest {

class FrameBrokerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        broker = std::make_unique<kxtest::SimBrokerInstall>(
            app, std::vector<std::string>{"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat",
                                          "SoundInfo.ini", "gwmessagedef.txt", "SystemErrors.txt",
                                          "FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat",
                                          "Menu.dat", "MainEnv.ini"});
        ASSERT_EQ("", broker->error());
        platform::SetAppPathForTesting(app.path());
    }
    void TearDown() override {
        frame.reset();
        CVodavoZeverWnd::DestroyVodavoZeverWnd();
    }

    // Sends the notice until the condition holds: the push channel comes up some time after the
    // login, and a notice sent before it is not kept for the user.
    bool NotifyUntil(const std::string& json, kxtest::FunctionRef<bool()> done) {
        return kxtest::PumpUntil(
            [&] {
                if (done())
                    return true;
                EXPECT_FALSE(broker->Admin("notify", json).empty());
                kxtest::PumpUntil(done, 200);
                return done();
            },
            20000);
    }

    kxtest::TempDir app;
    std::unique_ptr<kxtest::SimBrokerInstall> broker;
    platform::QtMessagePump pump;
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
    int launches = 0;
    ScopedLauncherStarter starter{[this] { return ++launches > 0; }};
    std::unique_ptr<CMainFrame> frame;
    int exits = 0;
};

}  // namespace shelltest
