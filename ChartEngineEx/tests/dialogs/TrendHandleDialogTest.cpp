// The saved trend-line manager run by the chart window (SetTrendDlg) on a shown chart with a tool
// drawn by a drag: its rows and texts, header clicks, deletions applied by OK only, delete all
// with a backup, and a backup opened again, with the buttons, rows and headers clicked as a person
// clicks them and the file dialogs scripted. The manager is rendered in both themes when
// KX_CONTROL_SHOTS names a folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/dialogs/TrendHandleDialog.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kit/ChartInput.h"
#include "kit/ParentStandIn.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListView.h"

namespace trend_handle_dialog_test {

namespace th = chartpages::trend_handle;
using platform::ui::ListView;

// A key is nine characters of product, padded with spaces, and five digits of period, 14 in all.
constexpr const char* kChartKey = "USD/JPY  02000";

// Makes n tools that have nothing but their kind set. With n = 0 the result is an empty array, not
// a null pointer, which is how a key without saved tools is tried.
std::unique_ptr<CTrendCellArray> Cells(size_t n, int32_t kind = 3) {
    auto cells = std::make_unique<CTrendCellArray>();
    for (size_t i = 0; i < n; ++i) {
        cells->push_back(std::make_unique<CTrendInfoCell>());
        cells->back()->info.kind = kind;
    }
    return cells;
}

struct ManagerChart {
    ManagerChart() {
        kxtest::TestApp();
        parent.resize(700, 500);
        canvas.Create(&parent);
        canvas.setGeometry(0, 0, 700, 500);
        canvas.SetDataRoot(root.path());
        parent.show();
        // The chart is loaded and painted once its window is really visible.
        kxtest::PumpUntil([&] { return canvas.isVisible(); });
        int32_t price = -1;
        int32_t volume = -1;
        canvas_test::CanvasLoadDaily(canvas, 60, price, volume);
        // While the manager runs, the chart's own tools are in the map under this key. A chart
        // with a drawn line therefore adds a daily USD/JPY row to the list.
        canvas.SetKeyString(kChartKey);
        canvas.PaintNow();
        QApplication::processEvents();
    }
    // A straight line drawn from its command by a drag over the price pane.
    void DrawLine(double from, double to) {
        // The command has to arrive before the drag, which would otherwise not draw a line.
        platform::MessageQueue::ui().send(canvas.handle(), chartmsg::kCommand, 32786, 0);
        const platform::ui::Rect r = canvas.GetRegion(0)->GetRealRegionRect();
        // Turns a fraction of the pane's width into a point at half its height, so the lines are
        // horizontal. With a left edge of 50 and a width of 600, 0.3 gives x = 230.
        const auto at = [&](double f) {
            return QPoint(r.left + static_cast<int>(f * r.width()), r.top + r.height() / 2);
        };
        charttest::InputScript().drag(at(from), at(to)).run(&canvas);
    }
    int32_t PaneTools() { return canvas.GetRegion(0)->GetTrendCount(); }
    // Runs the manager through the chart window; the step sees it shown and ends it with the
    // button it returns.
    void Run(const std::function<int32_t(chartpages::DTrendHandle&)>& step) {
        // The step has to be queued before SetTrendDlg is called, because that call returns only
        // when the manager has ended.
        platform::ui::ScriptedModalRunner runner;
        platform::ui::ScopedModalRunner scoped(runner);
        runner.then([&](QDialog& shown) {
            shown.show();
            kxtest::PumpUntil([&] { return shown.isVisible(); });
            // The cast is unchecked: the first modal dialog opened by the call has to be the
            // manager.
            auto& dialog = static_cast<chartpages::DTrendHandle&>(shown);
            const int32_t button = step(dialog);
            // The returned id is clicked as a real button, so the manager's own OK or Cancel
            // handling runs, and the code it ended with is then handed to the runner.
            Click(dialog, button);
            return dialog.endCode();
        });
        canvas.SetTrendDlg(&map, root.path());
        // Copied out because the runner ends with this function. Each run replaces the titles of
        // the one before.
        titles = runner.titles();
    }
    static void Click(chartpages::DTrendHandle& dialog, int32_t id) {
        QWidget* button = dialog.control(id);
        kxtest::MouseClick(button, button->rect().center());
    }
    static void ClickRow(chartpages::DTrendHandle& dialog, int32_t row,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ListView* list = dialog.List();
        QTreeWidgetItem* item = list->topLevelItem(row);
        // A row outside the visible part has no usable position to click, so it is scrolled into
        // view and pending events are handled before its rectangle is read.
        list->scrollToItem(item);
        QApplication::processEvents();
        const QPoint at = list->visualItemRect(item).center();
        kxtest::MouseMove(list->viewport(), at);
        // Press and release are sent separately in order to carry the modifiers; with Control held
        // the row is added to the selection instead of replacing it.
        kxtest::MousePress(list->viewport(), at, Qt::LeftButton, modifiers);
        kxtest::MouseRelease(list->viewport(), at, Qt::LeftButton, modifiers);
    }
    static void ClickHeader(chartpages::DTrendHandle& dialog, int32_t column) {
        QHeaderView* header = dialog.List()->header();
        // The middle of the section in viewport coordinates, so a header that is scrolled sideways
        // is still hit in the right column.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        kxtest::MouseClick(header->viewport(), at);
    }
    // Reads from top to bottom as the rows stand now, so the result shows the present sort order.
    static std::vector<std::string> Column(chartpages::DTrendHandle& dialog, int32_t column) {
        std::vector<std::string> texts;
        for (int32_t r = 0; r < dialog.List()->rowCount(); ++r)
            texts.push_back(dialog.List()->rowText(r, column));
        return texts;
    }

    // Members are destroyed from the last to the first, so the canvas goes before the parent
    // window it was created in. A Qt parent deletes the children it still has, which must not
    // happen to a member.
    platform::QtMessagePump pump;
    kxtest::TempDir root;
    charttest::ParentStandIn parent;
    CCanvas canvas;
    CTrendMap map;
    std::vector<std::string> titles;
};

// Of the six keys put in the map two are left out: one has 13 characters instead of 14, the other
// has no tools. The chart's own line adds the fifth row.
TEST(TrendHandleDialogTest, ListsTheListableKeysWithTheirPeriodsAndTheChartKeepsItsTool) {
    ManagerChart chart;
    chart.DrawLine(0.3, 0.6);
    ASSERT_EQ(chart.PaneTools(), 1);
    chart.map["USD/JPY  00000"] = Cells(1);
    chart.map["EUR/USD  01000"] = Cells(2);
    chart.map["EUR/USD  01999"] = Cells(10);
    chart.map["GBP/JPY  01005"] = Cells(9);
    chart.map["AUD/JPY  0100"] = Cells(1);   // too short
    chart.map["NZD/JPY  02000"] = Cells(0);  // nothing saved
    std::vector<std::vector<std::string>> columns;
    chart.Run([&](chartpages::DTrendHandle& dialog) {
        for (int32_t c = 0; c < 5; ++c)
            columns.push_back(ManagerChart::Column(dialog, c));
        EXPECT_EQ(dialog.List()->headerItem()->text(3).toStdString(), "時系例");
        return platform::ui::kIdCancelButton;
    });
    EXPECT_EQ(chart.titles, std::vector<std::string>{"保存トレンドライン管理"});
    // An assert, since the columns are indexed below.
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[0], (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // The rows come in key order, which puts the two USD/JPY keys last, 00000 before 02000.
    EXPECT_EQ(columns[1],
              (std::vector<std::string>{"EUR/USD", "EUR/USD", "GBP/JPY", "USD/JPY", "USD/JPY"}));
    EXPECT_EQ(columns[2], (std::vector<std::string>(5, "")));  // no name library is loaded
    // The texts belong to the periods 01000, 01999, 01005, 00000 and 02000, in that order.
    EXPECT_EQ(columns[3], (std::vector<std::string>{"30ﾃﾊ", "10ﾃﾊ", "5Minite", "Tick", "Day"}));
    EXPECT_EQ(columns[4], (std::vector<std::string>{"2", "10", "9", "1", "1"}));
    // The chart's tool was in the map while the manager ran and is on the chart again.
    EXPECT_EQ(chart.PaneTools(), 1);
}

// The direction flips with each header click, whichever column is clicked, and it outlives the
// dialog. Clicks one, three and five ascend, two and four descend.
TEST(TrendHandleDialogTest, HeaderClicksShareOneDirection) {
    ManagerChart chart;
    chart.map["USD/JPY  02000"] = Cells(9);
    chart.map["EUR/USD  03000"] = Cells(10);
    chart.map["GBP/JPY  04000"] = Cells(2);
    // The sort state is shared by all managers in the process, so it is reset here to make the
    // first click ascend whatever ran before.
    trendhandle::SharedTrendSort() = {};
    chart.Run([&](chartpages::DTrendHandle& dialog) {
        // The counts are compared as text, so "10" comes before "2" and "2" before "9".
        ManagerChart::ClickHeader(dialog, 4);  // counts as text, ascending
        EXPECT_EQ(ManagerChart::Column(dialog, 4), (std::vector<std::string>{"10", "2", "9"}));
        ManagerChart::ClickHeader(dialog, 4);
        EXPECT_EQ(ManagerChart::Column(dialog, 4), (std::vector<std::string>{"9", "2", "10"}));
        ManagerChart::ClickHeader(dialog, 1);  // the third click: ascending again
        EXPECT_EQ(ManagerChart::Column(dialog, 1),
                  (std::vector<std::string>{"EUR/USD", "GBP/JPY", "USD/JPY"}));
        // This is the fourth click, a descending one, and yet the numbers read 1, 2, 3: this
        // column is sorted the other way round.
        ManagerChart::ClickHeader(dialog, 0);  // row numbers run against the direction
        EXPECT_EQ(ManagerChart::Column(dialog, 0), (std::vector<std::string>{"1", "2", "3"}));
        return platform::ui::kIdCancelButton;
    });
    // A second manager goes on with the direction the first left: the fifth click ascends.
    chart.Run([&](chartpages::DTrendHandle& dialog) {
        // A new manager starts in key order, EUR/USD, GBP/JPY, USD/JPY, and does not sort by the
        // direction left behind until a header is clicked.
        EXPECT_EQ(ManagerChart::Column(dialog, 3),
                  (std::vector<std::string>{"Week", "Month", "Day"}));
        ManagerChart::ClickHeader(dialog, 3);
        EXPECT_EQ(ManagerChart::Column(dialog, 3),
                  (std::vector<std::string>{"Day", "Month", "Week"}));
        return platform::ui::kIdCancelButton;
    });
    // Puts the shared state back, so later tests do not inherit an odd number of clicks.
    trendhandle::SharedTrendSort() = {};
}

TEST(TrendHandleDialogTest, DeletionsApplyOnOkOnly) {
    // No line is drawn on this chart, so it adds no row and the map's size is just the number of
    // keys put in.
    ManagerChart chart;
    chart.map["EUR/USD  02000"] = Cells(1);
    chart.map["GBP/JPY  02000"] = Cells(2);
    chart.map["NZD/JPY  02000"] = Cells(3);
    // Selects the first and third rows together before deleting, so both have to go in one step.
    // Only GBP/JPY is left in the list, while the map is not yet changed.
    const auto deleteTwo = [](chartpages::DTrendHandle& dialog) {
        ManagerChart::ClickRow(dialog, 0);
        ManagerChart::ClickRow(dialog, 2, Qt::ControlModifier);
        ManagerChart::Click(dialog, th::kDelete);
        EXPECT_EQ(ManagerChart::Column(dialog, 1), std::vector<std::string>{"GBP/JPY"});
    };
    chart.Run([&](chartpages::DTrendHandle& dialog) {
        deleteTwo(dialog);
        return platform::ui::kIdCancelButton;
    });
    EXPECT_EQ(chart.map.size(), 3u);
    // Delete all is held back in the same way: the list is empty at once, but Cancel leaves the
    // three keys in the map.
    chart.Run([&](chartpages::DTrendHandle& dialog) {
        ManagerChart::Click(dialog, th::kDeleteAll);
        EXPECT_EQ(dialog.List()->rowCount(), 0);
        return platform::ui::kIdCancelButton;
    });
    EXPECT_EQ(chart.map.size(), 3u);
    chart.Run([&](chartpages::DTrendHandle& dialog) {
        deleteTwo(dialog);
        return platform::ui::kIdOkButton;
    });
    // An assert, because the next line reads the first entry of the map.
    ASSERT_EQ(chart.map.size(), 1u);
    EXPECT_EQ(chart.map.begin()->first, "GBP/JPY  02000");
    // Buttons that need a selection do nothing without one.
    chart.Run([&](chartpages::DTrendHandle& dialog) {
        // Clears whatever the manager may have selected on opening. The run ends with OK, so a
        // deletion wrongly noted here would reach the map and show in its size.
        dialog.List()->clearSelection();
        ManagerChart::Click(dialog, th::kDelete);
        ManagerChart::Click(dialog, th::kShortcut);
        return platform::ui::kIdOkButton;
    });
    EXPECT_EQ(chart.map.size(), 1u);
}

// A backup first applies what is pending and then saves, so after delete all it writes an empty
// map. Cancel cannot bring the keys back.
TEST(TrendHandleDialogTest, DeleteAllThenBackupWritesAnEmptyMapFromTheUsersFolder) {
    ManagerChart chart;
    chart.map["EUR/USD  02000"] = Cells(1);
    chart.map["GBP/JPY  02000"] = Cells(2);
    platform::ui::ScriptedCommonDialogs files;
    platform::ui::ScopedCommonDialogs scopedFiles(files);
    const std::string backup = chart.root.file("backup.TND");
    // The scripted file dialog answers with this path, which lies in the test's temporary folder.
    files.files.push_back(backup);
    chart.Run([&](chartpages::DTrendHandle& dialog) {
        ManagerChart::Click(dialog, th::kDeleteAll);
        ManagerChart::Click(dialog, th::kBackup);
        // The pending mark has been used up by the backup, so a later OK would have nothing more
        // to delete.
        EXPECT_FALSE(dialog.Pending().deleteAll());
        return platform::ui::kIdCancelButton;  // the backup already changed the map
    });
    ASSERT_EQ(files.fileRequests.size(), 1u);
    EXPECT_EQ(files.fileRequests[0].mode, platform::ui::FileDialogMode::Save);
    // The file dialog starts in the folder that was handed to SetTrendDlg, with the extension as a
    // pattern.
    EXPECT_EQ(files.fileRequests[0].initialName, chart.root.path() + "/*.TND");
    EXPECT_EQ(files.fileRequests[0].defaultExtension, "TND");
    EXPECT_TRUE(chart.map.empty());
    // The file is the one an empty map makes.
    const CTrendMap empty;
    // A second file is saved directly from an empty map and the two are compared byte for byte, so
    // the test need not know the file format.
    const std::string expected = chart.root.file("empty.TND");
    ASSERT_EQ(SaveTrendFile(CTrendHistory(), expected, &empty, chart.root.path(), 0), 1);
    EXPECT_EQ(kxtest::ReadFile(backup), kxtest::ReadFile(expected));
}

// The backup holds two tools for EUR/USD and the chart's one line. The chart and the map are then
// changed, so what is seen after opening can only come from the file.
TEST(TrendHandleDialogTest, ABackupOpenedAgainReplacesTheMapAndTheChartShowsItsKey) {
    ManagerChart chart;
    chart.DrawLine(0.2, 0.4);
    chart.map["EUR/USD  03000"] = Cells(2);
    platform::ui::ScriptedCommonDialogs files;
    platform::ui::ScopedCommonDialogs scopedFiles(files);
    const std::string backup = chart.root.file("saved.TND");
    files.files.push_back(backup);
    chart.Run([&](chartpages::DTrendHandle& dialog) {
        ManagerChart::Click(dialog, th::kBackup);
        return platform::ui::kIdOkButton;
    });
    // The line went into the backup and also has to be on the chart again before more are drawn.
    ASSERT_EQ(chart.PaneTools(), 1);
    // Two more lines; the map forgets the first key.
    chart.DrawLine(0.5, 0.7);
    chart.DrawLine(0.6, 0.9);
    ASSERT_EQ(chart.PaneTools(), 3);
    // With this key gone, the next manager lists just the chart's own row, with its three lines.
    chart.map.erase("EUR/USD  03000");
    // The same path is queued again, this time as the answer to the open dialog; the first entry
    // served the backup.
    files.files.push_back(backup);
    std::vector<std::string> afterOpen;
    chart.Run([&](chartpages::DTrendHandle& dialog) {
        EXPECT_EQ(ManagerChart::Column(dialog, 4), std::vector<std::string>{"3"});
        ManagerChart::Click(dialog, th::kOpen);
        afterOpen = ManagerChart::Column(dialog, 4);
        return platform::ui::kIdOkButton;
    });
    // The requests of both runs are collected in one list: the save is entry 0 and the open is
    // entry 1.
    ASSERT_EQ(files.fileRequests.size(), 2u);
    EXPECT_EQ(files.fileRequests[1].mode, platform::ui::FileDialogMode::Open);
    EXPECT_EQ(files.fileRequests[1].initialName, chart.root.path() + "/*.TND");
    // In key order: EUR/USD with its two tools, then the chart's key with one instead of three.
    EXPECT_EQ(afterOpen, (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(chart.map.count("EUR/USD  03000"), 1u);
    // The chart shows what the file holds under its key: the one line of the backup.
    EXPECT_EQ(chart.PaneTools(), 1);
}

// The second key splits into the code "000001234" and the period "01005". The code is sent as the
// number 1234, and the period as 1 in the high word and 5 in the low word, 65541 together.
TEST(TrendHandleDialogTest, TheShortcutAsksTheChartsParentForTheRowsProductAndPeriod) {
    ManagerChart chart;
    chart.map["EUR/USD  02000"] = Cells(1);
    chart.map["00000123401005"] = Cells(2);  // a numeric code of 9 characters, 5 minutes
    // Drops the messages the parent received while the chart was set up, so the count below covers
    // the shortcut alone.
    chart.parent.clear();
    chart.Run([&](chartpages::DTrendHandle& dialog) {
        // The numeric key is row 0, because digits sort before letters.
        ManagerChart::ClickRow(dialog, 0);
        ManagerChart::Click(dialog, th::kShortcut);
        return platform::ui::kIdCancelButton;  // the manager stays open until closed
    });
    // The message may reach the parent after the manager has closed, so events are pumped until it
    // is there.
    kxtest::PumpUntil([&] { return !chart.parent.messagesOf(51).empty(); });
    const std::vector<charttest::ParentMessage> sent = chart.parent.messagesOf(51);
    ASSERT_EQ(sent.size(), 1u) << chart.parent.dump();
    EXPECT_EQ(sent[0].wParam, 1234u);
    EXPECT_EQ(sent[0].lParam, (1 << 16) | 5);
}

// Row number 65536 cut to 16 bits would be 0, so a manager that kept it in 16 bits would delete
// the first key in place of the last.
TEST(TrendHandleDialogTest, RowsAreKeptByTheirFullNumber) {
    ManagerChart chart;
    // One row more than 16 bits count: the last row's number is 65536.
    constexpr int32_t kRows = 65537;
    char key[16];
    for (int32_t i = 0; i < kRows; ++i) {
        // The key has the usual 14 characters, which with the closing zero fit the buffer of 16.
        // The number is padded with zeros so that key order is number order and row i holds key i.
        std::snprintf(key, sizeof key, "K%08d02000", i);
        chart.map[key] = Cells(1);
    }
    chart.Run([&](chartpages::DTrendHandle& dialog) {
        EXPECT_EQ(dialog.List()->rowCount(), kRows);
        ManagerChart::ClickRow(dialog, kRows - 1);
        ManagerChart::Click(dialog, th::kDelete);
        return platform::ui::kIdOkButton;
    });
    EXPECT_EQ(chart.map.count("K0006553602000"), 0u);  // the row deleted
    EXPECT_EQ(chart.map.count("K0000000002000"), 1u);  // not the row 65536 places before it
    // Exactly one key is gone.
    EXPECT_EQ(chart.map.size(), static_cast<size_t>(kRows - 1));
}

// The light and dark palettes of the other settings pages' pictures.
QPalette PaletteOf(bool dark) {
    QPalette palette;
    const QColor text = dark ? QColor(230, 230, 230) : QColor(0, 0, 0);
    palette.setColor(QPalette::Window, dark ? QColor(40, 42, 46) : QColor(215, 216, 218));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, dark ? QColor(20, 20, 24) : QColor(255, 255, 255));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, dark ? QColor(60, 62, 66) : QColor(230, 230, 230));
    palette.setColor(QPalette::ButtonText, text);
    return palette;
}

// The same manager is rendered once in each palette, with a row selected so that the highlight is
// in the picture. The rendering is checked for being non-empty even when no folder is set.
TEST(TrendHandleDialogTest, ShotsInBothThemes) {
    ManagerChart chart;
    chart.DrawLine(0.3, 0.6);
    chart.map["EUR/USD  01005"] = Cells(4);
    chart.map["GBP/JPY  03000"] = Cells(12);
    for (const bool dark : {false, true}) {
        chart.Run([&](chartpages::DTrendHandle& dialog) {
            // The palette is set on the open dialog, so it has to come before the grab.
            dialog.setPalette(PaletteOf(dark));
            ManagerChart::ClickRow(dialog, 1);
            QApplication::processEvents();
            const QImage image = dialog.grab().toImage();
            EXPECT_FALSE(image.isNull());
            if (const char* folder = std::getenv("KX_CONTROL_SHOTS"))
                image.save(QString::fromStdString(std::string(folder) + "/chart_trend_handle_" +
                                                  (dark ? "dark" : "light") + ".png"));
            return platform::ui::kIdCancelButton;
        });
    }
    // The two keys put in and the chart's own. Running the manager twice leaves one entry for the
    // chart, not one for each run.
    EXPECT_EQ(chart.map.size(), 3u);
}

}  // namespace trend_handle_dialog_test
