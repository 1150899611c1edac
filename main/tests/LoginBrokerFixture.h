#pragma once
// An install folder pointing at the simulated broker on 127.0.0.1 with the communication stack
// started but nobody logged in, a main window that records what it is posted, and a modal
// runner that records every message box and hands other dialogs to the test.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/msgbox/CKXMsgDlg.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Dialog.h"
#include "tradeagent-api/MappedMessage.h"

namespace logintest {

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
        broker_ = std::make_unique<kxtest::SimBrokerInstall>(
            app_,
            std::vector<std::string>{"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat",
                                     "SoundInfo.ini", "gwmessagedef.txt", "SystemErrors.txt",
                                     "FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat"},
            GatewayScript());
        ASSERT_EQ("", broker_->error());
        platform::SetAppPathForTesting(app_.path());

        ASSERT_NO_FATAL_FAILURE(
            kxtest::StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
    }

    void TearDown() override { kxtest::EndBrokerSession(); }

    // The message table's text of a code.
    std::string Text(const char* code) { return MasterManager()->GetErrorMessage(code); }

    // The gateway requests of a path the broker received, as their recorded JSON lines.
    std::vector<std::string> Requests(const std::string& path) { return broker_->Requests(path); }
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
    std::unique_ptr<kxtest::SimBrokerInstall> broker_;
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
