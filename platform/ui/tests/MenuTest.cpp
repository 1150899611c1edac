/*
 * Checks that a menu model becomes the right Qt menu and that choosing an item reports its command
 * id. A model is built first, then either copied into a real QMenuBar or QMenu and inspected
 * through its actions, or handed to TrackPopupMenu while a scripted runner answers in place of a
 * user. A recording paint hook stands in for owner drawing, so its calls and the pixels it fills
 * can be compared with expected values.
 */
#include "platform/ui/Menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QImage>
#include <vector>

#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageList.h"

#include "kxtest/TestApp.h"

namespace {

using namespace platform::ui;

MenuModel SampleBar() {
    MenuModel bar;
    MenuModel& order = bar.appendPopup("注文");
    order.appendCommand(2001, "新規注文");
    order.appendSeparator();
    order.appendCommand(3005, "注文照会");
    bar.appendPopup("情報").appendCommand(8002, "ニュース");
    // Both ids are given to the bar although the items sit inside its popups, so these calls have
    // to reach nested menus; the first test checks the result on the Qt actions.
    bar.setChecked(3005, true);
    bar.setEnabled(8002, false);
    return bar;
}

TEST(Menu, TheBarHoldsTheModelsItemsAndCommandsReportTheirIds) {
    kxtest::TestApp();
    QMenuBar bar;
    std::vector<int32_t> chosen;
    FillMenuBar(bar, SampleBar(), [&](int32_t id) { chosen.push_back(id); });

    const QList<QAction*> top = bar.actions();
    ASSERT_EQ(2, top.size());
    EXPECT_EQ(QStringLiteral("注文"), top[0]->text());
    QMenu* order = top[0]->menu();
    ASSERT_NE(nullptr, order);
    const QList<QAction*> items = order->actions();
    ASSERT_EQ(3, items.size());
    // The separator takes a place in the action list, which puts 3005 at index 2.
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(2001, CommandIdOf(items[0]));
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_FALSE(top[1]->menu()->actions()[0]->isEnabled());

    items[0]->trigger();
    items[2]->trigger();
    EXPECT_EQ((std::vector<int32_t>{2001, 3005}), chosen);

    // Filling again replaces the contents.
    MenuModel other;
    other.appendCommand(1, "終了");
    // The first fill's action pointers are not used after this, since refilling replaces the bar's
    // contents.
    FillMenuBar(bar, other, nullptr);
    ASSERT_EQ(1, bar.actions().size());
    EXPECT_EQ(1, CommandIdOf(bar.actions()[0]));
}

TEST(Menu, PopUpsGoThroughTheScriptedRunner) {
    kxtest::TestApp();
    ScriptedPopupMenuRunner script;
    // Declared after the script it refers to, so it is destroyed first and the script outlives it.
    ScopedPopupMenuRunner scoped(script);
    MenuModel sizes;
    sizes.appendCommand(11000, "大");
    sizes.appendCommand(11002, "中");
    sizes.appendCommand(11003, "小");
    sizes.setChecked(11002, true);
    // Queues one answer only: the first call below returns 11003, and the second finds none left
    // and returns 0.
    script.chooseNext(11003);
    EXPECT_EQ(11003, TrackPopupMenu(sizes, {120, 40}, nullptr));
    EXPECT_EQ(0, TrackPopupMenu(sizes, {0, 0}, nullptr));  // dismissed
    ASSERT_EQ(2u, script.shown().size());
    EXPECT_EQ((std::vector<std::string>{"大", "[x] 中", "小"}), script.shown()[0].items);
    EXPECT_EQ((Point{120, 40}), script.shown()[0].at);
}

// A hook that owner-draws every item: 120 x 20, red when selected, else green, and remembers
// what it was asked.
struct FlatMenuHook final : MenuPaintHook {
    // Sets the flag in the caller's own model, so it stays set after the call. The loop covers
    // this menu's direct items and does not descend into a popup's items.
    void initMenu(MenuModel& menu) override {
        ++inits;
        for (std::size_t i = 0; i < menu.count(); ++i)
            menu.itemAt(i).ownerDrawn = true;
    }
    Size measureItem(const MenuItem&) override { return {120, 20}; }
    void drawItem(DrawingContext& dc, const MenuModel&, std::size_t position, const Rect& rect,
                  uint32_t state) override {
        drawn.push_back(position);
        rects.push_back(rect);
        dc.fillRect(rect, (state & kMenuItemSelected) ? Rgb(255, 0, 0) : Rgb(0, 255, 0));
    }
    int inits = 0;
    std::vector<std::size_t> drawn;
    std::vector<Rect> rects;
};

TEST(Menu, RadioRunsPicturesAndShortcutsInThePlainLook) {
    kxtest::TestApp();
    QImage strip(32, 16, QImage::Format_ARGB32);
    strip.fill(Qt::blue);
    auto images = std::make_shared<const ImageList>(Bitmap::fromImage(strip), Size{16, 16});
    // A strip 32 pixels wide cut into 16-pixel pictures gives two, so index 1 used below is the
    // last valid one.
    ASSERT_EQ(2, images->count());
    MenuModel model;
    model.appendCommand(1, "One\tCtrl+1");
    model.appendCommand(2, "Two");
    model.appendCommand(3, "Three");
    model.appendSeparator();
    model.appendCommand(4, "Four");
    // Items 1 and 2 are neighbouring radio items and must land in one exclusive group, while item
    // 0 stays outside any group.
    model.itemAt(1).radio = true;
    model.itemAt(2).radio = true;
    model.itemAt(2).checked = true;
    model.itemAt(4).picture = {images, 1};
    QMenu menu;
    FillMenu(menu, model, nullptr);
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(5, actions.size());
    EXPECT_EQ(QString("One\tCtrl+1"), actions[0]->text());  // Qt right-aligns after the tab
    ASSERT_NE(nullptr, actions[1]->actionGroup());
    EXPECT_EQ(actions[1]->actionGroup(), actions[2]->actionGroup());
    EXPECT_TRUE(actions[1]->actionGroup()->isExclusive());
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_EQ(nullptr, actions[0]->actionGroup());
    EXPECT_FALSE(actions[4]->icon().isNull());
    EXPECT_TRUE(actions[0]->icon().isNull());

    ScriptedPopupMenuRunner runner;
    ScopedPopupMenuRunner scoped(runner);
    FlatMenuHook hook;
    // No answer is queued, hence 0. This runs after the plain checks because the hook marks the
    // model's items as owner-drawn.
    EXPECT_EQ(0, TrackPopupMenu(model, {5, 5}, nullptr, hook));
    EXPECT_EQ(1, hook.inits);  // the hook saw the menu before it showed
    ASSERT_EQ(1u, runner.shown().size());
    EXPECT_EQ("(o) Three", runner.shown()[0].items[2]);
}

TEST(Menu, AHookMeasuresAndDrawsItsOwnerDrawnItems) {
    kxtest::TestApp();
    MenuModel model;
    model.appendCommand(1, "Alpha\tF1");
    model.appendCommand(2, "Beta");
    MenuModel& sub = model.appendPopup("More");
    sub.appendCommand(3, "Gamma");
    FlatMenuHook hook;
    // The model and hook are declared before the menu, so they are still alive when it is
    // destroyed.
    std::unique_ptr<QMenu> menu = MakeHookedMenu(model, hook, nullptr, nullptr);
    menu->popup(QPoint(100, 100));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return menu->isVisible(); }));
    EXPECT_EQ(1, hook.inits);
    EXPECT_TRUE(model.item(0).ownerDrawn);
    const QRect first = menu->actionGeometry(menu->actions()[0]);
    EXPECT_EQ(20, first.height());
    // Width is 120 + 2 = 122 and height is 3 * 20 + 2 = 62.
    EXPECT_EQ(QSize(122, 62), menu->sizeHint());  // three items in a one-pixel frame
    menu->setActiveAction(menu->actions()[1]);
    const QImage shot = menu->grab().toImage();
    // Below the one-pixel frame, item 0 covers y 1 to 20 and item 1 covers y 21 to 40, so y 10 and
    // y 30 fall well inside each.
    EXPECT_EQ(QColor(0, 255, 0), shot.pixelColor(10, 10));  // item 0
    EXPECT_EQ(QColor(255, 0, 0), shot.pixelColor(10, 30));  // item 1, selected
    ASSERT_FALSE(hook.rects.empty());
    EXPECT_EQ(0, hook.rects.front().left);  // items start at x = 0 inside the frame
    EXPECT_EQ(QString("Alpha"), menu->actions()[0]->text());  // the hook draws the shortcut
    menu->hide();
}

}  // namespace
