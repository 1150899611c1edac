// The main frame and its rate server: made and registered by the post-start-up setup, asked
// for its items and the rate sheet by a grid's link request, rebuilt on a currency-list change
// and gone with the frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "MainFrameTestSupport.h"
#include "dde/CKXDDEServer.h"
#include "frame/ShellMessages.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/TempDir.h"
#include "platform/core/MessageWindow.h"
#include "platform/dde/DdeServer.h"
#include "ratesheet/CRateSheet.h"

namespace {

class DdeFrameTest : public shelltest::FrameFixture {
protected:
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        FrameFixture::SetUp();
        LoginInfoManager()->GetAccountInfo()->loginId = "tester";
        // The master manager first: the fake then stands for its products.
        MasterManager();
        master_ = std::make_unique<kxtest::FakeMasterData>();
        master_->Add("USD/JPY", 3, 10000);
    }
    void TearDown() override {
        CRateSheet::SetOpener({});
        FrameFixture::TearDown();
        master_.reset();
    }

    kxtest::TempDir runtime_;
    std::unique_ptr<kxtest::FakeMasterData> master_;
};

TEST_F(DdeFrameTest, FrameRunsTheRateServerAndTheLinkRequestWritesTheSheet) {
    EXPECT_EQ(frame->GetDdeServer(), nullptr);
    frame->OnPostStartupSetup();
    CKXDDEServer* server = frame->GetDdeServer();
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->IsRegistered()) << server->GetLastError();
    const std::string socket = platform::dde::DdeSocketPath(CKXDDEServer::kService, nullptr);
    EXPECT_TRUE(std::filesystem::exists(socket));

    // A currency-list change before any item exists changes nothing.
    platform::SendWindowMessage(frame->handle(), kCurrencyListChangeMessage, 0, 0);
    EXPECT_EQ(server->GetPriceLoadCount(), 0);

    std::vector<std::string> opened;
    CRateSheet::SetOpener([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    platform::SendWindowMessage(frame->handle(), kDdeLinkRequestMessage, 0, 0);
    EXPECT_TRUE(server->IsItemsBuilt());
    EXPECT_TRUE(server->HasItem("USD/JPY.bidPrice"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(opened[0]));
    std::filesystem::remove(opened[0]);

    // With the items built, a currency-list change rebuilds them and loads the prices again.
    master_->Add("EUR/JPY", 3, 10000);
    platform::SendWindowMessage(frame->handle(), kCurrencyListChangeMessage, 0, 0);
    EXPECT_EQ(server->GetPriceLoadCount(), 1);
    EXPECT_TRUE(server->HasItem("EUR/JPY.bidPrice"));

    frame.reset();
    EXPECT_FALSE(std::filesystem::exists(socket)) << "the service ends with the frame";
}

}  // namespace
