// Not checks: draws the order entry screen's single and If-Done tabs in both themes for a person
// to look at (--gtest_also_run_disabled_tests; KX_RENDER_DIR names the folder of the pictures).
#include <QString>
#include <cstdlib>

#include "CIFDoneOrderDlg.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "OrderEntryFixture.h"

namespace ordertest {
namespace {

// Fills the screen's tabs, lets messages run for a moment and saves a grab of the frame as a PNG,
// asserting little beyond the output folder being named and the prices having arrived. Each theme
// pass opens the screen twice: once to fill the single and then the If-Done tab, and once with a
// rate handed over through the data link manager before opening. A screen has to be closed before
// the next is opened, because OpenScreen replaces the form pointer.
TEST_F(OrderEntryTest, DISABLED_SingleAndIfDoneTabsInBothThemes) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    ASSERT_NE(dir, nullptr);
    for (int theme : {0, 1}) {
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        OpenScreen();
        frame_.show();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return !form_->Bid().empty(); }, 10000));
        form_->ChangeTheme(theme);
        COneOrderDlg& single = Single();
        COneOrderDlg::Click(single.SideButtons()[0]);
        COneOrderDlg::Click(single.NewSettleButtons()[0]);
        COneOrderDlg::Click(single.ConditionButtons()[2]);
        COneOrderDlg::Click(single.TrailButtons()[0]);
        single.TriggerEdit()->SetWindowText(form_->Ask());
        single.QuantityEdit()->SetWindowText("3");
        single.OnConfirmClicked();  // the trail width and expiry are missing: marked
        // Never true, so messages run for the whole 200 ms and pending repaints are done before
        // the grab.
        kxtest::PumpUntil([] { return false; }, 200);
        frame_.grab().save(QString("%1/order-single-theme%2.png").arg(dir).arg(theme));

        form_->OnScreenTabChange(Scr2001Form::kTabIfDone);
        auto& ifd = *static_cast<CIFDoneOrderDlg*>(form_->Form(Scr2001Form::kTabIfDone));
        CIFDoneOrderDlg::Click(ifd.SideButtons(0)[1]);
        CIFDoneOrderDlg::Click(ifd.ConditionButtons(0)[0]);
        CIFDoneOrderDlg::Click(ifd.ConditionButtons(1)[2]);
        ifd.PriceEdit(0)->SetWindowText(form_->Bid());
        ifd.QuantityEdit()->SetWindowText("1");
        kxtest::PumpUntil([] { return false; }, 200);
        frame_.grab().save(QString("%1/order-ifdone-theme%2.png").arg(dir).arg(theme));
        CloseScreen();

        // Opened from a rate board panel: a rate handed over.
        CLinkCurrencyInfo rate;
        rate.firstText = "USD/JPY";
        rate.secondText = "3";
        rate.thirdText = "150.000";
        // Hands over a pointer to the local rate, which therefore stays in scope until the screen
        // opened below is closed again.
        DataLinkManager()->SetLinkDataItemPtr(0, "LINK_CURRENCY_INFO", &rate, 1, 0);
        OpenScreen();
        form_->ChangeTheme(theme);
        kxtest::PumpUntil([] { return false; }, 200);
        frame_.grab().save(QString("%1/order-single-handed-theme%2.png").arg(dir).arg(theme));
        CloseScreen();
        boxes_.shown();
    }
}

}  // namespace
}  // namespace ordertest

#include "KXCommonLib/theme/FontManager.h"

namespace ordertest {
namespace {

TEST_F(OrderEntryTest, DISABLED_SingleTabAtALargerFont) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    ASSERT_NE(dir, nullptr);
    OpenScreen();
    frame_.resize(900, 700);
    frame_.show();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !form_->Bid().empty(); }, 10000));
    // The manager is switched first and the open form is then told to apply the same entry.
    FontManager()->ChangeFont(0);
    form_->ChangeFont(0, false);
    kxtest::PumpUntil([] { return false; }, 200);
    frame_.grab().save(QString("%1/order-single-font0.png").arg(dir));
    // The manager outlasts the test, so entry 2 is selected for whatever runs next.
    FontManager()->ChangeFont(2);
}

}  // namespace
}  // namespace ordertest
