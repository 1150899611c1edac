#pragma once
// An information screen (account, funds and market screens) against the simulated broker: an
// install folder with the shipped data files and pictures, the bridge logged in as "tr01" with
// the business date and the product master loaded, and the screen made in a stand-in frame as the
// framework makes it. Message boxes are answered by a script and recorded; the screens the form
// asks the main frame to open are recorded with the LINK_CURRENCY_INFO and LINK_POSITION_INFO items
// the link store held while the open call ran (taken, as the opened screen takes them). Header
// only; the test program links kx-test-support-biz and the screen's objects. UI thread only.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"

namespace kxtest {

// The body of a recorded gateway request line.
inline QJsonObject RequestBody(const std::string& line) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object()["body"].toObject();
}

// A screen the form asked the main frame to open.
struct OpenedScreen {
    std::string screenNo;
    std::string parameter;
    bool currencyItem = false;  // LINK_CURRENCY_INFO held a record during the call
    std::string pair;           // its first text
    // The contract ids of the LINK_POSITION_INFO block held during the call, in its order.
    std::vector<std::string> positions;
    std::string relayOrderId;  // LINK_RELAYORDERID during the call
};

class ScreenOnBrokerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        // The theme manager reads its tables and pictures from the folder of the first test that
        // asks for it and keeps them for the process: made from the built install, which outlives
        // every test's own folder, the buttons have their pictures in every test.
        platform::SetAppPathForTesting(KX_DIST_DIR);
        ThemeManager();
        broker_ = std::make_unique<SimBrokerInstall>(
            app_,
            std::vector<std::string>{"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat",
                                     "SoundInfo.ini", "gwmessagedef.txt", "SystemErrors.txt",
                                     "FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat", "Menu.dat"});
        ASSERT_EQ("", broker_->error());
        // The shipped pictures (buttons, flags), as the program's install has them.
        ASSERT_TRUE(broker_->InstallPictures());
        platform::SetAppPathForTesting(app_.path());
        ASSERT_NO_FATAL_FAILURE(StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
        ASSERT_NO_FATAL_FAILURE(LogIn());
        ASSERT_TRUE(MasterManager()->RequestGetCurrentFrontDate(false));
        ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
    }

    void TearDown() override {
        Close();
        EndBrokerSession();
    }

    // Makes the form in the stand-in frame and runs its first update, as the framework does.
    template <typename Form>
    Form* Open() {
        auto* form = new Form();
        form_.reset(form);
        EXPECT_TRUE(form->CreateForm(&frame_));
        form->OnInitialUpdate();
        form->OnOpenScreenAfter();
        return form;
    }
    void Close() {
        if (form_) {
            form_->OnDestroy();
            form_.reset();
        }
    }

    // Recorded gateway requests of a path, as their bodies.
    std::vector<QJsonObject> Bodies(const std::string& path) const {
        std::vector<QJsonObject> bodies;
        for (const std::string& line : broker_->Requests(path))
            bodies.push_back(RequestBody(line));
        return bodies;
    }
    size_t Count(const std::string& path) const { return broker_->Requests(path).size(); }
    bool WaitForRequests(const std::string& path, size_t count, int deadlineMs = 15000) {
        return PumpUntil([&] { return Count(path) >= count; }, deadlineMs);
    }
    // Lets the event loop run for a while (replies that should not come, repaints).
    static void Settle(int ms = 300) {
        PumpUntil([] { return false; }, ms);
    }
    // Merges a gateway script (testing/peers/gateway_server.py) into the broker's.
    void Script(const std::string& json) {
        std::string failure;
        ASSERT_NE("", broker_->Admin("script", json, &failure)) << failure;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& shown : boxes_.shown())
            texts.push_back(shown.request.text);
        return texts;
    }
    // The broker's business date ("YYYYMMDD").
    std::string FrontDate() const { return MasterManager()->GetCurrentFrontDate(); }

    TempDir app_;
    std::unique_ptr<SimBrokerInstall> broker_;
    platform::QtMessagePump pump_;
    std::vector<OpenedScreen> opened_;
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        if (m.message == kOpenScreenMessage) {
            OpenedScreen shown;
            shown.screenNo = reinterpret_cast<const char*>(m.wParam);
            shown.parameter = reinterpret_cast<const char*>(m.lParam);
            void* item = nullptr;
            DataLinkManager()->GetLinkDataItemPtr("LINK_CURRENCY_INFO", item);
            if (item) {
                shown.currencyItem = true;
                shown.pair = static_cast<CLinkCurrencyInfo*>(item)->firstText;
            }
            void* block = nullptr;
            DataLinkManager()->GetLinkDataItemPtr("LINK_POSITION_INFO", block);
            if (block) {
                for (const auto& position : static_cast<CLinkPositionInfo*>(block)->positions)
                    shown.positions.push_back(position->cContractId);
            }
            if (openedScreensTakeRelayOrderId_) {
                DataLinkManager()->GetLinkDataItem("LINK_RELAYORDERID", shown.relayOrderId);
            }
            opened_.push_back(shown);
        }
        return platform::MessageResult(0);
    }};
    // False: the screens opened leave LINK_RELAYORDERID unread, as a relay list that was open
    // already does.
    bool openedScreensTakeRelayOrderId_ = true;
    CPriceInfoTable prices_;
    std::string reloginText_;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
    QWidget frame_;
    std::unique_ptr<CKXFormView> form_;
};

}  // namespace kxtest
