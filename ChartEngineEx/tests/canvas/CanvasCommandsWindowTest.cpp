// The chart window's commands on what a person selected with the mouse: the Delete key on a
// series (by pane and kind), on a base line and on a drawing tool; the bottom bar's line style
// and colour reaching the selected line or base line of a series; and the record the parent gets
// with WM_USER+21 (a series' style record for price and volume, an indicator's line properties
// with its parameters otherwise). The window is shown under the parent stand-in with the event
// loop running.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <typeinfo>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/tools/TrendDialogs.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kit/ChartInput.h"
#include "kit/ParentStandIn.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/QtMessagePump.h"

namespace canvas_commands_window_test {

using charttest::InputScript;

// The record of WM_USER+21 as text: "jipyo" with the parameters, the line count and the
// selected-looking fields, or "all" with the bar colour; both records are polymorphic, so the
// record's own type tells which one the window sent.
std::string DescribePropertyRecord(platform::LParam l) {
    const auto* indicator = reinterpret_cast<const DJIPYOPROP*>(l);
    if (typeid(*indicator) == typeid(DJIPYOPROP)) {
        const DJIPYOPARAM& p = indicator->m_Param;
        char text[128];
        std::snprintf(text, sizeof text, "jipyo %d,%d,%d bases %d", p.m_nValue[0], p.m_nValue[1],
                      p.m_nValue[2], indicator->m_LineProps.m_BaseLine.m_nCount);
        return text;
    }
    const auto* all = reinterpret_cast<const DALLPROP*>(l);
    if (typeid(*all) == typeid(DALLPROP)) {
        char text[64];
        std::snprintf(text, sizeof text, "all bar %06X",
                      static_cast<unsigned>(all->m_BarProp.m_crBar));
        return text;
    }
    return "unknown";
}

struct CommandsChart {
    CommandsChart() {
        kxtest::TestApp();
        parent.resize(800, 700);
        canvas.Create(&parent);
        canvas.setGeometry(0, 0, 800, 700);
        parent.show();
        kxtest::PumpUntil([&] { return canvas.isVisible(); });
        canvas_test::CanvasLoadDaily(canvas, 120, price, volume);
        // A 25-bar average over the candles and a MACD with a base line at 0 in a pane of its
        // own.
        DJIPYOPROP average;
        average.m_Param.m_nValue = {25, 0, 0, 0, 0, 0};
        average.m_Param.m_nCount = 1;
        average.m_LineProps.m_Line[0].m_nThickness = 2;
        maPacked = canvas.AddJipyo(2, 0, average, price, 0, 0);
        DJIPYOPROP macd;
        macd.m_Param.m_nValue = {12, 26, 9, 0, 0, 0};
        macd.m_Param.m_nCount = 3;
        macd.m_LineProps.m_nLineCnt = 2;
        macd.m_LineProps.m_BaseLine.m_nCount = 1;
        macd.m_LineProps.m_BaseLine.m_fValue[0] = 0.0f;
        macdPacked = canvas.AddJipyo(33, 0, macd, price, 9, 1);
        canvas.SetAutoScale();
        canvas.PaintNow();
        QApplication::processEvents();
        parent.decodeRecord(21, DescribePropertyRecord);
        parent.clear();
    }
    CDrawObject& Object(int32_t packed) {
        return *canvas.GetRegion(packed & 0xFFFF)->GetDrawObject(packed >> 16);
    }
    // A point of a pane where the series `index` answers the hit test with the selected part
    // `part` (a line number, 1000 + i for base line i; kAnyPart: whatever part).
    static constexpr int32_t kAnyPart = -100000;
    QPoint PartPoint(int32_t paneId, int32_t index, int32_t part) {
        CRegionCanvas& pane = *canvas.GetRegion(paneId);
        const platform::ui::Rect r = pane.GetCalcuRegionRect();
        for (int32_t x = r.left + 60; x < r.right - 20; x += 3) {
            for (int32_t y = r.top + 2; y < r.bottom - 2; ++y) {
                if (pane.IsSeletedDrawObject(platform::ui::Point{x, y}) == index &&
                    (part == kAnyPart || pane.GetDrawObject(index)->GetSelectedPart() == part)) {
                    return {x, y};
                }
            }
        }
        ADD_FAILURE() << "no point of part " << part;
        return {};
    }
    void Select(int32_t paneId, int32_t index, int32_t part) {
        InputScript().click(PartPoint(paneId, index, part)).run(&canvas);
        ASSERT_EQ(canvas.m_nActiveRegion, paneId);
        ASSERT_EQ(canvas.m_nActiveDrawObject, index);
    }
    // The line-style pop-up's row and the colour palette's choice, as the pop-ups hand them to
    // the bottom bar, which passes them on to the window.
    void ChooseStyle(int32_t row) {
        platform::MessageQueue::ui().send(canvas.BottomBar().handle(), chartmsg::kBarLineStyle,
                                          static_cast<platform::WParam>(row), 0);
        QApplication::processEvents();
    }
    void ChooseColour(COLORREF colour) {
        platform::MessageQueue::ui().send(canvas.BottomBar().handle(), chartmsg::kBarColourChosen,
                                          colour, 0);
        QApplication::processEvents();
    }
    std::vector<charttest::ParentMessage> Sent(uint32_t message) const {
        return parent.messagesOf(static_cast<int32_t>(message - platform::kUserMessage));
    }

    platform::QtMessagePump pump;
    charttest::ParentStandIn parent;
    CCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
    int32_t maPacked = -1;
    int32_t macdPacked = -1;
};

TEST(CanvasCommandsWindowTest, DeleteRemovesTheSelectedSeriesAsItsPaneAndKindSay) {
    struct Case {
        const char* what;
        int32_t pane;  // -1: the MACD's pane
        int32_t index;
        uint32_t wParam;     // WM_USER+90; 0: nothing is sent
        int32_t lParam;      // -1 or the average's period
        int32_t panesAfter;  // of the three
        bool seriesMessage;  // WM_USER+23 follows
    };
    const Case cases[] = {
        {"candles of the price pane", 0, 0, 0, 0, 3, false},
        {"average in the price pane", 0, 1, 70, 25, 3, true},
        {"volume pane", 1, 0, 1, -1, 2, false},
        {"indicator pane", -1, 0, 33, -1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandsChart chart;
        ASSERT_GE(chart.maPacked, 0);
        ASSERT_GE(chart.macdPacked, 0);
        ASSERT_EQ(chart.canvas.GetRegionCount(), 3);
        const int32_t pane = c.pane >= 0 ? c.pane : (chart.macdPacked & 0xFFFF);
        // Lines are taken on line 0; candles and bars anywhere.
        const bool line =
            chart.canvas.GetRegion(pane)->GetDrawObject(c.index)->GetChartStyle() == 0;
        chart.Select(pane, c.index, line ? 0 : CommandsChart::kAnyPart);
        chart.parent.clear();
        InputScript().key(Qt::Key_Delete).run(&chart.canvas);
        const auto deleted = chart.Sent(chartmsg::kSeriesDeleted);
        if (c.wParam == 0) {
            EXPECT_TRUE(deleted.empty()) << chart.parent.dump();
            EXPECT_EQ(chart.canvas.m_bActive, 1);  // nothing done at all
            EXPECT_NE(chart.canvas.GetRegion(0)->GetDrawObject(0), nullptr);
            continue;
        }
        ASSERT_EQ(deleted.size(), 1u) << chart.parent.dump();
        EXPECT_EQ(deleted[0].wParam, c.wParam);
        EXPECT_EQ(static_cast<int32_t>(deleted[0].lParam), c.lParam);
        EXPECT_EQ(chart.Sent(chartmsg::kSeriesRemoved).size(), c.seriesMessage ? 1u : 0u);
        EXPECT_EQ(chart.canvas.GetRegionCount(), c.panesAfter);
        if (c.pane == 0) {
            EXPECT_EQ(chart.canvas.GetRegion(0)->GetDrawObject(c.index), nullptr);
        }
        EXPECT_EQ(chart.canvas.m_bActive, 0);
    }
}

TEST(CanvasCommandsWindowTest, StyleAndColourGoToTheSelectedLineAndTheIndicatorRecordIsSent) {
    CommandsChart chart;
    const int32_t pane = chart.macdPacked & 0xFFFF;
    const int32_t index = chart.macdPacked >> 16;
    DLINEPROPS& lines = *chart.Object(chart.macdPacked).GetLineProps();
    const DLINEPROP lineZero = lines.m_Line[0];
    // The signal line (line 1): the dash row (4) gives it code 2, then a colour.
    chart.Select(pane, index, 1);
    chart.ChooseStyle(4);
    EXPECT_EQ(lines.m_Line[1].m_nThickness, 2);
    chart.ChooseStyle(1);
    EXPECT_EQ(lines.m_Line[1].m_nThickness, 1);
    chart.ChooseColour(0x00123456);
    EXPECT_EQ(lines.m_Line[1].m_crLine, 0x00123456u);
    EXPECT_EQ(lines.m_Line[0].m_crLine, lineZero.m_crLine);
    EXPECT_EQ(lines.m_Line[0].m_nThickness, lineZero.m_nThickness);
    // Each change told the parent, with the indicator's parameters.
    const auto changes = chart.Sent(chartmsg::kPropertyChanged);
    ASSERT_EQ(changes.size(), 3u) << chart.parent.dump();
    for (const auto& change : changes) {
        EXPECT_EQ(change.wLow, pane);
        EXPECT_EQ(change.wHigh, index);
        EXPECT_EQ(change.record, "jipyo 12,26,9 bases 1");
    }

    // The base line at 0: the dot-dash row (6) and a colour reach base line 0.
    chart.Select(pane, index, 1000);
    chart.ChooseStyle(6);
    chart.ChooseColour(0x00654321);
    EXPECT_EQ(lines.m_BaseLine.m_nWidth[0], 4);
    EXPECT_EQ(lines.m_BaseLine.m_crLine[0], 0x00654321u);
    EXPECT_EQ(lines.m_Line[1].m_crLine, 0x00123456u);

    // Delete on the base line removes only it and reports the series' new look.
    chart.parent.clear();
    InputScript().key(Qt::Key_Delete).run(&chart.canvas);
    EXPECT_EQ(lines.m_BaseLine.m_nCount, 0);
    EXPECT_TRUE(chart.Sent(chartmsg::kSeriesDeleted).empty());
    const auto after = chart.Sent(chartmsg::kPropertyChanged);
    ASSERT_EQ(after.size(), 1u) << chart.parent.dump();
    EXPECT_EQ(after[0].record, "jipyo 12,26,9 bases 0");
    EXPECT_EQ(chart.canvas.GetRegionCount(), 3);
    EXPECT_EQ(chart.canvas.m_bActive, 0);

    // Volume bars take the colour as their bar colour and travel as their style record.
    chart.parent.clear();
    chart.Select(1, 0, CommandsChart::kAnyPart);
    chart.ChooseColour(0x00ABCDEF);
    const auto volume = chart.Sent(chartmsg::kPropertyChanged);
    ASSERT_EQ(volume.size(), 1u) << chart.parent.dump();
    EXPECT_EQ(volume[0].record, "all bar ABCDEF");
}

TEST(CanvasCommandsWindowTest, DeleteRemovesTheSelectedDrawingTool) {
    CommandsChart chart;
    const auto tools = [&] {
        int32_t n = chart.canvas.CanvasTrend().GetTrendCount();
        for (int32_t id = 0; id < 16; ++id) {
            if (CRegionCanvas* pane = chart.canvas.GetRegion(id)) {
                n += pane->GetTrendCount();
            }
        }
        return n;
    };
    platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kCommand, 32786, 0);
    QApplication::processEvents();
    const platform::ui::Rect r = chart.canvas.GetRegion(0)->GetRealRegionRect();
    const QPoint from(r.left + r.width() / 3, r.top + r.height() / 3);
    InputScript().drag(from, from + QPoint(150, 60)).run(&chart.canvas);
    ASSERT_EQ(tools(), 1);
    ASSERT_NE(chart.canvas.m_nSelTrend, 0);
    InputScript().key(Qt::Key_Delete).run(&chart.canvas);
    EXPECT_EQ(tools(), 0);
    EXPECT_EQ(chart.canvas.m_nSelTrend, 0);
    EXPECT_TRUE(chart.Sent(chartmsg::kSeriesDeleted).empty());
}

// A double click on a selected drawing tool opens its settings (a text tool: its text dialog)
// unless the owner switched the dialogs off; with a series selected nothing opens.
TEST(CanvasCommandsWindowTest, DoubleClickOpensTheSelectedToolsSettings) {
    ScriptedChartDialogs dialogs;
    ScopedChartDialogs scoped(dialogs);
    CommandsChart chart;
    dialogs.Queue<TrendTextMembers>(chartdialogs::kTextInput, chartdialogs::kIdOk,
                                    [](TrendTextMembers& m) { m.text = "memo"; });
    platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kCommand, 32790, 0);
    QApplication::processEvents();
    const platform::ui::Rect r = chart.canvas.GetRegion(0)->GetRealRegionRect();
    const QPoint at(r.left + r.width() / 3, r.top + r.height() / 4);
    InputScript().click(at).run(&chart.canvas);
    ASSERT_EQ(chart.canvas.GetRegion(0)->GetTrendCount(), 1);
    ASSERT_NE(chart.canvas.m_nSelTrend, 0);
    ASSERT_EQ(dialogs.runs().size(), 1u);
    dialogs.Queue<TrendTextMembers>(chartdialogs::kTextInput, chartdialogs::kIdOk,
                                    [](TrendTextMembers& m) { m.text = "changed"; });
    InputScript().doubleClick(at + QPoint(3, 3)).run(&chart.canvas);
    ASSERT_EQ(dialogs.runs().size(), 2u);
    EXPECT_EQ(dialogs.runs().back(), chartdialogs::kTextInput);
    EXPECT_EQ(chart.canvas.GetRegion(0)->GetTrendList().front()->text, "changed");
    // Dialogs switched off: the double click opens nothing.
    chart.canvas.DialogEnable(0);
    InputScript().doubleClick(at + QPoint(3, 3)).run(&chart.canvas);
    EXPECT_EQ(dialogs.runs().size(), 2u);
}

}  // namespace canvas_commands_window_test
