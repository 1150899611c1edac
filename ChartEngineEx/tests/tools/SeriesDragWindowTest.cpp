// The chart window's outside exchanges as windows: a series dragged from one chart window onto
// another (real drag events delivered by the scripted drag runner), a drop from another process,
// the export command opening its workbook, and the trend file's message through the program's
// message box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <filesystem>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/tools/SeriesDrag.h"
#include "ChartEngineEx/tools/TrendFile.h"
#include "KXCommonLib/workbook/WorkbookOpener.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kit/ParentStandIn.h"
#include "kit/ShotWriter.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Color.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/MessageBox.h"

namespace series_drag_window_test {

using platform::ui::Rgb;

struct ChartWindow {
    ChartWindow() {
        kxtest::TestApp();
        parent.resize(700, 420);
        canvas.SetToolBarNeed(0);
        canvas.Create(&parent);
        canvas.setGeometry(0, 0, 700, 420);
        parent.show();
        kxtest::PumpUntil([&] { return canvas.isVisible(); });
        canvas_test::CanvasLoadDaily(canvas, 60, price, volume);
        QApplication::processEvents();
    }
    QPoint CentreOf(int32_t position) {
        const platform::ui::Rect r = canvas.GetRegionAt(position)->GetRegionRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    int32_t PaneId(int32_t position) {
        int32_t key = -1;
        void* object = nullptr;
        canvas.m_mapRegionCanvas.GetAtWithIndex(position, key, object);
        return key;
    }
    // Selects the first series of the pane at a position, as a click on it does.
    void SelectFirstSeries(int32_t position) {
        const int32_t pane = PaneId(position);
        canvas.SetActiveRegion(pane, canvas.GetRegion(pane)->GetDrawObjectMap().GetOrder().front());
    }
    int32_t ObjectsIn(int32_t position) {
        CRegionCanvas* pane = canvas.GetRegionAt(position);
        return pane == nullptr ? 0 : pane->GetSizeDrawObject();
    }

    platform::QtMessagePump pump;
    charttest::ParentStandIn parent;
    CCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
};

TEST(SeriesDragWindowTest, SeriesDraggedToAnotherWindowIsCopiedAndMovedWithShift) {
    ChartWindow source;
    ChartWindow target;
    ScriptedChartDialogs dialogs;
    ScopedChartDialogs scopedDialogs(dialogs);
    platform::ui::ScriptedDragRunner drag;
    platform::ui::ScopedDragRunner scopedDrag(drag);

    // The volume series, dropped on the other window's price pane.
    source.SelectFirstSeries(1);
    dialogs.Queue<DIndexOptionMembers>(seriesdrag::kIndexOptionDialog, chartdialogs::kIdOk);
    drag.dropOn(&target.canvas, target.CentreOf(0));
    EXPECT_EQ(source.canvas.DoDND(source.canvas.GetRegionAt(1), source.PaneId(1)),
              platform::ui::kDropEffectCopy);
    EXPECT_EQ(target.ObjectsIn(0), 2);
    EXPECT_EQ(source.ObjectsIn(1), 1);  // a copy leaves the source as it was
    EXPECT_EQ(source.canvas.m_nDragSourceRegion, -1);
    ASSERT_EQ(drag.runs().size(), 1u);
    EXPECT_EQ(drag.runs()[0].format, "CF_LONGARRAY");

    // With Shift held the series moves: the source removes it (and its pane closes).
    dialogs.Queue<DIndexOptionMembers>(seriesdrag::kIndexOptionDialog, chartdialogs::kIdOk);
    drag.dropOn(&target.canvas, target.CentreOf(1), Qt::ShiftModifier);
    EXPECT_EQ(source.canvas.DoDND(source.canvas.GetRegionAt(1), source.PaneId(1)),
              platform::ui::kDropEffectMove);
    EXPECT_EQ(target.ObjectsIn(1), 2);
    EXPECT_EQ(source.canvas.GetRegionCount(), 1);

    // Cancelling the index-option dialog refuses the drop: the drag sees no effect.
    source.SelectFirstSeries(0);
    dialogs.Queue<DIndexOptionMembers>(seriesdrag::kIndexOptionDialog, chartdialogs::kIdCancel);
    drag.dropOn(&target.canvas, target.CentreOf(0), Qt::ShiftModifier);
    EXPECT_EQ(source.canvas.DoDND(source.canvas.GetRegionAt(0), source.PaneId(0)),
              platform::ui::kDropEffectNone);
    EXPECT_EQ(source.ObjectsIn(0), 1);

    // Pictures of the window that took the drops, in a dark and a light look.
    for (const bool light : {false, true}) {
        target.canvas.SetBackColor(light ? Rgb(255, 255, 255) : Rgb(0, 20, 80));
        target.canvas.m_crTimeBack = light ? Rgb(236, 236, 240) : Rgb(37, 37, 37);
        target.canvas.m_crTimeFont = light ? Rgb(30, 30, 30) : Rgb(255, 255, 255);
        target.canvas.m_crTimeFrame = light ? Rgb(160, 160, 160) : Rgb(128, 128, 130);
        target.canvas.PaintNow();
        QApplication::processEvents();
        charttest::SaveShot(target.canvas,
                            std::string("series_dropped_") + (light ? "light" : "dark"));
    }
}

TEST(SeriesDragWindowTest, DropFromAnotherProcessIsRefused) {
    ChartWindow target;
    ScriptedChartDialogs dialogs;
    ScopedChartDialogs scopedDialogs(dialogs);
    dialogs.Queue<DIndexOptionMembers>(seriesdrag::kIndexOptionDialog, chartdialogs::kIdOk);
    // Another program offers a well-formed block under the very MIME type.
    ChartWindow sender;
    sender.SelectFirstSeries(1);
    SeriesDropBlock block;
    ASSERT_EQ(sender.canvas.MakeDragBlock(sender.PaneId(1), &block), 0);
    QMimeData foreign;
    const std::string bytes = SeriesDragBytes(block.words);
    foreign.setData(QString::fromStdString(platform::ui::PrivateDragMimeType("CF_LONGARRAY")),
                    QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QDragEnterEvent enter(target.CentreOf(0), Qt::CopyAction | Qt::MoveAction, &foreign,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target.canvas, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(target.CentreOf(0)), Qt::CopyAction | Qt::MoveAction, &foreign,
                    Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target.canvas, &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(target.ObjectsIn(0), 1);
    EXPECT_TRUE(dialogs.runs().empty());
}

TEST(SeriesDragWindowTest, ExportCommandOpensTheWrittenWorkbook) {
    kxtest::TempDir dir;
    std::vector<std::string> opened;
    SetWorkbookOpener([&opened](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    ChartWindow chart;
    chart.canvas.SetDataRoot(dir.path());
    platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kCommand, 32780, 0);
    SetWorkbookOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::filesystem::path(opened[0]).parent_path(),
              std::filesystem::path(dir.path() + "/export"));
    EXPECT_TRUE(std::filesystem::exists(opened[0]));
}

TEST(SeriesDragWindowTest, TrendFileOfAnotherMarketShowsTheProgramsMessageBox) {
    kxtest::TestApp();
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scoped(boxes);
    CTrendHistory history;  // market kind 0
    CTrendMap map;
    EXPECT_EQ(LoadTrendFile(history, std::string(KX_CHART_TEST_DATA) + "/trend/market1.TND", &map),
              0);
    EXPECT_TRUE(map.empty());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].request.text.find("株式"), std::string::npos);
}

}  // namespace series_drag_window_test
