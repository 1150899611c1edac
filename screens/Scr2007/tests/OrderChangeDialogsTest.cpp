// The order change screen with its confirmation 2018 and receipt 2019 run from their built
// libraries, as the framework runs them: the confirmation shows the change and its "変更" sends
// it; the broker accepts it; the receipt's close ends the change screen.
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "OrderChangeFixture.h"
#include "kxtest/DialogScreens.h"
#include "kxtest/WindowInput.h"

namespace changedialogstest {

using changetest::OrderChangeTest;

class OrderChangeDialogsTest : public OrderChangeTest {
protected:
    void SetUp() override {
        OrderChangeTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(kxtest::UseBuiltScreens(app_.path()));
    }
    void TearDown() override {
        if (form_) {
            form_->OnDestroy();
            delete form_;
            form_ = nullptr;
        }
        OrderChangeTest::TearDown();
    }
    kxtest::DialogScreenFrame dialogs_;
};

TEST_F(OrderChangeDialogsTest, ConfirmationSendsTheChangeAndTheReceiptClosesTheScreen) {
    ASSERT_EQ("OK", PlaceSingle({{"buySellType", "3"},
                                 {"orderType", "0"},
                                 {"orderPrice", "149.000"},
                                 {"orderAmount", "10000"}}));
    HandOver(*NewestOrder());
    form_ = new Scr2007Form();
    ASSERT_TRUE(form_->CreateForm(&dialogs_));
    form_->OnInitialUpdate();
    dialogs_.show();
    form_->OnOpenScreenAfter();
    kxtest::PumpUntil([&] { return dialogs_.isVisible(); }, 2000);

    std::string confirmTitle;
    dialogs_.Then([&](CKXDialogWnd& dialog) {
        auto* ok = kxtest::DialogControl<CKXButton>(dialog, 12031);
        ASSERT_NE(nullptr, ok);
        confirmTitle = ok->GetWindowText();
        kxtest::MouseClick(ok, ok->rect().center());
    });
    dialogs_.Then([&](CKXDialogWnd& dialog) {
        auto* close = kxtest::DialogControl<CKXButton>(dialog, 12031);
        ASSERT_NE(nullptr, close);
        kxtest::MouseClick(close, close->rect().center());
    });
    kxtest::MouseClick(&form_->PriceEdit(), form_->PriceEdit().rect().center());
    for (const char c : std::string("148.250"))
        kxtest::KeyClick(&form_->PriceEdit(), c, Qt::NoModifier, QString(QChar(c)));
    kxtest::MouseClick(&form_->ConfirmButton(), form_->ConfirmButton().rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return dialogs_.Opened().size() >= 2; }, 15000))
        << testing::PrintToString(dialogs_.Opened()) << testing::PrintToString(Boxes());
    EXPECT_EQ((std::vector<std::string>{"2018", "2019"}), dialogs_.Opened());
    EXPECT_EQ("変更", confirmTitle);
    ASSERT_EQ(1u, broker_->Requests("order/change/ChangeOrder").size());
    EXPECT_EQ("148.250",
              changetest::Body(broker_->Requests("order/change/ChangeOrder")[0])["orderPrice"]
                  .toString()
                  .toStdString());
}

}  // namespace changedialogstest
