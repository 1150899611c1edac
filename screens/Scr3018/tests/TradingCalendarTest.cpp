// The trading calendar against the simulated broker: what it asks for at opening, the days it
// shows (the business date selected, other months left out, weekdays, missing settlement days,
// swap colours), the year list and the search without a product.

#include <QComboBox>
#include <QImage>
#include <QString>
#include <cstdlib>

#include "CalendarRows.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3018Form.h"
#include "kxtest/Contrast.h"
#include "kxtest/GridPicture.h"
#include "kxtest/ScreenOnBroker.h"
#include "kxtest/WindowInput.h"

namespace {

// Has to match the path the form sends, since the requests are counted and read back by it.
constexpr const char* kTradingCalendarPath = "market/GetProdOpeCalendarListWithSwapAmount";

// Opens the form against the simulated broker and reads the grid for the tests. The helpers use
// `form` unchecked, so a test has to open the form before calling them.
class TradingCalendarTest : public kxtest::ScreenOnBrokerTest {
protected:
    // `requests` is the total for the path since the test began, not the number made by this
    // opening: a second opening in the same test has to pass 2. EXPECT_TRUE is used because the
    // ASSERT macros cannot stand in a function that returns a value.
    Scr3018Form* OpenAndWait(size_t requests = 1) {
        form = Open<Scr3018Form>();
        EXPECT_TRUE(WaitForRequests(kTradingCalendarPath, requests));
        Settle();
        return form;
    }
    // Row and column count from 0 and leave out the header, as in "row 0, column 3 is the first
    // day's swap amount".
    std::string Cell(int row, uint32_t col) const {
        return form->Grid()->GetCellValue(static_cast<uint32_t>(row), col);
    }
    int Rows() const { return form->Grid()->GetDataCount(0); }
    // The body rows the grid shows selected.
    std::vector<int> SelectedRows() const {
        // The grid's core counts the header rows too, so they are added for the question and left
        // out of the numbers returned.
        std::vector<int> rows;
        const int header = form->Grid()->GetHeaderRows();
        for (int r = 0; r < Rows(); ++r) {
            if (form->Grid()->core().isSelected(header + r, 1))
                rows.push_back(r);
        }
        return rows;
    }
    // The core's columns are one higher than those of GetCellValue, hence the + 1; column 3 here
    // is column 4 there. A style without a text colour gives 0.
    platform::ui::ColorRef TextColour(int row, uint32_t col) {
        CKXGrid* grid = form->Grid();
        return grid
            ->composeStyle(grid->core(), grid->GetHeaderRows() + row, static_cast<int32_t>(col) + 1)
            .textColor.value_or(0);
    }

    Scr3018Form* form = nullptr;
};

// The expected values are taken from the broker's front date and the user's product list rather
// than written down, so the test holds on any business date.
TEST_F(TradingCalendarTest, OpensOnTheFirstProductAndTheBusinessMonthWithTodaySelected) {
    OpenAndWait();
    const std::vector<QJsonObject> sent = Bodies(kTradingCalendarPath);
    ASSERT_EQ(1u, sent.size());
    // The date has the form yyyymmdd: from "20240304" the pieces below are "2024", "03" and the
    // cell text "03/04".
    const std::string front = FrontDate();
    const std::string first = MasterManager()->GetUserCurrencyInfo()->front()->currencyPair;
    EXPECT_EQ("SPOT_" + first, sent[0]["productId"].toString().toStdString());
    EXPECT_EQ(front.substr(0, 4), sent[0]["targetYear"].toString().toStdString());
    EXPECT_EQ(front.substr(4, 2), sent[0]["targetMonth"].toString().toStdString());

    ASSERT_GT(Rows(), 0);
    const std::string today = front.substr(4, 2) + "/" + front.substr(6, 2);
    const std::vector<int> selected = SelectedRows();
    ASSERT_EQ(1u, selected.size());
    // A date cell reads like "03/04 (月)". Its first five characters are the day, and the rest,
    // with the leading space, is what CalendarWeekdayText returns.
    EXPECT_EQ(today, Cell(selected[0], 0).substr(0, 5));
    EXPECT_EQ(CalendarWeekdayText(front), Cell(selected[0], 0).substr(5));
    // The combo boxes: every year from 1970 to 2100, the business year and month chosen.
    EXPECT_EQ(131, form->YearCombo()->count());
    EXPECT_EQ("1970", form->YearCombo()->itemText(0).toStdString());
    EXPECT_EQ("2100", form->YearCombo()->itemText(130).toStdString());
    EXPECT_EQ(front.substr(0, 4), form->YearCombo()->currentText().toStdString());
    EXPECT_EQ(front.substr(4, 2), form->MonthCombo()->currentText().toStdString());
    EXPECT_NE(std::string::npos, form->TimeLabel()->GetWindowText().find("現在"));
    // A combo box of the template shows closed; the template's height is its list's.
    EXPECT_EQ(form->YearCombo()->sizeHint().height(), form->YearCombo()->height());
    EXPECT_EQ(form->ProductCombo()->sizeHint().height(), form->ProductCombo()->height());
}

TEST_F(TradingCalendarTest, ShowsTheRequestedMonthsDaysAsTheyCame) {
    // Five days, of which three belong in the March list. The first falls in January of the
    // requested year. The third has no settlement day and must show "-". The fourth is a 32nd of
    // March, kept because its month matches but without a weekday. The fifth has no date and must
    // be dropped.
    Script(R"({"replies":{"market/GetProdOpeCalendarListWithSwapAmount":[{"body":{
        "prodOpeCalendarList":[
          {"productId":"SPOT_USD/JPY","basisYmdDate":"{req:targetYear}0131","spotYmdDate":"20240202",
           "swapDayCount":"1","swapAmount":"230"},
          {"productId":"SPOT_USD/JPY","basisYmdDate":"20240304","spotYmdDate":"20240306",
           "swapDayCount":"1","swapAmount":"230"},
          {"productId":"SPOT_USD/JPY","basisYmdDate":"20240331","spotYmdDate":"",
           "swapDayCount":"3","swapAmount":"-1200"},
          {"productId":"SPOT_USD/JPY","basisYmdDate":"20240332","spotYmdDate":"20240401",
           "swapDayCount":"1","swapAmount":"0"},
          {"productId":"SPOT_USD/JPY","basisYmdDate":"","spotYmdDate":"20240401",
           "swapDayCount":"1","swapAmount":"0"}]}}]}})");
    form = Open<Scr3018Form>();
    // The opening request has to be out before the combo boxes change; that makes the search the
    // second request, read below as index 1.
    ASSERT_TRUE(WaitForRequests(kTradingCalendarPath, 1));
    // March 2024, asked for with the combo boxes and the search button.
    form->YearCombo()->setCurrentText("2024");
    form->MonthCombo()->setCurrentText("03");
    // The frame gets the form's size and is shown first, so that the mouse click lands on a
    // visible button.
    frame_.resize(form->size());
    frame_.show();
    Settle(100);
    kxtest::MouseClick(form->SearchButton(), form->SearchButton()->rect().center());
    ASSERT_TRUE(WaitForRequests(kTradingCalendarPath, 2));
    Settle();
    EXPECT_EQ("2024", Bodies(kTradingCalendarPath)[1]["targetYear"].toString().toStdString());
    EXPECT_EQ("03", Bodies(kTradingCalendarPath)[1]["targetMonth"].toString().toStdString());

    ASSERT_EQ(3, Rows()) << "January and the day without a date are left out";
    const char* const expected[3][4] = {
        {"03/04 (月)", "03/06", "1", "230"},
        {"03/31 (日)", "-", "3", "-1200"},
        {"03/32 (-)", "04/01", "1", "0"},
    };
    for (int r = 0; r < 3; ++r) {
        for (uint32_t c = 0; c < 4; ++c)
            EXPECT_EQ(expected[r][c], Cell(r, c)) << "row " << r << " column " << c;
    }
    // The form names colours by number, so the expected values are looked up in the theme that is
    // current now.
    const int32_t theme = ThemeManager()->GetCurrentTheme();
    EXPECT_EQ(ThemeManager()->GetColor(186, theme), TextColour(1, 3)) << "a negative swap";
    EXPECT_EQ(ThemeManager()->GetColor(187, theme), TextColour(2, 3)) << "a zero swap";
    // The broker's business date is selected when it lies in March 2024.
    const std::vector<int> selected = SelectedRows();
    // The business date depends on the broker. On 4 March 2024 it is the first row; on another day
    // none of these three rows may be selected.
    if (FrontDate() == "20240304")
        EXPECT_EQ(std::vector<int>{0}, selected);
    else
        EXPECT_TRUE(selected.empty());
}

TEST_F(TradingCalendarTest, WeekdaysFollowTheCivilCalendar) {
    struct Case {
        const char* date;
        const char* weekday;
    };
    // The valid dates take in both ends of the year list and the leap day of 2000. The others must
    // give "-": 29 February in a common year, month 13, a text of seven characters, and one with
    // the letter O in place of a zero.
    const Case cases[] = {{"19700101", " (木)"}, {"20000229", " (火)"}, {"20240304", " (月)"},
                          {"21001231", " (金)"}, {"20230229", " (-)"},  {"20241301", " (-)"},
                          {"2024030", " (-)"},   {"2024O304", " (-)"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.weekday, CalendarWeekdayText(c.date)) << c.date;
}

TEST_F(TradingCalendarTest, WithoutAProductNothingIsAskedAndTheSearchSaysSo) {
    // The list is emptied before the form opens, because the form fills its product combo box
    // while opening.
    MasterManager()->GetUserCurrencyInfo()->clear();
    form = Open<Scr3018Form>();
    frame_.resize(form->size());
    frame_.show();
    Settle();
    EXPECT_EQ(0, form->ProductCombo()->count());
    kxtest::MouseClick(form->SearchButton(), form->SearchButton()->rect().center());
    Settle();
    // Covers the opening as well as the click: neither may send a request without a product.
    EXPECT_EQ(0u, Count(kTradingCalendarPath));
    // Comparing the whole list also proves that the message appeared exactly once.
    EXPECT_EQ(std::vector<std::string>{MasterManager()->GetErrorMessage("7001", "商品") + "\n"},
              Boxes());
    EXPECT_TRUE(form->Grid()->hasFocus());
}

TEST_F(TradingCalendarTest, DrawsInBothThemes) {
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        // Requests add up over both rounds, so theme 0 waits for one and theme 1 for two.
        OpenAndWait(static_cast<size_t>(theme) + 1);
        frame_.resize(form->size());
        frame_.show();
        Settle(200);
        const QImage shot = frame_.grab().toImage();
        // The picture is saved only when the environment variable names a directory; the checks do
        // not depend on it.
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/trading-calendar-theme%2.png").arg(dir).arg(theme));
        // The header band in the theme's header colours, the first row's text in the theme's.
        CKXGrid& grid = *form->Grid();
        kxtest::ExpectGridCells(
            shot, frame_, grid, theme,
            {{"header band", 0, 1, 103, 102}, {"first row", grid.GetHeaderRows(), 1, -1, 127}});
        // The product, year and month read on their combo boxes' faces (left to the form's
        // colour records, they were black on the black theme's form background, 1.6:1).
        for (QComboBox* combo : {form->ProductCombo(), form->YearCombo(), form->MonthCombo()}) {
            ASSERT_FALSE(combo->currentText().isEmpty());
            // Leaves out 3 pixels of border on each side, and on the right a strip as wide as the
            // box is high, where the arrow sits, so that the contrast is measured on the text and
            // its ground.
            const QRect face = QRect(combo->mapTo(&frame_, QPoint(0, 0)), combo->size())
                                   .adjusted(3, 3, -combo->height(), -3);
            EXPECT_GE(kxtest::TextContrastIn(shot, face, kxtest::GroundIn(shot, face)), 4.5)
                << combo->currentText().toStdString();
        }
        // The form is closed before the next round opens another one under the other theme.
        Close();
        frame_.hide();
    }
    // The theme manager is shared, so the tests that follow get theme 0 back.
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
