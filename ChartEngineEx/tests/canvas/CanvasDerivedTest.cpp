// The chart window switched to a derived chart and back on the real window: the bottom bar
// hidden while a derived chart is shown and back whenever derived mode ends (a switch back, a
// make that failed, RemoveChartAll), the Kagi/swing object made again for each style, real-time
// ticks followed, the settings command answered with WM_USER+22, and pictures of the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/derived/CDerivedChart.h"
#include "ChartEngineEx/derived/DerivedCharts.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/DerivedPages.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kit/ParentStandIn.h"
#include "kit/ShotWriter.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/QtMessagePump.h"

namespace {

struct DerivedWindow {
    explicit DerivedWindow(bool withPrice = true) {
        kxtest::TestApp();
        parent.resize(720, 420);
        canvas.Create(&parent);
        canvas.setGeometry(0, 0, 720, 420);
        parent.show();
        kxtest::PumpUntil([&] { return canvas.isVisible(); });
        if (withPrice) {
            canvas_test::CanvasLoadDaily(canvas, 200, price, volume);
        } else {
            // A chart of volume alone: no series of data kind 0.
            const std::vector<int32_t> dates = canvas_test::CanvasDays(50);
            const canvas_test::CanvasOhlc p = canvas_test::CanvasPrices(50);
            canvas.StopDraw();
            // The calls chain by index: AddData needs the index AddTime returns, and AddDrawObject
            // needs those of the series and the pane, so the order is fixed. price stays -1 on
            // this path.
            const int32_t time = canvas.AddTime(dates.data(), 50, 2, 0, 0);
            volume =
                canvas.AddData(p.volume.data(), 50, 0, time, 1, 1, "出来高", 0, 0, 0, 0, "", 0);
            const int32_t pane = canvas.AddRegion(0, 1, 0);
            DALLPROP prop;
            canvas.AddDrawObject(pane, volume, 3, 0, &prop, 0, 0, "");
            canvas.StartDraw();
            canvas.CalcXScale();
            canvas.SetAutoScale();
        }
        QApplication::processEvents();
    }
    // Qt's isVisible is also false while a parent is hidden, so this answer means something only
    // because the constructor waits for the window to show.
    bool BarShown() const { return const_cast<CCanvas&>(canvas).BottomBar().isVisible(); }
    // Looks the chart up at each call, because a switch may delete the object that an earlier
    // pointer named.
    CDerivedChart* Chart(int32_t style) { return canvas.ExcluDrawObj().Chart(style); }

    platform::QtMessagePump pump;
    charttest::ParentStandIn parent;
    // Declared after parent so that it is destroyed first: a QWidget deletes its remaining
    // children, and a canvas held as a member must not be deleted that way.
    CCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
    DALLPROPNPARAM prop;
};

}  // namespace

TEST(CanvasDerivedTest, NoPriceSeriesRefusesAndLaysThePanesOutAgain) {
    DerivedWindow chart(false);
    const platform::ui::Rect before = chart.canvas.GetRegion(0)->GetRegionRect();
    // Without this check, the same expectation after the refusal could not tell a bar that was
    // kept from one that never showed.
    ASSERT_TRUE(chart.BarShown());
    EXPECT_EQ(chart.canvas.ChangeExChart(1007, &chart.prop, -1, -1), 0);
    EXPECT_EQ(chart.canvas.IsExclusive(), 0);
    EXPECT_FALSE(chart.canvas.ExcluDrawObj().Exists(1007));
    EXPECT_EQ(chart.canvas.Properties().m_nExChart, 0);
    EXPECT_TRUE(chart.BarShown());
    // The rectangle was taken before the attempt, so equality means the pane has its old place and
    // size again.
    EXPECT_EQ(chart.canvas.GetRegion(0)->GetRegionRect(), before);
}

// Three ways out of derived mode are tried in one window. Before each one the bar is seen hidden,
// so seeing it afterwards can only come from that way out.
TEST(CanvasDerivedTest, BottomBarComesBackWheneverDerivedModeEnds) {
    DerivedWindow chart;
    ASSERT_EQ(chart.canvas.ChangeExChart(1012, &chart.prop, -1, -1), 1);
    EXPECT_EQ(chart.canvas.IsExclusive(), 1);
    EXPECT_FALSE(chart.BarShown());
    EXPECT_EQ(chart.canvas.Properties().m_nExChart, 1012);
    // A make that fails (no series 999) ends derived mode: the bar comes back at once.
    EXPECT_EQ(chart.canvas.ChangeExChart(1009, &chart.prop, 999, -1), 0);
    // The 1012 chart shown until now is not kept as a fallback: a failed make leaves the canvas in
    // normal mode.
    EXPECT_EQ(chart.canvas.IsExclusive(), 0);
    EXPECT_TRUE(chart.BarShown());
    // Style 0 after a derived chart deletes it and shows the bar.
    ASSERT_EQ(chart.canvas.ChangeExChart(1008, &chart.prop, -1, -1), 1);
    EXPECT_FALSE(chart.BarShown());
    EXPECT_EQ(chart.canvas.ChangeExChart(0, &chart.prop, -1, -1), 1);
    EXPECT_TRUE(chart.BarShown());
    EXPECT_FALSE(chart.canvas.ExcluDrawObj().Exists(1008));
    // RemoveChartAll ends it too.
    ASSERT_EQ(chart.canvas.ChangeExChart(1009, &chart.prop, -1, -1), 1);
    EXPECT_FALSE(chart.BarShown());
    chart.canvas.RemoveChartAll();
    EXPECT_TRUE(chart.BarShown());
    EXPECT_FALSE(chart.canvas.ExcluDrawObj().Exists(1009));
}

// Both styles are served by CKakiSwing, so the class alone cannot tell them apart; IsSwing, the
// cell's data kind and the style number must all follow the switch.
TEST(CanvasDerivedTest, KagiThenSwingMakesTheObjectAgain) {
    DerivedWindow chart;
    ASSERT_EQ(chart.canvas.ChangeExChart(1010, &chart.prop, chart.price, -1), 1);
    ASSERT_NE(chart.Chart(1010), nullptr);
    EXPECT_EQ(chart.Chart(1010)->m_pDataCell->GetDataKind(), 1010);
    EXPECT_FALSE(static_cast<CKakiSwing*>(chart.Chart(1010))->IsSwing());
    ASSERT_EQ(chart.canvas.ChangeExChart(1011, &chart.prop, chart.price, -1), 1);
    ASSERT_NE(chart.Chart(1011), nullptr);
    EXPECT_EQ(chart.Chart(1011)->m_pDataCell->GetDataKind(), 1011);
    EXPECT_TRUE(static_cast<CKakiSwing*>(chart.Chart(1011))->IsSwing());
    EXPECT_EQ(chart.Chart(1011)->m_nChartStyle, 1011);
}

TEST(CanvasDerivedTest, TicksRebuildTheWalksAndPointAndFigureIgnoresThem) {
    DerivedWindow chart;
    ASSERT_EQ(chart.canvas.ChangeExChart(1012, &chart.prop, -1, -1), 1);
    // This pointer is read again after the tick, so the test relies on the cell being refilled in
    // place, not replaced.
    CDataCell* bricks = chart.Chart(1012)->m_pDataCell.get();
    CDataCell* source = chart.canvas.GetDataCell(chart.price);
    // Slots run from the newest, with the empty future ones in front, so the number of blanks is
    // also the index of the newest bar: 0 blanks gives slot 0.
    const int32_t newest = source->GetFeedBlankCnt();
    // Fifty brick sizes above the highest price. With a brick of 100 and a high of 15000, far is
    // 20000, enough for at least 50 bricks in the newest bar.
    const int32_t far = source->GetMax(0, 0, 0) + 50 * bricks->m_Param.m_nValue[0];
    const int32_t tick[4] = {far, far, far, far};
    ASSERT_EQ(chart.canvas.AddRealData(chart.price, tick, 4, 1, 0), 1);
    EXPECT_GE(bricks->GetData()[0][newest], 50) << "the newest bar's bricks follow the tick";

    ASSERT_EQ(chart.canvas.ChangeExChart(1007, &chart.prop, -1, -1), 1);
    auto* pf = static_cast<CPf*>(chart.Chart(1007));
    chart.canvas.PaintNow();
    // Kept to show at the end that the chart's own box is positive, so the -5 set below cannot be
    // mistaken for a computed value.
    const int32_t box = pf->m_nBox;
    pf->m_nBox = -5;  // a tick must not redraw the columns
    ASSERT_EQ(chart.canvas.AddRealData(chart.price, tick, 4, 1, 0), 1);
    // Read with no PaintNow in between, so only the tick itself could have overwritten the marker.
    EXPECT_EQ(pf->m_nBox, -5);
    EXPECT_GT(box, 0);
}

TEST(CanvasDerivedTest, SettingsCommandSendsTheRecordsToTheParentAfterOk) {
    DerivedWindow chart;
    ScriptedChartDialogs dialogs;
    ScopedChartDialogs scoped(dialogs);
    int32_t sentP1 = -1;
    // lParam carries a pointer to a record that may be gone after the send, so the decoder copies
    // the number out instead of the test following the pointer later.
    chart.parent.decodeRecord(22, [&sentP1](platform::LParam l) {
        sentP1 = reinterpret_cast<const DALLPROPNPARAM*>(l)->m_Param.m_nValue[0];
        return std::to_string(sentP1);
    });
    ASSERT_EQ(chart.canvas.ChangeExChart(1012, &chart.prop, -1, -1), 1);
    // Cancel: nothing is sent.
    dialogs.Queue<DRenkoSet>(chartdialogs::kRenkoSet, chartdialogs::kIdCancel);
    // The answer is queued before the command because the dialog runs inside this send.
    platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kCommand, 32816, 0);
    // messagesOf counts from platform::kUserMessage, so 22 stands for WM_USER+22.
    EXPECT_TRUE(chart.parent.messagesOf(22).empty()) << chart.parent.dump();
    dialogs.Queue<DRenkoSet>(chartdialogs::kRenkoSet, chartdialogs::kIdOk,
                             [](DRenkoSet& m) { m.m_Param.m_nValue[0] = 321; });
    platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kCommand, 32816, 0);
    const auto sent = chart.parent.messagesOf(22);
    ASSERT_EQ(sent.size(), 1u) << chart.parent.dump();
    EXPECT_EQ(sent[0].wParam, 1012u);
    EXPECT_EQ(sentP1, 321);
    // The edited 321 has to reach both the parent's record and the cell of the chart on show.
    EXPECT_EQ(chart.Chart(1012)->m_pDataCell->m_Param.m_nValue[0], 321);
}

// The light and dark canvases: background, scale strips, grid, time strip and its text.
struct DerivedTheme {
    const char* name;
    COLORREF back, strips, grid, text, timeBack;
};
// Each colour is a grey with three equal bytes, so byte order does not matter here; a tinted one
// would have to be written as 0x00BBGGRR.
constexpr DerivedTheme kDerivedThemes[] = {
    {"light", 0xFFFFFF, 0xF4F4F4, 0xDCDCDC, 0x282828, 0xF4F4F4},
    {"dark", 0x000000, 0x181818, 0x3C3C3C, 0xDCDCDC, 0x181818},
};

TEST(CanvasDerivedTest, DerivedChartsOnTheWindowPictured) {
    for (const DerivedTheme& theme : kDerivedThemes) {
        for (const int32_t style : {1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012}) {
            // A new window for each of the 16 pictures keeps colours and parameters from carrying
            // over.
            DerivedWindow chart;
            chart.canvas.SetBackColor(theme.back);
            chart.canvas.SetIndicatorColor(1, theme.grid);
            chart.canvas.SetIndicatorColor(2, theme.text);
            chart.canvas.m_crTimeBack = theme.timeBack;
            chart.canvas.m_crTimeFrame = theme.grid;
            chart.canvas.m_crTimeFont = theme.text;
            chart.canvas.Properties().m_crIndexBack = theme.strips;
            chart.canvas.Properties().m_crIndex = theme.text;
            chart.prop.m_AllProp.m_JapanProp.m_nUpFill = 1;
            // The volume-by-price band labels in the canvas's text colour.
            chart.prop.m_AllProp.m_LineProps.m_Line[3].m_crLine = theme.text;
            // Styles 1008, 1010, 1011 and 1012 fall through to 0.
            chart.prop.m_Param.m_nValue[0] = style == 1009   ? 1
                                             : style == 1007 ? 3
                                             : style == 1006 ? 5
                                             : style == 1005 ? 10
                                                             : 0;
            chart.prop.m_Param.m_nValue[1] = 0;
            chart.prop.m_Param.m_nValue[2] = 0;
            ASSERT_EQ(chart.canvas.ChangeExChart(style, &chart.prop, -1, -1), 1) << style;
            chart.canvas.PaintNow();
            const QImage image = chart.canvas.grab().toImage();
            // The chart's up colour (the reverse clock's START and END red) shows on the picture.
            const COLORREF c = chart.prop.m_AllProp.m_JapanProp.m_crUp;
            // COLORREF holds red in its lowest byte, while qRgb takes red first: 0x123456 becomes
            // red 0x56, green 0x34, blue 0x12. The shift binds tighter than the mask, so no
            // brackets are needed.
            const QRgb up = qRgb(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
            int32_t upPixels = 0;
            for (int32_t y = 0; y < image.height(); ++y) {
                for (int32_t x = 0; x < image.width(); ++x) {
                    // Only exact matches count; a pixel blended with its neighbours does not.
                    upPixels += image.pixel(x, y) == up ? 1 : 0;
                }
            }
            EXPECT_GT(upPixels, 20) << style << " " << theme.name;
            charttest::SaveShot(image, "derived_" + std::to_string(style) + "_" + theme.name);
        }
    }
}

TEST(CanvasDerivedTest, MovingAveragesJoinAndLeaveTheVolumeByPriceOverlays) {
    DerivedWindow chart;
    DJIPYOPROP average;
    average.m_Param.m_nValue = {25, 0, 0, 20, 0, 0};
    average.m_Param.m_nCount = 1;
    // One moving average before the switch is collected from the first pane.
    ASSERT_GE(chart.canvas.AddJipyo(2, 0, average, chart.price, 0, 0), 0);
    chart.prop.m_Param.m_nValue[0] = 10;
    ASSERT_EQ(chart.canvas.ChangeExChart(1005, &chart.prop, -1, -1), 1);
    auto* meamul = static_cast<CMeamul*>(chart.Chart(1005));
    ASSERT_NE(meamul, nullptr);
    EXPECT_EQ(meamul->PriceObjectCount(), 1);
    // One added while it is shown joins; removing it takes it out before it is freed.
    const int32_t packed = chart.canvas.AddJipyo(2, 0, average, chart.price, 0, 0);
    // A negative result means failure and must be caught before the value is split into two
    // indices.
    ASSERT_GE(packed, 0);
    EXPECT_EQ(meamul->PriceObjectCount(), 2);
    // The pane index is in the high 16 bits and the object index in the low 16: 0x00020001 would
    // mean object 1 of pane 2.
    ASSERT_GE(chart.canvas.RemoveDrawObject(packed >> 16, packed & 0xFFFF, 1, 0), 0);
    EXPECT_EQ(meamul->PriceObjectCount(), 1);
    // Painting after the removal would reach the freed average if the overlay list still held it.
    chart.canvas.PaintNow();
}

TEST(CanvasDerivedTest, DataWindowFollowsThePointerOverADerivedChart) {
    DerivedWindow chart;
    chart.canvas.SetSearchData(1);
    ASSERT_EQ(chart.canvas.ChangeExChart(1012, &chart.prop, -1, -1), 1);
    chart.canvas.PaintNow();
    const platform::ui::Rect rc = chart.canvas.m_rcExclu;
    kxtest::MouseMove(&chart.canvas, QPoint(rc.left + 80 + 40, rc.top + 100));
    QApplication::processEvents();
    const CSearchDataList& rows = chart.canvas.m_SearchWnd.Rows();
    // An assertion, since the lines below index both rows. A derived chart lists just the date and
    // the closing price.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->label, "日付");
    EXPECT_EQ(rows[1]->label, "終値");
}
