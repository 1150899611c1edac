// The product terms against the simulated broker: the chain of account, products and
// margins, the column texts, products without margins or without a trade unit, and the pair
// double-click that opens the user's order screen.

#include <QImage>
#include <QString>
#include <cstdlib>

#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3012Form.h"
#include "kxtest/GridPicture.h"
#include "kxtest/ScreenOnBroker.h"
#include "kxtest/WindowInput.h"

namespace {

constexpr const char* kMarginPath = "market/GetFxEMarginProductMasterList";

class ProductTermsTest : public kxtest::ScreenOnBrokerTest {
protected:
    Scr3012Form* OpenAndWait() {
        form = Open<Scr3012Form>();
        EXPECT_TRUE(WaitForRequests(kMarginPath, 1));
        // The margins are the chain's last request: once it is answered the grid is filled.
        EXPECT_TRUE(kxtest::PumpUntil([&] { return form->PendingContinuations() == 0; }, 15000));
        return form;
    }
    // The grid row of a pair, or -1.
    int RowOf(const std::string& pair) const {
        for (int r = 0; r < form->Grid()->GetDataCount(1); ++r) {
            if (form->Grid()->GetCellValue(static_cast<uint32_t>(r), 1) == pair)
                return r;
        }
        return -1;
    }
    std::vector<std::string> RowTexts(int row) const {
        std::vector<std::string> texts;
        for (uint32_t c = 1; c <= 8; ++c)
            texts.push_back(form->Grid()->GetCellValue(static_cast<uint32_t>(row), c));
        return texts;
    }
    // Double-clicks a body cell with the mouse.
    void DoubleClick(int row, int col) {
        frame_.resize(form->size());
        frame_.show();
        Settle(100);
        CKXGrid* grid = form->Grid();
        const auto rect = grid->cellRect(row + grid->GetHeaderRows(), col + 1);
        kxtest::MouseDoubleClick(
            grid->viewport(), QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
        Settle(200);
    }

    Scr3012Form* form = nullptr;
};

TEST_F(ProductTermsTest, ChainsAccountProductsAndMarginsAndShowsEveryProduct) {
    LoginInfoManager()->GetAccountInfo()->marginGroupId = "";
    OpenAndWait();
    EXPECT_EQ(1u, Count("account/GetAccountInfo"));
    EXPECT_EQ(2u, Count("util/GetAllProductList"));  // the master data's, then the screen's
    const std::vector<QJsonObject> margins = Bodies(kMarginPath);
    ASSERT_EQ(1u, margins.size());
    EXPECT_EQ(FrontDate(), margins[0]["searchYmdDate"].toString().toStdString());
    // The account's margin group reaches the shared account record.
    EXPECT_EQ("MARGIN25", LoginInfoManager()->GetAccountInfo()->marginGroupId);

    EXPECT_EQ(17, form->Grid()->GetDataCount(1));  // 20 products less INR, KRW and CNY/JPY
    for (const char* hidden : {"INR/JPY", "KRW/JPY", "CNY/JPY"})
        EXPECT_EQ(-1, RowOf(hidden)) << hidden;
    const int usd = RowOf("USD/JPY");
    ASSERT_GE(usd, 0);
    const std::vector<std::string> texts = RowTexts(usd);
    EXPECT_EQ("米ドル/円", texts[1]);
    EXPECT_EQ("10,000 USD", texts[2]);
    EXPECT_EQ("0.001 JPY", texts[3]);
    EXPECT_FALSE(texts[4].empty());
    EXPECT_NE("-", texts[4]);
    EXPECT_FALSE(texts[5].empty());
    EXPECT_EQ("100", texts[6]);
    EXPECT_EQ("10.000 JPY", texts[7]);
}

// Guards the order limit that divided by the trade unit whatever it was: a zero or missing unit
// has no limit in trading units and shows "-" in the unit and limit columns.
TEST_F(ProductTermsTest, FormatsUnitsAndNeverDividesByAMissingTradeUnit) {
    Script(R"js({"replies":{"util/GetAllProductList":[{"body":{"allProductList":[
        {"currencyPair":"USD/JPY","productName":"米ドル/円","tradeRuleTradeUnit":"10000",
         "tickPrice":"0.001","tradeRuleOrderMaxQuantity":"5000000","tradeRulePriceLimit":"10"},
        {"currencyPair":"EUR/JPY","productName":"","tradeRuleTradeUnit":"0",
         "tickPrice":"0.001","tradeRuleOrderMaxQuantity":"5000000","tradeRulePriceLimit":"0"},
        {"currencyPair":"GBP/JPY","productName":"英ポンド/円",
         "tickPrice":"0.001","tradeRuleOrderMaxQuantity":"5000000","tradeRulePriceLimit":"5"},
        {"currencyPair":"CNY/JPY","productName":"人民元/円","tradeRuleTradeUnit":"10000",
         "tickPrice":"0.001","tradeRuleOrderMaxQuantity":"5000000","tradeRulePriceLimit":"1"}]}}],
      "market/GetFxEMarginProductMasterList":[{"body":{
        "marginGroupList":[{"marginGroupId":"MARGIN25"}],
        "marginProductMasterList":[{"currencyPair":"USD/JPY","requiredMarginAmount(MARGIN25)":"60048",
                                    "exRequiredMarginAmount":"60048"}]}}]}})js");
    OpenAndWait();
    ASSERT_EQ(3, form->Grid()->GetDataCount(1));
    struct Case {
        const char* pair;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"USD/JPY",
         {"USD/JPY", "米ドル/円", "10,000 USD", "0.001 JPY", "60048", "60048", "500",
          "10.000 JPY"}},
        // A zero unit: no units, no limit; an empty name and a zero price limit show "-".
        {"EUR/JPY", {"EUR/JPY", "-", "-", "0.001 JPY", "", "", "-", "-"}},
        // A missing unit reads "-": no units, no limit; no margin data leaves its cells empty.
        {"GBP/JPY", {"GBP/JPY", "英ポンド/円", "-", "0.001 JPY", "", "", "-", "5.000 JPY"}},
    };
    for (const Case& c : cases) {
        const int row = RowOf(c.pair);
        ASSERT_GE(row, 0) << c.pair;
        EXPECT_EQ(c.texts, RowTexts(row)) << c.pair;
    }
}

TEST_F(ProductTermsTest, AFailedStepEndsTheChainWithItsText) {
    Script(R"({"replies":{"util/GetAllProductList":[{"status":"NG","errors":[
        {"errorLevelType":"2","errorCode":"XX-0000001","errorMessage":"商品一覧がありません"}]}]}})");
    form = Open<Scr3012Form>();
    ASSERT_TRUE(WaitForRequests("util/GetAllProductList", 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !Boxes().empty(); }, 15000));
    Settle(200);
    EXPECT_EQ(0u, Count(kMarginPath));
    EXPECT_EQ(std::vector<std::string>{"商品一覧がありません"}, Boxes());
}

TEST_F(ProductTermsTest, DoubleClickingAPairHandsItToTheOrderScreen) {
    LoginInfoManager()->SetCurrencyDblClickOrderScreen(true, 2001);
    OpenAndWait();
    const int usd = RowOf("USD/JPY");
    ASSERT_GE(usd, 0);
    DoubleClick(usd, 3);  // the trade unit: nothing
    EXPECT_TRUE(opened_.empty());
    DoubleClick(usd, Scr3012Form::kPairColumn);
    ASSERT_EQ(1u, opened_.size());
    EXPECT_EQ("2001", opened_[0].screenNo);
    EXPECT_EQ("LINK_CURRENCY_INFO", opened_[0].parameter);
    EXPECT_TRUE(opened_[0].currencyItem);
    EXPECT_EQ("USD/JPY", opened_[0].pair);
    // Nothing of the form is left in the link store once the screen was opened.
    void* left = reinterpret_cast<void*>(1);
    DataLinkManager()->GetLinkDataItemPtr("LINK_CURRENCY_INFO", left);
    EXPECT_EQ(nullptr, left);

    LoginInfoManager()->SetCurrencyDblClickOrderScreen(false, 2001);
    DoubleClick(usd, Scr3012Form::kPairColumn);
    EXPECT_EQ(1u, opened_.size());
}

TEST_F(ProductTermsTest, DrawsInBothThemes) {
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        OpenAndWait();
        frame_.resize(form->size());
        frame_.show();
        Settle(200);
        const QImage shot = frame_.grab().toImage();
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/product-terms-theme%2.png").arg(dir).arg(theme));
        // The header band in the theme's header colours, the first row's text in the theme's (the
        // first column holds the flag picture).
        CKXGrid& grid = *form->Grid();
        kxtest::ExpectGridCells(shot, frame_, grid, theme,
                                {{"header band", 0, 1, 103, 102},
                                 {"first row's trade unit", grid.GetHeaderRows(), 4, -1, 127}});
        Close();
        frame_.hide();
    }
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
