// The commission rank against the simulated broker: what it asks for at opening, how the summary
// and the group grid show the reply, and the replies that name no groups or fail.

#include <QImage>
#include <QString>
#include <cstdlib>

#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3015Form.h"
#include "kxtest/ScreenOnBroker.h"

namespace {

constexpr const char* kCommissionRankPath = "reference/GetFxECommMasterInfo";

class CommissionRankTest : public kxtest::ScreenOnBrokerTest {
protected:
    // The form sends its request while it opens, so a scripted answer has to be in place before
    // this call. Waiting for the request alone is not enough: Settle gives the reply time to reach
    // the grids before a test reads them.
    Scr3015Form* OpenAndWait() {
        Scr3015Form* form = Open<Scr3015Form>();
        EXPECT_TRUE(WaitForRequests(kCommissionRankPath, 1));
        Settle();
        return form;
    }
    // Reads row 0 of the summary, where the value columns are 1 (period), 3 (traded units) and 5
    // (next reset); the even columns hold labels.
    std::string Summary(uint32_t col) const {
        return static_cast<Scr3015Form*>(form_.get())->SummaryGrid()->GetCellValue(0, col);
    }
    // Valid only after the form has been opened, as it goes through form_.
    CKXGrid& Groups() const { return *static_cast<Scr3015Form*>(form_.get())->GroupGrid(); }
    // One scripted answer with the body given (JSON object text).
    void Answer(const std::string& body, const std::string& status = "OK") {
        Script(std::string(R"({"replies":{")") + kCommissionRankPath + R"(":[{"status":")" +
               status + R"(","body":)" + body + "}]}}");
    }
};

// Nothing is scripted here, so the simulated broker answers with its own rank data.
TEST_F(CommissionRankTest, OpensOnTheBusinessDateWithTheBrokersRankAndGroups) {
    OpenAndWait();
    const std::vector<QJsonObject> sent = Bodies(kCommissionRankPath);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(FrontDate(), sent[0]["ymdFrontDate"].toString().toStdString());

    const std::string front = FrontDate();
    // The expected period runs from the first of the month to the business date: a front date of
    // "20240115" gives "2024/01/01～2024/01/15".
    const std::string first = front.substr(0, 4) + "/" + front.substr(4, 2) + "/01";
    const std::string today = front.substr(0, 4) + "/" + front.substr(4, 2) + "/" + front.substr(6);
    EXPECT_EQ(first + "～" + today, Summary(1));
    EXPECT_EQ("0枚", Summary(3));
    // Only the length is checked, as the reset date depends on the business date; YYYY/MM/DD has
    // 10 characters.
    EXPECT_EQ(10u, Summary(5).size()) << Summary(5);
    EXPECT_EQ("集計期間", static_cast<Scr3015Form*>(form_.get())
                              ->SummaryGrid()
                              ->GetGridTableInfo()
                              .ppCells[0][0]
                              .szText.view());

    // An ASSERT, because the loop below reads three rows and would make no sense with fewer.
    ASSERT_EQ(3, Groups().GetDataCount(0));
    const char* const expected[3][2] = {
        {"0枚～", "スタンダード"}, {"1,000枚～", "シルバー"}, {"5,000枚～", "ゴールド"}};
    for (uint32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(expected[r][0], Groups().GetCellValue(r, 0)) << "row " << r;
        EXPECT_EQ(expected[r][1], Groups().GetCellValue(r, 1)) << "row " << r;
    }
}

// Fixed dates and amounts make each formatted text predictable, whatever the business date is.
TEST_F(CommissionRankTest, FormatsTheAmountThePeriodAndTheThresholds) {
    Answer(R"({"totalStartDate":"20240101","applyToDate":"20240131",
               "accumulateTradeAmount":"12345","nextResetDate":"20240201",
               "commRankMasterInfoList":[
                 {"commSystemSubNo":"1","commissionGroupId":"A","execSumMinAmount":"1000",
                  "commissionGroupName":"A群"}]})");
    OpenAndWait();
    EXPECT_EQ("2024/01/01～2024/01/31", Summary(1));
    EXPECT_EQ("12,345枚", Summary(3));
    EXPECT_EQ("2024/02/01", Summary(5));
    ASSERT_EQ(1, Groups().GetDataCount(0));
    EXPECT_EQ("1,000枚～", Groups().GetCellValue(0, 0));
    EXPECT_EQ("A群", Groups().GetCellValue(0, 1));
}

// Guards the summary that stayed empty when the reply named no commission groups: the period,
// the units and the reset date are the customer's and show with an empty group grid.
TEST_F(CommissionRankTest, AReplyWithoutGroupsStillShowsTheSummary) {
    // The list is left out of the body altogether, so this takes the path on which ReplyListOf
    // finds no list, not the one with an empty list.
    Answer(R"({"totalStartDate":"20240101","applyToDate":"20240131",
               "accumulateTradeAmount":"12345","nextResetDate":"20240201"})");
    OpenAndWait();
    EXPECT_EQ("2024/01/01～2024/01/31", Summary(1));
    EXPECT_EQ("12,345枚", Summary(3));
    EXPECT_EQ("2024/02/01", Summary(5));
    EXPECT_EQ(0, Groups().GetDataCount(0));
    // A missing list counts as a good reply, so no message may appear.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CommissionRankTest, AFailedReplyShowsItsTextAndLeavesTheTablesEmpty) {
    // Written out by hand because Answer has no place for an "errors" array.
    Script(std::string(R"({"replies":{")") + kCommissionRankPath +
           R"(":[{"status":"NG","errors":[{"errorLevelType":"2","errorCode":"XX-9999999",
              "errorMessage":"集計できません"}]}]}})");
    OpenAndWait();
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("集計できません", Boxes()[0]);
    // The value cell still has the empty text from SetUpSummary, since OnRankOutcome returns
    // before it fills anything.
    EXPECT_EQ("", Summary(1));
    EXPECT_EQ(0, Groups().GetDataCount(0));
}

TEST_F(CommissionRankTest, DrawsInBothThemes) {
    // The theme is changed before the form opens, and the form is closed at the end of each round,
    // so each theme is drawn by a newly opened form.
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        Scr3015Form* form = OpenAndWait();
        frame_.resize(form->size());
        frame_.show();
        Settle(200);
        const QImage shot = frame_.grab().toImage();
        // The label cell of the summary in the label background of the theme.
        const QPoint label = form->SummaryGrid()->mapTo(&frame_, QPoint(20, 12));
        const platform::ui::ColorRef back = ThemeManager()->GetColor(142, theme);
        // Colour 142 is the label background set by TableColours. A ColorRef keeps red in its
        // lowest byte, then green, then blue: 0x332211 becomes "#112233".
        EXPECT_EQ(QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF).name(),
                  shot.pixelColor(label).name());
        // The picture is saved only when KX_RENDER_DIR is set; the check above does not depend on
        // it.
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/commission-rank-theme%2.png").arg(dir).arg(theme));
        Close();
        frame_.hide();
    }
    // The theme belongs to the shared manager and outlives the form, so it is put back to 0 for
    // the tests that follow.
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
