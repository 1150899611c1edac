// The rate board against the simulated broker: the trade figures as the push channel delivers
// them, shown as the grid draws them.

#include <string>

#include "KXBizManager/master/CMasterManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3001Form.h"
#include "kxtest/ScreenOnBroker.h"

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

}  // namespace
