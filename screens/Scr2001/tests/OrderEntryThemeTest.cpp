// The order entry screen opened while a theme is current is drawn in that theme from the start,
// before any theme change reaches it: the tab strip, and the price, quantity and time edits and
// the date pickers of every form in the input colours (enabled) or the form's own colours
// (disabled). Guards the strip and the edits that stayed light in the dark theme until the user
// changed the theme.
#include <QDateTimeEdit>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <map>

#include "COrderFormBase.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "OrderEntryFixture.h"

namespace ordertest {
namespace {

// Colours as "#rrggbb", so a failure reads.
std::string ThemeColorName(int32_t index, int32_t theme) {
    const platform::ui::ColorRef color = ThemeManager()->GetColor(index, theme);
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF))
        .name()
        .toStdString();
}

class OrderEntryThemeTest : public OrderEntryTest {
protected:
    void TearDown() override {
        ThemeManager()->ChangeTheme(0);
        ThemeManager()->ChangeThemeImage(0);
        OrderEntryTest::TearDown();
    }
    // The screen's picture as it is on screen now.
    QImage Shot() {
        kxtest::PumpUntil([] { return false; }, 100);
        return frame_.grab().toImage();
    }
    std::string At(const QImage& shot, const QWidget* widget, QPoint point) const {
        return shot.pixelColor(widget->mapTo(&frame_, point)).name().toStdString();
    }
    // The inputs of a form: its masked edits and its date pickers.
    static std::vector<QWidget*> Inputs(QWidget* form) {
        std::vector<QWidget*> inputs;
        for (QWidget* child : form->findChildren<QWidget*>()) {
            if (dynamic_cast<CKXMaskedEdit*>(child) || qobject_cast<QDateTimeEdit*>(child))
                inputs.push_back(child);
        }
        return inputs;
    }
};

TEST_F(OrderEntryThemeTest, OpensInTheCurrentTheme) {
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        OpenScreen();
        frame_.show();
        ASSERT_TRUE(WaitForPrices());

        QImage shot = Shot();
        CKXTabCtrl* strip = form_->TabCtrl();
        ASSERT_NE(nullptr, strip);
        platform::ui::Rect last;
        platform::ui::Rect inactive;
        ASSERT_TRUE(strip->GetTabRect(Scr2001Form::kTabCount - 1, last));
        ASSERT_TRUE(strip->GetTabRect(Scr2001Form::kTabIfDone, inactive));
        EXPECT_EQ(ThemeColorName(81, theme), At(shot, strip, {last.right + 4, last.top + 4}))
            << "the strip beside the tabs";
        EXPECT_EQ(ThemeColorName(86, theme),
                  At(shot, strip, {inactive.left + 4, (inactive.top + inactive.bottom) / 2}))
            << "an inactive tab's face";
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/order-entry-opened-theme%2.png").arg(dir).arg(theme));

        for (int32_t tab = 0; tab < Scr2001Form::kTabCount; ++tab) {
            form_->OnScreenTabChange(tab);
            shot = Shot();
            int32_t inputs = 0;
            for (QWidget* input : Inputs(form_->Form(tab))) {
                if (!input->isVisible())
                    continue;
                ++inputs;
                const std::string back =
                    input->isEnabled()
                        ? ThemeColorName(kColorEditBack, theme)
                        : ThemeColorName(form_->Form(tab)->GetBackgroundColorIndex(), theme);
                EXPECT_EQ(back, At(shot, input, {4, input->height() / 2}))
                    << "tab " << tab << " input " << input->objectName().toStdString()
                    << (input->isEnabled() ? " (enabled)" : " (disabled)");
            }
            EXPECT_GT(inputs, 0) << "tab " << tab;
            if (const char* dir = std::getenv("KX_RENDER_DIR"))
                shot.save(QString("%1/order-entry-tab%2-theme%3.png").arg(dir).arg(tab).arg(theme));
        }
        CloseScreen();
        frame_.hide();
    }
}

// Each button (but the live price buttons) and check or radio box of every tab, drawn, by tab and
// control name.
std::map<std::string, QImage> ThemedControlPictures(Scr2001Form& form) {
    std::map<std::string, QImage> pictures;
    for (int32_t tab = 0; tab < Scr2001Form::kTabCount; ++tab) {
        form.OnScreenTabChange(tab);
        kxtest::PumpUntil([] { return false; }, 50);
        // The form's own buttons above the tabs, and the tab's controls.
        QList<QWidget*> controls = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        controls += form.Form(tab)->findChildren<QWidget*>();
        for (QWidget* child : controls) {
            auto* button = dynamic_cast<CKXButton*>(child);
            const bool box = dynamic_cast<CKXCheckBoxBase*>(child) != nullptr;
            if (!child->isVisible() || (!box && !button) ||
                (button && button->GetRealEffectType() != 0))
                continue;
            pictures["tab " + std::to_string(tab) + " " + child->objectName().toStdString()] =
                child->grab().toImage();
        }
    }
    return pictures;
}

// A theme changed while the screen is open (the settings dialog's display page) reaches its
// buttons and check boxes as it reaches the rest: each is drawn as on a screen opened in the new
// theme. Guards the buttons and boxes that kept the old theme's colours until a restart.
TEST_F(OrderEntryThemeTest, AThemeChangeReachesTheButtonsAndCheckBoxes) {
    ThemeManager()->ChangeTheme(1);
    ThemeManager()->ChangeThemeImage(1);
    OpenScreen();
    frame_.show();
    ASSERT_TRUE(WaitForPrices());
    const std::map<std::string, QImage> opened = ThemedControlPictures(*form_);
    CloseScreen();

    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
    OpenScreen();
    ASSERT_TRUE(WaitForPrices());
    ThemedControlPictures(*form_);  // every tab shown once in the old theme
    // What the display page's change does: the theme and its pictures, then every screen's
    // frame passes the change to its form.
    ThemeManager()->ChangeTheme(1);
    ThemeManager()->ChangeThemeImage(1);
    form_->ChangeTheme(-1);
    const std::map<std::string, QImage> changed = ThemedControlPictures(*form_);
    ASSERT_GT(opened.size(), 10u);
    for (const auto& [name, picture] : opened) {
        const auto found = changed.find(name);
        ASSERT_NE(found, changed.end()) << name;
        EXPECT_TRUE(found->second == picture) << name << " keeps the old theme";
        if (const char* dir = std::getenv("KX_RENDER_DIR"); dir && !(found->second == picture))
            found->second.save(QString("%1/theme-change-%2.png")
                                   .arg(dir)
                                   .arg(QString::fromStdString(name).replace(' ', '-')));
    }
    CloseScreen();
    frame_.hide();
}

}  // namespace
}  // namespace ordertest
