#pragma once
// The working-order list against the simulated broker: the demo customer's starting portfolio
// played at the broker (working single, If-Done, OCO and If-Done-OCO orders, a trailing stop and
// a stop-limit order), the bridge logged in as that customer, the product list and the order list
// loaded as at start-up, the push channel subscribed to the order and execution notices, and the
// list opened in a frame that runs the dialog screens it opens (the built libraries).

#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3003Form.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/DialogScreens.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"

namespace workingordertest {

inline constexpr const char* kDemoLogin = "zq100001";
inline constexpr const char* kDemoPassword = "Zentiq2024";

class WorkingOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        // The theme and menu managers are the process's: made from the install folder, which
        // outlives every test's own folder, their pictures and menu file stay readable.
        platform::SetAppPathForTesting(KX_DIST_DIR);
        ThemeManager();
        MenuManager();
        broker_ = std::make_unique<kxtest::SimBrokerInstall>(
            app_,
            std::vector<std::string>{"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat",
                                     "SoundInfo.ini", "gwmessagedef.txt", "SystemErrors.txt",
                                     "ColorInfo.dat", "FontInfo.dat", "ImageInfo.dat", "Menu.dat"});
        ASSERT_EQ("", broker_->error());
        std::ofstream(app_.file("Config/System.ini"), std::ios::app)
            << "[REQUEST_DELAY]\nORDERINFO_DELAY=300\nPOSITIONINFO_DELAY=300\n";
        Admin("portfolio", "{}");
        platform::SetAppPathForTesting(app_.path());
        ASSERT_TRUE(kxtest::UseBuiltScreens(app_.path()));
        // The pictures (the grid's buttons among them) are read from the install's Image folder.
        std::error_code ignored;
        std::filesystem::create_directory_symlink(std::string(KX_DIST_DIR) + "/Image",
                                                  app_.file("Image"), ignored);
        ASSERT_NO_FATAL_FAILURE(
            kxtest::StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
        ASSERT_NO_FATAL_FAILURE(kxtest::LogIn(kDemoLogin, kDemoPassword));
        LoginInfoManager()->RequestAccountInfo(false, true);
        ASSERT_TRUE(MasterManager()->RequestGetCurrentFrontDate(false));
        ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
        OrderInfoManager()->RequestOrderInfo(false, "0");
        ASSERT_TRUE(kxtest::PumpUntil([&] { return PushSubscribed(); }, 10000));
        frame_.resize(1180, 420);
    }

    void TearDown() override {
        Close();
        kxtest::EndBrokerSession();
    }

    // Opens the list as the framework does: create, first update, the screen data.
    Scr3003Form& Open() {
        form_ = std::make_unique<Scr3003Form>();
        EXPECT_TRUE(form_->CreateForm(&frame_));
        form_->OnInitialUpdate();
        const std::string ini = app_.file("screen.ini");
        std::ofstream(ini) << "[DATA]\nCURRENCY=USD/JPY\nORDERNO=1000000014\n";
        form_->LoadScreenData(ini, "DATA");
        form_->OnOpenScreenAfter();
        return *form_;
    }
    void Close() {
        if (form_) {
            form_->OnDestroy();
            form_.reset();
        }
    }
    void Show() {
        frame_.resize(form_->size());
        frame_.show();
        frame_.activateWindow();
        kxtest::PumpUntil([&] { return frame_.isVisible() && frame_.isActiveWindow(); }, 2000);
    }

    std::string Admin(const std::string& command, const std::string& json) {
        std::string failure;
        const std::string answer = broker_->Admin(command, json, &failure);
        EXPECT_EQ("", failure) << command;
        return answer;
    }
    // True once the push channel has subscribed to the order and execution notices.
    bool PushSubscribed() const {
        std::ifstream in(app_.file("push.jsonl"));
        std::string frames;
        for (std::string line; std::getline(in, line);) {
            if (line.find("subscribe") != std::string::npos)
                frames += line;
        }
        return frames.find("order") != std::string::npos &&
               frames.find("execution") != std::string::npos;
    }
    // The order numbers of the grid's records, top down ("" for an empty record).
    std::vector<std::string> ShownOrders() const {
        std::vector<std::string> ids;
        CKXGrid& grid = *form_->Grid();
        const int rows = grid.GetBodyRows();
        for (int r = 0; r + 1 < rows; r += 2) {
            const std::string id = grid.GetCellValue(static_cast<uint32_t>(r), 17);
            if (id.empty())
                break;
            ids.push_back(id);
        }
        return ids;
    }
    // The grid row of the order's first sub-row; -1 when it is not shown.
    int RowOf(const std::string& id) const {
        const std::vector<std::string> ids = ShownOrders();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == id)
                return static_cast<int>(i * 2);
        }
        return -1;
    }
    // How many rows the cell's covering range spans (1 when not covered).
    int SpanOf(int row, int col) const {
        platform::grid::GridRange range;
        if (form_->Grid()->GetCoveredCells(static_cast<uint32_t>(row), static_cast<uint32_t>(col),
                                           range) == nullptr)
            return 1;
        return range.bottom - range.top + 1;
    }
    std::string Cell(int row, int col) const {
        return form_->Grid()->GetCellValue(static_cast<uint32_t>(row), static_cast<uint32_t>(col));
    }

    kxtest::TempDir app_;
    std::unique_ptr<kxtest::SimBrokerInstall> broker_;
    platform::QtMessagePump pump_;
    platform::MessageWindow mainWindow_{
        [](platform::Message&) { return platform::MessageResult(0); }};
    CPriceInfoTable prices_;
    std::string reloginText_;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
    kxtest::DialogScreenFrame frame_;
    std::unique_ptr<Scr3003Form> form_;
};

}  // namespace workingordertest
