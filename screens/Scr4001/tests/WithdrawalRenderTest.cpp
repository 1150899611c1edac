// The withdrawal instruction screen drawn in both themes in its two layouts. With
// KX_SCREEN_PICTURES set to a folder the renderings are kept there as PNG files.

#include <QImage>
#include <cstdlib>

#include "KXCommonLib/theme/CThemeManager.h"
#include "WithdrawalFixture.h"

namespace withdrawaltest {
namespace {

QRgb Rgb(platform::ui::ColorRef c) {
    return qRgb(platform::ui::RedOf(c), platform::ui::GreenOf(c), platform::ui::BlueOf(c)) &
           0xFFFFFF;
}

TEST_F(WithdrawalTest, BothLayoutsDrawnInBothThemes) {
    ASSERT_NO_FATAL_FAILURE(Script(R"({"replies": {"asset/GetWithdrawalList": [
        {"body": {"withdrawalList": []}},
        {"body": {"withdrawalList": [
            {"withdrawalId": "W1", "withdrawalStatusType": "0", "withdrawalAmount": "-50000",
             "withdrawalAcceptDatetime": "20261214101500", "withdrawalExpectYmdDate": "20261217",
             "withdrawDuePlus1Date": "20261218", "withdrawalType": "1"}]}}]}})"));
    for (const char* layout : {"input", "registered"}) {
        ASSERT_NO_FATAL_FAILURE(OpenScreen());
        // The input layout is drawn with its refused entry: the label marked in 186.
        if (std::string(layout) == "input")
            Click(Scr4001Form::kIdConfirm);
        for (const int theme : {0, 1}) {
            SCOPED_TRACE(std::string(layout) + " theme " + std::to_string(theme));
            ThemeManager()->ChangeTheme(theme);
            ThemeManager()->ChangeThemeImage(theme);
            form_->ChangeTheme(theme);
            Settle(100);
            const QImage image = form_->grab().toImage();
            if (const char* folder = std::getenv("KX_SCREEN_PICTURES"))
                image.save(QString::fromStdString(std::string(folder) + "/withdrawal_" + layout +
                                                  "_theme" + std::to_string(theme) + ".png"));
            CKXGrid* shown =
                std::string(layout) == "input" ? form_->InputGrid() : form_->RegisteredGrid();
            ASSERT_TRUE(shown->isVisible());
            // The first label cell, away from its text, in the theme's label background.
            const QPoint label = shown->QWidget::geometry().topLeft() + QPoint(100, 4);
            EXPECT_EQ(Rgb(ThemeManager()->GetColor(142, theme)), image.pixel(label) & 0xFFFFFF);
            // Everything shown lies inside the form.
            EXPECT_LE(form_->Button(Scr4001Form::kIdCancel)->geometry().bottom(), form_->height());
        }
    }
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
}  // namespace withdrawaltest
