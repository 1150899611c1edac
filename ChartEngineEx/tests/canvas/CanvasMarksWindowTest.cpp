// The chart window's marks under a person's mouse: dragging an icon sideways or to a new price,
// the scroll beyond the pane, the release on the cancel bin; the right-click menus as the chart's
// owner-drawn menus show them (through a recording pop-up runner), the off-screen list and the
// pictures of the marks, their tips, the band and a menu in a light and a dark look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <map>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/controls/Menu2XP.h"
#include "ChartEngineEx/marks/ChartMarks.h"
#include "ChartEngineEx/marks/PaneMarks.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kit/ChartInput.h"
#include "kit/ParentStandIn.h"
#include "kit/ShotWriter.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Menu.h"

namespace {

using charttest::InputScript;

// Records every menu shown: its items (texts, "-" for separators, "[x] " when checked, "(g) "
// when greyed, sub-menus indented) and answers with the scripted ids.
class RecordingRunner final : public platform::ui::PopupMenuRunner {
public:
    int32_t track(const platform::ui::MenuModel& menu, platform::ui::Point, QWidget*) override {
        std::vector<std::string> items;
        Describe(menu, "", items);
        shown.push_back(items);
        if (answers.empty()) {
            return 0;
        }
        const int32_t id = answers.front();
        answers.erase(answers.begin());
        return id;
    }
    static void Describe(const platform::ui::MenuModel& menu, const std::string& indent,
                         std::vector<std::string>& out) {
        for (std::size_t i = 0; i < menu.count(); ++i) {
            const platform::ui::MenuItem& item = menu.item(i);
            if (item.kind == platform::ui::MenuItem::Kind::Separator) {
                out.push_back(indent + "-");
                continue;
            }
            std::string text = indent;
            if (item.checked) {
                text += "[x] ";
            }
            if (!item.enabled) {
                text += "(g) ";
            }
            // Owner-drawn items keep their texts in the menus' table.
            std::string label = item.text;
            if (label.empty() && item.kind == platform::ui::MenuItem::Kind::Command) {
                label = Menu2XPMaps().g_mapMenuText[item.id];
            } else if (label.empty() && item.submenu) {
                label = Menu2XPMaps().g_mapSubMenuText[item.submenu->handle()];
            }
            out.push_back(text + label);
            if (item.submenu) {
                Describe(*item.submenu, indent + "  ", out);
            }
        }
    }
    std::vector<std::vector<std::string>> shown;
    std::vector<int32_t> answers;
};

CChartOrderInfo WindowOrder(const std::string& number, int32_t price, const std::string& date) {
    CChartOrderInfo o;
    o.m_strOrderNo = number;
    o.m_strCompositeType = "0";
    o.m_strOrderStatus = "1";
    o.m_strBuySell = "3";
    o.m_strNewSettle = "0";
    o.m_strOrderType = "0";
    o.m_lLimitPrice = price;
    o.m_strOrderQty = "2";
    o.m_strOrderDateTime = date;
    o.m_strChangeable = "1";
    o.m_strBuySellName = "買";
    o.m_strNewSettleName = "新規";
    o.m_strExecCondName = "指値";
    o.m_strStatusName = "有効";
    return o;
}

CChartContractInfo WindowPosition(const std::string& number, const std::string& side, int32_t price,
                                  const std::string& date, int32_t settleable) {
    CChartContractInfo c;
    c.m_strPositionNo = number;
    c.m_strSubNo = "1";
    c.m_strBuySell = side;
    c.m_lExecPrice = price;
    c.m_nQuantity = 3;
    c.m_nPossibleQuantity = settleable;
    c.m_strExecDateTime = date;
    c.m_strBuySellName = side == "3" ? "買" : "売";
    c.m_llHyokaSoneki = 12345;
    c.m_llSwap = -20;
    return c;
}

struct MarksWindow {
    explicit MarksWindow(COLORREF back = 0x00501400) {
        kxtest::TestApp();
        parent.resize(820, 620);
        canvas.SetToolBarNeed(0);
        canvas.SetBackColor(back);
        canvas.Create(&parent);
        canvas.setGeometry(0, 0, 800, 600);
        parent.show();
        kxtest::PumpUntil([&] { return canvas.isVisible(); });
        canvas_test::CanvasLoadDaily(canvas, 60, price, volume);
        canvas.SetCurrentValue(15000000, 100000, 0, 0, 0, 0, 0, "", 3, 0, 0, 99999999);
        canvas.SetPositionInfo(0);
        canvas.m_Properties.m_OrderLineProp.m_nDispOption |= 1;
        canvas.m_Properties.m_ContractLineProp.m_nDispOption |= 1;
        dates = canvas_test::CanvasDays(60);
        canvas.PaintNow();
        QApplication::processEvents();
        parent.clear();
    }
    CRegionCanvas& Main() { return *canvas.GetRegion(0); }
    int32_t Mid() { return (Main().GetMax() + Main().GetMin()) / 2; }
    std::string Date(int32_t back) const {
        const int32_t d = dates[static_cast<std::size_t>(back)];
        char text[32];
        std::snprintf(text, sizeof text, "%04d/%02d/%02d 10:00:00", d / 10000, d / 100 % 100,
                      d % 100);
        return text;
    }
    void Orders(const std::vector<CChartOrderInfo>& orders) {
        std::vector<const CChartOrderInfo*> list;
        for (const auto& o : orders) {
            list.push_back(&o);
        }
        canvas.SetOrderInfoList(list);
        canvas.PaintNow();
    }
    void Positions(const std::vector<CChartContractInfo>& positions) {
        std::vector<const CChartContractInfo*> list;
        for (const auto& p : positions) {
            list.push_back(&p);
        }
        canvas.SetContractInfoList(list);
        canvas.PaintNow();
    }
    // The client point of a mark's icon centre (after a paint placed it).
    QPoint Icon(std::size_t i) {
        const CPositionInfo& m = *canvas.m_arrChartPosition.at(i);
        const platform::ui::Point p = panemarks::DrawingToClient(Main(), {m.m_nIconX, m.m_nIconY});
        return {p.x, p.y};
    }
    QPoint Extra(int32_t id) {
        const platform::ui::Point corner = panemarks::GetExtraIconPosition(Main(), id);
        const platform::ui::Point p = panemarks::DrawingToClient(Main(), corner);
        return {p.x + 8, p.y + 8};
    }
    void RightClick(QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, canvas.mapToGlobal(at));
        QApplication::sendEvent(&canvas, &event);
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
    std::vector<int32_t> dates;
};

TEST(CanvasMarksWindowTest, ASidewaysFirstMoveSlidesTheIconAndSendsNothing) {
    MarksWindow w;
    w.Orders({WindowOrder("O1", w.Mid(), w.Date(30))});
    const QPoint icon = w.Icon(0);
    const int32_t before = w.canvas.m_arrChartPosition.at(0)->m_nIconX;
    // Sideways first, then down: the gesture stays a box drag.
    InputScript()
        .press(icon)
        .move(icon + QPoint(30, 0))
        .move(icon + QPoint(40, 25))
        .release(icon + QPoint(40, 25))
        .run(&w.canvas);
    const CPositionInfo& mark = *w.canvas.m_arrChartPosition.at(0);
    EXPECT_EQ(mark.m_nIconX, before + 40);
    EXPECT_EQ(mark.m_bAutoIconX, 0);
    EXPECT_TRUE(w.Sent(chartmsg::kOrderCorrect).empty()) << w.parent.dump();
    // The next paint keeps the place the user gave it.
    w.canvas.PaintNow();
    EXPECT_EQ(w.canvas.m_arrChartPosition.at(0)->m_nIconX, before + 40);
}

TEST(CanvasMarksWindowTest, DroppingAnOrderLineAsksForTheChangeAtTheRightScalePrice) {
    MarksWindow w;
    w.Orders({WindowOrder("O1", w.Mid(), w.Date(30))});
    const QPoint icon = w.Icon(0);
    const QPoint drop = icon + QPoint(0, -40);
    InputScript().drag(icon, drop, 4).run(&w.canvas);
    const auto changes = w.Sent(chartmsg::kOrderCorrect);
    ASSERT_EQ(changes.size(), 1u) << w.parent.dump();
    const std::string expected =
        chartmarks::PriceText(panemarks::ClientYToPrice(w.Main(), drop.y()), w.canvas.m_Properties);
    ASSERT_TRUE(changes[0].lText.has_value());
    EXPECT_EQ(*changes[0].lText, expected);
    EXPECT_EQ(w.canvas.GetSelectedPosition(), nullptr);
}

// The price tip follows a price drag beside the pointer, replaced in place at each move, and
// goes with the release.
TEST(CanvasMarksWindowTest, ThePriceTipFollowsADraggedLine) {
    MarksWindow w;
    w.Orders({WindowOrder("O1", w.Mid(), w.Date(30))});
    const QPoint icon = w.Icon(0);
    CMSToolTipCtrl& tip = w.canvas.DragTip();
    struct HideCounter : QObject {
        int hides = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            hides += event->type() == QEvent::Hide ? 1 : 0;
            return false;
        }
    } counter;
    tip.installEventFilter(&counter);
    QImage first;
    const QPoint last = icon + QPoint(-30, -60);
    InputScript()
        .press(icon)
        .move(icon + QPoint(0, -20))
        .then([&](QWidget*) { first = tip.grab().toImage(); })
        .move(icon + QPoint(-10, -40))
        .move(last)
        .run(&w.canvas);
    ASSERT_TRUE(tip.isVisible());
    EXPECT_EQ(counter.hides, 0);
    const QPoint pointer = w.canvas.mapToGlobal(last);
    EXPECT_EQ(tip.geometry().right(), pointer.x() - 2);
    EXPECT_NEAR(tip.geometry().center().y(), pointer.y(), 1);
    EXPECT_NE(tip.grab().toImage(), first);  // another price
    InputScript().release(last).run(&w.canvas);
    EXPECT_FALSE(tip.isVisible());
}

TEST(CanvasMarksWindowTest, ReleasingOnTheCancelBinSendsTheCancel) {
    MarksWindow w;
    w.Orders({WindowOrder("O1", w.Mid(), w.Date(30))});
    const QPoint icon = w.Icon(0);
    const QPoint bin = w.Extra(12);
    InputScript().press(icon).move(icon + QPoint(0, 5)).move(bin).release(bin).run(&w.canvas);
    EXPECT_EQ(w.Sent(chartmsg::kOrderCancel).size(), 1u) << w.parent.dump();
    EXPECT_TRUE(w.Sent(chartmsg::kOrderCorrect).empty());
    // Cancel-all from its bin.
    w.parent.clear();
    w.canvas.PaintNow();
    const QPoint all = w.Extra(14);
    InputScript().press(icon).move(icon + QPoint(0, 5)).move(all).release(all).run(&w.canvas);
    EXPECT_EQ(w.Sent(chartmsg::kOrderCancelAll).size(), 1u) << w.parent.dump();
}

TEST(CanvasMarksWindowTest, SettlingAPositionNeedsASettleableAmount) {
    for (const int32_t settleable : {0, 2}) {
        MarksWindow w;
        w.Positions({WindowPosition("P1", "3", w.Mid(), w.Date(20), settleable)});
        const QPoint icon = w.Icon(0);
        InputScript().drag(icon, icon + QPoint(0, 30), 3).run(&w.canvas);
        const auto settles = w.Sent(chartmsg::kPositionSettle);
        if (settleable == 0) {
            EXPECT_TRUE(settles.empty()) << w.parent.dump();
        } else {
            ASSERT_EQ(settles.size(), 1u) << w.parent.dump();
            EXPECT_EQ(settles[0].wParam, 0u);
            EXPECT_EQ(*settles[0].lText,
                      chartmarks::PriceText(panemarks::ClientYToPrice(w.Main(), icon.y() + 30),
                                            w.canvas.m_Properties));
        }
    }
}

TEST(CanvasMarksWindowTest, HoldingThePointerBelowThePaneScrollsAboutTenSteps) {
    MarksWindow w;
    w.Positions({WindowPosition("P1", "3", w.Mid(), w.Date(20), 1)});
    const QPoint icon = w.Icon(0);
    const platform::ui::Rect r = w.Main().GetRegionRect();
    const QPoint below(icon.x(), r.bottom + 9);
    const int32_t maxBefore = w.canvas.m_Properties.m_nUserYScale[1];
    InputScript().press(icon).move(icon + QPoint(0, 4)).move(below).run(&w.canvas);
    // Each paint scrolls once and replays the move one pixel nearer; let them run out.
    size_t last = 0;
    for (int round = 0; round < 40; ++round) {
        kxtest::PumpUntil([] { return false; }, 20);
        const size_t now = w.Sent(chartmsg::kYScaleModeChanged).size();
        if (now == last && round > 3) {
            break;
        }
        last = now;
    }
    const size_t steps = w.Sent(chartmsg::kYScaleModeChanged).size();
    EXPECT_GE(steps, 9u);
    EXPECT_LE(steps, 12u);
    EXPECT_LT(w.canvas.m_Properties.m_nUserYScale[1], maxBefore);
    InputScript().release(below).run(&w.canvas);
}

// Guards the release on an emptied chart: a reload that brought no bars during a price drag left
// the drag held, and a held price drag keeps the chart from painting.
TEST(CanvasMarksWindowTest, AReleaseOnAnEmptiedChartStillEndsTheMarkDrag) {
    MarksWindow w;
    w.Orders({WindowOrder("O1", w.Mid(), w.Date(30))});
    const QPoint icon = w.Icon(0);
    InputScript()
        .press(icon)
        .move(icon + QPoint(0, -20))
        .then([&](QWidget*) {
            ASSERT_TRUE(w.canvas.PaintSuspended());
            w.canvas.RemoveChartAll();
            w.canvas.StopDraw();
        })
        .release(icon + QPoint(0, -20))
        .run(&w.canvas);
    EXPECT_EQ(w.canvas.GetSelectedPosition(), nullptr);
    EXPECT_FALSE(w.canvas.PaintSuspended());
    EXPECT_TRUE(w.Sent(chartmsg::kOrderCorrect).empty()) << w.parent.dump();
}

// The first row of the data window (the bar's date) as it stands.
std::string DataWindowDate(CCanvas& canvas) {
    const platform::ui::ListView* list = canvas.SearchDataWnd().List();
    return list->rowCount() > 0 ? list->rowText(0, 1) : std::string();
}

// Guards the mouse order: the mark drag's move step ran before the data window's, so the data
// window stayed on the bar where the drag began, for price drags and box drags alike.
TEST(CanvasMarksWindowTest, TheDataWindowFollowsThePointerWhileAMarkIsDragged) {
    struct Case {
        const char* what;
        QPoint first;  // the first move decides the drag: vertical a price, sideways a box drag
        COLORREF back;
    };
    const COLORREF dark = 0x00501400;
    const COLORREF light = 0x00FFFFFF;
    for (const Case& c :
         {Case{"price_drag_dark", {0, -20}, dark}, Case{"price_drag_light", {0, -20}, light},
          Case{"box_drag_light", {-40, 0}, light}}) {
        SCOPED_TRACE(c.what);
        MarksWindow w(c.back);
        platform::MessageQueue::ui().send(w.canvas.handle(), chartmsg::kCommand, 2010, 0);
        QApplication::processEvents();
        ASSERT_TRUE(w.canvas.SearchDataWnd().isVisible());
        w.Orders({WindowOrder("O1", w.Mid(), w.Date(30))});
        const QPoint icon = w.Icon(0);
        const QPoint to = icon + c.first + QPoint(-60, -10);
        std::string atIcon;
        std::string during;
        InputScript()
            .move(icon)
            .then([&](QWidget*) { atIcon = DataWindowDate(w.canvas); })
            .press(icon)
            .move(icon + c.first)
            .move(to)
            .then([&](QWidget*) {
                during = DataWindowDate(w.canvas);
                charttest::SaveShot(w.parent, std::string("mark_drag_data_window_") + c.what);
            })
            .release(to)
            .move(icon)
            .move(to)
            .run(&w.canvas);
        const std::string hovered = DataWindowDate(w.canvas);
        ASSERT_FALSE(atIcon.empty());
        ASSERT_NE(hovered, atIcon) << "the two points must be on different bars";
        EXPECT_EQ(during, hovered);
    }
}

// Guards the release order: the mark drag's end returned before the pane notices, so a parent
// that asked for them heard nothing of a release after a drag.
TEST(CanvasMarksWindowTest, AReleaseAfterAMarkDragStillTellsTheParentItsPane) {
    MarksWindow w;
    w.canvas.SetRegionSelMsg(1);
    w.Orders({WindowOrder("O1", w.Mid(), w.Date(30))});
    const QPoint icon = w.Icon(0);
    const QPoint drop = icon + QPoint(0, -40);
    InputScript().drag(icon, drop, 4).run(&w.canvas);
    kxtest::PumpUntil([&] { return !w.Sent(chartmsg::kRegionSelected).empty(); }, 500);
    ASSERT_EQ(w.Sent(chartmsg::kOrderCorrect).size(), 1u) << w.parent.dump();
    const auto selected = w.Sent(chartmsg::kRegionSelected);
    ASSERT_EQ(selected.size(), 1u) << w.parent.dump();
    ASSERT_TRUE(selected[0].wText.has_value());
    EXPECT_EQ(*selected[0].wText, w.Main().m_strKey);
    // The change was asked for first; the notice was posted after the drag had ended.
    const auto& all = w.parent.messages();
    const auto index = [&](uint32_t message) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].n == static_cast<int32_t>(message - platform::kUserMessage)) {
                return static_cast<int64_t>(i);
            }
        }
        return int64_t{-1};
    };
    EXPECT_LT(index(chartmsg::kOrderCorrect), index(chartmsg::kRegionSelected));
    EXPECT_EQ(w.canvas.GetSelectedPosition(), nullptr);
}

// Guards the same order for the close buttons: a drag dropped on a pane's close button asked
// nothing of the parent.
TEST(CanvasMarksWindowTest, AMarkDragDroppedOnACloseButtonReportsThatPane) {
    MarksWindow w;
    w.Orders({WindowOrder("O1", w.Mid(), w.Date(30))});
    const platform::ui::Rect button = w.canvas.GetRegion(1)->m_rcCloseBtn;
    ASSERT_FALSE(button.isEmpty());
    const QPoint icon = w.Icon(0);
    const QPoint drop(button.left + 3, button.top + 3);
    InputScript().press(icon).move(icon + QPoint(0, 10)).move(drop).release(drop).run(&w.canvas);
    const auto closes = w.Sent(chartmsg::kRegionClose);
    ASSERT_EQ(closes.size(), 1u) << w.parent.dump();
    EXPECT_EQ(closes[0].wParam, 1u);
    // Dropped outside the price pane: no change of the order.
    EXPECT_TRUE(w.Sent(chartmsg::kOrderCorrect).empty()) << w.parent.dump();
    EXPECT_EQ(w.canvas.GetSelectedPosition(), nullptr);
}

// The colour most of a tip's pixels have: its background.
QColor Background(QWidget& tip) {
    const QImage image = tip.grab().toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y) & 0xFFFFFF];
        }
    }
    QRgb best = 0;
    int most = -1;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            best = colour;
            most = count;
        }
    }
    return QColor(best);
}

QColor FromColorRef(COLORREF c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                  static_cast<int>(c >> 16 & 0xFF));
}

// The chart's window made the active one, as a person's click on it makes it.
void Activate(MarksWindow& w) {
    w.parent.activateWindow();
    kxtest::PumpUntil([] { return QApplication::activeWindow() != nullptr; });
}

TEST(CanvasMarksWindowTest, HoveringAMarkShowsItsTipInTheMarksColours) {
    MarksWindow w;
    Activate(w);
    CChartOrderInfo sell = WindowOrder("O1", w.Mid() + 2000, w.Date(40));
    sell.m_strBuySell = "1";
    sell.m_strBuySellName = "売";
    w.Orders({sell, WindowOrder("O2", w.Main().GetMax() + 5000, w.Date(40))});
    w.Positions({WindowPosition("P1", "3", w.Mid() - 1500, w.Date(25), 2)});
    CMSToolTipCtrl& tip = w.canvas.ToolTip();
    struct Case {
        const char* what;
        std::size_t mark;
        int32_t order;
        const char* side;
        const char* newSettle;
    };
    for (const Case& c : {Case{"position", 2, 0, "3", ""}, Case{"sell order", 0, 1, "1", "0"}}) {
        SCOPED_TRACE(c.what);
        const QPoint icon = w.Icon(c.mark);
        // The pointer comes from empty space onto the icon.
        InputScript().move(icon + QPoint(0, 40)).move(icon).run(&w.canvas);
        ASSERT_TRUE(tip.isVisible());
        EXPECT_EQ(w.canvas.m_bPositionTipShow, 1);
        // Below and right of the pointer (moved left as far as the screen's edge asks), on
        // the mark's own tip background.
        const QPoint corner = w.canvas.mapToGlobal(icon) + QPoint(20, 20);
        EXPECT_EQ(tip.y(), corner.y());
        EXPECT_LE(tip.x(), corner.x());
        EXPECT_EQ(Background(tip),
                  FromColorRef(w.canvas.GetPositionStyleBackColor(c.order, c.side, c.newSettle)));
    }
    // Away from the marks the mark tip goes; over the orders-above arrow its label shows.
    InputScript().move(w.Icon(2) + QPoint(0, 40)).run(&w.canvas);
    EXPECT_EQ(w.canvas.m_bPositionTipShow, 0);
    InputScript().move(w.Extra(8)).run(&w.canvas);
    EXPECT_TRUE(tip.isVisible());
    EXPECT_EQ(w.canvas.m_bPositionTipShow, 0);
    // With the position tips switched off a position shows none.
    w.canvas.m_Properties.m_ContractLineProp.m_nDispOption &= ~2;
    InputScript().move(w.Icon(2) + QPoint(0, 40)).move(w.Icon(2)).run(&w.canvas);
    EXPECT_EQ(w.canvas.m_bPositionTipShow, 0);
}

// A mark's tip stayed on top of the order change form, the order list and the mass-cancel
// dialog: it closes when the pointer leaves the chart for another window, and when another
// window opens while the pointer rests on the mark.
TEST(CanvasMarksWindowTest, AMarkTipClosesWhenThePointerLeavesOrAnotherWindowOpens) {
    MarksWindow w;
    Activate(w);
    w.Orders({WindowOrder("O1", w.Mid() + 2000, w.Date(40))});
    CMSToolTipCtrl& tip = w.canvas.ToolTip();
    QWidget other;
    other.resize(200, 100);
    other.move(w.parent.geometry().right() + 40, w.parent.y());
    other.show();
    kxtest::PumpUntil([&] { return other.isVisible(); });
    Activate(w);
    for (const bool opens : {false, true}) {
        SCOPED_TRACE(opens ? "a window opens" : "the pointer leaves");
        const QPoint icon = w.Icon(0);
        InputScript().move(icon + QPoint(0, 40)).move(icon).run(&w.canvas);
        ASSERT_TRUE(tip.isVisible());
        if (opens) {
            QDialog form(&w.parent);
            form.resize(300, 200);
            form.show();
            form.activateWindow();
            kxtest::PumpUntil([&] { return !tip.isVisible(); });
            EXPECT_FALSE(tip.isVisible());
        } else {
            kxtest::MouseMove(&other, QPoint(50, 50));
            EXPECT_FALSE(tip.isVisible());
        }
        Activate(w);
    }
}

// A position's tip covered the middle item of its own menu and stayed after the menu closed: a
// right click takes it down before the menu shows, and it stays down until the pointer moves on.
TEST(CanvasMarksWindowTest, ARightClickTakesTheMarkTipDownBeforeItsMenuShows) {
    MarksWindow w;
    Activate(w);
    w.Positions({WindowPosition("P1", "3", w.Mid(), w.Date(25), 2)});
    CMSToolTipCtrl& tip = w.canvas.ToolTip();
    const QPoint icon = w.Icon(0);
    InputScript().move(icon + QPoint(0, 40)).move(icon).run(&w.canvas);
    ASSERT_TRUE(tip.isVisible());
    struct TipWatch final : platform::ui::PopupMenuRunner {
        CMSToolTipCtrl* tip = nullptr;
        std::vector<bool> tipShown;
        int32_t track(const platform::ui::MenuModel&, platform::ui::Point, QWidget*) override {
            tipShown.push_back(tip->isVisible());
            return 0;
        }
    } watch;
    watch.tip = &tip;
    platform::ui::ScopedPopupMenuRunner scoped(watch);
    kxtest::MousePress(&w.canvas, icon, Qt::RightButton);
    kxtest::MouseRelease(&w.canvas, icon, Qt::RightButton);
    QApplication::processEvents();
    ASSERT_EQ(std::vector<bool>{false}, watch.tipShown);
    InputScript().move(icon).run(&w.canvas);
    EXPECT_FALSE(tip.isVisible());
}

TEST(CanvasMarksWindowTest, AShownPositionTipFollowsNewValuationsWhenAsked) {
    MarksWindow w;
    Activate(w);
    CChartContractInfo position = WindowPosition("P1", "3", w.Mid(), w.Date(25), 2);
    w.Positions({position});
    const QPoint icon = w.Icon(0);
    InputScript().move(icon + QPoint(0, 40)).move(icon).run(&w.canvas);
    CMSToolTipCtrl& tip = w.canvas.ToolTip();
    ASSERT_TRUE(tip.isVisible());
    const int narrow = tip.width();
    // A new valuation with a longer money text: the orders' refresh and an unknown kind leave
    // the tip as it is; the valuations' refresh shows the new text.
    position.m_llHyokaSoneki = -123456789;
    w.Positions({position});
    for (const int32_t what : {1, 7}) {
        w.canvas.UpdatePositionTooltip(what);
        EXPECT_EQ(tip.width(), narrow) << what;
    }
    w.canvas.UpdatePositionTooltip(2);
    ASSERT_TRUE(tip.isVisible());
    const int wide = tip.width();
    EXPECT_GT(wide, narrow);
    // With the profit-or-loss field off, valuations refresh nothing; a position change does.
    w.canvas.m_Properties.m_ContractLineProp.m_nDispInfoItems &= ~(1 << 10);
    w.canvas.UpdatePositionTooltip(2);
    EXPECT_EQ(tip.width(), wide);
    w.canvas.UpdatePositionTooltip(0);
    EXPECT_LT(tip.width(), wide);
    // A hidden tip is not brought back.
    tip.hide();
    w.canvas.UpdatePositionTooltip(0);
    EXPECT_FALSE(tip.isVisible());
}

TEST(CanvasMarksWindowTest, DeleteCancelsTheRightClickedOrderOnly) {
    MarksWindow w;
    RecordingRunner runner;
    platform::ui::ScopedPopupMenuRunner scoped(runner);
    w.Orders({WindowOrder("O1", w.Mid(), w.Date(30))});
    w.Positions({WindowPosition("P1", "3", w.Mid() - 3000, w.Date(20), 2)});
    const platform::ui::Rect r = w.Main().GetRegionRect();
    const QPoint empty(r.left + 20, r.top + 20);
    const auto rightClick = [&](QPoint at) {
        kxtest::MousePress(&w.canvas, at, Qt::RightButton);
        kxtest::MouseRelease(&w.canvas, at, Qt::RightButton);
        QApplication::processEvents();
    };
    // The order's menu is shown and dismissed; Delete then cancels that order, once.
    rightClick(w.Icon(0));
    ASSERT_EQ(runner.shown.size(), 1u);
    EXPECT_EQ(runner.shown.back(), (std::vector<std::string>{"注文変更", "注文取消"}));
    InputScript().key(Qt::Key_Delete).key(Qt::Key_Delete).run(&w.canvas);
    EXPECT_EQ(w.Sent(chartmsg::kOrderCancel).size(), 1u) << w.parent.dump();
    // A position's right click: Delete does nothing.
    rightClick(w.Icon(1));
    InputScript().key(Qt::Key_Delete).run(&w.canvas);
    EXPECT_EQ(w.Sent(chartmsg::kOrderCancel).size(), 1u) << w.parent.dump();
    // A press elsewhere after the order's right click: the order is no longer the one meant.
    rightClick(w.Icon(0));
    InputScript().click(empty).key(Qt::Key_Delete).run(&w.canvas);
    EXPECT_EQ(w.Sent(chartmsg::kOrderCancel).size(), 1u) << w.parent.dump();
    EXPECT_TRUE(w.Sent(chartmsg::kSeriesDeleted).empty());
}

TEST(CanvasMarksWindowTest, ThePictureStaysUnderTheLineWhileAnOrderIsDraggedToANewPrice) {
    MarksWindow w;
    w.Orders({WindowOrder("O1", w.Mid(), w.Date(30))});
    const QPoint icon = w.Icon(0);
    const platform::ui::Rect r = w.Main().GetRegionRect();
    const int row = icon.y() + 12;
    const QImage before = w.canvas.FrontSurface().image().copy(r.left, row, r.width() / 2, 1);
    InputScript().press(icon).move(icon + QPoint(0, 6)).move(icon + QPoint(0, 12)).run(&w.canvas);
    const int32_t composed = w.canvas.m_nComposeCount;
    // A quote arrives for the newest bar (the same values): the window asks for a repaint.
    const canvas_test::CanvasOhlc p = canvas_test::CanvasPrices(60);
    const int32_t bar[4] = {p.open[0], p.high[0], p.low[0], p.close[0]};
    w.canvas.AddRealData(w.price, bar, 4, 1);
    kxtest::PumpUntil([] { return false; }, 50);
    EXPECT_EQ(w.canvas.m_nComposeCount, composed);
    // The line moves on: where it was, the picture is as before the drag.
    InputScript().move(icon + QPoint(0, 24)).run(&w.canvas);
    EXPECT_EQ(w.canvas.FrontSurface().image().copy(r.left, row, r.width() / 2, 1), before);
    // The release composes the picture again.
    InputScript().release(icon + QPoint(0, 24)).run(&w.canvas);
    kxtest::PumpUntil([&] { return w.canvas.m_nComposeCount > composed; }, 1000);
    EXPECT_GT(w.canvas.m_nComposeCount, composed);
}

std::vector<std::string> Top(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) {
        if (item.rfind("  ", 0) != 0) {
            out.push_back(item);
        }
    }
    return out;
}

TEST(CanvasMarksWindowTest, ContextMenusByModeAndWhatLiesUnderThePointer) {
    MarksWindow w;
    RecordingRunner runner;
    platform::ui::ScopedPopupMenuRunner scoped(runner);
    const platform::ui::Rect r = w.Main().GetRegionRect();
    const QPoint inside(r.left + 100, (r.top + r.bottom) / 2);
    // Mode 0: the full menu ends with the tool items, a separator and the grid settings.
    w.RightClick(inside);
    ASSERT_EQ(runner.shown.size(), 1u);
    const std::vector<std::string> full = Top(runner.shown[0]);
    ASSERT_EQ(full.size(), 31u);
    EXPECT_EQ(full[0], "成行　買");
    EXPECT_EQ(full[28], "トレンドライン全削除");
    EXPECT_EQ(full[29], "-");
    EXPECT_EQ(full[30], "補助線 View 設定 ");
    // The trend-save mode keeps the manager item.
    w.canvas.SetTrendSaveMode(1);
    w.RightClick(inside);
    EXPECT_EQ(Top(runner.shown.back())[29], "Save Trend Line 管理 ");
    // Mode 1 keeps no order item at all.
    w.canvas.SetContextMenu(1);
    w.RightClick(inside);
    const std::vector<std::string> reduced = Top(runner.shown.back());
    EXPECT_EQ(reduced.front(), "クロスライン");
    for (const auto& item : reduced) {
        EXPECT_EQ(item.find("成行"), std::string::npos) << item;
    }
    // Mode 2: nothing.
    w.canvas.SetContextMenu(2);
    const size_t count = runner.shown.size();
    w.RightClick(inside);
    EXPECT_EQ(runner.shown.size(), count);
    // Display style 2 shows only its two items.
    w.canvas.SetContextMenu(0);
    w.canvas.m_nDisplayStyle = 2;
    w.RightClick(inside);
    EXPECT_EQ(runner.shown.back(), (std::vector<std::string>{"Tooltipデータ表示", "CrossLine"}));
}

TEST(CanvasMarksWindowTest, AClickAtTheCurrentPriceEnablesSellLimitAndBuyTrigger) {
    MarksWindow w;
    RecordingRunner runner;
    platform::ui::ScopedPopupMenuRunner scoped(runner);
    const platform::ui::Rect r = w.Main().GetRegionRect();
    const QPoint at(r.left + 100, (r.top + r.bottom) / 2);
    const int32_t price = panemarks::ClientYToPrice(w.Main(), at.y());
    w.canvas.SetCurrentValue(price, 100000, 0, 0, 0, 0, 0, "", 3, 0, 0, 99999999);
    runner.answers = {32853};
    w.RightClick(at);
    const std::string text = chartmarks::PriceText(price, w.canvas.m_Properties);
    const std::vector<std::string> items = Top(runner.shown.back());
    EXPECT_EQ(items[3], "(g) 指値　買");
    EXPECT_EQ(items[4], "指値　売 " + text);
    EXPECT_EQ(items[5], "トリガ　買 " + text);
    EXPECT_EQ(items[6], "(g) トリガ　売");
    const auto limits = w.Sent(chartmsg::kOrderLimit);
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(*limits[0].wText, "1");
    EXPECT_EQ(*limits[0].lText, text);
}

TEST(CanvasMarksWindowTest, MarkMenusAndTheOffScreenList) {
    MarksWindow w;
    RecordingRunner runner;
    platform::ui::ScopedPopupMenuRunner scoped(runner);
    w.Positions({WindowPosition("P1", "3", w.Mid(), w.Date(20), 2)});
    w.canvas.SetAutoTrader(1);
    w.RightClick(w.Icon(0));
    EXPECT_EQ(runner.shown.back(),
              (std::vector<std::string>{"(g) 単一注文で決済", "(g) OCO注文で決済",
                                        "(g) ストリーミングで決済"}));
    w.canvas.SetAutoTrader(0);
    runner.answers = {32867};
    w.RightClick(w.Icon(0));
    const auto settle = w.Sent(chartmsg::kPositionSettle);
    ASSERT_EQ(settle.size(), 1u);
    EXPECT_EQ(*settle[0].wText, "2003");

    // An order above the shown range: its arrow opens the list, the choice centres its price.
    const int32_t high = w.Main().GetMax() + 300000;
    w.Orders({WindowOrder("O9", high, w.Date(10)), WindowOrder("O8", w.Mid(), w.Date(10))});
    runner.answers = {37000};
    w.parent.clear();
    w.RightClick(w.Extra(8));
    const std::string text = chartmarks::PriceText(high, w.canvas.m_Properties) + " 買 新規 2枚";
    EXPECT_EQ(runner.shown.back(), (std::vector<std::string>{text}));
    EXPECT_EQ(w.Sent(chartmsg::kYScaleModeChanged).size(), 1u);
    const int32_t middle =
        (w.canvas.m_Properties.m_nUserYScale[1] + w.canvas.m_Properties.m_nUserYScale[2]) / 2;
    EXPECT_NEAR(middle, high, 2);
}

// The outside magnifier starts, with the chart files' folder as its working folder, only where it
// is installed; without it the command does nothing.
TEST(CanvasMarksWindowTest, TheMagnifierStartsOnlyWhereItIsInstalled) {
    MarksWindow w;
    kxtest::TempDir install;
    kxtest::TempDir data;
    const std::string appPath = platform::GetAppPath();
    platform::SetAppPathForTesting(install.path());
    w.canvas.SetDataRoot(data.path());
    w.canvas.OnChartCommand(2008);  // not installed: nothing starts, nothing breaks
    {
        std::ofstream program(install.file("Lensora"));
        program << "#!/bin/sh\npwd > started\n";
    }
    std::filesystem::permissions(install.file("Lensora"), std::filesystem::perms::owner_all);
    w.canvas.OnChartCommand(2008);
    EXPECT_TRUE(
        kxtest::PumpUntil([&] { return std::filesystem::exists(data.file("started")); }, 5000));
    platform::SetAppPathForTesting(appPath);
}

// Shows the prepared menu as the chart's owner-drawn menu and keeps its picture.
class ShotRunner final : public platform::ui::PopupMenuRunner {
public:
    int32_t track(const platform::ui::MenuModel&, platform::ui::Point, QWidget*) override {
        return 0;
    }
    int32_t trackHooked(platform::ui::MenuModel& menu, platform::ui::Point, QWidget* owner,
                        platform::ui::MenuPaintHook& hook) override {
        std::unique_ptr<QMenu> shown = platform::ui::MakeHookedMenu(menu, hook, owner, nullptr);
        shown->popup(QPoint(100, 100));
        kxtest::PumpUntil([&] { return shown->isVisible(); });
        shown->setActiveAction(shown->actions()[3]);
        charttest::SaveShot(shown->grab().toImage(), name);
        shown->hide();
        return 0;
    }
    std::string name;
};

TEST(CanvasMarksWindowTest, PicturesOfMarksTipsBandAndMenu) {
    if (charttest::ShotFolder().empty()) {
        GTEST_SKIP() << "KX_CHART_SHOTS is not set";
    }
    // The icon strips as the install ships them.
    const std::string appPath = platform::GetAppPath();
    platform::SetAppPathForTesting(std::string(KX_CHART_TEST_DATA) + "/../../../resources");
    for (const auto& [name, back] :
         {std::pair{"dark", COLORREF{0x00501400}}, std::pair{"light", COLORREF{0x00FFFFFF}}}) {
        MarksWindow w(back);
        w.canvas.m_Properties.m_bMainCurPriceUse = 1;
        w.canvas.m_Properties.m_ContractLineProp.m_nDispOption |= 16 | 32;
        w.canvas.SetRect();
        w.canvas.SetCurrentValue(w.Mid(), 100000, 123456, 2, 12300, w.Mid() - 300, w.Mid() + 300,
                                 "株", 3, 0, 0, 99999999);
        w.Orders({WindowOrder("O1", w.Mid() + 2000, w.Date(40)),
                  WindowOrder("O2", w.Main().GetMax() + 1000, w.Date(40))});
        std::vector<CChartContractInfo> positions = {
            WindowPosition("P1", "3", w.Mid() - 1500, w.Date(25), 2),
            WindowPosition("P2", "3", w.Mid() - 1500, w.Date(25), 1),
            WindowPosition("P3", "1", w.Mid() + 1000, w.Date(10), 3),
            WindowPosition("P4", "1", w.Main().GetMin() - 1000, w.Date(5), 1)};
        positions[2].m_llHyokaSoneki = -60000;
        w.Positions(positions);
        w.canvas.update();
        QApplication::processEvents();
        charttest::SaveShot(w.canvas, std::string("marks_") + name);
        // The merged mark's tip, then an order's tip, as the pointer rests on them.
        Activate(w);
        InputScript().move(w.Icon(2) + QPoint(0, 40)).move(w.Icon(2)).run(&w.canvas);
        EXPECT_TRUE(w.canvas.ToolTip().isVisible());
        charttest::SaveShot(w.canvas.ToolTip(), std::string("marks_tip_summary_") + name);
        InputScript().move(w.Icon(0) + QPoint(0, 40)).move(w.Icon(0)).run(&w.canvas);
        EXPECT_TRUE(w.canvas.ToolTip().isVisible());
        charttest::SaveShot(w.canvas.ToolTip(), std::string("marks_tip_order_") + name);
        // The chart menu at a point of the price pane.
        ShotRunner runner;
        runner.name = std::string("marks_menu_") + name;
        platform::ui::ScopedPopupMenuRunner scoped(runner);
        const platform::ui::Rect r = w.Main().GetRegionRect();
        w.RightClick(QPoint(r.left + 100, (r.top + r.bottom) / 2));
    }
    platform::SetAppPathForTesting(appPath);
}

}  // namespace
