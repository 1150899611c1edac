// The chart screen as a person sees it after a real load from the simulated broker, in both
// themes: the chart fills the form below its controls, and the pictures are written for a look
// (set KX_RENDER_DIR to keep them).

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "ChartScreenOnBroker.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "Scr3002/views/ToolbarText.h"
#include "platform/ui/WindowOps.h"

namespace {

using scr3002test::ChartScreenOnBroker;

class ChartPicturesOnBroker : public ChartScreenOnBroker {
protected:
    void SetUp() override {
        // The chart's pictures (tool buttons, cursors, marks) come from the install's Image/.
        std::filesystem::create_directory_symlink(std::string(KX_DIST_DIR) + "/Image",
                                                  app_.path() + "/Image");
        Start(false);
        // The frame lays its pane, the form, over its whole client area.
        form_->setGeometry(host_.rect());
    }
    void TearDown() override {
        ThemeManager()->ChangeTheme(0);
        ThemeManager()->ChangeThemeImage(0);
        ChartScreenOnBroker::TearDown();
    }
};

TEST_F(ChartPicturesOnBroker, TheLoadedChartFillsTheFormInBothThemes) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        ThemeManager()->ChangeTheme(theme);
        form_->ChangeTheme(theme);
        ASSERT_TRUE(Load(101));
        ASSERT_GT(form_->HeldBars(), 0);
        Settle(std::chrono::milliseconds(100));
        // Below the two rows of controls the chart takes the form's whole width and height, 3
        // pixels in from its edges.
        const QRect chart = form_->Chart().geometry();
        EXPECT_EQ(QRect(3, 49, form_->width() - 6, form_->height() - 52), chart);
        const QImage shot = host_.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (dir != nullptr)
            shot.save(QString::fromStdString(std::string(dir) + "/scr3002_loaded_theme" +
                                             std::to_string(theme) + ".png"));
    }
}

// The screen at every font size in both themes, with trade prices (their volumes in the pane
// below the prices) and on TICK (the style list then shows "ラインチャート"), for a look.
TEST_F(ChartPicturesOnBroker, EveryFontSizeInBothThemes) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    form_->RateCombo()->setCurrentIndex(1);
    form_->OnCbnSelchangeComboRate();
    ASSERT_TRUE(WaitLoaded());
    for (int font = 0; font < FontManager()->GetCount(); ++font) {
        FontManager()->ChangeFont(font);
        form_->ChangeFont(font, false);
        // Every line of the four lists reads whole in the closed list ("ラインチャ･" was cut).
        for (QComboBox* combo : {form_->PeriodCombo(), form_->RateCombo(), form_->StyleCombo()}) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i)
                EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(i).trimmed()),
                          field.width())
                    << "font " << font << ": " << combo->itemText(i).toStdString();
        }
        // The chart lies below both rows of controls.
        for (QWidget* control : platform::ui::ChildWindows(form_)) {
            if (control != &form_->Chart() && control->isVisible()) {
                EXPECT_LT(control->geometry().bottom(), form_->Chart().geometry().top())
                    << "font " << font << ": control " << platform::ui::ControlIdOf(control);
            }
        }
        for (int theme : {0, 1}) {
            SCOPED_TRACE(std::to_string(font) + " " + std::to_string(theme));
            ThemeManager()->ChangeTheme(theme);
            ThemeManager()->ChangeThemeImage(theme);
            form_->ChangeTheme(theme);
            Settle(std::chrono::milliseconds(50));
            const QImage shot = host_.grab().toImage();
            if (dir != nullptr)
                shot.save(QString::fromStdString(std::string(dir) + "/scr3002_font" +
                                                 std::to_string(font) + "_theme" +
                                                 std::to_string(theme) + ".png"));
        }
    }
    FontManager()->ChangeFont(2);
    form_->ChangeFont(2, false);
    PickLine(form_->PeriodCombo(), 1);  // 1分足
    ASSERT_TRUE(WaitLoaded());
    if (dir != nullptr)
        host_.grab().save(QString::fromStdString(std::string(dir) + "/scr3002_minute.png"));
    PickLine(form_->PeriodCombo(), 0);  // TICK
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ("ラインチャート", form_->StyleCombo()->currentText().toStdString());
    if (dir != nullptr)
        host_.grab().save(QString::fromStdString(std::string(dir) + "/scr3002_tick.png"));
}

// Ichimoku with 21 bars shown: the view showed only the empty slots of its leading spans (no
// candle, a flat scale, an empty time axis), on the first load and on every load after. The
// newest bar stays in view with the spans in the blank slots right of it, and its candle is drawn.
TEST_F(ChartPicturesOnBroker, IchimokuWithTwentyOneBarsKeepsTheNewestBarInView) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    form_->Current().shown = {0, 1, 31};
    form_->CountEdit()->setText("21");
    QTest::keyClick(form_->CountEdit(), Qt::Key_Return);
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(Load(101));
        Settle(std::chrono::milliseconds(100));
        const CCanvas& chart = form_->Chart();
        ASSERT_EQ(21, chart.m_nDispCnt);
        const int32_t n = chart.m_MainTimeDataCell.GetDataCnt();
        const int32_t newest = std::max(chart.m_MainTimeDataCell.GetFeedBlankCnt(), 0);
        // The view's left edge reads slot n - start - 1 counted from the newest slot.
        const int32_t column = n - chart.m_nStartIndex - 1 - newest;
        EXPECT_GE(column, 0);
        EXPECT_LT(column, 21);
        EXPECT_LT(column, 20);  // blank slots for the spans right of the newest bar
        const QImage shot = host_.grab().toImage();
        if (dir != nullptr)
            shot.save(QString::fromStdString(std::string(dir) + "/scr3002_ichimoku21_" +
                                             std::to_string(load) + ".png"));
    }
}

// Each derived chart chosen in the style list replaces the panes after the load (the list once
// offered none of them); candles bring the panes back.
TEST_F(ChartPicturesOnBroker, EachDerivedChartFromTheStyleList) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    form_->RateCombo()->setCurrentIndex(1);  // trade prices: volume for 1005 and 1006
    form_->OnCbnSelchangeComboRate();
    ASSERT_TRUE(WaitLoaded());
    QComboBox* styles = form_->StyleCombo();
    int derived = 0;
    for (int row = 0; row < styles->count(); ++row) {
        const int32_t style = scr3002::ChartStyleOf(styles->itemText(row).toStdString());
        if (!scr3002::IsDerivedChartStyle(style))
            continue;
        ++derived;
        SCOPED_TRACE(styles->itemText(row).toStdString());
        ASSERT_NO_FATAL_FAILURE(PickLine(styles, row));
        ASSERT_TRUE(WaitLoaded());
        EXPECT_EQ(style, form_->ChartStyle());
        EXPECT_EQ(1, form_->Chart().IsExclusive());
        EXPECT_EQ(style, form_->Chart().GetExcluStyle());
        EXPECT_EQ(std::vector<std::string>{}, Boxes());
        for (int theme : {0, 1}) {
            ThemeManager()->ChangeTheme(theme);
            form_->ChangeTheme(theme);
            form_->Chart().repaint();
            if (dir != nullptr)
                host_.grab().save(QString::fromStdString(std::string(dir) + "/scr3002_derived_" +
                                                         std::to_string(style) + "_theme" +
                                                         std::to_string(theme) + ".png"));
        }
    }
    EXPECT_EQ(8, derived);
    ASSERT_NO_FATAL_FAILURE(PickLine(styles, 0));  // ローソク足
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(0, form_->Chart().IsExclusive());
    EXPECT_GE(form_->Chart().GetRegionCount(), 2);
}

}  // namespace
