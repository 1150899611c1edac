// The chart screen as a user reaches it in the running program against the simulated broker: from
// the menu and from the rate board's chart button, at every font size in both themes. The chart
// loads the pair's history from the broker's chart service (the board's: the pair of the row) and
// draws it, and its buttons' texts read on their grounds. The theme and the font are chosen on the
// display page. Pictures with KX_RENDER_DIR.

#include "ProgramBrokerFixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QScrollBar>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "kxtest/Contrast.h"
#include "platform/ui/WindowOps.h"

namespace {

namespace fs = std::filesystem;

using ChartScreenBrokerTest = programtest::ProgramBrokerTest;

constexpr int32_t kChartCommand = 3002;
constexpr int32_t kBoardGrid = 8005;
constexpr int32_t kPairCombo = 12030;

int Luminance(QRgb c) {
    return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
}

// The colour most pixels of the picture have (the ground), and how far the farthest pixel's
// luminance lies from it (the text's contrast).
std::pair<QRgb, int> GroundAndContrast(const QImage& image) {
    const QRgb ground = kxtest::GroundIn(image, image.rect());
    int contrast = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            contrast =
                std::max(contrast, std::abs(Luminance(image.pixel(x, y)) - Luminance(ground)));
    return {ground, contrast};
}

TEST_F(ChartScreenBrokerTest, FromTheMenuAndTheRateBoardAtEveryFontSizeInBothThemes) {
    if (!fs::exists(fs::path(KX_DIST_DIR) / "Screen" / "Scr3002.so"))
        GTEST_SKIP() << "the chart screen is not built";
    const char* dir = std::getenv("KX_RENDER_DIR");
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CMainFrame* frame = program.app.GetMainFrame();
    ASSERT_NO_FATAL_FAILURE(OpenDemoLayout());
    CKXFormView* board = Form("3001");
    ASSERT_NE(board, nullptr);
    auto* grid = dynamic_cast<CKXGrid*>(Control(board, kBoardGrid));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !grid->GetCellValue(0, 2).empty(); }, 20000));

    const int fonts = FontManager()->GetCount();
    // The theme and the font chosen on the display page as a user chooses them, applied to the
    // running program by its OK.
    const auto chooseLook = [&](int theme, int font) {
        user_.settings = [&](QDialog& dialog) {
            ShowActive(dialog);
            auto* themes = dynamic_cast<QComboBox*>(PageControl(dialog, 1379));
            auto* sizes = dynamic_cast<QComboBox*>(PageControl(dialog, 1380));
            if (themes == nullptr || sizes == nullptr)
                return 0;
            for (auto [combo, index] : {std::pair{themes, theme}, std::pair{sizes, font}}) {
                combo->setFocus();
                kxtest::KeyClick(combo, Qt::Key_Home);
                for (int i = 0; i < index; ++i)
                    kxtest::KeyClick(combo, Qt::Key_Down);
            }
            return PressOk(dialog);
        };
        platform::SendWindowMessage(frame->handle(), kCommandMessage, 6001, 0);
        ASSERT_EQ(theme, ThemeManager()->GetCurrentTheme());
        ASSERT_EQ(font, FontManager()->GetCurFontIndex());
    };
    for (int theme : {0, 1}) {
        for (int font = 0; font < fonts; ++font) {
            ASSERT_NO_FATAL_FAILURE(chooseLook(theme, font));
            for (const bool fromBoard : {false, true}) {
                const std::string name = std::string(fromBoard ? "board" : "menu") + "_font" +
                                         std::to_string(font) + "_theme" + std::to_string(theme);
                SCOPED_TRACE(name);
                std::string pair = "USD/JPY";
                if (fromBoard) {
                    // The chart button of the board's first row, clicked as a hand clicks it
                    // with the board scrolled to its top.
                    for (auto* shown : platform::ui::DescendantsOfType<CKXGrid>(board))
                        if (shown->isVisible() && platform::ui::ControlIdOf(shown) == kBoardGrid)
                            grid = shown;
                    grid->verticalScrollBar()->setValue(0);
                    pair = grid->GetCellValue(0, 2);
                    // The grid's rows count from its header row, 0.
                    const platform::ui::Rect cell = grid->cellRect(grid->GetHeaderRows(), 1);
                    const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
                    kxtest::MouseClick(grid->viewport(), at);
                } else {
                    platform::SendWindowMessage(frame->handle(), kCommandMessage, kChartCommand, 0);
                }
                CKXFormView* chart = nullptr;
                ASSERT_TRUE(
                    kxtest::PumpUntil([&] { return (chart = Form("3002")) != nullptr; }, 20000))
                    << ::testing::PrintToString(Boxes());
                // The chart window: the form's largest window.
                QWidget* canvas = nullptr;
                for (QWidget* child : chart->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    const auto area = [](const QWidget* w) { return w->width() * w->height(); };
                    if (canvas == nullptr || area(child) > area(canvas))
                        canvas = child;
                }
                ASSERT_NE(canvas, nullptr);
                // Loaded: the chart draws its bars, far more colours than an empty chart.
                const auto colours = [&] {
                    const QImage shot = canvas->grab().toImage();
                    std::map<QRgb, int> seen;
                    for (int y = 0; y < shot.height(); y += 2)
                        for (int x = 0; x < shot.width(); x += 2)
                            ++seen[shot.pixel(x, y)];
                    return seen.size();
                };
                EXPECT_TRUE(kxtest::PumpUntil([&] { return colours() > 40; }, 20000))
                    << colours() << " colours";
                kxtest::PumpUntil([] { return false; }, 300);
                if (fromBoard) {
                    auto* pairs = dynamic_cast<QComboBox*>(Control(chart, kPairCombo));
                    ASSERT_NE(pairs, nullptr);
                    EXPECT_TRUE(kxtest::PumpUntil(
                        [&] {
                            return pairs->currentText().startsWith(QString::fromStdString(pair));
                        },
                        5000))
                        << pairs->currentText().toStdString() << " for " << pair;
                }
                // Every button's text reads on its ground.
                for (auto* button : platform::ui::DescendantsOfType<CKXButton>(chart)) {
                    if (!button->isVisible() || button->GetWindowText().empty())
                        continue;
                    const auto [ground, contrast] = GroundAndContrast(button->grab().toImage());
                    EXPECT_GE(contrast, 100)
                        << button->GetWindowText() << " on " << std::hex << ground;
                }
                if (dir != nullptr)
                    ScreenManager()->GetChildFrm("3002", 0)->grab().save(
                        QString::fromStdString(std::string(dir) + "/chart_" + name + ".png"));
                ScreenManager()->GetChildFrm("3002", 0)->close();
                // The closed frame goes when the event loop deletes it.
                ASSERT_TRUE(kxtest::PumpUntil(
                    [&] {
                        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                        return Form("3002") == nullptr;
                    },
                    10000));
            }
        }
    }
    EndProgram(program);
}

}  // namespace
