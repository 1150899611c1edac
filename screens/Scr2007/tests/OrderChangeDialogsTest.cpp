// The order change screen with its confirmation 2018 and receipt 2019 run from their built
// libraries, as the framework runs them: the confirmation shows the change and its "変更" sends
// it; the broker accepts it; the receipt's close ends the change screen.
#include <set>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "OrderChangeFixture.h"
#include "kxtest/DialogScreens.h"
#include "kxtest/LayoutChecks.h"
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

    // Opens the change screen in the dialog frame on the newest order, as the list opens it.
    void OpenInDialogFrame() {
        HandOver(*NewestOrder());
        form_ = new Scr2007Form();
        ASSERT_TRUE(form_->CreateForm(&dialogs_));
        form_->OnInitialUpdate();
        dialogs_.show();
        form_->OnOpenScreenAfter();
        kxtest::PumpUntil([&] { return dialogs_.isVisible(); }, 2000);
    }
};

TEST_F(OrderChangeDialogsTest, ConfirmationSendsTheChangeAndTheReceiptClosesTheScreen) {
    ASSERT_EQ("OK", PlaceBuyLimit());
    ASSERT_NO_FATAL_FAILURE(OpenInDialogFrame());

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

// What the change receipt 2019 shows, after a change confirmed in 2018 and after one sent with
// the confirmation switched off: the receipt library's acceptance text and its buttons to the
// order and position lists, the same either way, and no order data (the receipt of a change is
// the order receipt's; the change itself is shown by the confirmation). Its "注文一覧へ" brings
// the order list forward.
TEST_F(OrderChangeDialogsTest, TheReceiptIsTheSameWithAndWithoutTheConfirmation) {
    struct Case {
        const char* name;
        bool confirm;
        std::vector<std::string> opened;
    };
    const std::vector<Case> cases = {{"confirmed", true, {"2018", "2019"}},
                                     {"confirmation off", false, {"2019"}}};
    const std::vector<std::string> receipt = {"注文を受付ました。 ", "閉じる", "注文一覧へ",
                                              "建玉一覧へ"};
    size_t opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginInfoManager()->SetOrderConfirmNotUse(!c.confirm);
        ASSERT_EQ("OK", PlaceBuyLimit());
        ASSERT_NO_FATAL_FAILURE(OpenInDialogFrame());
        if (c.confirm) {
            dialogs_.Then([&](CKXDialogWnd& dialog) {
                auto* change = kxtest::DialogControl<CKXButton>(dialog, 12031);
                ASSERT_NE(nullptr, change);
                kxtest::MouseClick(change, change->rect().center());
            });
        }
        std::vector<std::string> shown;
        bool grids = true;
        dialogs_.Then([&](CKXDialogWnd& dialog) {
            auto* message = kxtest::DialogControl<CKXStatic>(dialog, 12037);
            ASSERT_NE(nullptr, message);
            shown.push_back(message->GetWindowText());
            for (const int32_t id : {12031, 12032, 12033}) {
                auto* button = kxtest::DialogControl<CKXButton>(dialog, id);
                ASSERT_NE(nullptr, button) << id;
                shown.push_back(button->GetWindowText() + (button->isVisible() ? "" : " (hidden)"));
            }
            grids = !dialog.GetForm()->findChildren<CKXGrid*>().empty();
            auto* list = kxtest::DialogControl<CKXButton>(dialog, 12032);
            kxtest::MouseClick(list, list->rect().center());
        });
        activated_.clear();
        kxtest::MouseClick(&form_->PriceEdit(), form_->PriceEdit().rect().center());
        for (const char c : std::string("148.250"))
            kxtest::KeyClick(&form_->PriceEdit(), c, Qt::NoModifier, QString(QChar(c)));
        kxtest::MouseClick(&form_->ConfirmButton(), form_->ConfirmButton().rect().center());
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return dialogs_.Opened().size() >= opened + c.opened.size(); }, 15000))
            << testing::PrintToString(dialogs_.Opened()) << testing::PrintToString(Boxes());
        EXPECT_EQ(c.opened, std::vector<std::string>(dialogs_.Opened().begin() + opened,
                                                     dialogs_.Opened().end()));
        opened = dialogs_.Opened().size();
        EXPECT_EQ(receipt, shown);
        EXPECT_FALSE(grids) << "the receipt shows no order data";
        // The list's button answers at once and again when the receipt has ended.
        EXPECT_EQ(std::set<std::string>{"3003"},
                  std::set<std::string>(activated_.begin(), activated_.end()));
        form_->OnDestroy();
        delete form_;
        form_ = nullptr;
    }
}

// The change confirmation 2018 and the receipt 2019, as a change of the price opens them, at every
// font size in both themes: each control inside its form and the form inside its dialog, no
// sibling overlapped, each text whole (kxtest/LayoutChecks.h). With KX_SCREEN_PICTURES set the
// dialogs are kept there.
TEST_F(OrderChangeDialogsTest, ConfirmationAndReceiptFitAtEveryFontSizeInBothThemes) {
    ASSERT_EQ(4, FontManager()->GetCount());
    size_t opened = 0;
    for (const int theme : {0, 1}) {
        for (int font = 0; font < FontManager()->GetCount(); ++font) {
            const std::string label =
                "_font" + std::to_string(font) + "_theme" + std::to_string(theme);
            SCOPED_TRACE(label);
            ThemeManager()->ChangeThemeImage(theme);
            ThemeManager()->ChangeTheme(theme);
            FontManager()->ChangeFont(font);
            ASSERT_EQ("OK", PlaceSingle({{"buySellType", "3"},
                                         {"orderType", "0"},
                                         {"orderPrice", "149.000"},
                                         {"orderAmount", "10000"}}));
            ASSERT_NO_FATAL_FAILURE(OpenInDialogFrame());
            form_->ChangeFont(font, false);
            form_->ChangeTheme(theme);
            for (int shown = 0; shown < 2; ++shown) {
                dialogs_.Then([&](CKXDialogWnd& dialog) {
                    const std::string name = dialog.params().screenNo + label;
                    SCOPED_TRACE(name);
                    kxtest::KeepPicture(dialog.grab().toImage(), "dialog_" + name);
                    CKXFormView& form = *dialog.GetForm();
                    std::vector<std::string> faults = kxtest::LayoutFaults(form, form.rect());
                    if (!dialog.rect().contains(form.geometry()))
                        faults.push_back("the form leaves the dialog");
                    EXPECT_TRUE(faults.empty()) << kxtest::JoinedFaults(faults);
                    // 変更 in the confirmation, 閉じる in the receipt.
                    auto* first = kxtest::DialogControl<CKXButton>(dialog, 12031);
                    ASSERT_NE(nullptr, first);
                    kxtest::MouseClick(first, first->rect().center());
                });
            }
            kxtest::MouseClick(&form_->PriceEdit(), form_->PriceEdit().rect().center());
            for (const char c : std::string("148.250"))
                kxtest::KeyClick(&form_->PriceEdit(), c, Qt::NoModifier, QString(QChar(c)));
            kxtest::MouseClick(&form_->ConfirmButton(), form_->ConfirmButton().rect().center());
            ASSERT_TRUE(
                kxtest::PumpUntil([&] { return dialogs_.Opened().size() >= opened + 2; }, 15000))
                << testing::PrintToString(dialogs_.Opened()) << testing::PrintToString(Boxes());
            EXPECT_EQ((std::vector<std::string>{"2018", "2019"}),
                      std::vector<std::string>(dialogs_.Opened().begin() + opened,
                                               dialogs_.Opened().end()));
            opened = dialogs_.Opened().size();
            form_->OnDestroy();
            delete form_;
            form_ = nullptr;
        }
    }
    ThemeManager()->ChangeThemeImage(0);
    ThemeManager()->ChangeTheme(0);
    FontManager()->ChangeFont(CKXFormView::kDesignFontEntry);
}

}  // namespace changedialogstest
