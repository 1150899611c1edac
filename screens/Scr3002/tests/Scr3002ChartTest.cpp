// The chart rebuilt from collected history pages: the price and volume series hold the bars
// newest first, the count edit falls to a shorter history, and the form with candles and volume
// rendered in both themes (set KX_RENDER_DIR to keep the pictures).

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <string>

#include "ChartEngineEx/series/CDataCell.h"
#include "FormOnHost.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "Scr3002/history/ChartBars.h"
#include "Scr3002Form.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"

namespace {

using scr3002::HistoryRecord;

// Daily bars of a drifting price, oldest first as the chart service sends them.
std::vector<HistoryRecord> DailyPage(int days) {
    std::vector<HistoryRecord> page;
    int price = 150000;  // 150.000
    for (int i = 0; i < days; ++i) {
        const int open = price;
        price += ((i * 7919) % 41 - 20) * 40;
        const int high = std::max(open, price) + 150;
        const int low = std::min(open, price) - 150;
        // Whole numbers in units of the pair's last decimal place, as the service sends them.
        const auto text = [](int milli) { return std::to_string(milli); };
        const int day = 20260101 + (i / 28) * 100 + i % 28;
        page.push_back({std::to_string(day), "000000", text(open), text(high), text(low),
                        text(price), std::to_string(1000 + (i * 37) % 900), "0"});
    }
    return page;
}

struct ChartForm : scr3002test::FormOnHost {
    ChartForm() : FormOnHost(true) {}
};

TEST(Scr3002Chart, CollectedBarsBuildThePriceAndVolumeSeries) {
    ChartForm f;
    scr3002::BarCollector bars;
    std::vector<HistoryRecord> page = DailyPage(60);
    page.insert(page.begin(), {"ZZZZZZZZ", "000000", "20260301", "", "", "", "", ""});
    bars.AddPage(page, scr3002::VolumeSource::BarVolume);
    ASSERT_TRUE(f.form->BuildChart(bars.Bars(), 101, 3, "USD/JPY"));
    CDataCell* price = f.form->Chart().GetDataCell(f.form->PriceSeries());
    ASSERT_NE(nullptr, price);
    EXPECT_NE(nullptr, f.form->Chart().GetDataCell(f.form->VolumeSeries()));
    EXPECT_EQ(60, f.form->Chart().MainTimeDataCell_GetDataCnt());
    // Sixty bars are fewer than the hundred the edit showed: it falls to 60.
    EXPECT_EQ("60", f.form->CountEdit()->text().toStdString());
    EXPECT_EQ(60, f.form->DisplayCount());
    EXPECT_EQ(2, f.form->Chart().GetRegionCount());
}

TEST(Scr3002Chart, NoBarsOrAnUnknownPeriodLeaveTheChartEmpty) {
    ChartForm f;
    scr3002::BarCollector bars;
    EXPECT_FALSE(f.form->BuildChart(bars.Bars(), 101, 3, "USD/JPY"));
    bars.AddPage(DailyPage(5), scr3002::VolumeSource::BarVolume);
    EXPECT_FALSE(f.form->BuildChart(bars.Bars(), 2, 3, "USD/JPY"));
    EXPECT_EQ(0, f.form->Chart().GetRegionCount());
}

// The shown list as the chart window receives it: indicators of a new pane each open one, those
// of the main pane join the price pane, and the volume pane exists only when volume is shown.
TEST(Scr3002Chart, ShownKindsGoToTheirPanes) {
    ChartForm f;
    scr3002::BarCollector bars;
    bars.AddPage(DailyPage(200), scr3002::VolumeSource::BarVolume);
    f.form->Current().shown = {0, 28, 14, 19};  // RSI (new pane), SAR (main), OBV (new pane)
    ASSERT_TRUE(f.form->BuildChart(bars.Bars(), 101, 3, "USD/JPY"));
    EXPECT_EQ(3, f.form->Chart().GetRegionCount());
    EXPECT_EQ(-1, f.form->VolumePane());
    EXPECT_EQ(1, f.form->Chart().IsExistDrawObject(0, 1));  // SAR beside the candles
    EXPECT_EQ(0, f.form->MaLinesAdded());
}

// The parabolic SAR shows its stops as dots and the MACD oscillator its bars as stems from zero;
// the other indicators draw a joined line.
TEST(Scr3002Chart, SarDrawsDotsAndTheMacdOscillatorStems) {
    ChartForm f;
    scr3002::BarCollector bars;
    bars.AddPage(DailyPage(200), scr3002::VolumeSource::BarVolume);
    f.form->Current().shown = {0, 14, 25, 28};
    ASSERT_TRUE(f.form->BuildChart(bars.Bars(), 101, 3, "USD/JPY"));
    std::map<int32_t, std::pair<int32_t, int32_t>> flags;  // kind: dot and oscillator flags
    for (int32_t id = 0; id < 200; ++id) {
        if (const CDataCell* cell = f.form->Chart().GetDataCell(id))
            flags[cell->GetDataKind()] = {cell->m_bDotFlag, cell->m_bOscFlag};
    }
    EXPECT_EQ(flags[14], std::make_pair(1, 0));
    EXPECT_EQ(flags[25], std::make_pair(0, 1));
    EXPECT_EQ(flags[28], std::make_pair(0, 0));
    if (const char* dir = std::getenv("KX_RENDER_DIR")) {
        QTest::qWait(20);
        f.host.grab().toImage().save(QString::fromStdString(std::string(dir) + "/scr3002_sar.png"));
    }
}

// Volume moving averages only on trade-price charts other than tick charts; the five used price
// averages always.
TEST(Scr3002Chart, VolumeAveragesNeverOnTickOrBidCharts) {
    struct Case {
        bool trade;
        int32_t data;
        int32_t lines;
    };
    for (const Case& c : {Case{false, 101, 5}, Case{true, 101, 10}, Case{true, 200, 5}}) {
        SCOPED_TRACE(std::to_string(c.trade) + " " + std::to_string(c.data));
        ChartForm f;
        if (c.trade) {
            f.form->RateCombo()->setCurrentIndex(1);
            f.form->OnCbnSelchangeComboRate();
        }
        scr3002::BarCollector bars;
        bars.AddPage(DailyPage(300), scr3002::VolumeSource::BarVolume);
        ASSERT_TRUE(f.form->BuildChart(bars.Bars(), c.data, 3, "USD/JPY"));
        EXPECT_EQ(c.lines, f.form->MaLinesAdded());
        ASSERT_GE(f.form->VolumePane(), 0);
        EXPECT_EQ(c.lines > 5 ? 1 : 0, f.form->Chart().IsExistDrawObject(f.form->VolumePane(), 1));
    }
}

TEST(Scr3002Chart, CandlesAndVolumeInBothThemes) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    // The theme manager reads its colours from the install folder on first use.
    kxtest::TestApp();
    platform::SetAppPathForTesting(KX_DIST_DIR);
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        ThemeManager()->ChangeTheme(theme);
        ChartForm f;
        f.form->ChangeTheme(theme);
        scr3002::BarCollector bars;
        bars.AddPage(DailyPage(120), scr3002::VolumeSource::BarVolume);
        ASSERT_TRUE(f.form->BuildChart(bars.Bars(), 101, 3, "USD/JPY"));
        QTest::qWait(20);
        const QImage shot = f.host.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (dir != nullptr)
            shot.save(QString::fromStdString(std::string(dir) + "/scr3002_chart_theme" +
                                             std::to_string(theme) + ".png"));
    }
    ThemeManager()->ChangeTheme(0);
}

}  // namespace
