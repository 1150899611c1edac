#pragma once
// An install folder with the shipped data files and settings that point at the simulated broker
// (testing/peers/sim_broker.py) on 127.0.0.1, the bridge's communication stack built from it and
// logged in as "tr01", and a main window that records what it is posted. Each test ends with the
// managers and the bridge destroyed.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "tradeagent-api/MappedMessage.h"

namespace masterdatatest {

class MasterDataBrokerTest : public ::testing::Test {
protected:
    // The broker's gateway script (testing/peers/gateway_server.py) on top of its simulation.
    virtual std::string GatewayScript() const { return "{}"; }

    void SetUp() override {
        kxtest::TestApp();
        broker_ = std::make_unique<kxtest::SimBrokerInstall>(
            app_,
            std::vector<std::string>{"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat",
                                     "SoundInfo.ini", "gwmessagedef.txt", "SystemErrors.txt"},
            GatewayScript());
        ASSERT_EQ("", broker_->error());
        platform::SetAppPathForTesting(app_.path());

        ASSERT_NO_FATAL_FAILURE(
            kxtest::StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
        ASSERT_NO_FATAL_FAILURE(kxtest::LogIn());
    }

    void TearDown() override { kxtest::EndBrokerSession(); }

    // Messages posted to the main window so far, after the queue has been run.
    std::vector<std::pair<uint32_t, platform::WParam>> Posted() {
        kxtest::PumpUntil([] { return false; }, 50);
        return posted_;
    }

    kxtest::TempDir app_;
    std::unique_ptr<kxtest::SimBrokerInstall> broker_;
    platform::QtMessagePump pump_;
    std::vector<std::pair<uint32_t, platform::WParam>> posted_;
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        posted_.emplace_back(m.message, m.wParam);
        return platform::MessageResult(0);
    }};
    CPriceInfoTable prices_;
    std::string reloginText_;
};

}  // namespace masterdatatest
