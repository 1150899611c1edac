// A price notice, as the push channel delivers it, repaints on the shown panel only what it
// changed: the price text of each price button (the whole button only when its direction, and
// with it its picture, changes), an amount label only when its amount or direction changes, and
// in the position panel only the valuation row; over a run of rising and falling notices each of
// them is painted in one frame, each changed widget once and no other widget at all. Guards the
// panel that repainted its whole themed buttons, the form under them and its grid on every
// notice.

#include <QRegion>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

#include "QuickOrderMath.h"
#include "RatePanelFixture.h"
#include "kxtest/PaintCounter.h"

namespace {

using namespace ratepaneltest;

int64_t Area(const QRegion& region) {
    int64_t area = 0;
    for (const QRect& r : region)
        area += static_cast<int64_t>(r.width()) * r.height();
    return area;
}

TEST_F(RatePanelTest, APriceNoticeRepaintsOnlyWhatItChanged) {
    // The shipped pictures, so the price buttons show prices as users see them.
    std::filesystem::copy(std::string(KX_DIST_DIR) + "/Image", app_.file("Image"),
                          std::filesystem::copy_options::recursive);
    ThemeManager()->ChangeThemeImage(0);
    Scr2006Form& panel = Open("USD/JPY");
    panel.ChangeTheme(0);
    host_.resize(panel.size());
    host_.show();
    // The positions placed while the panel is open, so both executions' notices reach it. The
    // order buttons come back with the position manager's reload after each.
    Place("USD/JPY", "3", 3);
    Place("USD/JPY", "1", 2);
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            return panel.IsOrderButtonsEnabled() &&
                   panel.GetPositionForm()->CellText(2, 3) == "3" &&
                   panel.GetPositionForm()->CellText(2, 1) == "2";
        },
        10000));
    // The position manager reloads its list at each notice and once more a little later: the
    // list settled once no request of it has gone out for well over that delay.
    std::size_t listRequests = Requests(kPathGetOpenContractList).size();
    auto quietSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            const std::size_t now = Requests(kPathGetOpenContractList).size();
            if (now != listRequests) {
                listRequests = now;
                quietSince = std::chrono::steady_clock::now();
            }
            return !PositionManager()->PositionLoader().IsRequesting() &&
                   panel.IsOrderButtonsEnabled() &&
                   std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(1500);
        },
        20000));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return PushSubscribed({"USD/JPY"}); }, 10000));
    QuickRateButton* bidLabel = panel.RateButton(Scr2006Form::IDC_BID_AMOUNT);
    QuickRateButton* bid = panel.RateButton(Scr2006Form::IDC_BID);
    QuickRateButton* askLabel = panel.RateButton(Scr2006Form::IDC_ASK_AMOUNT);
    QuickRateButton* ask = panel.RateButton(Scr2006Form::IDC_ASK);
    CKXGrid* grid = panel.GetPositionForm()->Grid();

    // The bid one tick up, the broker's notice handled and its paint made, as the event loop
    // does after it.
    double price = std::stod(panel.GetBid());
    const auto moveUp = [&] {
        price += 0.001;
        char text[16];
        std::snprintf(text, sizeof text, "%.3f", price);
        Admin("price", std::string(R"({"product": "SPOT_USD/JPY", "bid": ")") + text + "\"}");
        ASSERT_TRUE(kxtest::PumpUntil([&] { return panel.GetBid() == text; }, 10000)) << text;
        kxtest::PumpUntil([] { return false; }, 100);
    };
    moveUp();
    Settle(300);

    std::map<QWidget*, std::unique_ptr<kxtest::PaintCounter>> counters;
    counters[&panel] = std::make_unique<kxtest::PaintCounter>(&panel);
    for (QWidget* child : panel.findChildren<QWidget*>())
        counters[child] = std::make_unique<kxtest::PaintCounter>(child);
    struct Seen {
        int32_t direction;
        std::string size;
    };
    const std::map<QuickRateButton*, Seen> before = {
        {bidLabel, {bidLabel->direction(), bidLabel->GetSize()}},
        {bid, {bid->direction(), bid->GetSize()}},
        {askLabel, {askLabel->direction(), askLabel->GetSize()}},
        {ask, {ask->direction(), ask->GetSize()}}};
    const std::string spread = panel.RateButton(Scr2006Form::IDC_SPREAD)->GetSpread();
    const std::string high = panel.GetHighText();
    const std::string low = panel.GetLowText();
    const std::string sell = panel.GetPositionForm()->CellText(4, 1);
    const std::string buy = panel.GetPositionForm()->CellText(4, 3);
    moveUp();

    // The rate buttons: the price text alone while the direction stays.
    for (QuickRateButton* price : {bid, ask}) {
        SCOPED_TRACE(price->GetSide());
        const QRegion painted = counters[price]->painted;
        if (price->direction() != before.at(price).direction)
            continue;  // the picture changed with the direction: the whole button
        EXPECT_GT(counters[price]->paints, 0);
        EXPECT_LT(Area(painted), Area(QRegion(price->rect())) / 2)
            << "painted " << painted.boundingRect().width() << "x"
            << painted.boundingRect().height() << " of " << price->width() << "x"
            << price->height();
    }
    for (QuickRateButton* label : {bidLabel, askLabel}) {
        SCOPED_TRACE(label->GetSide());
        if (label->direction() == before.at(label).direction &&
            label->GetSize() == before.at(label).size) {
            EXPECT_EQ(0, counters[label]->paints);
        }
    }
    // The position panel: the valuation row only, and only where a value moved.
    QRegion valuationRow;
    for (int32_t col = 1; col <= 3; ++col) {
        const platform::ui::Rect r = grid->cellRect(4, col);
        valuationRow += QRect(r.left, r.top, r.width(), r.height());
    }
    const QRegion gridPainted = counters[grid->viewport()]->painted;
    EXPECT_TRUE(gridPainted.subtracted(valuationRow).isEmpty())
        << "painted outside the valuation row: " << gridPainted.boundingRect().top() << " to "
        << gridPainted.boundingRect().bottom();
    if (panel.GetPositionForm()->CellText(4, 1) == sell &&
        panel.GetPositionForm()->CellText(4, 3) == buy) {
        EXPECT_TRUE(gridPainted.isEmpty());
    }
    // The form under the buttons only where they repaint; nothing else, unless its own text
    // moved.
    QRegion repainted;
    for (QuickRateButton* button : {bidLabel, bid, askLabel, ask})
        repainted += button->geometry();
    if (panel.GetHighText() != high)
        repainted += Control(&panel, Scr2006Form::IDC_HIGH)->geometry();
    if (panel.GetLowText() != low)
        repainted += Control(&panel, Scr2006Form::IDC_LOW)->geometry();
    EXPECT_TRUE(counters[&panel]->painted.subtracted(repainted).isEmpty());
    std::map<QWidget*, bool> mayPaint = {{&panel, true}, {bidLabel, true},
                                         {bid, true},    {askLabel, true},
                                         {ask, true},    {grid->viewport(), true}};
    mayPaint[panel.RateButton(Scr2006Form::IDC_SPREAD)] =
        panel.RateButton(Scr2006Form::IDC_SPREAD)->GetSpread() != spread;
    for (const auto& [widget, counter] : counters) {
        if (counter->paints == 0 || mayPaint[widget])
            continue;
        // A high or low figure the notice moved repaints its static.
        if (widget == Control(&panel, Scr2006Form::IDC_HIGH) && panel.GetHighText() != high)
            continue;
        if (widget == Control(&panel, Scr2006Form::IDC_LOW) && panel.GetLowText() != low)
            continue;
        const QRect where =
            counter->painted.boundingRect().translated(widget->mapTo(&panel, QPoint()));
        ADD_FAILURE() << "repainted: " << widget->metaObject()->className() << " id "
                      << platform::ui::ControlIdOf(widget) << " parent "
                      << (widget->parentWidget() ? widget->parentWidget()->metaObject()->className()
                                                 : "")
                      << ", " << where.x() << "," << where.y() << " " << where.width() << "x"
                      << where.height();
    }

    // Then a run of notices a little more than a frame interval apart, the prices rising and
    // falling, as the push channel hands them on. Each notice is painted in one frame: the two
    // price buttons once each, the grid's valuation cells once (both values move with every
    // step), an amount label once when its price turned (the rise or fall picture changes, and
    // its price button is then painted whole), and nothing else of the window.
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return bid->direction() == 0 && ask->direction() == 0 && !grid->HighlightCount(); },
        5000));
    Settle(50);
    const auto milli = [](const std::string& price) { return QuickPriceToScaled(price, 3); };
    const auto text = [](int64_t milli) {
        char price[24];
        std::snprintf(price, sizeof price, "%lld.%03lld", static_cast<long long>(milli / 1000),
                      static_cast<long long>(milli % 1000));
        return std::string(price);
    };
    const int64_t spreadMilli = milli(panel.GetAsk()) - milli(panel.GetBid());
    int64_t bidMilli = milli(panel.GetBid());
    const std::string bidSize = bidLabel->GetSize();
    const std::string askSize = askLabel->GetSize();
    QuickRateButton* spreadButton = panel.RateButton(Scr2006Form::IDC_SPREAD);
    counters[&host_] = std::make_unique<kxtest::PaintCounter>(&host_);
    int turns = 0;
    for (const int step : {1, 1, -1, 1, -2, -1, 3}) {
        bidMilli += step;
        SCOPED_TRACE(text(bidMilli));
        for (auto& [widget, counter] : counters) {
            counter->paints = 0;
            counter->painted = QRegion();
        }
        std::map<QuickRateButton*, int32_t> directions;
        for (QuickRateButton* button : {bidLabel, bid, askLabel, ask})
            directions[button] = button->direction();
        const std::string sellValue = panel.GetPositionForm()->CellText(4, 1);
        const std::string buyValue = panel.GetPositionForm()->CellText(4, 3);
        PriceFeed().Publish(
            kxtest::NoticeMessage("price", {{"symbolCode", "USD/JPY"},
                                            {"bidPrice", text(bidMilli)},
                                            {"askPrice", text(bidMilli + spreadMilli)},
                                            {"bidAmount", bidSize},
                                            {"askAmount", askSize}}));
        Settle(30);
        ASSERT_EQ(text(bidMilli), panel.GetBid());
        EXPECT_NE(sellValue, panel.GetPositionForm()->CellText(4, 1));
        EXPECT_NE(buyValue, panel.GetPositionForm()->CellText(4, 3));
        for (const auto& [widget, counter] : counters) {
            int expected = 0;
            if (widget == bid || widget == ask || widget == grid->viewport()) {
                expected = 1;
            } else if (widget == bidLabel || widget == askLabel) {
                auto* label = static_cast<QuickRateButton*>(widget);
                expected = label->direction() != directions[label] ? 1 : 0;
            }
            EXPECT_EQ(expected, counter->paints)
                << widget->metaObject()->className() << " id " << platform::ui::ControlIdOf(widget);
        }
        for (QuickRateButton* button : {bidLabel, bid, askLabel, ask}) {
            if (button->direction() == directions[button])
                continue;
            ++turns;
            // Whole, but for the corner under the spread, which lies over the price buttons.
            const QRegion whole =
                QRegion(button->rect())
                    .subtracted(spreadButton->geometry().translated(-button->pos()));
            EXPECT_EQ(whole, counters[button]->painted) << button->GetSide();
        }
    }
    EXPECT_EQ(5 * 4, turns);  // up from unchanged, down, up, down, up: all four buttons
    EXPECT_EQ(bidSize, bidLabel->GetSize());
    EXPECT_EQ(askSize, askLabel->GetSize());
}

}  // namespace
