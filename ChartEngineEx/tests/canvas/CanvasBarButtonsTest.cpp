// The bottom bar's buttons that a chart hides after Create (the line-style and colour split
// buttons, the magnification link) when a chart shows them, clicked with the mouse on the real
// window; and the bitmap button and combo box the library offers beside its bars.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/CChartBitmapButton.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/controls/CLineStyle.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kit/ParentStandIn.h"
#include "kit/ShotWriter.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/CapturingPopup.h"
#include "platform/ui/Surfaces.h"

namespace {

struct BarButtonsChart {
    explicit BarButtonsChart(int width = 600, int height = 400) {
        kxtest::TestApp();
        parent.resize(width, height);
        canvas.Create(&parent);
        canvas.setGeometry(0, 0, width, height);
        parent.show();
        kxtest::PumpUntil([&] { return canvas.isVisible(); });
        canvas_test::CanvasLoadDaily(canvas, 200, price, volume);
        QApplication::processEvents();
    }
    CChartBtmBar& Bar() { return canvas.BottomBar(); }
    QWidget* Button(int32_t id) { return dynamic_cast<QWidget*>(Bar().GetCtrl(id)); }
    // Shows the two split buttons as a chart that offers them does, and lays the bar out.
    void ShowSplitButtons() {
        Bar().ShowButton(2005, true);
        Bar().ShowButton(2006, true);
        Bar().AdjustCounts(0, 2);
        Bar().SetSize();
        QApplication::processEvents();
    }
    void Click(QWidget* button, QPoint at) {
        kxtest::MouseMove(button, at);
        kxtest::MouseClick(button, at);
        QApplication::processEvents();
    }

    platform::QtMessagePump pump;
    charttest::ParentStandIn parent;
    CCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
};

template <typename Popup>
Popup* OpenPopup() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* popup = dynamic_cast<Popup*>(widget); popup != nullptr && popup->isVisible()) {
            return popup;
        }
    }
    return nullptr;
}

// Ends an open pop-up with Escape, as a person would, and waits until it is gone.
void EscapePopup(QWidget* popup, int32_t before) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(popup, &press);
    kxtest::PumpUntil([&] { return platform::ui::CapturingPopup::liveCount() <= before; });
}

}  // namespace

TEST(CanvasBarButtonsTest, SplitButtonsRepeatTheKeptChoiceOrOpenTheirPopUps) {
    BarButtonsChart chart;
    ASSERT_TRUE(chart.Button(2005)->isHidden());
    ASSERT_TRUE(chart.Button(2006)->isHidden());
    chart.ShowSplitButtons();
    auto* style = dynamic_cast<CChartMsButton*>(chart.Bar().GetCtrl(2005));
    auto* colour = dynamic_cast<CChartMsButton*>(chart.Bar().GetCtrl(2006));
    ASSERT_NE(style, nullptr);
    ASSERT_NE(colour, nullptr);
    EXPECT_FALSE(chart.Button(2005)->isHidden());
    EXPECT_EQ(chart.Button(2005)->width(), 30);
    // 600 less 8 buttons, 2 separators and now 2 split buttons: a = 378, scroll 278.
    EXPECT_EQ(chart.Bar().ScrollBar()->width(), 278);
    // The parts of a 30-pixel split button: the button part ends 12 pixels before the inner
    // right edge, the arrow part is its last 11 pixels.
    EXPECT_EQ(style->ButtonPart().right, 17);
    EXPECT_EQ(style->ArrowPart().left, 18);
    EXPECT_EQ(style->ArrowPart().right, 29);

    const int32_t popups = platform::ui::CapturingPopup::liveCount();
    // The arrow part opens the pop-up; the command reaches the chart window.
    chart.Click(chart.Button(2006), QPoint(25, 10));
    EXPECT_EQ(chart.canvas.LastCommand(), 2006);
    EXPECT_EQ(colour->ClickedPart(), 2);
    CColourPopup* palette = OpenPopup<CColourPopup>();
    ASSERT_NE(palette, nullptr);
    // It opens 148 left of the button's right edge and 118 above its top, on black.
    const QPoint corner = chart.Button(2006)->mapToGlobal(QPoint(30, 0));
    EXPECT_EQ(palette->pos(), QPoint(corner.x() - 148, corner.y() - 118));
    EscapePopup(palette, popups);
    // The pop-up's choice comes back to the bar, which keeps it.
    platform::MessageQueue::ui().send(chart.Bar().handle(), chartmsg::kBarColourChosen, 0x00123456,
                                      0);
    EXPECT_EQ(chart.Bar().m_crCurrent, 0x00123456u);
    // The button part applies the kept colour again and opens nothing.
    chart.Click(chart.Button(2006), QPoint(8, 10));
    EXPECT_EQ(colour->ClickedPart(), 1);
    EXPECT_EQ(chart.canvas.LastCommand(), 2006);
    EXPECT_EQ(platform::ui::CapturingPopup::liveCount(), popups);

    // The line-style button likewise: its arrow opens the style list at its right edge.
    chart.Click(chart.Button(2005), QPoint(25, 10));
    EXPECT_EQ(chart.canvas.LastCommand(), 2005);
    CLineStyleWnd* styles = OpenPopup<CLineStyleWnd>();
    ASSERT_NE(styles, nullptr);
    EscapePopup(styles, popups);
    platform::MessageQueue::ui().send(chart.Bar().handle(), chartmsg::kBarLineStyle, 4, 0);
    EXPECT_EQ(chart.Bar().m_nCurStyle, 4);
    chart.Click(chart.Button(2005), QPoint(8, 10));
    EXPECT_EQ(style->ClickedPart(), 1);
    EXPECT_EQ(platform::ui::CapturingPopup::liveCount(), popups);
    // A press released off the button sends nothing.
    kxtest::MousePress(chart.Button(2005), QPoint(8, 10));
    kxtest::MouseMove(chart.Button(2005), QPoint(80, 10));
    kxtest::MouseRelease(chart.Button(2005), QPoint(80, 10));
    QApplication::processEvents();
    EXPECT_EQ(platform::ui::CapturingPopup::liveCount(), popups);
}

TEST(CanvasBarButtonsTest, MagnificationLinkButtonShowsAndPostsTheBarsShown) {
    BarButtonsChart chart;
    QWidget* link = chart.Button(2013);
    ASSERT_TRUE(link->isHidden());
    EXPECT_TRUE(chart.Button(2008)->isHidden());
    chart.canvas.ShowMagLinkBtn(1);
    QApplication::processEvents();
    EXPECT_FALSE(link->isHidden());
    EXPECT_EQ(chart.Bar().PushCount(), 9);
    EXPECT_EQ(chart.Bar().ScrollBar()->width(), 338 - 19);
    // Shown twice, counted once.
    chart.canvas.ShowMagLinkBtn(1);
    EXPECT_EQ(chart.Bar().PushCount(), 9);
    // It stands right of the slider.
    EXPECT_EQ(link->x(), chart.Bar().SliderBar()->geometry().right() + 1);
    chart.Click(link, link->rect().center());
    kxtest::PumpUntil([&] { return !chart.parent.messagesOf(989).empty(); });
    const auto posted = chart.parent.messagesOf(989);
    ASSERT_EQ(posted.size(), 1u) << chart.parent.dump();
    EXPECT_EQ(static_cast<int32_t>(posted[0].wParam), chart.canvas.m_nDispCnt);
    chart.canvas.ShowMagLinkBtn(0);
    QApplication::processEvents();
    EXPECT_TRUE(link->isHidden());
    EXPECT_EQ(chart.Bar().PushCount(), 8);
    EXPECT_EQ(chart.Bar().ScrollBar()->width(), 338);
}

TEST(CanvasBarButtonsTest, BitmapButtonCombinesItsPictureIntoTheInvertedBackground) {
    kxtest::TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two 10 x 10 images side by side: red, then green.
    QImage strip(20, 10, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 0));
    for (int y = 0; y < 10; ++y) {
        for (int x = 10; x < 20; ++x) {
            strip.setPixelColor(x, y, QColor(0, 255, 0));
        }
    }
    const std::string path = dir.filePath("strip.png").toStdString();
    ASSERT_TRUE(strip.save(QString::fromStdString(path)));

    CChartBitmapButton button;
    EXPECT_EQ(button.LoadBitampsFromFile(dir.filePath("missing.png").toStdString()), 0);
    EXPECT_FALSE(button.HasBitmap());
    ASSERT_EQ(button.LoadBitampsFromFile(path), 1);
    struct Case {
        int32_t firstImage;
        platform::ui::ColorRef back;
        QColor expected;
    };
    // White inverted is black, so the picture shows as it is; a black ground inverts to white
    // and the picture shows inverted.
    for (const Case& c : {Case{1, platform::ui::Rgb(255, 255, 255), QColor(255, 0, 0)},
                          Case{0, platform::ui::Rgb(255, 255, 255), QColor(0, 255, 0)},
                          Case{1, platform::ui::Rgb(0, 0, 0), QColor(0, 255, 255)}}) {
        button.SetFirstImage(c.firstImage);
        button.SetBackColor(c.back);
        platform::ui::MemorySurface surface({10, 10}, platform::ui::Rgb(90, 90, 90));
        button.DrawItem(surface.dc(), {0, 0, 10, 10});
        EXPECT_EQ(surface.image().pixelColor(5, 5), c.expected) << c.firstImage;
    }
    // Without a picture nothing is drawn.
    CChartBitmapButton empty;
    platform::ui::MemorySurface surface({10, 10}, platform::ui::Rgb(90, 90, 90));
    empty.DrawItem(surface.dc(), {0, 0, 10, 10});
    EXPECT_EQ(surface.image().pixelColor(5, 5), QColor(90, 90, 90));
}

TEST(CanvasBarButtonsTest, ComboBoxFillsItselfOnCreation) {
    kxtest::TestApp();
    QWidget host;
    CChartComboBox combo;
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.Create(&host, {4, 4, 104, 24}), 1);
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(0), "1111");
    EXPECT_EQ(combo.itemText(3), "4444");
    EXPECT_EQ(combo.geometry(), QRect(4, 4, 100, 20));
}

// Pictures in both looks: the bottom bar with every button a chart can show, and candles with
// corporate-action marks from a companion series; the marks' pictures come from the install.
TEST(CanvasBarButtonsTest, EveryButtonAndCorporateActionMarksShots) {
    const std::string savedAppPath = platform::GetAppPath();
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    for (const bool light : {false, true}) {
        BarButtonsChart chart(900, 420);
        if (light) {
            chart.canvas.SetBackColor(platform::ui::Rgb(255, 255, 255));
            chart.canvas.m_Properties.m_crIndexBack = platform::ui::Rgb(236, 236, 240);
            chart.canvas.m_Properties.m_crIndex = platform::ui::Rgb(30, 30, 30);
            chart.canvas.m_crTimeBack = platform::ui::Rgb(236, 236, 240);
            chart.canvas.m_crTimeFont = platform::ui::Rgb(30, 30, 30);
            chart.canvas.m_crTimeFrame = platform::ui::Rgb(160, 160, 160);
        }
        chart.ShowSplitButtons();
        chart.canvas.ShowMagLinkBtn(1);
        // Codes 1, 4, 6, 15 and 27 with their ratios at five bars of the 200 (newest first).
        std::vector<int32_t> rights(200, 0);
        rights[6] = (100 << 16) | 1;
        rights[18] = (200 << 16) | 4;
        rights[30] = (100 << 16) | 6;
        rights[45] = (100 << 16) | 15;
        rights[60] = (100 << 16) | 27;
        chart.canvas.StopDraw();
        const int32_t companion =
            chart.canvas.AddData(rights.data(), 200, 0, 0, 1014, 1, "", 0, 0, 0, 0, "", 0);
        ASSERT_GE(companion, 0);
        chart.canvas.StartDraw();
        chart.canvas.SetDispCnt(70);
        chart.canvas.CalcXScale();
        chart.canvas.SetAutoScale();
        chart.canvas.PaintNow();
        QApplication::processEvents();
        const std::string look = light ? "light" : "dark";
        charttest::SaveShot(chart.canvas, "canvas_rights_" + look);
        charttest::SaveShot(chart.canvas.BottomBar(), "canvas_bottom_bar_all_" + look);
        // The marks' tag ground shows in the price pane.
        const QImage picture = chart.canvas.FrontSurface().image();
        int32_t tagPixels = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                tagPixels += QColor(picture.pixel(x, y)) == QColor(255, 248, 214) ? 1 : 0;
            }
        }
        EXPECT_GT(tagPixels, 5 * 40) << look;
    }
    platform::SetAppPathForTesting(savedAppPath);
}

// News marks in the price pane's news strip, in both looks: categories 1 to 4 stacked under the
// candles of the bars that carry news.
TEST(CanvasBarButtonsTest, NewsMarksShots) {
    // The bars' pictures come from the install.
    const std::string savedAppPath = platform::GetAppPath();
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    for (const bool light : {false, true}) {
        BarButtonsChart chart(900, 420);
        if (light) {
            chart.canvas.SetBackColor(platform::ui::Rgb(255, 255, 255));
            chart.canvas.m_Properties.m_crIndexBack = platform::ui::Rgb(236, 236, 240);
            chart.canvas.m_Properties.m_crIndex = platform::ui::Rgb(30, 30, 30);
            chart.canvas.m_crTimeBack = platform::ui::Rgb(236, 236, 240);
            chart.canvas.m_crTimeFont = platform::ui::Rgb(30, 30, 30);
            chart.canvas.m_crTimeFrame = platform::ui::Rgb(160, 160, 160);
        }
        const std::vector<int32_t> dates = canvas_test::CanvasDays(200);
        constexpr int32_t kNone = CDataCell::kEmptySlot;
        const int32_t times[4] = {dates[3], dates[12], dates[25], dates[40]};
        const int32_t first[4] = {1, kNone, 1, 1};
        const int32_t second[4] = {kNone, 2, 2, kNone};
        const int32_t third[4] = {kNone, kNone, 3, kNone};
        const int32_t fourth[4] = {kNone, 4, 4, kNone};
        chart.canvas.SetRegionForNews(0, 1);
        chart.canvas.AddNewsData(chart.price, times, first, second, third, fourth, 4);
        chart.canvas.SetDispCnt(60);
        chart.canvas.CalcXScale();
        chart.canvas.SetAutoScale();
        chart.canvas.PaintNow();
        QApplication::processEvents();
        charttest::SaveShot(chart.canvas, std::string("canvas_news_") + (light ? "light" : "dark"));
        // The second category's green strips stand under two bars: two runs of columns.
        const QImage picture = chart.canvas.FrontSurface().image();
        int32_t runs = 0;
        bool inRun = false;
        for (int x = 0; x < picture.width(); ++x) {
            bool green = false;
            for (int y = 0; y < picture.height() && !green; ++y) {
                green = QColor(picture.pixel(x, y)) == QColor(0, 255, 0);
            }
            runs += green && !inRun ? 1 : 0;
            inRun = green;
        }
        EXPECT_EQ(runs, 2) << (light ? "light" : "dark");
    }
    platform::SetAppPathForTesting(savedAppPath);
}
