// The chart screen as a person sees it after a real load from the simulated broker, in both
// themes: the chart fills the form below its controls, and the pictures are written for a look
// (set KX_RENDER_DIR to keep them).

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "ChartScreenOnBroker.h"
#include "KXCommonLib/theme/CThemeManager.h"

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

}  // namespace
