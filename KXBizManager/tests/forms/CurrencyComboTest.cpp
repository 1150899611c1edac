// Product combo boxes filled from the product lists, and the first tradable choice.

#include <gtest/gtest.h>

#include <QComboBox>

#include "KXBizManager/master/CurrencyPairUtil.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/TestApp.h"

namespace {

// Fills combo boxes from the fake master's products and checks the rows, their item data and the
// selection. A row's text is for the user, while the code is taken from its item data, which the
// optional first row lacks. The second test repeats the fill with no products, where at most that
// first row is left.
TEST(CurrencyCombo, UserListWithFirstItemAndDefaultTradable) {
    kxtest::TestApp();
    kxtest::FakeMasterData master;
    master.Add("INR/JPY", 3, 10000, "0");  // shown, not tradable
    master.Add("USD/JPY", 3, 10000);
    CKXFormView view;
    QComboBox combo;
    CurrencyPairUtil::InitCodeCombo(&view, &combo, false, true, kComboUserProducts, "全通貨");
    EXPECT_EQ(&combo, view.GetCurrencyCombo());
    ASSERT_EQ(3, combo.count());
    EXPECT_EQ("全通貨", combo.itemText(0).toStdString());
    EXPECT_FALSE(combo.itemData(0).isValid());
    EXPECT_EQ("INR/JPY", combo.itemText(1).toStdString());
    EXPECT_EQ("USD/JPY", combo.itemData(2).toString().toStdString());

    combo.setCurrentIndex(0);
    // Row 0 has no code and row 1 is INR/JPY, not tradable, so the search passes both, selects row
    // 2 and returns its code.
    EXPECT_EQ("USD/JPY", CurrencyPairUtil::SelDefaultTradableCodeCombo(&combo));
    EXPECT_EQ(2, combo.currentIndex());
    EXPECT_EQ(1, CurrencyPairUtil::SelCodeCombo(&combo, "INR/JPY"));
    EXPECT_EQ("", CurrencyPairUtil::SelDefaultTradableCodeCombo(nullptr));
}

TEST(CurrencyCombo, EmptyListKeepsTheFirstItemAndSelection) {
    kxtest::TestApp();
    kxtest::FakeMasterData master;
    QComboBox combo;
    combo.addItem("old", QString("USD/JPY"));
    CurrencyPairUtil::InitCodeCombo(nullptr, &combo, false, true, kComboUserProducts, "-");
    ASSERT_EQ(1, combo.count());
    EXPECT_FALSE(combo.itemData(0).isValid());
    combo.setCurrentIndex(0);
    // With no tradable row to find, the result is empty and the selection stays where it was.
    EXPECT_EQ("", CurrencyPairUtil::SelDefaultTradableCodeCombo(&combo));
    EXPECT_EQ(0, combo.currentIndex());
    // No master data manager yet: the all and tradable lists are empty.
    CurrencyPairUtil::InitCodeCombo(nullptr, &combo, false, false, kComboAllProducts, "");
    EXPECT_EQ(0, combo.count());
    // No expectation follows: the call only has to return when the combo box is null.
    CurrencyPairUtil::InitCodeCombo(nullptr, nullptr, false, true, kComboTradeProducts, "");
}

}  // namespace
