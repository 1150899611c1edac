/*
 * Checks how the product master turns a gateway product list into currency records that the rest
 * of the client looks up by pair, product id or name. Entries made by the helpers go in through
 * AddProductList. The tradable list and the user's own selection are built from those records, so
 * the products have to be loaded before MakeProductTradeList, LoadUserCurrency or the setters are
 * called. Expected lists are compared as one comma-joined text, which checks both membership and
 * order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "KXBizManager/master/ProductMaster.h"
#include "kxtest/TempDir.h"

namespace {

// The defaults make one order limit easy to follow: an upper amount of 1000000 with a trade unit
// of 10000 comes to 100 lots.
ProductListEntry Product(const std::string& pair, const std::string& tick = "0.001",
                         const std::string& tradable = "1") {
    return {"FX" + pair, pair, pair + " name", "10000", tick, "1000000", "10.000", tradable};
}

std::vector<ProductListEntry> Products(const std::vector<std::string>& pairs) {
    std::vector<ProductListEntry> entries;
    for (const std::string& pair : pairs)
        entries.push_back(Product(pair));
    return entries;
}

// Joins the pairs in list order, so a record that is missing, doubled or misplaced changes the
// text.
std::string Pairs(const MasterInfoList& list) {
    std::string text;
    for (const tagMASTER_INFO* info : list)
        text += (text.empty() ? "" : ",") + info->currencyPair;
    return text;
}

// INR, KRW and CNY pairs are dropped when the list is added, so neither lookup finds them. MXN/JPY
// is placed right after TRY/JPY, and goes last when TRY/JPY is absent, as in the third case.
TEST(ProductMaster, OrderAndLeftOutPairs) {
    struct Case {
        std::vector<std::string> reply;
        const char* expected;
    } const cases[] = {
        {{"USD/JPY", "INR/JPY", "TRY/JPY", "MXN/JPY", "EUR/JPY"},
         "USD/JPY,TRY/JPY,MXN/JPY,EUR/JPY"},
        {{"MXN/JPY", "USD/JPY", "KRW/JPY", "TRY/JPY"}, "USD/JPY,TRY/JPY,MXN/JPY"},
        {{"MXN/JPY", "USD/JPY", "CNY/JPY", "EUR/JPY"}, "USD/JPY,EUR/JPY,MXN/JPY"},
    };
    for (const Case& c : cases) {
        ProductMaster master;
        master.AddProductList(Products(c.reply));
        EXPECT_EQ(Pairs(master.AllCurrencyInfo()), c.expected);
        EXPECT_EQ(master.FindCurrencyInfo("INR/JPY"), nullptr);
        EXPECT_EQ(master.FindProductInfo("FXKRW/JPY"), nullptr);
        ASSERT_NE(master.FindProductInfo("FXMXN/JPY"), nullptr);
        EXPECT_EQ(master.FindProductInfo("FXMXN/JPY"), master.FindCurrencyInfo("MXN/JPY"));
    }
}

// Combo boxes keep record pointers: a product list received again updates the records where
// they stand instead of appending duplicates.
TEST(ProductMaster, RepeatedReplyUpdatesInPlace) {
    ProductMaster master;
    master.AddProductList(Products({"USD/JPY", "TRY/JPY", "MXN/JPY", "EUR/JPY"}));
    tagMASTER_INFO* usd = master.FindCurrencyInfo("USD/JPY");
    tagMASTER_INFO* mxn = master.FindCurrencyInfo("MXN/JPY");

    // The second reply has another order, lacks TRY/JPY and brings GBP/JPY. Known records keep
    // their places, the absent one stays, and the new one goes to the end.
    std::vector<ProductListEntry> again = Products({"MXN/JPY", "GBP/JPY", "EUR/JPY", "USD/JPY"});
    // Entry 3 is USD/JPY. A tick of 0.01 has two decimals, hence the format %.2f checked below.
    again[3].tickPrice = "0.01";
    again[3].productName = "米ドル/円";
    master.AddProductList(again);

    EXPECT_EQ(Pairs(master.AllCurrencyInfo()), "USD/JPY,TRY/JPY,MXN/JPY,EUR/JPY,GBP/JPY");
    EXPECT_EQ(master.FindCurrencyInfo("USD/JPY"), usd);
    EXPECT_EQ(master.FindCurrencyInfo("MXN/JPY"), mxn);
    EXPECT_EQ(usd->priceDecimals, 2);
    EXPECT_EQ(master.FindByName("米ドル/円"), usd);
    EXPECT_EQ(PriceFormatOf(usd), "%.2f");
}

TEST(ProductMaster, TradeRulesTradableListAndLookups) {
    ProductMaster master;
    // EUR/USD has the tradable flag "0": it stays out of the trade list but can still be looked
    // up.
    std::vector<ProductListEntry> entries{Product("USD/JPY", "0.001"),
                                          Product("EUR/USD", "0.00001", "0"),
                                          Product("ZAR/JPY", "0.01")};
    entries[2].tradeRuleTradeUnit = "0";  // no division by zero: no order can be placed
    master.AddProductList(entries);
    master.MakeProductTradeList();
    EXPECT_EQ(Pairs(master.TradeProductInfo()), "USD/JPY,ZAR/JPY");

    const tagMASTER_INFO* usd = master.FindCurrencyInfo("USD/JPY");
    EXPECT_EQ(usd->maxOrderQty, "100");
    EXPECT_EQ(usd->maxOrderQtyValue, 100);
    EXPECT_EQ(master.FindCurrencyInfo("ZAR/JPY")->maxOrderQtyValue, 0);
    EXPECT_EQ(PriceFormatOf(master.FindCurrencyInfo("EUR/USD")), "%.5f");
    EXPECT_EQ(PriceFormatOf(nullptr), "%.4f");
    EXPECT_EQ(master.FindByName("nothing"), nullptr);

    master.SetSwapPoint("USD/JPY", "230");
    // A pair without a record must be tolerated; the call just has to return.
    master.SetSwapPoint("NOT/KNOWN", "1");
    master.SetMarginAmounts("ZAR/JPY", "4000", "5000");
    EXPECT_EQ(usd->swapPoint, "230");
    EXPECT_EQ(master.FindCurrencyInfo("ZAR/JPY")->exRequiredMarginAmount, "5000");

    master.Clear();
    EXPECT_TRUE(master.AllCurrencyInfo().empty());
    EXPECT_TRUE(master.TradeProductInfo().empty());
    EXPECT_EQ(master.FindCurrencyInfo("USD/JPY"), nullptr);
}

TEST(ProductMaster, UserCurrencyFile) {
    kxtest::TempDir dir;
    struct Case {
        const char* name;
        const char* file;  // null: no file
        const char* expectedPairs;
        const char* expectedShowNums;
    } const cases[] = {
        {"no file", nullptr, "USD/JPY,EUR/JPY,GBP/JPY,AUD/JPY", "1,2,3,4"},
        // An older file (before version 4) is not read: every product is shown in master order.
        {"version 3", "[VERSION_INFO]\nVER=3\n[SHOWFLG]\nUSD/JPY=01\n[SHOWNUM]\n1=GBP/JPY\n",
         "USD/JPY,EUR/JPY,GBP/JPY,AUD/JPY", "1,2,3,4"},
        {"no version", "[SHOWNUM]\n1=GBP/JPY\n", "USD/JPY,EUR/JPY,GBP/JPY,AUD/JPY", "1,2,3,4"},
        // Version 4: SHOWNUM gives the order; a hidden pair, an unknown pair and a shown pair
        // that SHOWNUM does not list stay out; a pair listed twice is shown once.
        {"version 4",
         "[VERSION_INFO]\nVER=4\n[SHOWFLG]\nUSD/JPY=02\nEUR/JPY=01\n[SHOWNUM]\n1=GBP/JPY\n"
         "2=EUR/JPY\n3=XXX/JPY\n4=USD/JPY\n",
         "GBP/JPY,USD/JPY", "1,4"},
        {"version 4 twice", "[VERSION_INFO]\nVER=4\n[SHOWNUM]\n1=AUD/JPY\n2=AUD/JPY\n", "AUD/JPY",
         "1"},
    };
    for (const Case& c : cases) {
        ProductMaster master;
        // The file holds pairs and numbers but no product data, so the records must exist before
        // it is loaded.
        master.AddProductList(Products({"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY"}));
        std::string path = dir.file(std::string(c.name) + ".ini");
        // The stream is a temporary that closes at the end of its statement, so the text is on
        // disk before LoadUserCurrency reads it.
        if (c.file)
            std::ofstream(path) << c.file;
        master.LoadUserCurrency(path);
        EXPECT_EQ(Pairs(master.UserCurrencyInfo()), c.expectedPairs) << c.name;
        std::string nums;
        for (const tagMASTER_INFO* info : master.UserCurrencyInfo())
            nums += (nums.empty() ? "" : ",") + info->showNum;
        // The numbers are the keys of SHOWNUM and are not closed up: with entries 2 and 3 left
        // out, USD/JPY keeps 4.
        EXPECT_EQ(nums, c.expectedShowNums) << c.name;
        if (std::string(c.name) == "version 4") {
            // "01" hides a pair and "02" shows it. AUD/JPY has no SHOWFLG line and still reads
            // "02", so shown is the default.
            EXPECT_EQ(master.FindCurrencyInfo("EUR/JPY")->showFlag, "01");
            EXPECT_EQ(master.FindCurrencyInfo("EUR/JPY")->showNum, "");
            EXPECT_EQ(master.FindCurrencyInfo("AUD/JPY")->showFlag, "02");
        }
    }
}

}  // namespace
