// The rate board's rules, its one-row and two-row grids (fill, latest-price replies, price
// notices with their tick arrows, header clicks, the clicks that open screens, the session
// reset) and its screen data.

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QRegion>
#include <QWindow>
#include <chrono>
#include <fstream>
#include <sstream>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "RateBoardRules.h"
#include "RateBoardTestSupport.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/PaintTracking.h"

namespace {

using namespace boardtest;

// These rules are called directly on plain texts and records, with no board, grid or event loop.
TEST(RateBoardRules, DerivedTexts) {
    tagMASTER_INFO info;
    const struct {
        const char* swap;
        const char* shown;
    } swaps[] = {{"12.3456", "12.34"}, {"-0.999", "-0.99"}, {"7", "7"}, {"1.2", "1.2"}, {"", "-"}};
    // The swap text is cut after two decimals, not rounded: -0.999 gives -0.99 where rounding
    // would give -1.00. Shorter texts are not padded, so 7 stays 7, and an empty swap point gives
    // a dash.
    for (const auto& c : swaps) {
        info.swapPoint = c.swap;
        EXPECT_EQ(rateboard::SwapText(&info), c.shown) << c.swap;
    }
    // A missing record gives the same dash as an empty swap point, so a caller may pass the result
    // of a failed lookup.
    EXPECT_EQ(rateboard::SwapText(nullptr), "-");

    // With no readable earlier price there is nothing to compare, and the result is the bare "0".
    // Two equal prices give "0.000000" instead, so the two cases have different texts.
    EXPECT_EQ(rateboard::PriceChange("", "150.1"), "0");
    EXPECT_EQ(rateboard::PriceChange("abc", "150.1"), "0");
    // The change is the second price minus the first: 150.125 - 150.100 gives 0.025000, and the
    // swapped order below gives the same figure with a minus sign.
    EXPECT_EQ(rateboard::PriceChange("150.100", "150.125"), "0.025000");
    EXPECT_EQ(rateboard::PriceChange("150.125", "150.100"), "-0.025000");
    // Six decimals rounded from the difference as a double, as "%f" writes them.
    EXPECT_EQ(rateboard::PriceChange("1.0000005", "1.0000015"), "0.000001");
    // As doubles 0.3 - 0.1 comes out just under 0.2, so cutting the digits would give 0.199999;
    // rounding gives 0.200000.
    EXPECT_EQ(rateboard::PriceChange("0.1", "0.3"), "0.200000");
    EXPECT_EQ(rateboard::PriceChange("150.1", "150.1"), "0.000000");
    // A huge difference is written in full rather than cut to a fixed buffer: 301 digits before
    // the point, the point and six decimals make 308 characters.
    EXPECT_EQ(rateboard::PriceChange("1", "1e300").size(), 308u);
    // The arrow follows the sign of the change text, and a zero change has none.
    EXPECT_EQ(rateboard::TickArrow("0.025000"), "↑");
    EXPECT_EQ(rateboard::TickArrow("-0.025000"), "↓");
    EXPECT_EQ(rateboard::TickArrow("0"), "");

    tagMASTER_INFO usd, cny, inr, krw;
    usd.currencyPair = "USD/JPY";
    cny.currencyPair = "CNY/JPY";
    inr.currencyPair = "INR/JPY";
    krw.currencyPair = "KRW/JPY";
    // The list has a null entry between valid ones, which has to be skipped and must not end the
    // walk. Of the four products only USD/JPY stays; the CNY, INR and KRW pairs are left out.
    const MasterInfoList list = {&cny, &usd, nullptr, &inr, &krw};
    const auto products = rateboard::BoardProducts(&list);
    ASSERT_EQ(products.size(), 1u);
    // The result holds the list's own record pointers, not copies, so it is usable only as long as
    // the master records live.
    EXPECT_EQ(products[0], &usd);
    EXPECT_TRUE(rateboard::BoardProducts(nullptr).empty());

    // The rows are the panel count divided by the columns, rounded up: 7 panels in 3 columns need
    // 3 rows, the last with one panel.
    const rateboard::PanelGrid seven = rateboard::PanelGridOf(7, 3);
    EXPECT_EQ(seven.columnsUsed, 3);
    EXPECT_EQ(seven.rowsUsed, 3);
    // Fewer panels than columns use only as many columns as there are panels, so 2 panels take 2
    // columns and one row.
    const rateboard::PanelGrid two = rateboard::PanelGridOf(2, 3);
    EXPECT_EQ(two.columnsUsed, 2);
    EXPECT_EQ(two.rowsUsed, 1);
    // A column count of zero must not divide by zero; five panels then stack in five rows, as they
    // would with one column.
    EXPECT_EQ(rateboard::PanelGridOf(5, 0).rowsUsed, 5);
}

TEST(RateBoardGrid, OneRowGridFillsRequestsAndShowsTheReply) {
    kxtest::FakeMasterData master;
    // The CNY and INR pairs stand between the others so that a row's index differs from the
    // product's place in the list: EUR/JPY is the third product but gets row 1.
    AddProducts(master, {"USD/JPY", "CNY/JPY", "EUR/JPY", "INR/JPY"});
    master.Add("GBP/JPY", 3, 10000, "1", "01");  // not in the user's list
    // The lookup hands out a const record, hence the cast. The swap point is set before the load,
    // so that the fill and the reply both find it.
    const_cast<tagMASTER_INFO*>(master.FindProductInfo("SPOT_USD/JPY"))->swapPoint = "12.3456";
    BoardFixture f;
    f.Load();
    TestBoard& board = *f.board;
    CKXGrid* grid = board.OneRowGrid();

    EXPECT_EQ(board.GetDisplay(), 1);
    EXPECT_TRUE(board.DisplayButton(Scr3001Form::kIdOneRowButton)->isChecked());
    EXPECT_FALSE(grid->isHidden());
    EXPECT_TRUE(board.TwoRowGrid()->isHidden());
    ASSERT_EQ(grid->GetBodyRows(), 2);
    EXPECT_EQ(grid->GetCellValue(0, 2), "USD/JPY");
    EXPECT_EQ(grid->GetCellValue(1, 2), "EUR/JPY");
    // Loading sends one price request for the whole board, with the ids in row order and without
    // the products that have no row.
    ASSERT_EQ(board.requests.size(), 1u);
    EXPECT_EQ(board.RequestedIds(0), (std::vector<std::string>{"SPOT_USD/JPY", "SPOT_EUR/JPY"}));
    EXPECT_EQ(board.requests[0]->header().getMessageTypeId(), "price/GetLatestPrice");
    // The other buttons wait for the answer; the subscription for the first good reply.
    EXPECT_FALSE(board.DisplayButton(Scr3001Form::kIdTwoRowButton)->isEnabled());
    EXPECT_FALSE(board.DisplayButton(Scr3001Form::kIdExcelButton)->isEnabled());
    EXPECT_FALSE(board.IsSubscribed());

    // The reply is handed over by a direct call, so its effects can be checked at once without
    // running the event loop. It also carries AUD/JPY, which has no row and must not add one or
    // enter the pair list.
    board.onReply(LatestPriceReply({{"USD/JPY", "150.123", "150.127"},
                                    {"EUR/JPY", "160.5", "160.6"},
                                    {"AUD/JPY", "95.1", "95.2"}}),
                  board.requests[0], nullptr);
    EXPECT_TRUE(board.DisplayButton(Scr3001Form::kIdTwoRowButton)->isEnabled());
    EXPECT_TRUE(board.IsSubscribed());
    EXPECT_EQ(board.PairList(), (std::vector<std::string>{"USD/JPY", "EUR/JPY"}));
    const struct {
        int row, col;
        const char* text;
    } cells[] = {
        {0, 3, "1000000"}, {0, 4, "150.123"}, {0, 6, "150.127"}, {0, 8, "2000000"},
        {0, 9, "150.123"}, {0, 13, "1234"},   {0, 14, "0.250"},  {0, 16, "12.34"},
        {0, 17, "0"},      {0, 18, "0"},      {1, 4, "160.500"}, {1, 16, "-"},
        {0, 5, ""},        {0, 7, ""},
    };
    // The reply's prices are formatted for the pair, so 160.5 is stored as 160.500. The reply
    // fills the prices but counts as no tick: the changes in columns 17 and 18 stay "0" and the
    // arrow cells 5 and 7 stay empty.
    for (const auto& c : cells) {
        EXPECT_EQ(grid->GetCellValue(c.row, c.col), c.text) << c.row << "," << c.col;
    }

    // Choosing the shown display again does nothing.
    board.OnClickDisplay(1);
    EXPECT_EQ(board.requests.size(), 1u);
}

TEST(RateBoardGrid, FailedRepliesAndTimeOutsTellTheUserAndEnableTheButtons) {
    kxtest::FakeMasterData master;
    AddProducts(master, {"USD/JPY"});
    BoardFixture f;
    f.Load();
    TestBoard& board = *f.board;
    CKXButton* twoRow = board.DisplayButton(Scr3001Form::kIdTwoRowButton);
    EXPECT_FALSE(twoRow->isEnabled());

    // A refused request is an ordinary reply whose header has the status NG and a list of error
    // records. It goes through the same onReply as a good one, so the board has to look at the
    // status before it takes any prices.
    kxl::RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    reply->header().setMessageTypeId("price/GetLatestPrice");
    reply->header().setFieldValue("status", std::string("NG"));
    kxl::RefCountedPtr<kxl::ListDataImpl> errors(new kxl::ListDataImpl("errorInfoList"));
    kxl::RefCountedPtr<kxl::MappedRecordData> error(new kxl::MappedRecordData());
    error->setFieldValue("errorLevelType", std::string("2"));
    error->setFieldValue("errorCode", std::string("PX-9999123"));
    error->setFieldValue("errorMessage", std::string("価格を取得できません"));
    errors->addElement(error.get());
    reply->header().setFieldValue("errorInfoList", errors);
    board.onReply(Message(reply.get()), board.requests[0], nullptr);
    // The buttons come back even though the request failed; otherwise the user could not leave
    // this display. The subscription still waits for a good reply, and the price cells stay empty.
    EXPECT_TRUE(twoRow->isEnabled());
    EXPECT_FALSE(board.IsSubscribed());
    EXPECT_EQ(board.OneRowGrid()->GetCellValue(0, 4), "");
    ASSERT_EQ(f.boxes.shown().size(), 1u);
    EXPECT_EQ(f.boxes.shown()[0].request.text, "価格を取得できません");

    // Changing the display sends a new request and locks the other buttons again. The time-out is
    // then delivered by hand for that newest request, so the test does not wait for a real one.
    board.OnClickDisplay(2);
    EXPECT_FALSE(board.DisplayButton(Scr3001Form::kIdOneRowButton)->isEnabled());
    board.onTimeout(board.requests.back(), nullptr);
    EXPECT_TRUE(board.DisplayButton(Scr3001Form::kIdOneRowButton)->isEnabled());
    ASSERT_EQ(f.boxes.shown().size(), 2u);
    EXPECT_EQ(f.boxes.shown()[1].request.text, "最新の情報を取得できませんでした。");
}

// Guards against the pair list growing with every fill whose reply never came.
TEST(RateBoardGrid, DisplayChangesBeforeAnyReplyKeepOnePairListEntryPerProduct) {
    kxtest::FakeMasterData master;
    AddProducts(master, {"USD/JPY", "EUR/JPY"});
    BoardFixture f;
    f.Load();
    // These calls go straight to the handlers, so they take effect although the buttons are
    // disabled while the first request is unanswered.
    f.board->OnClickDisplay(2);
    f.board->OnClickDisplay(1);
    f.board->OnChangeCurrencyList();
    EXPECT_EQ(f.board->PairList(), (std::vector<std::string>{"USD/JPY", "EUR/JPY"}));
    // The load, the two display changes and the product list change each send a request of their
    // own, which makes four. With none answered, the board stays unsubscribed.
    EXPECT_EQ(f.board->requests.size(), 4u);
    EXPECT_FALSE(f.board->IsSubscribed());
}

// A notice goes to the row its pair is shown in now: after the product list changes the rows'
// order and after the display changes to two rows a line.
TEST(RateBoardGrid, NoticesFollowTheirPairsRowWhenTheRowsChange) {
    kxtest::FakeMasterData master;
    AddProducts(master, {"USD/JPY", "EUR/JPY"});
    BoardFixture f;
    f.Load();
    TestBoard& board = *f.board;
    CKXGrid* grid = board.OneRowGrid();
    PriceFeed().Publish(PriceNotice("EUR/JPY", "160.5", "160.6"));
    // The notice is shown although no reply has come: filling the rows is enough for the board to
    // find the pair's row, here row 1.
    EXPECT_EQ(grid->GetCellValue(1, 4), "160.500");

    // This second set of products replaces the first as what the board reads. The list change then
    // refills the grid with three rows, moving EUR/JPY from row 1 to 0 and USD/JPY from row 0 to
    // 2.
    kxtest::FakeMasterData reordered;
    AddProducts(reordered, {"EUR/JPY", "GBP/JPY", "USD/JPY"});
    board.OnChangeCurrencyList();
    ASSERT_EQ(grid->GetBodyRows(), 3);
    ASSERT_EQ(grid->GetCellValue(0, 2), "EUR/JPY");
    PriceFeed().Publish(PriceNotice("EUR/JPY", "160.4", "160.6"));
    PriceFeed().Publish(PriceNotice("USD/JPY", "150.1", "150.2"));
    EXPECT_EQ(grid->GetCellValue(0, 4), "160.400");
    EXPECT_EQ(grid->GetCellValue(2, 4), "150.100");
    // Row 1 held EUR/JPY's 160.500 before the change and is GBP/JPY's now. Its empty bid shows
    // that the refill dropped the old price and that the EUR/JPY notice did not go to the pair's
    // former row.
    EXPECT_EQ(grid->GetCellValue(1, 4), "");

    board.OnClickDisplay(2);
    CKXGrid* twoRows = board.TwoRowGrid();
    // With two lines a product, the third product starts at row 2 * 2 = 4. Its pair stands on that
    // first line and its bid on the second, row 5.
    ASSERT_EQ(twoRows->GetCellValue(4, 2), "USD/JPY");
    PriceFeed().Publish(PriceNotice("USD/JPY", "150.3", "150.4"));
    EXPECT_EQ(twoRows->GetCellValue(5, 3), "150.300");
}

TEST(RateBoardGrid, OnlyExcludedProductsAskForAllPrices) {
    kxtest::FakeMasterData master;
    AddProducts(master, {"CNY/JPY", "KRW/JPY", "INR/JPY"});
    BoardFixture f;
    f.Load();
    ASSERT_EQ(f.board->requests.size(), 1u);
    // When no product is left, the request carries the single id SPOT_ALL instead of an empty id
    // list, while the pair list stays empty.
    EXPECT_EQ(f.board->RequestedIds(0), (std::vector<std::string>{"SPOT_ALL"}));
    EXPECT_TRUE(f.board->PairList().empty());
}

TEST(RateBoardGrid, PriceNoticesShowTickArrowsForOneSecond) {
    kxtest::FakeMasterData master;
    AddProducts(master, {"USD/JPY", "EUR/JPY"});
    BoardFixture f;
    f.Load();
    TestBoard& board = *f.board;
    CKXGrid* grid = board.OneRowGrid();

    // A first notice on an empty bid: the price is written, no change, no arrow.
    PriceFeed().Publish(PriceNotice("EUR/JPY", "160.5", "160.6"));
    EXPECT_EQ(grid->GetCellValue(1, 4), "160.500");
    // The bid cell was empty, so there was no earlier price to subtract from and the change is the
    // bare "0".
    EXPECT_EQ(grid->GetCellValue(1, 17), "0");
    EXPECT_EQ(grid->GetCellValue(1, 5), "");
    EXPECT_EQ(grid->GetCellValue(1, 3), "1500000");

    board.onReply(LatestPriceReply({{"USD/JPY", "150.123", "150.127"}}), board.requests[0],
                  nullptr);
    PriceFeed().Publish(PriceNotice("USD/JPY", "150.130", "150.120"));
    // Each side is compared with its own earlier price: the bid goes from 150.123 up to 150.130
    // while the ask goes from 150.127 down to 150.120, so one row shows opposite arrows.
    EXPECT_EQ(grid->GetCellValue(0, 4), "150.130");
    EXPECT_EQ(grid->GetCellValue(0, 5), "↑");
    EXPECT_EQ(grid->GetCellValue(0, 7), "↓");
    EXPECT_EQ(grid->GetCellValue(0, 8), "2500000");
    using TimerSet = std::set<std::pair<int32_t, int32_t>>;
    // A timer is known by its display and row. EUR/JPY's row 1 has one too, although its first
    // notice drew no arrow: the notice starts the timer, not the arrow.
    EXPECT_EQ(board.TickTimers(), (TimerSet{{1, 0}, {1, 1}}));
    // A later notice of the row keeps its arrows for a second from then, with the same timer.
    kxtest::PumpUntil([] { return false; }, 600);
    // The time is taken before the notice is published, so the measured span can't come out
    // shorter than the arrow's real stay. If the timer still ran from the earlier notice, the
    // arrows would go about 400 ms after this one and the check for a full second would fail.
    const auto lastNotice = std::chrono::steady_clock::now();
    PriceFeed().Publish(PriceNotice("USD/JPY", "150.131", "150.120"));
    EXPECT_EQ(board.TickTimers().size(), 2u);
    EXPECT_EQ(grid->GetCellValue(0, 5), "↑");
    // A notice for a pair without a row changes nothing.
    PriceFeed().Publish(PriceNotice("GBP/JPY", "190", "191"));
    EXPECT_EQ(board.TickTimers().size(), 2u);

    ASSERT_TRUE(kxtest::PumpUntil([&] { return grid->GetCellValue(0, 5).empty(); }, 10000));
    EXPECT_GE(std::chrono::steady_clock::now() - lastNotice, std::chrono::milliseconds(1000));
    EXPECT_EQ(grid->GetCellValue(0, 7), "");
    // The end of a row's second takes away the arrows and the timer but not the price, which stays
    // until the next notice.
    EXPECT_TRUE(board.TickTimers().empty());
    EXPECT_EQ(grid->GetCellValue(0, 4), "150.131");

    // A header click clears every arrow at once.
    PriceFeed().Publish(PriceNotice("USD/JPY", "150.100", "150.200"));
    PriceFeed().Publish(PriceNotice("EUR/JPY", "160.7", "160.8"));
    EXPECT_EQ(grid->GetCellValue(1, 5), "↑");
    // The handler is called directly and the cells are read right after it with no event loop in
    // between, so the arrows can't have gone by their timers.
    board.OnGridClickedHeader(grid, 0, 4);
    for (int row : {0, 1}) {
        EXPECT_EQ(grid->GetCellValue(row, 5), "");
        EXPECT_EQ(grid->GetCellValue(row, 7), "");
    }
}

// Price notices for many pairs change many cells at once; the grid ends their highlights with one
// timer, not one per changed cell.
TEST(RateBoardGrid, ManyChangedCellsRunOneHighlightTimer) {
    kxtest::FakeMasterData master;
    const std::vector<std::string> pairs = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY",
                                            "NZD/JPY", "CAD/JPY", "CHF/JPY", "EUR/USD"};
    AddProducts(master, pairs);
    BoardFixture f;
    f.Load();
    TestBoard& board = *f.board;
    CKXGrid* grid = board.OneRowGrid();
    // The first round only fills empty cells. In the second the bid of all eight pairs goes from
    // 1.100 to 1.200 while the ask stays at 1.300, which gives at least one changed cell a pair.
    for (const char* bid : {"1.100", "1.200"}) {  // the second notice of each pair changes it
        for (const std::string& pair : pairs) {
            PriceFeed().Publish(PriceNotice(pair, bid, "1.300"));
        }
    }
    EXPECT_GE(grid->HighlightCount(), pairs.size());
    // The timers are counted for the grid's own window handle. Eight or more highlighted cells
    // must share one, and it must be gone once the last highlight has ended, so that an idle grid
    // causes no wake-ups.
    EXPECT_EQ(platform::MessageQueue::ui().timerCount(grid->handle()), 1u);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return grid->HighlightCount() == 0; }, 10000));
    EXPECT_EQ(platform::MessageQueue::ui().timerCount(grid->handle()), 0u);
}

// The areas a widget is painted in, as its paint events give them.
class PaintedAreas : public QObject {
public:
    // The filter sees the widget's events before the widget does. The destructor uses the widget
    // again, so the recorder must be destroyed first; declaring it after the widget's owner
    // ensures that.
    explicit PaintedAreas(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintedAreas() override { widget_->removeEventFilter(this); }
    std::vector<QRegion> areas;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The program's paint tracker hands each paint event on again inside its paint scope;
        // that delivery paints.
        if (watched == widget_ && event->type() == QEvent::Paint && platform::ui::IsPainting()) {
            areas.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        // Returning false lets the event go on to the widget; true would swallow the paint and
        // change what is being measured.
        return false;
    }

private:
    QWidget* widget_;
};

// The cells 3 to 8 of a body row of the one-row grid (amounts, prices and tick arrows), in its
// cell area.
QRegion QuoteCells(CKXGrid& grid, int32_t row) {
    // The body row and the column are both moved by one to get the grid's own cell numbers, which
    // count one header row and one leading column. The rectangles are in viewport coordinates, so
    // the region can be compared with the viewport's paint events.
    QRegion cells;
    for (int32_t col = 3; col <= 8; ++col) {
        const platform::ui::Rect r = grid.cellRect(row + 1, col + 1);
        cells += QRect(r.left, r.top, r.width(), r.height());
    }
    return cells;
}

// On a shown board a price notice repaints its row's changed cells and nothing else, and the
// highlights and tick arrows of two rows that end together repaint those rows' cells, never the
// rows between them.
TEST(RateBoardGrid, ANoticeAndTheEndsItCausesRepaintOnlyTheChangedCells) {
    kxtest::FakeMasterData master;
    AddProducts(master, {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY"});
    BoardFixture f;
    f.Load();
    TestBoard& board = *f.board;
    CKXGrid& grid = *board.OneRowGrid();
    // All four rows get both prices first, so that the notices below change filled cells and draw
    // arrows on both sides.
    board.onReply(LatestPriceReply({{"USD/JPY", "150.123", "150.127"},
                                    {"EUR/JPY", "160.500", "160.600"},
                                    {"GBP/JPY", "190.100", "190.200"},
                                    {"AUD/JPY", "95.100", "95.200"}}),
                  board.requests.at(0), nullptr);
    f.host.show();
    PaintedAreas painted(grid.viewport());
    // Settled means that the window is on screen, at least one paint was recorded, and no
    // highlight or tick arrow is waiting to end. Without the last two, a late end could be
    // mistaken for the effect of the next notice.
    const auto settled = [&] {
        return f.host.windowHandle() && f.host.windowHandle()->isExposed() &&
               !painted.areas.empty() && grid.HighlightCount() == 0 && board.TickTimers().empty();
    };
    ASSERT_TRUE(kxtest::PumpUntil(settled, 10000));
    // This check also does work: it empties the record, runs the event loop for 50 ms and succeeds
    // only if nothing was painted. The next step therefore starts from an empty record.
    const auto quiet = [&] {
        painted.areas.clear();
        kxtest::PumpUntil([] { return false; }, 50);
        return painted.areas.empty();
    };
    ASSERT_TRUE(kxtest::PumpUntil(quiet, 5000));

    // Amounts, prices and tick arrows change on both sides.
    PriceFeed().Publish(PriceNotice("GBP/JPY", "190.105", "190.195"));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !painted.areas.empty(); }));
    // The extra 50 ms gives a second, unwanted paint the time to appear. The paint must be a
    // single one, and its region must equal the six cells of GBP/JPY's row 2 exactly, neither more
    // nor less.
    kxtest::PumpUntil([] { return false; }, 50);
    ASSERT_EQ(painted.areas.size(), 1u);
    EXPECT_EQ(painted.areas[0], QuoteCells(grid, 2));
    ASSERT_TRUE(kxtest::PumpUntil(settled, 10000));
    ASSERT_TRUE(kxtest::PumpUntil(quiet, 5000));

    PriceFeed().Publish(PriceNotice("USD/JPY", "150.130", "150.120"));
    PriceFeed().Publish(PriceNotice("AUD/JPY", "95.105", "95.195"));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !painted.areas.empty(); }));
    kxtest::PumpUntil([] { return false; }, 50);
    // The two notices may be painted together or one after the other, so the areas are united
    // before they are compared with the cells of rows 0 and 3.
    QRegion notices;
    for (const QRegion& area : painted.areas) {
        notices += area;
    }
    const QRegion twoRows = QuoteCells(grid, 0) + QuoteCells(grid, 3);
    EXPECT_EQ(notices, twoRows);
    // The record is emptied here so that what follows holds only the repaints at the end of the
    // highlights and arrows. As settled asks for a recorded paint, the wait can't succeed before
    // at least one of them has come.
    painted.areas.clear();
    ASSERT_TRUE(kxtest::PumpUntil(settled, 10000));
    kxtest::PumpUntil([] { return false; }, 50);
    QRegion ends;
    for (const QRegion& area : painted.areas) {
        ends += area;
    }
    EXPECT_EQ(ends - twoRows, QRegion()) << "painted outside the two rows";
    // The prices and arrows in columns 4 to 7 must all be repainted when they end. The amounts in
    // columns 3 and 8 may be, since the check before only forbids painting outside the two rows.
    for (int32_t row : {0, 3}) {
        for (int32_t col = 4; col <= 7; ++col) {
            const platform::ui::Rect r = grid.cellRect(row + 1, col + 1);
            EXPECT_TRUE(ends.contains(QRect(r.left, r.top, r.width(), r.height())))
                << "the end of row " << row << " column " << col << " was not repainted";
        }
    }
    EXPECT_EQ(grid.GetCellValue(0, 5), "");
    EXPECT_EQ(grid.GetCellValue(3, 4), "95.105");
}

// Records the screens the board opens and the link data handed over with them.
struct MainWindowRecorder {
    // The recorder plays the main window that the board sends its open-screen messages to. Its
    // callback refers to the board and to this object, so the board must outlive it.
    MainWindowRecorder(Scr3001Form& board)
        : window([this, &board](platform::Message& m) -> platform::MessageResult {
              if (m.message != kOpenScreenMessage) {
                  return 0;
              }
              Opened o;
              // The message carries the screen and the parameter name as text pointers; both are
              // copied into strings here, so the record does not depend on the sender's buffers.
              o.screen = reinterpret_cast<const char*>(m.wParam);
              o.parameter = reinterpret_cast<const char*>(m.lParam);
              void* pointer = nullptr;
              // The link data is read from the board while the message is handled, which pairs
              // each screen with the data as it stood when it was opened.
              if (board.GetLinkDataItemPtr("LINK_CURRENCY_INFO", pointer) && pointer) {
                  const auto* info = static_cast<CLinkCurrencyInfo*>(pointer);
                  o.info = {info->firstText, info->secondText, info->thirdText};
              }
              board.GetLinkDataItem("LINK_CURRENCY", o.currency);
              opened.push_back(o);
              return 1;
          }) {
        // The main frame is set for the whole program, not for one board. The destructor puts an
        // empty one back, so that no later test reaches this window or price table after they are
        // gone.
        BridgeMainFrame frame;
        frame.window = window.handle();
        frame.priceTable = &prices;
        CVodavoZeverWnd::SetMainFrame(frame);
    }
    ~MainWindowRecorder() { CVodavoZeverWnd::SetMainFrame(BridgeMainFrame{}); }

    struct Opened {
        std::string screen, parameter, currency;
        std::vector<std::string> info;
    };
    // The record and the price table are declared before the window, so they exist before its
    // callback can run and are destroyed only after it.
    std::vector<Opened> opened;
    CPriceInfoTable prices;
    platform::MessageWindow window;
};

TEST(RateBoardGrid, TwoRowGridPricesArrowsAndOrderScreens) {
    kxtest::FakeMasterData master;
    AddProducts(master, {"USD/JPY", "EUR/JPY"});
    BoardFixture f("[DATA]\nSELBTN=2\n");
    f.Load();
    TestBoard& board = *f.board;
    MainWindowRecorder main(board);
    LoginInfoManager()->SetRateDblClickOrderScreen(true, 2001);
    LoginInfoManager()->SetCurrencyDblClickOrderScreen(true, 2006);
    CKXGrid* grid = board.TwoRowGrid();
    EXPECT_EQ(board.GetDisplay(), 2);
    EXPECT_TRUE(board.OneRowGrid()->isHidden());
    ASSERT_EQ(grid->GetBodyRows(), 4);
    EXPECT_EQ(grid->GetCellValue(0, 2), "USD/JPY");
    EXPECT_EQ(grid->GetCellValue(2, 2), "EUR/JPY");

    board.onReply(
        LatestPriceReply({{"USD/JPY", "150.123", "150.127"}, {"EUR/JPY", "160.5", "160.6"}}),
        board.requests[0], nullptr);
    EXPECT_EQ(grid->GetCellValue(0, 3), "1000000");
    EXPECT_EQ(grid->GetCellValue(1, 3), "150.123");
    EXPECT_EQ(grid->GetCellValue(3, 5), "160.600");
    EXPECT_EQ(grid->GetCellValue(1, 9), "0.250");
    // The bid falls from 160.500 to 160.400 and the ask rises from 160.600 to 160.900. The arrows
    // appear on the pair's second line, row 3, and the bid's change of -0.100000 on its first
    // line, row 2.
    PriceFeed().Publish(PriceNotice("EUR/JPY", "160.4", "160.9"));
    EXPECT_EQ(grid->GetCellValue(3, 4), "↓");
    EXPECT_EQ(grid->GetCellValue(3, 6), "↑");
    EXPECT_EQ(grid->GetCellValue(2, 11), "-0.100000");
    // The timer is kept under the pair's first line, row 2, although the arrows it ends are in row
    // 3.
    EXPECT_EQ(board.TickTimers(), (std::set<std::pair<int32_t, int32_t>>{{2, 2}}));

    // Amounts on the first line open nothing; prices on the second line open the rate order
    // screen with the side and the price; the pair opens the pair's order screen.
    board.OnGridDoubleClickedRowCol(grid, 0, 3);
    board.OnGridDoubleClickedRowCol(grid, 2, 5);
    EXPECT_TRUE(main.opened.empty());
    board.OnGridDoubleClickedRowCol(grid, 1, 3);
    board.OnGridDoubleClickedRowCol(grid, 3, 5);
    board.OnGridDoubleClickedRowCol(grid, 3, 2);
    board.OnGridClickedButtonRowCol(grid, 3, 0);
    // The two clicks on amounts added nothing, so the four entries match the last four calls in
    // order.
    ASSERT_EQ(main.opened.size(), 4u);
    EXPECT_EQ(main.opened[0].screen, "2001");
    EXPECT_EQ(main.opened[0].parameter, "LINK_CURRENCY_INFO");
    // The second text tells the side, "1" for a click on the bid and "3" for one on the ask. The
    // third is the price now in the cell: USD/JPY's from the reply, but EUR/JPY's 160.900 from the
    // later notice.
    EXPECT_EQ(main.opened[0].info, (std::vector<std::string>{"USD/JPY", "1", "150.123"}));
    EXPECT_EQ(main.opened[1].info, (std::vector<std::string>{"EUR/JPY", "3", "160.900"}));
    EXPECT_EQ(main.opened[2].screen, "2006");
    // A double click in the pair column leaves side and price empty. It works on the second line
    // too, where the pair is still found although its name stands in the row above.
    EXPECT_EQ(main.opened[2].info, (std::vector<std::string>{"EUR/JPY", "", ""}));
    EXPECT_EQ(main.opened[3].screen, "3002");
    EXPECT_EQ(main.opened[3].currency, "EUR/JPY");

    // With the setting off, the same double click that opened the order screen before opens
    // nothing.
    LoginInfoManager()->SetRateDblClickOrderScreen(false, 2001);
    board.OnGridDoubleClickedRowCol(grid, 1, 3);
    EXPECT_EQ(main.opened.size(), 4u);
}

TEST(RateBoardGrid, SessionResetKeepsTheMastersSwapPoint) {
    kxtest::FakeMasterData master;
    AddProducts(master, {"USD/JPY", "EUR/JPY"});
    const_cast<tagMASTER_INFO*>(master.FindProductInfo("SPOT_USD/JPY"))->swapPoint = "5.678";
    BoardFixture f;
    f.Load();
    TestBoard& board = *f.board;
    MainWindowRecorder main(board);
    auto cached = std::make_unique<CPriceInfo>();
    cached->currencyPair = "USD/JPY";
    cached->netChangePreviousDay = "0.5";
    cached->tradePrice = "0";
    cached->openingPrice = "149.000";
    cached->settlementPrice = "";
    // The table owns the record and is the one given to the board through the main frame. Only
    // USD/JPY gets an entry, which leaves EUR/JPY as the pair without one.
    main.prices["USD/JPY"] = std::move(cached);
    CKXGrid* grid = board.OneRowGrid();
    board.onReply(
        LatestPriceReply({{"USD/JPY", "150.123", "150.127"}, {"EUR/JPY", "160.5", "160.6"}}),
        board.requests[0], nullptr);

    // Status "11" leaves the prices alone; only "12" resets the row. Both are tried on the same
    // filled grid to show the difference.
    board.TradingSessionStatus("11");
    EXPECT_EQ(grid->GetCellValue(0, 4), "150.123");
    board.TradingSessionStatus("12");
    EXPECT_EQ(grid->GetCellValue(0, 3), "");
    EXPECT_EQ(grid->GetCellValue(0, 4), "");
    EXPECT_EQ(grid->GetCellValue(0, 6), "");
    EXPECT_EQ(grid->GetCellValue(0, 14), "0.000");  // a zero trade price shows no change
    EXPECT_EQ(grid->GetCellValue(0, 10), "149.000");
    EXPECT_EQ(grid->GetCellValue(0, 15), "150.123");  // an empty cached value leaves the cell
    // The swap point is read from the master record, as the cached one was given none here, and is
    // cut as usual: 5.678 becomes 5.67.
    EXPECT_EQ(grid->GetCellValue(0, 16), "5.67");
    // A pair without a cached record is left alone.
    EXPECT_EQ(grid->GetCellValue(1, 4), "160.500");
}

TEST(RateBoardScreenData, LoadChoosesTheDisplayAndSaveKeepsThePanelPairs) {
    kxtest::FakeMasterData master;
    AddProducts(master, {"USD/JPY", "EUR/JPY"});
    {
        // An unknown display shows the one-row grid without a radio button set.
        BoardFixture f("[DATA]\nSELBTN=7\nFontIdx=-1\n");
        f.Load();
        EXPECT_EQ(f.board->GetDisplay(), 1);
        for (int id : {Scr3001Form::kIdOneRowButton, Scr3001Form::kIdTwoRowButton,
                       Scr3001Form::kIdPanelButton}) {
            EXPECT_FALSE(f.board->DisplayButton(id)->isChecked());
        }
    }
    {
        // Data of an older version loses its panel pairs.
        BoardFixture f("[DATA]\nSELBTN=1\nCURRENCY_CNT=2\nCURRENCY_0=USD/JPY\n");
        f.Load();
        // The file is read before anything is saved, which shows that the load itself already sets
        // the count to 0 when the version entry is missing. Saving then writes version 4, so the
        // next load keeps the pairs.
        platform::IniFile ini(f.iniPath);
        EXPECT_EQ(ini.GetInt("DATA", "CURRENCY_CNT", -1), 0);
        f.board->SaveScreenData(f.iniPath, "DATA");
        EXPECT_EQ(ini.GetInt("DATA", "CURRENCY_CNT", -1), 0);
        EXPECT_EQ(ini.GetInt("DATA", "CURRENCY_VER", -1), 4);
    }
    {
        // Closing in a grid display keeps the saved pairs; a count beyond the products is
        // capped at the product count.
        BoardFixture f(
            "[DATA]\nSELBTN=2\nFontIdx=3\nCURRENCY_VER=4\nCURRENCY_CNT=900\nCURRENCY_0=EUR/JPY\n"
            "CURRENCY_1=USD/JPY\nCURRENCY_2=GBP/JPY\n");
        f.Load();
        EXPECT_EQ(f.board->GetDisplay(), 2);
        f.board->SaveScreenData(f.iniPath, "DATA");
        platform::IniFile ini(f.iniPath);
        EXPECT_EQ(ini.GetInt("DATA", "SELBTN", -1), 2);
        EXPECT_EQ(ini.GetInt("DATA", "FontIdx", -1), 3);
        // The file claims 900 pairs and lists three, but there are only two products, so the count
        // becomes 2 and GBP/JPY falls outside it. The pairs keep their saved order, EUR/JPY first,
        // not the order of the products.
        EXPECT_EQ(ini.GetInt("DATA", "CURRENCY_CNT", -1), 2) << kxtest::ReadFile(f.iniPath);
        EXPECT_EQ(ini.GetString("DATA", "CURRENCY_0", ""), "EUR/JPY");
        EXPECT_EQ(ini.GetString("DATA", "CURRENCY_1", ""), "USD/JPY");
    }
}

}  // namespace
