// The cross cursor under a moving pointer: XOR lines that leave the picture as it was when they
// move on, and one repaint when the pointer leaves the plot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kit/ChartInput.h"
#include "kit/ParentStandIn.h"
#include "kit/ShotWriter.h"
#include "kxtest/TestApp.h"
#include "platform/core/QtMessagePump.h"

namespace {

using charttest::InputScript;

struct CrossChart {
    CrossChart() {
        kxtest::TestApp();
        parent.resize(800, 600);
        canvas.Create(&parent);
        canvas.setGeometry(0, 0, 800, 600);
        parent.show();
        kxtest::PumpUntil([&] { return canvas.isVisible(); });
        canvas_test::CanvasLoadDaily(canvas, 300, price, volume);
        canvas.SetChartCrossCursor(1);
        canvas.PaintNow();
        QApplication::processEvents();
    }
    QImage Front() { return canvas.FrontSurface().image().copy(); }

    platform::QtMessagePump pump;
    charttest::ParentStandIn parent;
    CCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
};

TEST(CanvasCrossTest, MovingTheCrossRestoresThePixelsUnderIt) {
    CrossChart chart;
    const QImage plain = chart.Front();
    const QPoint p1(300, 150);
    const QPoint p2(420, 260);
    InputScript().move(p1).run(&chart.canvas);
    EXPECT_EQ(chart.canvas.GetCrossPoint(), (platform::ui::Point{300, 150}));
    const QImage crossed = chart.Front();
    // Both lines invert what lies under them.
    for (const QPoint at : {QPoint(p1.x(), 100), QPoint(200, p1.y())}) {
        EXPECT_EQ(crossed.pixel(at), plain.pixel(at) ^ 0x00FFFFFFu) << at.x() << "," << at.y();
    }
    InputScript().move(p2).run(&chart.canvas);
    const QImage moved = chart.Front();
    for (const QPoint at : {QPoint(p1.x(), 100), QPoint(200, p1.y())}) {
        EXPECT_EQ(moved.pixel(at), plain.pixel(at));
    }
    EXPECT_NE(moved.pixel(QPoint(p2.x(), 100)), plain.pixel(QPoint(p2.x(), 100)));
    charttest::SaveShot(moved, "cross_cursor");
}

TEST(CanvasCrossTest, LeavingThePlotRemovesTheCrossOnce) {
    CrossChart chart;
    const QImage plain = chart.Front();
    const int32_t scaleX = chart.canvas.m_rcChart.right - 20;  // in the right price scale
    InputScript().move({300, 150}).move({scaleX, 150}).run(&chart.canvas);
    EXPECT_EQ(chart.canvas.GetCrossPoint(), (platform::ui::Point{-1, -1}));
    EXPECT_EQ(chart.Front(), plain);
    // Further moves outside change nothing.
    InputScript().move({scaleX, 170}).run(&chart.canvas);
    EXPECT_EQ(chart.Front(), plain);
}

}  // namespace
