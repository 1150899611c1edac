// History loads of the chart screen against the simulated broker's chart files: the agent stack
// made as the program makes it, with the chart service on the broker's history base.

#include <gtest/gtest.h>

#include <QTest>

#include "ChartEngineEx/series/CTimeDataCell.h"
#include "Scr3002Form.h"
#include "kxtest/QtLoop.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "tradeagent-api/SimplePropertySet.h"
#include "tradeagent-api/VodavoZeverConfig.h"
#include "varenda-tradeagent/AgentStack.h"

using namespace std::chrono_literals;

namespace {

class ChartScreenOnBroker : public ::testing::Test {
protected:
    ChartScreenOnBroker()
        : broker_(app_, {"ChartProduct.ini", "ColorInfo.dat", "FontInfo.dat", "ImageInfo.dat",
                         "CodeInfo.dat", "ErrorMessage.dat", "DDEItemInfo.dat"}) {
        kxtest::TestApp();
        platform::SetAppPathForTesting(app_.path());
    }
    void SetUp() override {
        ASSERT_EQ("", broker_.error());
        kxl::AgentStackSettings settings;
        kxl::RefCountedPtr<kxl::VodavoZeverConfig> agent(new kxl::VodavoZeverConfig());
        agent->setProperty("messagedef-file",
                           std::string(KX_RESOURCES_DIR) + "/Data/gwmessagedef.txt");
        settings.agentConfig = agent;
        kxl::RefCountedPtr<kxl::SimplePropertySet> chart(new kxl::SimplePropertySet());
        chart->setProperty("chart_request_base_url",
                           "https://localhost:" + std::to_string(broker_.port()) + "/hist");
        chart->setProperty("cacert-file", app_.file("Data/g-cacert.pem"));
        chart->setProperty("chart_real_server", "localhost");
        chart->setProperty("chart_real_port", std::to_string(broker_.feedPort()));
        chart->setProperty("chart_request_timeout", "20");
        settings.chartProperties = kxl::RefCountedPtr<kxl::PropertySet>(chart.get());
        settings.poolSize = 4;
        kxl::ErrorInfo error;
        stack_ = kxl::AgentStack::start(settings, &error);
        ASSERT_NE(nullptr, stack_) << error.toString();
        host_.resize(900, 600);
        ASSERT_TRUE(form_->CreateForm(&host_));
        form_->OnInitialUpdate();
        host_.show();
    }
    void TearDown() override {
        delete form_;
        form_ = nullptr;
        stack_.reset();
    }
    bool Load(int32_t data) {
        form_->SetChartData(data);
        return loop_.runUntil([&] { return !form_->IsLoading(); }, 30s);
    }

    kxtest::QtLoop loop_;
    kxtest::TempDir app_;
    kxtest::SimBrokerInstall broker_;
    std::unique_ptr<kxl::AgentStack> stack_;
    QWidget host_;
    Scr3002Form* form_ = new Scr3002Form;
};

// One-minute charts come in pages "4" to "1"; the bars of page "4", the oldest, end at the
// highest indexes, so the time axis runs oldest to newest without a step back.
TEST_F(ChartScreenOnBroker, OneMinuteChartJoinsFourPages) {
    ASSERT_TRUE(Load(1));
    EXPECT_EQ((std::vector<std::string>{"4", "3", "2", "1"}), form_->SentPages());
    ASSERT_GT(form_->HeldBars(), 480 * 3);
    EXPECT_EQ(form_->HeldBars(), form_->Chart().MainTimeDataCell_GetDataCnt());
    EXPECT_FALSE(form_->FromDate().empty());
    EXPECT_TRUE(form_->PeriodCombo()->isEnabled());
}

TEST_F(ChartScreenOnBroker, DailyChartIsOnePage) {
    ASSERT_TRUE(Load(101));
    EXPECT_EQ(std::vector<std::string>{""}, form_->SentPages());
    EXPECT_GT(form_->HeldBars(), 0);
    EXPECT_EQ(2, form_->Chart().GetRegionCount());
}

}  // namespace
