// The order change screen laid out at every font size in both themes, for a new order (the
// table alone) and for a closing order (with its partner section): every shown control inside
// the form and the form inside its frame, no sibling overlapped, every text whole
// (kxtest/LayoutChecks.h). With KX_SCREEN_PICTURES set the screens are kept there.
#include <QImage>

#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "OrderChangeFixture.h"
#include "kxtest/LayoutChecks.h"

namespace changetest {
namespace changelayout {

class OrderChangeLayoutTest : public OrderChangeTest {
protected:
    // A waiting limit order that sells 2 lots of a bought position of 5, handed over with the
    // position as the working-order list hands a closing order over.
    void HandOverClosingOrder() {
        ASSERT_NO_FATAL_FAILURE(PlaceClosingOrder(5, 2));
        ASSERT_NO_FATAL_FAILURE(HandOverClosing(position_.cContractId, false));
    }

    // The open screen taken through every font size in both themes as the program's frame
    // takes it (the font manager's entry, then the form's font): after each change every control
    // fits the form, and the form its frame.
    void CheckEveryFontSizeInBothThemes(const std::string& name) {
        for (const int theme : {0, 1}) {
            ThemeManager()->ChangeTheme(theme);
            ThemeManager()->ChangeThemeImage(theme);
            form_->ChangeTheme(theme);
            for (int font = 0; font < FontManager()->GetCount(); ++font) {
                const std::string label =
                    name + "_font" + std::to_string(font) + "_theme" + std::to_string(theme);
                SCOPED_TRACE(label);
                FontManager()->ChangeFont(font);
                form_->ChangeFont(font, false);
                kxtest::PumpUntil([] { return false; }, 50);
                kxtest::KeepPicture(frame_.grab().toImage(), "change_" + label);
                std::vector<std::string> faults = kxtest::LayoutFaults(*form_, form_->rect());
                if (!frame_.rect().contains(form_->geometry()))
                    faults.push_back("the form " + std::to_string(form_->width()) + "x" +
                                     std::to_string(form_->height()) + " leaves its frame " +
                                     std::to_string(frame_.width()) + "x" +
                                     std::to_string(frame_.height()));
                EXPECT_TRUE(faults.empty()) << kxtest::JoinedFaults(faults);
            }
        }
        FontManager()->ChangeFont(CKXFormView::kDesignFontEntry);
        form_->ChangeFont(CKXFormView::kDesignFontEntry, false);
        ThemeManager()->ChangeTheme(0);
        ThemeManager()->ChangeThemeImage(0);
    }
};

TEST_F(OrderChangeLayoutTest, NewOrderFitsAtEveryFontSizeInBothThemes) {
    ASSERT_EQ("OK", PlaceSingle({{"buySellType", "3"},
                                 {"orderType", "0"},
                                 {"orderPrice", "149.000"},
                                 {"orderAmount", "10000"}}));
    HandOver(*NewestOrder());
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    ASSERT_FALSE(form_->ShowsPartnerSection());
    CheckEveryFontSizeInBothThemes("plain");
}

TEST_F(OrderChangeLayoutTest, ClosingOrderFitsAtEveryFontSizeInBothThemes) {
    ASSERT_NO_FATAL_FAILURE(HandOverClosingOrder());
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    ASSERT_TRUE(form_->ShowsPartnerSection());
    CheckEveryFontSizeInBothThemes("partner");
}

}  // namespace changelayout
}  // namespace changetest
