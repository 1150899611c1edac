/*
 * Builds a complete client environment for each test and records what reaches the main window.
 * SetUp works in a fixed order: certificates and data files, the broker process, the settings that
 * need the broker's ports, and finally the communication stack and the login. TearDown removes the
 * global objects, so the next test starts with its own. Derived tests can change the broker's
 * answers by overriding GatewayScript.
 */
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

#include "KXBizManager/CLoginInfoManager.h"
#include "KXBizManager/CMasterManager.h"
#include "KXCommonLib/CVodavoZeverWnd.h"
#include "kxtest/PeerProcess.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "tradeagent-api/MappedMessage.h"

namespace masterdatatest {

// Binary mode keeps the bytes unchanged, so copied data files match their sources exactly.
inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Builds a request with the given type and text fields and returns it through the base message
// type that request() takes.
inline kxl::RefCountedPtr<kxl::VodavoZeverMessage> Message(
    const std::string& type, const std::vector<std::pair<std::string, std::string>>& body = {}) {
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageTypeId(type);
    m->header().setMessageKind(kxl::MESSAGE_REQUEST);
    for (const auto& [name, value] : body)
        m->setFieldValue(name, value);
    return kxl::RefCountedPtr<kxl::VodavoZeverMessage>(m.get());
}

class MasterDataBrokerTest : public ::testing::Test {
protected:
    // The broker's gateway script (testing/peers/gateway_server.py) on top of its simulation.
    virtual std::string GatewayScript() const { return "{}"; }

    void SetUp() override {
        kxtest::TestApp();
        ASSERT_TRUE(kxtest::MakeTestCertificates(app_.path()));
        // mkdir must succeed, so each folder has to be new; the temporary directory of the test
        // provides that.
        for (const char* folder : {"Config", "Data", "User", "log"})
            ASSERT_EQ(0, ::mkdir(app_.file(folder).c_str(), 0700));
        for (const char* name : {"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat",
                                 "SoundInfo.ini", "gwmessagedef.txt", "SystemErrors.txt"})
            WriteFile(app_.file(std::string("Data/") + name),
                      kxtest::ReadFile(std::string(KX_RESOURCES_DIR) + "/Data/" + name));
        // The client reads its CA certificate under this name, so the generated test CA is copied
        // there to match the broker's certificate.
        WriteFile(app_.file("Data/g-cacert.pem"), kxtest::ReadFile(app_.file("ca.pem")));

        broker_ = std::make_unique<kxtest::PeerProcess>(
            "sim_broker.py", std::vector<std::string>{"--cert",        app_.file("localhost.pem"),
                                                      "--key",         app_.file("localhost.key"),
                                                      "--scenario",    "{}",
                                                      "--script",      GatewayScript(),
                                                      "--base",        "/fxcommongw-ex/",
                                                      "--push-base",   "/fxpushgw/",
                                                      "--record",      app_.file("gateway.jsonl"),
                                                      "--push-record", app_.file("push.jsonl"),
                                                      "--ports-file",  app_.file("ports.txt"),
                                                      "--lifetime",    "60"});
        // A port of zero means that the broker did not start; the ports file is read only after
        // this check.
        ASSERT_NE(0, broker_->port());
        const std::string ports = kxtest::ReadFile(app_.file("ports.txt"));
        const auto at = ports.find("push ");
        ASSERT_NE(std::string::npos, at);
        // The 5 skips the length of "push ", and atoi stops at the first character that is not a
        // digit: "push 40123" gives 40123.
        const int pushPort = std::atoi(ports.c_str() + at + 5);
        // Written only now because the ports are not known until the broker runs. Gateway and
        // maintenance share one port, while push has its own.
        WriteFile(app_.file("Config/System.ini"),
                  "[SYSENV]\nTYPE=1\n[SERVER]\nTestGatewayHost=localhost:" +
                      std::to_string(broker_->port()) +
                      "\nTestPushHost=localhost:" + std::to_string(pushPort) +
                      "\nProductionMaintenanceHost=localhost:" + std::to_string(broker_->port()) +
                      "\n[INIT_ERRMSG]\n01=データの取得に失敗しました。\n");
        platform::SetAppPathForTesting(app_.path());

        // The main frame is registered before initComm, so the bridge already knows the window,
        // price table and text it is to use.
        CVodavoZeverWnd::SetMainFrame({mainWindow_.handle(), &prices_, &reloginText_});
        ASSERT_TRUE(VodavoZeverWnd()->initComm());
        VodavoZeverWnd()->startComm();
        kxl::ErrorInfo error;
        // The login waits for its reply, so a failure stops the setup here with the error text
        // instead of surfacing later in a test.
        const auto reply = VodavoZeverWnd()->request(
            Message("login/Login", {{"loginId", "tr01"}, {"password", "Pw&s3cret=+x"}}), &error,
            false, false);
        ASSERT_TRUE(reply) << error.toString();
        CAccountInfo account;
        account.loginId = "tr01";
        account.password = "Pw&s3cret=+x";
        // The login above is sent directly as a message, so the account is handed to the login
        // manager separately.
        LoginInfoManager()->SetAccountInfo(account);
    }

    void TearDown() override {
        // The managers go before the bridge, and the main frame is cleared last, while the members
        // it points to still exist.
        DestroyMasterManager();
        DestroyLoginInfoManager();
        CVodavoZeverWnd::DestroyVodavoZeverWnd();
        CVodavoZeverWnd::SetMainFrame({});
    }

    // Messages posted to the main window so far, after the queue has been run.
    std::vector<std::pair<uint32_t, platform::WParam>> Posted() {
        // The condition is never true, so the queue is pumped for the whole time limit and
        // messages posted late in it are still recorded.
        kxtest::PumpUntil([] { return false; }, 50);
        return posted_;
    }

    kxtest::TempDir app_;
    std::unique_ptr<kxtest::PeerProcess> broker_;
    platform::QtMessagePump pump_;
    // Declared before mainWindow_, whose handler writes to it; members are destroyed in reverse
    // order, so the list outlives the window.
    std::vector<std::pair<uint32_t, platform::WParam>> posted_;
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        posted_.emplace_back(m.message, m.wParam);
        return platform::MessageResult(0);
    }};
    CPriceInfoTable prices_;
    std::string reloginText_;
};

}  // namespace masterdatatest
