// The drawing tools under a person's mouse and keys on the real chart window: every kind drawn
// by a drag from its command, the pitchfork by three clicks, Escape, repeated drawing, the
// handles, dragging, nudging, the text tool's dialog and the trend commands. The window is shown
// under the parent stand-in with the event loop running.
#include <gtest/gtest.h>

#include <QApplication>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartLog.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/tools/CChartTrendBar.h"
#include "ChartEngineEx/tools/TrendDialogs.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kit/ChartInput.h"
#include "kit/ParentStandIn.h"
#include "kit/ShotWriter.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/ListView.h"

namespace canvas_tools_test {

using charttest::InputScript;

struct ToolChart {
    explicit ToolChart(int32_t bars = 60, COLORREF back = 0x00501400) {
        kxtest::TestApp();
        parent.resize(800, 600);
        canvas.SetBackColor(back);
        // The time axis in the chart's look, as the chart screen sets it.
        const bool light = back == 0x00FFFFFF;
        canvas.SetTimeBackColor(back);
        canvas.SetTimeFontColor(light ? 0x00000000 : 0x00FFFFFF);
        canvas.SetTimeFrameColor(light ? 0x00808080 : 0x00C0C0C0);
        canvas.Create(&parent);
        canvas.setGeometry(0, 0, 800, 600);
        parent.show();
        kxtest::PumpUntil([&] { return canvas.isVisible(); });
        canvas_test::CanvasLoadDaily(canvas, bars, price, volume);
        canvas.PaintNow();
        QApplication::processEvents();
        parent.clear();
    }
    CRegionCanvas& Pane(int32_t id = 0) { return *canvas.GetRegion(id); }
    // A point of the price pane at a fraction of its plot.
    QPoint At(double fx, double fy, int32_t pane = 0) {
        const platform::ui::Rect r = Pane(pane).GetRealRegionRect();
        return {r.left + static_cast<int>(fx * r.width()),
                r.top + static_cast<int>(fy * r.height())};
    }
    int32_t Tools() {
        int32_t n = canvas.CanvasTrend().GetTrendCount();
        for (int32_t id = 0; id < canvas.GetRegionCount(); ++id) {
            if (CRegionCanvas* pane = canvas.GetRegion(id))
                n += pane->GetTrendCount();
        }
        return n;
    }
    void Command(int32_t id) {
        platform::MessageQueue::ui().send(canvas.handle(), chartmsg::kCommand,
                                          static_cast<platform::WParam>(id), 0);
        QApplication::processEvents();
    }

    platform::QtMessagePump pump;
    charttest::ParentStandIn parent;
    CCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
};

TEST(CanvasToolsTest, EveryKindIsDrawnByADragFromItsCommand) {
    ScriptedChartDialogs dialogs;
    ScopedChartDialogs scoped(dialogs);
    for (int32_t command = 32786; command <= 32812; ++command) {
        const int32_t kind = trendkind::KindFromCommand(command);
        if (kind == trendkind::kPitchfork)
            continue;  // three clicks, below
        SCOPED_TRACE(kind);
        ToolChart chart;
        if (kind == trendkind::kText) {
            dialogs.Queue<TrendTextMembers>(chartdialogs::kTextInput, chartdialogs::kIdOk,
                                            [](TrendTextMembers& m) { m.text = "memo"; });
        }
        chart.Command(command);
        EXPECT_EQ(chart.canvas.GetTrendMode(), kind);
        InputScript().drag(chart.At(0.3, 0.4), chart.At(0.6, 0.6)).run(&chart.canvas);
        ASSERT_EQ(chart.Tools(), 1);
        const bool canvasLevel = trendkind::IsCanvasLevelKind(kind);
        const CTrend& holder = canvasLevel ? chart.canvas.CanvasTrend() : chart.Pane();
        ASSERT_EQ(holder.GetTrendCount(), 1);
        const CTrendInfo& info = *holder.GetTrendList().front();
        EXPECT_EQ(info.kind, kind);
        EXPECT_GT(info.selected, 0);
        EXPECT_EQ(chart.canvas.m_nSelTrend, canvasLevel ? 2 : 1);
        // One tool per command: the mode ends.
        EXPECT_EQ(chart.canvas.GetTrendMode(), 0);
        if (kind == trendkind::kText) {
            EXPECT_EQ(info.text, "memo");
        }
        if (kind == trendkind::kSymbol) {
            EXPECT_EQ(info.symbolId, 0);
        }
        chart.canvas.PaintNow();  // drawing the stored tool
    }
}

TEST(CanvasToolsTest, PitchforkTakesThreeClicksAndEscapeAbandonsIt) {
    ToolChart chart;
    chart.Command(32798);
    InputScript().click(chart.At(0.2, 0.5)).click(chart.At(0.4, 0.3)).run(&chart.canvas);
    EXPECT_EQ(chart.Tools(), 0);
    EXPECT_EQ(chart.canvas.GetTrendMode(), 15);
    InputScript().click(chart.At(0.4, 0.7)).run(&chart.canvas);
    ASSERT_EQ(chart.Pane().GetTrendCount(), 1);
    EXPECT_EQ(chart.Pane().GetTrendList().front()->kind, 15);
    EXPECT_EQ(chart.canvas.GetTrendMode(), 0);

    chart.Command(32798);
    InputScript()
        .click(chart.At(0.2, 0.5))
        .click(chart.At(0.4, 0.3))
        .key(Qt::Key_Escape)
        .click(chart.At(0.5, 0.5))
        .run(&chart.canvas);
    EXPECT_EQ(chart.Pane().GetTrendCount(), 1);
    EXPECT_EQ(chart.canvas.GetTrendMode(), 0);
}

TEST(CanvasToolsTest, RepeatModeKeepsTheKindAndAReleaseOffTheBarsCreatesNothing) {
    ToolChart chart;
    platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kTrendDraw, 1, 1);
    InputScript()
        .drag(chart.At(0.1, 0.2), chart.At(0.3, 0.3))
        .drag(chart.At(0.4, 0.2), chart.At(0.5, 0.3))
        .run(&chart.canvas);
    EXPECT_EQ(chart.Pane().GetTrendCount(), 2);
    EXPECT_EQ(chart.canvas.GetTrendMode(), 1);
    // Into the blank future area: nothing is created and the mode ends.
    const platform::ui::Rect plot = chart.Pane().GetRealRegionRect();
    InputScript().drag(chart.At(0.5, 0.5), {plot.right + 15, plot.top + 50}).run(&chart.canvas);
    EXPECT_EQ(chart.Pane().GetTrendCount(), 2);
    EXPECT_EQ(chart.canvas.GetTrendMode(), 0);
}

TEST(CanvasToolsTest, HandlesReshapeMoveAndAStillClickKeepsThePoints) {
    ToolChart chart;
    chart.Command(32786);
    const QPoint a = chart.At(0.2, 0.3);
    const QPoint b = chart.At(0.5, 0.6);
    InputScript().drag(a, b).run(&chart.canvas);
    ASSERT_EQ(chart.Pane().GetTrendCount(), 1);
    CTrendInfo& line = *chart.Pane().GetTrendList().front();
    chart.canvas.PaintNow();
    // Click the line's middle without moving: its points stay as they were.
    platform::ui::Point p1, p2, p3;
    int32_t kind = 0;
    chart.Pane().GetTrendPoints(&line, chart.canvas.m_nStartIndex,
                                chart.canvas.m_nStartIndex + chart.canvas.m_nDispCnt - 1,
                                chart.canvas.m_fXScale, p1, p2, p3, kind);
    const CTrendInfo before = line;
    const QPoint middle((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
    InputScript().click(middle).run(&chart.canvas);
    EXPECT_EQ(line.barIndex, before.barIndex);
    EXPECT_EQ(line.price, before.price);
    EXPECT_EQ(chart.canvas.m_nSelTrend, 1);
    // Point 1's handle reshapes: only point 1 moves.
    InputScript().drag({p1.x, p1.y}, {p1.x - 60, p1.y + 40}).run(&chart.canvas);
    EXPECT_LT(line.barIndex[0], before.barIndex[0]);
    EXPECT_EQ(line.barIndex[1], before.barIndex[1]);
    // The body moves both points.
    chart.Pane().GetTrendPoints(&line, chart.canvas.m_nStartIndex,
                                chart.canvas.m_nStartIndex + chart.canvas.m_nDispCnt - 1,
                                chart.canvas.m_fXScale, p1, p2, p3, kind);
    const CTrendInfo reshaped = line;
    const QPoint mid((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
    InputScript().drag(mid, mid + QPoint(40, 0)).run(&chart.canvas);
    EXPECT_GT(line.barIndex[0], reshaped.barIndex[0]);
    EXPECT_GT(line.barIndex[1], reshaped.barIndex[1]);
}

TEST(CanvasToolsTest, AHorizontalLineFollowsTheSnappedPrice) {
    ToolChart chart;
    chart.Command(32788);
    InputScript().drag(chart.At(0.5, 0.5), chart.At(0.5, 0.5)).run(&chart.canvas);
    ASSERT_EQ(chart.Pane().GetTrendCount(), 1);
    CTrendInfo& line = *chart.Pane().GetTrendList().front();
    platform::ui::Point p1, p2, p3;
    int32_t kind = 0;
    chart.Pane().GetTrendPoints(&line, chart.canvas.m_nStartIndex,
                                chart.canvas.m_nStartIndex + chart.canvas.m_nDispCnt - 1,
                                chart.canvas.m_fXScale, p1, p2, p3, kind);
    const QPoint from(chart.At(0.8, 0).x(), p2.y);
    const QPoint to = chart.At(0.3, 0.2);
    InputScript().drag(from, to).run(&chart.canvas);
    const platform::ui::Point snapped =
        chart.Pane().TransJapanPoint(platform::ui::Point{to.x(), to.y()});
    int32_t multiplier = 0, format = 0;
    EXPECT_EQ(line.price[1], chart.Pane().GetPriceFromY(snapped.y, multiplier, format));
}

TEST(CanvasToolsTest, DrawingAHorizontalLineShowsItsPriceBesideTheScale) {
    // The horizontal line (32788) shows them at the pointer's row; a trend line (32787) does not.
    for (const int32_t command : {32788, 32787}) {
        SCOPED_TRACE(command);
        ToolChart chart;
        chart.Command(command);
        const QPoint from = chart.At(0.5, 0.5);
        const QPoint to = chart.At(0.6, 0.3);
        bool left = false;
        bool right = false;
        QRect rightTip;
        InputScript()
            .press(from)
            .move(chart.At(0.55, 0.4))
            .move(to)
            .then([&](QWidget*) {
                left = chart.canvas.ValueTip(0).isVisible();
                right = chart.canvas.ValueTip(1).isVisible();
                rightTip = chart.canvas.ValueTip(1).geometry();
            })
            .release(to)
            .run(&chart.canvas);
        // Without a left scale the left tip has no room and stays hidden.
        EXPECT_FALSE(left);
        EXPECT_EQ(right, command == 32788);
        if (command == 32788) {
            // Beside the right scale, around the pointer's row.
            const QPoint global = chart.canvas.mapToGlobal(QPoint(0, 0));
            const int32_t row = to.y();
            EXPECT_LE(rightTip.top() - global.y(), row);
            EXPECT_GE(rightTip.bottom() - global.y(), row);
            EXPECT_GT(rightTip.left() - global.x(), chart.Pane().GetRealRegionRect().right);
        }
    }
}

// One gesture of the horizontal-line tool, quick (one move) or slow (many), makes a line at the
// release row, and a first drag on an unselected line moves it there; every release takes the
// price tips off the scales.
TEST(CanvasToolsTest, OneHorizontalLineGestureMakesOrMovesTheLineAndReleaseHidesItsTips) {
    struct Case {
        const char* name;
        int moves;
    };
    for (const Case c : {Case{"quick", 1}, Case{"slow", 12}}) {
        SCOPED_TRACE(c.name);
        ToolChart chart;
        const auto tipsShown = [&] {
            return chart.canvas.ValueTip(0).isVisible() || chart.canvas.ValueTip(1).isVisible();
        };
        const auto rowOf = [&](const CTrendInfo& line) {
            platform::ui::Point p1, p2, p3;
            int32_t kind = 0;
            chart.Pane().GetTrendPoints(const_cast<CTrendInfo*>(&line), chart.canvas.m_nStartIndex,
                                        chart.canvas.m_nStartIndex + chart.canvas.m_nDispCnt - 1,
                                        chart.canvas.m_fXScale, p1, p2, p3, kind);
            return p2.y;
        };
        const auto snappedRow = [&](QPoint at) {
            return chart.Pane().TransJapanPoint(platform::ui::Point{at.x(), at.y()}).y;
        };
        chart.Command(32788);
        const QPoint from = chart.At(0.5, 0.5);
        const QPoint to = chart.At(0.45, 0.3);
        InputScript().drag(from, to, c.moves).run(&chart.canvas);
        ASSERT_EQ(chart.Pane().GetTrendCount(), 1);
        const CTrendInfo& line = *chart.Pane().GetTrendList().front();
        EXPECT_EQ(trendkind::kHorizontal, line.kind);
        EXPECT_EQ(snappedRow(to), rowOf(line));
        EXPECT_FALSE(tipsShown());
        // Another click leaves the line unselected; one drag of it moves it.
        InputScript().click(chart.At(0.1, 0.9)).run(&chart.canvas);
        chart.canvas.PaintNow();
        ASSERT_EQ(0, chart.canvas.m_nSelTrend);
        const QPoint grab(chart.At(0.7, 0).x(), rowOf(line));
        const QPoint drop(grab.x(), chart.At(0, 0.7).y());
        InputScript().drag(grab, drop, c.moves).run(&chart.canvas);
        ASSERT_EQ(chart.Pane().GetTrendCount(), 1);
        EXPECT_EQ(snappedRow(drop), rowOf(line));
        EXPECT_FALSE(tipsShown());
    }
}

TEST(CanvasToolsTest, ArrowKeysNudgeByAtLeastOnePixel) {
    ToolChart chart(1500);  // bars narrower than a pixel
    ASSERT_LT(chart.canvas.m_fXScale, 1.0f);
    chart.Command(32786);
    InputScript().drag(chart.At(0.3, 0.3), chart.At(0.6, 0.6)).run(&chart.canvas);
    ASSERT_EQ(chart.Pane().GetTrendCount(), 1);
    CTrendInfo& line = *chart.Pane().GetTrendList().front();
    const auto bars = line.barIndex;
    const auto prices = line.price;
    InputScript().key(Qt::Key_Right).run(&chart.canvas);
    EXPECT_GT(line.barIndex[0], bars[0]);
    EXPECT_GT(line.barIndex[1], bars[1]);
    InputScript().key(Qt::Key_Up).run(&chart.canvas);
    EXPECT_GT(line.price[0], prices[0]);
}

TEST(CanvasToolsTest, TextToolStartsFromAndStoresTheProcessWideFontAndColour) {
    ScriptedChartDialogs dialogs;
    ScopedChartDialogs scoped(dialogs);
    ToolChart chart;
    ChartTextColour() = 0x0000AA00;
    COLORREF offered = 0;
    dialogs.Queue<TrendTextMembers>(chartdialogs::kTextInput, chartdialogs::kIdOk,
                                    [&](TrendTextMembers& m) {
                                        offered = m.colour;
                                        m.text = "line 1\nline 2";
                                        m.colour = 0x00AA0000;
                                        m.font.lfHeight = -20;
                                    });
    chart.Command(32790);
    InputScript().click(chart.At(0.4, 0.4)).run(&chart.canvas);
    EXPECT_EQ(offered, 0x0000AA00u);
    ASSERT_EQ(chart.Pane().GetTrendCount(), 1);
    EXPECT_EQ(chart.Pane().GetTrendList().front()->text, "line 1\nline 2");
    EXPECT_EQ(ChartTextColour(), 0x00AA0000u);
    EXPECT_EQ(ChartTextFont().lfHeight, -20);
    // A cancelled dialog leaves no tool.
    chart.Command(32790);
    InputScript().click(chart.At(0.6, 0.4)).run(&chart.canvas);
    EXPECT_EQ(chart.Pane().GetTrendCount(), 1);
    ChartTextFont() = DefaultChartTextFont();
    ChartTextColour() = 0x000000FF;
}

TEST(CanvasToolsTest, CopyLandsEightPixelsLowerAndSelectedDeleteNeedsASelection) {
    ToolChart chart;
    chart.Command(32817);  // nothing selected: nothing happens
    EXPECT_EQ(chart.Tools(), 0);
    chart.Command(32786);
    InputScript().drag(chart.At(0.2, 0.3), chart.At(0.5, 0.4)).run(&chart.canvas);
    ASSERT_EQ(chart.Pane().GetTrendCount(), 1);
    CTrendInfo* original = chart.Pane().GetTrendList().front().get();
    chart.Command(32822);
    ASSERT_EQ(chart.Pane().GetTrendCount(), 2);
    CTrendInfo* copy = chart.Pane().GetTrendList().back().get();
    EXPECT_EQ(original->selected, 0);
    EXPECT_EQ(copy->selected, 1);
    EXPECT_EQ(chart.canvas.m_posSelTrend, copy);
    EXPECT_EQ(copy->barIndex[0], original->barIndex[0]);
    const int32_t start = chart.canvas.m_nStartIndex;
    const int32_t end = start + chart.canvas.m_nDispCnt - 1;
    platform::ui::Point a1, a2, a3, b1, b2, b3;
    int32_t kind = 0;
    chart.Pane().GetTrendPoints(original, start, end, chart.canvas.m_fXScale, a1, a2, a3, kind);
    chart.Pane().GetTrendPoints(copy, start, end, chart.canvas.m_fXScale, b1, b2, b3, kind);
    EXPECT_NEAR(b1.y - a1.y, 8, 1);
    EXPECT_NEAR(b2.y - a2.y, 8, 1);
    chart.Command(32817);
    EXPECT_EQ(chart.Pane().GetTrendCount(), 1);
    chart.Command(32785);  // remove all, which also ends a tool mode
    EXPECT_EQ(chart.Tools(), 0);
}

TEST(CanvasToolsTest, ClosingAPaneRemovesTheCrossMarkersBoundToIt) {
    ToolChart chart;
    for (int i = 0; i < 2; ++i) {
        platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kTrendDraw, 28, 0);
        InputScript()
            .drag(chart.At(0.3 + 0.1 * i, 0.5, 1), chart.At(0.3 + 0.1 * i, 0.5, 1))
            .run(&chart.canvas);
    }
    ASSERT_EQ(chart.canvas.CanvasTrend().GetTrendCount(), 2);
    const platform::ui::Rect button = chart.Pane(1).m_rcCloseBtn;
    InputScript().click({button.left + 3, button.top + 3}).run(&chart.canvas);
    ASSERT_EQ(chart.canvas.GetRegionCount(), 1);
    EXPECT_EQ(chart.canvas.CanvasTrend().GetTrendCount(), 0);
    chart.canvas.PaintNow();
}

// The bar's date in the data window's first row as it stands.
std::string ToolDataWindowDate(CCanvas& canvas) {
    const platform::ui::ListView* list = canvas.SearchDataWnd().List();
    return list->rowCount() > 0 ? list->rowText(0, 1) : std::string();
}

// A trend line drawn from a to b, selected, with the points it got.
struct PlacedLine {
    QPoint middle;
    QPoint p1;
};
PlacedLine PlaceLine(ToolChart& chart, QPoint a, QPoint b) {
    chart.Command(32786);
    InputScript().drag(a, b).run(&chart.canvas);
    chart.canvas.PaintNow();
    CTrendInfo* line = chart.Pane().GetTrendList().front().get();
    platform::ui::Point p1, p2, p3;
    int32_t kind = 0;
    chart.Pane().GetTrendPoints(line, chart.canvas.m_nStartIndex,
                                chart.canvas.m_nStartIndex + chart.canvas.m_nDispCnt - 1,
                                chart.canvas.m_fXScale, p1, p2, p3, kind);
    return {{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2}, {p1.x, p1.y}};
}

// Guards the mouse order: the tools' drag and creation steps ran before the data window's, so
// the data window stayed on the bar where the gesture began.
TEST(CanvasToolsTest, TheDataWindowFollowsThePointerWhileAToolIsDraggedOrDrawn) {
    struct Case {
        const char* what;
        bool drawing;
        COLORREF back;
    };
    for (const Case& c :
         {Case{"dragging_dark", false, 0x00501400}, Case{"drawing_light", true, 0x00FFFFFF},
          Case{"dragging_light", false, 0x00FFFFFF}}) {
        SCOPED_TRACE(c.what);
        const bool drawing = c.drawing;
        ToolChart chart(60, c.back);
        chart.Command(2010);
        ASSERT_TRUE(chart.canvas.SearchDataWnd().isVisible());
        QPoint from = chart.At(0.3, 0.4);
        if (drawing) {
            chart.Command(32786);
        } else {
            from = PlaceLine(chart, chart.At(0.2, 0.3), chart.At(0.5, 0.6)).middle;
            ASSERT_EQ(chart.Pane().GetTrendCount(), 1);
        }
        const QPoint to = from + QPoint(-90, 15);
        std::string atStart;
        std::string during;
        InputScript()
            .move(from)
            .then([&](QWidget*) { atStart = ToolDataWindowDate(chart.canvas); })
            .press(from)
            .move(from + QPoint(-40, 5))
            .move(to)
            .then([&](QWidget*) {
                EXPECT_TRUE(drawing ? chart.canvas.m_bTrendCreating != 0
                                    : chart.canvas.m_bTrendDragging != 0);
                during = ToolDataWindowDate(chart.canvas);
                charttest::SaveShot(chart.parent, std::string("tool_data_window_") + c.what);
            })
            .release(to)
            .move(from)
            .move(to)
            .run(&chart.canvas);
        const std::string hovered = ToolDataWindowDate(chart.canvas);
        ASSERT_FALSE(atStart.empty());
        ASSERT_NE(hovered, atStart) << "the two points must be on different bars";
        EXPECT_EQ(during, hovered);
        EXPECT_EQ(chart.Pane().GetTrendCount(), 1);
    }
}

// Guards the release order: the tools' release returned before the pane notices and the close
// buttons, so a parent that asked for the notices heard nothing after a tool drag or a drawn
// tool. Only a tool that could not be created ends the release there.
TEST(CanvasToolsTest, AReleaseAfterAToolGestureStillTellsTheParentItsPane) {
    struct Case {
        const char* what;
        bool place;      // a line is placed first and then dragged by its body
        bool offBars;    // the drawing ends in the blank area right of the bars
        size_t notices;  // pane-selected notices after the gesture
    };
    for (const Case& c : {Case{"tool drag", true, false, 1}, Case{"drawn tool", false, false, 1},
                          Case{"tool that cannot be made", false, true, 0}}) {
        SCOPED_TRACE(c.what);
        ToolChart chart;
        QPoint from = chart.At(0.3, 0.4);
        QPoint to = chart.At(0.5, 0.5);
        if (c.place) {
            from = PlaceLine(chart, chart.At(0.2, 0.3), chart.At(0.5, 0.6)).middle;
            to = from + QPoint(-50, 20);
        } else {
            chart.Command(32786);
        }
        if (c.offBars) {
            const platform::ui::Rect plot = chart.Pane().GetRealRegionRect();
            to = {plot.right + 15, plot.top + 50};
        }
        const int32_t toolsBefore = chart.Tools();
        QApplication::processEvents();
        chart.canvas.SetRegionSelMsg(1);
        chart.parent.clear();
        InputScript().drag(from, to, 4).run(&chart.canvas);
        kxtest::PumpUntil(
            [&] {
                return !chart.parent.messagesOf(chartmsg::kRegionSelected - platform::kUserMessage)
                            .empty();
            },
            c.notices > 0 ? 500 : 100);
        const auto selected =
            chart.parent.messagesOf(chartmsg::kRegionSelected - platform::kUserMessage);
        ASSERT_EQ(selected.size(), c.notices) << chart.parent.dump();
        if (c.notices > 0) {
            ASSERT_TRUE(selected[0].wText.has_value());
            EXPECT_EQ(*selected[0].wText, chart.Pane().m_strKey);
        }
        EXPECT_EQ(chart.Tools(), toolsBefore + (c.place || c.offBars ? 0 : 1));
        EXPECT_EQ(chart.canvas.GetTrendMode(), 0);
    }
}

// The tools under the pointer choose the cursor: the body the move cursor, a point the resize
// cursor, elsewhere the default; a drag keeps the cursor of the part it grabbed.
TEST(CanvasToolsTest, TheCursorTellsTheToolsPartUnderThePointer) {
    ToolChart chart;
    const PlacedLine line = PlaceLine(chart, chart.At(0.2, 0.3), chart.At(0.5, 0.6));
    const QPoint away = chart.At(0.8, 0.1);
    struct Step {
        const char* what;
        QPoint at;
        bool press;
        int32_t kind;
    };
    const Step steps[] = {
        {"hover body", line.middle, false, 1},
        {"hover point", line.p1, false, 2},
        {"hover away", away, false, 0},
        {"press body", line.middle, true, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        InputScript script;
        script.move(step.at);
        if (step.press)
            script.press(step.at);
        script.run(&chart.canvas);
        EXPECT_EQ(chart.canvas.GetCursorKind(), step.kind);
    }
    InputScript()
        .move(line.middle + QPoint(-30, 10))
        .then([&](QWidget*) {
            EXPECT_TRUE(chart.canvas.m_bTrendDragging != 0);
            EXPECT_EQ(chart.canvas.GetCursorKind(), 1);
        })
        .release(line.middle + QPoint(-30, 10))
        .move(away)
        .run(&chart.canvas);
    EXPECT_EQ(chart.canvas.GetCursorKind(), 0);
}

// The same order for the close buttons: a tool dragged onto a pane's close button reports that
// pane to the parent, as a plain release there does.
TEST(CanvasToolsTest, AToolDragDroppedOnACloseButtonReportsThatPane) {
    ToolChart chart;
    const QPoint middle = PlaceLine(chart, chart.At(0.2, 0.3), chart.At(0.5, 0.6)).middle;
    const platform::ui::Rect button = chart.Pane(1).m_rcCloseBtn;
    ASSERT_FALSE(button.isEmpty());
    chart.parent.clear();
    const QPoint drop(button.left + 3, button.top + 3);
    InputScript()
        .press(middle)
        .move(middle + QPoint(0, 10))
        .move(drop)
        .release(drop)
        .run(&chart.canvas);
    const auto closes = chart.parent.messagesOf(chartmsg::kRegionClose - platform::kUserMessage);
    ASSERT_EQ(closes.size(), 1u) << chart.parent.dump();
    EXPECT_EQ(closes[0].wParam, 1u);
}

}  // namespace canvas_tools_test

namespace canvas_tools_test {

TEST(TrendBarTest, EighteenControlsInTwentyTwoPixelsWithTheOverflowButton) {
    ToolChart chart;
    CChartTrendBar* bar = chart.canvas.TrendBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->width(), 22);
    EXPECT_EQ(bar->geometry().right(), chart.canvas.width() - 1);
    EXPECT_EQ(bar->PushCount() + bar->SeparatorCount(), 18);
    EXPECT_FALSE(bar->OverflowShown());
    // A short window puts the rest behind the overflow button.
    chart.canvas.resize(800, 200);
    QApplication::processEvents();
    EXPECT_TRUE(bar->OverflowShown());
    chart.canvas.resize(800, 600);
    QApplication::processEvents();
    // A button does what the menu entry does.
    auto* button = dynamic_cast<QWidget*>(bar->GetCtrl(32788));
    ASSERT_NE(button, nullptr);
    kxtest::MouseClick(button, QPoint(10, 10), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(chart.canvas.GetTrendMode(), 3);
}

TEST(TrendBarTest, StandsLeftOfTheDataWindowAndBesideADerivedChart) {
    ToolChart chart;
    CChartTrendBar* bar = chart.canvas.TrendBar();
    ASSERT_NE(bar, nullptr);
    // The data window (2010) takes the right edge; the bar moves to its left, so no strip of the
    // chart is left between them, and the chart ends where the bar begins.
    chart.Command(2010);
    const QRect data = chart.canvas.SearchDataWnd().geometry();
    ASSERT_TRUE(chart.canvas.SearchDataWnd().isVisible());
    EXPECT_EQ(bar->geometry().right() + 1, data.left());
    EXPECT_EQ(bar->geometry().top(), data.top());
    EXPECT_EQ(bar->geometry().height(), data.height());
    EXPECT_EQ(chart.canvas.m_rcView.right, bar->geometry().left());
    chart.Command(2010);
    EXPECT_EQ(bar->geometry().right(), chart.canvas.width() - 1);
    // A derived chart is drawn left of the bar, never under it.
    DALLPROPNPARAM prop;
    ASSERT_NE(chart.canvas.ChangeExChart(1012, &prop, chart.price, -1), 0);
    QApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_LE(chart.canvas.m_rcExclu.right, bar->geometry().left());
    EXPECT_EQ(bar->geometry().bottom(), chart.canvas.height() - 1);  // no bottom bar meanwhile
    chart.canvas.ChangeExChart(0, nullptr, -1, -1);
}

TEST(TrendBarTest, SymbolPickerOpensOncePicksAndClosingEndsTheMode) {
    ToolChart chart;
    chart.Command(32812);
    chart.Command(32812);
    CTrendPattern* picker = chart.canvas.TrendPattern();
    ASSERT_NE(picker, nullptr);
    int pickers = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        pickers += window->isVisible() && window->windowTitle() == QString::fromUtf8("シンボル");
    }
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(chart.canvas.GetTrendMode(), 27);
    EXPECT_EQ(picker->windowTitle(), QString::fromUtf8("シンボル"));
    kxtest::MouseClick(picker, QPoint(30, 45), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(chart.canvas.Properties().m_nTrendPattern, 11);
    // A symbol placed now carries the picked number.
    InputScript().click(chart.At(0.4, 0.5)).run(&chart.canvas);
    ASSERT_EQ(chart.Pane().GetTrendCount(), 1);
    EXPECT_EQ(chart.Pane().GetTrendList().front()->symbolId, 11);
    // Closing the picker by its caption ends the symbol mode.
    chart.Command(32812);
    ASSERT_NE(chart.canvas.TrendPattern(), nullptr);
    chart.canvas.TrendPattern()->close();
    QApplication::processEvents();
    EXPECT_EQ(chart.canvas.GetTrendMode(), 0);
    EXPECT_EQ(chart.canvas.Properties().m_nTrendPattern, -1);
}

// Choosing another tool while the picker is open closes it and keeps the new tool's mode (its
// closing notice used to end every mode).
TEST(TrendBarTest, ChoosingAnotherToolWhileThePickerIsOpenKeepsTheNewMode) {
    ToolChart chart;
    chart.Command(32812);
    ASSERT_NE(chart.canvas.TrendPattern(), nullptr);
    chart.Command(32787);
    QApplication::processEvents();
    EXPECT_EQ(chart.canvas.TrendPattern(), nullptr);
    EXPECT_EQ(chart.canvas.GetTrendMode(), 2);
}

}  // namespace canvas_tools_test

namespace canvas_tools_test {

// Every kind placed on a light and a dark chart and painted (pictures written with
// KX_CHART_SHOTS as tools_<light|dark>.png); then each kind's rubber band in modes 1 and 2
// drawn twice on the front image leaves its pixels as they were.
TEST(TrendGalleryTest, EveryKindPaintsInBothLooksAndRubberBandsRestore) {
    struct Look {
        const char* name;
        COLORREF back;
        COLORREF tool;
    };
    for (const Look& look :
         {Look{"light", 0x00FFFFFF, 0x000000C0}, Look{"dark", 0x00201810, 0x0000FFFF}}) {
        // The symbol pictures come from the resources, read when a chart window is created.
        const std::string saved = platform::GetAppPath();
        platform::SetAppPathForTesting(KX_RESOURCES_DIR);
        ToolChart chart(80);
        platform::SetAppPathForTesting(saved);
        chart.canvas.SetBackColor(look.back);
        chart.canvas.m_crTrend = look.tool;
        chart.canvas.m_bTrendInfoDisp = 1;
        chart.canvas.LinkTrendHolders();
        CRegionCanvas& pane = chart.Pane();
        const int32_t start = chart.canvas.m_nStartIndex;
        const int32_t end = start + chart.canvas.m_nDispCnt - 1;
        const float xs = chart.canvas.m_fXScale;
        const platform::ui::Rect r = pane.GetRealRegionRect();
        int32_t placed = 0;
        for (int32_t kind = 1; kind <= 28; ++kind) {
            // A grid of small figures: 7 columns, 4 rows.
            const int32_t col = (kind - 1) % 7;
            const int32_t row = (kind - 1) / 7;
            const int32_t x0 = r.left + 20 + col * (r.width() - 40) / 7;
            const int32_t y0 = r.top + 20 + row * (r.height() - 30) / 4;
            const int32_t w = (r.width() - 40) / 7 - 20;
            const int32_t h = (r.height() - 30) / 4 - 25;
            CTrend& holder = trendkind::IsCanvasLevelKind(kind)
                                 ? static_cast<CTrend&>(chart.canvas.CanvasTrend())
                                 : static_cast<CTrend&>(pane);
            CTrendInfo* info = holder.AddTrendInfo(
                x0, y0, x0 + w, y0 + h, x0 + w / 2, y0 + h, kind, start, end, xs,
                trendkind::IsCanvasLevelKind(kind) ? 1 : 0, kind % 2, &pane, 0);
            if (info == nullptr) {
                ADD_FAILURE() << "kind " << kind << " not placed";
                continue;
            }
            ++placed;
            if (kind == trendkind::kText)
                info->text = "メモ\nnote";
            if (kind == trendkind::kSymbol)
                info->symbolId = 7;
            if (kind == trendkind::kGannFanUp || kind == trendkind::kGannFanDown) {
                info->gannShowInfo = 1;
            }
            if (kind == trendkind::kFourDivision)
                info->gannPricePerBar = 1;
            if (kind == 9 || kind == 16)
                info->selected = 1;
        }
        EXPECT_EQ(placed, 28);
        chart.canvas.PaintNow();
        QApplication::processEvents();
        charttest::SaveShot(chart.canvas, std::string("tools_") + look.name);
        if (!charttest::ShotFolder().empty()) {
            const QImage whole = chart.canvas.grab().toImage();
            charttest::SaveShot(whole.copy(540, 330, 260, 90).scaled(1040, 360),
                                std::string("tools_detail_") + look.name);
        }
        // Rubber bands: drawn twice on the front image, nothing changes.
        platform::ui::WindowSurface& front = chart.canvas.FrontSurface();
        const QImage before = chart.canvas.grab().toImage();
        pane.m_bTrendOnWindow = 1;
        for (const auto& record : pane.GetTrendList()) {
            platform::ui::Point p1, p2, p3;
            int32_t kind = 0;
            pane.GetTrendPoints(record.get(), start, end, xs, p1, p2, p3, kind);
            for (int32_t mode : {1, 2}) {
                for (int i = 0; i < 2; ++i) {
                    pane.DrawTrendByKind(front.dc(), p1, p2, p3, kind, mode, 1,
                                         mode == 1 ? record.get() : nullptr, nullptr, nullptr);
                }
            }
        }
        pane.m_bTrendOnWindow = 0;
        front.flush(front.dc().surface());
        QApplication::processEvents();
        const QImage after = chart.canvas.grab().toImage();
        EXPECT_EQ(before, after) << look.name;
    }
}

}  // namespace canvas_tools_test

namespace canvas_tools_test {

// A tool's value labels read on the chart's ground in both looks: the label's text pixels stand
// apart from the ground by a clear luminance difference, with the tool in its default red and
// in a colour close to the ground (pictures written with KX_CHART_SHOTS as
// tools_labels_<look>_<n>.png).
TEST(TrendGalleryTest, ValueLabelsStandOutFromTheGroundInBothLooks) {
    const auto luminance = [](QRgb c) {
        return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
    };
    struct Look {
        const char* name;
        COLORREF back;
        COLORREF tool;
    };
    const Look looks[] = {{"light", 0x00FFFFFF, 0x000000FF},
                          {"dark", 0x00501400, 0x000000FF},
                          {"light", 0x00FFFFFF, 0x00F0E0FF},
                          {"dark", 0x00501400, 0x00602010}};
    int32_t n = 0;
    for (const Look& look : looks) {
        SCOPED_TRACE(testing::Message() << look.name << " tool " << std::hex << look.tool);
        ToolChart chart(80, look.back);
        chart.canvas.m_crTrend = look.tool;
        chart.canvas.m_bTrendInfoDisp = 1;
        chart.canvas.LinkTrendHolders();
        CRegionCanvas& pane = chart.Pane();
        const int32_t start = chart.canvas.m_nStartIndex;
        const int32_t end = start + chart.canvas.m_nDispCnt - 1;
        const float xs = chart.canvas.m_fXScale;
        const platform::ui::Rect r = pane.GetRealRegionRect();
        // A horizontal line near the top, above the bars: its price label lies on bare ground.
        // The label's pixels are those that change when the tool's labels are switched on.
        const int32_t y = r.top + 8;
        CTrendInfo* info =
            pane.AddTrendInfo(r.left + 10, y, r.right - 10, y, 0, 0, trendkind::kHorizontal, start,
                              end, xs, 0, 0, &pane, 0);
        ASSERT_NE(info, nullptr);
        info->showInfo = 0;
        chart.canvas.PaintNow();
        QApplication::processEvents();
        const QImage bare = chart.canvas.grab().toImage();
        info->showInfo = 1;
        chart.canvas.PaintNow();
        QApplication::processEvents();
        const QImage image = chart.canvas.grab().toImage();
        charttest::SaveShot(image,
                            std::string("tools_labels_") + look.name + "_" + std::to_string(n++));
        int32_t changed = 0;
        int32_t strong = 0;
        for (int32_t py = r.top; py < r.bottom; ++py) {
            for (int32_t px = r.left; px < r.right; ++px) {
                const QRgb was = bare.pixel(px, py);
                const QRgb now = image.pixel(px, py);
                if (was == now)
                    continue;
                ++changed;
                strong += std::abs(luminance(now) - luminance(was)) >= 100 ? 1 : 0;
            }
        }
        EXPECT_GT(changed, 40);
        EXPECT_GT(strong, 40);
    }
}

}  // namespace canvas_tools_test
