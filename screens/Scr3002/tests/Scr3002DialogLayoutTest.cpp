// The chart's dialogs at every font size of Data/FontInfo.dat in both themes, with the layout
// checks of kxtest/LayoutChecks.h: each shown control inside its window, no sibling overlapped,
// each text fitting its control in the control's own font; a page of a sheet is checked as a
// window of its own and lies inside the sheet. The technical settings and the order and position
// display settings are opened from the chart screen's buttons over a chart loaded from the
// simulated broker; the indicator, drawing-tool and derived-chart dialogs the chart's menus open
// are made as the chart makes them. With KX_SCREEN_PICTURES set to a folder the dialogs are kept
// there as PNG files.
//
// Guards against dialogs laid out for the design font only: at 大 the controls took the larger
// font in a design-size box, or kept the design font beside the screens' larger texts.

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChartDialogCatalog.h"
#include "ChartEngineEx/dialogs/ChoiceParameterPages.h"
#include "ChartEngineEx/dialogs/DDrawObjectPropPage.h"
#include "ChartEngineEx/dialogs/DJipyoGeneralAttPage.h"
#include "ChartEngineEx/dialogs/DJipyoGeneralPage.h"
#include "ChartEngineEx/dialogs/DerivedChartDialogs.h"
#include "ChartEngineEx/dialogs/GannPage.h"
#include "ChartEngineEx/dialogs/IndicatorPanePages.h"
#include "ChartEngineEx/dialogs/TrendPages.h"
#include "ChartEngineEx/dialogs/VolumeDialogs.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartScreenOnBroker.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "kxtest/LayoutChecks.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

namespace {

constexpr int kReferenceFont = 2;

// Every fault of the dialog: its own controls, and each page window or embedded sheet inside it
// as a window of its own that must lie inside the window holding it.
void CollectFaults(QWidget& window, const std::string& prefix, std::vector<std::string>& faults) {
    for (const std::string& fault : kxtest::LayoutFaults(window, window.rect()))
        faults.push_back(prefix + fault);
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (child == &window || !child->isVisibleTo(&window) || child->isWindow())
            continue;
        const bool page = dynamic_cast<platform::ui::TemplateDialog*>(child) != nullptr ||
                          dynamic_cast<platform::ui::PropertySheet*>(child) != nullptr;
        // Only the nearest page windows: the walk into each goes on from there.
        if (!page)
            continue;
        QWidget* holder = child->parentWidget();
        while (holder != &window &&
               dynamic_cast<platform::ui::TemplateDialog*>(holder) == nullptr &&
               dynamic_cast<platform::ui::PropertySheet*>(holder) == nullptr)
            holder = holder->parentWidget();
        if (holder != &window)
            continue;
        const QRect placed(child->mapTo(&window, QPoint(0, 0)), child->size());
        const std::string name = prefix + "page " + child->windowTitle().toStdString() + ": ";
        if (!window.rect().contains(placed))
            faults.push_back(name + "at " + std::to_string(placed.x()) + "," +
                             std::to_string(placed.y()) + " " + std::to_string(placed.width()) +
                             "x" + std::to_string(placed.height()) + " leaves the " +
                             std::to_string(window.width()) + "x" +
                             std::to_string(window.height()) + " window");
        if (QWidget* area = child->parentWidget();
            area != &window && !area->rect().contains(child->geometry()))
            faults.push_back(name + "reaches past the " + std::to_string(area->width()) + "x" +
                             std::to_string(area->height()) + " page area");
        CollectFaults(*child, name, faults);
    }
}

// Runs the event loop until a pass over it finds nothing to deliver, so a check sees what the
// dialog does once its posted work is done (a page opened in a sheet's tab grows the sheet
// through posted layout requests). A pump for a fixed time ended, on a loaded machine, before
// the pass that grows the sheet, and the page was found reaching past the sheet. Bounded, for a
// window that keeps posting work to itself.
void PumpUntilIdle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer timer;
    timer.start();
    while (dispatcher->processEvents(QEventLoop::AllEvents))
        ASSERT_LT(timer.elapsed(), 5000) << "the event loop never ran out of work";
}

// Checks the shown dialog and keeps its picture; then every tab of each sheet in it in turn.
void CheckShown(QDialog& dialog, const std::string& label) {
    PumpUntilIdle();
    std::vector<QTabWidget*> tabbed;
    for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>())
        if (tabs->isVisibleTo(&dialog) && tabs->count() > 1)
            tabbed.push_back(tabs);
    const auto check = [&](const std::string& name) {
        std::vector<std::string> faults;
        CollectFaults(dialog, "", faults);
        EXPECT_TRUE(faults.empty()) << name << kxtest::JoinedFaults(faults);
        kxtest::KeepPicture(dialog.grab().toImage(), name);
    };
    check(label);
    for (size_t t = 0; t < tabbed.size(); ++t) {
        const int first = tabbed[t]->currentIndex();
        for (int i = 0; i < tabbed[t]->count(); ++i) {
            if (i == first)
                continue;
            tabbed[t]->setCurrentIndex(i);
            PumpUntilIdle();
            check(label + "_tabs" + std::to_string(t) + "_" + std::to_string(i));
        }
        tabbed[t]->setCurrentIndex(first);
    }
}

// Runs a dialog modally; the step checks it shown and it is cancelled.
void RunChecked(const std::function<void()>& run, const std::string& label) {
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner scoped(runner);
    runner.then([&](QDialog& shown) {
        shown.show();
        kxtest::PumpUntil([&] { return shown.isVisible(); });
        CheckShown(shown, label);
        return platform::ui::kIdCancelButton;
    });
    run();
    EXPECT_EQ(1u, runner.titles().size()) << label;
}

void RunSheet(platform::ui::PropertyPage& page, const std::string& label) {
    platform::ui::PropertySheet sheet("指標設定");
    sheet.addPage(page);
    RunChecked([&] { sheet.runModal(); }, label);
}

// The pages and dialogs the chart's menus open, made as the chart makes them.
void CheckChartEngineDialogs(const std::string& suffix) {
    {
        chartpages::DJipyoGeneral page;
        page.m_nJipyoKind = 2;
        page.m_bMA = true;
        page.m_MAJipyoProp[0] = charttest::SampleIndicator(5, 5);
        chartpages::DJipyoGeneralAtt lines;
        lines.m_nJipyoKind = 2;
        lines.m_bMA = true;
        lines.m_MAJipyoProp[0] = charttest::SampleIndicator(5, 5);
        platform::ui::PropertySheet sheet("指標設定");
        sheet.addPage(page);
        sheet.addPage(lines);
        RunChecked([&] { sheet.runModal(); }, "chart_indicator" + suffix);
    }
    {
        chartpages::DJipyoGeneral page;
        page.m_nJipyoKind = 31;
        page.m_JipyoProp = charttest::SampleIndicator(4, 4);
        page.m_JipyoProp.m_Param.m_nValue = {9, 26, 52, 0, 0, 0};
        RunSheet(page, "chart_parameters_cloud" + suffix);
    }
    {
        chartpages::DDrawObjectProp page;
        page.m_nChartStyle = 1;
        RunSheet(page, "chart_series_style" + suffix);
    }
    {
        chartpages::DDrawObjectAux page;
        RunSheet(page, "chart_further_options" + suffix);
    }
    {
        chartpages::DJipyoBase page;
        page.m_JipyoProp = charttest::SampleIndicator(2, 2);
        RunSheet(page, "chart_base_lines" + suffix);
    }
    {
        chartpages::DJipyoYAxis page;
        RunSheet(page, "chart_y_axis" + suffix);
    }
    {
        chartpages::DJipyoProp page;
        RunSheet(page, "chart_line" + suffix);
    }
    {
        chartpages::DOscLineDlg page("MACD");
        RunSheet(page, "chart_oscillator" + suffix);
    }
    {
        chartpages::DJipyoFibonacci page;
        RunSheet(page, "chart_fibonacci" + suffix);
    }
    {
        chartpages::DJipyoAutoTrend page;
        page.m_JipyoProp.m_Param.m_nValue = {0, 20, 1, 0, 0, 0};
        RunSheet(page, "chart_auto_trend" + suffix);
    }
    {
        // The drawing tools' sheet: the Gann, information and style pages.
        chartpages::DGannProp gann;
        gann.m_nAngleMask = 0x1F0;
        gann.m_nUnitScale = 100;
        gann.m_nPriceUnit = 250;
        gann.m_nDecimals = 2;
        chartpages::DTrendInfoDlg info;
        info.m_TrendInfo.kind = trendkind::kPitchfork;
        info.m_TrendInfo.valueMultiplier = 1000;
        info.m_TrendInfo.valueFormat = 3;
        info.m_TrendInfo.dateTime = {"20261211000000", "20261215000000", "20261213000000"};
        info.m_TrendInfo.price = {1201, 1350, 1290};
        chartpages::DTrendStyle style;
        style.m_TrendInfo.kind = trendkind::kTrendLine;
        style.m_Attr.width = 2;
        chartpages::DSheetDlg sheet("トレンドライン 設定");
        sheet.addPage(gann);
        sheet.addPage(info);
        sheet.addPage(style);
        RunChecked([&] { sheet.runModal(); }, "chart_trend" + suffix);
    }
    for (const auto& [name, dialog] : charttest::PlainChartDialogs())
        RunChecked([&] { dialog->runModal(); }, "chart_" + name + suffix);
}

class ChartDialogLayoutTest : public scr3002test::ChartScreenOnBroker {
protected:
    void SetUp() override {
        ASSERT_EQ(FontManager()->GetCount(), 4);
        Start(false);
        ASSERT_TRUE(Load(101));
    }
    void TearDown() override {
        FontManager()->ChangeFont(kReferenceFont);
        ThemeManager()->ChangeTheme(0);
        ChartScreenOnBroker::TearDown();
    }
    void Press(QWidget* button, const std::string& label) {
        ASSERT_NE(nullptr, button) << label;
        RunChecked([&] { kxtest::MouseClick(button, button->rect().center()); }, label);
    }
    // Chooses the command from the chart's context menu over the middle of the price pane; the
    // posted command opens its dialog once the loop runs.
    void Choose(int32_t command, const std::string& label) {
        RunChecked(
            [&] {
                platform::ui::ScriptedPopupMenuRunner menus;
                platform::ui::ScopedPopupMenuRunner scopedMenus(menus);
                menus.chooseNext(command);
                const platform::ui::Rect pane = form_->Chart().GetRegion(0)->GetRealRegionRect();
                const QPoint at = QRect(pane.left, pane.top, pane.width(), pane.height()).center();
                QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                        form_->Chart().mapToGlobal(at));
                QApplication::sendEvent(&form_->Chart(), &event);
                ASSERT_EQ(menus.shown().size(), 1u) << label;
                kxtest::PumpUntil([] { return false; }, 100);
            },
            label);
    }
};

TEST_F(ChartDialogLayoutTest, EveryDialogFitsAtEveryFontSizeInBothThemes) {
    for (const int theme : {0, 1}) {
        for (int font = 0; font < FontManager()->GetCount(); ++font) {
            const std::string suffix =
                "_font" + std::to_string(font) + "_theme" + std::to_string(theme);
            SCOPED_TRACE(suffix);
            ThemeManager()->ChangeTheme(theme);
            form_->ChangeTheme(theme);
            FontManager()->ChangeFont(font);
            form_->ChangeFont(font, true);
            // The technical settings open on the moving average, its pages shown beside the list.
            form_->Chart().SetActiveObjectInTopRegion(2, 0);
            Press(form_->TecButton(), "chart_technical" + suffix);
            Press(form_->PossetButton(), "chart_order_position" + suffix);
            // The chart's menu: the saved trend lines' manager.
            Choose(32824, "chart_trend_manager" + suffix);
            CheckChartEngineDialogs(suffix);
        }
    }
}

// A dialog that follows the font size is larger at 大 (entry 0) than at 小 (entry 3), its text
// with it.
TEST_F(ChartDialogLayoutTest, DialogsGrowWithTheFontSize) {
    QSize sizes[2];
    int fontHeights[2] = {0, 0};
    for (const int i : {0, 1}) {
        FontManager()->ChangeFont(i == 0 ? 3 : 0);
        chartpages::DZigZagSet dialog;
        sizes[i] = dialog.size();
        fontHeights[i] = QFontMetrics(dialog.font()).height();
    }
    EXPECT_GT(sizes[1].width(), sizes[0].width());
    EXPECT_GT(sizes[1].height(), sizes[0].height());
    EXPECT_GT(fontHeights[1], fontHeights[0]);
}

}  // namespace
