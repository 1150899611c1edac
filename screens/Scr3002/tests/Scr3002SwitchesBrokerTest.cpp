// The chart's switches a trader clicks, against the simulated broker: a zoom from the chart's
// menu reaches the display count (and a view saved then keeps it), 最高/最安値 puts the highest
// and lowest marks on the price series and keeps them over a rebuild, 補助線 takes the grid off
// every pane, and the data tip starts off as the shipped screen data says.

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartScreenOnBroker.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/Menu.h"

namespace chart_switches_test {

using namespace std::chrono_literals;

class ChartSwitchesOnBroker : public scr3002test::ChartScreenOnBroker {
protected:
    void SetUp() override {
        Start(false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    }
    CCanvas& Chart() { return form_->Chart(); }
    // A right click on the price pane whose menu answers with `command`.
    void ChartMenu(int32_t command) {
        menus_.chooseNext(command);
        const platform::ui::Rect r = Chart().GetRegion(0)->GetRealRegionRect();
        const QPoint at(r.left + r.width() / 3, r.top + r.height() / 2);
        const std::size_t shown = menus_.shown().size();
        kxtest::MousePress(&Chart(), at, Qt::RightButton);
        kxtest::MouseRelease(&Chart(), at, Qt::RightButton);
        ASSERT_TRUE(loop_.runUntil([&] { return menus_.shown().size() > shown; }, 5s));
        // The chart's notices are posted: they reach the form from the event loop.
        Settle(50ms);
    }
    const CDrawObject& Candles() {
        CRegionCanvas* pane = Chart().GetRegion(0);
        return *pane->GetDrawObject(pane->GetDrawObjectMap().GetOrder()[0]);
    }
    platform::ui::ScriptedPopupMenuRunner menus_;
    platform::ui::ScopedPopupMenuRunner useMenus_{menus_};
};

// 拡大 and 縮小 of the chart's menu and the wheel: the count box shows the bars drawn, and the
// count the form keeps for a view or a layout is that one.
TEST_F(ChartSwitchesOnBroker, ZoomReachesTheDisplayCount) {
    ASSERT_TRUE(Load(101));
    ASSERT_EQ(100, form_->DisplayCount());
    for (const int32_t command : {32815, 32815, 32814}) {  // 縮小, 縮小, 拡大
        SCOPED_TRACE(command);
        const int32_t before = Chart().m_nDispCnt;
        ChartMenu(command);
        ASSERT_NE(before, Chart().m_nDispCnt);
        EXPECT_EQ(QString::number(Chart().m_nDispCnt), form_->CountEdit()->text());
        EXPECT_EQ(Chart().m_nDispCnt, form_->DisplayCount());
    }
    // A notch of the wheel over the chart zooms through the slider.
    const int32_t beforeWheel = Chart().m_nDispCnt;
    WheelOver(&Chart(), 120);
    Settle(50ms);
    ASSERT_NE(beforeWheel, Chart().m_nDispCnt);
    EXPECT_EQ(QString::number(Chart().m_nDispCnt), form_->CountEdit()->text());
    EXPECT_EQ(Chart().m_nDispCnt, form_->DisplayCount());
    // A layout saved now reopens with the bars shown.
    const int32_t shown = Chart().m_nDispCnt;
    const std::string layout = app_.path() + "/layout.ini";
    form_->SaveScreenData(layout, "01");
    delete form_;
    form_ = new Scr3002Form;
    ASSERT_TRUE(form_->CreateForm(&host_));
    form_->OnInitialUpdate();
    form_->show();
    form_->LoadScreenData(layout, "01");
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(shown, form_->DisplayCount());
    EXPECT_EQ(shown, Chart().m_nDispCnt);
}

// 最高/最安値 and 補助線 of the chart's menu act on the chart, and stay through a rebuild.
TEST_F(ChartSwitchesOnBroker, HighLowMarksAndGridLinesActAndStayThroughARebuild) {
    ASSERT_TRUE(Load(101));
    ASSERT_EQ(0, Candles().m_nDispMinMaxOpt);
    ChartMenu(5200);  // 最高/最安値
    EXPECT_EQ(1, form_->UpDown());
    EXPECT_EQ(1, Candles().m_nDispMinMaxOpt);
    ChartMenu(5202);  // 補助線
    if (const char* dir = std::getenv("KX_RENDER_DIR"))
        form_->grab().toImage().save(
            QString::fromStdString(std::string(dir) + "/scr3002_high_low_no_grid.png"));
    const auto gridShown = [&] {
        std::vector<int32_t> shown;
        for (int32_t id = 0; id < Chart().GetRegionCount(); ++id)
            shown.push_back(Chart().GetRegion(id)->m_bIndicatorDisp);
        return shown;
    };
    ASSERT_GE(Chart().GetRegionCount(), 2);
    EXPECT_EQ(std::vector<int32_t>(static_cast<std::size_t>(Chart().GetRegionCount()), 0),
              gridShown());
    QTest::mouseClick(form_->InquiryButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(1, Candles().m_nDispMinMaxOpt);
    EXPECT_EQ(std::vector<int32_t>(static_cast<std::size_t>(Chart().GetRegionCount()), 0),
              gridShown());
    // Both off again.
    ChartMenu(5200);
    ChartMenu(5202);
    EXPECT_EQ(0, Candles().m_nDispMinMaxOpt);
    EXPECT_EQ(std::vector<int32_t>(static_cast<std::size_t>(Chart().GetRegionCount()), 1),
              gridShown());
}

// The screen opened on the shipped screen data (Show_Tooltip=0 and the data window, data list
// and cross cursor off) starts with all of them off.
TEST_F(ChartSwitchesOnBroker, TheShippedScreenDataStartsWithTheDataTipOff) {
    std::filesystem::create_directories(app_.path() + "/Data");
    std::filesystem::copy_file(std::string(KX_DIST_DIR) + "/Data/3002.ini",
                               app_.path() + "/Data/3002.ini",
                               std::filesystem::copy_options::overwrite_existing);
    form_->LoadScreenData(app_.path() + "/no-such-screen.ini", "DATA");
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(0, Chart().m_bChartToolTip);
    EXPECT_EQ(0, Chart().m_bSearchData);
    EXPECT_EQ(0, Chart().m_bSearchDataList);
    EXPECT_EQ(0, Chart().m_bCrossCursor);
}

}  // namespace chart_switches_test
