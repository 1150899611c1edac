// Not a check: draws the OCO, If-Done-OCO and streaming tabs of the order entry screen in both
// themes for a person to look at (--gtest_also_run_disabled_tests, KX_RENDER_DIR).
#include <cstdlib>

#include "CStreamingOrderDlg.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "OrderEntryFixture.h"

namespace ordertest {
namespace {

// Adds nothing to the base fixture; it gives the drawing its own suite name to filter on.
class OcoFormsRenderTest : public OrderEntryTest {};

TEST_F(OcoFormsRenderTest, DISABLED_RenderForms) {
    // getenv returns null when the variable is unset, and the assertion then ends the test before
    // the path is used to build file names.
    const char* dir = std::getenv("KX_RENDER_DIR");
    ASSERT_NE(dir, nullptr);
    OpenScreen(Scr2001Form::kTabOco);
    ASSERT_TRUE(WaitForPrices());
    frame_.show();
    const struct {
        int32_t tab;
        const char* name;
    } tabs[] = {{Scr2001Form::kTabOco, "oco"},
                {Scr2001Form::kTabIfDoneOco, "ifdoco"},
                {Scr2001Form::kTabStreaming, "streaming"}};
    // Draws each tab once per theme, six pictures in all, named like "ifdoco-theme1.png".
    for (int32_t theme : {0, 1}) {
        // The manager is switched before the form is told to change, and again for each theme, so
        // all three tabs are drawn under the same one.
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        for (const auto& tab : tabs) {
            form_->OnScreenTabChange(tab.tab);
            form_->ChangeTheme(theme);
            form_->Form(tab.tab)->OnConfirmClicked();  // the check marks (nothing chosen)
            // The condition is never true, so this runs the event loop for the whole timeout and
            // lets pending painting finish before the grab.
            kxtest::PumpUntil([] { return false; }, 300);
            frame_.grab().save(QString("%1/%2-theme%3.png").arg(dir, tab.name).arg(theme));
        }
    }
    // The theme manager is shared beyond this form, so theme 0 is put back before the remaining
    // pictures.
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);

    // The streaming and OCO forms settling a handed-over position.
    form_->OnScreenTabChange(Scr2001Form::kTabStreaming);
    auto* stream = static_cast<CStreamingOrderDlg*>(form_->Form(Scr2001Form::kTabStreaming));
    // A click on a disabled button does nothing, so the order has to wait until buying is enabled.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return stream->BuyButton()->isEnabled(); }, 15000));
    static_cast<CKXRadioButton*>(stream->Control(kIdStreamNew))->click();
    stream->QuantityEdit()->SetWindowText("2");
    stream->BuyButton()->click();
    ASSERT_TRUE(WaitForRequests("order/neworder/NewOrderStreaming", 1));
    PositionManager()->RequestPositionInfo(false, "0");
    // The settlement pictures need an open position to hand over. The order above creates one, and
    // the request must have brought it in before the loop starts.
    ASSERT_TRUE(kxtest::PumpUntil([] { return !PositionManager()->Positions().empty(); }, 10000));
    for (int32_t tab : {Scr2001Form::kTabStreaming, Scr2001Form::kTabOco}) {
        // The order matters: the old screen is closed, the positions are handed over, and only
        // then is the next screen opened to pick them up. Both tabs repeat this, giving
        // "streaming-settle.png" and "oco-settle.png".
        CloseScreen();
        HandOverPositions();
        OpenScreen(tab);
        ASSERT_TRUE(WaitForPrices());
        kxtest::PumpUntil([] { return false; }, 300);
        frame_.grab().save(QString("%1/%2-settle.png")
                               .arg(dir, tab == Scr2001Form::kTabOco ? "oco" : "streaming"));
    }
}

}  // namespace
}  // namespace ordertest
