// A view's toolbar choices as the chart screen reads them from the screen data of a layout: the
// period, style, price kind and display count go to the controls, an unknown period becomes
// 5分足, and a screen opened from the rate board ("LINK_CURRENCY") keeps the board's pair
// whatever pair the view names.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <string>

#include "FormOnHost.h"
#include "Scr3002Form.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/Files.h"

namespace {

using ViewFormOnHost = scr3002test::FormOnHost;

// A layout's screen data: the view "01" with its settings block and a trend-list block holding
// only the toolbar section.
std::string LayoutWithToolbar(const std::string& toolbar) {
    return "[01_Start]\r\n[JipyoMainProperty]\r\nChartStyle=1\r\n[01_End]\r\n"
           "[01_TrendList_Start]\r\n[TrendMainProperty]\r\n" +
           toolbar +
           "\r\n[01_TrendList_End]\r\n"
           "[01]\r\nScreen=01\r\n";
}

TEST(Scr3002Views, TheToolbarOfAViewReachesTheControls) {
    kxtest::TempDir dir;
    struct Case {
        const char* toolbar;
        int32_t period;
        const char* periodText;
        const char* style;
        const char* rate;
        int32_t count;
    };
    const Case cases[] = {
        {"Code=USD/JPY\r\nChartData=週足\r\nChartStyle=バーチャート\r\nRate=約定値\r\nCount=60\r\n",
         107, "週足", "バーチャート", "約定値", 60},
        // An unknown period is read as 5分足; a negative slider position as 100.
        {"ChartData=3分足\r\nSliderBarPos=-3\r\nCount=80\r\n", 5, "5分足", "ローソク足", "買気配",
         80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolbar);
        const std::string layout = dir.path() + "/layout.ini";
        ASSERT_TRUE(platform::WriteFileAtomically(layout, LayoutWithToolbar(c.toolbar)).ok());
        ViewFormOnHost f;
        f.form->LoadScreenData(layout, "01");
        EXPECT_EQ(c.period, f.form->Period());
        EXPECT_EQ(c.periodText, f.form->PeriodCombo()->currentText().trimmed().toStdString());
        EXPECT_EQ(c.style, f.form->StyleCombo()->currentText().toStdString());
        EXPECT_EQ(c.rate, f.form->RateCombo()->currentText().toStdString());
        EXPECT_EQ(c.count, f.form->DisplayCount());
        EXPECT_EQ(std::to_string(c.count), f.form->CountEdit()->text().toStdString());
        if (c.period == 5) {
            EXPECT_EQ(100, f.form->Chart().GetSliderPos());
        }
        // The chart loads the view's period with its tools once the data are in.
        EXPECT_EQ("01", f.form->PendingTrendList());
    }
}

// Opened from the rate board's chart button, the screen keeps the board's pair over the view's
// own (and over a view without toolbar choices); opened from the menu it takes the view's.
TEST(Scr3002Views, TheRateBoardsPairWinsOverTheViews) {
    kxtest::TempDir dir;
    const std::string layout = dir.path() + "/layout.ini";
    ASSERT_TRUE(platform::WriteFileAtomically(
                    layout, LayoutWithToolbar("Code=GBP/JPY\r\nChartData=60分足\r\n") +
                                "[02_Start]\r\n[JipyoMainProperty]\r\nChartStyle=1\r\n[02_End]\r\n"
                                "[02]\r\nScreen=02\r\n")
                    .ok());
    struct Case {
        bool fromBoard;
        const char* section;
        const char* pair;
        int32_t period;
    };
    const Case cases[] = {
        {true, "01", "EUR/JPY", 60},
        {false, "01", "GBP/JPY", 60},
        {true, "02", "EUR/JPY", 101},
        {false, "02", "USD/JPY", 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + (c.fromBoard ? " from the board" : " from the menu"));
        ViewFormOnHost board;  // stands in for the rate board, which sets the item
        board.form->SetLinkDataItem("LINK_CURRENCY", "EUR/JPY", 1, 0);
        ViewFormOnHost chart;
        chart.form->SetScreenParameter(c.fromBoard ? "LINK_CURRENCY" : "");
        chart.form->LoadScreenData(layout, c.section);
        EXPECT_EQ(c.pair, chart.form->Pair());
        EXPECT_EQ(c.period, chart.form->Period());
        // An item no screen read stays in the process's link store and would hand its pair to
        // the next screen opened in this test program (the rate panel then showed EUR/JPY).
        std::string unread;
        board.form->GetLinkDataItem("LINK_CURRENCY", unread);
    }
}

}  // namespace

namespace {

// A view loaded from the menu puts its display switches on the chart: the settings' seven
// "ChartMainProperty" options, each away from the chart's start-up value.
TEST(Scr3002Views, AViewsDisplaySwitchesReachTheChart) {
    kxtest::TempDir dir;
    const std::string file = dir.path() + "/views.ini";
    ASSERT_TRUE(platform::WriteFileAtomically(
                    file,
                    "[V1_Start]\r\n[ChartMainProperty]\r\nChart_Config_Version=2\r\n"
                    "Show_Tooltip=1\r\nShow_SearchDataWnd=1\r\nShow_SearchDataList=1\r\n"
                    "Show_CrossCursor=1\r\nShow_Reverse=1\r\nStyle_RegionMinMax=2\r\n"
                    "Style_View=1\r\n[V1_End]\r\n")
                    .ok());
    ViewFormOnHost f;
    CCanvas& chart = f.form->Chart();
    ASSERT_EQ(0, chart.GetChartTooltipFlag());
    ASSERT_EQ(0, chart.GetTB_CrossCusorFlag());
    ASSERT_EQ(0, chart.GetReverse());
    EXPECT_TRUE(f.form->InitialChartView("V1", file));
    EXPECT_EQ(1, chart.GetChartTooltipFlag());
    EXPECT_EQ(1, chart.m_bSearchData);
    EXPECT_EQ(1, chart.m_bSearchDataList);
    EXPECT_EQ(1, chart.GetTB_CrossCusorFlag());
    EXPECT_EQ(1, chart.GetReverse());
    EXPECT_EQ(2, chart.GetRegionMinMaxOpt());
    EXPECT_EQ(1, chart.m_nDisplayStyle);
}

}  // namespace
