// The executed contracts of an order against the simulated broker: the request, the rows of the
// contract list (times, sides, the quantity and its fall-back, prices), the "DUMMY-0" row, a list
// longer than the first rows, and a failed reply.

#include <QImage>
#include <QString>
#include <cstdlib>
#include <string>

#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3013Form.h"
#include "kxtest/GridPicture.h"
#include "kxtest/ScreenOnBroker.h"

namespace {

constexpr const char* kExecutedContractsPath = "reference/GetOrderStateHistory";

class ExecutedContractsTest : public kxtest::ScreenOnBrokerTest {
protected:
    Scr3013Form* OpenFor(const std::string& orderId, const std::string& amount) {
        block_.Clear();
        block_.cOrderId = orderId;
        block_.orderAmount = amount;
        DataLinkManager()->SetLinkDataItemPtr(0, "LINK_ORDER_INFO", &block_, 1, 0);
        return Open<Scr3013Form>();
    }
    Scr3013Form& Form() const { return *static_cast<Scr3013Form*>(form_.get()); }
    std::string Cell(int row, int col) const {
        return Form().Grid()->GetCellValue(static_cast<uint32_t>(row), static_cast<uint32_t>(col));
    }
    static std::string Contract(const std::string& key, const std::string& time,
                                const std::string& product = "米ドル/円") {
        return R"({"fxEContractPK":")" + key + R"(","productName":")" + product +
               R"(","executionDateTime":")" + time +
               R"(","buySellType":"3","executionPrice":"150.1","initialAmount":"10000",)"
               R"("settledAmount":"0","possibleOrderAmount":"10000"})";
    }
    void Answer(const std::string& contracts) {
        Script(std::string(R"({"replies":{")") + kExecutedContractsPath +
               R"(":[{"status":"OK","body":{"contractList":[)" + contracts + "]}}]}}");
    }
    bool WaitFilled() {
        return kxtest::PumpUntil([&] { return Form().ContractCount() >= 0; }, 10000);
    }
    CLinkOrderInfo block_;
};

TEST_F(ExecutedContractsTest, RowsShowEachContractAndADummyKeyKeepsItsRowEmpty) {
    const std::string product = MasterManager()->GetCurrencyInfo("USD/JPY")->productName;
    Answer(Contract("C1", "20240305101500123", product) + "," +
           Contract("DUMMY-0", "20240305101500", product) + "," +
           Contract("C3", "202403051015", product) + "," + Contract("C4", "2024030", "無名"));
    OpenFor("A1", "3");
    ASSERT_TRUE(WaitFilled());
    EXPECT_EQ("A1", Bodies(kExecutedContractsPath)[0]["COrderId"].toString().toStdString());
    EXPECT_EQ("2024/03/05 10:15:00.123", Cell(0, 0));
    EXPECT_EQ("買", Cell(0, 1));
    EXPECT_EQ("3", Cell(0, 2));  // the manager has no order A1: the link block's quantity
    EXPECT_EQ("150.100", Cell(0, 3));
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ("", Cell(1, c)) << c;
    EXPECT_EQ("2024/03/05", Cell(2, 0));  // 12 digits: the date alone
    EXPECT_EQ("2024030", Cell(3, 0));     // 7 characters: as received
    EXPECT_EQ("150.1", Cell(3, 3));       // a product the master data lacks: as received
    EXPECT_EQ(Scr3013Form::kInitialRows, Form().Grid()->GetBodyRows());
}

// Guards the contracts past the fifth, which were written beyond the grid's five rows and lost:
// the list grows to the number of contracts.
TEST_F(ExecutedContractsTest, MoreThanFiveContractsGrowTheList) {
    std::string list;
    for (int i = 0; i < 7; ++i)
        list += (i ? "," : "") + Contract("C" + std::to_string(i), "20240305101500");
    Answer(list);
    OpenFor("A1", "1");
    ASSERT_TRUE(WaitFilled());
    EXPECT_EQ(7, Form().Grid()->GetBodyRows());
    EXPECT_EQ(7, Form().Grid()->GetDataCount(0));
    EXPECT_EQ("2024/03/05 10:15:00", Cell(6, 0));
}

TEST_F(ExecutedContractsTest, WithoutAnOrderNumberNothingIsSent) {
    OpenFor("", "1");
    Settle();
    EXPECT_EQ(0u, Count(kExecutedContractsPath));
}

TEST_F(ExecutedContractsTest, AFailedReplyShowsItsText) {
    Script(std::string(R"({"replies":{")") + kExecutedContractsPath +
           R"(":[{"status":"NG","errors":[{"errorLevelType":"2","errorCode":"XX-9999999",
              "errorMessage":"建玉がありません"}]}]}})");
    OpenFor("A1", "1");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !Boxes().empty(); }, 10000));
    EXPECT_EQ("建玉がありません", Boxes()[0]);
}

TEST_F(ExecutedContractsTest, DrawsInBothThemes) {
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        Answer(Contract("C1", "20240305101500123") + "," + Contract("C2", "20240305101500"));
        OpenFor("A1", "1");
        ASSERT_TRUE(WaitFilled());
        frame_.resize(Form().size());
        frame_.show();
        Settle(200);
        const QImage shot = frame_.grab().toImage();
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/executed-contracts-theme%2.png").arg(dir).arg(theme));
        // The header band in the theme's header colours, the first row's text in the theme's.
        CKXGrid& grid = *Form().Grid();
        kxtest::ExpectGridCells(
            shot, frame_, grid, theme,
            {{"header band", 0, 1, 103, 102}, {"first row", grid.GetHeaderRows(), 1, -1, 127}});
        Close();
        frame_.hide();
    }
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
