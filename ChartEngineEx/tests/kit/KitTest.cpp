// The chart test kit itself: the parent stand-in decodes what the chart sends while it is valid,
// the input script delivers a person's steps in order, and the shot writer saves pictures only
// when asked. The shots of an empty chart and of the drawing layer's chart habits, in the dark
// and the light look, are written here too.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdlib>
#include <cstring>

#include "ChartEngineEx/records/CProperties.h"
#include "kit/ChartInput.h"
#include "kit/ParentStandIn.h"
#include "kit/ShotWriter.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/PolygonRegion.h"
#include "platform/ui/Surfaces.h"

namespace {

using charttest::InputScript;
using charttest::ParentStandIn;
using namespace platform::ui;

constexpr uint32_t kUser = platform::kUserMessage;

TEST(ParentStandInTest, DecodesTextsAndRecordsWhileTheSenderHoldsThem) {
    platform::QtMessagePump pump;  // posted messages arrive through Qt's loop, as in the program
    ParentStandIn parent;
    parent.decodeRecord(21, [](platform::LParam l) {
        return std::to_string(*reinterpret_cast<const int32_t*>(l));
    });
    {
        std::string side = "3";
        std::string price = "151.234";
        platform::SendWindowMessage(parent.handle(), kUser + 94,
                                    reinterpret_cast<platform::WParam>(side.c_str()),
                                    reinterpret_cast<platform::LParam>(price.c_str()));
        char title[260];
        std::memset(title, 'x', sizeof title);  // no terminator inside: cut at the buffer's end
        platform::SendWindowMessage(parent.handle(), kUser + 84, 2,
                                    reinterpret_cast<platform::LParam>(title));
        const std::string key = "USD/JPY";
        platform::PostWindowMessage(parent.handle(), kUser + 29,
                                    reinterpret_cast<platform::WParam>(&key), 0);
        ASSERT_TRUE(kxtest::PumpUntil([&] { return parent.messages().size() == 3; }));
        const int32_t record = 1234;
        platform::SendWindowMessage(parent.handle(), kUser + 21, (7 << 16) | 1,
                                    reinterpret_cast<platform::LParam>(&record));
        platform::SendWindowMessage(parent.handle(), kUser + 96, 0, 0);
        // The sender's texts are gone now; the records keep their copies.
        side = "1";
        price.assign(price.size(), '?');
    }
    ASSERT_EQ(parent.messages().size(), 5u) << parent.dump();
    const auto& m = parent.messages();
    EXPECT_EQ(m[0].n, 94);
    EXPECT_EQ(m[0].wText, "3");
    EXPECT_EQ(m[0].lText, "151.234");
    EXPECT_EQ(m[1].n, 84);
    EXPECT_EQ(m[1].lText->size(), 260u);
    EXPECT_EQ(m[2].wText, "USD/JPY");
    EXPECT_EQ(m[3].wLow, 1);
    EXPECT_EQ(m[3].wHigh, 7);
    EXPECT_EQ(m[3].record, "1234");
    EXPECT_FALSE(m[4].wText.has_value());  // a null text stays unread
    EXPECT_EQ(parent.messagesOf(94).size(), 1u);
}

// Records what reaches it, in order.
class InputLog : public QWidget {
public:
    InputLog() {
        resize(200, 150);
        setFocusPolicy(Qt::StrongFocus);
    }
    std::vector<std::string> log;

protected:
    void mousePressEvent(QMouseEvent* e) override { add("press", e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* e) override { add("release", e->position().toPoint()); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { add("double", e->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton) {
            add("drag", e->position().toPoint());
        }
    }
    void wheelEvent(QWheelEvent* e) override {
        log.push_back("wheel " + std::to_string(e->angleDelta().y()));
    }
    void keyPressEvent(QKeyEvent* e) override { log.push_back("key " + std::to_string(e->key())); }
    void leaveEvent(QEvent*) override { log.push_back("leave"); }

private:
    void add(const char* what, QPoint at) {
        log.push_back(std::string(what) + ' ' + std::to_string(at.x()) + ',' +
                      std::to_string(at.y()));
    }
};

TEST(InputScriptTest, StepsArriveInOrderAsAPersonGivesThem) {
    InputLog widget;
    widget.show();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return widget.isVisible(); }));
    InputScript()
        .drag({10, 10}, {50, 30}, 2)
        .wheel({40, 40}, -120)
        .click({60, 60})
        .key(Qt::Key_Delete)
        .doubleClick({70, 70})
        .run(&widget);
    const std::vector<std::string> expected = {
        "press 10,10", "drag 30,20",    "drag 50,30",    "release 50,30",
        "wheel -120",  "press 60,60",   "release 60,60", "key " + std::to_string(Qt::Key_Delete),
        "press 70,70", "release 70,70", "double 70,70",  "release 70,70"};
    EXPECT_EQ(widget.log, expected);
    widget.log.clear();
    InputScript().leave().run(&widget);
    EXPECT_EQ(widget.log, std::vector<std::string>{"leave"});
}

// Shots go to KX_CHART_SHOTS when it is set, and nowhere when it is not.
class ScopedShotFolder {
public:
    explicit ScopedShotFolder(const std::string& folder) {
        if (const char* old = std::getenv("KX_CHART_SHOTS")) {
            old_ = old;
        }
        if (folder.empty()) {
            unsetenv("KX_CHART_SHOTS");
        } else {
            setenv("KX_CHART_SHOTS", folder.c_str(), 1);
        }
    }
    ~ScopedShotFolder() {
        if (old_) {
            setenv("KX_CHART_SHOTS", old_->c_str(), 1);
        } else {
            unsetenv("KX_CHART_SHOTS");
        }
    }

private:
    std::optional<std::string> old_;
};

TEST(ShotWriterTest, WritesOnlyWhenAFolderIsNamed) {
    kxtest::TempDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    {
        ScopedShotFolder none("");
        EXPECT_EQ(charttest::SaveShot(image, "nothing"), "");
    }
    ScopedShotFolder shots(dir.path() + "/shots");
    const std::string path = charttest::SaveShot(image, "red");
    ASSERT_EQ(path, dir.path() + "/shots/red.png");
    EXPECT_EQ(QImage(QString::fromStdString(path)).pixel(3, 3), QColor(Qt::red).rgb());
}

// A chart window's stand-in: the window surface in the chart's colours.
class ChartSurfaceWidget : public QWidget {
public:
    explicit ChartSurfaceWidget(ColorRef back) : surface(*this, back) { resize(480, 300); }
    WindowSurface surface;

protected:
    void paintEvent(QPaintEvent* event) override { surface.paint(*event); }
};

// The chart's layout colours: plot background, price scale at the right, time axis below.
void DrawEmptyChart(DrawingContext& dc, const CProperties& props, int width, int height) {
    const int32_t scale = props.m_nRightIndexWidth;
    const int32_t time = props.m_nTimeRegionHeight;
    dc.fillRect({0, 0, width, height}, props.m_crBack);
    dc.fillRect({width - scale, 0, width, height}, props.m_crIndexBack);
    dc.fillRect({0, height - time, width, height}, props.m_crIndexBack);
    dc.frameRect({0, 0, width - scale + 1, height - time + 1}, props.m_crIndexFrame);
}

// Every chart habit of the drawing layer on one picture: an alternate-fill star (its middle
// left open), a region frame, a filled polygon with a hole, XOR selection squares, a dotted XOR
// rubber band, a dash-dot base line, an arc, the focus outline, text at a point and a
// silhouette.
void DrawHabits(DrawingContext& dc, ColorRef ink, ColorRef accent) {
    const Point star[] = {{70, 24}, {101, 118}, {20, 60}, {120, 60}, {39, 118}};
    {
        ScopedPen pen(dc, Pen::solid(ink));
        ScopedBrush brush(dc, Brush::solid(accent));
        dc.polygon(star, std::size(star));
    }
    const Point holed[] = {{150, 30}, {250, 30}, {250, 120}, {150, 120}, {150, 30},
                           {180, 55}, {180, 95}, {220, 95},  {220, 55},  {180, 55}};
    const PolygonRegion region = PolygonRegion::FromPolygon(holed, std::size(holed), dc.surface());
    dc.fillRegion(region, Brush::solid(Rgb(0x2D, 0x92, 0x37)));
    dc.frameRegion(region, Brush::solid(ink), 2, 2);
    {
        ScopedPen pen(dc, Pen{PenStyle::DashDot, 1, ink});
        dc.moveTo({10, 150});
        dc.lineTo({400, 150});
        dc.arc({270, 30, 370, 130}, {370, 80}, {270, 80});
    }
    {
        ScopedRasterOp xorMode(dc, RasterOp::XorPen);
        ScopedPen pen(dc, Pen::solid(0xC8C8C8));
        ScopedBrush brush(dc, Brush::solid(0xC8C8C8));
        for (int x = 20; x < 400; x += 30) {
            dc.rectangle({x, 170, x + 6, 176});
        }
        ScopedPen dotted(dc, Pen{PenStyle::Dot, 1, Rgb(255, 255, 255)});
        ScopedBrush none(dc, Brush::none());
        dc.rectangle({140, 20, 390, 140});
    }
    dc.focusRect({10, 190, 200, 215});
    dc.setTextColor(ink);
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.textOut({16, 196}, "151.234  出来高帯 1,250");
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int i = 0; i < 16; ++i) {
        picture.setPixel(i, i, qRgba(255, 0, 0, 255));
        picture.setPixel(15 - i, i, qRgba(0, 0, 255, 255));
    }
    const auto bitmap = Bitmap::fromImage(picture);
    dc.drawSilhouette(bitmap.get(), {220, 195}, ink);
}

TEST(ChartShotsTest, EmptyChartThenTheDrawingHabitsInBothLooks) {
    const CProperties props;
    ChartSurfaceWidget chart(props.m_crBack);
    chart.show();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return chart.isVisible(); }));
    DrawEmptyChart(chart.surface.dc(), props, chart.width(), chart.height());
    chart.surface.flush({0, 0, chart.width(), chart.height()});
    const QImage empty = chart.grab().toImage();
    EXPECT_EQ(empty.pixel(10, 10) & 0xFFFFFFu, 0x001450u);  // COLORREF 0x501400 is RGB(0,20,80)
    charttest::SaveShot(chart, "empty_chart");

    struct Look {
        const char* name;
        ColorRef back;
        ColorRef ink;
        ColorRef accent;
    };
    for (const Look& look : {Look{"dark", props.m_crBack, Rgb(255, 255, 255), Rgb(232, 96, 48)},
                             Look{"light", Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(60, 120, 220)}}) {
        ChartSurfaceWidget widget(look.back);
        widget.show();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return widget.isVisible(); }));
        DrawingContext& dc = widget.surface.dc();
        dc.fillRect({0, 0, widget.width(), widget.height()}, look.back);
        DrawHabits(dc, look.ink, look.accent);
        widget.surface.flush({0, 0, widget.width(), widget.height()});
        const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The star's middle is left open by the alternate fill.
        EXPECT_EQ(shot.pixel(70, 72) & 0xFFFFFFu,
                  QColor::fromRgb(RedOf(look.back), GreenOf(look.back), BlueOf(look.back)).rgb() &
                      0xFFFFFFu)
            << look.name;
        charttest::SaveShot(widget, std::string("drawing_habits_") + look.name);
    }
}

}  // namespace
