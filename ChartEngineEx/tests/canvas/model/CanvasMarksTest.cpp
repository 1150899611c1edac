// The chart window's order and position marks on a loaded chart: where the icons and the extra
// icons go, the hit tests, the move-to-price command, the current price's values and band, and
// the commands that only tell the parent what the user asked for.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "CanvasTestSupport.h"
#include "ChartEngineEx/canvas/ChartMenus.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/canvas/CurrentPricePart.h"
#include "ChartEngineEx/marks/ChartMarks.h"
#include "ChartEngineEx/marks/PaneMarks.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "kxtest/CpuTime.h"
#include "platform/ui/RecordingContext.h"

namespace canvas_marks_test {

using canvas_test::HeadlessCanvas;
using platform::ui::Point;
using platform::ui::Rect;

const platform::ui::FixedPitchMeasurer& Measure() {
    static const platform::ui::FixedPitchMeasurer measure(6, 12);
    return measure;
}

// A daily chart of 60 bars around 150.000 with the marks shown in its price pane and the
// quote of the chart screen (divisor 100000, 3 decimals).
struct MarkedChart {
    HeadlessCanvas canvas{{800, 600}};
    int32_t price = -1;
    int32_t volume = -1;
    std::vector<int32_t> dates = canvas_test::CanvasDays(60);
    MarkedChart() {
        canvas_test::CanvasLoadDaily(canvas, 60, price, volume);
        canvas.SetCurrentValue(15000000, 100000, 0, 0, 0, 0, 0, "", 3, 0, 0, 99999999);
        canvas.SetPositionInfo(0);
        canvas.SetPositionInfo(1);
    }
    CRegionCanvas& Main() { return *canvas.GetRegion(0); }
    // "yyyy/mm/dd 10:00:00" of the bar `back` bars before the newest.
    std::string Date(int32_t back) const {
        const int32_t d = dates[static_cast<std::size_t>(back)];
        char text[32];
        std::snprintf(text, sizeof text, "%04d/%02d/%02d 10:00:00", d / 10000, d / 100 % 100,
                      d % 100);
        return text;
    }
    // Draws the price pane's marks as a paint does; answers the icons drawn.
    std::vector<std::pair<int32_t, Rect>> Draw() {
        std::vector<std::pair<int32_t, Rect>> icons;
        panemarks::SetIconObserver([&](int32_t i, const Rect& r) { icons.emplace_back(i, r); });
        platform::ui::RecordingContext dc({0, 0, 800, 600}, Measure());
        CRegionCanvas& pane = Main();
        panemarks::DrawPosition(pane, dc, pane.m_nDrawStart,
                                pane.m_nDrawStart + pane.m_nDrawCount - 1, pane.m_fDrawXScale,
                                canvas.m_crBack);
        panemarks::SetIconObserver(nullptr);
        return icons;
    }
    int32_t Mid() { return (Main().GetMax() + Main().GetMin()) / 2; }
};

CChartOrderInfo MarkOrder(const std::string& number, const std::string& side, int32_t price,
                          const std::string& date) {
    CChartOrderInfo o;
    o.m_strOrderNo = number;
    o.m_strCompositeType = "0";
    o.m_strOrderStatus = "1";
    o.m_strBuySell = side;
    o.m_strNewSettle = "0";
    o.m_strOrderType = "0";
    o.m_lLimitPrice = price;
    o.m_strOrderQty = "2";
    o.m_strOrderDateTime = date;
    o.m_strChangeable = "1";
    return o;
}

CChartContractInfo MarkPosition(const std::string& number, const std::string& side, int32_t price,
                                const std::string& date, int64_t profit = 0) {
    CChartContractInfo c;
    c.m_strPositionNo = number;
    c.m_strSubNo = "1";
    c.m_strBuySell = side;
    c.m_lExecPrice = price;
    c.m_nQuantity = 1;
    c.m_nPossibleQuantity = 1;
    c.m_strExecDateTime = date;
    c.m_llHyokaSoneki = profit;
    return c;
}

template <typename T>
std::vector<const T*> Ptrs(const std::vector<T>& records) {
    std::vector<const T*> out;
    for (const T& r : records) {
        out.push_back(&r);
    }
    return out;
}

std::vector<int32_t> IconNumbers(const std::vector<std::pair<int32_t, Rect>>& icons) {
    std::vector<int32_t> out;
    for (const auto& icon : icons) {
        out.push_back(icon.first);
    }
    return out;
}

TEST(CanvasMarksTest, OrdersAboveTheRangeGiveTheArrowBesideTheBins) {
    MarkedChart chart;
    chart.canvas.m_Properties.m_OrderLineProp.m_nDispOption |= 1;
    const std::vector<CChartOrderInfo> orders = {
        MarkOrder("O1", "3", chart.Main().GetMax() + 500000, chart.Date(5)),
        MarkOrder("O2", "1", chart.Mid(), chart.Date(5))};
    chart.canvas.SetOrderInfoList(Ptrs(orders));
    const auto icons = chart.Draw();
    const std::vector<uint32_t> expected = {8, 12, 14};
    EXPECT_EQ(chart.Main().m_arrExtraIcon, expected);
    // The arrow sits in the second slot from the right, the bins in the rightmost.
    const Rect r = chart.Main().GetDrawRegionRect(1);
    const int32_t right = r.right + chart.canvas.m_Properties.m_nRightIndexGap;
    EXPECT_EQ(panemarks::GetExtraIconPosition(chart.Main(), 8).x, right - 36);
    EXPECT_EQ(panemarks::GetExtraIconPosition(chart.Main(), 14).x, right - 18);
    // Only the visible sell order gets an icon.
    EXPECT_EQ(IconNumbers(icons), (std::vector<int32_t>{8, 12, 14, 1}));
}

TEST(CanvasMarksTest, OnlyPositionsBelowPutTheirArrowInTheRightmostSlot) {
    MarkedChart chart;
    chart.canvas.m_Properties.m_ContractLineProp.m_nDispOption |= 1;
    const std::vector<CChartContractInfo> positions = {
        MarkPosition("P1", "3", chart.Main().GetMin() - 500000, chart.Date(3))};
    chart.canvas.SetContractInfoList(Ptrs(positions));
    chart.Draw();
    EXPECT_EQ(chart.Main().m_arrExtraIcon, (std::vector<uint32_t>{11}));
    const Rect r = chart.Main().GetDrawRegionRect(1);
    EXPECT_EQ(panemarks::GetExtraIconPosition(chart.Main(), 11),
              (Point{r.right + 10 - 18, r.bottom - 18}));
}

TEST(CanvasMarksTest, IconPlacementAtOneBarTheRightLimitAndWithoutABar) {
    MarkedChart chart;
    auto& positionProp = chart.canvas.m_Properties.m_ContractLineProp;
    positionProp.m_nDispOption |= 1;
    // Opened at one bar and price on both sides: the second icon moves 24 pixels right.
    std::vector<CChartContractInfo> positions = {
        MarkPosition("P1", "3", chart.Mid(), chart.Date(10)),
        MarkPosition("P2", "1", chart.Mid(), chart.Date(10))};
    chart.canvas.SetContractInfoList(Ptrs(positions));
    chart.Draw();
    const CPositionArray& marks = chart.canvas.m_arrChartPosition;
    EXPECT_EQ(marks.at(1)->m_nIconX, marks.at(0)->m_nIconX + 24);

    // The newest bar is at the right edge: the icon is pushed back inside the right limit and
    // its quantity text goes to its left.
    positions = {MarkPosition("P3", "3", chart.Mid(), chart.Date(0))};
    chart.canvas.RemoveAllPositionInfo(0);
    chart.canvas.SetContractInfoList(Ptrs(positions));
    const Rect r = chart.Main().GetDrawRegionRect(1);
    const int32_t limit = r.right + chart.canvas.m_Properties.m_nRightIndexGap;
    chart.Draw();
    const CPositionInfo& pushed = *marks.at(0);
    EXPECT_LE(pushed.m_nIconX + 12, limit);
    EXPECT_EQ(pushed.m_bAutoIconX, 1);

    // Dates without a bar: slots from twice the scale width, 24 pixels apart, kept later on.
    positions = {MarkPosition("P4", "3", chart.Mid(), "2030/01/05 10:00:00"),
                 MarkPosition("P5", "3", chart.Mid() + 2000, "2030/01/06 10:00:00")};
    chart.canvas.RemoveAllPositionInfo(0);
    chart.Main().m_nNextIconX = -1;
    chart.canvas.SetContractInfoList(Ptrs(positions));
    chart.Draw();
    const int32_t first = 2 * chart.canvas.m_Properties.GetIndexWidth(1);
    EXPECT_EQ(marks.at(0)->m_nIconX, first);
    EXPECT_EQ(marks.at(1)->m_nIconX, first + 24);
    chart.Draw();
    EXPECT_EQ(marks.at(0)->m_nIconX, first);
}

TEST(CanvasMarksTest, MergedAndProfitIcons) {
    MarkedChart chart;
    auto& positionProp = chart.canvas.m_Properties.m_ContractLineProp;
    positionProp.m_nDispOption |= 1 | 16 | 32;
    std::vector<CChartContractInfo> positions;
    for (int i = 0; i < 3; ++i) {
        positions.push_back(
            MarkPosition("M" + std::to_string(i), "3", chart.Mid(), chart.Date(20)));
    }
    chart.canvas.SetContractInfoList(Ptrs(positions));
    auto icons = chart.Draw();
    ASSERT_FALSE(icons.empty());
    EXPECT_EQ(icons.back().first, 6);
    EXPECT_EQ(icons.back().second.width(), 32);
    EXPECT_EQ(chart.canvas.m_arrChartPosition.at(0)->GetQuantity(), 3);
    const int64_t* levels = positionProp.m_llProfitLevel.data();
    EXPECT_EQ(panemarks::ProfitLossIcon(10000, levels), 16);
    EXPECT_EQ(panemarks::ProfitLossIcon(-10001, levels), 22);
    EXPECT_EQ(panemarks::ProfitLossIcon(200000, levels), 20);
    // A position with a profit draws its disc right of its box.
    positions = {MarkPosition("Q", "1", chart.Mid() - 2000, chart.Date(30), 10000)};
    chart.canvas.RemoveAllPositionInfo(0);
    chart.canvas.SetContractInfoList(Ptrs(positions));
    icons = chart.Draw();
    ASSERT_GE(icons.size(), 2u);
    EXPECT_EQ(icons[icons.size() - 2].first, 5);
    EXPECT_EQ(icons.back().first, 16);
    EXPECT_EQ(icons.back().second.left, icons[icons.size() - 2].second.right);
}

TEST(CanvasMarksTest, HitTestReachesEightPixelsAboveTheCentreAndTheLaterMarkWins) {
    MarkedChart chart;
    chart.canvas.m_Properties.m_ContractLineProp.m_nDispOption |= 1;
    const std::vector<CChartContractInfo> positions = {
        MarkPosition("H1", "3", chart.Mid(), chart.Date(15)),
        MarkPosition("H2", "1", chart.Mid() + 10, chart.Date(15))};
    chart.canvas.SetContractInfoList(Ptrs(positions));
    chart.Draw();
    CPositionInfo& first = *chart.canvas.m_arrChartPosition.at(0);
    CPositionInfo& second = *chart.canvas.m_arrChartPosition.at(1);
    // Overlap them, as a user drag can.
    second.m_nIconX = first.m_nIconX;
    ASSERT_LT(first.m_nIconY - second.m_nIconY, 8) << first.m_nIconY << " " << second.m_nIconY;
    const Point centre = panemarks::DrawingToClient(chart.Main(), {first.m_nIconX, first.m_nIconY});
    const auto at = [&](int32_t dy) {
        int32_t hit = -1;
        return panemarks::CalculateDistanceFromPointToPosition(
            chart.Main(), {centre.x, centre.y + dy}, 0, 0, 0.0f, hit, 1);
    };
    EXPECT_EQ(at(-8), &second);
    EXPECT_EQ(second.m_nState, 2);
    EXPECT_EQ(at(-9), nullptr);
    EXPECT_EQ(at(8), nullptr);
    EXPECT_EQ(second.m_nState, -1);
}

TEST(CanvasMarksTest, TwoHundredOrdersAndPositionsAtOneBarDrawWithinAFrame) {
    MarkedChart chart;
    chart.canvas.m_Properties.m_OrderLineProp.m_nDispOption |= 1;
    chart.canvas.m_Properties.m_ContractLineProp.m_nDispOption |= 1;
    const int32_t lo = chart.Main().GetMin();
    const int32_t span = chart.Main().GetMax() - lo;
    std::vector<CChartOrderInfo> orders;
    std::vector<CChartContractInfo> positions;
    for (int32_t i = 0; i < 200; ++i) {
        orders.push_back(MarkOrder("B" + std::to_string(i), i % 2 ? "3" : "1", lo + span * i / 200,
                                   chart.Date(25)));
        positions.push_back(MarkPosition("C" + std::to_string(i), i % 2 ? "3" : "1",
                                         lo + span * (199 - i) / 200, chart.Date(25)));
    }
    chart.canvas.SetOrderInfoList(Ptrs(orders));
    chart.canvas.SetContractInfoList(Ptrs(positions));
    chart.Draw();
    // CPU time of this thread, so other work on the machine does not count against the frame.
    const auto spent = kxtest::ThreadCpuTimeOf([&] { chart.Draw(); });
#ifndef KX_SANITIZED
    // The bound holds for the optimised library; the sanitizer build checks the drawing only.
    EXPECT_LT(spent, std::chrono::milliseconds(16))
        << std::chrono::duration<double, std::milli>(spent).count() << " ms";
#else
    (void)spent;
#endif
}

TEST(CanvasMarksTest, MoveToPriceCentresTheListedPrice) {
    MarkedChart chart;
    CRegionCanvas& main = chart.Main();
    chart.canvas.m_arrMovePrice.clear();
    const int32_t middle = (main.GetMax() + main.GetMin()) / 2;
    chart.canvas.InsertMovePriceList(middle + 150);
    const auto before = chart.canvas.m_Properties.m_nUserYScale;
    chart.canvas.sent.clear();
    chart.canvas.OnMoveToPositionPrice(37000);
    const auto after = chart.canvas.m_Properties.m_nUserYScale;
    EXPECT_EQ(after[0], 0);
    EXPECT_EQ(after[1] - before[1], 150);
    EXPECT_EQ(after[2] - before[2], 150);
    const auto sent = chart.canvas.SentOf(chartmsg::kYScaleModeChanged);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].lParam, 0);
    // An id past the list changes nothing.
    chart.canvas.OnMoveToPositionPrice(37001);
    EXPECT_EQ(chart.canvas.m_Properties.m_nUserYScale, after);
}

TEST(CanvasMarksTest, SetPositionInfoOnAMissingPaneDoesNothing) {
    MarkedChart chart;
    chart.canvas.SetPositionInfo(7);
    EXPECT_EQ(chart.canvas.GetRegion(7), nullptr);
    EXPECT_EQ(chart.Main().m_pPositionArray, &chart.canvas.m_arrChartPosition);
}

TEST(CanvasCurrentPriceTest, ChangePercentAndReference) {
    EXPECT_NEAR(CCanvasBase::ChangePercent(1000, 2, 10), 1.010101f, 1e-5);
    EXPECT_NEAR(CCanvasBase::ChangePercent(1000, 5, 10), 0.990099f, 1e-5);
    // The divisor is zero: no percentage rather than an infinite one.
    EXPECT_EQ(CCanvasBase::ChangePercent(10, 2, 10), 0.0f);
    EXPECT_NEAR(CCanvasBase::ChangePercent(1000, 3, 10), 1.0f, 1e-6);
    HeadlessCanvas canvas;
    canvas.SetCurrentValue(1000, 1, 50, 2, 10, 0, 0, "株", 0, 200, 0, 99999999);
    EXPECT_EQ(canvas.m_lReferenceVolume, 200);
    canvas.SetCurrentValue(1000, 1, 50, 2, 10, 0, 0, "株", 0, 0, 0, 99999999);
    EXPECT_EQ(canvas.m_lReferenceVolume, 200);
    EXPECT_NEAR(canvas.m_fChangePercent, 1.010101f, 1e-5);
}

std::vector<std::string> BandTexts(HeadlessCanvas& canvas) {
    platform::ui::RecordingContext dc({0, 0, 800, 600}, Measure());
    canvas.DrawCurrentPricePart(dc, canvas.m_crBack, 6);
    std::vector<std::string> texts;
    for (const auto& call : dc.callsOf<platform::ui::TextOutCall>()) {
        texts.push_back(call.text);
    }
    return texts;
}

TEST(CanvasCurrentPriceTest, TheBandShowsTheQuoteAndFollowsSetCurrentValue) {
    HeadlessCanvas canvas;
    canvas.m_Properties.m_bMainCurPriceUse = 1;
    canvas.SetRect();
    canvas.SetCurrentValue(15012300, 100000, 123456, 2, 12300, 15012000, 15013000, "株", 3, 0, 0,
                           99999999);
    std::vector<std::string> texts = BandTexts(canvas);
    const std::vector<std::string> expected = {
        "現在値 :", "売気配値 :",   "買気配値 :", "出来高 :", "123,456株",
        "150.123",  "0.123(0.08%)", "150.120",    "150.130"};
    EXPECT_EQ(texts, expected);
    canvas.SetCurrentValue(15012300, 100000, 100, 5, 12300, 0, 0, "株", 3, 400, 0, 99999999);
    texts = BandTexts(canvas);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "100株   (25.00%)"), texts.end());
}

TEST(CanvasCommandsTest, TradingCommandsTellTheParentWhatWasAsked) {
    MarkedChart chart;
    HeadlessCanvas& canvas = chart.canvas;
    canvas.m_strClickPrice = "150.250";
    struct Case {
        int32_t command;
        uint32_t message;
        const char* first;   // wParam text, null for 0
        const char* second;  // lParam text, null for 0
    };
    const Case cases[] = {
        {32850, chartmsg::kOrderMarket, "3", nullptr},
        {32851, chartmsg::kOrderMarket, "1", nullptr},
        {32852, chartmsg::kOrderLimit, "3", "150.250"},
        {32853, chartmsg::kOrderLimit, "1", "150.250"},
        {32854, chartmsg::kOrderTrigger, "3", "150.250"},
        {32855, chartmsg::kOrderTrigger, "1", "150.250"},
        {32856, chartmsg::kOpenOrderScreen, "2001", "150.250"},
        {32859, chartmsg::kOpenOrderScreen, "2004", "150.250"},
        {32861, chartmsg::kOpenOrderScreen, "2006", "150.250"},
        {32864, chartmsg::kOrderCorrect, nullptr, nullptr},
        {32865, chartmsg::kOrderCancel, nullptr, nullptr},
        {32866, chartmsg::kPositionSettle, "2001", ""},
        {32867, chartmsg::kPositionSettle, "2003", ""},
        {32868, chartmsg::kPositionSettle, "2005", ""},
    };
    for (const Case& c : cases) {
        // The parent stand-in keeps the raw values: the texts are read during the send.
        canvas.sent.clear();
        ASSERT_TRUE(canvas.OnChartCommand(c.command)) << c.command;
        const auto sent = canvas.SentOf(c.message);
        ASSERT_EQ(sent.size(), 1u) << c.command;
        const auto text = [](auto value) {
            return value != 0 ? std::string(reinterpret_cast<const char*>(value)) : "(0)";
        };
        EXPECT_EQ(text(sent[0].wParam), c.first ? c.first : "(0)") << c.command;
        EXPECT_EQ(text(sent[0].lParam), c.second ? c.second : "(0)") << c.command;
    }
    // The line switches toggle bit 0 and report the new word.
    canvas.sent.clear();
    const int32_t word = canvas.m_Properties.m_OrderLineProp.m_nDispOption;
    canvas.OnChartCommand(32862);
    const auto toggled = canvas.SentOf(chartmsg::kLineDisplayChanged);
    ASSERT_EQ(toggled.size(), 1u);
    EXPECT_EQ(toggled[0].wParam, 1u);
    EXPECT_EQ(toggled[0].lParam, word ^ 1);
}

TEST(CanvasCommandsTest, MagnifyAndReduceStepBackExactly) {
    MarkedChart chart;
    HeadlessCanvas& canvas = chart.canvas;
    // 60 bars: the step is 60 / 20 = 3; a view of 2 bars magnifies to 1 and keeps -1.
    canvas.m_nStartIndex = 10;
    canvas.m_nDispCnt = 2;
    canvas.m_nLastZoomStep = 0;
    canvas.OnMagnify();
    EXPECT_EQ(canvas.m_nDispCnt, 1);
    EXPECT_EQ(canvas.m_nStartIndex, 11);
    EXPECT_EQ(canvas.m_nLastZoomStep, -1);
    canvas.OnReduce();
    EXPECT_EQ(canvas.m_nDispCnt, 2);
    EXPECT_EQ(canvas.m_nStartIndex, 10);
    // Reduce near the oldest bar never moves the start below 0.
    canvas.m_nStartIndex = 1;
    canvas.m_nDispCnt = 20;
    canvas.m_nLastZoomStep = 0;
    canvas.OnReduce();
    EXPECT_EQ(canvas.m_nDispCnt, 23);
    EXPECT_EQ(canvas.m_nStartIndex, 0);
    EXPECT_GE(canvas.SentOf(chartmsg::kViewRangeChanged).size(), 3u);
}

// The buy and sell registers of a series, reached by the packed id (draw object << 16 | pane):
// each side keeps one price until it is cleared; a missing pane or series answers 0.
TEST(CanvasMarksTest, BuyAndSellRegistersKeepOnePricePerSide) {
    MarkedChart chart;
    CCanvasBase& c = chart.canvas;
    const int32_t volumeBars = (0 << 16) | 1;
    struct Step {
        const char* what;
        int32_t result;
        int32_t (*call)(CCanvasBase&, int32_t);
    };
    const Step steps[] = {
        {"buy", 1, [](CCanvasBase& k, int32_t id) { return k.RegisterBuy(id, 15010000); }},
        {"buy again", 0, [](CCanvasBase& k, int32_t id) { return k.RegisterBuy(id, 15020000); }},
        {"sell", 1, [](CCanvasBase& k, int32_t id) { return k.RegisterSell(id, 14990000); }},
        {"sell again", 0, [](CCanvasBase& k, int32_t id) { return k.RegisterSell(id, 1); }},
        {"clear buy", 1, [](CCanvasBase& k, int32_t id) { return k.UnRegisterBuy(id); }},
        {"clear buy again", 0, [](CCanvasBase& k, int32_t id) { return k.UnRegisterBuy(id); }},
        {"buy after clearing", 1, [](CCanvasBase& k, int32_t id) { return k.RegisterBuy(id, 2); }},
        {"clear sell", 1, [](CCanvasBase& k, int32_t id) { return k.UnRegisterSell(id); }},
        {"clear sell again", 0, [](CCanvasBase& k, int32_t id) { return k.UnRegisterSell(id); }},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.call(c, volumeBars), step.result) << step.what;
    }
    // The price pane's series has registers of its own.
    EXPECT_EQ(c.RegisterBuy(0, 15010000), 1);
    EXPECT_EQ(chart.Main().RegisterBuy(0, 15010000), 0);
    EXPECT_EQ(chart.Main().UnRegisterBuy(0), 1);
    // Nothing there: no pane 5, no series 3 in the price pane.
    for (const int32_t id : {5, (3 << 16) | 0}) {
        EXPECT_EQ(c.RegisterBuy(id, 1), 0) << id;
        EXPECT_EQ(c.RegisterSell(id, 1), 0) << id;
        EXPECT_EQ(c.UnRegisterBuy(id), 0) << id;
        EXPECT_EQ(c.UnRegisterSell(id), 0) << id;
    }
    EXPECT_EQ(chart.Main().RegisterSell(3, 1), 0);
}

// Delete without a window: a right-clicked order mark is cancelled once; a clicked average of
// the price pane is reported with its period and removed with its data.
TEST(CanvasCommandsTest, DeleteCancelsARightClickedOrderAndRemovesAClickedAverage) {
    MarkedChart chart;
    HeadlessCanvas& c = chart.canvas;
    c.m_Properties.m_OrderLineProp.m_nDispOption |= 1;
    const std::vector<CChartOrderInfo> orders = {MarkOrder("O1", "3", chart.Mid(), chart.Date(30))};
    c.SetOrderInfoList(Ptrs(orders));
    chart.Draw();
    const CPositionInfo& mark = *c.m_arrChartPosition.at(0);
    const Point icon = panemarks::DrawingToClient(chart.Main(), {mark.m_nIconX, mark.m_nIconY});
    c.OnContextMenu(icon, icon);
    ASSERT_EQ(c.GetSelectedPosition(), &mark);
    c.OnKeyDown(46);
    c.OnKeyDown(46);
    EXPECT_EQ(c.SentOf(chartmsg::kOrderCancel).size(), 1u);

    DJIPYOPROP average;
    average.m_Param.m_nValue = {25, 0, 0, 0, 0, 0};
    average.m_Param.m_nCount = 1;
    const int32_t index = c.AddJipyo(2, 0, average, chart.price, 0, 0) >> 16;
    ASSERT_GT(index, 0);
    c.SetAutoScale();
    CRegionCanvas& pane = chart.Main();
    const Rect r = pane.GetCalcuRegionRect();
    Point hit{-1, -1};
    for (int32_t x = r.left + 60; x < r.right - 20 && hit.x < 0; x += 3) {
        for (int32_t y = r.top + 2; y < r.bottom - 2; ++y) {
            if (pane.IsSeletedDrawObject(Point{x, y}) == index) {
                hit = {x, y};
                break;
            }
        }
    }
    ASSERT_GE(hit.x, 0);
    c.OnLButtonDown(hit);
    c.OnLButtonUp(hit);
    ASSERT_EQ(c.m_nActiveDrawObject, index);
    c.sent.clear();
    c.OnKeyDown(46);
    const auto deleted = c.SentOf(chartmsg::kSeriesDeleted);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].wParam, 70u);
    EXPECT_EQ(deleted[0].lParam, 25);
    EXPECT_EQ(c.SentOf(chartmsg::kSeriesRemoved).size(), 1u);
    EXPECT_EQ(pane.GetDrawObject(index), nullptr);
    EXPECT_EQ(c.m_bActive, 0);
    // The order's mark was forgotten by the click: Delete now touches nothing.
    c.sent.clear();
    c.OnKeyDown(46);
    EXPECT_TRUE(c.sent.empty());
}

TEST(CanvasCommandsTest, ActiveColourWithNothingSelectedIsTheToolColour) {
    MarkedChart chart;
    chart.canvas.m_crTrend = platform::ui::Rgb(1, 2, 3);
    EXPECT_EQ(chart.canvas.GetActiveObjColor(), platform::ui::Rgb(1, 2, 3));
}

}  // namespace canvas_marks_test

namespace canvas_marks_test {

// The bottom bar's split buttons as a person left them: the button part clicked, a kept colour.
class SplitButtonCanvas : public HeadlessCanvas {
public:
    int32_t clicked = 1;
    COLORREF kept = platform::ui::Rgb(10, 200, 30);
    int32_t popups = 0;

protected:
    int32_t BarButtonClickState(int32_t) const override { return clicked; }
    COLORREF BarKeptColour() const override { return kept; }
    void OpenColourPopup() override { ++popups; }
};

TEST(CanvasCommandsTest, TheColourButtonRepeatsItsChoiceOnTheSelectedSeries) {
    SplitButtonCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
    canvas_test::CanvasLoadDaily(canvas, 60, price, volume);
    // A press on a volume bar selects that series, as a click does.
    CRegionCanvas& pane = *canvas.GetRegion(1);
    const Rect r = pane.GetCalcuRegionRect();
    Point hit{-1, -1};
    for (int32_t x = r.left + 5; x < r.right && hit.x < 0; x += 2) {
        for (int32_t y = r.bottom - 2; y > r.top; y -= 2) {
            if (pane.IsSeletedDrawObject(Point{x, y}) != -1) {
                hit = {x, y};
                break;
            }
        }
    }
    ASSERT_GE(hit.x, 0);
    canvas.OnLButtonDown(hit);
    canvas.OnLButtonUp(hit);
    ASSERT_EQ(canvas.m_bActive, 1);
    canvas.sent.clear();
    ASSERT_TRUE(canvas.OnChartCommand(2006));
    const auto changed = canvas.SentOf(chartmsg::kPropertyChanged);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].wParam,
              chartmsg::MakeLong(1, static_cast<uint32_t>(canvas.m_nActiveDrawObject)));
    const auto* prop = reinterpret_cast<const DALLPROP*>(changed[0].lParam);
    EXPECT_EQ(prop->m_BarProp.m_crBar, platform::ui::Rgb(10, 200, 30));
    // The arrow part opens the palette instead.
    canvas.clicked = 2;
    canvas.OnChartCommand(2006);
    EXPECT_EQ(canvas.popups, 1);
}

}  // namespace canvas_marks_test

namespace canvas_marks_test {

// The pane's quote box: shares as "株", its face through the substitution table, and a percent
// of 0 rather than a division by zero when the price equals the change.
TEST(CanvasCurrentPriceTest, ThePaneQuoteBoxShowsSharesAndNeverDividesByZero) {
    MarkedChart chart;
    chart.canvas.SetCurrentPricePart(0, "USD/JPY", "米ドル/円", 15000000, 2, 12300, 4500, 9000);
    EXPECT_EQ(chart.Main().m_bCurPricePart, 1);
    EXPECT_EQ(chart.Main().m_strKey, "USD/JPY");
    const auto texts = [&] {
        platform::ui::RecordingContext dc({0, 0, 800, 600}, Measure());
        curpricepart::DrawCurrentPricePart(chart.Main(), dc, chart.Main().GetDrawRegionRect(0));
        std::vector<platform::ui::TextOutCall> calls = dc.callsOf<platform::ui::TextOutCall>();
        return calls;
    };
    std::vector<platform::ui::TextOutCall> calls = texts();
    ASSERT_EQ(calls.size(), 2u);
    // Columns are counted in CP932 bytes: the pair's name takes 9 of its 13.
    EXPECT_EQ(calls[0].text, "  USD/JPY    米ドル/円  150.000");
    EXPECT_EQ(calls[0].font.face, "굴림");
    EXPECT_EQ(calls[1].text, "  0.123 (0.08%)      4,500株 (50.00%)");
    EXPECT_EQ(curpricepart::QuoteBoxPercent(100, 2, 100), 0.0f);
    EXPECT_EQ(curpricepart::QuoteBoxPercent(100, 3, 10), 0.0f);
    EXPECT_NEAR(curpricepart::QuoteBoxPercent(100, 5, 10), 9.0909f, 1e-3);
}

}  // namespace canvas_marks_test
