// The order forms' helpers on real controls: captions and tabs, the product combo box, spin
// steps written to the edit, quantity buttons, the screen-choice combo box and the expiry
// controls.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdio>
#include <fstream>

#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/ui/MessageBox.h"

namespace {

// Runs the order-form helpers on real Qt controls and checks the texts, enabled states and
// selections they leave behind. SetUp makes the application, adds two visible products and a
// hidden one, and points the application path at a temporary folder, where the screen-choice test
// writes its settings file. The quantity tests put their button values into the shared login info
// manager, from which the helpers read them. TearDown destroys that manager, so one test's values
// do not reach the next.
class OrderFormHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        master.Add("USD/JPY", 3, 10000).productName = "米ドル/円";
        master.Add("EUR/JPY", 3, 10000).productName = "ユーロ/円";
        master.Add("GBP/JPY", 3, 10000, "1", "01");  // hidden by the user
        platform::SetAppPathForTesting(app.path());
    }
    void TearDown() override {
        DestroyLoginInfoManager();
        // Members are destroyed after TearDown, so the path is cleared while the temporary folder
        // object still exists.
        platform::SetAppPathForTesting("");
    }
    kxtest::FakeMasterData master;
    kxtest::TempDir app;
    // The theme tables are not in the test's install folder: their error box is answered here.
    platform::ui::ScriptedMessageBoxRunner boxes;
    // Declared after the runner it is given: members are destroyed in reverse order, so the scope
    // ends first.
    platform::ui::ScopedMessageBoxRunner boxScope{boxes};
};

TEST_F(OrderFormHelpers, FrameCaptionAndTab) {
    CKXTabCtrl tabs;
    CKXMDIChildWnd frame(nullptr);
    frame.SetScreenTabCtrl(&tabs);
    tabs.AddTab(&frame, "[EUR/JPY]新規注文");
    frame.setTitle("[EUR/JPY]新規注文");

    // Everything up to and including "]" gives way to the new pair in brackets, and the rest of
    // the title is kept. The frame's tab gets the same text.
    SetFrameTitie(&frame, "USD/JPY");
    EXPECT_EQ("[USD/JPY]新規注文", frame.title());
    EXPECT_EQ("[USD/JPY]新規注文", tabs.GetTabLabel(0));

    SetFrameTitie(&frame, "XAU/JPY");  // no master record: nothing changes
    EXPECT_EQ("[USD/JPY]新規注文", frame.title());

    frame.setTitle("新規注文");  // no "]": the prefix goes in front of everything
    SetFrameTitie(&frame, "EUR/JPY");
    EXPECT_EQ("[EUR/JPY]新規注文", frame.title());

    // This prefix comes with its own brackets and is used as it stands, without being a product
    // code.
    SetMainTabLabel(&frame, "[ラベル]", 1);
    EXPECT_EQ("[ラベル]新規注文", frame.title());
    EXPECT_EQ("[ラベル]新規注文", tabs.GetTabLabel(0));

    frame.SetDesktopMode(true);  // a desktop screen has no tab to touch
    SetFrameTitie(&frame, "USD/JPY");
    EXPECT_EQ("[USD/JPY]新規注文", frame.title());
    EXPECT_EQ("[ラベル]新規注文", tabs.GetTabLabel(0));

    CKXFormView view;  // a form view is left alone, as is a null window
    view.setWindowTitle("form");
    SetFrameTitie(&view, "USD/JPY");
    SetFrameTitie(nullptr, "USD/JPY");
    EXPECT_EQ("form", view.windowTitle().toStdString());
}

TEST_F(OrderFormHelpers, ProductComboFillAndSelect) {
    CKXFormView view;
    QComboBox combo;
    combo.addItem("old");
    InitCodeCombo(&view, &combo, false, true);
    EXPECT_EQ(&combo, view.GetCurrencyCombo());
    // The blank first row and the two visible products: GBP/JPY is left out and "old" is gone.
    ASSERT_EQ(3, combo.count());
    EXPECT_EQ("", combo.itemText(0).toStdString());
    EXPECT_FALSE(combo.itemData(0).isValid());
    EXPECT_EQ("USD/JPY", combo.itemText(1).toStdString());
    EXPECT_EQ("EUR/JPY", combo.itemData(2).toString().toStdString());

    // The third argument adds the product name to the row text only. The item data stays the bare
    // code, and EUR/JPY is still found by it below.
    InitCodeCombo(nullptr, &combo, true, false);
    ASSERT_EQ(2, combo.count());
    EXPECT_EQ("USD/JPY(米ドル/円)", combo.itemText(0).toStdString());
    EXPECT_EQ("USD/JPY", combo.itemData(0).toString().toStdString());

    EXPECT_EQ(1, SelCodeCombo(&combo, "EUR/JPY"));
    EXPECT_EQ(1, combo.currentIndex());
    // A code that is not in the list, or an empty one, gives -1 and leaves row 1 selected.
    EXPECT_EQ(-1, SelCodeCombo(&combo, "GBP/JPY"));
    EXPECT_EQ(-1, SelCodeCombo(&combo, ""));
    EXPECT_EQ(1, combo.currentIndex());
    EXPECT_EQ(-1, SelCodeCombo(nullptr, "USD/JPY"));
}

TEST_F(OrderFormHelpers, SpinStepsOnTheBuddyEdit) {
    master.Add("TRY/JPY", 3, 10000).tickPriceValue = 0.005;
    QLineEdit price("101.250");
    // One tick up: 101.250 + 0.005 = 101.255, written with the product's three decimals.
    EXPECT_EQ("101.255", GetSpinPriceValue("TRY/JPY", &price, 1));
    EXPECT_EQ("101.250", price.text().toStdString());  // the caller shows the result
    price.setText("99.9");
    price.setMaxLength(4);
    // XAU/JPY has no master record, so the step comes from the text's own last decimal, 0.1. The
    // result, "100.0", has five characters against a limit of four, and the old text is returned.
    EXPECT_EQ("99.9", GetSpinPriceValue("XAU/JPY", &price, 1));
    QComboBox notAnEdit;
    EXPECT_EQ("", GetSpinPriceValue("TRY/JPY", &notAnEdit, 1));
    EXPECT_EQ("", GetSpinPriceValue("TRY/JPY", nullptr, 1));

    // A reference, so the assignments below change the manager's own settings.
    COrderQtyButtonInfo& buttons = *LoginInfoManager()->GetOrderQtyButtonInfo();
    buttons.plusButtonValues = {10};
    buttons.multiplyButtonValues = {10};
    QLineEdit qty("95");
    // After the edit come the direction, the mode (0 adds, 1 multiplies) and the button's index.
    // Unlike the price helper, this one also writes its result to the edit.
    EXPECT_EQ("105", GetSpinQtyValue(&qty, 1, 0, 0));
    EXPECT_EQ("105", qty.text().toStdString());
    qty.setText("20000");
    // 20000 x 10 = 200000 is cut to the largest quantity, 99999.
    EXPECT_EQ("99999", GetSpinQtyValue(&qty, 1, 1, 0));
    qty.setText("7");
    // Stepping down in mode 1 divides: 7 / 10 falls below the smallest quantity, so the result is
    // 1.
    EXPECT_EQ("1", GetSpinQtyValue(&qty, -1, 1, 0));
    qty.setText("42");
    EXPECT_EQ("42", GetSpinQtyValue(&qty, 1, 0, 3));  // no fourth button value
    EXPECT_EQ("", GetSpinQtyValue(nullptr, 1, 0, 0));
}

TEST_F(OrderFormHelpers, QuantityButtonsFromTheUsersSettings) {
    COrderQtyButtonInfo& info = *LoginInfoManager()->GetOrderQtyButtonInfo();
    info.plusButtonValues = {1, 5, 0, 10};
    info.multiplyButtonValues = {2, 3};
    CKXButton mode;
    CKXButton b[5];
    // The fifth button is not handed over, but texts() shows it, so a write to it would be
    // noticed.
    std::vector<CKXButton*> buttons{&b[0], &b[1], &b[2], &b[3]};
    const auto texts = [&] {
        std::string all;
        for (CKXButton& button : b) {
            // A "-" marks a disabled button, so "[-]" is one that is both blank and disabled.
            all += "[" + button.GetWindowText() + (button.isEnabled() ? "" : "-") + "]";
        }
        return all;
    };

    SetOrderQtyButton(nullptr, 0, &mode, buttons, 4);
    EXPECT_EQ("+", mode.GetWindowText());
    // The third value is 0, which leaves its button blank and disabled.
    EXPECT_EQ("[1][5][-][10][]", texts());

    SetOrderQtyButton(nullptr, -1, &mode, buttons, 4);
    EXPECT_EQ("", mode.GetWindowText());
    EXPECT_EQ("[-][-][-][-][]", texts());

    SetOrderQtyButton(nullptr, 0, &mode, buttons, 2);
    EXPECT_EQ("[1][5][-][-][]", texts());

    // Two factors for four buttons: the others keep their state.
    SetOrderQtyButton(nullptr, 1, &mode, buttons, 4);
    EXPECT_EQ("X", mode.GetWindowText());
    EXPECT_EQ("[2][3][-][-][]", texts());

    // A count beyond the buttons handed over touches only those (the fifth stays as it is);
    // unknown modes and a missing mode button change nothing.
    SetOrderQtyButton(nullptr, 0, &mode, buttons, 9);
    EXPECT_EQ("[1][5][-][10][]", texts());
    SetOrderQtyButton(nullptr, 2, &mode, buttons, 4);
    SetOrderQtyButton(nullptr, -1, nullptr, buttons, 4);
    EXPECT_EQ("+", mode.GetWindowText());
    EXPECT_EQ("[1][5][-][10][]", texts());
    std::vector<CKXButton*> withNull{&b[0], nullptr};
    SetOrderQtyButton(nullptr, -1, &mode, withNull, 2);
    // The null entry is passed over, and only the first button is blanked.
    EXPECT_EQ("[-][5][-][10][]", texts());
}

TEST_F(OrderFormHelpers, ScreenChoiceCombo) {
    ASSERT_EQ(0, ::mkdir(app.file("Data").c_str(), 0700));
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the combo box is filled.
    std::ofstream(app.file("Data/OrderScreen.ini"))
        << "[ORDERSCREEN_2]\nCOUNT=3\n0=A:2001\n1=B\n2=C:2002\n";
    QComboBox combo;
    combo.addItem("old");
    SetOrderScreenCombo(&combo, "ORDERSCREEN_2", 2002);
    // Entry 1, "B", has no value after a colon and gets no row. C therefore moves up to row 1, and
    // row numbers need not match the file's keys.
    ASSERT_EQ(2, combo.count());
    EXPECT_EQ("A", combo.itemText(0).toStdString());
    EXPECT_EQ(2001, combo.itemData(0).toInt());
    EXPECT_EQ("C", combo.itemText(1).toStdString());
    EXPECT_EQ(2002, combo.itemData(1).toInt());
    // The last argument, 2002, is matched against the rows' values and selects C.
    EXPECT_EQ(1, combo.currentIndex());

    // A section that is not in the file still clears the old rows.
    SetOrderScreenCombo(&combo, "NONE", 0);
    EXPECT_EQ(0, combo.count());

    // The file as it is at each fill: rewritten in place, then replaced by another file.
    std::ofstream(app.file("Data/OrderScreen.ini")) << "[ORDERSCREEN_2]\nCOUNT=1\n0=D:2003\n";
    SetOrderScreenCombo(&combo, "ORDERSCREEN_2", 2003);
    ASSERT_EQ(1, combo.count());
    EXPECT_EQ("D", combo.itemText(0).toStdString());
    std::ofstream(app.file("Data/OrderScreen.ini.new")) << "[ORDERSCREEN_2]\nCOUNT=1\n0=E:2004\n";
    // The rename puts a different file under the same path. A reader that kept the earlier one
    // open would still see D.
    ASSERT_EQ(0, std::rename(app.file("Data/OrderScreen.ini.new").c_str(),
                             app.file("Data/OrderScreen.ini").c_str()));
    SetOrderScreenCombo(&combo, "ORDERSCREEN_2", 2004);
    ASSERT_EQ(1, combo.count());
    EXPECT_EQ("E", combo.itemText(0).toStdString());
}

TEST_F(OrderFormHelpers, ExpiryControlsAndDates) {
    QWidget box;
    // Radio buttons with the same parent exclude each other, so checking t2 further down also
    // unchecks t4.
    QRadioButton t1(&box), t2(&box), t3(&box), t4(&box);
    QDateEdit date;
    QLineEdit time;
    t4.setChecked(true);
    SetEnableYukoDateTime(t1, t2, t3, t4, date, time);
    EXPECT_TRUE(date.isEnabled());
    EXPECT_TRUE(time.isEnabled());
    t4.setEnabled(false);  // checked but disabled
    // The date and time need t4 both checked and enabled; either condition alone leaves them
    // disabled.
    SetEnableYukoDateTime(t1, t2, t3, t4, date, time);
    EXPECT_FALSE(date.isEnabled());
    EXPECT_FALSE(time.isEnabled());
    t4.setEnabled(true);
    t2.setChecked(true);
    SetEnableYukoDateTime(t1, t2, t3, t4, date, time);
    EXPECT_FALSE(date.isEnabled());
    EXPECT_FALSE(time.isEnabled());

    date.setDate(QDate(2024, 1, 5));
    // Month and day are padded to two digits: 1 and 5 become "01" and "05".
    EXPECT_EQ("20240105", GetDateCode(date));
    SetDefaultDate(date);  // no master data yet: today
    EXPECT_EQ(QDate::currentDate(), date.date());
}

}  // namespace
