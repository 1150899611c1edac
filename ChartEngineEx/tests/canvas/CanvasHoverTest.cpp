// The chart window under a hovering pointer: the cross's value tips, the data tip, the data
// window and the data list, the remaining gestures (signal marks, the Y shift of a price-pane
// drag, keys, leaving the window) and that hovering never recomposes the picture. The window is
// shown and active under the parent stand-in with the event loop running.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kit/ChartInput.h"
#include "kit/ParentStandIn.h"
#include "kit/ShotWriter.h"
#include "kxtest/TestApp.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/ListView.h"

namespace {

using charttest::InputScript;

struct HoverChart {
    explicit HoverChart(int32_t bars = 300, QSize size = QSize(800, 600), int32_t blanks = 0) {
        kxtest::TestApp();
        parent.resize(size);
        canvas.Create(&parent);
        canvas.setGeometry(0, 0, size.width(), size.height());
        parent.show();
        parent.activateWindow();
        kxtest::PumpUntil([&] { return canvas.isVisible() && QApplication::activeWindow(); });
        if (blanks == 0) {
            canvas_test::CanvasLoadDaily(canvas, bars, price, volume);
        } else {
            LoadWithBlanks(bars, blanks);
        }
        canvas.PaintNow();
        QApplication::processEvents();
        parent.clear();
    }
    // The daily chart with `blanks` empty future slots right of the newest bar.
    void LoadWithBlanks(int32_t bars, int32_t blanks) {
        const std::vector<int32_t> dates = canvas_test::CanvasDays(bars);
        const canvas_test::CanvasOhlc p = canvas_test::CanvasPrices(bars);
        const int32_t total = bars + blanks;
        canvas.StopDraw();
        const int32_t time = canvas.AddTime(dates.data(), bars, 2, 0, total);
        price = canvas.AddData(p.open.data(), p.high.data(), p.low.data(), p.close.data(), bars, 0,
                               time, 0, 100000, "USD/JPY", 3, 0, 0, total, "USDJPY", 0);
        const int32_t pane = canvas.AddRegion(0, 1, 0);
        DALLPROP prop;
        canvas.AddDrawObject(pane, price, 1, 0, &prop, 0, 0, "USDJPY");
        canvas.StartDraw();
        canvas.CalcXScale();
        canvas.SetAutoScale();
    }
    // A point of the price pane on the candles (or where nothing answers).
    QPoint PricePoint(bool onSeries) {
        CRegionCanvas* pane = canvas.GetRegion(0);
        const platform::ui::Rect r = pane->GetCalcuRegionRect();
        for (int32_t x = r.left + 40; x < r.right - 60; x += 3) {
            for (int32_t y = r.top + 2; y < r.bottom - 2; y += 2) {
                if ((pane->IsSeletedDrawObject(platform::ui::Point{x, y}) != -1) == onSeries) {
                    return {x, y};
                }
            }
        }
        ADD_FAILURE() << "no such point";
        return {};
    }
    // The point over the bar at data position `position` (newest slot first) at row y.
    QPoint PointAt(int32_t position, int32_t y) {
        const int32_t n = canvas.MainTimeDataCell_GetDataCnt();
        const int32_t view = n - canvas.m_nStartIndex - position - 1;
        const int32_t x =
            canvas.m_rcChart.left + canvas.Properties().GetIndexWidth(1) +
            static_cast<int32_t>((static_cast<float>(view) + 0.5f) * canvas.m_fXScale);
        return {x, y};
    }
    std::vector<charttest::ParentMessage> Of(uint32_t message) const {
        return parent.messagesOf(static_cast<int32_t>(message - platform::kUserMessage));
    }

    platform::QtMessagePump pump;
    charttest::ParentStandIn parent;
    CCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
};

// Counts the hide events of the widgets it watches.
struct HideCounter : QObject {
    int hides = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        hides += event->type() == QEvent::Hide ? 1 : 0;
        return false;
    }
};

TEST(CanvasHoverTest, CrossShowsValueTipsOnBothScalesAndTheTimeAxis) {
    HoverChart chart(300, QSize(800, 600), 8);
    chart.canvas.SetChartCrossCursor(1);
    const QPoint at = chart.PricePoint(false);
    InputScript().move(at).run(&chart.canvas);
    // The right scale and the time axis show theirs; the left scale is the narrow gap here, so
    // its tip has no room, but its text is made all the same.
    EXPECT_TRUE(chart.canvas.ValueTip(1).isVisible());
    EXPECT_TRUE(chart.canvas.ValueTip(2).isVisible());
    const CCanvasBase::CrossTips& tips = chart.canvas.m_CrossTips;
    EXPECT_EQ(tips.time.size(), 10u) << tips.time;  // "2026/mm/dd"
    EXPECT_NE(tips.right.find('.'), std::string::npos) << tips.right;
    EXPECT_EQ(tips.right.size() - tips.right.find('.'), 4u) << tips.right;  // three decimals
    EXPECT_FALSE(tips.left.empty());
    charttest::SaveShot(chart.canvas, "cross_value_tips");

    // Over the blank bars right of the newest one the time tip stays hidden.
    ASSERT_GT(chart.canvas.MainTimeDataCell().GetFeedBlankCnt(), 0);
    InputScript().move(chart.PointAt(0, at.y())).run(&chart.canvas);
    EXPECT_FALSE(chart.canvas.ValueTip(2).isVisible());
    EXPECT_TRUE(chart.canvas.ValueTip(1).isVisible());

    // Leaving the window hides them all.
    InputScript().leave().run(&chart.canvas);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(chart.canvas.ValueTip(i).isVisible()) << i;
    }
    EXPECT_EQ(chart.canvas.GetCursorKind(), 4);
}

TEST(CanvasHoverTest, DataTipListsTheBarUnderThePointer) {
    HoverChart chart;
    const QPoint on = chart.PricePoint(true);
    InputScript().move(on).run(&chart.canvas);
    ASSERT_TRUE(chart.canvas.ToolTip().isVisible());
    const std::string& text = chart.canvas.m_strDataTip;
    EXPECT_EQ(text.rfind("日付\x14\x14", 0), 0u) << text;
    EXPECT_NE(text.find("終値\x14\x14"), std::string::npos) << text;
    EXPECT_NE(text.find("\x15\x15\x16\x16"), std::string::npos);
    charttest::SaveShot(chart.canvas.ToolTip(), "data_tip");

    // On another bar the tip stays up and shows that bar's rows, as a new tip would show them
    // there.
    CMSToolTipCtrl& tip = chart.canvas.ToolTip();
    HideCounter counter;
    tip.installEventFilter(&counter);
    const std::string first = text;
    QPoint other = on;
    CRegionCanvas* pane = chart.canvas.GetRegion(0);
    for (int32_t dx = 12; dx < 200 && other == on; ++dx) {
        for (int32_t y = on.y() - 30; y < on.y() + 30; ++y) {
            if (pane->IsSeletedDrawObject(platform::ui::Point{on.x() + dx, y}) != -1) {
                other = QPoint(on.x() + dx, y);
                break;
            }
        }
    }
    ASSERT_NE(other, on);
    InputScript().move(other).run(&chart.canvas);
    ASSERT_TRUE(tip.isVisible());
    EXPECT_EQ(counter.hides, 0);
    ASSERT_NE(chart.canvas.m_strDataTip, first);
    CMSToolTipCtrl fresh;
    fresh.Create(&chart.canvas);
    const QPoint global = chart.canvas.mapToGlobal(other);
    fresh.ShowDataTip({global.x() - 5, global.y() - 5, global.x() + 5, global.y() + 5},
                      chart.canvas.m_strDataTip, 20);
    EXPECT_EQ(tip.geometry(), fresh.geometry());
    EXPECT_EQ(tip.grab().toImage(), fresh.grab().toImage());
    // A row lower on the same bar the rows stay and the tip only moves, sized as before.
    const std::string rows = chart.canvas.m_strDataTip;
    const QPoint lower = other + QPoint(0, 1);
    InputScript().move(lower).run(&chart.canvas);
    ASSERT_EQ(chart.canvas.m_strDataTip, rows);
    const QPoint moved = chart.canvas.mapToGlobal(lower);
    fresh.ReplaceDataTip({moved.x() - 5, moved.y() - 5, moved.x() + 5, moved.y() + 5}, rows, 20);
    EXPECT_EQ(tip.geometry(), fresh.geometry());
    EXPECT_EQ(counter.hides, 0);
    tip.removeEventFilter(&counter);

    // Switched off by the chart screen, a tip already shown stays; the command hides it and
    // tells the parent.
    chart.canvas.SetChartToolTip(0);
    EXPECT_TRUE(chart.canvas.ToolTip().isVisible());
    chart.canvas.SetChartToolTip(1);
    platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kCommand, 2012, 0);
    QApplication::processEvents();
    EXPECT_FALSE(chart.canvas.ToolTip().isVisible());
    const auto toggled = chart.Of(chartmsg::kPanelToggled);
    ASSERT_EQ(toggled.size(), 1u);
    EXPECT_EQ(toggled[0].wParam, 2u);
    EXPECT_EQ(toggled[0].lParam, 0);

    // Empty space shows no tip.
    chart.canvas.SetChartToolTip(1);
    InputScript().move(chart.PricePoint(false)).run(&chart.canvas);
    EXPECT_FALSE(chart.canvas.ToolTip().isVisible());
}

TEST(CanvasHoverTest, DataWindowTogglesAndFollowsThePointer) {
    HoverChart chart;
    auto command = [&](int32_t id) {
        platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kCommand,
                                          static_cast<platform::WParam>(id), 0);
        QApplication::processEvents();
    };
    command(2010);
    ASSERT_TRUE(chart.canvas.SearchDataWnd().isVisible());
    EXPECT_EQ(chart.canvas.SearchDataWnd().width(), CCanvasBase::kDataWndWidth);
    const QPoint on = chart.PricePoint(true);
    InputScript().move(on).run(&chart.canvas);
    const platform::ui::ListView* list = chart.canvas.SearchDataWnd().List();
    ASSERT_GT(list->rowCount(), 4);
    EXPECT_EQ(list->rowText(0, 0), "日付");
    const int32_t fills = chart.canvas.SearchDataWnd().Fills();
    InputScript().move(on + QPoint(0, 3)).run(&chart.canvas);  // the same bar
    EXPECT_EQ(chart.canvas.SearchDataWnd().Fills(), fills);
    // Another bar: the rows there show its labels and values.
    const std::string firstDate = list->rowText(0, 1);
    InputScript()
        .move(on + QPoint(static_cast<int>(chart.canvas.m_fXScale * 5) + 1, 0))
        .run(&chart.canvas);
    const auto& items = chart.canvas.m_SearchWnd.Items();
    ASSERT_EQ(list->rowCount(), static_cast<int32_t>(items.size()));
    for (int32_t row = 0; row < list->rowCount(); ++row) {
        EXPECT_EQ(list->rowText(row, 0), items[static_cast<size_t>(row)].label) << row;
        EXPECT_EQ(list->rowText(row, 1), items[static_cast<size_t>(row)].value) << row;
    }
    EXPECT_NE(list->rowText(0, 1), firstDate);
    charttest::SaveShot(chart.canvas, "data_window");
    // The window's own cell drawing looks as the style's item drawing does.
    platform::ui::ListView* shown = chart.canvas.SearchDataWnd().List();
    const QImage own = shown->viewport()->grab().toImage();
    QAbstractItemDelegate* plain = shown->itemDelegate();
    QStyledItemDelegate styled;
    shown->setItemDelegate(&styled);
    const QImage byStyle = shown->viewport()->grab().toImage();
    shown->setItemDelegate(plain);
    EXPECT_EQ(own, byStyle);
    command(2010);
    EXPECT_FALSE(chart.canvas.SearchDataWnd().isVisible());
    const auto toggled = chart.Of(chartmsg::kPanelToggled);
    ASSERT_EQ(toggled.size(), 2u);
    EXPECT_EQ(toggled[0].wParam, 0u);
    EXPECT_EQ(toggled[0].lParam, 1);
    EXPECT_EQ(toggled[1].wParam, 0u);
    EXPECT_EQ(toggled[1].lParam, 0);
}

// What a widget was asked to paint.
struct PaintedRegion : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

// The data window following the pointer repaints the value cells that changed and leaves the
// labels alone: handing it the chart's colours again with each move repainted the whole list.
TEST(CanvasHoverTest, DataWindowRepaintsOnlyTheCellsThatChanged) {
    HoverChart chart;
    platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kCommand, 2010, 0);
    QApplication::processEvents();
    const QPoint on = chart.PricePoint(true);
    InputScript().move(on).run(&chart.canvas);
    platform::ui::ListView* list = chart.canvas.SearchDataWnd().List();
    ASSERT_GT(list->rowCount(), 4);
    QApplication::processEvents();
    PaintedRegion paints;
    list->viewport()->installEventFilter(&paints);
    InputScript()
        .move(on + QPoint(static_cast<int>(chart.canvas.m_fXScale * 5) + 1, 0))
        .run(&chart.canvas);
    QApplication::processEvents();
    list->viewport()->removeEventFilter(&paints);
    EXPECT_TRUE(paints.painted.intersects(list->visualRect(list->model()->index(0, 1))))
        << "the date cell was not repainted";
    for (int row = 0; row < list->rowCount(); ++row) {
        EXPECT_FALSE(paints.painted.intersects(list->visualRect(list->model()->index(row, 0))))
            << "label of row " << row << " repainted";
    }
    // After many moves over other bars the screen shows the list as a new picture of its rows.
    const platform::ui::Rect plot = chart.canvas.GetRegion(0)->GetCalcuRegionRect();
    InputScript script;
    for (int i = 0; i < 30; ++i) {
        script.move(QPoint(plot.left + 20 + (i * 37) % (plot.width() - 40),
                           plot.top + 10 + (i * 23) % (plot.height() - 20)));
    }
    script.run(&chart.canvas);
    QApplication::processEvents();
    QWidget* viewport = list->viewport();
    const QPoint corner = viewport->mapTo(viewport->window(), QPoint(0, 0));
    const QImage fresh = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage screen = viewport->screen()
                              ->grabWindow(viewport->window()->winId(), corner.x(), corner.y(),
                                           viewport->width(), viewport->height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(screen, fresh);
}

// The cross crossing a pane divider leaves it alone: the divider paints all of itself, so the
// strips the cross changes beneath it are not shown and the divider is not repainted (it was at
// every move).
TEST(CanvasHoverTest, CrossMovesDoNotRepaintThePaneDividers) {
    HoverChart chart;
    chart.canvas.SetChartCrossCursor(1);
    std::vector<QWidget*> dividers;
    for (QWidget* child : chart.canvas.findChildren<QWidget*>("Edge window")) {
        if (child->isVisible()) {
            dividers.push_back(child);
        }
    }
    ASSERT_FALSE(dividers.empty());
    QApplication::processEvents();
    PaintedRegion paints;
    for (QWidget* divider : dividers) {
        divider->installEventFilter(&paints);
    }
    const platform::ui::Rect plot = chart.canvas.GetRegion(0)->GetCalcuRegionRect();
    InputScript script;
    for (int i = 0; i < 10; ++i) {
        script.move(QPoint(plot.left + 20 + i * 31, plot.top + 10 + i * 7));
    }
    script.run(&chart.canvas);
    QApplication::processEvents();
    for (QWidget* divider : dividers) {
        divider->removeEventFilter(&paints);
    }
    EXPECT_TRUE(paints.painted.isEmpty()) << "a divider was repainted";
}

TEST(CanvasHoverTest, DataListShowsFiveBarsAndRefillsOutsideThem) {
    HoverChart chart;
    platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kCommand, 2011, 0);
    QApplication::processEvents();
    CSearchWnd& wnd = chart.canvas.SearchDataListWnd();
    ASSERT_TRUE(wnd.isVisible());
    EXPECT_EQ(wnd.height(), CCanvasBase::kDataListHeight);
    const platform::ui::ListView* list = wnd.List();
    ASSERT_EQ(list->columnCount(), 6);  // 日付, the four prices, the volume
    EXPECT_EQ(list->headerItem()->text(0).toStdString(), "日付");
    EXPECT_EQ(list->columnWidthPixels(0), 70);
    EXPECT_EQ(list->columnWidthPixels(1), 65);
    EXPECT_EQ(list->rowCount(), 5);
    charttest::SaveShot(chart.canvas, "data_list");

    // Over the five bars shown the list stays; one bar further it refills from there.
    const CSearchWndModel& model = chart.canvas.m_SearchWndList;
    const int32_t first = model.m_nCurIndex;
    const platform::ui::Rect plot = chart.canvas.GetRegion(0)->GetCalcuRegionRect();
    auto pointAt = [&](int32_t position) {
        return chart.PointAt(position, (plot.top + plot.bottom) / 2);
    };
    const int32_t fills = wnd.Fills();
    InputScript().move(pointAt(first + 2)).move(pointAt(first + 4)).run(&chart.canvas);
    EXPECT_EQ(wnd.Fills(), fills);
    InputScript().move(pointAt(first + 5)).run(&chart.canvas);
    EXPECT_EQ(wnd.Fills(), fills + 1);
    EXPECT_EQ(model.m_nCurIndex, first + 5);
}

TEST(CanvasHoverTest, HoveringNeverRecomposesThePicture) {
    HoverChart chart(2000, QSize(1280, 800));
    chart.canvas.SetChartCrossCursor(1);
    const int32_t composed = chart.canvas.m_nComposeCount;
    const QImage before = chart.canvas.FrontSurface().image().copy();
    const platform::ui::Rect plot = chart.canvas.GetRegion(0)->GetCalcuRegionRect();
    QElapsedTimer timer;
    timer.start();
    constexpr int kMoves = 200;
    InputScript script;
    for (int i = 0; i < kMoves; ++i) {
        script.move(QPoint(plot.left + 20 + (i * 37) % (plot.width() - 40),
                           plot.top + 10 + (i * 23) % (plot.height() - 20)));
    }
    script.run(&chart.canvas);
    const double perMove = static_cast<double>(timer.elapsed()) / kMoves;
    EXPECT_EQ(chart.canvas.m_nComposeCount, composed);
    // The cross drawn again where it stands leaves the kept picture as it was.
    const platform::ui::Point last = chart.canvas.GetCrossPoint();
    chart.canvas.DrawCrossCursor(last, 0, 1);
    EXPECT_EQ(chart.canvas.FrontSurface().image(), before);
#if !defined(KX_SANITIZED)
    EXPECT_LT(perMove, 8.0);
#endif
}

// The tips follow the pointer without being taken down: each move replaces a tip's text and
// place in the window that stays shown, and what it shows is what a new tip would show there.
TEST(CanvasHoverTest, CrossTipsAreReplacedInPlaceAsThePointerMoves) {
    HoverChart chart;
    chart.canvas.SetChartCrossCursor(1);
    const platform::ui::Rect plot = chart.canvas.GetRegion(0)->GetCalcuRegionRect();
    InputScript().move(QPoint(plot.left + 40, plot.top + 30)).run(&chart.canvas);
    CMSToolTipCtrl& right = chart.canvas.ValueTip(1);
    CMSToolTipCtrl& time = chart.canvas.ValueTip(2);
    ASSERT_TRUE(right.isVisible());
    ASSERT_TRUE(time.isVisible());
    const std::string firstRight = chart.canvas.m_CrossTips.right;
    const std::string firstTime = chart.canvas.m_CrossTips.time;
    HideCounter counter;
    right.installEventFilter(&counter);
    time.installEventFilter(&counter);
    const QPoint to(plot.left + 200, plot.bottom - 40);
    InputScript().move(to).run(&chart.canvas);
    EXPECT_EQ(counter.hides, 0);
    const CCanvasBase::CrossTips& tips = chart.canvas.m_CrossTips;
    ASSERT_NE(tips.right, firstRight);
    ASSERT_NE(tips.time, firstTime);
    struct Case {
        CMSToolTipCtrl* tip;
        platform::ui::Rect rect;
        std::string text;
        int32_t placement;
    };
    for (const Case& c :
         {Case{&right, tips.rightRect, tips.right, 0}, Case{&time, tips.timeRect, tips.time, 2}}) {
        ASSERT_TRUE(c.tip->isVisible()) << c.text;
        CMSToolTipCtrl fresh;
        fresh.Create(&chart.canvas);
        fresh.ShowValueTip(c.rect, c.text, c.placement);
        EXPECT_EQ(c.tip->geometry(), fresh.geometry()) << c.text;
        EXPECT_EQ(c.tip->grab().toImage(), fresh.grab().toImage()) << c.text;
    }
    // The pointer's row is the right tip's middle.
    EXPECT_NEAR(right.geometry().center().y(), chart.canvas.mapToGlobal(to).y(), 1);
}

// What the window shows after the cross moved over it is the kept picture with the last cross:
// every strip the moves changed reached the screen, and nothing else was copied wrongly.
TEST(CanvasHoverTest, TheScreenShowsTheFrontPictureAfterMoves) {
    // Bars about three pixels wide, so that most steps of a pixel stay on their bar.
    HoverChart chart(400, QSize(1280, 800));
    chart.canvas.SetChartCrossCursor(1);
    const platform::ui::Rect plot = chart.canvas.GetRegion(0)->GetCalcuRegionRect();
    InputScript script;
    for (int i = 0; i < 40; ++i) {
        // Each jump is followed by a step of a pixel, mostly on the same bar, where the time
        // tip keeps its text and only moves.
        const QPoint at(plot.left + 20 + (i * 37) % (plot.width() - 40),
                        plot.top + 10 + (i * 23) % (plot.height() - 20));
        script.move(at).move(at + QPoint(1, 0));
    }
    // The first move shows the tips; then the time tip's moves and paints are counted.
    InputScript().move(QPoint(plot.left + 10, plot.top + 5)).run(&chart.canvas);
    CMSToolTipCtrl& time = chart.canvas.ValueTip(2);
    ASSERT_TRUE(time.isVisible());
    struct MovesAndPaints : QObject {
        int moves = 0;
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            moves += event->type() == QEvent::Move ? 1 : 0;
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    time.installEventFilter(&counter);
    script.run(&chart.canvas);
    QApplication::processEvents();
    time.removeEventFilter(&counter);
    EXPECT_LT(counter.paints, counter.moves);
    // The price pane's plot area, which no child window covers (the pane divider does the
    // pane's last rows).
    const platform::ui::Rect& c = plot;
    const QRect area(c.left, c.top, c.width(), c.height());
    const QImage front = chart.canvas.FrontSurface().image().copy(area);
    const QPoint corner = chart.canvas.mapTo(chart.canvas.window(), area.topLeft());
    const QImage screen = chart.canvas.screen()
                              ->grabWindow(chart.canvas.window()->winId(), corner.x(), corner.y(),
                                           area.width(), area.height())
                              .toImage()
                              .convertToFormat(front.format());
    ASSERT_EQ(screen.size(), front.size());
    int differing = 0;
    for (int y = 0; y < front.height(); ++y) {
        for (int x = 0; x < front.width(); ++x) {
            differing += (screen.pixel(x, y) & 0xFFFFFFu) != (front.pixel(x, y) & 0xFFFFFFu);
        }
    }
    EXPECT_EQ(differing, 0);
    // The value tips on the screen are what new tips with the last texts show there.
    const CCanvasBase::CrossTips& tips = chart.canvas.m_CrossTips;
    struct Tip {
        CMSToolTipCtrl* window;
        platform::ui::Rect rect;
        std::string text;
        int32_t placement;
    };
    for (const Tip& t : {Tip{&chart.canvas.ValueTip(1), tips.rightRect, tips.right, 0},
                         Tip{&time, tips.timeRect, tips.time, 2}}) {
        ASSERT_TRUE(t.window->isVisible()) << t.text;
        CMSToolTipCtrl fresh;
        fresh.Create(&chart.canvas);
        fresh.ShowValueTip(t.rect, t.text, t.placement);
        EXPECT_EQ(t.window->geometry(), fresh.geometry()) << t.text;
        const QImage shown = t.window->screen()
                                 ->grabWindow(t.window->winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, fresh.grab().toImage().convertToFormat(QImage::Format_RGB32)) << t.text;
    }
}

TEST(CanvasHoverTest, PricePaneDragShiftsThePriceRangeOnce) {
    HoverChart chart;
    chart.canvas.Properties().m_CurValue[3] = 100000;
    chart.canvas.Properties().m_CurValue[4] = 3;
    const QPoint from = chart.PricePoint(false);
    const int32_t max = chart.canvas.GetRegion(0)->GetMax();
    InputScript().drag(from, from + QPoint(0, 40)).run(&chart.canvas);
    const auto changed = chart.Of(chartmsg::kYScaleModeChanged);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].lParam, 0);
    EXPECT_EQ(chart.canvas.Properties().m_nUserYScale[0], 0);
    // Dragged down, the prices move up: the range's top is higher now.
    EXPECT_GT(chart.canvas.GetRegion(0)->GetMax(), max);
}

TEST(CanvasHoverTest, SignalMarkPressTellsTheParent) {
    HoverChart chart(60);
    // A buy signal (the lower arrow) on the eleventh newest bar.
    std::vector<int32_t> marks(60, 0);
    marks[10] = 1;
    chart.canvas.StopDraw();
    ASSERT_GE(chart.canvas.AddData(marks.data(), 60, 0, 0, CDataCell::kSignal, 1, "signal", 0, 0, 0,
                                   0, "", 0),
              0);
    chart.canvas.StartDraw();
    chart.canvas.SetAutoScale();
    chart.canvas.PaintNow();
    const int32_t bar = canvas_test::CanvasDays(60)[10];
    CRegionCanvas* pane = chart.canvas.GetRegion(0);
    const platform::ui::Rect r = pane->GetCalcuRegionRect();
    QPoint on;
    int32_t signal = 0;
    for (int32_t x = r.left; x < r.right && signal == 0; ++x) {
        for (int32_t y = r.top; y < r.bottom && signal == 0; ++y) {
            signal = pane->IsSignalSeletedDrawObject({x, y});
            on = QPoint(x, y);
        }
    }
    ASSERT_NE(signal, 0);
    InputScript().press(on).release(on).run(&chart.canvas);
    const auto clicked = chart.Of(chartmsg::kSignalClicked);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(clicked[0].wParam), signal);
    EXPECT_EQ(static_cast<int32_t>(clicked[0].lParam), bar);
    EXPECT_EQ(chart.Of(chartmsg::kRegionPressed).size(), 0u);  // nothing selected
}

}  // namespace

namespace {

// The window as a person sees it: the chart with the tips that stand over it (top-level windows
// of their own) painted in at their places.
QImage SeenPicture(CCanvas& canvas) {
    QImage picture = canvas.grab().toImage();
    QPainter painter(&picture);
    std::vector<QWidget*> tips = {&canvas.ToolTip()};
    for (int32_t i = 0; i < 3; ++i) {
        tips.push_back(&canvas.ValueTip(i));
    }
    for (QWidget* tip : tips) {
        if (tip->isVisible()) {
            painter.drawPixmap(canvas.mapFromGlobal(tip->pos()), tip->grab());
        }
    }
    return picture;
}

// Pictures of the cross with its value tips, a data tip, the data window and the data list on
// the dark and the light chart, for people to look at (KX_CHART_SHOTS).
TEST(CanvasHoverTest, HoverShotsInBothLooks) {
    for (const bool light : {false, true}) {
        HoverChart chart(120);
        chart.canvas.m_crTimeBack =
            light ? platform::ui::Rgb(236, 236, 240) : platform::ui::Rgb(37, 37, 37);
        chart.canvas.m_crTimeFont =
            light ? platform::ui::Rgb(30, 30, 30) : platform::ui::Rgb(255, 255, 255);
        chart.canvas.m_crTimeFrame = platform::ui::Rgb(128, 128, 130);
        if (light) {
            chart.canvas.SetBackColor(platform::ui::Rgb(255, 255, 255));
            chart.canvas.m_Properties.m_crIndexBack = platform::ui::Rgb(236, 236, 240);
            chart.canvas.m_Properties.m_crIndex = platform::ui::Rgb(30, 30, 30);
            chart.canvas.SetDataWndColor(platform::ui::Rgb(30, 30, 30),
                                         platform::ui::Rgb(248, 248, 250));
        }
        platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kCommand, 2010, 0);
        platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kCommand, 2011, 0);
        chart.canvas.SetChartCrossCursor(1);
        chart.canvas.PaintNow();
        QApplication::processEvents();
        const QPoint on = chart.PricePoint(true);
        InputScript().move(on + QPoint(1, 0)).move(on).run(&chart.canvas);
        ASSERT_TRUE(chart.canvas.ToolTip().isVisible());
        ASSERT_TRUE(chart.canvas.ValueTip(1).isVisible());
        const QImage seen = SeenPicture(chart.canvas);
        charttest::SaveShot(chart.canvas.SearchDataWnd(),
                            std::string("data_window_") + (light ? "light" : "dark"));
        charttest::SaveShot(chart.canvas.SearchDataListWnd(),
                            std::string("data_list_") + (light ? "light" : "dark"));
        // The data window takes the window's colours.
        const QRect wnd = chart.canvas.SearchDataWnd().geometry();
        const QColor back = seen.pixelColor(wnd.center().x(), wnd.bottom() - 8);
        EXPECT_EQ(back.lightness() > 128, light) << back.name().toStdString();
        charttest::SaveShot(seen, std::string("hover_") + (light ? "light" : "dark"));
    }
}

}  // namespace

namespace {

// A double click on the news strip names the bar under the pointer, kept within the shown bars
// (a point over the strip's left-scale part names the first shown bar, not one before it), and
// the news category of the row under the pointer when that bar has news of it.
TEST(CanvasHoverTest, DoubleClickOnTheNewsStripNamesTheBar) {
    HoverChart chart(60);
    const std::vector<int32_t> dates = canvas_test::CanvasDays(60);
    const int32_t times[1] = {dates[20]};
    const int32_t first[1] = {1};
    const int32_t none[1] = {99999999};
    chart.canvas.SetRegionForNews(0, 1);
    chart.canvas.AddNewsData(chart.price, times, first, none, none, none, 1);
    chart.canvas.SetAutoScale();
    chart.canvas.PaintNow();
    QApplication::processEvents();
    const platform::ui::Rect news = chart.canvas.GetRegion(0)->m_rcNews;
    ASSERT_FALSE(news.isEmpty());
    // The row of category 1: just above the strip's bottom margin, 33 pixels lower.
    const int32_t y = news.bottom - chart.canvas.Properties().m_nBottomMargin - 1 + 33;
    const int32_t n = chart.canvas.MainTimeDataCell_GetDataCnt();
    const int32_t position = chart.canvas.MainTimeDataCell().GetFeedBlankCnt() + 20;
    const QPoint onNews = chart.PointAt(position, y);
    chart.parent.clear();
    InputScript().doubleClick(onNews).run(&chart.canvas);
    ASSERT_EQ(chart.Of(chartmsg::kNewsClicked).size(), 1u) << chart.parent.dump();
    EXPECT_EQ(chart.canvas.m_nNewsKind, 1);
    EXPECT_EQ(chart.canvas.m_strDragDate, chart.canvas.GetDragDate(n - position - 1));

    // Over the strip's left-scale part: the first shown bar, and no news there.
    chart.parent.clear();
    InputScript().doubleClick(QPoint(news.left + 2, y)).run(&chart.canvas);
    ASSERT_EQ(chart.Of(chartmsg::kNewsClicked).size(), 1u);
    EXPECT_EQ(chart.canvas.m_strDragDate, chart.canvas.GetDragDate(chart.canvas.m_nStartIndex));
    EXPECT_FALSE(chart.canvas.m_strDragDate.empty());
    EXPECT_EQ(chart.canvas.m_nNewsKind, -1);
}

}  // namespace
