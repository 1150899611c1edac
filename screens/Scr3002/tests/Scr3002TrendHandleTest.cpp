// The chart screen's saved trend-line manager: the chart window's menu command opens it on the
// trend map the screen keeps, with the chart's line under the key of its pair and period; the
// file dialogs start in the user's folder; a backup opened again brings back what the file holds
// for the chart's key.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>

#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/dialogs/TrendHandleDialog.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartUserInstall.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menu.h"

namespace {

using chart_user_install::ChartUserInstall;
namespace th = chartpages::trend_handle;

struct TrendScreen : ChartUserInstall {
    CCanvas& Chart() { return form->Chart(); }
    QPoint InPane(double fx) {
        const platform::ui::Rect r = Chart().GetRegion(0)->GetRealRegionRect();
        return {r.left + static_cast<int>(fx * r.width()), r.top + r.height() / 2};
    }
    // A straight line from its command, drawn by a drag over the price pane.
    void DrawLine(double from, double to) {
        platform::MessageQueue::ui().send(Chart().handle(), chartmsg::kCommand, 32786, 0);
        kxtest::MousePress(&Chart(), InPane(from));
        kxtest::MouseMove(&Chart(), InPane((from + to) / 2));
        kxtest::MouseMove(&Chart(), InPane(to));
        kxtest::MouseRelease(&Chart(), InPane(to));
        QApplication::processEvents();
    }
    int32_t Lines() { return Chart().GetRegion(0)->GetTrendCount(); }
    // A right click on the price pane with the menu's choice scripted; the posted command is
    // handled once the loop runs.
    void ChooseFromMenu(int32_t command) {
        platform::ui::ScriptedPopupMenuRunner menus;
        platform::ui::ScopedPopupMenuRunner scopedMenus(menus);
        menus.chooseNext(command);
        const QPoint at = InPane(0.5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Chart().mapToGlobal(at));
        QApplication::sendEvent(&Chart(), &event);
        ASSERT_EQ(menus.shown().size(), 1u);
        const auto& items = menus.shown()[0].items;
        EXPECT_NE(std::find(items.begin(), items.end(), "Save Trend Line 管理 "), items.end());
    }
    // Opens the manager from the menu; step sees it shown and returns the button to click.
    void RunManager(const std::function<int32_t(chartpages::DTrendHandle&)>& step) {
        platform::ui::ScriptedModalRunner runner;
        platform::ui::ScopedModalRunner scoped(runner);
        bool ran = false;
        runner.then([&](QDialog& shown) {
            ran = true;
            shown.show();
            kxtest::PumpUntil([&] { return shown.isVisible(); });
            auto& dialog = static_cast<chartpages::DTrendHandle&>(shown);
            QWidget* button = dialog.control(step(dialog));
            kxtest::MouseClick(button, button->rect().center());
            return dialog.endCode();
        });
        ChooseFromMenu(32824);
        kxtest::PumpUntil([&] { return ran; });
        EXPECT_TRUE(ran);
        EXPECT_EQ(runner.titles(), std::vector<std::string>{"保存トレンドライン管理"});
    }
    static std::vector<std::string> Column(chartpages::DTrendHandle& dialog, int32_t column) {
        std::vector<std::string> texts;
        for (int32_t r = 0; r < dialog.List()->rowCount(); ++r)
            texts.push_back(dialog.List()->rowText(r, column));
        return texts;
    }
};

TEST(Scr3002TrendHandle, TheMenuCommandOpensTheManagerOnTheScreensMap) {
    TrendScreen screen;
    screen.DrawLine(0.3, 0.6);
    ASSERT_EQ(screen.Lines(), 1);
    std::vector<std::vector<std::string>> columns;
    screen.RunManager([&](chartpages::DTrendHandle& dialog) {
        for (int32_t c = 1; c < 5; ++c)
            columns.push_back(TrendScreen::Column(dialog, c));
        return platform::ui::kIdOkButton;
    });
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0], std::vector<std::string>{"USD/JPY"});
    EXPECT_EQ(columns[1], std::vector<std::string>{""});
    EXPECT_EQ(columns[2], std::vector<std::string>{"Day"});
    EXPECT_EQ(columns[3], std::vector<std::string>{"1"});
    // The map keeps the chart's key while the screen is open; the line is back on the chart.
    EXPECT_EQ(screen.form->TrendMap().count("USD/JPY  02000"), 1u);
    EXPECT_EQ(screen.Lines(), 1);
}

TEST(Scr3002TrendHandle, ABackupFromTheUsersFolderOpenedAgainBringsBackTheFilesLines) {
    TrendScreen screen;
    screen.DrawLine(0.2, 0.4);
    platform::ui::ScriptedCommonDialogs files;
    platform::ui::ScopedCommonDialogs scopedFiles(files);
    const std::string backup = screen.UserFolder() + "/lines.TND";
    files.files.push_back(backup);
    screen.RunManager([&](chartpages::DTrendHandle& dialog) {
        QWidget* button = dialog.control(th::kBackup);
        kxtest::MouseClick(button, button->rect().center());
        return platform::ui::kIdOkButton;
    });
    ASSERT_EQ(files.fileRequests.size(), 1u);
    EXPECT_EQ(files.fileRequests[0].initialName, screen.UserFolder() + "/*.TND");
    ASSERT_TRUE(std::filesystem::exists(backup));
    // Two more lines, then the backup opened: the chart shows the one line the file holds.
    screen.DrawLine(0.5, 0.7);
    screen.DrawLine(0.6, 0.9);
    ASSERT_EQ(screen.Lines(), 3);
    files.files.push_back(backup);
    screen.RunManager([&](chartpages::DTrendHandle& dialog) {
        EXPECT_EQ(TrendScreen::Column(dialog, 4), std::vector<std::string>{"3"});
        QWidget* button = dialog.control(th::kOpen);
        kxtest::MouseClick(button, button->rect().center());
        EXPECT_EQ(TrendScreen::Column(dialog, 4), std::vector<std::string>{"1"});
        return platform::ui::kIdOkButton;
    });
    ASSERT_EQ(files.fileRequests.size(), 2u);
    EXPECT_EQ(files.fileRequests[1].initialName, screen.UserFolder() + "/*.TND");
    EXPECT_EQ(screen.Lines(), 1);
}

}  // namespace
