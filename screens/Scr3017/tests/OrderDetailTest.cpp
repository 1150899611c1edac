// The order history detail against the simulated broker: the child-order list, and the trail
// width and trigger price from the link block or from the order's history.

#include <QImage>
#include <QString>
#include <cstdlib>
#include <string>

#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3017Form.h"
#include "kxtest/GridPicture.h"
#include "kxtest/ScreenOnBroker.h"

namespace {

constexpr const char* kOrderDetailPath = "reference/GetOrderStateHistory";

// The block is a member because the link item holds its address, which must stay valid after
// OpenWith returns.
class OrderDetailTest : public kxtest::ScreenOnBrokerTest {
protected:
    // By default both values are empty and the order number is set, which is the combination that
    // makes the two value kinds ask for the history. A test that wants no request passes a value.
    Scr3017Form* OpenWith(const std::string& kind, const std::string& orderId = "A1",
                          const std::string& trail = "", const std::string& trigger = "") {
        block_.Clear();
        block_.cOrderId = orderId;
        block_.spareText3 = kind;
        block_.trailDistance = trail;
        block_.triggerPrice = trigger;
        DataLinkManager()->SetLinkDataItemPtr(0, "LINK_ORDER_INFO", &block_, 1, 0);
        return Open<Scr3017Form>();
    }
    Scr3017Form& Form() const { return *static_cast<Scr3017Form*>(form_.get()); }
    std::string Cell(int row) const {
        return Form().Grid()->GetCellValue(static_cast<uint32_t>(row), 0);
    }
    // The history's order records (JSON objects), in reply order.
    void Answer(const std::string& records) {
        // The list of state entries is left out of this reply, since the dialog reads only the
        // order records.
        Script(std::string(R"({"replies":{")") + kOrderDetailPath +
               R"(":[{"status":"OK","body":{"orderHistoryInfoList":[)" + records + "]}}]}}");
    }
    static std::string Record(const std::string& id, const std::string& trail,
                              const std::string& trigger) {
        return R"({"cOrderId":")" + id + R"(","currencyPair":"USD/JPY","trailDistance":")" + trail +
               R"(","triggerPrice":")" + trigger + R"("})";
    }
    CLinkOrderInfo block_;
};

// "1001,1002,1003," has three numbers and shows five rows, the trailing comma adding none. Seven
// numbers go past the minimum and give seven rows. In "1001,,1003" the empty piece keeps its row,
// so 1003 stays in the third.
TEST_F(OrderDetailTest, ChildOrderNumbersFillOneRowEach) {
    struct Case {
        const char* list;
        int rows;
        std::vector<std::string> cells;
    };
    for (const Case& c : std::vector<Case>{
             {"1001,1002,1003,", 5, {"1001", "1002", "1003", "", ""}},
             {"1,2,3,4,5,6,7", 7, {"1", "2", "3", "4", "5", "6", "7"}},
             {"1001,,1003", 5, {"1001", "", "1003", "", ""}},
         }) {
        SCOPED_TRACE(c.list);
        OpenWith(c.list);
        EXPECT_EQ(Scr3017Form::Mode::ChildOrders, Form().GetMode());
        EXPECT_EQ("■子注文番号", Form().Caption()->GetWindowText());
        EXPECT_EQ(c.rows, Form().Grid()->GetBodyRows());
        for (std::size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(c.cells[i], Cell(static_cast<int>(i))) << i;
        // The dialog is closed before the next case rewrites the block that was linked to it.
        Close();
    }
    // One wait after the loop is enough, as the count of zero covers the openings of all three
    // cases.
    Settle();
    EXPECT_EQ(0u, Count(kOrderDetailPath));
}

// The order number is set here, so a request would be possible; it is the value in the block that
// prevents it. The grid has one row, not the five of the child list.
TEST_F(OrderDetailTest, AValueTheLinkHoldsShowsWithoutARequest) {
    OpenWith("トレール", "A1", "0.500");
    Settle();
    EXPECT_EQ(0u, Count(kOrderDetailPath));
    EXPECT_EQ("■トレール値幅", Form().Caption()->GetWindowText());
    EXPECT_EQ("0.500", Cell(0));
    EXPECT_EQ(1, Form().Grid()->GetBodyRows());
}

// Guards the value taken from whatever the last history record held: the trail mode showed the
// parent's trigger price and the trigger mode the trail width. Each mode shows its own kind.
TEST_F(OrderDetailTest, TheHistoryGivesTheValueOfTheKindShown) {
    // The order's own record comes first and the parent's "-" second, so code that took the last
    // record would leave the cell empty instead of showing "0.500".
    Answer(Record("A1", "0.5", "-") + "," + Record("P1", "-", "149.0"));
    OpenWith("トレール");
    ASSERT_TRUE(WaitForRequests(kOrderDetailPath, 1));
    // The request is counted before its reply has been handled, so the cell may be read only after
    // this second wait.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Form().Answered(); }, 10000));
    EXPECT_EQ("A1", Bodies(kOrderDetailPath)[0]["COrderId"].toString().toStdString());
    EXPECT_EQ("0.500", Cell(0));
    Close();

    // This record holds both values, so a mix-up of the kinds would show "0.300" in place of
    // "151.200".
    Answer(Record("A1", "0.3", "151.2"));
    OpenWith("トリガ指値");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Form().Answered(); }, 10000));
    EXPECT_EQ("■トリガ価格", Form().Caption()->GetWindowText());
    EXPECT_EQ("151.200", Cell(0));
}

TEST_F(OrderDetailTest, AHistoryWithoutTheValueLeavesTheCellEmpty) {
    Answer(Record("A1", "-", "-"));
    OpenWith("トレール");
    // The cell is empty before the reply as well, so the test waits for the answered flag;
    // otherwise it could pass without any reply.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Form().Answered(); }, 10000));
    EXPECT_EQ("", Cell(0));
}

TEST_F(OrderDetailTest, DrawsInBothThemes) {
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        // The child list is drawn because it needs no scripted reply: the rows are filled by the
        // time the dialog is open.
        OpenWith("1001,1002,1003,");
        frame_.resize(Form().size());
        frame_.show();
        Settle(200);
        const QImage shot = frame_.grab().toImage();
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/order-detail-theme%2.png").arg(dir).arg(theme));
        // No header band: the first order number in the theme's body colours.
        CKXGrid& grid = *Form().Grid();
        // The first body row follows the header rows, and the grid is asked for their number
        // because its header is hidden here.
        kxtest::ExpectGridCells(shot, frame_, grid, theme,
                                {{"first row", grid.GetHeaderRows(), 1, 128, 127}});
        Close();
        frame_.hide();
    }
    // Later tests share the theme manager and expect to start from theme 0.
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
