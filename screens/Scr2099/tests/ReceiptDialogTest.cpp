// The order receipt run as a dialog screen from the built library, against the simulated
// broker's install: the buttons each ORDER_RECEPTYON_BTN_TYPE gives, what a click on each
// answers the opener, and a receipt opened without the item.
#include <gtest/gtest.h>

#include <QPoint>
#include <string>
#include <vector>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "Scr2099Form.h"
#include "kxtest/DialogScreenTest.h"
#include "kxtest/DialogScreens.h"
#include "kxtest/WindowInput.h"

namespace {

using kxtest::DialogAnswer;

using ReceiptDialogTest = kxtest::DialogScreenTest;

// Per button kind: the captions of the two list buttons (empty: hidden) and the screens they
// answer; "閉じる" answers 1 once, a list button its screen at once and again at the end.
TEST_F(ReceiptDialogTest, EachButtonKindLeadsToItsListScreens) {
    struct Case {
        const char* screenNo;
        const char* buttonType;  // null: no item stored
        std::string first, second;
        int32_t firstTarget, secondTarget;
    };
    const Case cases[] = {
        {"2029", "1", "約定照会へ", "", 3006, -1},
        {"2016", "2", "約定照会へ", "建玉一覧へ", 3006, 3004},
        {"2031", "2", "約定照会へ", "建玉一覧へ", 3006, 3004},
        {"2021", "3", "注文一覧へ", "注文履歴へ", 3003, 3005},
        {"2009", "", "注文一覧へ", "建玉一覧へ", 3003, 3004},
        {"2011", nullptr, "注文一覧へ", "建玉一覧へ", 3003, 3004},
        {"2019", "9", "注文一覧へ", "建玉一覧へ", 3003, 3004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screenNo) + " kind " + (c.buttonType ? c.buttonType : "none"));
        // Three runs: "閉じる", then each shown list button.
        std::vector<int32_t> clicks = {Scr2099Form::kIdClose, Scr2099Form::kIdFirst};
        if (!c.second.empty())
            clicks.push_back(Scr2099Form::kIdSecond);
        for (int32_t clicked : clicks) {
            opener_->answers.clear();
            if (c.buttonType)
                opener_->SetLinkDataItem("ORDER_RECEPTYON_BTN_TYPE", c.buttonType, 1, 0);
            bool looked = false;
            frame_.Then([&](CKXDialogWnd& dialog) {
                auto* close = kxtest::DialogControl<CKXButton>(dialog, Scr2099Form::kIdClose);
                auto* first = kxtest::DialogControl<CKXButton>(dialog, Scr2099Form::kIdFirst);
                auto* second = kxtest::DialogControl<CKXButton>(dialog, Scr2099Form::kIdSecond);
                ASSERT_NE(nullptr, close);
                ASSERT_NE(nullptr, first);
                ASSERT_NE(nullptr, second);
                EXPECT_EQ("閉じる", close->GetWindowText());
                EXPECT_EQ(c.first, first->GetWindowText());
                EXPECT_EQ(!c.second.empty(), second->isVisible());
                EXPECT_EQ(c.second, second->GetWindowText());
                looked = true;
                if (clicked == Scr2099Form::kIdClose)
                    Picture(dialog, std::string("receipt-") + c.screenNo + "-kind" +
                                        (c.buttonType ? c.buttonType : "none"));
                Click(kxtest::DialogControl<QWidget>(dialog, clicked));
            });
            opener_->OpenDialog(c.screenNo, std::string(), kDialogCentredInWorkArea);
            ASSERT_TRUE(looked);
            std::vector<DialogAnswer> expected;
            if (clicked == Scr2099Form::kIdClose) {
                expected = {{c.screenNo, 1}};
            } else {
                const int32_t target =
                    clicked == Scr2099Form::kIdFirst ? c.firstTarget : c.secondTarget;
                expected = {{c.screenNo, target}, {c.screenNo, target}};
            }
            EXPECT_EQ(expected, opener_->answers) << "clicked " << clicked;
        }
    }
    EXPECT_TRUE(boxes_.shown().empty());
}

}  // namespace
