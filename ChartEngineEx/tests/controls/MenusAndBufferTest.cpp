// The buffered drawing context and the flat owner-drawn menus: conversion and measurement of a
// menu, pictures lent by a tool bar, the plain look without the XP look, and the drawing of each
// kind of item.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ChartEngineEx/controls/CBufferDC.h"
#include "ChartEngineEx/controls/GdiHelpers.h"
#include "ChartEngineEx/controls/Menu2XP.h"
#include "ControlsTestSupport.h"
#include "kit/ShotWriter.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/Surfaces.h"

using namespace platform::ui;

namespace {

// Checks the buffered context pixel by pixel and the owner-drawn menus by their measurements,
// recorded drawing calls and final pixels. A menu is first converted by Menu2XP_InitMenuPopup,
// which fills the itemData that measuring relies on, and is then drawn item by item. Expected
// sizes and colours are worked out from the current GUI font and system colours, so the tests
// don't depend on a theme. Tool bars are local objects attached to a window, and each test that
// attaches one detaches it before it ends.
TEST(CBufferDC, CopiesOnlyItsRectangleInTheDestinationsCoordinates) {
    kxtest::TestApp();
    MemorySurface surface({60, 40}, Rgb(255, 255, 255));
    {
        // The buffer lives only in this block. The checks that follow need its content to have
        // reached the surface when it is destroyed.
        CBufferDC buffer(surface.dc(), {10, 5, 30, 20});
        EXPECT_EQ(Rect({10, 5, 30, 20}), buffer.rect());
        buffer.dc().fillRect({0, 0, 60, 40}, Rgb(255, 0, 0));  // spills everywhere
        buffer.dc().fillRect({10, 5, 11, 6}, Rgb(0, 0, 255));  // the rectangle's first pixel
    }
    const QImage& image = surface.image();
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            // The right and bottom edges are outside: the copied area is x 10 to 29 and y 5 to 19.
            const bool inside = Rect{10, 5, 30, 20}.contains({x, y});
            const QColor expected = !inside               ? QColor(255, 255, 255)
                                    : (x == 10 && y == 5) ? QColor(0, 0, 255)
                                                          : QColor(255, 0, 0);
            // ASSERT ends the test at the first wrong pixel, which avoids up to 2400 failure
            // messages.
            ASSERT_EQ(expected, image.pixelColor(x, y)) << x << "," << y;
        }
}

TEST(CBufferDC, AnEmptyRectangleFallsBackToTheClipBox) {
    kxtest::TestApp();
    MemorySurface surface({60, 40}, Rgb(255, 255, 255));
    // The clip is set before the buffer is made, because the buffer takes its rectangle from it.
    surface.dc().setClip(Rect{5, 6, 25, 16});
    {
        CBufferDC buffer(surface.dc(), {});
        EXPECT_EQ(Rect({5, 6, 25, 16}), buffer.rect());
        buffer.dc().fillRect({0, 0, 60, 40}, Rgb(0, 128, 0));
    }
    // (5, 6) is the first pixel inside the clip, (4, 6) lies just left of it and x = 25 is the
    // first column past its right edge.
    EXPECT_EQ(QColor(0, 128, 0), surface.image().pixelColor(5, 6));
    EXPECT_EQ(QColor(255, 255, 255), surface.image().pixelColor(4, 6));
    EXPECT_EQ(QColor(255, 255, 255), surface.image().pixelColor(25, 10));
}

// A tool bar with buttons 32790 (picture 0) and 32791 (no picture).
class LendingToolBar final : public CMenuToolBar {
public:
    // The 32 by 16 strip gives two pictures of 16 by 16 in one colour. The tests look at which
    // picture is used and where, not at what it shows.
    LendingToolBar() {
        QImage strip(32, 16, QImage::Format_ARGB32);
        strip.fill(QColor(200, 30, 30));
        images = std::make_shared<const ImageList>(Bitmap::fromImage(strip), Size{16, 16});
    }
    // The three outcomes differ: a real picture, a list with index -1, and an empty description.
    // The second must count as no picture, which the conversion test checks with isNone.
    CImgDesc2 ButtonImage(int32_t commandId) const override {
        if (commandId == 32790)
            return CImgDesc2{{images, 0}};
        if (commandId == 32791)
            return CImgDesc2{{images, -1}};
        return {};
    }
    std::shared_ptr<const ImageList> images;
};

// Read when the test runs, because the line height depends on the fonts of the machine.
int32_t GuiFontHeight() {
    return ResolveFont(StockFont(DEFAULT_GUI_FONT)).measurer.metrics().height;
}

// Gives five top-level items: two commands, a separator at 2, a command, and a sub-menu at 4. Only
// item 0 has a shortcut, set off by a tab, and a picture in LendingToolBar.
MenuModel XPChartMenu() {
    MenuModel menu;
    menu.appendCommand(32790, "&Trend line\tCtrl+T");
    menu.appendCommand(32791, "Fibonacci");
    menu.appendSeparator();
    menu.appendCommand(32792, "Cross cursor");
    MenuModel& sub = menu.appendPopup("Colour");
    sub.appendCommand(32793, "Red");
    return menu;
}

TEST(Menu2XP, ConvertsAndMeasuresEveryItemWithTheXPLook) {
    kxtest::TestApp();
    QWidget frame;
    // The bar is attached to the frame while the menu is opened for this child, so the picture
    // lookup has to reach from a window to its parent.
    auto* chart = new QWidget(&frame);
    Menu2XP_SetXPLook(chart, true);
    EXPECT_TRUE(Menu2XP_IsXPLook(chart));
    LendingToolBar bar;
    Menu2XP_AttachToolBar(&frame, &bar);
    MenuModel menu = XPChartMenu();
    // The look and the tool bar are in place before this call, which converts the items and stores
    // their measurements.
    Menu2XP_InitMenuPopup(chart, menu, Menu2XP_IsXPLook(chart), false);

    const int32_t tm = GuiFontHeight();
    // A line height of 13 gives max(15, 10) + 4 = 19 for an item and 13 / 2 + 2 = 8 for a
    // separator.
    const int32_t itemHeight = std::max(tm + 2, 10) + 4;
    const int32_t separatorHeight = tm / 2 + 2;  // half the line height, not a fixed 4 pixels
    // Nothing is drawn here, so one pixel is enough. The context is used to measure text, and the
    // font must be selected before the first textExtent.
    RecordingContext dc({0, 0, 1, 1}, QtMeasurerSource());
    dc.selectFont(StockFont(DEFAULT_GUI_FONT));
    int32_t labelWidth = 0;  // the widest label, measured without its '&'
    for (const char* label : {"Trend line", "Fibonacci", "Cross cursor", "Colour"})
        labelWidth = std::max(labelWidth, dc.textExtent(label).cx);
    const int32_t shortcutWidth = dc.textExtent("Ctrl+T").cx;
    for (std::size_t i = 0; i < menu.count(); ++i) {
        const MenuItem& item = menu.item(i);
        EXPECT_TRUE(item.ownerDrawn) << i;
        // A separator keeps just its height in itemData, while the other items keep two widths and
        // a height packed together.
        if (item.kind == MenuItem::Kind::Separator) {
            EXPECT_EQ(uint32_t(separatorHeight), item.itemData);
            EXPECT_EQ((Size{48, separatorHeight}), Menu2XP_MeasureItem(item));
        } else {
            // The widths are those of the widest label and shortcut in the menu, so every item
            // carries the same value and the columns line up. A label width of 60 and a shortcut
            // width of 35 would make each item 60 + 48 + 35 = 143 wide.
            EXPECT_EQ(Menu2XPItemData(labelWidth, shortcutWidth, itemHeight), item.itemData) << i;
            EXPECT_EQ((Size{labelWidth + 48 + shortcutWidth, itemHeight}),
                      Menu2XP_MeasureItem(item));
        }
    }
    // The button with a picture lends it; the one without lends none.
    EXPECT_FALSE(CMenuItem2XP(menu, 0).m_img().isNone());
    EXPECT_EQ(0, CMenuItem2XP(menu, 0).m_img().m_picture.index);
    EXPECT_TRUE(CMenuItem2XP(menu, 1).m_img().isNone());
    Menu2XP_DetachToolBar(&frame, &bar);
}

TEST(Menu2XP, WithoutTheXPLookNothingIsConvertedAndTheMenuKeepsThePlainLook) {
    kxtest::TestApp();
    QWidget chart;
    MenuModel menu = XPChartMenu();
    // The scripted runner takes the place of a real pop-up: it records what would be shown and
    // returns the command chosen in advance, so the test needs no user.
    ScriptedPopupMenuRunner runner;
    ScopedPopupMenuRunner scoped(runner);
    runner.chooseNext(32792);
    // The chosen command comes back as the return value. The look has not been switched on for
    // this window, so the items must stay unconverted.
    EXPECT_EQ(32792, Menu2XP_TrackPopupMenu(menu, 10, 20, &chart, 0));
    for (std::size_t i = 0; i < menu.count(); ++i)
        EXPECT_FALSE(menu.item(i).ownerDrawn) << i;
    ASSERT_EQ(1u, runner.shown().size());
    EXPECT_EQ((Point{10, 20}), runner.shown()[0].at);
    EXPECT_EQ(0, Menu2XP_TrackPopupMenu(menu, 10, 20, nullptr, 0));  // no owner: nothing
    Menu2XP_SetXPLook(&chart, true);
    // The same model is tracked again, now with the look on. This time the conversion is applied
    // and is still visible in the menu afterwards.
    Menu2XP_TrackPopupMenu(menu, 10, 20, &chart, 0);
    EXPECT_TRUE(menu.item(0).ownerDrawn);
    Menu2XP_SetXPLook(&chart, false);
    EXPECT_FALSE(Menu2XP_IsXPLook(&chart));
}

// Keeps the recording on the heap, so a test can examine the calls after the drawing function has
// returned.
struct XPDrawnItem {
    RecordingContext dc{Rect{0, 0, 300, 40}, QtMeasurerSource()};
};

// Draws item `position` of the menu (converted with the XP look) into (0, 0, 200, 22).
std::unique_ptr<XPDrawnItem> XPDrawItemOf(MenuModel& menu, std::size_t position, uint32_t state) {
    // The window is needed only for the conversion and is gone on return; the recorded calls don't
    // depend on it.
    QWidget chart;
    // Passing true asks for the XP look without setting it on the window. Tests call this several
    // times with one menu, so an item that is already converted must come through a second
    // conversion unharmed.
    Menu2XP_InitMenuPopup(&chart, menu, true, false);
    auto drawn = std::make_unique<XPDrawnItem>();
    Menu2XP_DrawItemUnbuffered(drawn->dc, menu, position, {0, 0, 200, 22}, state);
    return drawn;
}

// Expected colours are a system colour shifted in lightness and saturation. ButtonFace with 20 and
// 0, for example, is the ground of the picture column.
ColorRef XPLight(SystemColor c, int32_t l, int32_t s) {
    return AdjustColorHLS(GetSystemColor(c), l, s);
}

TEST(Menu2XP, DrawsTheColumnsTheTextsAndTheShortcut) {
    kxtest::TestApp();
    MenuModel menu = XPChartMenu();
    auto drawn = XPDrawItemOf(menu, 0, 0);
    // The ground is filled first and in two parts that meet at x = 28: the picture column, then
    // the text area up to 200.
    const auto fills = drawn->dc.callsOf<FillRectCall>();
    ASSERT_GE(fills.size(), 2u);
    EXPECT_EQ((FillRectCall{{0, 0, 28, 22}, XPLight(SystemColor::ButtonFace, 20, 0)}), fills[0]);
    EXPECT_EQ((FillRectCall{{28, 0, 200, 22}, XPLight(SystemColor::ButtonFace, 75, 0)}), fills[1]);
    const auto texts = drawn->dc.callsOf<TextCall>();
    // The label starts at 36, 8 pixels after the picture column, and the shortcut ends at 188, 12
    // before the right edge. The '&' is still in the recorded label, since it is passed on to the
    // text drawing.
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ("&Trend line", texts[0].text);
    EXPECT_EQ(Rect({36, 0, 200, 22}), texts[0].rect);
    EXPECT_EQ("Ctrl+T", texts[1].text);
    EXPECT_EQ(Rect({36, 0, 188, 22}), texts[1].rect);
    EXPECT_TRUE(HasFlag(texts[1].format, TextFormat::Right));
    EXPECT_EQ(kWeightNormal, texts[0].font.weight);

    // The line starts where the labels do, at 36, and runs at half the item height, 22 / 2 = 11.
    drawn = XPDrawItemOf(menu, 2, 0);  // the separator
    const auto lines = drawn->dc.callsOf<LineCall>();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ((Point{36, 11}), lines[0].from);
    EXPECT_EQ((Point{199, 11}), lines[0].to);
    EXPECT_TRUE(drawn->dc.callsOf<TextCall>().empty());

    // The highlight is one framed rectangle over the full item, so it spans the picture column as
    // well as the text.
    drawn = XPDrawItemOf(menu, 3, kMenuItemSelected);  // highlighted, enabled
    const auto boxes = drawn->dc.callsOf<RectangleCall>();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(Rect({0, 0, 200, 22}), boxes[0].rect);
    EXPECT_EQ(Pen::solid(GetSystemColor(SystemColor::Highlight)), boxes[0].pen);
    EXPECT_EQ(Brush::solid(XPLight(SystemColor::Highlight, 70, -57)), boxes[0].brush);
}

TEST(Menu2XP, ChecksRadioDotsAndDisabledItems) {
    kxtest::TestApp();
    MenuModel menu;
    menu.appendCommand(1, "Checked");
    menu.appendCommand(2, "Radio");
    menu.appendCommand(3, "Disabled");
    menu.itemAt(0).checked = true;
    menu.itemAt(1).checked = true;
    menu.itemAt(1).radio = true;
    menu.itemAt(2).enabled = false;
    const ColorRef box = XPLight(SystemColor::Highlight, 70, -57);

    // A check without a picture gives a small box inside the picture column. The absence of an
    // ellipse sets it apart from a radio item.
    auto drawn = XPDrawItemOf(menu, 0, 0);
    auto boxes = drawn->dc.callsOf<RectangleCall>();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(Rect({1, 1, 26, 21}), boxes[0].rect);
    EXPECT_EQ(Brush::solid(box), boxes[0].brush);
    EXPECT_TRUE(drawn->dc.callsOf<EllipseCall>().empty());

    drawn = XPDrawItemOf(menu, 1, 0);
    const auto dots = drawn->dc.callsOf<EllipseCall>();
    ASSERT_EQ(1u, dots.size());
    // 33 / 2 is 16 in whole numbers. The dot then lies in (12, 8, 19, 15), 7 by 7 pixels, and the
    // single pixel in the box colour is at (17, 13).
    const int32_t cx = (2 * 6 + 21) / 2;
    EXPECT_EQ(Rect({cx - 4, 11 - 3, cx + 3, 11 + 4}), dots[0].rect);
    const auto pixels = drawn->dc.callsOf<PixelCall>();
    ASSERT_EQ(1u, pixels.size());
    EXPECT_EQ((PixelCall{{cx + 1, 13}, box}), pixels[0]);

    // The item is both selected and disabled. It still gets a box, but in a shade of ButtonFace
    // instead of Highlight, and its text is a darkened ButtonFace.
    drawn = XPDrawItemOf(menu, 2, kMenuItemSelected);
    boxes = drawn->dc.callsOf<RectangleCall>();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(Brush::solid(XPLight(SystemColor::ButtonFace, 73, 0)), boxes[0].brush);
    EXPECT_EQ(XPLight(SystemColor::ButtonFace, -18, 0), drawn->dc.callsOf<TextCall>()[0].textColor);
}

TEST(Menu2XP, PicturesStandOutWhenSelectedAndAreSilhouettesWhenDisabled) {
    kxtest::TestApp();
    QWidget frame;
    LendingToolBar bar;
    Menu2XP_AttachToolBar(&frame, &bar);
    MenuModel menu;
    menu.appendCommand(32790, "Trend line");
    Menu2XP_InitMenuPopup(&frame, menu, true, false);
    // The recorded calls hold the bitmap's address, so equal pointers prove that the bar's own
    // picture was drawn.
    const Bitmap* picture = bar.images->image(0);

    // A 16-pixel picture in a 22-pixel item leaves (22 - 16) / 2 = 3 above and below, hence (3,
    // 3).
    RecordingContext plain({0, 0, 300, 40}, QtMeasurerSource());
    Menu2XP_DrawItemUnbuffered(plain, menu, 0, {0, 0, 200, 22}, 0);
    auto bitmaps = plain.callsOf<BitmapCall>();
    ASSERT_EQ(1u, bitmaps.size());
    EXPECT_EQ(picture, bitmaps[0].bitmap);
    EXPECT_EQ((Point{3, 3}), bitmaps[0].dest.topLeft());

    RecordingContext selected({0, 0, 300, 40}, QtMeasurerSource());
    // Selected, the picture moves from (3, 3) to (2, 2) and its shadow falls at (4, 4), so it
    // seems to be raised by a pixel.
    Menu2XP_DrawItemUnbuffered(selected, menu, 0, {0, 0, 200, 22}, kMenuItemSelected);
    const auto shadows = selected.callsOf<SilhouetteCall>();
    ASSERT_EQ(1u, shadows.size());
    EXPECT_EQ((SilhouetteCall{picture, {4, 4}, XPLight(SystemColor::Highlight, 50, -66)}),
              shadows[0]);
    bitmaps = selected.callsOf<BitmapCall>();
    ASSERT_EQ(1u, bitmaps.size());
    EXPECT_EQ((Point{2, 2}), bitmaps[0].dest.topLeft());

    // The item is disabled after the conversion and the menu is not converted again, so drawing
    // has to read the state from the model each time.
    menu.itemAt(0).enabled = false;
    RecordingContext disabled({0, 0, 300, 40}, QtMeasurerSource());
    Menu2XP_DrawItemUnbuffered(disabled, menu, 0, {0, 0, 200, 22}, 0);
    // The silhouette replaces the picture here; for a selected item it is drawn in addition to it.
    EXPECT_TRUE(disabled.callsOf<BitmapCall>().empty());
    ASSERT_EQ(1u, disabled.callsOf<SilhouetteCall>().size());
    EXPECT_EQ(XPLight(SystemColor::ButtonFace, -27, 0),
              disabled.callsOf<SilhouetteCall>()[0].color);
    Menu2XP_DetachToolBar(&frame, &bar);
}

// Through the buffer the item reaches the menu in one copy, pixel for pixel as drawn directly.
TEST(Menu2XP, TheBufferedItemEqualsTheDirectDrawing) {
    kxtest::TestApp();
    MenuModel menu = XPChartMenu();
    QWidget chart;
    Menu2XP_InitMenuPopup(&chart, menu, true, false);
    // Both surfaces start with the same unusual colour, so a pixel wrongly touched or left out
    // makes the images differ.
    MemorySurface buffered({220, 60}, Rgb(1, 2, 3));
    MemorySurface direct({220, 60}, Rgb(1, 2, 3));
    // The item starts at y = 20. An error in shifting the buffer to the item's place would not
    // show at the origin.
    const Rect item{0, 20, 200, 42};
    ASSERT_TRUE(Menu2XP_DrawItem(buffered.dc(), menu, 0, item, kMenuItemSelected));
    Menu2XP_DrawItemUnbuffered(direct.dc(), menu, 0, item, kMenuItemSelected);
    EXPECT_EQ(direct.image(), buffered.image());
    // Position 99 is past the end of the menu, which is reported by the return value.
    EXPECT_FALSE(Menu2XP_DrawItem(buffered.dc(), menu, 99, item, 0));
}

// The chart's menu takes the chart's look: its items are drawn through the paint hook of a
// window inside the chart, and on a dark chart the item's ground is dark and its text light,
// on a light chart the other way round; both keep a strong contrast between text and ground.
TEST(Menu2XP, ItemsTakeTheDarkOrLightLookOfTheChartThatOpensThem) {
    kxtest::TestApp();
    // The weights add up to 1000, so the result stays within 0 to 255. The ground (0, 20, 80)
    // gives (11740 + 9120) / 1000 = 20 and counts as dark although it is blue.
    const auto luminance = [](QRgb c) {
        return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
    };
    struct Look {
        ColorRef chartBack;
        bool dark;
    };
    for (const Look& look :
         {Look{Rgb(0, 0, 0), true}, Look{Rgb(0, 20, 80), true}, Look{Rgb(255, 255, 255), false}}) {
        SCOPED_TRACE(testing::Message() << std::hex << look.chartBack);
        QWidget chart;
        // The look and the ground are set on the chart but the hook is given this child, so both
        // have to be found through the parent.
        QWidget inside(&chart);
        Menu2XP_SetXPLook(&chart, true);
        Menu2XP_SetGround(&chart, look.chartBack);
        MenuModel menu = XPChartMenu();
        // The chart converts and measures the items as its pop-up opens, then paints them.
        Menu2XP_InitMenuPopup(&chart, menu, true, false);
        Menu2XPPaintHook hook(&inside);
        // The menu was converted just above, so this is a second pass over the same items.
        hook.initMenu(menu);
        // Every item one under another (the second one selected), for a person to look at.
        MemorySurface surface({200, 22 * static_cast<int32_t>(menu.count())}, Rgb(128, 0, 128));
        for (std::size_t i = 0; i < menu.count(); ++i) {
            const auto top = static_cast<int32_t>(22 * i);
            hook.drawItem(surface.dc(), menu, i, {0, top, 200, top + 22},
                          i == 1 ? uint32_t{kMenuItemSelected} : 0u);
        }
        const QImage& image = surface.image();
        // The grey value in the name keeps the two dark pictures from overwriting each other.
        charttest::SaveShot(image, std::string("menu_look_") + (look.dark ? "dark_" : "light_") +
                                       std::to_string(qGray(look.chartBack & 0xFFFFFF)));
        // Taken from item 0, which is not selected. x = 190 lies right of the shortcut, which ends
        // at 188, so no text falls on it.
        const int32_t ground = luminance(image.pixel(190, 2));
        EXPECT_EQ(look.dark, ground < 80) << ground;
        EXPECT_EQ(look.dark, luminance(image.pixel(5, 2)) < 100);  // the picture column
        // The label's strongest contrast with the item's ground.
        int32_t contrast = 0;
        // Searches the label area of item 0 from x = 36, where the text begins. Smoothed edges
        // give weaker values, so the maximum stands for the strokes of the letters.
        for (int32_t y = 0; y < 22; ++y) {
            for (int32_t x = 36; x < 120; ++x)
                contrast = std::max(contrast, std::abs(luminance(image.pixel(x, y)) - ground));
        }
        EXPECT_GT(contrast, 150);
    }
}

}  // namespace
