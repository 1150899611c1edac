// A scroll bar that keeps the pixels of its looks lays down what a plain scroll bar in the same
// state draws, in each state a bar passes through (range, value, size, enabled, palette), on
// both 32-bit formats a window paints on, and draws a look anew once anything it is drawn from
// changes (a kept look shown after a change is the fault this guards against).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <functional>
#include <memory>

#include "kxtest/TestApp.h"
#include "platform/ui/KeptScrollBar.h"

namespace kept_scroll_bar_test {

using platform::ui::KeptScrollBar;

QImage Drawn(QScrollBar& bar, QImage::Format format) {
    QImage image(bar.size(), format);
    image.fill(qRgb(12, 200, 40));
    bar.render(&image);
    return image;
}

struct Step {
    const char* what;
    std::function<void(QScrollBar&)> apply;
};

void CheckSteps(Qt::Orientation orientation, QSize size, QImage::Format format) {
    kxtest::TestApp();
    QScrollBar plain(orientation);
    KeptScrollBar kept(orientation);
    const Step steps[] = {
        {"start", [size](QScrollBar& b) { b.resize(size); }},
        {"range", [](QScrollBar& b) { b.setRange(0, 15); }},
        {"value", [](QScrollBar& b) { b.setValue(7); }},
        {"page step", [](QScrollBar& b) { b.setPageStep(3); }},
        {"end", [](QScrollBar& b) { b.setValue(15); }},
        {"disabled", [](QScrollBar& b) { b.setEnabled(false); }},
        {"enabled", [](QScrollBar& b) { b.setEnabled(true); }},
        {"palette",
         [](QScrollBar& b) {
             QPalette palette = b.palette();
             palette.setColor(QPalette::Button, QColor(90, 30, 30));
             palette.setColor(QPalette::Window, QColor(20, 60, 20));
             b.setPalette(palette);
         }},
        {"longer",
         [](QScrollBar& b) { b.resize(b.size() + QSize(b.width() / 3, b.height() / 3)); }},
        {"back to the start", [](QScrollBar& b) { b.setValue(0); }},
    };
    for (const Step& step : steps) {
        step.apply(plain);
        step.apply(kept);
        const QImage expected = Drawn(plain, format);
        // The first paint of a look draws it, the second keeps it, the third lays the kept
        // pixels down.
        EXPECT_EQ(expected, Drawn(kept, format)) << step.what;
        EXPECT_EQ(expected, Drawn(kept, format)) << step.what << " (kept)";
        EXPECT_EQ(expected, Drawn(kept, format)) << step.what << " (laid down)";
        EXPECT_GE(kept.keptLooks(), 1u) << step.what;
        EXPECT_LE(kept.keptLooks(), 4u) << step.what;
    }
}

TEST(KeptScrollBarTest, LaysDownWhatAPlainBarDrawsInEachStateItPassesThrough) {
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        SCOPED_TRACE(format);
        CheckSteps(Qt::Horizontal, QSize(471, 14), format);
        CheckSteps(Qt::Vertical, QSize(14, 126), format);
    }
}

// A bar scrolled step by step paints each look once and keeps none of them: keeping a look
// draws it twice, which only a look painted again repays.
TEST(KeptScrollBarTest, ALookIsKeptTheSecondTimeItIsPainted) {
    kxtest::TestApp();
    KeptScrollBar bar(Qt::Vertical);
    bar.resize(14, 126);
    bar.setRange(0, 15);
    for (int value = 0; value <= 15; ++value) {
        bar.setValue(value);
        Drawn(bar, QImage::Format_RGB32);
    }
    EXPECT_EQ(0u, bar.keptLooks());
    Drawn(bar, QImage::Format_RGB32);
    EXPECT_EQ(1u, bar.keptLooks());
}

// Drawn through a scaling painter (a print, a scaled picture), the bar is drawn by the style as
// a plain bar is, and nothing is kept.
TEST(KeptScrollBarTest, AScalingPainterGetsTheStylesDrawing) {
    kxtest::TestApp();
    const auto drawnScaled = [](QScrollBar& bar) {
        bar.resize(200, 14);
        bar.setRange(0, 10);
        bar.setValue(4);
        QImage image(400, 28, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(2, 2);
        bar.render(&painter);
        painter.end();
        return image;
    };
    QScrollBar plain(Qt::Horizontal);
    KeptScrollBar kept(Qt::Horizontal);
    EXPECT_EQ(drawnScaled(plain), drawnScaled(kept));
    EXPECT_EQ(0u, kept.keptLooks());
}

}  // namespace kept_scroll_bar_test
