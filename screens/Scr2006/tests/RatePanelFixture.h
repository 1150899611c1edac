#pragma once
// The quick-order rate panel against the simulated broker (testing/peers/sim_broker.py): an
// install folder with the shipped data files, the bridge logged in as "tr01", the product list
// and the order and position lists loaded as at start-up, the push channel subscribed to the
// order and execution notices (which the broker sends as it fills, cancels or is told to), a
// main window that records the screens the panel opens, and a host window (the panel's frame)
// that records the dialog screens. Message boxes go through a scripted runner. Each test ends
// with the panel, the managers and the bridge destroyed.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CPositionForm.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/popup/COrderContractDlg.h"
#include "KXBizManager/popup/OrderMsgPopup.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "QuickRateButton.h"
#include "Scr2006Form.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/DirectClick.h"
#include "kxtest/Messages.h"
#include "kxtest/PythonRunner.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/MappedMessage.h"

namespace ratepaneltest {

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

class RatePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        // The theme manager reads its tables and pictures from the folder of the first test that
        // asks for it and keeps them for the whole process; made from the install folder, which
        // outlives every test's own folder, the pictures are there for each test of the program.
        platform::SetAppPathForTesting(KX_DIST_DIR);
        ThemeManager();
        broker_ = std::make_unique<kxtest::SimBrokerInstall>(
            app_, std::vector<std::string>{"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat",
                                           "SoundInfo.ini", "gwmessagedef.txt", "SystemErrors.txt",
                                           "ColorInfo.dat", "FontInfo.dat", "ImageInfo.dat"});
        ASSERT_EQ("", broker_->error());
        std::ofstream(app_.file("Config/System.ini"), std::ios::app)
            << "[REQUEST_DELAY]\nPOSITIONINFO_DELAY=300\nORDERINFO_DELAY=300\n";
        platform::SetAppPathForTesting(app_.path());
        ASSERT_NO_FATAL_FAILURE(
            kxtest::StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
        ASSERT_NO_FATAL_FAILURE(kxtest::LogIn());
        LoginInfoManager()->RequestAccountInfo(false, true);
        ASSERT_TRUE(MasterManager()->RequestGetCurrentFrontDate(false));
        ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
        LoadLists();
        // A notice the broker sends before the push channel has subscribed reaches nobody.
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] {
                return PushSubscribed({"order", "execution"});
            },
            10000));
        host_.resize(300, 400);
    }

    void TearDown() override {
        panel_.reset();
        DeleteOrderMsgDlg();
        kxtest::EndBrokerSession();
        Scr2006Form::SetOrderNoticeWaitMs(30000);
    }

    // The order and position lists as the start-up load leaves them.
    void LoadLists() {
        OrderInfoManager()->RequestOrderInfo(false, "0");
        PositionManager()->RequestPositionInfo(false, "0");
        PositionManager()->RequestExecutionHistoryData(false, "0");
    }

    // Opens the panel on the pair as the framework does: create, initial update, screen data.
    // The panel's window is a child of parent (the host window when null).
    Scr2006Form& Open(const std::string& pair, bool showPositions = true,
                      QWidget* parent = nullptr) {
        panel_ = std::make_unique<Scr2006Form>();
        EXPECT_TRUE(panel_->CreateForm(parent ? parent : &host_));
        panel_->OnInitialUpdate();
        const std::string ini = app_.file("screen.ini");
        std::ofstream(ini) << "[DATA]\nCURRENCY=" << pair << "\nPOS=" << (showPositions ? 1 : 0)
                           << "\nFontIdx=2\n";
        panel_->LoadScreenData(ini, "DATA");
        EXPECT_TRUE(kxtest::PumpUntil([&] { return !panel_->GetBid().empty(); }, 10000))
            << "no price for " << pair;
        return *panel_;
    }

    // A market order placed directly at the broker, and the lists reloaded.
    void Place(const std::string& pair, const std::string& side, int32_t lots) {
        const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(pair);
        ASSERT_NE(nullptr, master);
        kxl::ErrorInfo error;
        const MessagePtr reply = VodavoZeverWnd()->request(
            kxtest::RequestMessage(
                "order/neworder/NewOrderSingle",
                {{"productId", master->productId},
                 {"buySellType", side},
                 {"orderType", "2"},
                 {"orderAmount", std::to_string(lots * master->tradeUnitValue)}}),
            &error, false, false);
        ASSERT_TRUE(reply) << error.toString();
        PositionManager()->RequestPositionInfo(false, "0");
    }

    // The recorded gateway requests of a path.
    std::vector<std::string> Requests(const std::string& path) const {
        return broker_->Requests(path);
    }
    bool WaitRequests(const std::string& path, std::size_t count, int deadlineMs = 10000) {
        return kxtest::PumpUntil([&] { return Requests(path).size() >= count; }, deadlineMs);
    }
    std::string Admin(const std::string& command, const std::string& json) {
        std::string failure;
        const std::string answer = broker_->Admin(command, json, &failure);
        EXPECT_EQ("", failure);
        return answer;
    }
    // The same for a body too long for a command line: the JSON goes through standard input.
    void AdminLarge(const std::string& command, const std::string& json) {
        const kxtest::PythonResult result = kxtest::runPython(
            {"-c",
             "import ssl,sys,urllib.request\n"
             "ctx=ssl.create_default_context(cafile=sys.argv[1])\n"
             "r=urllib.request.urlopen(urllib.request.Request(sys.argv[2],"
             "data=sys.stdin.read().encode(),method='POST'),context=ctx,timeout=20)\n"
             "print(r.read().decode())\n",
             app_.file("ca.pem"),
             "https://localhost:" + std::to_string(broker_->port()) + "/admin/" + command},
            json);
        EXPECT_EQ(0, result.exitCode) << result.errors;
    }
    // True once the push channel has sent subscriptions naming every topic.
    bool PushSubscribed(std::initializer_list<std::string> topics) const {
        return broker_->PushSubscribed(topics);
    }
    // A notice the broker pushes to the test account: the event name ("order", "execution"),
    // the notificationType and the body's fields as a JSON object.
    void Notify(const std::string& name, const std::string& kind, const std::string& body) {
        Admin("notify", R"({"loginId": "tr01", "name": ")" + name + R"(", "notificationType": ")" +
                            kind + R"(", "body": )" + body + "}");
    }
    // A press and release of the left button in the middle of the widget, as a person clicks.
    static void Click(QWidget* widget) {
        ASSERT_NE(nullptr, widget);
        kxtest::SendClick(widget);
    }
    // The form's control with the id, or null.
    static QWidget* Control(QWidget* form, int32_t id) {
        for (QWidget* child : form->findChildren<QWidget*>()) {
            if (platform::ui::ControlIdOf(child) == id)
                return child;
        }
        return nullptr;
    }
    // The rows of the order-message pop-up's grid that hold a message (none: no pop-up).
    static std::vector<std::string> OrderMessages() {
        std::vector<std::string> rows;
        COrderContractDlg* popup = OrderContractDlg();
        if (!popup)
            return rows;
        CKXGrid* grid = popup->GetGrid();
        for (int r = 0; r < grid->GetBodyRows(); ++r) {
            if (std::string message = grid->GetCellValue(r, 1); !message.empty())
                rows.push_back(message);
        }
        return rows;
    }

    // Runs the queue for a while (no condition to wait for: checks that nothing happens).
    void Settle(int ms = 300) {
        kxtest::PumpUntil([] { return false; }, ms);
    }

    std::vector<std::string> dialogs_;  // dialog screens the panel asked its host for
    std::vector<std::pair<uint32_t, std::string>> screens_;  // screens asked of the main window
    std::function<void()> onOpenScreen_;  // what the main window does while a screen opens
    std::function<void()> onOpenDialog_;  // what the host does while a dialog screen opens
    kxtest::TempDir app_;
    std::unique_ptr<kxtest::SimBrokerInstall> broker_;
    platform::QtMessagePump pump_;
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        if (m.message == kOpenScreenMessage || m.message == kActiveScreenMessage) {
            screens_.emplace_back(m.message, reinterpret_cast<const char*>(m.wParam));
            if (onOpenScreen_)
                onOpenScreen_();
        }
        return platform::MessageResult(0);
    }};
    QWidget host_;
    platform::ui::MessageWindowBinding hostBinding_{
        &host_, [this](platform::Message& m) {
            if (m.message == kOpenDialogMessage) {
                const auto* info = reinterpret_cast<const KXOpenDialogInfo*>(m.lParam);
                dialogs_.push_back(info->screenNo);
                if (onOpenDialog_)
                    onOpenDialog_();
            }
            return platform::MessageResult(1);
        }};
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner scopedBoxes_{boxes_};
    CPriceInfoTable prices_;
    std::string reloginText_;
    std::unique_ptr<Scr2006Form> panel_;
};

}  // namespace ratepaneltest
