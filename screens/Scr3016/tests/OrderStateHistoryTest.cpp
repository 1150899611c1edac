// The order state history against the simulated broker: what it asks for, how the entries of
// the order fill the grid, and the replies that fail.

#include <QImage>
#include <QString>
#include <cstdlib>
#include <string>

#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3016Form.h"
#include "kxtest/GridPicture.h"
#include "kxtest/Messages.h"
#include "kxtest/ScreenOnBroker.h"
#include "platform/ui/Cursors.h"

namespace {

// The scripted replies, the waits, the request counts and the body lookups all use this one
// constant, so a test cannot script one path and count requests on another.
constexpr const char* kOrderStateHistoryPath = "reference/GetOrderStateHistory";

// The link item gets the address of block_, so the block is a member and not a local of OpenFor:
// it stays alive while the test pumps messages after the dialog has opened.
class OrderStateHistoryTest : public kxtest::ScreenOnBrokerTest {
protected:
    // Opens the dialog with a link block for the order, as the order lists open it.
    Scr3016Form* OpenFor(const std::string& orderId, const std::string& pair = "USD/JPY") {
        // A test may open the dialog several times with the same block, so it is emptied first and
        // no field of an earlier opening carries over.
        block_.Clear();
        block_.cOrderId = orderId;
        block_.currencyPair = pair;
        // The item must be in place before Open, because the dialog reads its link data while it
        // opens.
        DataLinkManager()->SetLinkDataItemPtr(0, "LINK_ORDER_INFO", &block_, 1, 0);
        return Open<Scr3016Form>();
    }
    // The cast is unchecked, so this holds only between an Open of a Scr3016Form and the Close
    // that follows.
    Scr3016Form& Form() const { return *static_cast<Scr3016Form*>(form_.get()); }
    std::string Cell(int row, int col) const {
        return Form().Grid()->GetCellValue(static_cast<uint32_t>(row), static_cast<uint32_t>(col));
    }
    // A history entry of the reply (JSON object text).
    static std::string Entry(const std::string& id, const std::string& time,
                             const std::string& status, const std::string& extra = "") {
        // The extra text goes in straight before the closing brace, so it has to begin with its
        // own comma. The cancel reason is in the entries of both states, which lets a test show
        // that it appears only for a cancelled one.
        return R"({"COrderId":")" + id + R"(","lastUpdateDatetime":")" + time +
               R"(","event":"新規","orderStatusType":")" + status +
               R"(","price":"150.1","orderAmount":"20000","executionAmount":"10000",)"
               R"("executionPrice":"150.2","canceledAmount":"-","expirationType":"2",)"
               R"("expirationDatetime":"","memo":"m","cancelReasonType":"2")" +
               extra + "}";
    }
    void Answer(const std::string& entries) {
        // The entries are pasted between the brackets as they stand, so the caller joins them with
        // commas and leaves none at the end. The currency pair comes in a separate list, beside
        // the state entries and not inside them.
        Script(std::string(R"({"replies":{")") + kOrderStateHistoryPath +
               R"(":[{"status":"OK","body":{"orderHistoryInfoList":[{"currencyPair":"USD/JPY"}],)"
               R"("orderStatusHistList":[)" +
               entries + "]}}]}}");
    }
    CLinkOrderInfo block_;
};

TEST_F(OrderStateHistoryTest, AnOrderOfTheBrokerShowsItsHistory) {
    std::string failure;
    // The bid is set before the order is placed, so the order's 149.500 meets a known market. An
    // empty answer from the broker ends the test here, with no order sent.
    ASSERT_NE("", broker_->Admin("price", R"({"product": "USD/JPY", "bid": "150.000"})", &failure));
    kxl::ErrorInfo error;
    const auto reply = VodavoZeverWnd()->request(
        kxtest::RequestMessage("order/neworder/NewOrderSingle", {{"productId", "SPOT_USD/JPY"},
                                                                 {"buySellType", "3"},
                                                                 {"orderType", "0"},
                                                                 {"orderPrice", "149.500"},
                                                                 {"orderAmount", "10000"},
                                                                 {"expirationType", "2"}}),
        &error, false, false);
    ASSERT_TRUE(reply) << error.toString();
    // The broker gives out the number, so the test carries it from this reply to the dialog, the
    // request body and the caption.
    const std::string id = GetStringValue(reply, "cOrderId", true);
    ASSERT_FALSE(id.empty());
    OpenFor(id);
    // A counted request only shows that the question arrived. The second wait pumps until the
    // answer has been read into the history, since the cells are filled from that.
    ASSERT_TRUE(WaitForRequests(kOrderStateHistoryPath, 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !Form().History().empty(); }, 10000));
    EXPECT_EQ(id, Bodies(kOrderStateHistoryPath)[0]["COrderId"].toString().toStdString());
    EXPECT_EQ("注文受付番号：" + id, Form().Caption()->GetWindowText());
    EXPECT_EQ("注文中", Cell(0, 2));
    EXPECT_EQ("149.500", Cell(0, 3));
    EXPECT_EQ("1", Cell(0, 4));  // 10000 in trading units
    EXPECT_EQ("無期限", Cell(0, 8));
    // 17 digits: date, time and milliseconds.
    EXPECT_EQ(23u, Cell(0, 0).size()) << Cell(0, 0);
    EXPECT_FALSE(platform::ui::IsWaitCursorShown());
}

// Each pass of the inner loop adds one entry of A1 and one of B9, so the replies hold 6 and 14
// entries, of which 3 and 7 may show. Three entries still give five body rows, the dialog's
// minimum, while seven make the grid grow to seven.
TEST_F(OrderStateHistoryTest, EntriesOfTheOrderFillTheirRowsAndOthersAreSkipped) {
    struct Case {
        int entries;
        int rows;
    };
    for (const Case c : {Case{3, 5}, Case{7, 7}}) {
        SCOPED_TRACE(c.entries);
        std::string list;
        for (int i = 0; i < c.entries; ++i) {
            // The comma goes in front of all pairs but the first, because a JSON array must not
            // end with one.
            list += (i ? "," : "") + Entry("A1", "20240305101500", "0");
            list += "," + Entry("B9", "20240305101500", "0");  // another order's entry
        }
        // The reply is scripted before the dialog opens, since opening is what sends the request.
        Answer(list);
        OpenFor("A1");
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return static_cast<int>(Form().History().size()) == c.entries; }, 10000));
        // The two counts differ on purpose: the body rows include the blank ones that fill up to
        // five, the data count only those that hold an entry.
        EXPECT_EQ(c.rows, Form().Grid()->GetBodyRows());
        EXPECT_EQ(c.entries, Form().Grid()->GetDataCount(0));
        Close();
    }
}

TEST_F(OrderStateHistoryTest, TimesStatesAndQuantitiesShowAsTheListShowsThem) {
    Answer(Entry("A1", "20240305101500", "0") + "," + Entry("A1", "20240305101501123", "2"));
    OpenFor("A1");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Form().History().size() == 2; }, 10000));
    // A time of 14 digits ends at the seconds; one of 17 digits adds its last three as
    // milliseconds, here 123.
    EXPECT_EQ("2024/03/05 10:15:00", Cell(0, 0));
    EXPECT_EQ("2024/03/05 10:15:01.123", Cell(1, 0));
    EXPECT_EQ("注文中", Cell(0, 2));
    EXPECT_EQ("失効", Cell(1, 2));  // a cancelled entry shows its cancel reason
    EXPECT_EQ("150.100", Cell(0, 3));
    // Amounts show in units of 10000: the ordered 20000 gives "2" and the executed 10000 gives
    // "1". The "-" of the cancelled amount is no number and stays as it is.
    EXPECT_EQ("2", Cell(0, 4));
    EXPECT_EQ("1", Cell(0, 5));
    EXPECT_EQ("-", Cell(0, 7));
    EXPECT_EQ("m", Cell(0, 9));
}

TEST_F(OrderStateHistoryTest, WithoutALinkBlockNothingIsSent) {
    Open<Scr3016Form>();
    // Settling gives a request sent by mistake time to reach the broker; without it the count of
    // zero would prove little.
    Settle();
    EXPECT_EQ(0u, Count(kOrderStateHistoryPath));
    EXPECT_EQ("注文受付番号：", Form().Caption()->GetWindowText());
    EXPECT_EQ(0, Form().Grid()->GetDataCount(0));
}

TEST_F(OrderStateHistoryTest, AFailedReplyShowsItsText) {
    Script(std::string(R"({"replies":{")") + kOrderStateHistoryPath +
           R"(":[{"status":"NG","errors":[{"errorLevelType":"2","errorCode":"XX-9999999",
              "errorMessage":"履歴がありません"}]}]}})");
    OpenFor("A1");
    // The message box is the thing to wait for, because the history stays empty after a failed
    // reply.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !Boxes().empty(); }, 10000));
    EXPECT_EQ("履歴がありません", Boxes()[0]);
    EXPECT_EQ(0, Form().Grid()->GetDataCount(0));
}

// Guards the wait cursor that never ended on a redirect without a location (the error was
// dropped): the cursor ends and the user is told that no answer came.
TEST_F(OrderStateHistoryTest, ARedirectWithoutALocationEndsTheWaitAndShowsTheError) {
    Script(std::string(R"({"replies":{")") + kOrderStateHistoryPath + R"(":[{"http":302}]}})");
    OpenFor("A1");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !Boxes().empty(); }, 10000));
    EXPECT_EQ("サーバからの応答がありません。", Boxes()[0]);
    EXPECT_FALSE(platform::ui::IsWaitCursorShown());
    // No reply handler may be left waiting on the form once the error has been shown.
    EXPECT_EQ(0u, Form().PendingContinuations());
}

TEST_F(OrderStateHistoryTest, DrawsInBothThemes) {
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        Answer(Entry("A1", "20240305101500", "0") + "," + Entry("A1", "20240305101501123", "2"));
        OpenFor("A1");
        ASSERT_TRUE(kxtest::PumpUntil([&] { return Form().History().size() == 2; }, 10000));
        frame_.resize(Form().size());
        frame_.show();
        // The frame gets time to paint before it is grabbed, or the colour checks could read an
        // unfinished picture.
        Settle(200);
        const QImage shot = frame_.grab().toImage();
        // The picture is saved only when the variable names a directory; the checks below run
        // either way.
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/order-state-history-theme%2.png").arg(dir).arg(theme));
        // The header band in the theme's header colours, the first row's text in the theme's.
        CKXGrid& grid = *Form().Grid();
        kxtest::ExpectGridCells(
            shot, frame_, grid, theme,
            {{"header band", 0, 1, 103, 102}, {"first row", grid.GetHeaderRows(), 1, -1, 127}});
        Close();
        frame_.hide();
    }
    // The theme manager is shared beyond this test, so theme 0 is put back for the tests that run
    // next.
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
