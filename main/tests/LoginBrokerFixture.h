#pragma once
// An install folder pointing at the simulated broker on 127.0.0.1 with the communication stack
// started but nobody logged in, a main window that records what it is posted, and a modal
// runner that records every message box and hands other dialogs to the test.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDialog>
#include <QLabel>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KXBizManager/CLoginInfoManager.h"
#include "KXBizManager/CMasterManager.h"
#include "KXBizManager/COrderInfoManager.h"
#include "KXBizManager/CPositionManager.h"
#include "KXCommonLib/CKXMsgDlg.h"
#include "KXCommonLib/CVodavoZeverWnd.h"
#include "kxtest/PeerProcess.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Dialog.h"

namespace logintest {

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Message boxes are recorded (their text) and answered with the next scripted answer (OK when
// none is left); every other dialog goes to the next dialog step (Cancel when none is left).
class RecordingRunner final : public platform::ui::ModalRunner {
public:
    using DialogStep = std::function<int32_t(QDialog&)>;
    std::vector<std::string> boxes;
    std::vector<std::string> cancelCaptions;
    std::deque<int32_t> boxAnswers;
    std::deque<DialogStep> dialogSteps;

    int32_t run(QDialog& dialog) override {
        if (auto* box = dynamic_cast<CKXMsgDlg*>(&dialog)) {
            boxes.push_back(box->textStatic()->text().toStdString());
            cancelCaptions.push_back(box->cancelButton() ? box->cancelButton()->text().toStdString()
                                                         : "");
            const int32_t answer = boxAnswers.empty() ? 1 : boxAnswers.front();
            if (!boxAnswers.empty())
                boxAnswers.pop_front();
            return answer;
        }
        if (dialogSteps.empty())
            return platform::ui::kIdCancelButton;
        DialogStep step = std::move(dialogSteps.front());
        dialogSteps.pop_front();
        return step(dialog);
    }
};

class LoginBrokerTest : public ::testing::Test {
protected:
    virtual std::string GatewayScript() const { return "{}"; }

    void SetUp() override {
        kxtest::TestApp();
        ASSERT_TRUE(kxtest::MakeTestCertificates(app_.path()));
        for (const char* folder : {"Config", "Data", "User", "log"})
            ASSERT_EQ(0, ::mkdir(app_.file(folder).c_str(), 0700));
        for (const char* name : {"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat",
                                 "SoundInfo.ini", "gwmessagedef.txt", "SystemErrors.txt",
                                 "FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat"})
            WriteFile(app_.file(std::string("Data/") + name),
                      kxtest::ReadFile(std::string(KX_RESOURCES_DIR) + "/Data/" + name));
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
        ASSERT_NE(0, broker_->port());
        const std::string ports = kxtest::ReadFile(app_.file("ports.txt"));
        const auto at = ports.find("push ");
        ASSERT_NE(std::string::npos, at);
        const int pushPort = std::atoi(ports.c_str() + at + 5);
        WriteSystemIni(broker_->port(), pushPort);
        platform::SetAppPathForTesting(app_.path());

        CVodavoZeverWnd::SetMainFrame({mainWindow_.handle(), &prices_, &reloginText_});
        ASSERT_TRUE(VodavoZeverWnd()->initComm());
        VodavoZeverWnd()->startComm();
    }

    void WriteSystemIni(int gatewayPort, int pushPort) {
        WriteFile(
            app_.file("Config/System.ini"),
            "[SYSENV]\nTYPE=1\n[SERVER]\nTestGatewayHost=localhost:" + std::to_string(gatewayPort) +
                "\nTestPushHost=localhost:" + std::to_string(pushPort) +
                "\nProductionMaintenanceHost=localhost:" + std::to_string(gatewayPort) +
                "\n[INIT_ERRMSG]\n01=データの取得に失敗しました。\n");
    }

    void TearDown() override {
        DestroyPositionManager();
        DestroyOrderInfoManager();
        DestroyMasterManager();
        DestroyLoginInfoManager();
        CVodavoZeverWnd::DestroyVodavoZeverWnd();
        CVodavoZeverWnd::SetMainFrame({});
    }

    // The message table's text of a code.
    std::string Text(const char* code) { return MasterManager()->GetErrorMessage(code); }

    // The gateway requests of a path the broker received, as their recorded JSON lines.
    std::vector<std::string> Requests(const std::string& path) {
        std::vector<std::string> lines;
        std::ifstream in(app_.file("gateway.jsonl"));
        for (std::string line; std::getline(in, line);)
            if (line.find("\"type\": \"" + path + "\"") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    // The request types in the order the broker received them.
    std::vector<std::string> RequestTypes() {
        std::vector<std::string> types;
        std::ifstream in(app_.file("gateway.jsonl"));
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find("\"type\": \"");
            if (at == std::string::npos)
                continue;
            const auto start = at + 9;
            types.push_back(line.substr(start, line.find('"', start) - start));
        }
        return types;
    }

    kxtest::TempDir app_;
    std::unique_ptr<kxtest::PeerProcess> broker_;
    platform::QtMessagePump pump_;
    std::vector<std::pair<uint32_t, platform::WParam>> posted_;
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        posted_.emplace_back(m.message, m.wParam);
        return platform::MessageResult(0);
    }};
    CPriceInfoTable prices_;
    std::string reloginText_;
    RecordingRunner runner_;
    platform::ui::ScopedModalRunner scopedRunner_{runner_};
};

}  // namespace logintest
