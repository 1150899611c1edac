// The daily prices against the simulated broker: the search at opening, pages read once and in
// full, the rows that never show, the column texts, overlapping searches and the pair
// double-click.

#include <QComboBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QString>
#include <cstdlib>

#include "DailyPriceRows.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3011Form.h"
#include "kxtest/GridPicture.h"
#include "kxtest/ScreenOnBroker.h"
#include "kxtest/WindowInput.h"

namespace {

constexpr const char* kDailyPricesPath = "market/GetDailyBarDataList";

// A bar record of the reply.
std::string Bar(const std::string& date, const std::string& pair, const std::string& open,
                const std::string& swap = "0.5", const std::string& volume = "100",
                const std::string& name = "") {
    // The name defaults to the pair; passing "合計" instead makes a total line. The high, low,
    // latest and settlement prices are fixed, so tests vary the opening price, swap and volume.
    return R"({"date":")" + date + R"(","currencyPair":")" + pair + R"(","productName":")" +
           (name.empty() ? pair : name) + R"(","openingPrice":")" + open +
           R"(","highPrice":"151.5","lowPrice":"149.5","latestTradePrice":"150.25",)" +
           R"("settlementPrice":"150.25","swapPoint":")" + swap + R"(","tradeVolume":")" + volume +
           R"("})";
}

// A scripted page answering the request whose fields match.
std::string BarsPage(const std::string& match, int total, const std::vector<std::string>& bars,
                     int delayMs = 0) {
    // total is the size of the whole result, not of this page: 2000 with 1,000 bars makes the form
    // ask for another page. A match of "{}" names no field and so answers any request.
    std::string list;
    for (const std::string& bar : bars)
        list += (list.empty() ? "" : ",") + bar;
    return R"({"match":)" + match + R"(,"delay_ms":)" + std::to_string(delayMs) +
           R"(,"body":{"pageSize":"1000","pageNo":"{req:pageNo}","totalCount":")" +
           std::to_string(total) + R"(","dailyBarDataList":[)" + list + "]}}";
}

// Opens the form on the simulated broker and drives it through its controls. Replies are scripted
// first, then OpenAndWait sets form, which the other helpers use unchecked. Show comes before
// mouse input and pictures, as it sizes and shows the frame.
class DailyPricesTest : public kxtest::ScreenOnBrokerTest {
protected:
    Scr3011Form* OpenAndWait(size_t requests = 1) {
        form = Open<Scr3011Form>();
        EXPECT_TRUE(WaitForRequests(kDailyPricesPath, requests));
        Settle();
        return form;
    }
    std::string Cell(int row, uint32_t col) const {
        return form->Grid()->GetCellValue(static_cast<uint32_t>(row), col);
    }
    int Rows() const { return form->Grid()->GetDataCount(0); }
    void Show() {
        frame_.resize(form->size());
        frame_.show();
        Settle(100);
    }
    // Sets the dates and presses the search button.
    void Search(const QDate& from, const QDate& to) {
        form->FromPicker()->setDate(from);
        form->ToPicker()->setDate(to);
        kxtest::MouseClick(form->SearchButton(), form->SearchButton()->rect().center());
    }
    void DoubleClick(int row, int col) {
        CKXGrid* grid = form->Grid();
        // cellRect also counts the header rows and one leading column: with one header row, data
        // row 0 and column 2 lie at (1, 3).
        const auto rect = grid->cellRect(row + grid->GetHeaderRows(), col + 1);
        kxtest::MouseDoubleClick(
            grid->viewport(), QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
        Settle(200);
    }

    Scr3011Form* form = nullptr;
};

TEST_F(DailyPricesTest, OpensOnTheBusinessDateForAllProducts) {
    OpenAndWait();
    const std::vector<QJsonObject> sent = Bodies(kDailyPricesPath);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(FrontDate(), sent[0]["fromYmdDate"].toString().toStdString());
    EXPECT_EQ(FrontDate(), sent[0]["toYmdDate"].toString().toStdString());
    EXPECT_EQ("0", sent[0]["pageNo"].toString().toStdString());
    EXPECT_EQ("1000", sent[0]["pageSize"].toString().toStdString());
    // An absent field reads as undefined, whose toString is empty, so this passes whether
    // productId is missing or blank.
    EXPECT_TRUE(sent[0]["productId"].toString().isEmpty()) << "a blank product names none";
    EXPECT_EQ("", form->ProductCombo()->currentText().toStdString());
}

TEST_F(DailyPricesTest, ReadsEveryPageOnceAndShowsThemTogether) {
    // 2,000 rows in two full pages: the total is a multiple of the page size, so no third page
    // is asked for. Page 0 carries the total line and the pairs that are never shown.
    std::vector<std::string> first;
    std::vector<std::string> second;
    // Opening prices rise with the index, so a cell tells which record it came from: the first
    // row, i = 0, must show "100.000".
    for (int i = 0; i < 1000; ++i) {
        first.push_back(Bar("20240301", "USD/JPY", std::to_string(100 + i)));
        second.push_back(Bar("20240229", "EUR/JPY", std::to_string(200 + i)));
    }
    // Four records of the page are replaced, leaving 2000 - 4 = 1996 rows; the first EUR/JPY row
    // is then at 1000 - 4 = 996.
    first[10] = Bar("20240301", "", "", "", "12345", "合計");
    first[11] = Bar("20240301", "INR/JPY", "1");
    first[12] = Bar("20240301", "KRW/JPY", "1");
    first[13] = Bar("20240301", "CNY/JPY", "1");
    // Both pages match only a search from 20240201, so they are meant for the search below and not
    // for the request sent at opening.
    Script(R"({"replies":{"market/GetDailyBarDataList":[)" +
           BarsPage(R"({"pageNo":"0","fromYmdDate":"20240201"})", 2000, first) + "," +
           BarsPage(R"({"pageNo":"1","fromYmdDate":"20240201"})", 2000, second) + "]}}");
    OpenAndWait();
    Show();
    Search(QDate(2024, 2, 1), QDate(2024, 3, 1));
    ASSERT_TRUE(WaitForRequests(kDailyPricesPath, 3));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Rows() == 1996; }, 10000)) << Rows();
    // Leaves time for a needless third page to be asked for before the list of requests is
    // checked.
    Settle(500);
    EXPECT_EQ((std::vector<std::string>{"0", "0", "1"}), broker_->RequestedPages(kDailyPricesPath));
    EXPECT_EQ(1996u, form->Rows().size());
    for (int r = 0; r < Rows(); ++r) {
        const std::string pair = Cell(r, Scr3011Form::kPairColumn);
        ASSERT_TRUE(pair == "USD/JPY" || pair == "EUR/JPY") << "row " << r << ": " << pair;
    }
    EXPECT_EQ("2024/03/01", Cell(0, 0));
    EXPECT_EQ("100.000", Cell(0, 3));
    EXPECT_EQ("EUR/JPY", Cell(996, Scr3011Form::kPairColumn));
    // The later pages ask with the answered request's dates.
    const std::vector<QJsonObject> sent = Bodies(kDailyPricesPath);
    EXPECT_EQ("20240201", sent[2]["fromYmdDate"].toString().toStdString());
    EXPECT_EQ("20240301", sent[2]["toYmdDate"].toString().toStdString());
}

TEST_F(DailyPricesTest, ShowsPricesSwapsAndVolumesAsTheDayHasThem) {
    const std::string today = FrontDate();
    // The reply to the opening request carries earlier days too. The form does not filter by date,
    // so one reply covers all four cases; only the first record bears the business date.
    Script(R"({"replies":{"market/GetDailyBarDataList":[)" +
           BarsPage("{}", 4,
                    {Bar(today, "USD/JPY", "0", "0", "100"), Bar("20200102", "USD/JPY", "0"),
                     Bar("20200103", "USD/JPY", "150.1", "1.23456", ""),
                     Bar("20200106", "USD/JPY", "150.1", "-0.5", "1234567")}) +
           "]}}");
    OpenAndWait();
    ASSERT_EQ(4, Rows());
    struct Case {
        int row;
        const char* open;
        const char* swap;
        const char* volume;
    };
    const Case cases[] = {
        {0, "-", "-", "100"},         // a zero on the business date has not traded yet
        {1, "0.000", "0.5", "100"},   // the same zero on an earlier day is a price
        {2, "150.100", "1.23", "-"},  // the swap cut, not rounded; an empty volume
        {3, "150.100", "-0.5", "1234567"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.open, Cell(c.row, 3)) << "row " << c.row;
        EXPECT_EQ(c.swap, Cell(c.row, 8)) << "row " << c.row;
        EXPECT_EQ(c.volume, Cell(c.row, 9)) << "row " << c.row;
    }
    EXPECT_EQ("151.500", Cell(2, 4));
    EXPECT_EQ("1.23", CutSwapPoint("1.23456"));
    // Cutting goes towards zero; rounding would give "-2.00".
    EXPECT_EQ("-1.99", CutSwapPoint("-1.999"));
}

TEST_F(DailyPricesTest, AChosenProductIsAskedForAndAReversedRangeIsRefused) {
    OpenAndWait();
    Show();
    // Setting the index is enough, because StartSearch reads the combo's text when the button is
    // pressed.
    form->ProductCombo()->setCurrentIndex(1);
    const std::string pair = form->ProductCombo()->currentText().left(7).toStdString();
    Search(QDate(2024, 3, 1), QDate(2024, 3, 4));
    ASSERT_TRUE(WaitForRequests(kDailyPricesPath, 2));
    EXPECT_EQ("SPOT_" + pair, Bodies(kDailyPricesPath)[1]["productId"].toString().toStdString());

    // The range ends before it begins. The count stays at 2, the opening request and the search
    // above, and the one box holds the text of code 0016.
    Search(QDate(2024, 3, 5), QDate(2024, 3, 4));
    Settle();
    EXPECT_EQ(2u, Count(kDailyPricesPath));
    EXPECT_EQ(std::vector<std::string>{MasterManager()->GetErrorMessage("0016")}, Boxes());
}

// Guards overlapping searches: the slow first page of an older search, and the pages it would
// still ask for, never reach the list of the newer search.
TEST_F(DailyPricesTest, ANewSearchDropsTheOlderSearchsPages) {
    std::vector<std::string> older;
    // A total of 1500 would need a second page after these 1,000 rows, and the delay of 1,500 ms
    // lets the newer search answer first. If the older page were taken, GBP/JPY would appear in
    // the list.
    for (int i = 0; i < 1000; ++i)
        older.push_back(Bar("20240201", "GBP/JPY", "190"));
    Script(R"({"replies":{"market/GetDailyBarDataList":[)" +
           BarsPage(R"({"fromYmdDate":"20240201"})", 1500, older, 1500) + "," +
           BarsPage(R"({"fromYmdDate":"20240301"})", 2,
                    {Bar("20240301", "USD/JPY", "150"), Bar("20240304", "USD/JPY", "151")}) +
           "]}}");
    OpenAndWait();
    Show();
    Search(QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_TRUE(WaitForRequests(kDailyPricesPath, 2));
    Search(QDate(2024, 3, 1), QDate(2024, 3, 4));
    ASSERT_TRUE(WaitForRequests(kDailyPricesPath, 3));
    // Long enough for the older page to have come and been dropped.
    Settle(2500);
    // The three are the opening request and one first page for each search.
    EXPECT_EQ(3u, Count(kDailyPricesPath)) << "the older search asked for no further page";
    ASSERT_EQ(2, Rows());
    EXPECT_EQ("USD/JPY", Cell(0, Scr3011Form::kPairColumn));
    EXPECT_EQ("151.000", Cell(1, 3));
}

TEST_F(DailyPricesTest, DoubleClickingAPairHandsItToTheOrderScreen) {
    Script(R"({"replies":{"market/GetDailyBarDataList":[)" +
           BarsPage("{}", 1, {Bar("20240301", "EUR/JPY", "160")}) + "]}}");
    // The form reads this setting at the moment of the double-click, which lets the test switch it
    // off again further down without opening a new form.
    LoginInfoManager()->SetCurrencyDblClickOrderScreen(true, 2001);
    OpenAndWait();
    Show();
    ASSERT_EQ(1, Rows());
    DoubleClick(0, 3);  // a price: nothing
    EXPECT_TRUE(opened_.empty());
    DoubleClick(0, Scr3011Form::kPairColumn);
    ASSERT_EQ(1u, opened_.size());
    EXPECT_EQ("2001", opened_[0].screenNo);
    EXPECT_EQ("LINK_CURRENCY_INFO", opened_[0].parameter);
    EXPECT_EQ("EUR/JPY", opened_[0].pair);
    // Starts as a non-null value, so that nullptr proves the lookup wrote it: the link was
    // withdrawn once the screen had been opened.
    void* left = reinterpret_cast<void*>(1);
    DataLinkManager()->GetLinkDataItemPtr("LINK_CURRENCY_INFO", left);
    EXPECT_EQ(nullptr, left);
    // The grid has 23 initial rows and only one with data, so row 5 can be clicked but has no
    // pair.
    DoubleClick(5, Scr3011Form::kPairColumn);  // an empty row: nothing
    // With the setting off, even a filled pair cell opens nothing; the last check covers both this
    // and the empty row.
    LoginInfoManager()->SetCurrencyDblClickOrderScreen(false, 2001);
    DoubleClick(0, Scr3011Form::kPairColumn);
    EXPECT_EQ(1u, opened_.size());
}

TEST_F(DailyPricesTest, DrawsInBothThemes) {
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        // Set before the form opens, so that its controls are made under the theme being tested.
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        OpenAndWait(static_cast<size_t>(theme) + 1);
        Show();
        // A week of every product.
        Search(QDate::fromString(QString::fromStdString(FrontDate()), "yyyyMMdd").addDays(-7),
               QDate::fromString(QString::fromStdString(FrontDate()), "yyyyMMdd"));
        // Each theme adds two requests, the opening and the search, and the count runs on: 2 for
        // theme 0, 4 for theme 1.
        ASSERT_TRUE(WaitForRequests(kDailyPricesPath, static_cast<size_t>(theme) * 2 + 2));
        Settle(500);
        const QImage shot = frame_.grab().toImage();
        // Pictures are saved only when KX_RENDER_DIR is set; the colour checks below run either
        // way.
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/daily-prices-theme%2.png").arg(dir).arg(theme));
        // The header band in the theme's header colours, the first row's text in the theme's.
        CKXGrid& grid = *form->Grid();
        kxtest::ExpectGridCells(
            shot, frame_, grid, theme,
            {{"header band", 0, 1, 103, 102}, {"first row", grid.GetHeaderRows(), 1, -1, 127}});
        Close();
        frame_.hide();
    }
    // The theme manager is shared beyond this test, so theme 0 is put back for whichever test runs
    // next.
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
