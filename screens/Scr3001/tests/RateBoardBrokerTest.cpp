// The rate board against the simulated broker: the trade figures as the push channel delivers
// them, shown as the grid draws them; bursts of notices painted once per frame.

#include <QPaintEvent>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3001Form.h"
#include "kxtest/ScreenOnBroker.h"
#include "platform/ui/Repaint.h"

namespace {

class RateBoardBrokerTest : public kxtest::ScreenOnBrokerTest {
protected:
    // The text the grid draws in a body cell (its number format applied).
    static std::string Shown(CKXGrid& grid, int32_t row, int32_t col) {
        return grid.composeStyle(grid.core(), row + grid.GetHeaderRows(), col + 1).valueOr();
    }
    // The digits of a text with every separator dropped.
    static std::string Digits(const std::string& text) {
        std::string digits;
        for (char c : text)
            if (c != ',')
                digits += c;
        return digits;
    }
    // Digits grouped by threes with commas, written out here rather than by the grid's rule.
    static std::string Grouped(const std::string& digits) {
        std::string out;
        for (size_t i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0)
                out += ',';
            out += digits[i];
        }
        return out;
    }
    // A price text's value, whatever the process's locale; NaN when it is not a number.
    static double Number(const std::string& text) {
        double value = std::nan("");
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
    static int32_t RowOf(CKXGrid& grid, const std::string& pair) {
        for (int32_t r = 0; r < grid.GetBodyRows(); ++r)
            if (grid.GetCellValue(r, 2) == pair)
                return r;
        return -1;
    }
};

// Guards the volume shown as "2,,081": the channel writes it with separators and the column
// adds its own.
TEST_F(RateBoardBrokerTest, TheVolumeOfATradeNoticeIsShownOnceFormatted) {
    MasterManager()->LoadUserCurrency();
    Scr3001Form* board = Open<Scr3001Form>();
    frame_.resize(1200, 600);
    board->resize(1200, 600);
    frame_.show();
    board->LoadScreenData(app_.file("Scr3001.ini"), "DATA");  // no saved data: display 1
    ASSERT_TRUE(kxtest::PumpUntil([&] { return board->IsSubscribed(); }, 10000));
    // A trade notice the broker sends before the channel's subscription reaches it is lost.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return broker_->PushSubscribed({"tradeprice"}); }, 10000));

    // (display, grid, volume row offset, volume column)
    const struct {
        int32_t display;
        CKXGrid* grid;
        int32_t rowOffset, col;
    } displays[] = {{1, board->OneRowGrid(), 0, 13}, {2, board->TwoRowGrid(), 0, 9}};
    int32_t volume = 2081;
    for (const auto& d : displays) {
        SCOPED_TRACE(d.display);
        board->OnClickDisplay(d.display);
        ASSERT_TRUE(kxtest::PumpUntil([&] { return board->GetDisplay() == d.display; }, 10000));
        const int32_t row = RowOf(*d.grid, "USD/JPY");
        ASSERT_GE(row, 0);
        volume += 1000000;
        broker_->Admin("price", R"({"product": "USD/JPY", "bid": "150.100", "volume": )" +
                                    std::to_string(volume) + "}");
        // The notice's volume (the broker may count a trade or two more before it sends it).
        const auto stored = [&] { return Digits(d.grid->GetCellValue(row + d.rowOffset, d.col)); };
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return stored().size() == 7 && std::stoll(stored()) >= volume; }, 10000))
            << d.grid->GetCellValue(row + d.rowOffset, d.col);
        EXPECT_EQ(Grouped(stored()), Shown(*d.grid, row + d.rowOffset, d.col));
    }
}

// Each paint of a grid's cells: when it came and the text the cell held as it was painted (empty
// when the paint did not reach the cell).
class CellPaints : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    struct Paint {
        Clock::time_point at;
        std::string shown;
    };
    CellPaints(CKXGrid& grid, int32_t row, int32_t col) : grid_(grid), row_(row), col_(col) {
        grid.viewport()->installEventFilter(this);
    }
    ~CellPaints() override { grid_.viewport()->removeEventFilter(this); }
    std::vector<Paint> paints;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const platform::ui::Rect r = grid_.cellRect(row_ + grid_.GetHeaderRows(), col_ + 1);
            const bool reached = static_cast<QPaintEvent*>(event)->region().intersects(
                QRect(r.left, r.top, r.width(), r.height()));
            paints.push_back({Clock::now(), reached ? grid_.GetCellValue(row_, col_) : ""});
        }
        return false;
    }

private:
    CKXGrid& grid_;
    int32_t row_, col_;
};

// The text of the last paint that reached the recorded cell; empty before any.
std::string LastShown(const CellPaints& recorder) {
    for (auto it = recorder.paints.rbegin(); it != recorder.paints.rend(); ++it) {
        if (!it->shown.empty())
            return it->shown;
    }
    return {};
}

// Guards the grid that painted once per notice: a flood of the broker's quotes, each pushed on
// its own a few milliseconds after the one before, is painted at most once per frame interval,
// and the last price of the flood is what the grid shows. A program that falls behind the flood
// (a loaded machine) may be handed only the newest of a pair's waiting quotes, never an older
// one after a newer: the quotes that arrive rise and end with the flood's last.
TEST_F(RateBoardBrokerTest, AFloodOfNoticesIsPaintedOncePerFrame) {
    using Clock = CellPaints::Clock;
    MasterManager()->LoadUserCurrency();
    Scr3001Form* board = Open<Scr3001Form>();
    frame_.resize(1200, 600);
    board->resize(1200, 600);
    frame_.show();
    board->LoadScreenData(app_.file("Scr3001.ini"), "DATA");  // display 1
    ASSERT_TRUE(kxtest::PumpUntil([&] { return board->IsSubscribed(); }, 10000));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return broker_->PushSubscribed({"price"}); }, 10000));
    CKXGrid& grid = *board->OneRowGrid();
    const int32_t row = RowOf(grid, "USD/JPY");
    ASSERT_GE(row, 0);
    CellPaints recorder(grid, row, 4);  // the bid
    // The quotes of the pair as they reach the program, beside the board: when, and their bid.
    struct Quote {
        Clock::time_point at;
        std::string bid;
    };
    std::vector<Quote> quotes;
    const PriceSubscription watch =
        PriceFeed().Subscribe("USD/JPY", PriceTopics::Quotes, [&](const PriceTick& tick) {
            quotes.push_back({Clock::now(), tick.bid.text});
        });
    // Waits until the grid has not painted for longer than a tick arrow stays: every frame of
    // what came before is out.
    const auto settle = [&] {
        std::size_t seen = recorder.paints.size();
        auto quietSince = Clock::now();
        return kxtest::PumpUntil(
            [&] {
                if (recorder.paints.size() != seen) {
                    seen = recorder.paints.size();
                    quietSince = Clock::now();
                }
                return Clock::now() - quietSince > std::chrono::milliseconds(1500);
            },
            10000);
    };
    // The broker floods while the event loop goes on taking the notices as they come.
    const auto flood = [&] {
        std::atomic<bool> done{false};
        std::string answer;
        std::thread admin([&] {
            answer =
                broker_->Admin("ticks", R"({"product": "USD/JPY", "count": 60, "intervalMs": 2})");
            done = true;
        });
        const bool finished = kxtest::PumpUntil([&] { return done.load(); }, 30000);
        admin.join();
        EXPECT_TRUE(finished);
        return kxtest::JsonText(answer, "bid");
    };
    ASSERT_TRUE(settle());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::size_t first = recorder.paints.size();
        const std::size_t firstQuote = quotes.size();
        const std::string bid = flood();
        ASSERT_NE("", bid);
        ASSERT_TRUE(kxtest::PumpUntil([&] { return grid.GetCellValue(row, 4) == bid; }, 10000))
            << grid.GetCellValue(row, 4) << " for " << bid;
        ASSERT_TRUE(settle());
        const std::size_t paints = recorder.paints.size() - first;
        ASSERT_GT(paints, 0u);
        ASSERT_GT(quotes.size(), firstQuote);
        for (std::size_t q = firstQuote + 1; q < quotes.size(); ++q)
            EXPECT_LT(Number(quotes[q - 1].bid), Number(quotes[q].bid))
                << quotes[q - 1].bid << " then " << quotes[q].bid << ", quote " << q - firstQuote
                << " of " << quotes.size() - firstQuote;
        EXPECT_EQ(bid, quotes.back().bid);
        // Frames are handed over at least an interval apart, each before its paint and none
        // before the flood's first quote came: n paints take at least n - 1 intervals.
        const auto span = recorder.paints.back().at - quotes[firstQuote].at;
        EXPECT_LE(paints - 1, static_cast<std::size_t>(span / platform::ui::kFrameInterval))
            << paints << " paints in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(span).count() << " ms";
        EXPECT_EQ(bid, LastShown(recorder));
    }
}

}  // namespace
