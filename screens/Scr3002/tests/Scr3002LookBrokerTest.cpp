// The chart screen in a logged-in program on the simulated broker, as a user sees it: the pair
// combo lists the user's currency pairs and shows the loaded one, follows a changed currency
// list, and the controls around the chart follow the theme like the other screens.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChartUserInstall.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/master/MasterInfo.h"
#include "KXCommonLib/prices/PriceInfoTable.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "Scr3002Form.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOps.h"

namespace {

constexpr const char* kLoginId = "zq100001";

class ChartLookOnBroker : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        // The process-wide theme manager reads its colours and pictures from the install folder
        // it is first made in: the built one, which outlives every test's folder.
        platform::SetAppPathForTesting(KX_DIST_DIR);
        ThemeManager();
        broker_ = std::make_unique<kxtest::SimBrokerInstall>(
            app_, chart_user_install::LoggedInInstallFiles());
        ASSERT_EQ("", broker_->error());
        std::filesystem::create_directory_symlink(std::string(KX_DIST_DIR) + "/Image",
                                                  app_.path() + "/Image");
        platform::SetAppPathForTesting(app_.path());
        ASSERT_NO_FATAL_FAILURE(
            kxtest::StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
        ASSERT_NO_FATAL_FAILURE(kxtest::LogIn(kLoginId, "Zentiq2024"));
        ASSERT_TRUE(MasterManager()->RequestGetCurrentFrontDate(false));
    }
    void TearDown() override {
        if (form_) {
            form_->OnDestroy();
            form_.reset();
        }
        ThemeManager()->ChangeTheme(0);
        ThemeManager()->ChangeThemeImage(0);
        kxtest::EndBrokerSession();
    }
    // The user's currency list as the settings dialog writes it: the pairs in their order.
    void WriteUserCurrency(const std::vector<std::string>& pairs) {
        const std::string folder = app_.path() + "/User/" + kLoginId;
        std::filesystem::create_directories(folder);
        std::ofstream ini(folder + "/UserCurrency.ini");
        ini << "[VERSION_INFO]\nVER=4\n[SHOWNUM]\n";
        for (std::size_t i = 0; i < pairs.size(); ++i)
            ini << i + 1 << "=" << pairs[i] << "\n";
    }
    // Opens the screen as its frame does: the first update, then its screen data.
    void Open() {
        form_ = std::make_unique<Scr3002Form>();
        ASSERT_TRUE(form_->CreateForm(&frame_));
        frame_.resize(900, 600);
        form_->OnInitialUpdate();
        frame_.show();
        // The frame lays its pane, the form, over its whole client area.
        form_->setGeometry(frame_.rect());
        ASSERT_TRUE(form_->LoadScreenData("", "DATA"));
        ASSERT_TRUE(WaitLoaded());
    }
    bool WaitLoaded() {
        return kxtest::PumpUntil([&] { return !form_->IsLoading(); }, 30000);
    }
    QComboBox* PairCombo() const {
        for (QWidget* child : platform::ui::ChildWindows(form_.get()))
            if (platform::ui::ControlIdOf(child) == Scr3002Form::kIdCodeCombo)
                return qobject_cast<QComboBox*>(child);
        return nullptr;
    }
    std::vector<std::string> ComboPairs() const {
        std::vector<std::string> pairs;
        QComboBox* combo = PairCombo();
        for (int i = 0; combo != nullptr && i < combo->count(); ++i)
            pairs.push_back(combo->itemData(i).toString().toStdString());
        return pairs;
    }
    std::string ShownPair() const {
        QComboBox* combo = PairCombo();
        return combo == nullptr ? std::string() : combo->currentData().toString().toStdString();
    }
    static std::vector<std::string> UserPairs() {
        std::vector<std::string> pairs;
        for (const tagMASTER_INFO* info : MasterManager()->UserCurrencyList())
            pairs.push_back(info->currencyPair);
        return pairs;
    }
    void Settle(int ms) {
        kxtest::PumpUntil([] { return false; }, ms);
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
    QWidget frame_;
    std::unique_ptr<Scr3002Form> form_;
};

TEST_F(ChartLookOnBroker, ThePairComboListsTheUsersPairsAndShowsTheLoadedOne) {
    // Without a list of the user's own every product is listed; the default pair loads.
    ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_FALSE(UserPairs().empty());
    EXPECT_EQ(UserPairs(), ComboPairs());
    EXPECT_EQ("USD/JPY", form_->Pair());
    EXPECT_EQ("USD/JPY", ShownPair());
    EXPECT_GT(form_->HeldBars(), 0);
}

TEST_F(ChartLookOnBroker, AUserListWithoutTheDefaultPairLoadsAndShowsItsFirstPair) {
    WriteUserCurrency({"EUR/USD", "GBP/JPY", "EUR/JPY"});
    ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ((std::vector<std::string>{"EUR/USD", "GBP/JPY", "EUR/JPY"}), ComboPairs());
    // The combo and the chart agree: the pair shown is the pair loaded.
    EXPECT_EQ("EUR/USD", form_->Pair());
    EXPECT_EQ("EUR/USD", ShownPair());
    EXPECT_GT(form_->HeldBars(), 0);
}

TEST_F(ChartLookOnBroker, AChangedCurrencyListRefillsTheComboAndKeepsOrReplacesThePair) {
    WriteUserCurrency({"USD/JPY", "EUR/USD"});
    ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ("USD/JPY", ShownPair());

    struct Step {
        std::vector<std::string> list;
        std::string pair;  // shown and loaded afterwards
    };
    const Step steps[] = {
        {{"GBP/JPY", "USD/JPY"}, "USD/JPY"},  // still listed: kept
        {{"EUR/JPY", "GBP/JPY"}, "EUR/JPY"},  // gone: the first pair of the new list
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pair);
        // The settings dialog writes the list; the framework tells every open screen.
        WriteUserCurrency(step.list);
        MasterManager()->LoadUserCurrency();
        form_->OnChangeCurrencyList();
        ASSERT_TRUE(WaitLoaded());
        EXPECT_EQ(step.list, ComboPairs());
        EXPECT_EQ(step.pair, ShownPair());
        EXPECT_EQ(step.pair, form_->Pair());
        EXPECT_GT(form_->HeldBars(), 0);
    }
    // No pair left: real time stops and the chart is cleared.
    WriteUserCurrency({});
    MasterManager()->LoadUserCurrency();
    form_->OnChangeCurrencyList();
    EXPECT_TRUE(ComboPairs().empty());
    EXPECT_EQ("", form_->Pair());
    EXPECT_EQ("", form_->RealCode());
    EXPECT_EQ(0, form_->Chart().MainTimeDataCell_GetDataCnt());
}

TEST_F(ChartLookOnBroker, TheControlsAroundTheChartFollowTheTheme) {
    ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
    const char* dir = std::getenv("KX_RENDER_DIR");
    // The button picture's ground: dark on the black theme (0), light on the silver one (1).
    struct Look {
        int theme;
        bool dark;
    };
    for (const Look look : {Look{0, true}, Look{1, false}, Look{0, true}}) {
        SCOPED_TRACE(look.theme);
        // The host's switch: colours, pictures, then the screens.
        ThemeManager()->ChangeTheme(look.theme);
        ThemeManager()->ChangeThemeImage(look.theme);
        if (!form_) {
            ASSERT_NO_FATAL_FAILURE(Open());
        }
        form_->ChangeTheme(look.theme);
        Settle(100);
        const QImage shot = frame_.grab().toImage();
        if (dir != nullptr)
            shot.save(QString::fromStdString(std::string(dir) + "/scr3002_look_theme" +
                                             std::to_string(look.theme) + ".png"));
        // The time axis is composed anew in the theme's time-axis ground (its most common colour).
        const platform::ui::Rect axis = form_->Chart().m_rcTime;
        const QImage chart = form_->Chart().grab().toImage();
        std::map<QRgb, int> counts;
        for (int y = axis.top + 1; y < axis.bottom - 1; ++y)
            for (int x = axis.left + 1; x < axis.right - 1; ++x)
                ++counts[chart.pixel(x, y) & 0xFFFFFFu];
        ASSERT_FALSE(counts.empty());
        const auto ground = std::max_element(counts.begin(), counts.end(),
                                             [](auto& a, auto& b) { return a.second < b.second; });
        const COLORREF want = ThemeManager()->GetColor(38, look.theme);
        EXPECT_EQ(qRgb(want & 0xFF, (want >> 8) & 0xFF, (want >> 16) & 0xFF) & 0xFFFFFFu,
                  ground->first);
        // The inquiry and technical-settings buttons, left of their centred captions.
        for (QWidget* button : {form_->InquiryButton(), form_->TecButton()}) {
            ASSERT_NE(nullptr, button);
            const QImage face = button->grab().toImage();
            const int ground = qGray(face.pixel(4, face.height() / 2));
            EXPECT_EQ(look.dark, ground < 128) << ground;
        }
    }
}

}  // namespace
