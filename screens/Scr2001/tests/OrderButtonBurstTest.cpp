// The order button under a fast double or triple click: the clicks after the first belong to
// the order it sent. They once reached the form after the broker's answer had emptied it, and
// every label turned red with nine "…を入力してください。" lines right after a good order.

#include <gtest/gtest.h>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "OrderEntryFixture.h"
#include "kxtest/DirectClick.h"

namespace {

using namespace ordertest;

// A press and release of the left button in the middle of the widget, as a person clicks.
void ClickWidget(QWidget* widget) {
    ASSERT_NE(nullptr, widget);
    kxtest::SendClick(widget);
}

class OrderButtonBurstTest : public OrderEntryTest {};

TEST_F(OrderButtonBurstTest, ATripleClickSendsOneOrderAndMarksNothing) {
    struct Case {
        const char* name;
        bool receiptsOff;
    };
    for (const Case c : {Case{"with the receipt", false}, Case{"without it", true}}) {
        SCOPED_TRACE(c.name);
        OpenScreen();
        ASSERT_TRUE(WaitForPrices());
        frame_.show();
        LoginInfoManager()->SetOrderAcceptNotUse(c.receiptsOff);
        form_->SetKeepScreenState(1);
        COneOrderDlg& f = Single();
        f.SyncConfirmChecks();
        if (!f.SkipConfirmCheck()->GetCheck())
            ClickWidget(f.SkipConfirmCheck());
        ASSERT_TRUE(f.SkipConfirmCheck()->GetCheck());
        COneOrderDlg::Click(f.SideButtons()[0]);
        COneOrderDlg::Click(f.NewSettleButtons()[0]);
        COneOrderDlg::Click(f.ConditionButtons()[1]);  // market
        f.QuantityEdit()->SetWindowText("1");
        const std::size_t sentBefore = Count("order/neworder/NewOrderSingle");
        const std::size_t boxesBefore = Boxes().size();

        // The first click sends; the broker's answer resets the form as the next two clicks
        // come in.
        ClickWidget(f.ConfirmButton());
        ASSERT_TRUE(WaitForRequests("order/neworder/NewOrderSingle", sentBefore + 1));
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return f.ConfirmButton()->isEnabled() && f.QuantityEdit()->text().isEmpty(); },
            10000));
        ClickWidget(f.ConfirmButton());
        ClickWidget(f.ConfirmButton());
        kxtest::PumpUntil([] { return false; }, 300);

        EXPECT_EQ(sentBefore + 1, Count("order/neworder/NewOrderSingle"));
        EXPECT_EQ(boxesBefore, Boxes().size()) << Boxes().back();
        EXPECT_EQ("", f.LastCheckText());
        for (int32_t row = 0; row < 7; ++row)
            EXPECT_FALSE(f.LabelGrid()->IsMarked(row, 0)) << row;
        CloseScreen();
    }
    LoginInfoManager()->SetOrderAcceptNotUse(false);
}

}  // namespace
