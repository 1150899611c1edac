// The cash in/out history against the simulated broker: the search at opening, the movement
// types each choice asks for on every page, the side filter, amounts and totals (exact 64-bit
// sums, rounding, colours), empty answers and overlapping searches.

#include <QComboBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QJsonArray>
#include <QString>
#include <cstdlib>

#include "CashHistoryRows.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3009Form.h"
#include "kxtest/GridPicture.h"
#include "kxtest/ScreenOnBroker.h"
#include "kxtest/WindowInput.h"

namespace {

// The scripted replies in the tests below spell this path out again inside their raw strings, so
// both must change together or the waits and counts look at another path than the replies.
constexpr const char* kCashHistoryPath = "asset/GetCashBalanceInfoList";

// Builds one movement as JSON. The day serves twice: as the value date and, with 101500 appended,
// as the event time, so 20240304 gives 20240304101500. The arguments are pasted in unescaped and
// must not contain quotes or backslashes.
std::string Movement(const std::string& side, const std::string& amount,
                     const std::string& type = "20", const std::string& day = "20240304") {
    return R"({"isPaymentSide":")" + side + R"(","valueYmdDate":")" + day +
           R"(","eventDatetime":")" + day + R"(101500","cashflowType":")" + type +
           R"(","cashflowAmount":")" + amount + R"("})";
}

// Builds one scripted reply. The total is independent of the number of rows given, so 1,000 rows
// with a total of 1500 make the form expect a second page. The match is JSON text itself, and {}
// puts no condition on the request.
std::string Page(const std::string& match, int total, const std::vector<std::string>& rows,
                 int delayMs = 0) {
    std::string list;
    for (const std::string& row : rows)
        list += (list.empty() ? "" : ",") + row;
    return R"({"match":)" + match + R"(,"delay_ms":)" + std::to_string(delayMs) +
           R"(,"body":{"pageSize":"1000","pageNo":"{req:pageNo}","totalCount":")" +
           std::to_string(total) + R"(","cashBalanceInfoList":[)" + list + "]}}";
}

// The cashflowType codes of a recorded request.
std::vector<std::string> Types(const QJsonObject& body) {
    // A missing list and an empty one both come back empty, because toArray() gives an empty array
    // for an absent key. Entries are read whether they are plain strings or objects with a
    // cashflowType.
    std::vector<std::string> codes;
    for (const QJsonValue& v : body["cashflowTypeList"].toArray())
        codes.push_back(v.isObject() ? v.toObject()["cashflowType"].toString().toStdString()
                                     : v.toString().toStdString());
    return codes;
}

class CashHistoryTest : public kxtest::ScreenOnBrokerTest {
protected:
    // The number of requests is the total recorded for the path so far in the test, not the number
    // this opening sends; a second opening in the same test must therefore ask for a higher one.
    Scr3009Form* OpenAndWait(size_t requests = 1) {
        form = Open<Scr3009Form>();
        EXPECT_TRUE(WaitForRequests(kCashHistoryPath, requests));
        Settle();
        frame_.resize(form->size());
        frame_.show();
        Settle(100);
        return form;
    }
    // Reads the stored value, not the drawn text, so an amount comes back as 30000 without
    // separators. Needs OpenAndWait first, as the other helpers do, because form is null until
    // then.
    std::string Cell(int row, uint32_t col) const {
        return form->List()->GetCellValue(static_cast<uint32_t>(row), col);
    }
    // Deposits, withdrawals and their difference, in that order, as stored in the grid.
    std::vector<std::string> Totals() const {
        return {form->Totals()->GetCellValue(1, 0), form->Totals()->GetCellValue(1, 1),
                form->Totals()->GetCellValue(1, 2)};
    }
    int Rows() const { return form->List()->GetDataCount(0); }
    // Chooses the entries and presses the search button.
    void Search(const std::string& type, const std::string& side) {
        // On a combo box that is not editable, setCurrentText ignores a text that is not among the
        // entries and keeps the previous choice, so a misspelt entry would search with the old
        // one.
        form->TypeCombo()->setCurrentText(QString::fromStdString(type));
        form->SideCombo()->setCurrentText(QString::fromStdString(side));
        kxtest::MouseClick(form->SearchButton(), form->SearchButton()->rect().center());
    }
    // Returns after the first new request and a settling time, which need not cover further pages.
    // A failed ASSERT here leaves only this helper; the calling test runs on.
    void SearchAndWait(const std::string& type, const std::string& side) {
        // Counted before the click, since a request sent during the click would otherwise be taken
        // for an old one and the wait would run out.
        const size_t before = Count(kCashHistoryPath);
        Search(type, side);
        ASSERT_TRUE(WaitForRequests(kCashHistoryPath, before + 1));
        Settle();
    }
    platform::ui::ColorRef TotalColour(uint32_t col) {
        CKXGrid* grid = form->Totals();
        // Table row 1 is grid row 2 (the grid's header row is hidden).
        return grid->composeStyle(grid->core(), 2, static_cast<int32_t>(col) + 1)
            .textColor.value_or(0);
    }

    Scr3009Form* form = nullptr;
};

TEST_F(CashHistoryTest, OpensOnTheBusinessDateForEveryTypeAndSide) {
    OpenAndWait();
    const std::vector<QJsonObject> sent = Bodies(kCashHistoryPath);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(FrontDate(), sent[0]["fromEventYmdDate"].toString().toStdString());
    EXPECT_EQ(FrontDate(), sent[0]["toEventYmdDate"].toString().toStdString());
    EXPECT_EQ("0", sent[0]["pageNo"].toString().toStdString());
    EXPECT_EQ("1000", sent[0]["pageSize"].toString().toStdString());
    EXPECT_EQ("JPY", sent[0]["currency"].toString().toStdString());
    // With no type chosen the request carries no codes at all, rather than a list of every code.
    EXPECT_TRUE(Types(sent[0]).empty());
    EXPECT_EQ("", form->TypeCombo()->currentText().toStdString());
    EXPECT_EQ("", form->SideCombo()->currentText().toStdString());
    // The broker's test account has no movements: an empty list and zero totals.
    EXPECT_EQ(0, Rows());
    EXPECT_EQ((std::vector<std::string>{"0", "0", "0"}), Totals());
}

TEST_F(CashHistoryTest, EachTypeAsksForItselfAndItsPartnerOnEveryPage) {
    // 1,500 movements of the type "その他" (+1000 and -1000 in turn): two pages.
    ASSERT_NE("", broker_->Admin("bulk", R"({"loginId":"tr01","kind":"cash","count":1500})"));
    OpenAndWait();
    // OpenAndWait has waited for the first request only, while the rows appear once the last page
    // is in, so the full count is awaited here.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Rows() == 1500; }, 10000)) << Rows();
    EXPECT_EQ((std::vector<std::string>{"0", "1"}), broker_->RequestedPages(kCashHistoryPath));
    EXPECT_TRUE(Types(Bodies(kCashHistoryPath)[1]).empty())
        << "the empty type stays empty on page 1";
    // Half of the 1,500 movements are deposits: 750 x 1000 = 750000 on each side, and the
    // difference is 0.
    EXPECT_EQ((std::vector<std::string>{"750000", "750000", "0"}), Totals());

    struct Case {
        const char* type;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"振替入金", {"1"}},      {"振替出金", {"2"}},   {"取引損益", {"4", "5"}},
        {"スワップ", {"6", "7"}}, {"取引手数料", {"3"}}, {"その他", {"20", "21"}},
    };
    // The first five types match none of the stored movements and ask for one page each, the last
    // asks for two. With the two pages of the opening that makes 2 + 5 + 2 = 9 requests.
    for (const Case& c : cases) {
        SearchAndWait(c.type, "");
        EXPECT_EQ(c.codes, Types(Bodies(kCashHistoryPath).back())) << c.type;
    }
    // The last search ("その他") read two pages, both with both codes.
    ASSERT_TRUE(WaitForRequests(kCashHistoryPath, 9));
    Settle();
    const std::vector<QJsonObject> sent = Bodies(kCashHistoryPath);
    EXPECT_EQ("1", sent.back()["pageNo"].toString().toStdString());
    EXPECT_EQ((std::vector<std::string>{"20", "21"}), Types(sent.back()));
    EXPECT_EQ(1500, Rows());
}

TEST_F(CashHistoryTest, ShowsAmountsBySideWithTheirTotals) {
    // The empty match lets this one reply answer every search of the test with the same three
    // movements, so the shorter lists further down can come only from the form's own side filter.
    Script(std::string(R"({"replies":{"asset/GetCashBalanceInfoList":[)") +
           Page("{}", 3,
                {Movement("1", "-50000", "2"), Movement("0", "30000", "1"),
                 Movement("0", "1234.6", "4")}) +
           "]}}");
    OpenAndWait();
    ASSERT_EQ(3, Rows());
    // The side decides the column and the other column gets a dash. A withdrawal shows without its
    // sign, so -50000 reads 50000, and 1234.6 is rounded to 1235.
    const char* const expected[3][5] = {
        {"2024/03/04", "2024/03/04 10:15:00", "振替出金", "-", "50000"},
        {"2024/03/04", "2024/03/04 10:15:00", "振替入金", "30000", "-"},
        {"2024/03/04", "2024/03/04 10:15:00", "取引損益", "1235", "-"},
    };
    for (int r = 0; r < 3; ++r) {
        for (uint32_t c = 0; c < 5; ++c)
            EXPECT_EQ(expected[r][c], Cell(r, c)) << "row " << r << " column " << c;
    }
    // The sums use the rounded amounts: 30000 + 1235 = 31235, and 31235 - 50000 = -18765.
    EXPECT_EQ((std::vector<std::string>{"31235", "50000", "-18765"}), Totals());

    // Deposits alone: only their rows and their totals.
    SearchAndWait("", "入金");
    ASSERT_EQ(2, Rows());
    EXPECT_EQ("30000", Cell(0, 3));
    EXPECT_EQ("1235", Cell(1, 3));
    EXPECT_EQ((std::vector<std::string>{"31235", "0", "31235"}), Totals());
    // Withdrawals alone.
    SearchAndWait("", "出金");
    ASSERT_EQ(1, Rows());
    EXPECT_EQ("50000", Cell(0, 4));
    EXPECT_EQ((std::vector<std::string>{"0", "50000", "-50000"}), Totals());
}

TEST_F(CashHistoryTest, TotalsReadAsTheGridShowsThemWithTheDifferenceByItsSign) {
    Script(std::string(R"({"replies":{"asset/GetCashBalanceInfoList":[)") +
           Page("{}", 2, {Movement("1", "-50000", "2"), Movement("0", "30000", "1")}) + "]}}");
    OpenAndWait();
    EXPECT_EQ((std::vector<std::string>{"30000", "50000", "-20000"}), Totals());
    CKXGrid* grid = form->Totals();
    // Column values above are plain digits; the separators come in only through the composed
    // style, which is what gets drawn.
    const std::string shown[3] = {grid->composeStyle(grid->core(), 2, 1).valueOr(),
                                  grid->composeStyle(grid->core(), 2, 2).valueOr(),
                                  grid->composeStyle(grid->core(), 2, 3).valueOr()};
    EXPECT_EQ("30,000", shown[0]);
    EXPECT_EQ("50,000", shown[1]);
    EXPECT_EQ("-20,000", shown[2]);
    const int32_t theme = ThemeManager()->GetCurrentTheme();
    // Both totals take colour 187, the withdrawals too, since their total is kept positive. Only
    // the negative difference takes 186.
    EXPECT_EQ(ThemeManager()->GetColor(187, theme), TotalColour(0));
    EXPECT_EQ(ThemeManager()->GetColor(187, theme), TotalColour(1));
    EXPECT_EQ(ThemeManager()->GetColor(186, theme), TotalColour(2));
}

// Guards the totals kept as doubles: amounts past 2^53 yen lost their last digits. They are
// whole yen in 64-bit integers now, and a decimal amount is rounded once, half away from zero.
TEST_F(CashHistoryTest, SumsAmountsExactlyInWholeYen) {
    Script(std::string(R"({"replies":{"asset/GetCashBalanceInfoList":[)") +
           Page("{}", 3,
                {Movement("0", "9007199254740993", "1"), Movement("0", "2", "1"),
                 Movement("1", "-0.5", "2")}) +
           "]}}");
    OpenAndWait();
    // 9007199254740993 is 2^53 + 1, which a double cannot hold. Adding 2 gives ...995; the
    // withdrawal of -0.5 rounds to -1 and counts as 1, which leaves ...994.
    EXPECT_EQ((std::vector<std::string>{"9007199254740995", "1", "9007199254740994"}), Totals());
    struct Case {
        const char* text;
        int64_t yen;
    };
    // Text without digits counts as 0, reading stops at the first character that does not fit, and
    // amounts beyond 64 bits stop at the nearest limit instead of wrapping round.
    const Case cases[] = {{"1234.6", 1235},
                          {"1234.4", 1234},
                          {"-1234.5", -1235},
                          {"0.5", 1},
                          {"-", 0},
                          {"", 0},
                          {"12abc", 12},
                          {"99999999999999999999", INT64_MAX},
                          {"-99999999999999999999", INT64_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(c.yen, CashAmountYen(c.text)) << c.text;
    EXPECT_EQ("1235", CashAmountText("1234.6"));
    EXPECT_EQ("-50000", CashAmountText("-50000"));
}

// The list writes the usual digit dates itself: every shape of date and time stamp shows as the
// common date formats write it.
TEST_F(CashHistoryTest, DatesShowAsTheCommonFormatsWriteThem) {
    struct Case {
        const char* day;
        const char* stamp;
    };
    // In order: the usual digits, blanks around them, one digit too few, one too many, separators
    // already present, a letter in the last place, and full-width digits.
    const Case cases[] = {
        {"20240304", "20240304101500"},
        {" 20240304 ", " 20240304101500 "},
        {"2024030", "2024030410150"},
        {"202403041", "202403041015001"},
        {"2024/03/04", "2024/03/04 10:15"},
        {"2024030a", "2024030410150a"},
        {"２０２４０３０４", "２０２４０３０４１０１５００"},
    };
    // Written out here because Movement derives the time stamp from the day, while these cases
    // need the two to vary separately.
    std::string rows;
    for (const Case& c : cases) {
        rows += std::string(rows.empty() ? "" : ",") + R"({"isPaymentSide":"0","valueYmdDate":")" +
                c.day + R"(","eventDatetime":")" + c.stamp +
                R"(","cashflowType":"1","cashflowAmount":"10"})";
    }
    const int count = static_cast<int>(std::size(cases));
    Script(std::string(R"({"replies":{"asset/GetCashBalanceInfoList":[)") +
           R"({"match":{},"body":{"pageSize":"1000","pageNo":"0","totalCount":")" +
           std::to_string(count) + R"(","cashBalanceInfoList":[)" + rows + "]}}]}}");
    OpenAndWait();
    ASSERT_EQ(count, Rows());
    for (int r = 0; r < count; ++r) {
        // The common functions supply the expected text, so the odd shapes are held to whatever
        // those write. The two fixed texts after the loop pin the usual shape independently.
        EXPECT_EQ(GetDateString(cases[r].day), Cell(r, 0)) << "row " << r;
        EXPECT_EQ(GetDateTimeString(cases[r].stamp), Cell(r, 1)) << "row " << r;
    }
    EXPECT_EQ("2024/03/04", Cell(0, 0));
    EXPECT_EQ("2024/03/04 10:15:00", Cell(0, 1));
}

TEST_F(CashHistoryTest, AReversedRangeIsRefusedAndAnEmptyAnswerEmptiesTheList) {
    Script(std::string(R"({"replies":{"asset/GetCashBalanceInfoList":[)") +
           Page("{}", 1, {Movement("0", "30000", "1")}) + "," +
           Page(R"({"fromEventYmdDate":"20240101"})", 0, {}) + "]}}");
    OpenAndWait();
    ASSERT_EQ(1, Rows());
    form->FromPicker()->setDate(QDate(2024, 3, 5));
    form->ToPicker()->setDate(QDate(2024, 3, 4));
    // Search instead of SearchAndWait: a refused search sends no request, so waiting for one would
    // fail. The count stays at 1, the request of the opening.
    Search("", "");
    Settle();
    EXPECT_EQ(1u, Count(kCashHistoryPath));
    EXPECT_EQ(std::vector<std::string>{MasterManager()->GetErrorMessage("0016")}, Boxes());
    EXPECT_EQ(1, Rows()) << "a refused search keeps the list";

    // Moving only the start makes the range valid again, 1 January to 4 March, and picks the reply
    // whose match names that start date.
    form->FromPicker()->setDate(QDate(2024, 1, 1));
    SearchAndWait("", "");
    EXPECT_EQ(0, Rows());
    EXPECT_EQ((std::vector<std::string>{"0", "0", "0"}), Totals());
}

// Guards overlapping searches: the slow pages of an older search never reach the list and the
// totals of the newer one.
TEST_F(CashHistoryTest, ANewSearchDropsTheOlderSearchsPages) {
    std::vector<std::string> older;
    // A full page of 1,000 out of 1,500, so the older search would have to ask for another page if
    // it were still alive when this reply arrives.
    for (int i = 0; i < 1000; ++i)
        older.push_back(Movement("0", "1000", "20", "20240201"));
    Script(std::string(R"({"replies":{"asset/GetCashBalanceInfoList":[)") +
           Page(R"({"fromEventYmdDate":"20240201"})", 1500, older, 1500) + "," +
           Page("{}", 1, {Movement("0", "30000", "1")}) + "]}}");
    OpenAndWait();
    form->FromPicker()->setDate(QDate(2024, 2, 1));
    form->ToPicker()->setDate(QDate(2024, 2, 29));
    Search("", "");
    // The older request must be on its way before the new search starts, otherwise there would be
    // no late reply to drop.
    ASSERT_TRUE(WaitForRequests(kCashHistoryPath, 2));
    form->FromPicker()->setDate(QDate(2024, 3, 1));
    form->ToPicker()->setDate(QDate(2024, 3, 4));
    SearchAndWait("", "");
    // Longer than the 1,500 ms delay of the older reply, so that reply has arrived by the time of
    // the checks. The three requests are the opening, the older search and the newer one.
    Settle(2500);
    EXPECT_EQ(3u, Count(kCashHistoryPath)) << "the older search asked for no further page";
    ASSERT_EQ(1, Rows());
    EXPECT_EQ((std::vector<std::string>{"30000", "0", "30000"}), Totals());
}

TEST_F(CashHistoryTest, DrawsInBothThemes) {
    Script(std::string(R"({"replies":{"asset/GetCashBalanceInfoList":[)") +
           Page("{}", 4,
                {Movement("1", "-50000", "2"), Movement("0", "30000", "1"),
                 Movement("0", "1234.6", "4"), Movement("1", "-820", "7")}) +
           "]}}");
    // The theme number also gives the request count to wait for, 1 and then 2, so the themes have
    // to run in this order.
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        OpenAndWait(static_cast<size_t>(theme) + 1);
        Settle(200);
        const QImage shot = frame_.grab().toImage();
        // The picture is written only when KX_RENDER_DIR is set; the checks below work on the
        // image in memory either way.
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/cash-history-theme%2.png").arg(dir).arg(theme));
        // The header band in the theme's header colours, the first row's text in the theme's.
        CKXGrid& grid = *form->List();
        kxtest::ExpectGridCells(
            shot, frame_, grid, theme,
            {{"header band", 0, 1, 103, 102}, {"first row", grid.GetHeaderRows(), 1, -1, 127}});
        Close();
        frame_.hide();
    }
    // The theme is set on the shared manager, not on the form, so it is put back for the tests
    // that follow in the same process.
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
