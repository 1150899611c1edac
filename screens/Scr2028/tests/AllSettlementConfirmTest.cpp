// The all-settlement confirmation run from its built library as the framework runs a dialog
// screen: its two layouts, what each button answers the opener, and the hand-over item it takes.
// With KX_RENDER_DIR set the dialogs are kept there as pictures in both themes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KXBizManager/records/CPositionData.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "Scr2028Form.h"
#include "kxtest/DialogScreens.h"
#include "kxtest/ScreenOnBroker.h"
#include "kxtest/WindowInput.h"

namespace {

using kxtest::DialogAnswer;

// Hands the link items over through a recording opener, opens the dialog and compares the answers
// that come back. A test passes Open() a callback that inspects the shown dialog and ends it by
// clicking a button.
class AllSettlementConfirmTest : public kxtest::ScreenOnBrokerTest {
protected:
    void SetUp() override {
        kxtest::TestApp();
        platform::SetAppPathForTesting(KX_DIST_DIR);
        ThemeManager();
        ScreenOnBrokerTest::SetUp();
        // A fatal failure in SetUp() makes gtest skip the test body, so no test goes on without
        // the built screens or the opener.
        ASSERT_TRUE(kxtest::UseBuiltScreens(app_.path()));
        ASSERT_TRUE(opener_->CreateIn(&frame_));
        frame_.show();
    }

    // Opens 2028 in the layout; look runs on the shown dialog.
    void Open(const std::string& layout, const std::function<void(CKXDialogWnd&)>& look) {
        // A test calls this twice with the same member, so the block is emptied first. One summary
        // is enough, as the dialog shows nothing of it.
        summaries_.ClearAll();
        summaries_.positionSums.push_back(std::make_unique<CPositionSumData>());
        opener_->SetLinkDataItem("ORDER_CONFIRM_ACCEPT", layout, 1, 0);
        opener_->SetLinkDataItemPtr("LINK_POSITIONSUM_INFO", &summaries_, 1, 0);
        // Without this flag a dialog that never opened would skip the expectations inside look,
        // and the test would pass unnoticed.
        bool looked = false;
        frame_.Then([&](CKXDialogWnd& dialog) {
            looked = true;
            look(dialog);
        });
        opener_->OpenDialog("2028", std::string(), kDialogCentredInWorkArea);
        EXPECT_TRUE(looked);
    }
    static Scr2028Form& Form(CKXDialogWnd& dialog) {
        return *dynamic_cast<Scr2028Form*>(dialog.GetForm());
    }
    // The fatal asserts leave just this helper, not the calling test, and gtest allows them here
    // because the function returns void.
    static void Click(QWidget* button) {
        ASSERT_NE(nullptr, button);
        ASSERT_TRUE(button->isVisible());
        kxtest::MouseClick(button, QPoint(button->width() / 2, button->height() / 2));
    }
    // Does nothing unless KX_RENDER_DIR is set. The name "all-settlement-2028-confirm" gives two
    // files there, ending in "-theme0.png" and "-theme1.png".
    static void Picture(CKXDialogWnd& dialog, const std::string& name) {
        const char* dir = std::getenv("KX_RENDER_DIR");
        if (!dir)
            return;
        for (int theme : {0, 1}) {
            ThemeManager()->ChangeTheme(theme);
            ThemeManager()->ChangeThemeImage(theme);
            dialog.GetForm()->ChangeTheme(theme);
            // The condition is never true, so events are pumped until the limit of 50 is used up
            // and the new theme can be painted before the grab.
            kxtest::PumpUntil([] { return false; }, 50);
            dialog.grab().save(QString::fromStdString(std::string(dir) + "/" + name + "-theme" +
                                                      std::to_string(theme) + ".png"));
        }
        // Theme 0 is put back because the theme manager is shared, and what runs later would
        // otherwise start in theme 1.
        ThemeManager()->ChangeTheme(0);
        ThemeManager()->ChangeThemeImage(0);
        dialog.GetForm()->ChangeTheme(0);
    }

    // Declared before frame_, so it is destroyed after it; the link item carries its address.
    CLinkPositionSumInfo summaries_;
    kxtest::DialogScreenFrame frame_;
    kxtest::RecordingOpener* opener_ = new kxtest::RecordingOpener;  // owned by frame_
};

TEST_F(AllSettlementConfirmTest, TheConfirmationAsksAndItsButtonsAnswerOrderOrBack) {
    for (const bool order : {true, false}) {
        // The opener serves both rounds, so the first round's answers must go before the second is
        // compared.
        opener_->answers.clear();
        Open("1", [&](CKXDialogWnd& dialog) {
            Scr2028Form& form = Form(dialog);
            EXPECT_EQ("1", form.Layout());
            EXPECT_EQ("全決済注文を実行しますか？", form.MessageLabel()->GetWindowText());
            EXPECT_EQ("注文", form.OkButton()->GetWindowText());
            EXPECT_EQ("戻る", form.BackButton()->GetWindowText());
            // The hand-over item was taken while the dialog opened.
            void* left = nullptr;
            DataLinkManager()->GetLinkDataItemPtr("LINK_POSITIONSUM_INFO", left);
            EXPECT_EQ(nullptr, left);
            if (order)
                Picture(dialog, "all-settlement-2028-confirm");
            Click(order ? static_cast<QWidget*>(form.OkButton()) : form.BackButton());
        });
        // One click on the back button is expected to reach the opener as two equal answers of
        // 3006, the order button as a single 1.
        const std::vector<DialogAnswer> expected =
            order ? std::vector<DialogAnswer>{{"2028", 1}}
                  : std::vector<DialogAnswer>{{"2028", 3006}, {"2028", 3006}};
        EXPECT_EQ(expected, opener_->answers);
    }
}

TEST_F(AllSettlementConfirmTest, TheReceiptClosesOrLeadsToTheExecutionHistory) {
    for (const bool close : {true, false}) {
        opener_->answers.clear();
        // "2" serves as an example of a text other than "1", which selects the receipt.
        Open("2", [&](CKXDialogWnd& dialog) {
            Scr2028Form& form = Form(dialog);
            EXPECT_EQ("注文を受付ました。", form.MessageLabel()->GetWindowText());
            EXPECT_EQ("閉じる", form.OkButton()->GetWindowText());
            EXPECT_EQ("約定履歴へ", form.BackButton()->GetWindowText());
            if (close)
                Picture(dialog, "all-settlement-2028-receipt");
            Click(close ? static_cast<QWidget*>(form.OkButton()) : form.BackButton());
        });
        // Same answers as in the confirmation, since the layout changes the captions and not the
        // results.
        const std::vector<DialogAnswer> expected =
            close ? std::vector<DialogAnswer>{{"2028", 1}}
                  : std::vector<DialogAnswer>{{"2028", 3006}, {"2028", 3006}};
        EXPECT_EQ(expected, opener_->answers);
    }
}

}  // namespace
