#pragma once
// The order entry screen against the simulated broker: an install folder with the shipped data
// files, the bridge logged in as "tr01" with the product master loaded, and the screen made in a
// stand-in frame that records the dialog screens the screen opens and the screens it activates.
// Message boxes are answered by a script and recorded.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "COneOrderDlg.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "Scr2001Form.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "tradeagent-api/MappedMessage.h"

namespace ordertest {

// The body of a recorded request line.
inline QJsonObject Body(const std::string& line) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object()["body"].toObject();
}

// "name=value" of the body's non-empty text fields (the record lists every field of the
// message definition), sorted by name, lists left out.
inline std::string Fields(const QJsonObject& body) {
    std::string out;
    for (const QString& key : body.keys()) {
        if (!body[key].isString() || body[key].toString().isEmpty())
            continue;
        out +=
            (out.empty() ? "" : " ") + key.toStdString() + "=" + body[key].toString().toStdString();
    }
    return out;
}

// A price with three decimals.
inline std::string Fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The frame the screen lives in: it answers the open-dialog message by recording the screen,
// and lets the test read what the dialog would read while it opens.
class StandInFrame : public QWidget {
public:
    StandInFrame() { resize(700, 500); }
    std::vector<std::string> dialogs;
    std::function<void(const std::string& screenNo)> onOpen;
    platform::ui::MessageWindowBinding binding{
        this, [this](platform::Message& m) {
            if (m.message == kOpenDialogMessage) {
                const auto* info = reinterpret_cast<KXOpenDialogInfo*>(m.lParam);
                dialogs.push_back(info->screenNo);
                if (onOpen)
                    onOpen(info->screenNo);
            }
            return platform::MessageResult(0);
        }};
};

class OrderEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        // The process's menu and theme managers keep the files of the install they were first
        // made in (the screen asks the menu manager for its tabs' captions, and the theme manager
        // reads the buttons' pictures at each theme change): made from the built install, which
        // outlives every test's own folder, they still read them in a later test.
        platform::SetAppPathForTesting(KX_DIST_DIR);
        MenuManager();
        ThemeManager();
        broker_ = std::make_unique<kxtest::SimBrokerInstall>(
            app_,
            std::vector<std::string>{"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat",
                                     "SoundInfo.ini", "gwmessagedef.txt", "SystemErrors.txt",
                                     "FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat", "Menu.dat"});
        ASSERT_EQ("", broker_->error());
        ASSERT_TRUE(broker_->InstallPictures());
        platform::SetAppPathForTesting(app_.path());
        ASSERT_NO_FATAL_FAILURE(
            kxtest::StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
        ASSERT_NO_FATAL_FAILURE(kxtest::LogIn());
        ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
        // The program starts with no pair handed on between screens: a pair an earlier test's
        // screen handed on, which no screen took, is taken here so the form opens on its own.
        std::string handedOnPair;
        DataLinkManager()->GetLinkDataItem("LINK_CURRENCY", handedOnPair);
        LoginInfoManager()->SetOrderConfirmNotUse(true);
        LoginInfoManager()->SetOrderAcceptNotUse(false);
        LoginInfoManager()->SetOrderLeaveNotUse(true);
        LoginInfoManager()->SetMassOrderUse(true, 99999);
    }

    void TearDown() override {
        CloseScreen();
        kxtest::EndBrokerSession();
    }

    // Opens the screen on a tab as the framework does, in the stand-in frame or in the frame
    // given.
    void OpenScreen(int32_t tab = Scr2001Form::kTabSingle, QWidget* frame = nullptr) {
        form_ = new Scr2001Form();
        ASSERT_TRUE(form_->Create(frame ? frame : &frame_));
        form_->OnInitialUpdate();
        form_->LoadScreenData(app_.path() + "/screen.ini", "DATA");
        form_->OnScreenTabChange(tab);
        form_->OnOpenScreenAfter();
    }
    void CloseScreen() {
        if (form_) {
            form_->OnDestroy();
            delete form_;
            form_ = nullptr;
        }
    }
    COneOrderDlg& Single() { return *static_cast<COneOrderDlg*>(form_->Form(0)); }
    // Clicks a radio button as the user would (nothing when it is disabled).
    static void Click(CKXRadioButton* button) { COrderFormBase::Click(button); }
    // Waits until the screen knows the product's prices.
    bool WaitForPrices() {
        return kxtest::PumpUntil([&] { return !form_->Bid().empty(); }, 10000);
    }
    size_t Count(const std::string& path) const { return broker_->Requests(path).size(); }
    bool WaitForRequests(const std::string& path, size_t count) {
        return kxtest::PumpUntil([&] { return Count(path) >= count; }, 15000);
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& shown : boxes_.shown())
            texts.push_back(shown.request.text);
        return texts;
    }
    // Copies of the position manager's positions handed over to the next screen opened
    // (LINK_POSITION_INFO), as the position list hands them; the list stays until the test ends.
    const CLinkPositionInfo& HandOverPositions() {
        handed_.ClearAll();
        for (const CPositionData* position : PositionManager()->Positions()) {
            auto copy = std::make_unique<CPositionData>();
            copy->DataCopy(*position);
            handed_.positions.push_back(std::move(copy));
        }
        DataLinkManager()->SetLinkDataItemPtr(0, "LINK_POSITION_INFO", &handed_, 1, 0);
        return handed_;
    }
    std::string State() const { return broker_->Admin("state", "{\"loginId\":\"tr01\"}"); }

    kxtest::TempDir app_;
    std::unique_ptr<kxtest::SimBrokerInstall> broker_;
    platform::QtMessagePump pump_;
    std::vector<std::pair<uint32_t, std::string>> mainMessages_;
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        if (m.message == kActiveScreenMessage)
            mainMessages_.emplace_back(m.message, reinterpret_cast<const char*>(m.wParam));
        return platform::MessageResult(0);
    }};
    CPriceInfoTable prices_;
    std::string reloginText_;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
    StandInFrame frame_;
    Scr2001Form* form_ = nullptr;
    CLinkPositionInfo handed_;
};

}  // namespace ordertest
