// The order entry screen with confirmations and receipts on, against the simulated broker, its
// dialog screens run from the built libraries as the frame runs them: each page's confirmation
// shows the order it will send, "戻る" sends nothing and "注文" sends it; the accepted order opens
// its receipt, whose list button brings that list forward through the screen and whose "閉じる"
// brings nothing.
#include <QImage>
#include <QJsonArray>
#include <functional>
#include <string>
#include <vector>

#include "CIFDOCOOrderDlg.h"
#include "CIFDoneOrderDlg.h"
#include "COCOOrderDlg.h"
#include "CStreamingOrderDlg.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "OrderEntryFixture.h"
#include "kxtest/DialogScreens.h"
#include "kxtest/LayoutChecks.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/WindowOps.h"

namespace ordertest {
namespace {

constexpr int32_t kOkButton = 12031;
// The dialogs share these ids with different meanings. On a confirmation 12031 is "注文" and 12032
// is "戻る"; on a receipt 12031 is "閉じる", while 12032 and 12033 lead to lists.
constexpr int32_t kSecondButton = 12032;
constexpr int32_t kThirdButton = 12033;

// True when most of the button's picture is not black: a button whose theme picture is missing
// draws black behind its caption.
bool DrawnWithItsPicture(QWidget& button) {
    // Grabs the button as it is drawn now, caption included, so dark caption pixels count as black
    // too. A grey value below 16 of 255 counts as black.
    const QImage shot = button.grab().toImage();
    int black = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            black += qGray(shot.pixel(x, y)) < 16 ? 1 : 0;
    }
    // Exactly half black already fails: in a 100 by 30 button 1499 black pixels pass and 1500 do
    // not. An empty picture gives 0 < 0 and fails as well.
    return black * 2 < shot.width() * shot.height();
}

class OrderEntryDialogsTest : public OrderEntryTest {
protected:
    // Runs the base set-up first because that switches confirmations off; turning them on any
    // earlier would be undone.
    void SetUp() override {
        OrderEntryTest::SetUp();
        // A failed ASSERT in the base set-up returns only from that function, so the failure has
        // to be looked up here before going on with a half-built session.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(kxtest::UseBuiltScreens(app_.path()));
        LoginInfoManager()->SetOrderConfirmNotUse(false);
        LoginInfoManager()->SetOrderAcceptNotUse(false);
    }
    // Puts the screen in dialogs_ instead of the fixture's own frame_, so that the dialogs it asks
    // for are really run. The frame must be shown, since Press refuses a button that is not
    // visible, and the prices must have arrived before a test reads Bid or Ask.
    void Open(int32_t tab) {
        OpenScreen(tab, &dialogs_);
        dialogs_.show();
        ASSERT_TRUE(WaitForPrices());
    }
    // Clicks the middle of the button through mouse input. A failed check returns from Press only;
    // the caller carries on.
    static void Press(QWidget* button) {
        ASSERT_NE(nullptr, button);
        ASSERT_TRUE(button->isVisible());
        kxtest::MouseClick(button, QPoint(button->width() / 2, button->height() / 2));
    }
    static void Press(CKXDialogWnd& dialog, int32_t id) {
        Press(kxtest::DialogControl<QWidget>(dialog, id));
    }
    // Every text of the dialog's table (the first grid found), joined by "|".
    static std::string TableText(CKXDialogWnd& dialog) {
        std::string text;
        // A grid without rows is treated like a missing one, so 8022 is read only when 8021 yields
        // nothing. The first grid with rows ends the search.
        for (int32_t id : {8021, 8022}) {
            auto* grid = kxtest::DialogControl<CKXGrid>(dialog, id);
            if (!grid || grid->GetGridTableInfo().nRows == 0)
                continue;
            const tagGridTableInfo& table = grid->GetGridTableInfo();
            for (uint32_t r = 0; r < table.nRows; ++r) {
                // Each cell is followed by "|", the last of a row too, so cells "買" and "2枚" give
                // "買|2枚|" and row ends look like any other cell end.
                for (uint32_t c = 0; c < table.nCols; ++c)
                    text += std::string(table.ppCells[r][c].szText.view()) + "|";
            }
            break;
        }
        return text;
    }
    // The screen numbers carried by the activation messages the main window received, in order of
    // arrival and with repeats kept.
    std::vector<std::string> ActivatedScreens() const {
        std::vector<std::string> screens;
        for (const auto& [message, screen] : mainMessages_)
            screens.push_back(screen);
        return screens;
    }

    // One page's round: the confirmation answered "戻る" (nothing sent), then "注文" (the order
    // sent), and its receipt answered with the button given. shows: texts the confirmation's
    // table holds.
    void Round(const char* confirm, const char* receipt, const char* path,
               const std::vector<std::string>& shows, CKXButton* confirmButton,
               int32_t receiptButton, const char* receiptCaption) {
        // Counts are compared with this starting value, so a round does not depend on earlier
        // requests to the same path.
        const size_t before = Count(path);
        bool looked = false;
        // The handlers capture locals of Round by reference, so they have to run before Round
        // returns. The looked flag shows that this one ran at all; without it the checks inside
        // could be skipped unnoticed.
        dialogs_.Then([&](CKXDialogWnd& dialog) {
            looked = true;
            const std::string table = TableText(dialog);
            for (const std::string& text : shows)
                EXPECT_NE(std::string::npos, table.find(text)) << text << " in " << table;
            Press(dialog, kSecondButton);
        });
        Press(confirmButton);
        ASSERT_TRUE(looked);
        // The condition is never true, so messages are pumped for the full 300 ms. A request sent
        // after "戻る" gets time to reach the broker; counting at once could miss it.
        kxtest::PumpUntil([] { return false; }, 300);
        EXPECT_EQ(before, Count(path)) << "戻る sends nothing";

        std::string caption;
        dialogs_.Then([&](CKXDialogWnd& dialog) { Press(dialog, kOkButton); });
        dialogs_.Then([&](CKXDialogWnd& dialog) {
            auto* button = kxtest::DialogControl<CKXButton>(dialog, receiptButton);
            ASSERT_NE(nullptr, button);
            // The caption is read before the press, while the receipt is still open, and compared
            // at the end of the round.
            caption = button->GetWindowText();
            Press(button);
        });
        // Taken after the cancelled confirmation, which is in the list as well. In a test's first
        // round opened is 1, the wait ends at 3 entries, and the slice from index 1 holds just the
        // confirmation and the receipt.
        const size_t opened = dialogs_.Opened().size();
        Press(confirmButton);
        ASSERT_TRUE(WaitForRequests(path, before + 1));
        ASSERT_TRUE(
            kxtest::PumpUntil([&] { return dialogs_.Opened().size() == opened + 2; }, 15000));
        EXPECT_EQ(
            (std::vector<std::string>{confirm, receipt}),
            std::vector<std::string>(dialogs_.Opened().begin() + opened, dialogs_.Opened().end()));
        EXPECT_EQ(receiptCaption, caption);
        // Counted again after the receipt was answered: its button must not have sent a second
        // order.
        EXPECT_EQ(before + 1, Count(path));
    }

    // Each page filled as a user fills it for a limit order the broker accepts.
    COneOrderDlg& FillSingle(const std::string& price) {
        COneOrderDlg& f = Single();
        f.ResetForm();
        Click(f.SideButtons()[0]);
        Click(f.NewSettleButtons()[0]);
        Click(f.ConditionButtons()[0]);
        f.PriceEdit()->SetWindowText(price);
        f.QuantityEdit()->SetWindowText("2");
        Click(f.ExpiryButtons()[0]);
        return f;
    }
    // The two legs get different prices so that the confirmation's table can prove both: a bid of
    // 150.000 gives "149.000" for the first leg and "151.000" for the second. The cast is
    // unchecked and relies on the form behind this tab index being of that type.
    CIFDoneOrderDlg& FillIfDone(double bid) {
        auto& f = *static_cast<CIFDoneOrderDlg*>(form_->Form(Scr2001Form::kTabIfDone));
        f.ResetForm();
        Click(f.SideButtons(0)[0]);
        Click(f.ConditionButtons(0)[0]);
        Click(f.ConditionButtons(1)[0]);
        f.PriceEdit(0)->SetWindowText(Fixed(bid - 1.0));
        f.PriceEdit(1)->SetWindowText(Fixed(bid + 1.0));
        f.QuantityEdit()->SetWindowText("1");
        Click(f.ExpiryButtons(0)[0]);
        Click(f.ExpiryButtons(1)[2]);
        return f;
    }
    // Prices lie on both sides of the market: an ask of 150.020 gives "149.020" and "151.020". One
    // quantity and one expiry serve both legs.
    COCOOrderDlg& FillOco(double ask) {
        auto& f = *static_cast<COCOOrderDlg*>(form_->Form(Scr2001Form::kTabOco));
        f.ResetForm();
        Click(f.SideButtons(0)[0]);
        Click(f.NewSettleButtons(1)[0]);
        f.PriceEdit(0)->SetWindowText(Fixed(ask - 1.0));
        f.PriceEdit(1)->SetWindowText(Fixed(ask + 1.0));
        f.QuantityEdit()->SetWindowText("1");
        Click(f.ExpiryButtons()[2]);
        return f;
    }
    // Three distinct prices let each leg be found in the confirmation: an ask of 150.020 gives
    // "149.020" for the If leg, then "151.020" and "148.020" for the OCO pair around that entry
    // price.
    CIFDOCOOrderDlg& FillIfDoneOco(double ask) {
        auto& f = *static_cast<CIFDOCOOrderDlg*>(form_->Form(Scr2001Form::kTabIfDoneOco));
        f.ResetForm();
        Click(f.SideButtons(CIFDOCOOrderDlg::kLegIf)[0]);
        Click(f.IfConditionButtons()[0]);
        f.IfLimitEdit()->SetWindowText(Fixed(ask - 1.0));
        f.Oco1PriceEdit()->SetWindowText(Fixed(ask + 1.0));
        f.Oco2PriceEdit()->SetWindowText(Fixed(ask - 2.0));
        f.QuantityEdit()->SetWindowText("1");
        Click(f.ExpiryButtons(0)[0]);
        Click(f.ExpiryButtons(1)[2]);
        return f;
    }

    // The faults of a shown dialog screen: its form's controls against the form, the form
    // against the dialog.
    static std::vector<std::string> DialogFaults(CKXDialogWnd& dialog) {
        CKXFormView& form = *dialog.GetForm();
        std::vector<std::string> faults = kxtest::LayoutFaults(form, form.rect());
        // geometry() is in the parent's coordinates, so it can be held against the dialog's own
        // rectangle, whereas the controls above are checked against the form's rectangle.
        if (!dialog.rect().contains(form.geometry()))
            faults.push_back("the form leaves the dialog");
        return faults;
    }

    // The open screen lives in this frame. The base TearDown closes the screen before the
    // fixture's members are destroyed, so the frame outlasts it.
    kxtest::DialogScreenFrame dialogs_;
};

TEST_F(OrderEntryDialogsTest, SingleOrderConfirmedThenItsReceiptLeadsToTheOrderList) {
    Open(Scr2001Form::kTabSingle);
    const std::string price = Fixed(std::atof(form_->Bid().c_str()) - 1.0);
    COneOrderDlg& f = Single();
    FillSingle(price);
    Round("2008", "2009", "order/neworder/NewOrderSingle", {"USD/JPY", "買", price, "2枚"},
          f.ConfirmButton(), kSecondButton, "注文一覧へ");
    // One press of the list button is expected to reach the main window as two activation
    // messages, both naming the same screen.
    EXPECT_EQ((std::vector<std::string>{"3003", "3003"}), ActivatedScreens());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(OrderEntryDialogsTest, IfDoneOrderConfirmedThenItsReceiptClosesWithNothingBroughtForward) {
    Open(Scr2001Form::kTabIfDone);
    const double bid = std::atof(form_->Bid().c_str());
    auto& f = FillIfDone(bid);
    Round("2010", "2011", "order/neworder/NewOrderIfd",
          {"－　If注文　－", Fixed(bid - 1.0), Fixed(bid + 1.0)}, f.ConfirmButton(), kOkButton,
          "閉じる");
    EXPECT_TRUE(ActivatedScreens().empty()) << "閉じる answers 1";
}

TEST_F(OrderEntryDialogsTest, OcoOrderConfirmedThenItsReceiptLeadsToThePositionList) {
    Open(Scr2001Form::kTabOco);
    const double ask = std::atof(form_->Ask().c_str());
    auto& f = FillOco(ask);
    Round("2012", "2013", "order/neworder/NewOrderOco",
          {"－　OCO1　－", Fixed(ask - 1.0), Fixed(ask + 1.0)}, f.ConfirmButton(), kThirdButton,
          "建玉一覧へ");
    EXPECT_EQ((std::vector<std::string>{"3004", "3004"}), ActivatedScreens());
}

TEST_F(OrderEntryDialogsTest, IfDoneOcoOrderConfirmedWithItsThreeLegs) {
    Open(Scr2001Form::kTabIfDoneOco);
    const double ask = std::atof(form_->Ask().c_str());
    auto& f = FillIfDoneOco(ask);
    Round("2014", "2015", "order/neworder/NewOrderIfdOco",
          {"－　Done注文　－", Fixed(ask - 1.0), Fixed(ask + 1.0), Fixed(ask - 2.0)},
          f.ConfirmButton(), kSecondButton, "注文一覧へ");
    EXPECT_EQ((std::vector<std::string>{"3003", "3003"}), ActivatedScreens());
}

// Every confirmation and receipt the order pages open, as they open them with the order the user
// filled in, at every font size in both themes: each control inside its form, no sibling
// overlapped, each text fitting its control (kxtest/LayoutChecks.h). With KX_SCREEN_PICTURES set
// the dialogs are kept there as pictures.
TEST_F(OrderEntryDialogsTest, EveryConfirmationAndReceiptFitsAtEveryFontSizeInBothThemes) {
    // Pins the number of font entries. With two themes, four fonts and four tabs the loops below
    // make 32 orders and check 64 dialogs.
    ASSERT_EQ(4, FontManager()->GetCount());
    for (const int theme : {0, 1}) {
        for (int font = 0; font < FontManager()->GetCount(); ++font) {
            const std::string label =
                "_font" + std::to_string(font) + "_theme" + std::to_string(theme);
            SCOPED_TRACE(label);
            ThemeManager()->ChangeThemeImage(theme);
            ThemeManager()->ChangeTheme(theme);
            // Each function gets the bid and the ask, fills its page and returns the button to
            // press. It looks up form_ only when called, so it works on the screen opened just
            // before.
            FontManager()->ChangeFont(font);
            // Each kind of order from a screen opened on its tab, as a trader opens it.
            const std::vector<std::pair<int32_t, std::function<CKXButton*(double, double)>>> pages =
                {
                    {Scr2001Form::kTabSingle,
                     [&](double bid, double) {
                         return FillSingle(Fixed(bid - 1.0)).ConfirmButton();
                     }},
                    {Scr2001Form::kTabIfDone,
                     [&](double bid, double) { return FillIfDone(bid).ConfirmButton(); }},
                    {Scr2001Form::kTabOco,
                     [&](double, double ask) { return FillOco(ask).ConfirmButton(); }},
                    {Scr2001Form::kTabIfDoneOco,
                     [&](double, double ask) { return FillIfDoneOco(ask).ConfirmButton(); }},
                };
            for (const auto& [tab, fill] : pages) {
                // OpenScreen overwrites form_ without deleting the old screen, so that one must be
                // closed first. On the very first pass there is none and this does nothing.
                CloseScreen();
                ASSERT_NO_FATAL_FAILURE(Open(tab));
                // The managers were switched before the screen was made; the form is also told
                // directly, before it is filled and its dialogs open.
                form_->ChangeFont(font, false);
                form_->ChangeTheme(theme);
                CKXButton* confirm =
                    fill(std::atof(form_->Bid().c_str()), std::atof(form_->Ask().c_str()));
                const size_t opened = dialogs_.Opened().size();
                // The same handler is queued twice, for the confirmation and then the receipt.
                // Button 12031 suits both: it sends the order on the first and closes the second.
                for (int shown = 0; shown < 2; ++shown) {
                    dialogs_.Then([&](CKXDialogWnd& dialog) {
                        const std::string name = dialog.params().screenNo + label;
                        SCOPED_TRACE(name);
                        kxtest::KeepPicture(dialog.grab().toImage(), "dialog_" + name);
                        const std::vector<std::string> faults = DialogFaults(dialog);
                        EXPECT_TRUE(faults.empty()) << kxtest::JoinedFaults(faults);
                        for (CKXButton* button :
                             platform::ui::DescendantsOfType<CKXButton>(&dialog)) {
                            if (button->isVisible()) {
                                EXPECT_TRUE(DrawnWithItsPicture(*button))
                                    << button->GetWindowText() << " drawn without its picture";
                            }
                        }
                        // Comes last because the press ends the dialog; the picture and all
                        // measurements need it still open.
                        Press(dialog, kOkButton);
                    });
                }
                Press(confirm);
                ASSERT_TRUE(kxtest::PumpUntil(
                    [&] { return dialogs_.Opened().size() == opened + 2; }, 15000))
                    << "tab " << tab << ::testing::PrintToString(Boxes());
            }
        }
    }
    // The theme and font choices outlast this fixture, so they are set back for the tests that
    // follow.
    ThemeManager()->ChangeThemeImage(0);
    ThemeManager()->ChangeTheme(0);
    FontManager()->ChangeFont(CKXFormView::kDesignFontEntry);
}

// A streaming order has no confirmation: the click sends it, and its receipt "2016" leads to
// the execution history and the position list.
TEST_F(OrderEntryDialogsTest, StreamingOrderReceiptLeadsToTheExecutionHistory) {
    Open(Scr2001Form::kTabStreaming);
    auto& f = *static_cast<CStreamingOrderDlg*>(form_->Form(Scr2001Form::kTabStreaming));
    f.ResetStreamingForm();
    f.ApplyAutoNetting();
    static_cast<CKXRadioButton*>(f.Control(kIdStreamNew))->click();
    f.QuantityEdit()->SetWindowText("1");
    // Waits for the button to be enabled, as a click on a disabled one would send nothing.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return f.BuyButton()->isEnabled(); }, 15000));
    std::vector<std::string> captions;
    dialogs_.Then([&](CKXDialogWnd& dialog) {
        for (int32_t id : {kSecondButton, kThirdButton})
            captions.push_back(kxtest::DialogControl<CKXButton>(dialog, id)->GetWindowText());
        Press(dialog, kSecondButton);
    });
    Press(f.BuyButton());
    ASSERT_TRUE(WaitForRequests("order/neworder/NewOrderStreaming", 1));
    // Exactly one dialog, although confirmations are switched on: the receipt alone was opened.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return dialogs_.Opened().size() == 1; }, 15000));
    EXPECT_EQ((std::vector<std::string>{"2016"}), dialogs_.Opened());
    EXPECT_EQ((std::vector<std::string>{"約定照会へ", "建玉一覧へ"}), captions);
    EXPECT_EQ((std::vector<std::string>{"3006", "3006"}), ActivatedScreens());
}

}  // namespace
}  // namespace ordertest
